/*
 * Sends one rtnetlink dump request and feeds each reply message to a callback until the kernel
 * signals the end. TSocket owns the descriptor for the whole exchange. The socket is bound so the
 * kernel assigns a port id, and that id together with sequence number 1 filters the replies.
 * Reading is bounded by one deadline across all polls and by a cap on total bytes.
 */
#include "platform/netlink_dump.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <vector>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A routing table of a busy router is a few MB; more than this is no answer
// we can use, and the time bound keeps a stuck socket from hanging the UI.
constexpr qsizetype kMaxAnswerBytes = 64 * 1024 * 1024;
constexpr int kAnswerTimeMs = 3000;

// Closes the netlink socket on every return path of NetlinkDump; copying is disabled so the
// descriptor has one owner.
class TSocket {
public:
    TSocket() : m_fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~TSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    TSocket(const TSocket &) = delete;
    TSocket &operator=(const TSocket &) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool NetlinkDump(quint16 requestType, quint8 family,
                 const std::function<void(const nlmsghdr *message)> &each)
{
    TSocket sock;
    if (sock.Fd() < 0)
        return false;
    sockaddr_nl local {};
    local.nl_family = AF_NETLINK;
    // Binding with port id 0 lets the kernel pick one; getsockname then reads it back for matching
    // nlmsg_pid below.
    if (bind(sock.Fd(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        return false;
    socklen_t localLength = sizeof local;
    if (getsockname(sock.Fd(), reinterpret_cast<sockaddr *>(&local), &localLength) != 0)
        return false;

    // The family byte stands first in ifinfomsg, ifaddrmsg and rtmsg alike;
    // the rest zero asks for everything (all links, all tables).
    struct {
        nlmsghdr Header;
        rtmsg Body;
    } request {};
    request.Header.nlmsg_len = NLMSG_LENGTH(sizeof request.Body);
    request.Header.nlmsg_type = requestType;
    request.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.Header.nlmsg_seq = 1;
    request.Body.rtm_family = family;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (sendto(sock.Fd(), &request, request.Header.nlmsg_len, 0,
               reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel)
        < 0)
        return false;

    std::vector<char> buffer(64 * 1024);
    qsizetype total = 0;
    const QDeadlineTimer deadline(kAnswerTimeMs);
    for (;;) {
        pollfd p {sock.Fd(), POLLIN, 0};
        // One deadline spans every wait, so repeated small datagrams cannot stretch the whole read
        // past three seconds; an expired deadline polls with 0.
        const int ready = poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        sockaddr_nl from {};
        iovec io {buffer.data(), buffer.size()};
        msghdr msg {};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        const ssize_t n = recvmsg(sock.Fd(), &msg, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // MSG_TRUNC means a datagram did not fit the 64 KiB buffer and its rest is lost, so the
        // dump is abandoned.
        if (n <= 0 || (msg.msg_flags & MSG_TRUNC))
            return false;
        total += n;
        if (total > kMaxAnswerBytes)
            return false;
        if (from.nl_pid != 0) // only the kernel speaks here
            continue;
        int left = int(n);
        for (auto *h = reinterpret_cast<const nlmsghdr *>(buffer.data()); NLMSG_OK(h, unsigned(left));
             h = NLMSG_NEXT(h, left)) {
            // Skips messages of other requests; NLMSG_NEXT walks every message of the datagram,
            // and a DONE or ERROR ends the call at once.
            if (h->nlmsg_seq != request.Header.nlmsg_seq || h->nlmsg_pid != local.nl_pid)
                continue;
            if (h->nlmsg_type == NLMSG_DONE)
                return true;
            if (h->nlmsg_type == NLMSG_ERROR)
                return false;
            each(h);
        }
    }
}
