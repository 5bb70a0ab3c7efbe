#pragma once

#include "net/upnp_discovery.h"
#include "results/host_line.h"
#include "results/host_table.h"
#include "results/vendor_table.h"
#include "scan/elapsed_ticker.h"
#include "base/host_info.h"
#include "scan/scan_input.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>

// The state and control of scan runs: starts one probe thread per address,
// merges their records into HostList on this object's (the UI) thread and
// tells when the run is complete. Needs no window; the window and the
// headless mode both drive it.
class TScanSession : public QObject {
    Q_OBJECT
public:
    enum class TStartResult {
        Started,
        InvalidTarget, // nothing changed except LastScanMode
        RefusedBusy,   // a run is in progress; nothing changed at all
    };

    explicit TScanSession(QObject *parent = nullptr);
    ~TScanSession() override;

    // START SCAN: parses the target (short forms relative to SelectedLocalIP)
    // and starts the run with this ping time-out (seconds). completed() is
    // never emitted from inside Start().
    TStartResult Start(const QString &targetText, int pingTimeout);

    // "Refresh this IP": probes one address again with a 1 s ping time-out;
    // no ARP snapshot, vendor reload, UPnP or ticker. False while a run is in progress.
    bool RefreshIP(const QString &ip);

    // Handles one probe record (merge and run accounting). Probes call it on
    // this object's thread; public so tests and replays can feed records.
    void HostInfoMessage(const THostInfo &info);

    // Before drawing: the ARP harvest (automatic runs, unless HidePhantomHostsARP),
    // the sort, and the UPnP data merged into the rows it concerns.
    void PrepareRender();
    // The drawing of HostList (appends the vendor column to rows as it goes).
    TComposedLog Compose(const TRenderOptions &options);
    // Render options carrying this session's pcIP/pcMAC.
    TRenderOptions RenderOptions(bool showMacs, bool hideRandomized) const;

    // Empties HostList and both UPnP lists.
    void ClearTable();

    // Run and table state (UI thread only).
    THostList HostList;
    int ResultsExpected = 0;
    int ResultsReceived = 0;
    int ProgressDone = 0;
    int ProgressTotal = 0;
    QDateTime ScanStartTime;
    QPointer<TElapsedTimeThread> ElapsedTicker; // the running run's ticker, or null
    quint32 LastElapsedSeconds = 0;             // final time of the last completed run
    TIpScanMode LastScanMode = ipsAuto;
    TScanInput ScanInput;                       // the last valid target
    QStringList LastScanList;
    QStringList ArpSnapshot;
    TMacVendorTable MacVendorList;
    TUPnPDiscovery UPnP; // UPnP.UPnPResponses, UPnP.UPnPDevices
    bool ScanInProgress = false;
    QString ScanBaseIP;
    int ScanStart = 0;
    int ScanEnd = 0;
    int iPingTimeout = 14;
    QString SelectedLocalIP;
    std::shared_ptr<std::atomic<bool>> FullScanEnabled;
    QString pcIP;  // the PC's own address (TZtUDPS::pcIP)
    QString pcMAC; // its MAC, twelve hex digits (TZtUDPS::pcMAC)

    // Options that act on a run.
    bool ClearOnScanStart = false;
    bool DisableUPnP = false;
    bool HidePhantomHostsARP = false;

signals:
    void progress(int received, int expected, int done, int total);
    void elapsed(quint32 seconds); // every tick of the run's ticker, and the final time
    void completed();

private:
    void StartProbe(const QString &address, int pingTimeout);
    void StartTicker();
    void StopTicker();
    void TryComplete();
    void OnUPnPFinished();

    bool m_starting = false;     // inside Start()
    bool m_resultsDone = false;  // every record of the run is in
    bool m_upnpPending = false;  // this run's description fetches are still running
};
