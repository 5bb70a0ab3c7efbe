#pragma once

#include <QList>
#include <QString>

// ICMP echo ("ping") for the probes. One blocking ping with a time-out in
// seconds from a given local address; it tells whether the target answered
// with an echo reply, and how soon. Within the time-out the echo request is
// repeated every 250 ms and a reply to any of them counts, so one lost
// packet does not hide a live host. Replies are matched to their requests by
// identifier, sequence and source, so many threads may ping at once.
namespace IcmpEcho {

enum class Method {
    Auto,     // the first of the methods below that this process may use
    Datagram, // unprivileged ICMP datagram socket (net.ipv4.ping_group_range)
    Raw,      // raw socket (root or CAP_NET_RAW)
    Command,  // the system "ping" command
};

// What one ping found.
struct TEchoResult {
    bool Replied = false; // an echo reply came from the target
    int ReplyMs = -1;     // from the start of the ping to that reply; -1 without one
};

// No reply for a target that is not IPv4 text, or when no method can be used.
TEchoResult Ping(const QString &target, const QString &localBindIP, int timeoutSeconds,
                 Method method = Method::Auto);

// Methods this process can use right now, in the order Auto tries them.
QList<Method> AvailableMethods();

} // namespace IcmpEcho
