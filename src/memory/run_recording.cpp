/*
 * Turns a finished scan session into the records the device memory stores. RunRecordOf lists the
 * target, every scanned address as a 32-bit value and a TSeenHost per usable row. Each host's name
 * is stripped of the table's marks, its MAC is put into colon form and its flags come from
 * SeenFlags. NetworkKeyOf and NetworkKeyOfInterface key a network by its /24 prefix. They add the
 * gateway's MAC when it can be found, reading the adapter list and the neighbour table for it.
 */
#include "memory/run_recording.h"

#include "base/ipv4.h"
#include "platform/adapters.h"
#include "platform/neighbour_table.h"
#include "results/vendor_table.h"
#include "scan/scan_session.h"

namespace {

// "AABBCCDDEEFF" or any separated form as "AA:BB:CC:DD:EE:FF"; empty otherwise.
QString ColonMac(const QString &text)
{
    // Only letters and digits are kept, so any separator drops out: "aa-bb-cc-dd-ee-ff" gives 12
    // characters and becomes "AA:BB:CC:DD:EE:FF". Only the count of 12 is checked.
    QString hex;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            hex += c.toUpper();
    if (hex.size() != 12)
        return {};
    QStringList pairs;
    for (int i = 0; i < 12; i += 2)
        pairs << hex.mid(i, 2);
    return pairs.join(u':');
}

QString HexMac(const QByteArray &bytes)
{
    // Only a six-byte hardware address is used; toHex gives 12 lowercase characters, which
    // ColonMac upper-cases and splits.
    if (bytes.size() != 6)
        return {};
    return ColonMac(QString::fromLatin1(bytes.toHex()));
}

// The name a device is remembered by: the table's name without its marks;
// empty for a host that has none.
QString RememberedName(const QString &hostName)
{
    // Rows whose name holds these marks have no real host name, so the device is remembered
    // without one.
    if (hostName.contains(QLatin1String("AS_HOST")) || hostName.startsWith(QLatin1String("no host name")))
        return {};
    QString name = hostName;
    // The [HTTP] mark is dropped from the name; SeenFlags records it as the WebServer flag
    // instead.
    name.remove(QLatin1String("[HTTP]"));
    return name.trimmed();
}

QString Prefix24(const QString &address)
{
    // An address whose first three parts cannot be read gives an empty prefix; callers then leave
    // the router MAC out.
    const QString three = IpPrefix3(address);
    return three.isEmpty() ? QString() : three + QStringLiteral("0/24");
}

// The MAC of the default gateway over the adapter with this address, from
// the neighbour table; empty when either is not known.
QString RouterMacOf(const QString &localIP)
{
    // Only the adapter whose address equals localIP counts, and the first such adapter decides,
    // even when it has no gateway.
    const TAdapterList adapters = ReadAdapters();
    for (const TAdapterInfo &a : adapters.Adapters) {
        if (a.IP != localIP)
            continue;
        if (a.Gateway.isEmpty() || a.Gateway == QLatin1String("0.0.0.0"))
            return {};
        // The entry must match the adapter's interface index as well as the gateway address, so an
        // entry for the same address on another interface is not taken.
        for (const TNeighbourEntry &n : ReadNeighbours())
            if (n.IfIndex == a.Index && n.Address == a.Gateway)
                return HexMac(n.HwAddr);
        return {};
    }
    return {};
}

} // namespace

quint32 SeenFlags(const THostRow &row)
{
    quint32 flags = 0;
    // Each flag is tested on its own, so one row can carry several; for example, an [HTTP] name on
    // a randomised MAC gives WebServer | RandomizedMac.
    if (row.IsHA())
        flags |= TSeenHost::HomeAssistant;
    if (row.HostName().contains(QLatin1String("[HTTP]")))
        flags |= TSeenHost::WebServer;
    if (row.NoReply())
        flags |= TSeenHost::NoReply;
    // Only this exact name counts as ArpOnly; RememberedName also treats it as no name.
    if (row.HostName() == QLatin1String("no host name [ARP]"))
        flags |= TSeenHost::ArpOnly;
    if (IsRandomizedMac(row.MAC()))
        flags |= TSeenHost::RandomizedMac;
    return flags;
}

TRunRecord RunRecordOf(const TScanSession &session, const QString &presetName)
{
    TRunRecord run;
    run.Started = session.ScanStartTime();
    run.Interface = session.SelectedLocalIP();
    run.Preset = presetName;
    run.AddressesScanned = session.ResultsExpected();
    // In list mode an address that does not parse stays in Target but is left out of Scanned.
    if (session.LastScanMode() == ipsList) {
        run.Target = session.LastScanList().join(u',');
        for (const QString &ip : session.LastScanList()) {
            quint32 v = 0;
            if (IPv4Value(ip, v))
                run.Scanned << v;
        }
    } else {
        run.Target = QStringLiteral("%1%2 - %1%3")
                         .arg(session.ScanBaseIP(), QString::number(session.ScanStart()),
                              QString::number(session.ScanEnd()));
        quint32 base = 0;
        // The base plus "0" is parsed as the network address, and each i is ORed into its last
        // byte. The bound of 255 keeps i inside that byte even when ScanEnd is larger.
        if (IPv4Value(session.ScanBaseIP() + u'0', base))
            for (int i = session.ScanStart(); i <= session.ScanEnd() && i <= 255; ++i)
                run.Scanned << (base | quint32(i));
    }
    for (const THostRow &row : session.HostList()) {
        // A row is left out only when it is incomplete or has no valid IPv4 address.
        if (!row.IsComplete() || !IsValidIPv4(row.IP()))
            continue;
        TSeenHost h;
        h.Address = row.IP();
        h.Name = RememberedName(row.HostName());
        h.MAC = ColonMac(row.MAC());
        h.Vendor = row.Vendor();
        h.Flags = SeenFlags(row);
        run.Hosts << h;
    }
    return run;
}

TNetworkKey NetworkKeyOf(const TScanSession &session)
{
    TNetworkKey key;
    // For a list scan the first listed address decides the network; an empty list falls back to
    // the range's base.
    const QString base = session.LastScanMode() == ipsList && !session.LastScanList().isEmpty()
        ? session.LastScanList().first()
        : session.ScanBaseIP() + u'0';
    key.Prefix = Prefix24(base);
    // The router tells networks of the same /24 apart only when the scan
    // was of the interface's own /24.
    if (!key.Prefix.isEmpty() && key.Prefix == Prefix24(session.SelectedLocalIP()))
        key.RouterMAC = RouterMacOf(session.SelectedLocalIP());
    return key;
}

TNetworkKey NetworkKeyOfInterface(const QString &localIP)
{
    TNetworkKey key;
    key.Prefix = Prefix24(localIP);
    // Unlike NetworkKeyOf, no comparison is needed here, because the prefix is the interface's
    // own.
    if (!key.Prefix.isEmpty())
        key.RouterMAC = RouterMacOf(localIP);
    return key;
}
