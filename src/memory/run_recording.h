#pragma once

#include "base/host_row.h"
#include "memory/device_records.h"

class TScanSession;

// A finished run of a scan session as the device memory records it: every
// row of the host list (hidden ones too: the device was there).
TRunRecord RunRecordOf(const TScanSession &session, const QString &presetName);

// The network a session scanned: the /24 of its base address and the router
// MAC of the interface's default gateway from the neighbour table (when the
// gateway is on that /24 and in the table).
TNetworkKey NetworkKeyOf(const TScanSession &session);

// The network of a local address (for listings and labels outside a run).
TNetworkKey NetworkKeyOfInterface(const QString &localIP);

// One flags value of the memory from a host row.
quint32 SeenFlags(const THostRow &row);
