// The main window's place on a desktop with a window manager, whose frame
// and title bar the offscreen tests cannot show.
#include "app/ui/main_window.h"
#include "platform/settings_store.h"
#include "support/adapter_list.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<TForm1> ShownForm()
{
    auto form = std::make_unique<TForm1>(
        nullptr, FixedInterfaces({Adapter(QStringLiteral("eth0"), QStringLiteral("192.168.1.20"), QStringLiteral("0.0.0.0"),
                                          QStringLiteral("192.168.1.1"))}));
    form->show();
    return form;
}

// The window manager has framed the window: its title bar shows in the outer rectangle.
// The window manager has framed the window (the window system is asked; a
// widget's own idea of its frame may lag behind).
QRect Outer(const QWidget *w)
{
    return w->windowHandle()->frameGeometry();
}

bool Framed(const QWidget *w)
{
    return QTest::qWaitFor([w] { return Outer(w).top() < w->geometry().top(); }, 5000);
}

} // namespace

class WmWindowPlace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("vv_wm_window_place"));
        QSettings(QSettings::NativeFormat, QSettings::UserScope, TSettingsStore::StoreName()).clear();
    }

    // Closed and started again, the window comes back where it was, however
    // often (it used to creep up by its title bar's height at each start).
    void placeStaysOverRestarts()
    {
        QRect first;
        {
            auto form = ShownForm();
            QVERIFY(Framed(form.get()));
            form->setGeometry(QRect(QPoint(201, 170), form->size()));
            QTRY_COMPARE(form->geometry().topLeft(), QPoint(201, 170));
            first = form->geometry();
            QVERIFY(form->close());
        }
        for (int start = 1; start <= 3; ++start) {
            auto form = ShownForm();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QTest::qWait(200);
            QCOMPARE(form->geometry(), first);
            QVERIFY(form->close());
        }
    }

    // A place whose title bar would be above the work area is pulled back
    // at the start, so the window can still be grabbed.
    void titleBarPulledBackOnScreen()
    {
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        {
            QSettings raw(QSettings::NativeFormat, QSettings::UserScope, TSettingsStore::StoreName());
            raw.setValue(QStringLiteral("Form1/Left"), QString::number(work.left() + 100));
            raw.setValue(QStringLiteral("Form1/Top"), QString::number(work.top()));
        }
        auto form = ShownForm();
        QVERIFY(Framed(form.get()));
        QTest::qWait(100);
        QVERIFY2(Outer(form.get()).top() >= work.top(),
                 qPrintable(QStringLiteral("title bar at %1").arg(Outer(form.get()).top())));
        QVERIFY(form->close());
    }
};

QTEST_MAIN(WmWindowPlace)
#include "wm_window_place.moc"
