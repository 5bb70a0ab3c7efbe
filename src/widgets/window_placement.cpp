#include "widgets/window_placement.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <QWidget>

#include <climits>

namespace {

// Squared distance from a point to a rectangle (0 inside).
qint64 DistanceSq(const QRect &r, const QPoint &p)
{
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
    return dx * dx + dy * dy;
}

// The screen that shares the largest area with `r`, or when none does the
// one closest to its centre.
QScreen *NearestScreen(const QRect &r)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect i = s->geometry().intersected(r);
        const qint64 area = qint64(i.width()) * i.height();
        if (!i.isEmpty() && area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    if (best)
        return best;
    qint64 bestDist = LLONG_MAX;
    for (QScreen *s : QGuiApplication::screens()) {
        const qint64 d = DistanceSq(s->geometry(), r.center());
        if (d < bestDist) {
            best = s;
            bestDist = d;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

} // namespace

QPoint KeepRectOnScreen(const QRect &window, const QRect &workArea, const QRect &primaryScreen)
{
    // Edges as the window system counts them: right/bottom exclusive.
    const int rl = window.x(), rt = window.y();
    const int rr = rl + window.width(), rb = rt + window.height();
    const int wl = workArea.x(), wt = workArea.y();
    const int wr = wl + workArea.width(), wb = wt + workArea.height();

    const bool intersects = rl < wr && wl < rr && rt < wb && wt < rb;
    if (!intersects) {
        return QPoint(primaryScreen.x() + (primaryScreen.width() - window.width()) / 2,
                      primaryScreen.y() + (primaryScreen.height() - window.height()) / 2);
    }
    int dx = 0, dy = 0;
    if (rl < wl)
        dx = wl - rl;
    else if (rr > wr)
        dx = wr - rr;
    if (rt < wt)
        dy = wt - rt;
    else if (rb > wb)
        dy = wb - rb;
    return QPoint(rl + dx, rt + dy);
}

QRect OuterRect(const QWidget *form)
{
    // The window system knows the frame; the widget's own copy may lag behind.
    const QWindow *window = form->windowHandle();
    QRect r = window ? window->frameGeometry() : form->frameGeometry();
    // Before the window manager has framed the window its frame is unknown
    // and the outer rectangle reads as the inside one; a title bar above the
    // work area would then go unseen, so allow for one.
    if (r == form->geometry() && !form->windowFlags().testFlag(Qt::FramelessWindowHint))
        r.setTop(r.top() - form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form));
    return r;
}

void KeepFormOnScreen(QWidget *form)
{
    if (!form)
        return;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QRect r = OuterRect(form);
    QScreen *nearest = NearestScreen(r);
    const QPoint p = KeepRectOnScreen(r, nearest->availableGeometry(), primary->geometry());
    // Moved as a whole by the inside rectangle: move() of a window whose
    // frame is not known yet would take the outer corner for the inside one.
    if (p != r.topLeft())
        form->setGeometry(form->geometry().translated(p - r.topLeft()));
}

void SetWindowTopmost(QWidget *window, bool topmost, bool activate)
{
    if (!window)
        return;
    if (window->testAttribute(Qt::WA_WState_Created)
        && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost) {
        if (activate) {
            window->raise();
            window->activateWindow();
        }
        return;
    }
    // Changing the flag re-creates the native window and hides it; put it
    // back where it was.
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    const Qt::WindowStates state = window->windowState();
    const bool noActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (wasVisible) {
        window->setGeometry(geometry);
        window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        window->setWindowState(state);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
    if (activate) {
        window->raise();
        window->activateWindow();
    }
}

bool WaitWithMessages(int ms, const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(qMax(0, ms));
    while (!(done && done())) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return !done;
        QEventLoop loop;
        QTimer::singleShot(int(qMin<qint64>(left, 10)), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
