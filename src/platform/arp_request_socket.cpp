/*
 * Sends ARP who-has requests and reads ARP replies through a nonblocking AF_PACKET datagram socket
 * bound to one interface. Open must succeed first: it stores the interface's MAC, IPv4 address and
 * index, which SendRequest copies into each request and ReadReply uses to filter replies. Close,
 * also run by the destructor and at the start of each Open, releases the descriptor and sets it to
 * -1, which both other calls check. The helpers write and read fields in network byte order from
 * host-order values.
 */
#include "platform/arp_request_socket.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// 8 header bytes (hardware type, protocol type, two address lengths, opcode) plus two pairs of a
// 6-byte MAC and a 4-byte IPv4 address: 8 + 2 × 10 = 28.
constexpr int kArpLength = 28; // Ethernet/IPv4 ARP body

void PutU16(unsigned char *p, quint16 v)
{
    p[0] = v >> 8;
    p[1] = v & 0xFF;
}

void PutU32(unsigned char *p, quint32 v)
{
    p[0] = v >> 24;
    p[1] = (v >> 16) & 0xFF;
    p[2] = (v >> 8) & 0xFF;
    p[3] = v & 0xFF;
}

// Example: the bytes C0 A8 01 01 give 0xC0A80101, the host-order value of 192.168.1.1.
quint32 GetU32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

} // namespace

TArpRequestSocket::~TArpRequestSocket()
{
    Close();
}

void TArpRequestSocket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool TArpRequestSocket::Open(const TInterfaceNetwork &net)
{
    Close();
    if (net.Mac.size() != 6 || net.IfIndex <= 0)
        return false;
    // Datagram packet socket: the kernel adds and strips the Ethernet header.
    const int fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ARP));
    if (fd < 0)
        return false;
    sockaddr_ll ll {};
    ll.sll_family = AF_PACKET;
    ll.sll_protocol = htons(ETH_P_ARP);
    ll.sll_ifindex = net.IfIndex;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&ll), sizeof ll) != 0) {
        ::close(fd);
        return false;
    }
    // A 1 MiB receive buffer holds more queued replies between reads; if the kernel refuses it,
    // the default size stays.
    const int buffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    m_fd = fd;
    m_net = net;
    return true;
}

bool TArpRequestSocket::SendRequest(quint32 target)
{
    if (m_fd < 0)
        return false;
    unsigned char body[kArpLength] = {};
    // Fields: hardware type Ethernet, protocol IPv4, address lengths 6 and 4, then the opcode.
    PutU16(body, ARPHRD_ETHER);
    PutU16(body + 2, ETH_P_IP);
    body[4] = 6;
    body[5] = 4;
    PutU16(body + 6, ARPOP_REQUEST);
    std::memcpy(body + 8, m_net.Mac.constData(), 6);
    PutU32(body + 14, m_net.Address);
    // Target MAC stays zero.
    PutU32(body + 24, target);

    sockaddr_ll to {};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(ETH_P_ARP);
    to.sll_ifindex = m_net.IfIndex;
    to.sll_halen = 6;
    // An all-ones link-layer destination makes the kernel build a broadcast Ethernet header.
    std::memset(to.sll_addr, 0xFF, 6);
    const ssize_t n = ::sendto(m_fd, body, sizeof body, MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr *>(&to), sizeof to);
    // A partial or failed send counts as not sent.
    return n == ssize_t(sizeof body);
}

bool TArpRequestSocket::ReadReply(quint32 &sender, QByteArray &mac)
{
    if (m_fd < 0)
        return false;
    // Bounded: a burst of foreign frames is skipped a few at a time.
    for (int skipped = 0; skipped < 64; ++skipped) {
        // 64 bytes hold the 28-byte ARP body with room to spare; only the first 64 bytes of any
        // frame are read.
        unsigned char buf[64];
        sockaddr_ll from {};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &fromLen);
        // This also covers EAGAIN, meaning nothing is queued.
        if (n < 0)
            return false;
        if (n < kArpLength || from.sll_ifindex != m_net.IfIndex)
            continue;
        // The high 16 bits of the first word are the hardware type and the low 16 bits are the
        // protocol type.
        if (GetU32(buf) >> 16 != ARPHRD_ETHER || (GetU32(buf) & 0xFFFF) != ETH_P_IP || buf[4] != 6
            || buf[5] != 4 || ((buf[6] << 8) | buf[7]) != ARPOP_REPLY)
            continue;
        // The target address at offset 24 must be this interface's own address.
        if (GetU32(buf + 24) != m_net.Address)
            continue; // an answer to somebody else
        const quint32 ip = GetU32(buf + 14);
        static const char zero[6] = {};
        static const char ones[6] = {'\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'};
        const QByteArray hw(reinterpret_cast<const char *>(buf + 8), 6);
        // A first octet with its low bit set is a group address.
        if (hw == QByteArray(zero, 6) || hw == QByteArray(ones, 6) || (buf[8] & 1))
            continue; // no host has a multicast or empty MAC
        sender = ip;
        mac = hw;
        return true;
    }
    // After 64 frames the call gives up even if more frames are still queued.
    return false;
}
