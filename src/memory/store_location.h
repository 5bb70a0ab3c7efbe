#pragma once

#include <QString>

// $XDG_DATA_HOME/dovevezover/devices.sqlite (~/.local/share/... when
// XDG_DATA_HOME is unset or not absolute).
QString DefaultDeviceStorePath();
