#include "scan/scan_session.h"

#include "base/diagnostics.h"
#include "base/ipv4.h"
#include "results/arp_harvest.h"
#include "results/host_table.h"
#include "platform/adapters.h"
#include "platform/interface_network.h"
#include "platform/neighbour_limit.h"
#include "platform/neighbour_removal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

TScanSession::TScanSession(QObject *parent)
    : QObject(parent)
    , m_fullScan(std::make_shared<std::atomic<bool>>(false))
    , m_stop(std::make_shared<std::atomic<bool>>(false))
    , m_probes([this](const THostInfo &info) { HostInfoMessage(info); }, m_fullScan)
{
    m_stopGrace.setSingleShot(true);
    m_stopGrace.setInterval(1000);
    connect(&m_stopGrace, &QTimer::timeout, this, &TScanSession::OnStopGraceOver);
    connect(&m_upnp, &TUPnPDiscovery::finished, this, &TScanSession::OnUPnPFinished);
    m_sweptFeed.setSingleShot(true);
    m_sweptFeed.setInterval(200);
    connect(&m_sweptFeed, &QTimer::timeout, this, &TScanSession::FeedSweptProbes);
    // The vendor table's index is built by the first run that needs it, or
    // ahead of it by TMacVendorTable::PrepareEmbedded (the window calls it
    // once it has painted, the console mode at its start).
}

TScanSession::~TScanSession()
{
    if (TWideSweep *sweep = m_sweep.data()) {
        disconnect(sweep, nullptr, this, nullptr);
        sweep->Stop();
        sweep->wait();
        delete sweep;
    }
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
    m_upnp.Clear();
}

QString TScanSession::ScanRangeText() const
{
    return QStringLiteral("scan range: ") + RangeBoundsText();
}

QString TScanSession::RangeBoundsText() const
{
    if (m_lastScanMode == ipsWide)
        return IPv4Text(m_wideFirst) + QStringLiteral(" - ") + IPv4Text(m_wideLast);
    return QStringLiteral("%1%2 - %1%3")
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
    return Start(in, pingTimeout);
}

