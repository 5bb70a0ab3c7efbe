#pragma once

#include "base/host_row.h"
#include "memory/device_records.h"
#include "net/upnp_info.h"
#include "results/host_line.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The results of a run in forms that scripts read: a JSON document and a
// CSV table, one record per drawn host line, in the table's order.

// One host as the log shows it, with the flags behind the pictures.
struct THostRecord {
    QString Address;
    QString Name;       // as the log shows it ("no host name" for a nameless host)
    QString StoredName; // the table's name column as it is
    QString MAC;
    QString Vendor;
    bool RandomizedMac = false; // the MAC is locally administered
    bool HomeAssistant = false;
    bool WebServer = false;
    bool NoReply = false;
    bool ArpOnly = false; // known only from the ARP table
    bool HasUPnP = false;
    QString UPnPFriendlyName;
    QString UPnPManufacturer;
    QString UPnPModel;
    THostMark Mark; // the device memory's, when TRunDescription::Memory is Known
};

// What the device memory adds to the results: nothing (off: the results
// are as without it), its fields as null (its store failed), or its marks.
enum class TMemoryState { Off, Failed, Known };

// Where the results came from. What does not apply to a run (a loaded file
// has no interface, preset, start or duration) is written as null.
struct TRunDescription {
    QString ProgramVersion;
    QString Interface;   // the local address scanned from; empty for a loaded file
    QString Mode;        // "auto", "single", "range", "list", or "file"
    QString Range;       // "a.b.c.S - a.b.c.E"; empty for a list or a file
    QStringList List;    // the addresses of a list run
    QString Preset;      // the speed preset's name
    QString SourceFile;  // a loaded scan data file
    QDateTime Started;   // invalid for a loaded file
    double DurationSeconds = -1; // negative: not known
    int AddressesScanned = -1;   // negative: not known (a loaded file)
    int HiddenRandomized = 0;
    // The run was stopped before every address was probed ("stopped").
    bool Stopped = false;
    TMemoryState Memory = TMemoryState::Off;
    QList<TGoneDevice> Gone; // known devices the run did not see
};

// The drawn lines of a composed log as records (rows hidden from the log are
// left out here too).
QList<THostRecord> HostRecords(const THostList &rows, const TComposedLog &log,
                               const TUPnPDevices &devices);

// One JSON document: the run's description and the host array (UTF-8).
QByteArray ResultsJson(const TRunDescription &run, const QList<THostRecord> &hosts);

// RFC 4180: a header line, then one line per host, CR LF after every line,
// fields quoted when they hold a comma, a quote or a line break (UTF-8). A
// field starting with "=", "+", "-", "@", Tab or CR starts with "'" instead,
// so that a spreadsheet shows it as text rather than running it; control
// characters are written as "\xHH" (WithVisibleControls).
// With the device memory on, its columns follow today's: first_seen,
// last_seen, new, previous_address, label (empty when its store failed).
QByteArray ResultsCsv(const QList<THostRecord> &hosts, TMemoryState memory = TMemoryState::Off);

// The known devices of a network for scripts: JSON
// {"network": {...}, "devices": [...]} and CSV with one line per device.
QByteArray DevicesJson(const TDeviceHistory &history);
QByteArray DevicesCsv(const TDeviceHistory &history);
