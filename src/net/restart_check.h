#pragma once

#include "platform/uptime.h"

#include <QByteArray>

// The first start of the program since the system started: the ARP cache is
// empty then, and is filled before the first scan. Decided by the uptime
// stored at the previous start ("LastBootTick", 8 bytes, least significant
// first, in the maker's shared store "ZeDadu" / "RebootCheck").

// True when nothing usable is stored or the uptime now is below the stored one.
bool IsFirstStartAfterRestart(quint64 nowMs = SystemUptimeMs());
// Stores `nowMs` as the uptime of this start.
void SaveBootTick(quint64 nowMs = SystemUptimeMs());

// The rule over a stored value: anything but exactly 8 bytes counts as a restart.
bool IsRestartSince(const QByteArray &storedTick, quint64 nowMs);
