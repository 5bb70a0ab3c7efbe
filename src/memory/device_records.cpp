/*
 * Helpers behind the device memory's texts: finding a host's mark by its address, the "was" and
 * "not seen" lines, and ISO time text.
 */
#include "memory/device_records.h"

#include "base/ipv4.h"

const THostMark *TRunMarks::MarkFor(const QString &address) const
{
    for (const THostMark &m : Hosts)
        if (m.Address == address)
            return &m;
    return nullptr;
}

QString WasText(const QString &address, const QString &previousAddress)
{
    if (previousAddress.isEmpty())
        return {};
    const QString prefix = IpPrefix3(previousAddress);
    if (!prefix.isEmpty() && prefix == IpPrefix3(address))
        return QStringLiteral("was .") + previousAddress.mid(prefix.size());
    return QStringLiteral("was ") + previousAddress;
}

QString NotSeenText(int count)
{
    return QStringLiteral("Not seen this time: %1").arg(count);
}

QString IsoTimeText(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}
