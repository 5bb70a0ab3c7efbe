#pragma once

#include <QString>
#include <QStringList>

// The system ARP table (complete entries of the kernel's neighbour table)
// as the text Windows' "arp -a" prints:
//   Interface: <addr> --- 0x<index>
//     Internet Address      Physical Address      Type
//     <address>             <mac-with-dashes>     dynamic|static
namespace ArpTable {

QString Text();

// Writes Text() to `path` (CR LF line ends) and gives the lines written;
// false when it cannot. The file is replaced as a whole.
bool WriteTo(const QString &path, QStringList *written = nullptr);

} // namespace ArpTable
