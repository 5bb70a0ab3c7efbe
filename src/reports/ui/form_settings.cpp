#include "reports/ui/form_settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

// A fresh view of the store for each call: every write is flushed at once,
// so an abrupt end of the program loses nothing already saved.
// On Windows the values stand directly under HKCU\Software\<name> (an
// organisation-only QSettings would add "OrganizationDefaults" below it).
struct TStore {
#ifdef Q_OS_WIN
    QSettings s{QStringLiteral("HKEY_CURRENT_USER\\Software\\") + SettingsStoreName(),
                QSettings::NativeFormat};
#else
    QSettings s{QSettings::NativeFormat, QSettings::UserScope, SettingsStoreName()};
#endif
};

// Integer value of a stored entry: integer types as they are, text only when
// it is a whole decimal number (a text store gives every value back as text).
bool StoredInt(const QVariant &v, qlonglong &out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        out = v.toLongLong();
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        out = v.toString().trimmed().toLongLong(&ok, 10);
        return ok;
    }
    default:
        return false;
    }
}

bool IsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

} // namespace

QString SettingsStoreName()
{
    return QCoreApplication::applicationName();
}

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
    if (name.isEmpty())
        return defaultValue;
    TStore st;
    if (st.s.status() != QSettings::NoError || !st.s.contains(name))
        return defaultValue;
    qlonglong v = 0;
    if (!StoredInt(st.s.value(name), v))
        return defaultValue;
    return v != 0;
}

QString TZtFormSR::ReadRegINI(const QString &name, const QString &defaultValue) const
{
    if (name.isEmpty())
        return defaultValue;
    TStore st;
    if (st.s.status() != QSettings::NoError || !st.s.contains(name))
        return defaultValue;
    const QVariant v = st.s.value(name);
    return IsText(v) ? v.toString() : defaultValue;
}

QString TZtFormSR::ReadRegINI(const QString &name, const char *defaultValue) const
{
    return ReadRegINI(name, QString::fromUtf8(defaultValue));
}

int TZtFormSR::ReadRegINI(const QString &name, int defaultValue) const
{
    if (name.isEmpty())
        return defaultValue;
    TStore st;
    if (st.s.status() != QSettings::NoError)
        return defaultValue;
    // Stored as decimal text; a missing value reads as empty text.
    bool ok = false;
    const int v = st.s.value(name).toString().trimmed().toInt(&ok, 10);
    return ok ? v : defaultValue;
}

bool TZtFormSR::Write(const QString &name, const QVariant &value)
{
    if (name.isEmpty())
        return false;
    TStore st;
    if (!st.s.isWritable())
        return false;
    st.s.setValue(name, value);
    st.s.sync();
    return st.s.status() == QSettings::NoError;
}

bool TZtFormSR::SaveRegINI(const QString &name, bool value)
{
    return Write(name, value ? 1 : 0);
}

bool TZtFormSR::SaveRegINI(const QString &name, const QString &value)
{
    return Write(name, value);
}

bool TZtFormSR::SaveRegINI(const QString &name, const char *value)
{
    return Write(name, QString::fromUtf8(value));
}

bool TZtFormSR::SaveRegINI(const QString &name, int value)
{
    return Write(name, QString::number(value));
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

    TStore st;
    st.s.beginGroup(group);
    auto readInt = [&st](const char *key, int def) {
        bool ok = false;
        const int v = st.s.value(QLatin1String(key)).toString().trimmed().toInt(&ok, 10);
        return ok ? v : def;
    };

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
    const int maximized = state.testFlag(Qt::WindowMaximized) ? 2 : (state.testFlag(Qt::WindowMinimized) ? 1 : 0);
    // Size is the client size: it is what the window is resized to on the
    // way back, so the place survives any number of runs unchanged.
    const QRect normal = form->normalGeometry().isValid() && maximized != 0 ? form->normalGeometry()
                                                                             : form->geometry();
    const QPoint topLeft = maximized != 0 ? normal.topLeft() : form->frameGeometry().topLeft();

    TStore st;
    if (!st.s.isWritable())
        return;
    st.s.beginGroup(group);
    st.s.setValue(QStringLiteral("maximized"), QString::number(maximized));
    st.s.setValue(QStringLiteral("Width"), QString::number(normal.width()));
    st.s.setValue(QStringLiteral("Height"), QString::number(normal.height()));
    st.s.setValue(QStringLiteral("Top"), QString::number(topLeft.y()));
    st.s.setValue(QStringLiteral("Left"), QString::number(topLeft.x()));
    st.s.endGroup();
    st.s.sync();
}

void TZtFormSR::ResetPos()
{
    if (QWidget *form = FMasterForm) {
        if (QScreen *primary = QGuiApplication::primaryScreen()) {
            const QRect screen = primary->geometry();
            const QSize outer = form->frameGeometry().size();
            form->move(screen.x() + (screen.width() - outer.width()) / 2,
                       screen.y() + (screen.height() - outer.height()) / 2);
        }
    }
    bWasReadPos = true;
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
