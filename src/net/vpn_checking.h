#pragma once

#include "platform/ipv4_routes.h"
#include "platform/link_addresses.h"

#include <QList>
#include <QString>
#include <QStringList>

// VPN adapters and the networks routed through them, offered by the
// interface selector as further scan targets.

// One IPv4 address of one adapter.
struct TSimpleAdapter {
    QString IPAddress;   // dotted text
    QString Description; // interface name and its kind, e.g. "tun0 (tun)", "tap0 (tun tap)"
    quint32 IfType = 0;  // IANA ifType: 6 Ethernet, 23 PPP, 24 loopback, 131 tunnel, 1 other
};

// IANA ifType of a kernel link type (ARPHRD_*).
quint32 IfTypeOfLink(int linkType);
// "name (kind)", "name (tun tap)" for a TAP device, or the name alone.
QString LinkDescription(const TLinkAddress &link);

// One element per IPv4 address of the system (empty on any failure).
QList<TSimpleAdapter> GetIPv4Adapters();
QList<TSimpleAdapter> ToSimpleAdapters(const QList<TLinkAddress> &links);

// True when `address` belongs to an adapter whose description holds "VPN",
// "TAP" or "TUN" (any case) or whose type is PPP (23) or tunnel (131).
bool IsVPNInterface(const QString &address);
bool IsVPNInterface(const QString &address, const QList<TSimpleAdapter> &adapters);

// Destinations of every IPv4 route through the interface whose first
// address is `address`, in route-table order (empty when no interface has
// it as its first address).
QStringList GetVPNSubnets(const QString &address);
QStringList GetVPNSubnets(const QString &address, const QList<TLinkAddress> &links,
                          const QList<TIPv4Route> &routes);

// The subnets worth offering for the VPN address `address`: private-looking
// destinations ("192.168.", "10.", "172.") that are neither the address
// itself, 0.0.0.0, 255.255.255.255 nor multicast, and not yet among
// `existingItems` (any case), in the order given.
QStringList NewVPNSubnets(const QString &address, const QStringList &subnets,
                          const QStringList &existingItems);
