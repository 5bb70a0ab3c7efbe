#pragma once

#include "base/host_info.h"
#include "base/host_row.h"
#include "net/upnp_discovery.h"
#include "results/host_line.h"
#include "results/host_mark.h"
#include "results/vendor_table.h"
#include "scan/elapsed_ticker.h"
#include "scan/probe_pool.h"
#include "scan/scan_input.h"
#include "scan/scan_progress.h"
#include "scan/sweep_rate.h"
#include "scan/wide_sweep.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

// Options that act on a run (the " Settings" tab's check boxes).
struct TScanOptions {
    bool ClearOnScanStart = false;    // empty the table and the UPnP lists first
    bool DisableUPnP = false;         // no SSDP search
    bool HidePhantomHostsARP = false; // no rows from the ARP table after an automatic run
    // MACs from the ARP table as it stands once the last probe has reported
    // (the console mode: its probes have filled the table by then, so even
    // the first scan since the system started has every MAC), not from the
    // snapshot at the run's start. Records are merged when all are in.
    bool ArpSnapshotAfterProbes = false;
    // Packets a second at most while a run of more than 254 addresses is swept.
    int SweepRate = DefaultSweepRate;
};

// The state and control of scan runs: starts one probe thread per address
// (at most 256 at once, so a /24 all together; the rest wait their turn),
// merges their records into the host table on this object's (the UI) thread
// and tells when the run is complete. Needs no window; the window and the
// headless mode both drive it, the same way.
//
// Stopping: Stop() (this object's thread) sets the run's stop flag, drops
// the probes not yet started and gives those running one second to report;
// the rest are abandoned (their records dropped, their threads end on their
// own and never touch the session). The hosts found so far then complete
// the run as usual, with LastRunStopped() true.
// A sweep that feeds the probes (runs of more than 254 addresses) must:
//  - read StopFlag() (from any thread) between packets and end once it is
//    set; anything it still hands over after that is ignored;
//  - hand each address that answered to the probes with StartProbe(), on
//    this object's thread, counting it in m_resultsExpected;
//  - report where it stands with ReportProgress() (phase Sweep, Swept set),
//    on this object's thread.
// What the progress says while a sweep waits for the kernel's own address
// resolution (no packet socket: far fewer addresses at once).
QString SlowSweepNote();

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

    // ---- What the runs work with ----
    // The PC's own address and MAC (twelve hex digits): its row has no ARP
    // entry. Also makes the PC's network the scan base until a run starts.
    void SetLocalIdentity(const QString &pcIP, const QString &pcMAC);
    const QString &PcMAC() const { return m_pcMAC; }
    // The interface chosen for scanning: bind address of every probe and base
    // of targets that give only last octets.
    void SetSelectedLocalIP(const QString &ip) { m_selectedLocalIP = ip; }
    const QString &SelectedLocalIP() const { return m_selectedLocalIP; }
    // "Full scan"; probes started from now on read it when they begin.
    void SetFullScan(bool on) { m_fullScan->store(on); }
    bool FullScan() const { return m_fullScan->load(); }
    void SetOptions(const TScanOptions &options) { m_options = options; }
    const TScanOptions &Options() const { return m_options; }

    // ---- Runs ----
    // START SCAN: parses the target (short forms relative to SelectedLocalIP)
    // and starts the run with this ping time-out (seconds). completed() is
    // never emitted from inside Start().
    TStartResult Start(const QString &targetText, int pingTimeout);
    // The same with a target parsed already (ParseScanInput with SelectedLocalIP).
    // Up to 254 addresses are probed one by one; a larger run is swept first
    // and only the addresses that answer are probed, each as soon as it answers.
    TStartResult Start(const TScanInput &target, int pingTimeout);
    // "Refresh this IP": probes one address again with a 1 s ping time-out;
    // no ARP snapshot, vendor reload, UPnP or ticker. False while a run is in progress.
    bool RefreshIP(const QString &ip);
    // The refresh after the system started: every address of the selected
    // /24 is probed once (1 s ping) so that the system's ARP cache fills; the
    // records are counted, never merged; arpRefreshed() follows the last.
    // False while a run is in progress.
    bool StartArpRefresh();
    bool ArpRefreshRunning() const { return m_arpRefresh; }
    // Handles one probe record (merge and run accounting). Probes call it on
    // this object's thread; public so tests and replays can feed records.
    void HostInfoMessage(const THostInfo &info);
    // STOP (the window's button or Esc, the console's SIGINT/SIGTERM): the
    // running run ends within about a second with the hosts found so far;
    // completed() follows, never from inside Stop(). False when no run (or
    // only the ARP refresh) is in progress, or it is stopping already.
    bool Stop();
    bool StopRequested() const { return m_stop->load(); }
    // The running run's stop flag, for a sweep on another thread.
    std::shared_ptr<const std::atomic<bool>> StopFlag() const { return m_stop; }
    // The last run was stopped before all its records (or its UPnP answers) were in.
    bool LastRunStopped() const { return m_lastRunStopped; }
    // Where the run stands: emitted as progressReport().
    void ReportProgress(const TScanProgress &report);
    int HostsFound() const { return m_hostsFound; }
    // The desktop session ends: a running run no longer holds anything up.
    void Abandon() { m_scanInProgress = false; }
    // A program about to end: lets the threads of finished runs (probes
    // that sent their record, stopped tickers) end and be freed, for at
    // most `maxMs`. True when none is left.
    bool WaitForThreads(int maxMs);

    // ---- The results ----
    // Completes the rows before each drawing, in this order: the ARP harvest
    // (automatic runs, unless hidden; the ARP table may have learnt more
    // since the last drawing), the sort, the UPnP names merged into their rows.
    void FinishResults();
    // One composed line per row, as the log draws it (rows with a MAC gain
    // their vendor column). Call FinishResults() first.
    TComposedLog ComposeLog(bool showMacs, bool hideRandomized);
    // The same a row at a time (a large table is drawn a part at a time):
    // a composer with these options, and the line of row `j` (false: hidden).
    THostLogComposer LogComposer(bool showMacs, bool hideRandomized) const;
    bool ComposeLogLine(THostLogComposer &composer, qsizetype j, TLogLine &line)
    {
        return composer.ComposeLine(m_hostList, j, line);
    }
    // Empties the table and both UPnP lists.
    void ClearTable();
    // Replaces every row (a loaded scan data file): no marks apply to them.
    void ReplaceHostList(const THostList &rows)
    {
        m_hostList = rows;
        m_runMarks = TShownMarks();
        ++m_runSerial;
    }
    // Grows with every run started and every table replaced (not with the
    // refresh of one address): tells what a late answer belongs to.
    quint64 RunSerial() const { return m_runSerial; }
    // What the device memory tells about the last run's hosts: the log
    // and the report show it. Every run starts without.
    void SetRunMarks(const TShownMarks &marks) { m_runMarks = marks; }
    const TShownMarks &RunMarks() const { return m_runMarks; }

    bool ScanInProgress() const { return m_scanInProgress; }
    const THostList &HostList() const { return m_hostList; }
    int ResultsExpected() const { return m_resultsExpected; }
    int ResultsReceived() const { return m_resultsReceived; }
    int ProgressDone() const { return m_progressDone; }
    int ProgressTotal() const { return m_progressTotal; }
    const QDateTime &ScanStartTime() const { return m_scanStartTime; }
    bool TickerRunning() const { return !m_elapsedTicker.isNull(); }
    quint32 LastElapsedSeconds() const { return m_lastElapsedSeconds; }
    TIpScanMode LastScanMode() const { return m_lastScanMode; }
    const QStringList &LastScanList() const { return m_lastScanList; }
    const QString &ScanBaseIP() const { return m_scanBaseIP; }
    int ScanStart() const { return m_scanStart; }
    int ScanEnd() const { return m_scanEnd; }
    // "scan range: a.b.c.S - a.b.c.E" of the last run.
    QString ScanRangeText() const;
    // "a.b.c.S - a.b.c.E" of the last run (not for lists).
    QString RangeBoundsText() const;
    // The last wide run: its sweep is running, and what it did so far.
    // Addresses the last run covered (a swept run probes only those that answered).
    int AddressesCovered() const
    {
        return m_lastScanMode == ipsWide ? int(m_wideLast - m_wideFirst + 1) : m_resultsExpected;
    }
    bool SweepRunning() const { return !m_sweep.isNull(); }
    const TSweepCounts &LastSweepCounts() const { return m_sweepCounts; }
    const QStringList &ArpSnapshot() const { return m_arpSnapshot; }
    const TMacVendorTable &Vendors() const { return m_vendors; }
    // The UPnP discovery of this session: its answers and devices.
    TUPnPDiscovery &UPnP() { return m_upnp; }

