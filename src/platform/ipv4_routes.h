#pragma once

#include <QList>
#include <QtGlobal>

// One IPv4 route of the kernel, any table.
struct TIPv4Route {
    quint32 Destination = 0; // host byte order; 0 for a default route
    int PrefixLength = 0;
    int OutIfIndex = 0;      // interface the route leads through (each next hop of a multipath route is its own entry)
    quint32 Table = 0;       // 254 main, 255 local, ...
    int Type = 0;            // RTN_UNICAST, RTN_LOCAL, RTN_BROADCAST, ...
};

// Every IPv4 route of every routing table in the kernel's order. Empty on
// any failure.
QList<TIPv4Route> ReadIPv4Routes();
