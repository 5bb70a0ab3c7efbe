/*
 * Lists each IPv4 address of the host together with its interface's name, kind and hardware type,
 * and whether a tun-driver device is a tap. Two netlink dumps run in order: the link dump fills a
 * map from interface index to TLink, and the address dump then looks up each address's interface
 * in that map. If either dump fails, the result is an empty list.
 */
#include "platform/link_addresses.h"

#include "platform/netlink_dump.h"

#include <QHash>

#include <arpa/inet.h>
#include <linux/if_link.h>
#include <linux/if_tun.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

namespace {

struct TLink {
    QString Name;
    QString Kind;
    bool IsTap = false;
    int Type = 0;
};

// qstrnlen stops at a NUL or at the payload size, whichever comes first, so a string without a
// terminator is still read only within its attribute.
QString AttrText(const rtattr *a)
{
    const auto *p = static_cast<const char *>(RTA_DATA(a));
    const int size = int(RTA_PAYLOAD(a));
    return QString::fromUtf8(p, int(qstrnlen(p, size)));
}

// IFLA_LINKINFO nests IFLA_INFO_KIND and IFLA_INFO_DATA, and the attributes nested in
// IFLA_INFO_DATA depend on the kind.
void ReadLinkInfo(const rtattr *info, TLink &link)
{
    int left = int(RTA_PAYLOAD(info));
    for (auto *a = static_cast<const rtattr *>(RTA_DATA(info)); RTA_OK(a, left); a = RTA_NEXT(a, left)) {
        if (a->rta_type == IFLA_INFO_KIND) {
            link.Kind = AttrText(a);
        } else if (a->rta_type == IFLA_INFO_DATA) {
            int dataLeft = int(RTA_PAYLOAD(a));
            // IsTap is set only when IFLA_INFO_KIND has already been read earlier in this
            // attribute list, since the check compares Kind with "tun".
            for (auto *d = static_cast<const rtattr *>(RTA_DATA(a)); RTA_OK(d, dataLeft);
                 d = RTA_NEXT(d, dataLeft)) {
                // Only the tun driver's data is read; other kinds use the same numbers for other things.
                if (d->rta_type == IFLA_TUN_TYPE && RTA_PAYLOAD(d) >= 1 && link.Kind == QLatin1String("tun"))
                    link.IsTap = *static_cast<const quint8 *>(RTA_DATA(d)) == IFF_TAP;
            }
        }
    }
}

} // namespace

QList<TLinkAddress> ReadLinkAddresses()
{
    QHash<int, TLink> links;
    const bool linksRead = NetlinkDump(RTM_GETLINK, AF_UNSPEC, [&links](const nlmsghdr *h) {
        if (h->nlmsg_type != RTM_NEWLINK || h->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
            return;
        const auto *ifi = static_cast<const ifinfomsg *>(NLMSG_DATA(h));
        TLink link;
        link.Type = ifi->ifi_type;
        int left = int(IFLA_PAYLOAD(h));
        for (auto *a = IFLA_RTA(ifi); RTA_OK(a, left); a = RTA_NEXT(a, left)) {
            if (a->rta_type == IFLA_IFNAME)
                link.Name = AttrText(a);
            else if (a->rta_type == IFLA_LINKINFO)
                ReadLinkInfo(a, link);
        }
        // A link without IFLA_IFNAME is still stored, with an empty name.
        links.insert(ifi->ifi_index, link);
    });
    if (!linksRead)
        return {};

    QList<TLinkAddress> out;
    const bool addressesRead = NetlinkDump(RTM_GETADDR, AF_INET, [&](const nlmsghdr *h) {
        if (h->nlmsg_type != RTM_NEWADDR || h->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
            return;
        const auto *ifa = static_cast<const ifaddrmsg *>(NLMSG_DATA(h));
        if (ifa->ifa_family != AF_INET)
            return;
        const rtattr *local = nullptr;
        const rtattr *address = nullptr;
        int left = int(IFA_PAYLOAD(h));
        for (auto *a = IFA_RTA(ifa); RTA_OK(a, left); a = RTA_NEXT(a, left)) {
            // Attributes whose payload is not 4 bytes are skipped, so only IPv4-sized values can
            // be taken as addresses.
            if (RTA_PAYLOAD(a) != 4)
                continue;
            if (a->rta_type == IFA_LOCAL)
                local = a;
            else if (a->rta_type == IFA_ADDRESS)
                address = a;
        }
        // On a point-to-point link IFA_ADDRESS is the peer; IFA_LOCAL is ours.
        const rtattr *own = local ? local : address;
        if (!own)
            return;
        char text[INET_ADDRSTRLEN] {};
        if (!inet_ntop(AF_INET, RTA_DATA(own), text, sizeof text))
            return;
        // An address whose index is missing from the link map gets a default TLink: empty name and
        // kind, type 0 and no tap.
        const TLink link = links.value(int(ifa->ifa_index));
        TLinkAddress entry;
        entry.IfIndex = int(ifa->ifa_index);
        entry.Name = link.Name;
        entry.Kind = link.Kind;
        entry.IsTap = link.IsTap;
        entry.LinkType = link.Type;
        entry.Address = QString::fromLatin1(text);
        out.append(entry);
    });
    return addressesRead ? out : QList<TLinkAddress>();
}
