#include "scan/scan_session.h"

#include "base/diagnostics.h"
#include "base/ipv4.h"
#include "results/arp_harvest.h"
#include "results/host_table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

TScanSession::TScanSession(QObject *parent)
    : QObject(parent)
    , m_fullScan(std::make_shared<std::atomic<bool>>(false))
    , m_probes([this](const THostInfo &info) { HostInfoMessage(info); }, m_fullScan)
{
    connect(&m_upnp, &TUPnPDiscovery::finished, this, &TScanSession::OnUPnPFinished);
    // Ready long before the first run needs it.
    TMacVendorTable::PrepareEmbedded();
}

TScanSession::~TScanSession()
{
    if (TElapsedTimeThread *t = m_elapsedTicker.data()) {
        t->Stop();
        t->wait();
        delete t;
    }
}

void TScanSession::SetLocalIdentity(const QString &pcIP, const QString &pcMAC)
{
    m_pcIP = pcIP;
    m_pcMAC = pcMAC;
    // Until a run says otherwise, the scan's network is the PC's own.
    const int lastDot = pcIP.lastIndexOf(u'.');
    m_scanBaseIP = lastDot >= 0 ? pcIP.left(lastDot + 1) : QString();
}

void TScanSession::ClearTable()
{
    m_hostList.clear();
    m_upnp.clear();
}

QString TScanSession::ScanRangeText() const
{
    return QStringLiteral("scan range: %1%2 - %1%3")
        .arg(m_scanBaseIP, QString::number(m_scanStart), QString::number(m_scanEnd));
}

TScanSession::TStartResult TScanSession::Start(const QString &targetText, int pingTimeout)
{
    // A second start would reset the counters under the running probes and
    // let their late records complete the wrong run.
    if (m_scanInProgress)
        return TStartResult::RefusedBusy;

    TScanInput in;
    ParseScanInput(targetText, in, m_selectedLocalIP);
    m_lastScanMode = in.ipScanMode;
    if (in.ipScanMode == ipsInvalid)
        return TStartResult::InvalidTarget;

    if (m_options.ClearOnScanStart)
        ClearTable();
    m_runMarks = TShownMarks();
    ++m_runSerial;

    // The snapshot must be taken before any probe starts (the merge reads
    // it), unless the records wait for one taken after the last.
    m_heldRecords.clear();
    if (!m_options.ArpSnapshotAfterProbes) {
        TakeArpSnapshot(m_arpSnapshot);
        m_arpMacs = ArpMacsByAddress(m_arpSnapshot);
    }

    m_resultsReceived = 0;
    m_scanInProgress = true;
    m_resultsDone = false;
    m_upnpPending = !m_options.DisableUPnP;
    m_starting = true;

    switch (in.ipScanMode) {
    case ipsAuto:
    case ipsRange: {
        if (in.ipScanMode == ipsAuto) {
            const TBaseNetwork net = DetectBaseNetwork(m_selectedLocalIP);
            m_scanBaseIP = net.ScanBaseIP;
            m_scanStart = net.ScanStart;
            m_scanEnd = net.ScanEnd;
        } else {
            m_scanStart = in.IPstart;
            m_scanEnd = in.IPend;
            m_scanBaseIP = in.singleIP;
        }
        m_resultsExpected = m_scanEnd - m_scanStart + 1;
        m_scanStartTime = QDateTime::currentDateTime();
        m_progressDone = 0;
        m_progressTotal = m_resultsExpected;
        emit progress(m_resultsReceived, m_resultsExpected, m_progressDone, m_progressTotal);
        StartTicker();
        for (int i = m_scanStart; i <= m_scanEnd; ++i) {
            StartProbe(m_scanBaseIP + QString::number(i), pingTimeout);
            QCoreApplication::processEvents();
        }
        break;
    }
    case ipsSingle: {
        m_scanBaseIP = IpPrefix3(in.singleIP);
        bool ok = false;
        const int last = in.singleIP.mid(in.singleIP.lastIndexOf(u'.') + 1).toInt(&ok);
        m_scanStart = m_scanEnd = ok ? last : 1;
        m_resultsExpected = 1;
        m_progressDone = 0;
        m_progressTotal = 1;
        m_scanStartTime = QDateTime::currentDateTime();
        emit progress(m_resultsReceived, m_resultsExpected, m_progressDone, m_progressTotal);
        StartTicker();
        StartProbe(in.singleIP, pingTimeout);
        break;
    }
    case ipsList: {
        m_lastScanList = in.IPlist;
        m_scanStart = m_scanEnd = 0;
        m_scanBaseIP = in.singleIP;
        m_resultsExpected = m_progressTotal = int(in.IPlist.size());
        m_progressDone = 0;
        m_scanStartTime = QDateTime::currentDateTime();
        emit progress(m_resultsReceived, m_resultsExpected, m_progressDone, m_progressTotal);
        StartTicker();
        for (const QString &addr : in.IPlist)
            StartProbe(addr, pingTimeout);
        QCoreApplication::processEvents();
        break;
    }
    case ipsInvalid:
        break;
    }

    // Only the final drawing reads the vendor table: it is taken up once the
    // probes run (its index was built in the background).
    QElapsedTimer vendorClock;
    vendorClock.start();
    m_vendors.LoadEmbedded();
    qCDebug(lcScan, "vendor table ready after %.1f ms", double(vendorClock.nsecsElapsed()) / 1e6);

    qCDebug(lcScan, "run started: %d addresses from %s, ping time-out %d s, full scan %s",
            m_resultsExpected, qPrintable(m_selectedLocalIP), pingTimeout,
            FullScan() ? "on" : "off");
    if (!m_options.DisableUPnP) {
        SSDPDiscover(GetPrimaryLocalIP(m_selectedLocalIP), m_upnp.UPnPResponses, 100);
        m_upnp.ProcessUPnPResponses(); // finished() follows from the event loop
    }

    m_starting = false;
    if (m_resultsDone)
        QMetaObject::invokeMethod(this, &TScanSession::TryComplete, Qt::QueuedConnection);
    return TStartResult::Started;
}

