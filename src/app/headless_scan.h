#pragma once

#include <QStringList>

// True when the command line asks for the console mode (--scan, --wake,
// --help); checked before any application object exists.
bool IsHeadlessInvocation(const QStringList &args);

// Runs the console mode with its own QCoreApplication; the exit code:
// 0 done, 1 failure (no local address, bad MAC), 2 bad arguments or target.
int RunHeadless(int &argc, char **argv);
