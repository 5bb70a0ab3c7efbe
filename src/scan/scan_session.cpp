#include "scan/scan_session.h"

#include "base/ipv4.h"
#include "results/arp_harvest.h"
#include "scan/probe_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

TScanSession::TScanSession(QObject *parent)
    : QObject(parent)
    , FullScanEnabled(std::make_shared<std::atomic<bool>>(false))
{
    connect(&UPnP, &TUPnPDiscovery::finished, this, &TScanSession::OnUPnPFinished);
}

TScanSession::~TScanSession()
{
    if (TElapsedTimeThread *t = ElapsedTicker.data()) {
        t->Stop();
        t->wait();
        delete t;
    }
}

void TScanSession::ClearTable()
{
    HostList.clear();
    UPnP.clear();
}

TScanSession::TStartResult TScanSession::Start(const QString &targetText, int pingTimeout)
{
    // A second start would reset the counters under the running probes and
    // let their late records complete the wrong run.
    if (ScanInProgress)
        return TStartResult::RefusedBusy;

    TScanInput in;
    ParseScanInput(targetText, in, SelectedLocalIP);
    LastScanMode = in.ipScanMode;
    if (in.ipScanMode == ipsInvalid)
        return TStartResult::InvalidTarget;
    ScanInput = in;

    if (ClearOnScanStart)
        ClearTable();

    // The snapshot must be taken before any probe starts (the merge reads it).
    TakeArpSnapshot(ArpSnapshot);
    MacVendorList.LoadEmbedded();

    ResultsReceived = 0;
    ScanInProgress = true;
    iPingTimeout = pingTimeout;
    m_resultsDone = false;
    m_upnpPending = !DisableUPnP;
    m_starting = true;

    switch (in.ipScanMode) {
    case ipsAuto:
    case ipsRange: {
        if (in.ipScanMode == ipsAuto) {
            const TBaseNetwork net = DetectBaseNetwork(SelectedLocalIP);
            ScanBaseIP = net.ScanBaseIP;
            ScanStart = net.ScanStart;
            ScanEnd = net.ScanEnd;
        } else {
            ScanStart = in.IPstart;
            ScanEnd = in.IPend;
            ScanBaseIP = in.singleIP;
        }
        ResultsExpected = ScanEnd - ScanStart + 1;
        ScanStartTime = QDateTime::currentDateTime();
        ProgressDone = 0;
        ProgressTotal = ResultsExpected;
        emit progress(ResultsReceived, ResultsExpected, ProgressDone, ProgressTotal);
        StartTicker();
        for (int i = ScanStart; i <= ScanEnd; ++i) {
            StartProbe(ScanBaseIP + QString::number(i), iPingTimeout);
            QCoreApplication::processEvents();
        }
        break;
    }
    case ipsSingle: {
        ScanBaseIP = IpPrefix3(in.singleIP);
        bool ok = false;
        const int last = in.singleIP.mid(in.singleIP.lastIndexOf(u'.') + 1).toInt(&ok);
        ScanStart = ScanEnd = ok ? last : 1;
        ResultsExpected = 1;
        ProgressDone = 0;
        ProgressTotal = 1;
        ScanStartTime = QDateTime::currentDateTime();
        emit progress(ResultsReceived, ResultsExpected, ProgressDone, ProgressTotal);
        StartTicker();
        StartProbe(in.singleIP, iPingTimeout);
        break;
    }
    case ipsList: {
        LastScanList = in.IPlist;
        ScanStart = ScanEnd = 0;
        ScanBaseIP = in.singleIP;
        ResultsExpected = ProgressTotal = int(in.IPlist.size());
        ProgressDone = 0;
        ScanStartTime = QDateTime::currentDateTime();
        emit progress(ResultsReceived, ResultsExpected, ProgressDone, ProgressTotal);
        StartTicker();
        for (const QString &addr : in.IPlist)
            StartProbe(addr, iPingTimeout);
        QCoreApplication::processEvents();
        break;
    }
    case ipsInvalid:
        break;
    }

    if (!DisableUPnP) {
        SSDPDiscover(GetPrimaryLocalIP(SelectedLocalIP), UPnP.UPnPResponses, 100);
        UPnP.ProcessUPnPResponses(); // finished() follows from the event loop
    }

    m_starting = false;
    if (m_resultsDone)
        QMetaObject::invokeMethod(this, &TScanSession::TryComplete, Qt::QueuedConnection);
    return TStartResult::Started;
}

