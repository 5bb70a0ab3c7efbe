#include "scan/scan_input.h"

#include <limits>

namespace {

// A whole number is plain decimal digits with an optional sign that fits an int.
bool WholeNumber(const QString &text, int &value)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

bool WholeNumberIn(const QString &text, int lo, int hi, int &value)
{
    return WholeNumber(text, value) && value >= lo && value <= hi;
}

// The number after the last "."; -1 when that text is not a number.
int LastOctet(const QString &address)
{
    int value = 0;
    if (!WholeNumber(address.mid(address.lastIndexOf(u'.') + 1), value))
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
            WholeNumber(e, number);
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
    if (WholeNumberIn(a, 1, 254, aNum) && WholeNumberIn(b, 1, 254, bNum) && bNum >= aNum)
        accept(IpPrefix3(selectedLocalIP), aNum, bNum);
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

    QString t = text;
    t.remove(u' ');
    int from = 0;
    int to = t.size();
    while (from < to && t[from].unicode() <= 32)
        ++from;
    while (to > from && t[to - 1].unicode() <= 32)
        --to;
    t = t.mid(from, to - from);

    if (t.isEmpty())
        rec.ipScanMode = ipsAuto;
    else if (t.contains(u','))
        ParseList(t, rec, selectedLocalIP);
    else if (t.contains(u'-'))
        ParseRange(t, rec, selectedLocalIP);
    else
        ParseSingle(t, rec, selectedLocalIP);
}

bool IsValidIPv4(const QString &text)
{
    quint32 value = 0;
    return IPv4Value(text, value);
}

bool IPv4Value(const QString &text, quint32 &value)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    quint32 v = 0;
    int octet = 0;
    for (const QString &p : parts) {
        if (!WholeNumberIn(p, 0, 255, octet))
            return false;
        v = v << 8 | quint32(octet);
    }
    value = v;
    return true;
}

QString IpPrefix3(const QString &text)
{
    int pos = -1;
    for (int dots = 0; dots < 3; ++dots) {
        pos = text.indexOf(u'.', pos + 1);
        if (pos < 0)
            return QString();
    }
    return text.left(pos + 1);
}

TBaseNetwork DetectBaseNetwork(const QString &selectedLocalIP)
{
    TBaseNetwork net;
    const QStringList parts = selectedLocalIP.split(u'.');
    if (parts.size() == 4)
        net.ScanBaseIP = parts[0] + u'.' + parts[1] + u'.' + parts[2] + u'.';
    else
        net.ScanBaseIP = QStringLiteral("192.168.1.");
    net.ScanStart = 1;
    net.ScanEnd = 254;
    return net;
}
