#pragma once

#include <QtGlobal>

// One ICMP socket for a whole sweep: echo requests to many addresses and
// their replies, never blocking. The ICMP datagram socket when the system
// lets this process use one (net.ipv4.ping_group_range), else a raw socket.
// A reply counts only when it carries this socket's identifier, its random
// cookie and the address it was sent to.
class TIcmpSweepSocket {
public:
    TIcmpSweepSocket() = default;
    ~TIcmpSweepSocket();
    TIcmpSweepSocket(const TIcmpSweepSocket &) = delete;
    TIcmpSweepSocket &operator=(const TIcmpSweepSocket &) = delete;

    // `localBind` (host order, 0: any) is the source address.
    bool Open(quint32 localBind);
    void Close();
    int Fd() const { return m_fd; }
    bool IsRaw() const { return m_raw; }
    // False when the kernel refused the request (e.g. ENOBUFS): try later.
    bool SendEcho(quint32 target, quint16 sequence);
    // One waiting matched reply: who answered. False when none is waiting.
    bool ReadReply(quint32 &from);

private:
    int m_fd = -1;
    bool m_raw = false;
    quint16 m_id = 0;
    quint64 m_cookie = 0;
};