bool TScanSession::RefreshIP(const QString &ip)
{
    if (m_scanInProgress)
        return false;
    m_resultsReceived = 0;
    m_scanInProgress = true;
    m_scanStart = m_scanEnd = 1;
    m_resultsExpected = 1;
    m_resultsDone = false;
    m_upnpPending = false;
    StartProbe(ip, 1);
    return true;
}

bool TScanSession::StartArpRefresh()
{
    if (m_scanInProgress)
        return false;
    const TBaseNetwork net = DetectBaseNetwork(m_selectedLocalIP);
    m_scanBaseIP = net.ScanBaseIP;
    m_scanStart = net.ScanStart;
    m_scanEnd = net.ScanEnd;
    m_resultsExpected = m_scanEnd - m_scanStart + 1;
    m_resultsReceived = 0;
    m_scanInProgress = true;
    m_arpRefresh = true;
    qCDebug(lcScan, "ARP refresh: %d addresses from %s", m_resultsExpected, qPrintable(m_selectedLocalIP));
    emit progress(m_resultsReceived, m_resultsExpected, m_progressDone, m_progressTotal);
    for (int i = m_scanStart; i <= m_scanEnd; ++i) {
        StartProbe(m_scanBaseIP + QString::number(i), 1);
        QCoreApplication::processEvents();
    }
    return true;
}

void TScanSession::StartProbe(const QString &address, int pingTimeout)
{
    m_probes.Add({address, m_selectedLocalIP, pingTimeout});
}

void TScanSession::StartTicker()
{
    StopTicker();
    auto *t = new TElapsedTimeThread(m_scanStartTime);
    ++m_tickersAlive;
    connect(t, &QObject::destroyed, this, [this] { --m_tickersAlive; });
    // Ticks still queued from a stopped ticker are dropped.
    connect(t, &TElapsedTimeThread::tick, this, [this, t](quint32 seconds) {
        if (m_elapsedTicker.data() == t)
            emit elapsed(seconds);
    }, Qt::QueuedConnection);
    t->start();
    if (!t->isRunning() && !t->isFinished()) {
        delete t; // no thread to be had: the run goes on without ticks
        return;
    }
    m_elapsedTicker = t;
}

void TScanSession::StopTicker()
{
    if (TElapsedTimeThread *t = m_elapsedTicker.data())
        t->Stop(); // it ends at once and frees itself
    m_elapsedTicker = nullptr;
}

