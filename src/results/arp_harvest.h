#pragma once

#include "results/host_table.h"

#include <QString>
#include <QStringList>

// Writes the system ARP table to "arplist.txt" in the private temp folder and
// replaces `arpSnapshot` by the lines written (never by what another run may
// have put in the file since). The old lines stay when no file could be
// written; the file is left in place. True when the list was replaced.
bool TakeArpSnapshot(QStringList &arpSnapshot);

// Appends a "no host name [ARP]" row for every address of the selected
// network that the ARP table knows and `list` does not (unsorted). The table
// is written to the temporary file "arp_out.txt", which is removed again.
void HarvestArpHosts(THostList &list, const QString &interfaceText);

// The harvest's rules over the lines of an "arp -a" listing.
void HarvestArpLines(THostList &list, const QStringList &lines, const QString &interfaceText);

// "a.b.c." from the first three dotted parts of the interface text
// ("..." when it is empty, which matches no entry).
QString HarvestPrefix(const QString &interfaceText);
