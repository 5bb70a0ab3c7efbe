#pragma once

#include <QList>
#include <QString>

// One IPv4 address of one network interface as the kernel lists it.
struct TLinkAddress {
    int IfIndex = 0;
    QString Name;      // interface name, e.g. "tun0"
    QString Kind;      // link kind as the kernel reports it ("tun", "wireguard", "veth"); empty for plain devices
    bool IsTap = false; // a "tun" device in TAP (Ethernet) mode
    int LinkType = 0;  // ARPHRD_* of the link
    QString Address;   // dotted text
};

// Every IPv4 address of every interface, loopback included: interfaces in the
// kernel's order, each one's addresses in the order they were given. Empty
// on any failure.
QList<TLinkAddress> ReadLinkAddresses();
