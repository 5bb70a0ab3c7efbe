#include "platform/neighbour_limit.h"

#include "platform/netlink_dump.h"

#include <QFile>

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>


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

int NeighbourEntriesHere()
{
    // Counted whatever their state: the kernel is slow to drop even stale
    // entries when the table is full, and an overflow fails every program.
    int entries = 0;
    const bool ok = NetlinkDump(RTM_GETNEIGH, AF_INET, [&entries](const nlmsghdr *m) {
        if (m->nlmsg_type != RTM_NEWNEIGH || m->nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg)))
            return;
        const auto *nd = static_cast<const ndmsg *>(NLMSG_DATA(m));
        if (!(nd->ndm_state & (NUD_PERMANENT | NUD_NOARP)))
            ++entries;
    });
    return ok ? entries : -1;
}
