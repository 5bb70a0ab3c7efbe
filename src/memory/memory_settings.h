#pragma once

#include <QString>

// The device memory's settings, shared by the window and the console.
// "remember_devices": 1 (the default) records every run; 0 records
// nothing. "devices_file": the store's file; empty: DefaultDeviceStorePath().
inline constexpr char kRememberDevicesSetting[] = "remember_devices";
inline constexpr char kDevicesFileSetting[] = "devices_file";

struct TMemorySettings {
    bool Remember = true;
    QString File; // never empty: the setting or the default
};

// Reads both settings (only reads: nothing is written).
TMemorySettings ReadMemorySettings();
