/*
 * Decides whether the program starts for the first time since the system booted by comparing the
 * current uptime with the one stored at the previous start. A lower uptime now means a restart,
 * e.g. 120000 ms now against 3600000 stored.
 */
#include "net/restart_check.h"

#include "platform/settings_store.h"

#include <QtEndian>

namespace {

TSettingsStore RebootCheckStore()
{
    return TSettingsStore::Shared(QStringLiteral("ZeDadu"), QStringLiteral("RebootCheck"));
}

const QString kLastBootTick = QStringLiteral("LastBootTick");

} // namespace

bool IsRestartSince(const QByteArray &storedTick, quint64 nowMs)
{
    if (storedTick.size() != 8)
        return true;
    const quint64 stored = qFromLittleEndian<quint64>(storedTick.constData());
    return nowMs < stored;
}

bool IsFirstStartAfterRestart(quint64 nowMs)
{
    return IsRestartSince(RebootCheckStore().ReadBytes(kLastBootTick), nowMs);
}

void SaveBootTick(quint64 nowMs)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<quint64>(nowMs, bytes.data());
    RebootCheckStore().SaveBytes(kLastBootTick, bytes);
}
