#pragma once

#include <QString>

// The name of the program the user started (the executable's base name):
// its settings and private files are named after it, in the console mode
// and in the window alike. Call after the application object exists.
QString ProgramName();

// The full path of the program the user started (the launcher, also when
// this is the window program it handed over to): what the desktop's file
// associations start.
QString LauncherPath();
