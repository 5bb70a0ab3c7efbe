/*
 * Finds the interface holding an IPv4 address by walking the getifaddrs() list twice. The first
 * pass finds the AF_INET entry with that address and takes its name, index and mask; the second
 * finds the AF_PACKET entry of the same name and takes its MAC. The list is freed on every path
 * once it has been obtained.
 */
#include "platform/interface_network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

bool FindInterfaceNetwork(quint32 address, TInterfaceNetwork &out)
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs *a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_netmask)
            continue;
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ifa_addr);
        if (ntohl(in->sin_addr.s_addr) != address)
            continue;
        out = {};
        out.Name = QString::fromLocal8Bit(a->ifa_name);
        out.IfIndex = int(if_nametoindex(a->ifa_name));
        out.Address = address;
        out.Mask = ntohl(reinterpret_cast<const sockaddr_in *>(a->ifa_netmask)->sin_addr.s_addr);
        // Only the first matching entry is used. If if_nametoindex() gives 0 for its name, found
        // stays false.
        found = out.IfIndex > 0;
        break;
    }
    if (found) {
        for (ifaddrs *a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET
                || QString::fromLocal8Bit(a->ifa_name) != out.Name)
                continue;
            const auto *ll = reinterpret_cast<const sockaddr_ll *>(a->ifa_addr);
            // A link whose hardware address is not 6 bytes long leaves Mac empty.
            if (ll->sll_halen == 6)
                out.Mac = QByteArray(reinterpret_cast<const char *>(ll->sll_addr), 6);
            break;
        }
    }
    freeifaddrs(list);
    return found;
}
