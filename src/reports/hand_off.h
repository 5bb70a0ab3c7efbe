#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TZtOneInstance;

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
// with, if any, for the running instance, by its absolute path (a relative
// one is taken from this copy's working folder). False when nothing was
// written.
bool HandOffStartupFile(const QStringList &args);

// The identity every copy of this program shares (the instance GUID).
extern const QString kInstanceName;

// The start of a copy: true when another instance of this user runs; it has
// been told to show itself and given `args`' file (program first), and this
// copy should end. False when this copy is now the running instance.
bool HandOverToRunningInstance(TZtOneInstance &instance, const QStringList &args);

// The same question asked by the launcher before the window program loads:
// true when a running instance took the file and this start should end;
// false when the window program should start (and ask again, for good).
bool HandOverIfRunning(const QStringList &args);
