#include "results/host_table.h"

#include "results/vendor_table.h"

#include <algorithm>

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QString BoolText(bool b)
{
    return b ? kTrue : kFalse;
}

QString JoinRow(const QStringList &cols)
{
    return cols.join(u'\t');
}

} // namespace

quint32 IpToHostKey(const QString &ip)
{
    const QStringList parts = ip.split(u'.');
    if (parts.size() != 4)
        return 0;
    quint32 key = 0;
    for (const QString &p : parts) {
        bool ok = false;
        int v = p.trimmed().toInt(&ok, 10);
        if (!ok)
            v = -1;
        if (v < 0 || v > 255)
            return 0;
        key = (key << 8) | quint32(v);
    }
    return key;
}

void SortHostList(THostList &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const THostRow &a, const THostRow &b) { return a.HostKey < b.HostKey; });
}

QString LookupArpMac(const QStringList &arpSnapshot, const QString &ip)
{
    for (const QString &raw : arpSnapshot) {
        QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("Interface:"), Qt::CaseInsensitive))
            continue;
        if (line.toLower().startsWith(QLatin1String("internet address")))
            continue;
        while (line.contains(QLatin1String("  ")))
            line.replace(QLatin1String("  "), QLatin1String(" "));
        const QStringList parts = line.split(u' ');
        if (parts.size() >= 3 && parts[0].compare(ip, Qt::CaseInsensitive) == 0) {
            QString mac = parts[1];
            mac.replace(u'-', u':');
            return mac.toUpper();
        }
    }
    return QString();
}

QString FormatPcMac(const QString &mac)
{
    const QString up = mac.toUpper();
    if (up.size() != 12)
        return up;
    QStringList pairs;
    for (int i = 0; i < 12; i += 2)
        pairs << up.mid(i, 2);
    return pairs.join(u':');
}

int FindHostRow(const THostList &list, const QString &ip)
{
    for (int i = 0; i < list.size(); ++i) {
        const QString first = list[i].Text.section(u'\t', 0, 0).trimmed();
        if (first.compare(ip, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void MergeHostInfo(THostList &list, const THostInfo &info, const QString &mac)
{
    const QString &ip = info.IP;
    // A name that is only the address again says nothing more than an empty one.
    const bool noName = info.HostName.isEmpty() || info.HostName == ip;
    const quint32 key = IpToHostKey(ip);

    const int at = FindHostRow(list, ip);
    if (at >= 0) {
        const QStringList cols = noName
            ? QStringList{ip, QStringLiteral("no host name"), kFalse, mac, kTrue}
            : QStringList{ip, info.HostName, BoolText(info.IsHA), mac, kFalse};
        list[at].Text = JoinRow(cols);
        list[at].HostKey = key;
        return;
    }
    if (noName)
        return; // silent and unknown: stays out of the table
    list.append({JoinRow({ip, info.HostName, BoolText(info.IsHA), mac, kFalse}), key});
}

QString MergeUPnPInfo(const QString &row, const TUPnPDevices &devices,
                      const TMacVendorTable &vendors)
{
    const QStringList cols = row.split(u'\t');
    if (cols.size() < 5 || cols[2].compare(kTrue, Qt::CaseInsensitive) == 0)
        return row;
    const QString vendor = vendors.LookupVendor(cols[3]);
    const TUPnPInfo *u = FindUPnPInfo(devices, cols[0]);
    if (!u)
        return row;

    const QString text = u->FriendlyName + QLatin1String(" / ") + u->Manufacturer
        + QLatin1String(" / ") + u->ModelName;
    const QString newVendor = vendor.isEmpty() ? text : text + QLatin1String(" / ") + vendor;
    QString hostName = cols[1];
    if (!hostName.contains(QLatin1String("[HTTP]")))
        hostName = u->FriendlyName;
    return JoinRow({cols[0], hostName, cols[2], cols[3], cols[4], newVendor});
}
