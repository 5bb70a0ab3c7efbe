#include "platform/tcp_connect.h"

#include <QDeadlineTimer>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

int ConnectTcp(quint32 target, quint16 port, quint32 localBind, int timeoutMs)
{
#ifdef Q_OS_UNIX
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (localBind != 0) {
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(localBind);
        // An address that is not ours (the selector may hold a subnet) leaves
        // the socket unbound: the routing table then picks the source.
        ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local);
    }
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(target);
    const QDeadlineTimer deadline(timeoutMs);
    int r;
    do {
        r = ::connect(fd, reinterpret_cast<const sockaddr *>(&peer), sizeof peer);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return fd;
    if (errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    // The attempt's outcome is read from SO_ERROR: asking connect() again
    // would start a second attempt once the first was refused.
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        pollfd p {fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, int(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return fd;
        break;
    }
    ::close(fd);
    return -1;
#else
    Q_UNUSED(target);
    Q_UNUSED(port);
    Q_UNUSED(localBind);
    Q_UNUSED(timeoutMs);
    return -1;
#endif
}

void CloseDescriptor(int fd)
{
#ifdef Q_OS_UNIX
    if (fd >= 0)
        ::close(fd);
#else
    Q_UNUSED(fd);
#endif
}
