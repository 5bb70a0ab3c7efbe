#pragma once

// Runs the console mode (--scan, --wake, --help) with its own
// QCoreApplication and returns its exit code (TConsoleExit).
int RunHeadless(int &argc, char **argv);
