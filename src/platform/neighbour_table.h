#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// One complete IPv4 entry of the kernel's neighbour (ARP) table.
struct TNeighbourEntry {
    int IfIndex = 0;
    QString Address;   // dotted IPv4 text
    QByteArray HwAddr; // hardware address bytes
    bool Static = false;
};

// Complete entries of the system's neighbour table; incomplete ones (no
// hardware address yet, or an all-zero one) are left out.
QList<TNeighbourEntry> ReadNeighbours();

// The text "arp -a" prints on Windows for these entries, grouped per
// interface in index order; `ifAddresses` maps an interface index to its
// first IPv4 address, and interfaces missing there are left out. Lines end
// with "\n".
QString FormatArpText(const QList<TNeighbourEntry> &entries, const QMap<int, QString> &ifAddresses);
