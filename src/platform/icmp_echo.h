#pragma once

#include <QList>
#include <QString>

// ICMP echo ("ping") for the probes. One blocking request with a time-out in
// seconds from a given local address; "OK" for an echo reply from the target,
// anything else (empty) otherwise. Replies are matched to their request by
// identifier, sequence and source, so many threads may ping at once.
namespace IcmpEcho {

enum class Method {
    Auto,     // the first of the methods below that this process may use
    Datagram, // unprivileged ICMP datagram socket (net.ipv4.ping_group_range)
    Raw,      // raw socket (root or CAP_NET_RAW)
    Command,  // the system "ping" command
};

QString Ping(const QString &target, const QString &localBindIP, int timeoutSeconds,
             Method method = Method::Auto);

// Methods this process can use right now, in the order Auto tries them.
QList<Method> AvailableMethods();

} // namespace IcmpEcho
