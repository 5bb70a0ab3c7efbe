/*
 * Reads and edits this namespace's IPv4 neighbour table over rtnetlink. NeighbourStates dumps one
 * interface's entries into an address-to-state map through NetlinkDump. RemoveLearnedNeighbours
 * filters its candidates against that map, then sends one delete request per remaining address on
 * its own socket and waits for each acknowledgement before the next.
 */
#include "platform/neighbour_removal.h"

#include "platform/netlink_dump.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bit position of CAP_NET_ADMIN in the capability mask that the CapEff line shows.
constexpr int kCapNetAdmin = 12;

} // namespace

bool MayEditNeighbours()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A /proc file reports no size: read it whole, bounded.
    const QList<QByteArray> lines = f.read(16384).split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("CapEff:"))
            continue;
        bool ok = false;
        // The mask is hex after the 7-character "CapEff:" prefix; e.g. 0000000000001000 is 0x1000,
        // and (0x1000 >> 12) & 1 gives 1, so the process may edit.
        const quint64 caps = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (caps >> kCapNetAdmin) & 1;
    }
    return false;
}

QHash<quint32, quint16> NeighbourStates(int ifIndex)
{
    QHash<quint32, quint16> states;
    // The dump's success is not checked, so a failed or cut-off dump yields whatever entries came
    // before the failure, possibly none.
    NetlinkDump(RTM_GETNEIGH, AF_INET, [&](const nlmsghdr *m) {
        if (m->nlmsg_type != RTM_NEWNEIGH || m->nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg)))
            return;
        const auto *nd = static_cast<const ndmsg *>(NLMSG_DATA(m));
        if (nd->ndm_family != AF_INET || nd->ndm_ifindex != ifIndex)
            return;
        // `left` counts the bytes after the aligned ndmsg and shrinks as RTA_NEXT walks, so a
        // short or malformed attribute ends the loop.
        int left = int(m->nlmsg_len - NLMSG_LENGTH(sizeof(ndmsg)));
        const char *first = reinterpret_cast<const char *>(nd) + NLMSG_ALIGN(sizeof(ndmsg));
        for (auto *a = reinterpret_cast<const rtattr *>(first); RTA_OK(a, left); a = RTA_NEXT(a, left)) {
            if (a->rta_type == NDA_DST && RTA_PAYLOAD(a) == 4) {
                quint32 dst = 0;
                std::memcpy(&dst, RTA_DATA(a), 4);
                // The kernel sends the address in network order; if one address appears twice, the
                // later state wins.
                states.insert(ntohl(dst), nd->ndm_state);
            }
        }
    });
    return states;
}

int RemoveLearnedNeighbours(int ifIndex, const std::vector<quint32> &candidates)
{
    if (candidates.empty())
        return 0;
    const QHash<quint32, quint16> states = NeighbourStates(ifIndex);
    std::vector<quint32> addresses;
    for (const quint32 address : candidates) {
        const auto it = states.find(address);
        if (it != states.end() && !(*it & (NUD_PERMANENT | NUD_NOARP)))
            addresses.push_back(address);
    }
    if (addresses.empty())
        return 0;
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return 0;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    int removed = 0;
    bool denied = false;
    quint32 seq = 0;
    for (const quint32 address : addresses) {
        struct {
            nlmsghdr Header;
            ndmsg Body;
            rtattr Dst;
            quint32 Address;
        } request {};
        request.Header.nlmsg_len = sizeof request;
        request.Header.nlmsg_type = RTM_DELNEIGH;
        // NLM_F_ACK makes the kernel answer even a success with an NLMSG_ERROR carrying error 0,
        // and that answer is what counts a removal.
        request.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
        request.Header.nlmsg_seq = ++seq;
        request.Body.ndm_family = AF_INET;
        request.Body.ndm_ifindex = ifIndex;
        request.Dst.rta_len = RTA_LENGTH(4);
        request.Dst.rta_type = NDA_DST;
        request.Address = htonl(address);
        if (sendto(fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&kernel),
                   sizeof kernel)
            < 0)
            break;
        // The kernel answers within the send; the wait only bounds a stuck socket.
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            break;
        char answer[512];
        const ssize_t got = recv(fd, answer, sizeof answer, MSG_DONTWAIT);
        if (got < ssize_t(NLMSG_LENGTH(sizeof(nlmsgerr))))
            break;
        const auto *h = reinterpret_cast<const nlmsghdr *>(answer);
        if (h->nlmsg_type != NLMSG_ERROR)
            continue;
        // nlmsgerr holds a negated errno; other failures, such as an entry that vanished since the
        // dump, just move on to the next address.
        const int error = -static_cast<const nlmsgerr *>(NLMSG_DATA(h))->error;
        if (error == 0) {
            ++removed;
        } else if (error == EPERM || error == EACCES) {
            denied = true;
            break;
        }
    }
    close(fd);
    // Once some removals succeeded, a later refusal still returns the count, not -1.
    return denied && removed == 0 ? -1 : removed;
}
