#pragma once

#include <QString>

// The user's own private temporary folder (mode 0700; on Linux under
// $XDG_RUNTIME_DIR, else under the system temp folder), created on first use.
// When that folder is not private (another user made it, or made it a link),
// a private folder in the user's cache folder is used instead, which is said
// once on standard error. Ends with the directory separator. Empty when no
// private folder can be made.
QString UserTempDir();
