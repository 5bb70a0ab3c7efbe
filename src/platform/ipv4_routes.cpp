/*
 * Reads every IPv4 route through one netlink route dump. NetlinkDump calls the lambda for each
 * message, and each route message becomes one TIPv4Route per outgoing interface. If the dump
 * reports failure, the routes already collected are dropped.
 */
#include "platform/ipv4_routes.h"

#include "platform/netlink_dump.h"

#include <cstring>

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

QList<TIPv4Route> ReadIPv4Routes()
{
    QList<TIPv4Route> out;
    const bool read = NetlinkDump(RTM_GETROUTE, AF_INET, [&out](const nlmsghdr *h) {
        // Messages of other types, or too short to hold an rtmsg, are skipped.
        if (h->nlmsg_type != RTM_NEWROUTE || h->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
            return;
        const auto *rt = static_cast<const rtmsg *>(NLMSG_DATA(h));
        if (rt->rtm_family != AF_INET || rt->rtm_dst_len > 32)
            return;
        TIPv4Route route;
        route.PrefixLength = rt->rtm_dst_len;
        // rtm_table has only 8 bits. An RTA_TABLE attribute, when present, replaces it with the
        // full 32-bit table number.
        route.Table = rt->rtm_table;
        route.Type = rt->rtm_type;
        QList<int> interfaces;
        int left = int(RTM_PAYLOAD(h));
        for (auto *a = RTM_RTA(rt); RTA_OK(a, left); a = RTA_NEXT(a, left)) {
            switch (a->rta_type) {
            case RTA_DST:
                if (RTA_PAYLOAD(a) == 4) {
                    quint32 net = 0;
                    std::memcpy(&net, RTA_DATA(a), 4);
                    // The attribute holds the prefix in network order. Without RTA_DST the
                    // destination stays 0, as for a default route with prefix length 0.
                    route.Destination = ntohl(net);
                }
                break;
            case RTA_OIF:
                if (RTA_PAYLOAD(a) == 4)
                    interfaces.append(*static_cast<const int *>(RTA_DATA(a)));
                break;
            case RTA_TABLE:
                if (RTA_PAYLOAD(a) == 4)
                    route.Table = *static_cast<const quint32 *>(RTA_DATA(a));
                break;
            case RTA_MULTIPATH: {
                int hopsLeft = int(RTA_PAYLOAD(a));
                auto *hop = static_cast<const rtnexthop *>(RTA_DATA(a));
                // Each hop must fit in what is left before it is read, so a malformed attribute
                // ends the walk instead of reading past it.
                while (hopsLeft >= int(sizeof(rtnexthop)) && hop->rtnh_len >= sizeof(rtnexthop)
                       && hop->rtnh_len <= hopsLeft) {
                    interfaces.append(hop->rtnh_ifindex);
                    hopsLeft -= RTNH_ALIGN(hop->rtnh_len);
                    hop = RTNH_NEXT(hop);
                }
                break;
            }
            default:
                break;
            }
        }
        // A route with no output interface still yields one entry, with index 0.
        if (interfaces.isEmpty())
            interfaces.append(0);
        for (int index : interfaces) {
            route.OutIfIndex = index;
            out.append(route);
        }
    });
    return read ? out : QList<TIPv4Route>();
}
