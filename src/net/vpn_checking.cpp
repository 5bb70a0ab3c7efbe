/*
 * Turns the system's link addresses into adapter records with IANA interface types and "name
 * (kind)" descriptions, and judges an address to be VPN by that description or type. It lists the
 * route destinations leaving through the interface that owns an address, which NewVPNSubnets
 * filters to private-looking ones not yet offered. The overloads taking lists do the work; the
 * others read the system tables and pass them in.
 */
#include "net/vpn_checking.h"

#include "base/ipv4.h"

#include <net/if_arp.h>

namespace {

constexpr quint32 kIfTypeOther = 1;
constexpr quint32 kIfTypeEthernet = 6;
constexpr quint32 kIfTypePpp = 23;
constexpr quint32 kIfTypeLoopback = 24;
constexpr quint32 kIfTypeTunnel = 131;
constexpr int kArphrdIp6Gre = 823; // not in every libc's if_arp.h

} // namespace

quint32 IfTypeOfLink(int linkType)
{
    switch (linkType) {
    case ARPHRD_ETHER:
        return kIfTypeEthernet;
    case ARPHRD_PPP:
        return kIfTypePpp;
    case ARPHRD_LOOPBACK:
        return kIfTypeLoopback;
    // Every tunnel-like kind maps to 131, so IsVPNInterface counts, for example, a WireGuard link
    // as VPN even when its name holds no VPN text.
    case ARPHRD_NONE: // tun in TUN mode, WireGuard
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case kArphrdIp6Gre:
        return kIfTypeTunnel;
    default:
        return kIfTypeOther;
    }
}

QString LinkDescription(const TLinkAddress &link)
{
    if (link.Kind.isEmpty())
        return link.Name;
    // E.g. Name "tap0", Kind "tun", IsTap true gives "tap0 (tun tap)", which holds both TUN and
    // TAP.
    return link.Name + QStringLiteral(" (") + link.Kind + (link.IsTap ? QStringLiteral(" tap") : QString())
           + QLatin1Char(')');
}

QList<TSimpleAdapter> ToSimpleAdapters(const QList<TLinkAddress> &links)
{
    QList<TSimpleAdapter> out;
    out.reserve(links.size());
    for (const TLinkAddress &l : links)
        out.append({l.Address, LinkDescription(l), IfTypeOfLink(l.LinkType)});
    return out;
}

QList<TSimpleAdapter> GetIPv4Adapters()
{
    return ToSimpleAdapters(ReadLinkAddresses());
}

bool IsVPNInterface(const QString &address, const QList<TSimpleAdapter> &adapters)
{
    for (const TSimpleAdapter &a : adapters) {
        // Every adapter entry with the address is checked, so one matching entry among several
        // suffices.
        if (a.IPAddress.compare(address, Qt::CaseInsensitive) != 0)
            continue;
        const QString d = a.Description.toUpper();
        if (d.contains(QLatin1String("VPN")) || d.contains(QLatin1String("TAP"))
            || d.contains(QLatin1String("TUN")) || a.IfType == kIfTypePpp || a.IfType == kIfTypeTunnel)
            return true;
    }
    return false;
}

bool IsVPNInterface(const QString &address)
{
    return IsVPNInterface(address, GetIPv4Adapters());
}

QStringList GetVPNSubnets(const QString &address, const QList<TLinkAddress> &links,
                          const QList<TIPv4Route> &routes)
{
    // Only an interface's first address names it, as in the adapter list
    // the selector was filled from.
    int key = 0;
    QList<int> seen;
    for (const TLinkAddress &l : links) {
        if (seen.contains(l.IfIndex))
            continue;
        seen.append(l.IfIndex);
        if (l.Address == address) {
            key = l.IfIndex;
            break;
        }
    }
    QStringList out;
    // Key 0 means no interface's first address matched.
    if (key == 0)
        return out;
    for (const TIPv4Route &r : routes)
        if (r.OutIfIndex == key)
            out.append(IPv4Text(r.Destination));
    return out;
}

QStringList GetVPNSubnets(const QString &address)
{
    const QList<TLinkAddress> links = ReadLinkAddresses();
    // Without links no owner can be found, so the route table is not read.
    if (links.isEmpty())
        return {};
    return GetVPNSubnets(address, links, ReadIPv4Routes());
}

QStringList NewVPNSubnets(const QString &address, const QStringList &subnets,
                          const QStringList &existingItems)
{
    QStringList added;
    for (const QString &d : subnets) {
        if (d == QLatin1String("0.0.0.0") || d == address || d == QLatin1String("255.255.255.255")
            || d.startsWith(QLatin1String("224.")))
            continue;
        // The test is on text prefixes, so every 172.x.x.x destination passes.
        if (!d.startsWith(QLatin1String("192.168.")) && !d.startsWith(QLatin1String("10."))
            && !d.startsWith(QLatin1String("172.")))
            continue;
        // Checking added as well drops repeats within subnets itself.
        if (existingItems.contains(d, Qt::CaseInsensitive) || added.contains(d, Qt::CaseInsensitive))
            continue;
        added.append(d);
    }
    return added;
}