bool TScanSession::WaitForThreads(int maxMs)
{
    const auto idle = [this] {
        return m_probes.Queued() == 0 && m_probes.Alive() == 0 && m_tickersAlive == 0;
    };
    if (idle())
        return true;
    // Finished threads are freed by this thread's event loop.
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (idle() || clock.hasExpired(maxMs))
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return idle();
}

void TScanSession::HostInfoMessage(const THostInfo &info)
{
    // The refresh only fills the system's ARP cache: its records are counted
    // and dropped.
    if (m_arpRefresh) {
        ++m_resultsReceived;
        emit progress(m_resultsReceived, m_resultsExpected, m_progressDone, m_progressTotal);
        if (m_resultsReceived == m_resultsExpected) {
            m_arpRefresh = false;
            m_scanInProgress = false;
            emit arpRefreshed();
        }
        return;
    }

    if (m_options.ArpSnapshotAfterProbes && m_scanInProgress)
        m_heldRecords.append(info);
    else
        MergeHostInfo(m_hostList, info, RecordMac(info.IP));

    ++m_resultsReceived;
    ++m_progressDone;
    emit progress(m_resultsReceived, m_resultsExpected, m_progressDone, m_progressTotal);

    // Equality, so a run completes once even if records came late.
    if (m_scanInProgress && m_resultsReceived == m_resultsExpected) {
        if (m_options.ArpSnapshotAfterProbes)
            MergeHeldRecords();
        SortHostList(m_hostList);
        m_resultsDone = true;
        TryComplete();
    }
}

QString TScanSession::RecordMac(const QString &ip) const
{
    // The PC has no entry for itself in its own ARP table.
    return ip == m_pcIP ? FormatPcMac(m_pcMAC) : m_arpMacs.value(ip.toCaseFolded());
}

void TScanSession::MergeHeldRecords()
{
    // Every probe has ended: whatever they taught the ARP table is in it.
    TakeArpSnapshot(m_arpSnapshot);
    m_arpMacs = ArpMacsByAddress(m_arpSnapshot);
    for (const THostInfo &info : std::as_const(m_heldRecords))
        MergeHostInfo(m_hostList, info, RecordMac(info.IP));
    m_heldRecords.clear();
}

void TScanSession::OnUPnPFinished()
{
    if (!m_upnpPending)
        return;
    m_upnpPending = false;
    TryComplete();
}

void TScanSession::TryComplete()
{
    if (!m_scanInProgress || !m_resultsDone || m_upnpPending || m_starting)
        return;
    m_resultsDone = false;
    m_scanInProgress = false;
    // State first, signals last: a handler may well start the next run.
    if (m_elapsedTicker) {
        const qint64 ms = m_scanStartTime.msecsTo(QDateTime::currentDateTime());
        m_lastElapsedSeconds = quint32(qMax<qint64>(0, (ms + 500) / 1000));
        StopTicker();
        emit elapsed(m_lastElapsedSeconds);
    }
    qCDebug(lcScan, "run complete: %d records, %d rows", m_resultsReceived, int(m_hostList.size()));
    emit completed();
}

void TScanSession::FinishResults()
{
    if (m_lastScanMode == ipsAuto && !m_options.HidePhantomHostsARP) {
        HarvestArpHosts(m_hostList, m_selectedLocalIP);
        SortHostList(m_hostList);
    }
    for (THostRow &row : m_hostList)
        row = MergeUPnPInfo(row, m_upnp.UPnPDevices, m_vendors);
}

THostLogComposer TScanSession::LogComposer(bool showMacs, bool hideRandomized) const
{
    TRenderOptions options;
    options.ShowMacs = showMacs;
    options.HideRandomized = hideRandomized;
    options.PcIP = m_pcIP;
    options.PcMAC = m_pcMAC;
    options.Marks = m_runMarks.Hosts;
    return THostLogComposer(m_vendors, options);
}

TComposedLog TScanSession::ComposeLog(bool showMacs, bool hideRandomized)
{
    TRenderOptions options;
    options.ShowMacs = showMacs;
    options.HideRandomized = hideRandomized;
    options.PcIP = m_pcIP;
    options.PcMAC = m_pcMAC;
    options.Marks = m_runMarks.Hosts;
    return ComposeHostLog(m_hostList, m_vendors, options);
}
