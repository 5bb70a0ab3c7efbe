#pragma once

#include <QHash>
#include <QtGlobal>

#include <vector>

// Whether this process may change the kernel's neighbour (ARP) table
// (CAP_NET_ADMIN in its effective set).
bool MayEditNeighbours();

// This namespace's IPv4 neighbour entries on interface `ifIndex`: address
// (host order) to the kernel's state bits (NUD_*). Empty when unreadable.
QHash<quint32, quint16> NeighbourStates(int ifIndex);

// Deletes the entries of `addresses` (host order) on interface `ifIndex`
// that the kernel learned itself: permanent and no-ARP ones stay. Returns
// how many went; -1 when the kernel refuses for lack of permission (later
// calls would fail too).
int RemoveLearnedNeighbours(int ifIndex, const std::vector<quint32> &addresses);
