#pragma once

#include <QtGlobal>

// Milliseconds since the system started, suspended time included (a
// restart sets it back to about zero).
quint64 SystemUptimeMs();
