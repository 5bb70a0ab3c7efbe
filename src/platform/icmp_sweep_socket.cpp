/*
 * Implements the sweep socket. Open() takes an ICMP datagram socket or, failing that, a raw one
 * filtered to echo replies, binds it to the source address, and fixes the identifier and a fresh
 * random 64-bit cookie. SendEcho() builds a 20-byte echo request carrying the cookie and the
 * target's address. ReadReply() drains replies without blocking and keeps one only when its
 * identifier, cookie and embedded address all match. SendEcho() and ReadReply() return false until
 * Open() has succeeded.
 */
#include "platform/icmp_sweep_socket.h"

#include <QRandomGenerator>

#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kHeader = 8;
// The payload is all that is needed to match a reply: an echo reply returns it unchanged, so the
// cookie ties it to this socket and the address to its request.
constexpr int kPayload = 12; // cookie (8) + target address (4)

// Internet checksum: big-endian 16-bit words are summed, carries are folded back in, and the
// result is inverted. An odd last byte counts as the high half of a word. Example: words 0x0800
// and 0x0001 sum to 0x0801, which gives 0xF7FE.
quint16 Checksum(const unsigned char *p, int len)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < len; i += 2)
        sum += (quint32(p[i]) << 8) | p[i + 1];
    if (len & 1)
        sum += quint32(p[len - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

} // namespace

TIcmpSweepSocket::~TIcmpSweepSocket()
{
    Close();
}

void TIcmpSweepSocket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool TIcmpSweepSocket::Open(quint32 localBind)
{
    Close();
    // A new cookie on each Open() makes replies to requests sent before this opening fail the
    // cookie check.
    m_cookie = QRandomGenerator::system()->generate64();
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(localBind);

    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    m_raw = false;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0)
            return false;
        m_raw = true;
        // Only echo replies reach this socket.
        icmp_filter filter {};
        filter.data = ~(1U << ICMP_ECHOREPLY);
        ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ::close(fd);
        return false;
    }
    // The 1 MiB receive buffer lets replies to a burst of requests wait until ReadReply() drains
    // them. The kernel may cap the size, and a failure is ignored.
    const int buffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    if (m_raw) {
        // On the raw socket the identifier written into each request is chosen here, and
        // ReadReply() compares against the same value.
        m_id = quint16(QRandomGenerator::system()->generate());
    } else {
        // The kernel puts the socket's port in the identifier.
        sockaddr_in bound {};
        socklen_t len = sizeof bound;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &len) != 0) {
            ::close(fd);
            return false;
        }
        // getsockname() gives the port in network order, hence the ntohs. ReadReply() compares it
        // with the identifier read big-endian from the packet.
        m_id = ntohs(bound.sin_port);
    }
    m_fd = fd;
    return true;
}

bool TIcmpSweepSocket::SendEcho(quint32 target, quint16 sequence)
{
    if (m_fd < 0)
        return false;
    // Zeroed so that the checksum field is 0 while the sum is computed; bytes 2 and 3 are set
    // afterwards.
    unsigned char packet[kHeader + kPayload] = {};
    packet[0] = ICMP_ECHO;
    packet[4] = m_id >> 8;
    packet[5] = m_id & 0xFF;
    packet[6] = sequence >> 8;
    packet[7] = sequence & 0xFF;
    // The cookie is copied in host byte layout and ReadReply() reads it back the same way, so no
    // swap is needed.
    std::memcpy(packet + kHeader, &m_cookie, 8);
    const quint32 net = htonl(target);
    std::memcpy(packet + kHeader + 8, &net, 4);
    const quint16 sum = Checksum(packet, sizeof packet);
    packet[2] = sum >> 8;
    packet[3] = sum & 0xFF;
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = net;
    const ssize_t n = ::sendto(m_fd, packet, sizeof packet, MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr *>(&to), sizeof to);
    // Anything short of a whole packet counts as not sent, including EAGAIN on the non-blocking
    // socket; nothing is kept for a retry.
    return n == ssize_t(sizeof packet);
}

bool TIcmpSweepSocket::ReadReply(quint32 &from)
{
    if (m_fd < 0)
        return false;
    // Bounded: foreign or forged packets are skipped a few at a time.
    for (int skipped = 0; skipped < 64; ++skipped) {
        // 128 bytes hold the largest IP header (60 bytes) plus the 20 ICMP bytes that are checked;
        // longer packets are cut short by recvfrom.
        unsigned char buf[128];
        sockaddr_in src {};
        socklen_t srcLen = sizeof src;
        const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&src), &srcLen);
        if (n < 0)
            return false;
        const unsigned char *icmp = buf;
        ssize_t len = n;
        // A raw socket delivers the IP header too. Its length is the low nibble of the first byte
        // in 32-bit words: for example, 0x45 gives 5 * 4 = 20 bytes.
        if (m_raw) {
            if (n < 20)
                continue;
            const int ihl = (buf[0] & 0x0F) * 4;
            if (ihl < 20 || n < ihl)
                continue;
            icmp += ihl;
            len -= ihl;
        }
        if (len < kHeader + kPayload || icmp[0] != ICMP_ECHOREPLY || icmp[1] != 0)
            continue;
        // This check matters most for the raw socket, which receives echo replies for any pinger
        // on the host.
        if (((icmp[4] << 8) | icmp[5]) != m_id)
            continue;
        quint64 cookie = 0;
        std::memcpy(&cookie, icmp + kHeader, 8);
        quint32 target = 0;
        std::memcpy(&target, icmp + kHeader + 8, 4);
        // The answer must come from the address the request went to.
        if (cookie != m_cookie || target != src.sin_addr.s_addr)
            continue;
        from = ntohl(target);
        return true;
    }
    // After 64 rejected packets it returns false even if more are queued; a later call goes on
    // draining.
    return false;
}
