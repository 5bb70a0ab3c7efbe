#pragma once

#include <QByteArray>
#include <QString>

// The network an interface address sits on: what is reachable without a router.
struct TInterfaceNetwork {
    int IfIndex = 0;
    QString Name;
    quint32 Address = 0; // host order
    quint32 Mask = 0;    // host order
    QByteArray Mac;      // 6 bytes; empty when the link has none

    bool OnLink(quint32 value) const { return Mask != 0 && (value & Mask) == (Address & Mask); }
};

// The interface that holds `address` (host order). False when none does.
bool FindInterfaceNetwork(quint32 address, TInterfaceNetwork &out);
