#pragma once

#include "base/host_row.h"

#include <QString>

// The scan data file (".scd"): the host table, one row per line, its columns
// joined by a Tab exactly as the table holds them; no header, CR LF after
// every line. Written as UTF-8 with a byte-order mark, so names from the
// network (UPnP names in any script) come back as they were; an empty table
// is a file of 0 bytes. Read with byte-order-mark detection (UTF-8, UTF-16
// LE/BE; without a mark the system's encoding) and any line break.

// Writes every row, replacing the file as a whole (a failed save leaves the
// old file as it was). False with `error` naming the file and the reason.
bool SaveScanData(const QString &fileName, const THostList &rows, QString *error = nullptr);

// Reads the rows of a file, in file order, each with the key 0. Lines of
// fewer than five columns (only a hand-edited file has them) are skipped.
// False (and `rows` untouched) with `error` when the file cannot be read.
bool LoadScanData(const QString &fileName, THostList &rows, QString *error = nullptr);
