#include "widgets/form_settings.h"

#include "platform/settings_store.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

TZtFormSR::TZtFormSR(QWidget *masterForm)
    : QObject(masterForm), FMasterForm(masterForm)
{
    if (masterForm)
        masterForm->installEventFilter(this);
}

TZtFormSR::~TZtFormSR()
{
    if (FMasterForm)
        FMasterForm->removeEventFilter(this);
}

bool TZtFormSR::ReadRegINI(const QString &name, bool defaultValue) const
{
    return TSettingsStore().ReadBool(name, defaultValue);
}

QString TZtFormSR::ReadRegINI(const QString &name, const QString &defaultValue) const
{
    return TSettingsStore().ReadText(name, defaultValue);
}

QString TZtFormSR::ReadRegINI(const QString &name, const char *defaultValue) const
{
    return ReadRegINI(name, QString::fromUtf8(defaultValue));
}

int TZtFormSR::ReadRegINI(const QString &name, int defaultValue) const
{
    return TSettingsStore().ReadInt(name, defaultValue);
}

bool TZtFormSR::SaveRegINI(const QString &name, bool value)
{
    return TSettingsStore().SaveBool(name, value);
}

bool TZtFormSR::SaveRegINI(const QString &name, const QString &value)
{
    return TSettingsStore().SaveText(name, value);
}

bool TZtFormSR::SaveRegINI(const QString &name, const char *value)
{
    return SaveRegINI(name, QString::fromUtf8(value));
}

bool TZtFormSR::SaveRegINI(const QString &name, int value)
{
    return TSettingsStore().SaveInt(name, value);
}

QString TZtFormSR::PositionGroup() const
{
    return FMasterForm ? FMasterForm->objectName() : QString();
}

void TZtFormSR::RestorePos()
{
    bPosCanSave = true;
    QWidget *form = FMasterForm;
    const QString group = PositionGroup();
    if (!form || group.isEmpty())
        return;

    const TSettingsStore place(group);
    auto readInt = [&place](const char *key, int def) { return place.ReadInt(QLatin1String(key), def); };

    if ((readInt("maximized", 0) & 0xFF) == 2) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    } else {
        QSize size = form->size();
        if (!RestoreOnlyPosition) {
            const int w = readInt("Width", size.width());
            const int h = readInt("Height", size.height());
            if (w > 0 && h > 0)
                size = QSize(w, h);
        }
        // Without a stored place the whole window, frame included as far as
        // it is known yet, is centred on the primary screen.
        QScreen *primary = QGuiApplication::primaryScreen();
        const QRect screen = primary ? primary->geometry() : QRect(0, 0, 0, 0);
        const QRect frame = form->frameGeometry();
        const QRect inside = form->geometry();
        const QMargins m(inside.left() - frame.left(), inside.top() - frame.top(),
                         frame.right() - inside.right(), frame.bottom() - inside.bottom());
        const int top = readInt(
            "Top", screen.y() + (screen.height() - size.height() - m.top() - m.bottom()) / 2 + m.top());
        const int left = readInt(
            "Left", screen.x() + (screen.width() - size.width() - m.left() - m.right()) / 2 + m.left());
        // The place is the inside corner, as saved: the frame's size is the
        // window manager's business and unknown before the window is shown,
        // so a frame corner given back as an inside one would creep.
        form->setGeometry(QRect(QPoint(left, top), size));
    }
    bWasReadPos = true;
}

void TZtFormSR::SavePos()
{
    QWidget *form = FMasterForm;
    const QString group = PositionGroup();
    if (!bWasReadPos || !form || group.isEmpty())
        return;

    const Qt::WindowStates state = form->windowState();
    const int maximized = state.testFlag(Qt::WindowMaximized) ? 2 : (state.testFlag(Qt::WindowMinimized) ? 1 : 0);
    // Inside size and inside corner: what the window is given back at the
    // next start, so the place survives any number of runs unchanged. A
    // maximized or minimized window keeps the place it had before.
    const QRect normal = maximized != 0 && form->normalGeometry().isValid() ? form->normalGeometry()
                                                                             : form->geometry();
    const QPoint topLeft = normal.topLeft();

    TSettingsStore(group).SaveInts({{"maximized", maximized},
                                    {"Width", normal.width()},
                                    {"Height", normal.height()},
                                    {"Top", topLeft.y()},
                                    {"Left", topLeft.x()}});
}

bool TZtFormSR::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FMasterForm && !event->spontaneous()) {
        // Show reaches the filter before the form's own show handling, so the
        // form sees its restored place.
        if (event->type() == QEvent::Show)
            RestorePos();
        else if (event->type() == QEvent::Hide && bPosCanSave)
            SavePos();
    }
    return QObject::eventFilter(watched, event);
}
