#pragma once

#include "scan/scan_input.h"
#include "scan/speed_preset.h"
#include "scan/sweep_rate.h"

#include <QString>
#include <QStringList>

// How --scan and --load-scd print their hosts.
enum class TOutputFormat { Text, Json, Csv };

// The console mode's command line, checked before anything is sent.
struct TConsoleOptions {
    enum class TAction { Help, Version, Scan, Wake, LoadScanData, Shares, Label, Devices };
    TAction Action = TAction::Help;
    QString Target; // --scan's target text (may be empty: the whole /24)
    const TSpeedPreset *Preset = nullptr;
    bool FullScan = false;
    bool ShowMacs = false;
    bool HideRandomized = false;
    bool HideArp = false;
    bool NoUpnp = false;
    int Rate = DefaultSweepRate; // --rate: packets a second of a sweep
    QString Interface; // empty: the first local address
    QString WakeMac;
    QString LoadScd;  // --load-scd: the scan data file to print
    QString SaveScd;  // --save-scd: the scan's rows go there (with --scan)
    QString SaveHtmx; // --save-htmx: the report goes there (with --scan or --load-scd)
    QString SharesIP; // --shares: the host whose shared folders are listed
    TOutputFormat Format = TOutputFormat::Text;
    // The device memory: its file (empty: the setting's or the default),
    // off for this scan, and the device --label names with its new label.
    QString DbFile;
    bool NoMemory = false;
    QString LabelDevice;
    QString LabelText;
};

// Exit codes of the console mode.
enum TConsoleExit : int {
    kExitDone = 0,
    kExitFailure = 1, // a file or the system failed
    kExitUsage = 2,   // bad usage or target
    // A scan stopped by a signal: 128 plus its number, as a shell reports
    // a program the signal ended (130 for SIGINT, 143 for SIGTERM).
    kExitSignalBase = 128,
};

// True when the command line is the console mode's: any "--name" option
// (an unknown one is bad usage there, not a window start), "-h" or "-v".
// A file, the register switch, the elevated restart's "--register" and
// the window toolkit's own one-dash options stay the window's. Checked
// before any application object exists.
bool IsHeadlessInvocation(const QStringList &args);

// Reads the command line (program name first). False with `error` for bad
// or contradictory options. `helpText` receives the usage text.
bool ParseConsoleOptions(const QStringList &args, TConsoleOptions &options, QString &error,
                         QString *helpText = nullptr);

// The first address of a parsed target that the console refuses to probe
// as a host: multicast (224.0.0.0/4), reserved and broadcast (240.0.0.0 and
// above) and "this network" (0.0.0.0/8); empty when there is none.
QString NonHostTargetAddress(const TScanInput &target);
