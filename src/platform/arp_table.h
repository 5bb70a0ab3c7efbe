#pragma once

#include <QString>

// The system ARP table (complete entries of the kernel's neighbour table)
// as the text Windows' "arp -a" prints:
//   Interface: <addr> --- 0x<index>
//     Internet Address      Physical Address      Type
//     <address>             <mac-with-dashes>     dynamic|static
namespace ArpTable {

QString Text();

// Writes Text() to `path` (CR LF line ends); false when it cannot.
bool WriteTo(const QString &path);

} // namespace ArpTable
