#pragma once

#include "platform/interface_network.h"

#include <QByteArray>

// ARP requests and their replies on one Ethernet interface, from a packet
// socket (needs root or CAP_NET_RAW). The kernel's neighbour table is left
// alone: no entry is made for an address asked this way.
class TArpRequestSocket {
public:
    TArpRequestSocket() = default;
    ~TArpRequestSocket();
    TArpRequestSocket(const TArpRequestSocket &) = delete;
    TArpRequestSocket &operator=(const TArpRequestSocket &) = delete;

    // False when this process may not open one or the link has no MAC.
    bool Open(const TInterfaceNetwork &net);
    void Close();
    int Fd() const { return m_fd; }
    // False when the kernel would not take the frame now (the caller
    // tries the address again later).
    bool SendRequest(quint32 target);
    // One waiting reply to this interface's address: the sender's address
    // and MAC. False when nothing (more) is waiting; other frames are skipped.
    bool ReadReply(quint32 &sender, QByteArray &mac);

private:
    int m_fd = -1;
    TInterfaceNetwork m_net;
};
