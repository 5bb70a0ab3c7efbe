/*
 * Reads the scan target text into a TScanInput. ParseScanInput clears every field, strips spaces,
 * and picks one form by the first separator found in the order "/", ",", "-". That form is a CIDR
 * block, a comma list, a dash range, or a single address or last octet. Short forms take "a.b.c."
 * from the selected local address. ScanAddressCount then sizes the parsed target, and
 * DetectBaseNetwork gives the /24 of an automatic run.
 */
#include "scan/scan_input.h"

#include "base/ipv4.h"
#include "base/text.h"

namespace {

QString TooWideText()
{
    return QStringLiteral("Too many addresses: at most a /16 (65536 addresses) is scanned.");
}

bool WholeNumberIn(const QString &text, int lo, int hi, int &value)
{
    return ParseWholeNumber(text, value) && value >= lo && value <= hi;
}

// The number after the last "."; -1 when that text is not a number.
int LastOctet(const QString &address)
{
    int value = 0;
    // With no dot, lastIndexOf gives -1, so the whole text is read: "7" gives 7.
    if (!ParseWholeNumber(address.mid(address.lastIndexOf(u'.') + 1), value))
        return -1;
    return value;
}

bool UsableOctet(int octet)
{
    return octet >= 1 && octet <= 254;
}

void ParseList(const QString &t, TScanInput &rec, const QString &selectedLocalIP)
{
    const QStringList entries = t.split(u',');
    int count = 0;
    // Stays true only while every entry is a bare number from 1 to 254; any full address, even one
    // dropped below, clears it.
    bool allShort = true;
    int number = 0;
    for (const QString &e : entries) {
        if (IsValidIPv4(e)) {
            if (UsableOctet(LastOctet(e))) {
                rec.IPlist.append(e);
                ++count;
            }
            allShort = false;
        } else if (!WholeNumberIn(e, 1, 254, number)) {
            allShort = false;
        }
    }
    if (count == 0 && allShort) {
        const QString base = IpPrefix3(selectedLocalIP);
        for (const QString &e : entries) {
            ParseWholeNumber(e, number);
            rec.IPlist.append(base + QString::number(number));
            ++count;
        }
    }
    rec.ipScanMode = count > 0 ? ipsList : ipsInvalid;
}

void ParseRange(const QString &t, TScanInput &rec, const QString &selectedLocalIP)
{
    const QStringList parts = t.split(u'-');
    if (parts.size() != 2)
        return;
    const QString &a = parts[0];
    const QString &b = parts[1];
    const bool aValid = IsValidIPv4(a);
    const int aLast = aValid ? LastOctet(a) : -1;

    auto accept = [&rec](const QString &prefix, int start, int end) {
        rec.singleIP = prefix;
        rec.IPstart = start;
        rec.IPend = end;
        rec.ipScanMode = ipsRange;
    };

    quint32 aValue = 0;
    quint32 bValue = 0;
    if (IPv4Value(a, aValue) && IPv4Value(b, bValue) && IpPrefix3(a) != IpPrefix3(b)) {
        // Across octets every address counts, .0 and .255 included.
        if (bValue < aValue)
            return;
        if (quint64(bValue) - aValue + 1 > MaxScanAddresses) {
            rec.Refusal = TooWideText();
            return;
        }
        rec.First = aValue;
        rec.Last = bValue;
        rec.ipScanMode = ipsWide;
        return;
    }
    if (aValid && IsValidIPv4(b) && IpPrefix3(a) == IpPrefix3(b)) {
        const int bLast = LastOctet(b);
        if (UsableOctet(aLast) && UsableOctet(bLast) && bLast >= aLast) {
            accept(IpPrefix3(a), aLast, bLast);
            return;
        }
    }
    int bNum = 0;
    if (aValid && UsableOctet(aLast) && WholeNumberIn(b, 1, 254, bNum) && bNum >= aLast) {
        accept(IpPrefix3(a), aLast, bNum);
        return;
    }
    int aNum = 0;
    // Two bare octets take the local address's prefix.
    if (WholeNumberIn(a, 1, 254, aNum) && WholeNumberIn(b, 1, 254, bNum) && bNum >= aNum)
        accept(IpPrefix3(selectedLocalIP), aNum, bNum);
}

// "a.b.c.d/n": the network's addresses without its network and broadcast
// address. A /24 or narrower is the same run as its range form.
void ParseCidr(const QString &t, TScanInput &rec)
{
    const QStringList parts = t.split(u'/');
    quint32 value = 0;
    int bits = 0;
    if (parts.size() != 2 || !IPv4Value(parts[0], value) || !ParseWholeNumber(parts[1], bits)
        || bits < 0 || bits > 32)
        return;
    // Wider than a /16 is refused with a reason; /31 and /32 just leave the target invalid.
    if (bits < 16) {
        rec.Refusal = TooWideText();
        return;
    }
    if (bits > 30)
        return;
    const quint32 mask = ~quint32(0) << (32 - bits);
    const quint32 first = (value & mask) + 1;
    const quint32 last = (value | ~mask) - 1;
    if (bits >= 24) {
        rec.singleIP = IPv4Text(first).left(IPv4Text(first).lastIndexOf(u'.') + 1);
        rec.IPstart = int(first & 0xFF);
        rec.IPend = int(last & 0xFF);
        rec.ipScanMode = ipsRange;
        return;
    }
    rec.First = first;
    rec.Last = last;
    rec.ipScanMode = ipsWide;
}

void ParseSingle(const QString &t, TScanInput &rec, const QString &selectedLocalIP)
{
    int number = 0;
    if (IsValidIPv4(t) && UsableOctet(LastOctet(t))) {
        rec.singleIP = t;
        rec.ipScanMode = ipsSingle;
    } else if (WholeNumberIn(t, 1, 254, number)) {
        rec.singleIP = IpPrefix3(selectedLocalIP) + QString::number(number);
        rec.ipScanMode = ipsSingle;
    }
}

} // namespace