TScanSession::TStartResult TScanSession::Start(const TScanInput &in, int pingTimeout)
{
    if (m_scanInProgress)
        return TStartResult::RefusedBusy;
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
    m_sweepMacs.clear();
    if (!m_options.ArpSnapshotAfterProbes) {
        TakeArpSnapshot(m_arpSnapshot);
        m_arpMacs = ArpMacsByAddress(m_arpSnapshot);
    }

    m_resultsReceived = 0;
    m_hostsFound = 0;
    m_runSwept = m_sweepFinished = false;
    m_lastRunStopped = false;
    // A sweep of an earlier run may still hold its flag: it stays set.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_swept = false;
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
        StartProbes(m_scanBaseIP, m_scanStart, m_scanEnd, pingTimeout);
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
    case ipsWide: {
        m_wideFirst = in.First;
        m_wideLast = in.Last;
        const QString first = IPv4Text(in.First);
        m_scanBaseIP = IpPrefix3(first);
        m_scanStart = int(in.First & 0xFF);
        m_scanEnd = int(in.Last & 0xFF);
        m_progressDone = 0;
        m_scanStartTime = QDateTime::currentDateTime();
        if (ScanAddressCount(in) > 254) {
            StartSweep(in, pingTimeout);
            break;
        }
        // A short run across octets: every address probed as a /24 is.
        m_resultsExpected = m_progressTotal = int(ScanAddressCount(in));
        emit progress(m_resultsReceived, m_resultsExpected, m_progressDone, m_progressTotal);
        StartTicker();
        for (quint32 v = in.First; v <= in.Last && v >= in.First; ++v) {
            StartProbe(v, pingTimeout);
            QCoreApplication::processEvents();
        }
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
    StartProbes(m_scanBaseIP, m_scanStart, m_scanEnd, 1);
    return true;
}

void TScanSession::StartProbe(quint32 address, int pingTimeout)
{
    if (m_stop->load())
        return; // a stopped run starts nothing more
    m_probes.Add({address, m_selectedLocalIP, pingTimeout});
}

void TScanSession::StartProbe(const QString &address, int pingTimeout)
{
    quint32 value = 0;
    if (IPv4Value(address, value))
        StartProbe(value, pingTimeout);
    else if (!m_stop->load())
        m_probes.AddUnreachable(address);
}

void TScanSession::StartProbes(const QString &prefix, int start, int end, int pingTimeout)
{
    quint32 base = 0;
    const bool numeric = IPv4Value(prefix + u'0', base);
    for (int i = start; i <= end; ++i) {
        if (numeric)
            StartProbe(base + quint32(i), pingTimeout);
        else
            StartProbe(prefix + QString::number(i), pingTimeout);
        QCoreApplication::processEvents();
    }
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

    quint32 value = 0;
    if (!m_neighbourOwned.isEmpty() && IPv4Value(info.IP, value) && m_neighbourOwned.remove(value))
        m_neighbourDone.push_back(value);

    if (m_options.ArpSnapshotAfterProbes && m_scanInProgress)
        m_heldRecords.append(info);
    else
        MergeSweptHostInfo(info);
    if (!info.HostName.isEmpty() && info.HostName != info.IP)
        ++m_hostsFound;

    ++m_resultsReceived;
    ++m_progressDone;
    emit progress(m_resultsReceived, m_resultsExpected, m_progressDone, m_progressTotal);
    // While a sweep goes on, its own reports carry the run.
    if (m_scanInProgress && (!m_runSwept || m_sweepFinished)) {
        TScanProgress report;
        report.Swept = m_runSwept;
        report.Done = m_resultsReceived;
        report.Total = m_resultsExpected;
        report.HostsFound = m_hostsFound;
        emit progressReport(report);
    }

    // Equality, so a run completes once even if records came late.
    // A sweep still running may hand over more hosts.
    if (m_scanInProgress && m_resultsReceived == m_resultsExpected
        && (m_sweep.isNull() || m_stop->load()))
        AllRecordsIn();
}

void TScanSession::AllRecordsIn()
{
    if (m_options.ArpSnapshotAfterProbes)
        MergeHeldRecords();
    SortHostList(m_hostList);
    m_resultsDone = true;
    TryComplete();
}

QString SlowSweepNote()
{
    return QStringLiteral("slower sweep: no permission to send ARP itself (CAP_NET_RAW, see README)");
}

void TScanSession::StartSweep(const TScanInput &in, int pingTimeout)
{
    m_resultsExpected = 0;
    m_progressTotal = int(ScanAddressCount(in));
    m_sweepMacs.clear();
    m_sweepCounts = {};
    m_swept = true;
    m_sweptWaiting.clear();
    m_neighbourLimit = NeighbourTableLimit();
    m_neighbourBudget = qMax(16, m_neighbourLimit * 3 / 4);
    if (!m_neighbourClock.isValid())
        m_neighbourClock.start();
    m_lastNeighbourRoom = m_neighbourClock.elapsed();
    m_neighbourIfIndex = 0;
    m_neighbourKeep.clear();
    m_neighbourOwned.clear();
    m_neighbourDone.clear();
    TInterfaceNetwork net;
    quint32 local = 0;
    if (MayEditNeighbours() && IPv4Value(m_selectedLocalIP, local) && FindInterfaceNetwork(local, net)) {
        m_neighbourIfIndex = net.IfIndex;
        QString gateway;
        for (const TAdapterInfo &a : ReadAdapters().Adapters) {
            if (a.Index == net.IfIndex)
                gateway = a.Gateway;
        }
        if (m_neighbourIfIndex > 0) {
            const QHash<quint32, quint16> before = NeighbourStates(m_neighbourIfIndex);
            for (auto it = before.begin(); it != before.end(); ++it)
                m_neighbourKeep.insert(it.key());
            quint32 gatewayValue = 0;
            if (IPv4Value(gateway, gatewayValue))
                m_neighbourKeep.insert(gatewayValue);
        }
    }
    qCDebug(lcScan, "neighbour entries of probed hosts: %s (interface %d, %d kept)",
            m_neighbourIfIndex > 0 ? "deleted as probes end" : "left to the kernel", m_neighbourIfIndex,
            int(m_neighbourKeep.size()));
    TSweepPlan plan;
    plan.First = in.First;
    plan.Last = in.Last;
    IPv4Value(m_selectedLocalIP, plan.LocalAddress);
    plan.Rate = qBound(MinSweepRate, m_options.SweepRate, MaxSweepRate);
    plan.TimeoutSeconds = pingTimeout;
    auto *sweep = new TWideSweep(plan);
    m_sweep = sweep;
    connect(sweep, &TWideSweep::hostFound, this, &TScanSession::OnSweepHost, Qt::QueuedConnection);
    connect(sweep, &TWideSweep::sweepProgress, this,
            [this](quint32 swept, quint32 total, int found, bool slow) {
                if (m_stop->load())
                    return;
                m_progressDone = int(swept);
                emit sweepProgress(swept, total, found, slow);
                TScanProgress report;
                report.Phase = TScanProgress::TPhase::Sweep;
                report.Swept = true;
                report.Done = int(swept);
                report.Total = int(total);
                report.HostsFound = found;
                if (slow)
                    report.Note = SlowSweepNote();
                ReportProgress(report);
            }, Qt::QueuedConnection);
    connect(sweep, &QThread::finished, this, &TScanSession::OnSweepFinished, Qt::QueuedConnection);
    emit progress(m_resultsReceived, m_resultsExpected, m_progressDone, m_progressTotal);
    StartTicker();
    sweep->start();
}

void TScanSession::OnSweepHost(quint32 address, const QByteArray &mac)
{
    if (sender() != m_sweep.data() || m_stop->load())
        return;
    const QString ip = IPv4Text(address);
    if (mac.size() == 6)
        m_sweepMacs.insert(ip, FormatPcMac(QString::fromLatin1(mac.toHex())));
    ++m_resultsExpected;
    if (mac.isEmpty()) {
        // It has answered already: the probe's own ping only confirms it.
        StartProbe(address, 1);
        return;
    }
    // Found by ARP: its probe makes the kernel a neighbour entry of its own.
    m_sweptWaiting.push_back(address);
    FeedSweptProbes();
}

void TScanSession::FeedSweptProbes()
{
    if (m_stop->load()) {
        m_sweptWaiting.clear();
        return;
    }
    RemoveProbedNeighbours();
    // The kernel drops an entry only once it is some seconds old: the
    // entries made in that time stay well under the machine's limit, which
    // every other program shares.
    const qint64 now = m_neighbourClock.elapsed();
    while (!m_neighbourStarts.empty() && now - m_neighbourStarts.front() > kNeighbourAgeMs)
        m_neighbourStarts.pop_front();
    // The entries the kernel may not drop yet to make room, less the probes
    // started so recently that their entries may not be counted yet.
    int room = m_neighbourBudget - int(m_neighbourStarts.size());
    const int entries = qMax(NeighbourTableEntries(), NeighbourEntriesHere());
    if (entries >= 0) {
        int fresh = 0;
        for (auto it = m_neighbourStarts.rbegin(); it != m_neighbourStarts.rend() && now - *it < 1000; ++it)
            ++fresh;
        room = qMin(room, m_neighbourLimit * 3 / 4 - entries - fresh);
    }
    // A table that does not free up holds the run no longer than this: the
    // hosts still waiting are kept as the sweep found them, unprobed.
    if (room > 0) {
        m_lastNeighbourRoom = now;
    } else if (!m_sweptWaiting.empty() && now - m_lastNeighbourTrickle >= 1000) {
        // The kernel cleans its table up only when an entry is made: one
        // probe a second lets it drop the old entries that hold the room.
        room = 1;
        m_lastNeighbourTrickle = now;
    }
    if (room <= 1 && now - m_lastNeighbourRoom > kNeighbourWaitMs) {
        qCDebug(lcScan, "neighbour table full for %lld ms: %d hosts not probed",
                static_cast<long long>(now - m_lastNeighbourRoom), int(m_sweptWaiting.size()));
        while (!m_sweptWaiting.empty()) {
            THostInfo info;
            info.IP = IPv4Text(m_sweptWaiting.front());
            m_sweptWaiting.pop_front();
            HostInfoMessage(info);
        }
        return;
    }
    for (; room > 0 && !m_sweptWaiting.empty(); --room) {
        const quint32 address = m_sweptWaiting.front();
        if (m_neighbourIfIndex > 0 && !m_neighbourKeep.contains(address))
            m_neighbourOwned.insert(address);
        m_sweptWaiting.pop_front();
        StartProbe(address, 1);
        m_neighbourStarts.push_back(now);
    }
    if (!m_sweptWaiting.empty() && !m_sweptFeed.isActive())
        m_sweptFeed.start();
}

void TScanSession::RemoveProbedNeighbours()
{
    if (m_neighbourIfIndex <= 0 || m_neighbourDone.empty() || m_sweptWaiting.empty())
        return;
    const int removed = RemoveLearnedNeighbours(m_neighbourIfIndex, m_neighbourDone);
    m_neighbourDone.clear();
    if (removed < 0) {
        m_neighbourIfIndex = 0;
        m_neighbourOwned.clear();
        return;
    }
    // Each deleted entry gives back the room its probe's start took.
    for (int n = 0; n < removed && !m_neighbourStarts.empty(); ++n)
        m_neighbourStarts.pop_front();
    qCDebug(lcScan, "neighbour entries of %d probed hosts deleted", removed);
}

void TScanSession::OnSweepFinished()
{
    TWideSweep *sweep = m_sweep.data();
    if (!sweep || sender() != sweep)
        return;
    m_sweepCounts = sweep->Counts();
    m_sweep = nullptr;
    sweep->deleteLater();
    qCDebug(lcScan, "sweep finished: %d found", m_sweepCounts.Found);
    if (m_scanInProgress && !m_resultsDone && m_resultsReceived == m_resultsExpected)
        AllRecordsIn();
}

void TScanSession::ReportProgress(const TScanProgress &report)
{
    if (report.Swept) {
        m_runSwept = true;
        m_sweepFinished = report.Phase != TScanProgress::TPhase::Sweep || report.Done >= report.Total;
    }
    emit progressReport(report);
}

bool TScanSession::Stop()
{
    if (!m_scanInProgress || m_arpRefresh || m_stop->load())
        return false;
    m_stop->store(true);
    m_lastRunStopped = true;
    if (TWideSweep *sweep = m_sweep.data())
        sweep->Stop();
    if (m_resultsDone) {
        // Every record is in; only the UPnP descriptions are awaited.
        m_upnpPending = false;
        QMetaObject::invokeMethod(this, &TScanSession::TryComplete, Qt::QueuedConnection);
        return true;
    }
    qCDebug(lcScan, "run stopped: %d of %d records in", m_resultsReceived, m_resultsExpected);
    // Only the records of probes already running are still awaited.
    m_probes.DropQueued();
    m_resultsExpected = m_resultsReceived + m_probes.Owed();
    m_stopGrace.start();
    if (m_resultsReceived == m_resultsExpected) {
        // Never from inside Stop(): the caller may still be drawing.
        QMetaObject::invokeMethod(this, [this] {
            if (m_scanInProgress && !m_resultsDone && m_resultsReceived == m_resultsExpected)
                AllRecordsIn();
        }, Qt::QueuedConnection);
    }
    return true;
}

void TScanSession::OnStopGraceOver()
{
    if (!m_scanInProgress || !m_stop->load())
        return;
    // Descriptions still being fetched are not waited for either.
    m_upnpPending = false;
    if (m_resultsDone) {
        TryComplete();
        return;
    }
    qCDebug(lcScan, "stopped run: %d probes abandoned", m_resultsExpected - m_resultsReceived);
    m_probes.AbandonRunning();
    m_resultsExpected = m_resultsReceived;
    AllRecordsIn();
}

QString TScanSession::RecordMac(const QString &ip) const
{
    // The PC has no entry for itself in its own ARP table.
    if (ip == m_pcIP)
        return FormatPcMac(m_pcMAC);
    const QString mac = m_arpMacs.value(ip.toCaseFolded());
    return mac.isEmpty() ? m_sweepMacs.value(ip) : mac;
}

void TScanSession::MergeSweptHostInfo(const THostInfo &info)
{
    const QString mac = RecordMac(info.IP);
    // Answered the sweep's ARP but nothing else: a row as the ARP harvest makes.
    if ((info.HostName.isEmpty() || info.HostName == info.IP) && m_sweepMacs.contains(info.IP)
        && FindHostRow(m_hostList, info.IP) < 0) {
        m_hostList.append(THostRow::Make(info.IP, QStringLiteral("no host name [ARP]"), false, mac, true));
        return;
    }
    MergeHostInfo(m_hostList, info, mac);
}

void TScanSession::MergeHeldRecords()
{
    // Every probe has ended: whatever they taught the ARP table is in it.
    TakeArpSnapshot(m_arpSnapshot);
    m_arpMacs = ArpMacsByAddress(m_arpSnapshot);
    for (const THostInfo &info : std::as_const(m_heldRecords))
        MergeSweptHostInfo(info);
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
    m_stopGrace.stop();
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
