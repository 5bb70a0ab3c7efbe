/*
 * Reads "arp -a" listings into address-to-MAC pairs and merges probe and UPnP records into the
 * host table's rows. ParseArpLine is the shared reader: LookupArpMac scans the listing for one
 * address, and ArpMacsByAddress indexes every address in one pass. MergeHostInfo overwrites a
 * known row or appends a named new one. MergeUPnPInfo returns a copy with a richer vendor text and
 * name.
 */
#include "results/host_table.h"

#include "results/vendor_table.h"

#include <algorithm>

void SortHostList(THostList &list)
{
    // A stable sort keeps rows with equal HostKey in their current order.
    std::stable_sort(list.begin(), list.end(),
                     [](const THostRow &a, const THostRow &b) { return a.HostKey < b.HostKey; });
}

namespace {

// One host line of an "arp -a" listing: its address as written and its MAC
// (upper case, colons); false for headers, blank and short lines.
bool ParseArpLine(const QString &raw, QString &ip, QString &mac)
{
    QString line = raw.trimmed();
    if (line.isEmpty())
        return false;
    if (line.startsWith(QLatin1String("Interface:"), Qt::CaseInsensitive))
        return false;
    if (line.toLower().startsWith(QLatin1String("internet address")))
        return false;
    while (line.contains(QLatin1String("  ")))
        line.replace(QLatin1String("  "), QLatin1String(" "));
    const QStringList parts = line.split(u' ');
    // A line with fewer than three columns is not a host entry.
    if (parts.size() < 3)
        return false;
    ip = parts[0];
    mac = parts[1];
    mac.replace(u'-', u':');
    mac = mac.toUpper();
    return true;
}

} // namespace

QString LookupArpMac(const QStringList &arpSnapshot, const QString &ip)
{
    QString lineIp;
    QString mac;
    for (const QString &raw : arpSnapshot) {
        if (ParseArpLine(raw, lineIp, mac) && lineIp.compare(ip, Qt::CaseInsensitive) == 0)
            return mac;
    }
    return QString();
}

QHash<QString, QString> ArpMacsByAddress(const QStringList &arpSnapshot)
{
    QHash<QString, QString> macs;
    QString ip;
    QString mac;
    for (const QString &raw : arpSnapshot) {
        // Keys are case-folded, so a caller must fold its address the same way before looking it
        // up.
        if (ParseArpLine(raw, ip, mac) && !macs.contains(ip.toCaseFolded()))
            macs.insert(ip.toCaseFolded(), mac); // the first line of an address wins
    }
    return macs;
}

QString FormatPcMac(const QString &mac)
{
    const QString up = mac.toUpper();
    // Other lengths, such as an already colon-joined MAC, are only upper-cased; "aabbccddeeff"
    // becomes "AA:BB:CC:DD:EE:FF".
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
        // Only the stored address is trimmed; `ip` is compared exactly as it is passed in.
        if (list[i].IP().trimmed().compare(ip, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void MergeHostInfo(THostList &list, const THostInfo &info, const QString &mac)
{
    const QString &ip = info.IP;
    // A name that is only the address again says nothing more than an empty one.
    const bool noName = info.HostName.isEmpty() || info.HostName == ip;

    const int at = FindHostRow(list, ip);
    if (at >= 0) {
        // A known row is replaced whole, so a host that now answers without a name loses its
        // earlier name, and its HA flag becomes false.
        list[at] = noName ? THostRow::Make(ip, QStringLiteral("no host name"), false, mac, true)
                          : THostRow::Make(ip, info.HostName, info.IsHA, mac, false);
        return;
    }
    if (noName)
        return; // silent and unknown: stays out of the table
    list.append(THostRow::Make(ip, info.HostName, info.IsHA, mac, false));
}

THostRow MergeUPnPInfo(const THostRow &row, const TUPnPDevices &devices,
                       const TMacVendorTable &vendors)
{
    // Rows that are incomplete or are Home Assistant servers come back unchanged.
    if (!row.IsComplete() || row.IsHA())
        return row;
    const TUPnPInfo *u = FindUPnPInfo(devices, row.IP());
    if (!u)
        return row;
    const QString vendor = vendors.LookupVendor(row.MAC());

    const QString text = u->FriendlyName + QLatin1String(" / ") + u->Manufacturer
        + QLatin1String(" / ") + u->ModelName;
    THostRow merged = row;
    // The vendor column becomes "friendly / manufacturer / model", with " / vendor" added only
    // when the MAC table knows one.
    merged.SetVendor(vendor.isEmpty() ? text : text + QLatin1String(" / ") + vendor);
    // A name carrying "[HTTP]" is kept, because SelectedHostUrl in the host actions looks for that
    // marker to offer a web page.
    if (!row.HostName().contains(QLatin1String("[HTTP]")))
        merged.SetHostName(u->FriendlyName);
    return merged;
}
