#pragma once

#include "app/console_options.h"
#include "reports/results_export.h"

#include <QString>
#include <QTextStream>

class TScanSession;

// The device memory in the console mode: a finished scan is recorded, its
// marks come back for the printout. A store that fails is told once on
// standard error and costs only the marks: the scan is printed in full.
struct TConsoleMemory {
    TMemoryState State = TMemoryState::Off;
    TRunMarks Marks;
};

TConsoleMemory RememberScan(const TConsoleOptions &options, const TScanSession &session, QTextStream &err);

// The marks of a printed host line: "  NEW", "  was .23", "  \"label\"".
QString ConsoleMarks(const TConsoleMemory &memory, const QString &address);

// The not-seen line and one line per device it counts (text form).
QString ConsoleGoneText(const TConsoleMemory &memory);

// --label and --devices on the network of this local address.
int RunLabel(const TConsoleOptions &options, const QString &localIP, QTextStream &err);
int RunDevices(const TConsoleOptions &options, const QString &localIP, QTextStream &err);
