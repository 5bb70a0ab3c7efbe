#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The system's network adapters as the interface list needs them: in the
// system's index order, loopback excluded, first IPv4 address only.
struct TAdapterInfo {
    QString Name;        // interface name, e.g. "eth0"
    QString Description; // what the system tells about it (driver/kind)
    int Index = 0;       // interface index
    QByteArray HwAddr;   // hardware address bytes (normally 6)
    QString IP = QStringLiteral("0.0.0.0");      // first IPv4 address
    QString Mask = QStringLiteral("0.0.0.0");    // its mask
    QString Gateway = QStringLiteral("0.0.0.0"); // first default gateway over this adapter
    bool DhcpEnabled = false;
    QString DhcpServer = QStringLiteral("0.0.0.0");
};

struct TAdapterList {
    int Error = 0; // 0 ok; 232 "no data" when the system lists no adapter; other codes on failure
    QList<TAdapterInfo> Adapters;
};

TAdapterList ReadAdapters();