signals:
    void progress(int received, int expected, int done, int total);
    // Every record of a run (phase Probes) and every report of its sweep.
    void progressReport(const TScanProgress &report);
    void elapsed(quint32 seconds); // every tick of the run's ticker, and the final time
    void completed();
    void arpRefreshed();
    // A wide run's sweep: addresses asked, of all; hosts found; whether the
    // kernel's neighbour resolution paces it (no packet socket: slower).
    void sweepProgress(quint32 swept, quint32 total, int found, bool slowResolution);

private:
    // `address` in host order.
    void StartProbe(quint32 address, int pingTimeout);
    // The plan's text forms: text that is no address is recorded as a silent host.
    void StartProbe(const QString &address, int pingTimeout);
    // Last octets `start`..`end` after the prefix "a.b.c.".
    void StartProbes(const QString &prefix, int start, int end, int pingTimeout);
    void AllRecordsIn();
    void OnStopGraceOver();
    void StartTicker();
    void StopTicker();
    void TryComplete();
    void OnUPnPFinished();
    QString RecordMac(const QString &ip) const; // the MAC a record's row gets
    void MergeHeldRecords();
    void MergeSweptHostInfo(const THostInfo &info);
    void StartSweep(const TScanInput &target, int pingTimeout);
    void OnSweepHost(quint32 address, const QByteArray &mac);
    void OnSweepFinished();
    void FeedSweptProbes();
    void RemoveProbedNeighbours();

    QString m_selectedLocalIP;
    QString m_pcIP;
    QString m_pcMAC;
    TScanOptions m_options;
    // Read by every probe thread while the window may change it.
    std::shared_ptr<std::atomic<bool>> m_fullScan;

    THostList m_hostList;
    TShownMarks m_runMarks;
    quint64 m_runSerial = 0;
    QStringList m_arpSnapshot;
    QHash<QString, QString> m_arpMacs; // the snapshot's MACs by address, for the merge
    QList<THostInfo> m_heldRecords;    // ArpSnapshotAfterProbes: the run's records so far
    TMacVendorTable m_vendors;
    TUPnPDiscovery m_upnp;
    bool m_scanInProgress = false;
    int m_resultsExpected = 0;
    int m_resultsReceived = 0;
    int m_progressDone = 0;
    int m_progressTotal = 0;
    QDateTime m_scanStartTime;
    QPointer<TElapsedTimeThread> m_elapsedTicker; // the running run's ticker, or null
    int m_tickersAlive = 0; // the running one and stopped ones not yet freed
    quint32 m_lastElapsedSeconds = 0;
    TIpScanMode m_lastScanMode = ipsAuto;
    QStringList m_lastScanList;
    QString m_scanBaseIP;
    int m_scanStart = 0;
    int m_scanEnd = 0;
    quint32 m_wideFirst = 0;
    quint32 m_wideLast = 0;
    QPointer<TWideSweep> m_sweep; // the running sweep, or null
    TSweepCounts m_sweepCounts;
    QHash<QString, QString> m_sweepMacs; // ARP answers of the sweep by address
    bool m_swept = false; // the running (or last) run has a sweep
    // Hosts found by ARP wait here until the neighbour table has room for them.
    std::deque<quint32> m_sweptWaiting;
    std::deque<qint64> m_neighbourStarts; // when each recent one started
    QElapsedTimer m_neighbourClock;
    QTimer m_sweptFeed;
    int m_neighbourBudget = 256; // probes started within kNeighbourAgeMs at most
    int m_neighbourLimit = 1024;
    qint64 m_lastNeighbourRoom = 0;
    qint64 m_lastNeighbourTrickle = 0;
    // With CAP_NET_ADMIN the entries this run's probes made are deleted as
    // they finish, so the table has room for the next at once.
    int m_neighbourIfIndex = 0;     // 0: no deleting
    QSet<quint32> m_neighbourKeep;  // had an entry when the run began, or the gateway
    QSet<quint32> m_neighbourOwned; // probing now, its entry made by the probe
    std::vector<quint32> m_neighbourDone; // probed: its entry may go
    static constexpr qint64 kNeighbourWaitMs = 10000;
    static constexpr qint64 kNeighbourAgeMs = 6000;

    std::shared_ptr<std::atomic<bool>> m_stop; // a fresh one for every run
    bool m_lastRunStopped = false;
    int m_hostsFound = 0;
    bool m_runSwept = false;     // the run has reported a sweep
    bool m_sweepFinished = false; // ... and its sweep has covered every address
    QTimer m_stopGrace; // the running probes' second after STOP

    bool m_starting = false;    // inside Start()
    bool m_arpRefresh = false;  // the refresh after the system started is running
    bool m_resultsDone = false; // every record of the run is in
    bool m_upnpPending = false; // this run's description fetches are still running

    // Last: goes first, so no record reaches a half-destroyed session.
    TProbePool m_probes;
};
