/*
 * Wraps QSettings so that every read and write opens a fresh TStore for the object's organisation,
 * application and group, then closes it. Reads check the store's status and whether the value
 * exists, then accept only the stored kinds that match: StoredInt for booleans, text for ReadText,
 * byte arrays for ReadBytes. Writes go through Write or SaveInts, which check writability, flush
 * with sync and report the status afterwards.
 */
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QSettings>
#include <QVariant>

namespace {

// On Windows the values stand directly under HKCU\Software\<name> (an
// organisation-only QSettings would add "OrganizationDefaults" below it).
struct TStore {
    // An empty organisation selects the program's own store named by StoreName, otherwise
    // organisation and application; a non-empty group is entered at once so every key is relative
    // to it.
    TStore(const QString &organisation, const QString &application, const QString &group)
#ifdef Q_OS_WIN
        : s(QStringLiteral("HKEY_CURRENT_USER\\Software\\")
                + (organisation.isEmpty() ? TSettingsStore::StoreName()
                                          : organisation + QLatin1Char('\\') + application),
            QSettings::NativeFormat)
#else
        : s(organisation.isEmpty()
                ? QSettings(QSettings::NativeFormat, QSettings::UserScope, TSettingsStore::StoreName())
                : QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation, application))
#endif
    {
        if (!group.isEmpty())
            s.beginGroup(group);
    }
    QSettings s;
};

// Integer value of a stored entry: integer types as they are, text only when
// it is a whole decimal number (a text store gives every value back as text).
bool StoredInt(const QVariant &v, qlonglong &out)
{
    // Example: a text store returns " 7 " as text, which reads as 7; "true" and "7.5" are no whole
    // decimal numbers and give false.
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

QString TSettingsStore::StoreName()
{
    return QCoreApplication::applicationName();
}

QString TSettingsStore::Location()
{
    // A temporary store with no organisation and no group, that is, the program's own one.
    return TStore(QString(), QString(), QString()).s.fileName();
}

bool TSettingsStore::ReadBool(const QString &name, bool defaultValue) const
{
    if (name.isEmpty())
        return defaultValue;
    TStore st(m_organisation, m_application, m_group);
    if (st.s.status() != QSettings::NoError || !st.s.contains(name))
        return defaultValue;
    qlonglong v = 0;
    if (!StoredInt(st.s.value(name), v))
        return defaultValue;
    // Any stored integer other than 0 reads as true, e.g. 2 or -1.
    return v != 0;
}

QString TSettingsStore::ReadText(const QString &name, const QString &defaultValue) const
{
    if (name.isEmpty())
        return defaultValue;
    TStore st(m_organisation, m_application, m_group);
    if (st.s.status() != QSettings::NoError || !st.s.contains(name))
        return defaultValue;
    const QVariant v = st.s.value(name);
    return IsText(v) ? v.toString() : defaultValue;
}

int TSettingsStore::ReadInt(const QString &name, int defaultValue) const
{
    if (name.isEmpty())
        return defaultValue;
    TStore st(m_organisation, m_application, m_group);
    if (st.s.status() != QSettings::NoError)
        return defaultValue;
    // Stored as decimal text; a missing value reads as empty text.
    bool ok = false;
    // A value stored as an integer type also converts to decimal text here, so it reads back as
    // well.
    const int v = st.s.value(name).toString().trimmed().toInt(&ok, 10);
    return ok ? v : defaultValue;
}

TSettingsStore TSettingsStore::Shared(const QString &organisation, const QString &application)
{
    // The group stays empty, so values sit at the top of the shared store.
    TSettingsStore store;
    store.m_organisation = organisation;
    store.m_application = application;
    return store;
}

QByteArray TSettingsStore::ReadBytes(const QString &name) const
{
    if (name.isEmpty())
        return {};
    TStore st(m_organisation, m_application, m_group);
    if (st.s.status() != QSettings::NoError || !st.s.contains(name))
        return {};
    const QVariant v = st.s.value(name);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

bool TSettingsStore::Write(const QString &name, const QVariant &value)
{
    if (name.isEmpty())
        return false;
    TStore st(m_organisation, m_application, m_group);
    // A write to a read-only store is refused before any value is set.
    if (!st.s.isWritable())
        return false;
    st.s.setValue(name, value);
    st.s.sync();
    // After sync, the status shows whether this write reached the store.
    return st.s.status() == QSettings::NoError;
}

bool TSettingsStore::SaveBool(const QString &name, bool value)
{
    // Stored as the integer 1 or 0, not as a boolean, so the StoredInt check in ReadBool accepts
    // it.
    return Write(name, value ? 1 : 0);
}

bool TSettingsStore::SaveText(const QString &name, const QString &value)
{
    return Write(name, value);
}

bool TSettingsStore::SaveInt(const QString &name, int value)
{
    // Decimal text to match ReadInt, which parses text.
    return Write(name, QString::number(value));
}

bool TSettingsStore::SaveBytes(const QString &name, const QByteArray &value)
{
    return Write(name, value);
}

bool TSettingsStore::SaveInts(std::initializer_list<std::pair<const char *, int>> values)
{
    // An empty list succeeds without opening the store.
    if (values.size() == 0)
        return true;
    TStore st(m_organisation, m_application, m_group);
    if (!st.s.isWritable())
        return false;
    for (const auto &[name, value] : values)
        st.s.setValue(QLatin1String(name), QString::number(value));
    st.s.sync();
    return st.s.status() == QSettings::NoError;
}
