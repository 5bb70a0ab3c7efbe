#pragma once

#include <QString>

// The kernel's hard limit of neighbour (ARP) entries, shared by the whole
// machine (gc_thresh3; 1024 when it cannot be read).
int NeighbourTableLimit();

// How long the kernel tries to resolve an address on interface `name` before
// it gives up, in milliseconds (solicitations times their interval).
int NeighbourResolveMs(const QString &name);

// Entries the kernel's neighbour (ARP) table holds right now, all programs
// and namespaces together; -1 when it cannot be read.
int NeighbourTableEntries();

// Entries of this network namespace's neighbour table (the machine's whole
// table when the namespace is the first one); -1 when it cannot be read.
int NeighbourEntriesHere();
