#pragma once

#include "base/host_info.h"
#include "base/host_row.h"
#include "net/upnp_info.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TMacVendorTable;

// Ascending by HostKey (unsigned), so rows without an address come first.
void SortHostList(THostList &list);

// The MAC of `ip` in an "arp -a" listing (upper case, colons), or empty.
QString LookupArpMac(const QStringList &arpSnapshot, const QString &ip);
// LookupArpMac for every address of the listing at once, keyed by the
// address case-folded: a run looks up each of its records here.
QHash<QString, QString> ArpMacsByAddress(const QStringList &arpSnapshot);

// Upper-cases; twelve characters become six colon-joined pairs.
QString FormatPcMac(const QString &mac);

// Index of the first row whose first column, trimmed, equals `ip` ignoring
// case; -1 when there is none.
int FindHostRow(const THostList &list, const QString &ip);

// Merges one probe record. `mac` is what the caller found for the address
// (the PC's own MAC for its own address, else the ARP snapshot's entry).
void MergeHostInfo(THostList &list, const THostInfo &info, const QString &mac);

// A row completed with what UPnP knows of its address (six columns), or the
// row unchanged (Home Assistant hosts, short rows, unknown addresses).
THostRow MergeUPnPInfo(const THostRow &row, const TUPnPDevices &devices,
                       const TMacVendorTable &vendors);
