#include "platform/neighbour_limit.h"

#include <QFile>

namespace {

// A small number from a /proc file; `fallback` when it cannot be read.
int ReadProcNumber(const QString &path, int fallback)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fallback;
    bool ok = false;
    const int value = f.read(32).trimmed().toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

int NeighbourTableLimit()
{
    return ReadProcNumber(QStringLiteral("/proc/sys/net/ipv4/neigh/default/gc_thresh3"), 1024);
}

int NeighbourResolveMs(const QString &name)
{
    QString dir = QStringLiteral("/proc/sys/net/ipv4/neigh/%1/").arg(name);
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.'))
        dir = QStringLiteral("/proc/sys/net/ipv4/neigh/default/");
    const int tries = qBound(1, ReadProcNumber(dir + QStringLiteral("mcast_solicit"), 3), 10);
    const int interval = qBound(100, ReadProcNumber(dir + QStringLiteral("retrans_time_ms"), 1000), 10000);
    return tries * interval;
}
