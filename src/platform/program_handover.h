#pragma once

// The program is two executables: `dovevezover` needs Qt Core/Network only
// and runs the console mode itself; for the window it hands the whole
// command line over to `dovevezover-window`, which it finds beside itself
// (build tree) or in ../libexec/dovevezover (installed). The hand-over
// replaces this process, so the window keeps its process id, arguments and
// environment.

// The window program's name.
inline constexpr const char *kWindowProgramName = "dovevezover-window";

// The environment variable through which the window learns the path of the
// program the user started (its settings are named after it).
inline constexpr const char *kLauncherPathVariable = "DOVEVEZOVER_LAUNCHER";

// Replaces this process by the window program with the same arguments.
// Returns only when that is impossible, with a message for the user.
const char *HandOverToWindowProgram(char **argv);