bool TScanSession::RefreshIP(const QString &ip)
{
    if (ScanInProgress)
        return false;
    ResultsReceived = 0;
    ScanInProgress = true;
    ScanStart = ScanEnd = 1;
    ResultsExpected = 1;
    m_resultsDone = false;
    m_upnpPending = false;
    StartProbe(ip, 1);
    return true;
}

void TScanSession::StartProbe(const QString &address, int pingTimeout)
{
    TResolveHostThread *t = TResolveHostThread::CreateSingle(
        address, SelectedLocalIP, true, this,
        [this](const THostInfo &info) { HostInfoMessage(info); }, FullScanEnabled);
    t->FPingTimeout = pingTimeout;
    t->start();
}

void TScanSession::StartTicker()
{
    StopTicker();
    auto *t = new TElapsedTimeThread(ScanStartTime);
    // Ticks still queued from a stopped ticker are dropped.
    connect(t, &TElapsedTimeThread::tick, this, [this, t](quint32 seconds) {
        if (ElapsedTicker.data() == t)
            emit elapsed(seconds);
    }, Qt::QueuedConnection);
    ElapsedTicker = t;
    t->start();
}

void TScanSession::StopTicker()
{
    if (TElapsedTimeThread *t = ElapsedTicker.data())
        t->Stop(); // it ends within a second and frees itself
    ElapsedTicker = nullptr;
}

void TScanSession::HostInfoMessage(const THostInfo &info)
{
    // The PC has no entry for itself in its own ARP table.
    const QString mac = info.IP == pcIP ? FormatPcMac(pcMAC) : LookupArpMac(ArpSnapshot, info.IP);
    MergeHostInfo(HostList, info, mac);

    ++ResultsReceived;
    ++ProgressDone;
    emit progress(ResultsReceived, ResultsExpected, ProgressDone, ProgressTotal);

    // Equality, so a run completes once even if records came late.
    if (ScanInProgress && ResultsReceived == ResultsExpected) {
        SortHostList(HostList);
        m_resultsDone = true;
        TryComplete();
    }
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
    if (!ScanInProgress || !m_resultsDone || m_upnpPending || m_starting)
        return;
    m_resultsDone = false;
    ScanInProgress = false;
    // State first, signals last: a handler may well start the next run.
    if (ElapsedTicker) {
        const qint64 ms = ScanStartTime.msecsTo(QDateTime::currentDateTime());
        LastElapsedSeconds = quint32(qMax<qint64>(0, (ms + 500) / 1000));
        StopTicker();
        emit elapsed(LastElapsedSeconds);
    }
    emit completed();
}

void TScanSession::PrepareRender()
{
    if (LastScanMode == ipsAuto && !HidePhantomHostsARP) {
        HarvestArpHosts(HostList, SelectedLocalIP);
        SortHostList(HostList);
    }
    for (THostRow &row : HostList)
        row = MergeUPnPInfo(row, UPnP.UPnPDevices, MacVendorList);
}

TComposedLog TScanSession::Compose(const TRenderOptions &options)
{
    return ComposeHostLog(HostList, MacVendorList, options);
}

TRenderOptions TScanSession::RenderOptions(bool showMacs, bool hideRandomized) const
{
    TRenderOptions o;
    o.showMacs = showMacs;
    o.hideRandomized = hideRandomized;
    o.pcIP = pcIP;
    o.pcMAC = pcMAC;
    return o;
}
