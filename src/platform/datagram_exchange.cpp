/*
 * Performs one UDP query/response exchange with POSIX sockets. A nonblocking socket bound to an
 * ephemeral port sends the query once; then poll waits within a QDeadlineTimer, and every queued
 * datagram is drained and passed to the accept callback. A scope guard closes the descriptor on
 * every return path. Builds without Q_OS_UNIX return false without sending.
 */
#include "platform/datagram_exchange.h"

#include <QDeadlineTimer>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

bool DatagramExchange(const QByteArray &query, quint32 dest, quint16 port, int timeoutMs,
                      int maxSize, const std::function<bool(const QByteArray &)> &accept)
{
#ifdef Q_OS_UNIX
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The guard's destructor closes the socket on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const unsigned char ttl = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 in the bind lets the system pick an ephemeral port.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        return false;
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // dest and port arrive in host order and are converted here.
    to.sin_addr.s_addr = htonl(dest);
    if (::sendto(fd, query.constData(), size_t(query.size()), 0,
                 reinterpret_cast<const sockaddr *>(&to), sizeof to)
        != ssize_t(query.size()))
        return false;

    // The clock starts after the send, and timeoutMs bounds all waits together, however many
    // datagrams arrive.
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray buffer;
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        pollfd p {fd, POLLIN, 0};
        // The poll timeout is the time left; after EINTR the remaining time is computed again.
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        // Whatever is queued, but never past the deadline.
        while (!deadline.hasExpired()) {
            // The buffer is grown back each time because the previous datagram shrank it to n; a
            // longer datagram is cut to maxSize.
            buffer.resize(maxSize);
            const ssize_t n = ::recv(fd, buffer.data(), size_t(maxSize), MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // Once the queue is empty, control returns to poll.
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                return false;
            }
            // Empty datagrams are skipped without calling accept.
            if (n == 0)
                continue;
            buffer.resize(n);
            if (accept(buffer))
                return true;
        }
    }
#else
    Q_UNUSED(query);
    Q_UNUSED(dest);
    Q_UNUSED(port);
    Q_UNUSED(timeoutMs);
    Q_UNUSED(maxSize);
    Q_UNUSED(accept);
    return false;
#endif
}