void ParseScanInput(const QString &text, TScanInput &rec, const QString &selectedLocalIP)
{
    rec.ipScanMode = ipsInvalid;
    rec.singleIP.clear();
    rec.IPstart = 0;
    rec.IPend = 0;
    rec.IPlist.clear();
    rec.First = rec.Last = 0;
    rec.Refusal.clear();

    QString t = text;
    t.remove(u' ');
    t = TrimControl(t);

    // "/" is tested first, so a list or range that contains it is read as CIDR.
    if (t.isEmpty())
        rec.ipScanMode = ipsAuto;
    else if (t.contains(u'/'))
        ParseCidr(t, rec);
    else if (t.contains(u','))
        ParseList(t, rec, selectedLocalIP);
    else if (t.contains(u'-'))
        ParseRange(t, rec, selectedLocalIP);
    else
        ParseSingle(t, rec, selectedLocalIP);
}

quint32 ScanAddressCount(const TScanInput &rec)
{
    switch (rec.ipScanMode) {
    case ipsSingle:
        return 1;
    case ipsRange:
        return quint32(rec.IPend - rec.IPstart + 1);
    case ipsList:
        return quint32(rec.IPlist.size());
    case ipsWide:
        // The parsers keep Last >= First and at most MaxScanAddresses addresses, so this neither
        // wraps nor overflows.
        return rec.Last - rec.First + 1;
    case ipsAuto:
    case ipsInvalid:
        break;
    }
    return 0;
}

TBaseNetwork DetectBaseNetwork(const QString &selectedLocalIP)
{
    TBaseNetwork net;
    const QStringList parts = selectedLocalIP.split(u'.');
    // The four parts are not checked as numbers; any other shape falls back to 192.168.1.
    if (parts.size() == 4)
        net.ScanBaseIP = parts[0] + u'.' + parts[1] + u'.' + parts[2] + u'.';
    else
        net.ScanBaseIP = QStringLiteral("192.168.1.");
    net.ScanStart = 1;
    net.ScanEnd = 254;
    return net;
}
