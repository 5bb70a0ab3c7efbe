/*
 * Reads complete IPv4 entries from /proc/net/arp and renders a list of them as per-interface text
 * tables. ReadNeighbours yields interface indexes and raw hardware bytes; FormatArpText groups
 * those entries by index, sorts each group by address and pads the columns with column().
 */
#include "platform/neighbour_table.h"

#include <QFile>
#include <QHostAddress>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <net/if.h>
#include <net/if_arp.h>
#endif

namespace {

QString column(const QString &text)
{
    return text.leftJustified(22, QLatin1Char(' '), false);
}

} // namespace

QList<TNeighbourEntry> ReadNeighbours()
{
    QList<TNeighbourEntry> out;
#ifdef Q_OS_LINUX
    // IP address, HW type, Flags, HW address, Mask, Device
    QFile f(QStringLiteral("/proc/net/arp"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    f.readLine(); // column header
    // Caches if_nametoindex per device name so each device is looked up once; a name that no
    // longer resolves maps to 0 and its rows are dropped.
    QMap<QByteArray, int> indexOf;
    while (!f.atEnd()) {
        const QList<QByteArray> c = f.readLine().simplified().split(' ');
        if (c.size() < 6)
            continue;
        bool ok = false;
        const uint flags = c[2].toUInt(&ok, 16);
        // ATF_COM marks a completed entry; the flags column is hex text.
        if (!ok || !(flags & ATF_COM))
            continue;
        // "00:00:00:00:00:00" becomes six zero bytes and is skipped on the next line.
        const QByteArray hw = QByteArray::fromHex(QByteArray(c[3]).replace(':', ""));
        if (hw.isEmpty() || hw.count('\0') == hw.size())
            continue;
        if (QHostAddress(QString::fromLatin1(c[0])).protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const QByteArray &dev = c[5];
        auto it = indexOf.find(dev);
        if (it == indexOf.end())
            it = indexOf.insert(dev, int(if_nametoindex(dev.constData())));
        if (*it <= 0)
            continue;
        TNeighbourEntry e;
        e.IfIndex = *it;
        e.Address = QString::fromLatin1(c[0]);
        e.HwAddr = hw;
        e.Static = flags & ATF_PERM;
        out << e;
    }
#endif
    return out;
}

QString FormatArpText(const QList<TNeighbourEntry> &entries, const QMap<int, QString> &ifAddresses)
{
    // QMap keeps interfaces in ascending index order, which is the order of the output.
    QMap<int, QList<TNeighbourEntry>> byIf;
    for (const TNeighbourEntry &e : entries) {
        if (e.HwAddr.isEmpty() || e.HwAddr.count('\0') == e.HwAddr.size())
            continue;
        if (ifAddresses.contains(e.IfIndex))
            byIf[e.IfIndex] << e;
    }
    if (byIf.isEmpty())
        return QStringLiteral("No ARP Entries Found.\n");

    QString text;
    for (auto it = byIf.begin(); it != byIf.end(); ++it) {
        QList<TNeighbourEntry> list = it.value();
        std::stable_sort(list.begin(), list.end(), [](const TNeighbourEntry &a, const TNeighbourEntry &b) {
            return QHostAddress(a.Address).toIPv4Address() < QHostAddress(b.Address).toIPv4Address();
        });
        text += QStringLiteral("\nInterface: ") + ifAddresses.value(it.key()) + QStringLiteral(" --- 0x")
            + QString::number(it.key(), 16) + QLatin1Char('\n');
        text += QStringLiteral("  Internet Address      Physical Address      Type\n");
        for (const TNeighbourEntry &e : list) {
            text += QStringLiteral("  ") + column(e.Address)
                + column(QString::fromLatin1(e.HwAddr.toHex('-')))
                + (e.Static ? QStringLiteral("static") : QStringLiteral("dynamic")) + QLatin1Char('\n');
        }
    }
    return text;
}
