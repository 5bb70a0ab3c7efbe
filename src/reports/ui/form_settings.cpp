/*
 * Keeps a form's place between runs: an event filter on the form restores its size, position and
 * maximized state from the settings group named after its objectName when it is shown, and saves
 * them when it is hidden. RestorePos has to run first, because SavePos writes nothing until a
 * restore has read the place, so a form hidden before its first show never overwrites what is
 * stored.
 */
#include "reports/ui/form_settings.h"

#include "platform/settings_store.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Parented to the form, so it is deleted with it; a null form gets no filter and never restores or
// saves.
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

// Without this overload a string literal would bind to the bool overload, since the
// pointer-to-bool conversion beats the one to QString.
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
    // A form without an objectName has no group, and RestorePos and SavePos then do nothing.
    return FMasterForm ? FMasterForm->objectName() : QString();
}

void TZtFormSR::RestorePos()
{
    // Set even when nothing can be restored, so every later Hide calls SavePos, which then stops
    // at its own checks.
    bPosCanSave = true;
    QWidget *form = FMasterForm;
    const QString group = PositionGroup();
    if (!form || group.isEmpty())
        return;

    const TSettingsStore place(group);
    auto readInt = [&place](const char *key, int def) { return place.ReadInt(QLatin1String(key), def); };

    // Only the low byte is compared: 2 is maximized as SavePos writes it; 1 (minimized) and 0 both
    // restore a normal window.
    if ((readInt("maximized", 0) & 0xFF) == 2) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    } else {
        if (!RestoreOnlyPosition) {
            const int w = readInt("Width", form->width());
            const int h = readInt("Height", form->height());
            if (w > 0 && h > 0)
                form->resize(w, h);
        }
        QScreen *primary = QGuiApplication::primaryScreen();
        const QRect screen = primary ? primary->geometry() : QRect(0, 0, 0, 0);
        const QSize outer = form->frameGeometry().size();
        // With no stored place the frame is centred on the primary screen: a 1920x1080 screen at
        // 0,0 and an 800x600 frame give Top 240 and Left 560.
        const int top = readInt("Top", screen.y() + (screen.height() - outer.height()) / 2);
        const int left = readInt("Left", screen.x() + (screen.width() - outer.width()) / 2);
        form->move(left, top);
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
    // A maximized or minimized window stores its normal geometry when that is valid, so the size
    // restored later is not the full-screen one.
    const int maximized = state.testFlag(Qt::WindowMaximized) ? 2 : (state.testFlag(Qt::WindowMinimized) ? 1 : 0);
    // Size is the client size: it is what the window is resized to on the
    // way back, so the place survives any number of runs unchanged.
    const QRect normal = form->normalGeometry().isValid() && maximized != 0 ? form->normalGeometry()
                                                                             : form->geometry();
    const QPoint topLeft = maximized != 0 ? normal.topLeft() : form->frameGeometry().topLeft();

    TSettingsStore(group).SaveInts({{"maximized", maximized},
                                    {"Width", normal.width()},
                                    {"Height", normal.height()},
                                    {"Top", topLeft.y()},
                                    {"Left", topLeft.x()}});
}

bool TZtFormSR::eventFilter(QObject *watched, QEvent *event)
{
    // Only non-spontaneous events count; the base result is returned so the form still handles
    // Show and Hide itself.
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
