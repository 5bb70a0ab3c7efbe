#pragma once

#include <QString>

#include <array>

// The four scan-speed presets: the ping time-out in seconds that every probe
// of a run gets, and how the window shows the choice.
struct TSpeedPreset {
    const char *RadioName;  // objectName of its radio button
    const char *Caption;    // radio button text
    const char *SideNote;   // note beside the button
    int PingTimeout;        // seconds
    const char *TabCaption; // caption of the " Scanner" tab while it is chosen
    const char *CliName;    // --preset value of the headless mode
};

inline constexpr std::array<TSpeedPreset, 4> SpeedPresets{{
    {"rbTurboSpeed", "TURBO (diagnostic)", "(for test only)", 1, " Scanner turbo", "turbo"},
    {"rbFastScan", "Fast (default)", "(short timeout)", 14, " Scanner FAST", "fast"},
    {"rbMediumScan", "Medium", "(longer timeout)", 30, " Scanner medium", "medium"},
    {"rbSlowScan", "Slow (diagnostic)", "(max timeout)", 60, " Scanner slow", "slow"},
}};

inline constexpr int DefaultPingTimeout = 14;

// The preset with this time-out, or nullptr when none has it.
inline const TSpeedPreset *SpeedPresetFor(int pingTimeout)
{
    for (const TSpeedPreset &p : SpeedPresets)
        if (p.PingTimeout == pingTimeout)
            return &p;
    return nullptr;
}
