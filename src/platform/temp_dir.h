#pragma once

#include <QString>

// The user's own private temporary folder (mode 0700; on Linux under
// $XDG_RUNTIME_DIR, else under the system temp folder), created on first use.
// Ends with the directory separator. Empty when no such folder can be made.
QString UserTempDir();
