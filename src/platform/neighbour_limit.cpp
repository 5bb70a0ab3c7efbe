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

int NeighbourTableEntries()
{
    // The first column of a statistics line is the table's entry count (hex).
    QFile f(QStringLiteral("/proc/net/stat/arp_cache"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.read(4096).split('\n');
    if (lines.size() < 2)
        return -1;
    bool ok = false;
    const int entries = lines[1].trimmed().split(' ').value(0).toInt(&ok, 16);
    return ok && entries >= 0 ? entries : -1;
}
