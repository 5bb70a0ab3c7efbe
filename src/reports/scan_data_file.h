#pragma once

#include "base/host_row.h"

#include <QString>

// The scan data file (".scd"): the host table, one row per line, its columns
// joined by a Tab exactly as the table holds them; no header, CR LF after
// every line. Written as UTF-8 with a byte-order mark, so names from the
// network (UPnP names in any script) come back as they were; an empty table
// is a file of 0 bytes. Read with byte-order-mark detection (UTF-8, UTF-16
// LE/BE; without a mark the system's encoding) and any line break.

// What a loaded file may become. A scan writes one row per address it
// found, 65,534 for a whole /16; the longest row a scan can write is about
// 1,200 characters (names from the network are cut at 256 characters, a
// UPnP row holds three of them and a vendor text). A file beyond either
// bound is refused whole: it was not written by a scan, and millions of
// rows would take gigabytes and the window for minutes.
inline constexpr qsizetype kMaxScanDataRows = 262144;
inline constexpr qsizetype kMaxScanDataLineChars = 4096;

// Writes every row, replacing the file as a whole (a failed save leaves the
// old file as it was). False with `error` naming the file and the reason.
bool SaveScanData(const QString &fileName, const THostList &rows, QString *error = nullptr);

// Reads the rows of a file, in file order, each with the key 0. Lines of
// fewer than five columns (only a hand-edited file has them) are skipped.
// False (and `rows` untouched) with `error` naming the file and the reason
// when the file cannot be read or has more than kMaxScanDataRows lines or a
// line longer than kMaxScanDataLineChars.
bool LoadScanData(const QString &fileName, THostList &rows, QString *error = nullptr);
