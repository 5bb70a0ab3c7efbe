#pragma once

#include "memory/device_records.h"

#include <QDateTime>
#include <QString>

// The history page: one row per known device of the network with a strip of
// its presence over the recent runs (seen / not seen per run), first and
// last seen and its label. A whole HTML document (UTF-8 text); every text
// from the store is escaped, none becomes markup.
QString DeviceHistoryHtml(const TDeviceHistory &history, const QDateTime &now);
