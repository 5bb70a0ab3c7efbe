#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

// The plain values the device memory takes and gives. Times given back are
// instants in UTC (show them with toLocalTime()); addresses are dotted IPv4 text; MACs are six upper-case
// hex pairs joined by ":" (empty when not known).

// One network as the memory tells it apart: the /24 of the scanned base
// ("192.168.1.0/24") together with its router's MAC when known. A scan that
// cannot learn the router's MAC matches the network of the same /24 it saw
// last; a key with a MAC adopts a network of the same /24 that had none.
struct TNetworkKey {
    QString Prefix;    // "a.b.c.0/24"
    QString RouterMAC; // empty: not known
    bool IsValid() const { return !Prefix.isEmpty(); }
};

// What a host line of a run showed: recorded as it is (bound parameters).
struct TSeenHost {
    enum TFlag : quint32 {
        HomeAssistant = 1,
        WebServer = 2,
        NoReply = 4,
        ArpOnly = 8,
        RandomizedMac = 16,
    };
    QString Address;
    QString Name;
    QString MAC;
    QString Vendor;
    quint32 Flags = 0;
};

// One completed run.
struct TRunRecord {
    QDateTime Started;
    QString Interface; // the local address scanned from
    QString Target;    // the target as scanned ("a.b.c.1 - a.b.c.254" or a list)
    QString Preset;
    int AddressesScanned = 0;
    // The addresses the run probed (host order): only known devices last
    // seen at one of them can be "not seen this time".
    QList<quint32> Scanned;
    QList<TSeenHost> Hosts;
};

// What the memory tells about one host of a run.
struct THostMark {
    QString Address;
    bool New = false;        // first seen on this network by this run
    QString PreviousAddress; // where the device was last seen before; empty: same place or new
    QString Label;           // the user's name for the device; empty: none
    QDateTime FirstSeen;
    QDateTime LastSeen;
};

// A known device of the network that the run did not see.
struct TGoneDevice {
    QString MAC; // empty for a device known by its address
    QString LastAddress;
    QString LastName;
    QDateTime LastSeen;
    QString Label;
};

// The marks of one run: one per host in the order of TRunRecord::Hosts.
struct TRunMarks {
    QList<THostMark> Hosts;
    QList<TGoneDevice> Gone; // by last address
    // The mark of an address; nullptr when the run had no such host.
    const THostMark *MarkFor(const QString &address) const;
};

// A known device of a network with its presence over the recent runs.
struct TKnownDevice {
    QString MAC; // empty for a device known by its address
    QString Label;
    QDateTime FirstSeen; // invalid for a device named before it was ever seen
    QDateTime LastSeen;
    QString LastAddress;
    QString LastName;
    int RunsSeen = 0; // recorded runs that saw it
    // Seen (true) or not per run of TDeviceHistory::Runs, same order.
    QList<bool> Presence;
};

// The known devices of a network for a listing or the history page.
struct TDeviceHistory {
    TNetworkKey Network;
    // The network's runs of the last 30 days, at most the last 100, oldest first.
    QList<QDateTime> Runs;
    QList<TKnownDevice> Devices; // by last address
};

// "was .23" when the previous address shares the current one's first three
// parts, else "was 10.0.0.7"; empty when there is no previous address.
QString WasText(const QString &address, const QString &previousAddress);

// The line after a run's hosts that counts the known devices it did not
// see: "Not seen this time: 3".
QString NotSeenText(int count);

// ISO 8601 with the offset ("2026-12-13T19:05:00+01:00"); empty when invalid.
QString IsoTimeText(const QDateTime &time);
