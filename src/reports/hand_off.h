#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The files a second copy of the program leaves for the running instance:
// the report or the scan data file it was started with, one path each, in
// the user's private temporary folder. Written as UTF-8 with a byte-order
// mark, so any path survives.
enum class THandOffKind {
    Report,   // "signal.signal"
    ScanData, // "signal2.signal2"
};

// The hand-off file's full path; empty when there is no private folder.
QString HandOffPath(THandOffKind kind);

// Writes (replaces) the hand-off file; false when it cannot.
bool WriteHandOff(THandOffKind kind, const QString &filePath);

// The path a hand-off file names, with blanks and line breaks removed at
// both ends; the file is deleted in every case. Empty when there is none.
QString TakeHandOff(THandOffKind kind);

// The file a command line (program first) was started with: exactly one
// parameter naming an existing file whose extension is ".htmx" (a report)
// or ".scd" (scan data), in any case. None otherwise.
std::optional<THandOffKind> StartupFileKind(const QStringList &args);

// A second copy's part of the hand-over: leaves the file it was started
// with, if any, for the running instance. False when nothing was written.
bool HandOffStartupFile(const QStringList &args);
