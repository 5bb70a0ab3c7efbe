#include "results/host_table.h"
#include "scan/scan_session.h"

#include <QDir>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>

// Loopback only: every target here is in 127.0.0.0/8, UPnP is always off.
class TstScanSession : public QObject {
    Q_OBJECT
private slots:
    void singleRun();
    void listRun();
    void secondStartRefused();
    void invalidTargetChangesNothing();
    void clearOnStart();
    void refresh();
    void probeThreadsThatCannotStart();
    void longListRunsInPortions();
    void sessionGoneDuringRun();
    void arpRefreshCountsAndDrops();
    void stopEndsRunWithHostsSoFar();
    void textThatIsNoAddress();

private:
    static void Setup(TScanSession &s, bool clearOnStart = false)
    {
        s.SetSelectedLocalIP("127.0.0.1");
        TScanOptions options;
        options.DisableUPnP = true;
        options.HidePhantomHostsARP = true;
        options.ClearOnScanStart = clearOnStart;
        s.SetOptions(options);
    }
};

// A loopback probe costs the 1 s ping at most plus refused connections.
static constexpr int kRunTimeoutMs = 60000;

static int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// "127.0.0.1,127.0.0.2,..." for `count` loopback addresses.
static QString LoopbackList(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("127.0.%1.%2").arg(i / 254).arg(1 + i % 254);
    return list.join(u',');
}

void TstScanSession::singleRun()
{
    TScanSession s;
    Setup(s);
    QSignalSpy completed(&s, &TScanSession::completed);
    QSignalSpy progress(&s, &TScanSession::progress);
    QSignalSpy elapsed(&s, &TScanSession::elapsed);

    QCOMPARE(s.Start("127.0.0.1", 1), TScanSession::TStartResult::Started);
    QVERIFY(s.ScanInProgress());
    QCOMPARE(s.LastScanMode(), ipsSingle);
    QCOMPARE(s.ScanBaseIP(), QStringLiteral("127.0.0."));
    QCOMPARE(s.ScanStart(), 1);
    QCOMPARE(s.ScanEnd(), 1);
    QCOMPARE(s.ResultsExpected(), 1);
    QVERIFY(s.TickerRunning());
    QVERIFY(!s.Vendors().MacVendorList().isEmpty());

    QVERIFY(completed.wait(kRunTimeoutMs));
    QCOMPARE(completed.count(), 1);
    QVERIFY(!s.ScanInProgress());
    QCOMPARE(s.ResultsReceived(), 1);
    QCOMPARE(s.ProgressDone(), 1);
    QCOMPARE(s.ProgressTotal(), 1);
    QCOMPARE(progress.last(), (QList<QVariant>{1, 1, 1, 1}));
    QCOMPARE(s.HostList().size(), 1);
    QVERIFY(s.HostList()[0].Text().startsWith("127.0.0.1\t"));
    QCOMPARE(s.HostList()[0].HostKey, 0x7F000001u);
    // The final time is the last elapsed value and the ticker is gone.
    QVERIFY(!elapsed.isEmpty());
    QCOMPARE(elapsed.last().at(0).value<quint32>(), s.LastElapsedSeconds());
    QVERIFY(!s.TickerRunning());

    // A record after completion is merged but completes nothing.
    s.HostInfoMessage({"late", "127.0.0.9", false});
    QCOMPARE(s.HostList().size(), 2);
    QTest::qWait(50);
    QCOMPARE(completed.count(), 1);

    s.FinishResults();
    const TComposedLog log = s.ComposeLog(false, false);
    QCOMPARE(log.Lines.size(), 2);
    QVERIFY(log.Lines[0].PlainText().startsWith("[001] 127.0.0.1       "));
}

void TstScanSession::listRun()
{
    TScanSession s;
    Setup(s);
    QSignalSpy completed(&s, &TScanSession::completed);
    QSignalSpy progress(&s, &TScanSession::progress);

    QCOMPARE(s.Start("127.0.0.1,127.0.0.2,127.0.0.1", 1), TScanSession::TStartResult::Started);
    QCOMPARE(s.LastScanMode(), ipsList);
    QCOMPARE(s.ResultsExpected(), 3);
    QCOMPARE(s.ProgressTotal(), 3);
    QCOMPARE(s.LastScanList(), (QStringList{"127.0.0.1", "127.0.0.2", "127.0.0.1"}));
    QCOMPARE(s.ScanStart(), 0);
    QCOMPARE(s.ScanEnd(), 0);

    QVERIFY(completed.wait(kRunTimeoutMs));
    QCOMPARE(s.ResultsReceived(), 3);
    QCOMPARE(s.ProgressDone(), 3);
    // One progress report at the start and one per record.
    QCOMPARE(progress.count(), 4);
    QCOMPARE(progress.last(), (QList<QVariant>{3, 3, 3, 3}));
    // The repeated address keeps one row; rows end sorted.
    QVERIFY(s.HostList().size() >= 1 && s.HostList().size() <= 2);
    QVERIFY(s.HostList()[0].Text().startsWith("127.0.0.1\t"));
    QTest::qWait(50);
    QCOMPARE(completed.count(), 1);
}

void TstScanSession::secondStartRefused()
{
    TScanSession s;
    Setup(s);
    QSignalSpy completed(&s, &TScanSession::completed);

    QCOMPARE(s.Start("127.0.0.1", 1), TScanSession::TStartResult::Started);
    const QDateTime started = s.ScanStartTime();
    const QStringList snapshot = s.ArpSnapshot();
    QCOMPARE(s.Start("", 1), TScanSession::TStartResult::RefusedBusy);
    QCOMPARE(s.Start("127.0.0.2,127.0.0.3", 1), TScanSession::TStartResult::RefusedBusy);
    QVERIFY(!s.RefreshIP("127.0.0.1"));
    QCOMPARE(s.LastScanMode(), ipsSingle);
    QCOMPARE(s.ResultsExpected(), 1);
    QCOMPARE(s.ProgressTotal(), 1);
    QCOMPARE(s.ScanStartTime(), started);

    QVERIFY(completed.wait(kRunTimeoutMs));
    QCOMPARE(s.ResultsReceived(), 1);
    QCOMPARE(s.HostList().size(), 1);
    QTest::qWait(1500); // nothing else of the refused starts arrives
    QCOMPARE(completed.count(), 1);
    QCOMPARE(s.ResultsReceived(), 1);
    QCOMPARE(s.HostList().size(), 1);
}

void TstScanSession::invalidTargetChangesNothing()
{
    TScanSession s;
    Setup(s, true);
    s.ReplaceHostList({THostRow("192.168.1.5\tnas\tFalse\t\tFalse", IpToHostKey("192.168.1.5"))});
    QSignalSpy completed(&s, &TScanSession::completed);
    QCOMPARE(s.Start("127.0.0.1,127.0.0.2", 1), TScanSession::TStartResult::Started);
    QVERIFY(completed.wait(kRunTimeoutMs));
    s.ReplaceHostList({THostRow("192.168.1.5\tnas\tFalse\t\tFalse", IpToHostKey("192.168.1.5"))});

    // What a completed run left behind.
    const QStringList snapshot = s.ArpSnapshot();
    const qsizetype vendors = s.Vendors().MacVendorList().size();
    const QString base = s.ScanBaseIP();
    const QDateTime started = s.ScanStartTime();

    for (const QString &bad : QStringList{"300.1.1.1", "abc", "127.0.0.1-", "1,2,x"}) {
        QCOMPARE(s.Start(bad, 1), TScanSession::TStartResult::InvalidTarget);
        QCOMPARE(s.LastScanMode(), ipsInvalid);
        QVERIFY(!s.ScanInProgress());
        QCOMPARE(s.HostList().size(), 1);
        QCOMPARE(s.ArpSnapshot(), snapshot);
        QCOMPARE(s.Vendors().MacVendorList().size(), vendors);
        QCOMPARE(s.ScanBaseIP(), base);
        QCOMPARE(s.ScanStartTime(), started);
        QCOMPARE(s.ResultsExpected(), 2);
        QCOMPARE(s.ResultsReceived(), 2);
        QCOMPARE(s.LastScanList(), (QStringList{"127.0.0.1", "127.0.0.2"}));
        QVERIFY(!s.TickerRunning());
    }
}

void TstScanSession::clearOnStart()
{
    TScanSession s;
    Setup(s, true);
    s.ReplaceHostList({THostRow("192.168.1.5\tnas\tFalse\t\tFalse", IpToHostKey("192.168.1.5"))});
    s.UPnP().UPnPDevices.append({"192.168.1.5", "n", "m", "x"});
    s.UPnP().UPnPResponses << TSSDPAnswer{"192.168.1.5", "http://192.168.1.5/d.xml"};
    QSignalSpy completed(&s, &TScanSession::completed);

    QCOMPARE(s.Start("127.0.0.1", 1), TScanSession::TStartResult::Started);
    QCOMPARE(FindHostRow(s.HostList(), "192.168.1.5"), -1);
    QVERIFY(s.UPnP().UPnPDevices.isEmpty());
    QVERIFY(s.UPnP().UPnPResponses.isEmpty());
    QVERIFY(completed.wait(kRunTimeoutMs));

    // Without the option the earlier rows stay.
    Setup(s, false);
    THostList rows = s.HostList();
    rows.append(THostRow("192.168.1.5\tnas\tFalse\t\tFalse", IpToHostKey("192.168.1.5")));
    s.ReplaceHostList(rows);
    QCOMPARE(s.Start("127.0.0.1", 1), TScanSession::TStartResult::Started);
    QVERIFY(completed.wait(kRunTimeoutMs));
    QVERIFY(FindHostRow(s.HostList(), "192.168.1.5") >= 0);
    QVERIFY(FindHostRow(s.HostList(), "127.0.0.1") >= 0);
}

void TstScanSession::refresh()
{
    TScanSession s;
    Setup(s);
    QSignalSpy completed(&s, &TScanSession::completed);
    QSignalSpy elapsed(&s, &TScanSession::elapsed);
    QCOMPARE(s.Start("127.0.0.1,127.0.0.2", 1), TScanSession::TStartResult::Started);
    QVERIFY(completed.wait(kRunTimeoutMs));
    QTest::qWait(1200); // a stopped ticker says nothing more
    const int ticks = elapsed.count();
    const QStringList snapshot = s.ArpSnapshot();

    QVERIFY(s.RefreshIP("127.0.0.1"));
    QVERIFY(s.ScanInProgress());
    QCOMPARE(s.ResultsExpected(), 1);
    QCOMPARE(s.ScanStart(), 1);
    QCOMPARE(s.ScanEnd(), 1);
    QVERIFY(completed.wait(kRunTimeoutMs));
    QCOMPARE(completed.count(), 2);
    QCOMPARE(s.ResultsReceived(), 1);
    // Refresh leaves the mode and the total alone; its record still counts.
    QCOMPARE(s.LastScanMode(), ipsList);
    QCOMPARE(s.ProgressTotal(), 2);
    QCOMPARE(s.ProgressDone(), 3);
    QCOMPARE(elapsed.count(), ticks);
    QCOMPARE(s.ArpSnapshot(), snapshot);
}

void TstScanSession::probeThreadsThatCannotStart()
{
    // With the address space nearly used up no probe thread can get its
    // stack: each address then counts as a silent host and the run ends.
    TScanSession s;
    Setup(s);
    QSignalSpy completed(&s, &TScanSession::completed);
    const long pages = sysconf(_SC_PAGESIZE);
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    const rlim_t used = rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(pages);
    rlimit saved {};
    QVERIFY(getrlimit(RLIMIT_AS, &saved) == 0);
    rlimit tight = saved;
    // Room for what a start reads (the ARP snapshot's buffer for up to 64 MB
    // takes 128 MB, the vendor table), not for 64 stacks of 8 MB.
    tight.rlim_cur = used + 160 * 1024 * 1024;
    QVERIFY(setrlimit(RLIMIT_AS, &tight) == 0);
    const auto started = s.Start(LoopbackList(64), 1);
    QVERIFY(setrlimit(RLIMIT_AS, &saved) == 0);
    QCOMPARE(started, TScanSession::TStartResult::Started);
    QCOMPARE(s.ResultsExpected(), 64);
    QVERIFY(completed.wait(kRunTimeoutMs));
    QCOMPARE(s.ResultsReceived(), 64);
    QVERIFY(!s.ScanInProgress());
}

void TstScanSession::longListRunsInPortions()
{
    // A list longer than a /24: the probes beyond the first 256 wait for a
    // place, and every address counts as expected from the start.
    TScanSession s;
    Setup(s);
    QSignalSpy completed(&s, &TScanSession::completed);
    const int before = ThreadCount();
    int most = before;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] { most = qMax(most, ThreadCount()); });
    sampler.start(10);
    QCOMPARE(s.Start(LoopbackList(300), 1), TScanSession::TStartResult::Started);
    most = qMax(most, ThreadCount());
    QCOMPARE(s.ResultsExpected(), 300);
    QCOMPARE(s.ProgressTotal(), 300);
    QVERIFY(completed.wait(kRunTimeoutMs));
    sampler.stop();
    QCOMPARE(s.ResultsReceived(), 300);
    QCOMPARE(completed.count(), 1);
    // 256 probes, the thread that starts them and the elapsed-time ticker,
    // and a few probes past their end whose system threads are still
    // leaving while their places are taken (without the cap: over 300).
    QVERIFY2(most - before <= 256 + 2 + 8, qPrintable(QStringLiteral("%1 threads").arg(most - before)));
    // The last probes and the ticker were still winding down when the run
    // completed; a program about to end can wait until every one is freed.
    QVERIFY(s.WaitForThreads(5000));
}

void TstScanSession::sessionGoneDuringRun()
{
    // The window may go at log-off in the middle of a run: the probes that
    // outlive their session deliver nowhere, end and free themselves.
    const int before = ThreadCount();
    {
        auto s = std::make_unique<TScanSession>();
        Setup(*s);
        QSignalSpy progress(s.get(), &TScanSession::progress);
        QCOMPARE(s->Start(LoopbackList(300), 1), TScanSession::TStartResult::Started);
        // Gone while records arrive, the rest still queued.
        QVERIFY(progress.wait(kRunTimeoutMs));
    }
    QTRY_VERIFY_WITH_TIMEOUT(ThreadCount() <= before, kRunTimeoutMs);
    // The next session works as usual.
    TScanSession s;
    Setup(s);
    QSignalSpy completed(&s, &TScanSession::completed);
    QCOMPARE(s.Start(QStringLiteral("127.0.0.1"), 1), TScanSession::TStartResult::Started);
    QVERIFY(completed.wait(kRunTimeoutMs));
}

// The refresh after the system started probes the whole /24 of the
// interface (here 127.0.0.0/24, all of which answers), counts every record
// and keeps none of them.
void TstScanSession::arpRefreshCountsAndDrops()
{
    TScanSession s;
    Setup(s);
    s.ReplaceHostList({THostRow("192.168.1.5\tnas\tFalse\t\tFalse", IpToHostKey("192.168.1.5"))});
    QSignalSpy refreshed(&s, &TScanSession::arpRefreshed);
    QSignalSpy completed(&s, &TScanSession::completed);
    QVERIFY(s.StartArpRefresh());
    QVERIFY(s.ScanInProgress());
    QVERIFY(s.ArpRefreshRunning());
    QCOMPARE(s.ResultsExpected(), 254);
    QCOMPARE(s.ScanBaseIP(), QStringLiteral("127.0.0."));
    QVERIFY(!s.StartArpRefresh());
    QCOMPARE(s.Start("127.0.0.1", 1), TScanSession::TStartResult::RefusedBusy);
    QVERIFY(refreshed.wait(kRunTimeoutMs));
    QCOMPARE(s.ResultsReceived(), 254);
    QVERIFY(!s.ScanInProgress());
    QVERIFY(!s.ArpRefreshRunning());
    QCOMPARE(s.HostList().size(), 1); // nothing merged
    QCOMPARE(completed.size(), 0);   // no drawing follows
}

// STOP: the queued probes are dropped, the running ones get a second, and
// the run completes with what came in; the next run is a normal one.
void TstScanSession::stopEndsRunWithHostsSoFar()
{
    TScanSession s;
    Setup(s);
    QVERIFY(!s.Stop()); // no run
    QSignalSpy completed(&s, &TScanSession::completed);
    QSignalSpy reports(&s, &TScanSession::progressReport);
    QCOMPARE(s.Start(LoopbackList(300), 1), TScanSession::TStartResult::Started);
    const std::shared_ptr<const std::atomic<bool>> flag = s.StopFlag();
    QVERIFY(!flag->load());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(s.Stop());
    QVERIFY(flag->load());
    QVERIFY(!s.Stop()); // stopping already
    QCOMPARE(completed.count(), 0); // never from inside Stop()
    QVERIFY(completed.wait(kRunTimeoutMs));
    // One second of grace, then the rest is abandoned (slack for a slow machine).
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(completed.count(), 1);
    QVERIFY(!s.ScanInProgress());
    QVERIFY(s.LastRunStopped());
    QVERIFY(s.ResultsReceived() < 300);
    QCOMPARE(s.ResultsExpected(), s.ResultsReceived());
    // Every record that came in was a loopback host, and is in the table.
    QCOMPARE(int(s.HostList().size()), s.HostsFound());
    for (const QList<QVariant> &args : std::as_const(reports))
        QCOMPARE(args.at(0).value<TScanProgress>().Phase, TScanProgress::TPhase::Probes);
    // Abandoned probes end on their own and free themselves.
    QVERIFY(s.WaitForThreads(kRunTimeoutMs));
    QTest::qWait(50);
    QCOMPARE(completed.count(), 1);

    QCOMPARE(s.Start(QStringLiteral("127.0.0.1,127.0.0.2"), 1), TScanSession::TStartResult::Started);
    QVERIFY(!s.StopFlag()->load());
    QVERIFY(completed.wait(kRunTimeoutMs));
    QVERIFY(!s.LastRunStopped());
    QCOMPARE(s.ResultsReceived(), 2);
}

// An address typed as the interface that is no IPv4 address reaches no host:
// every address of its run still yields its silent record, at once.
void TstScanSession::textThatIsNoAddress()
{
    TScanSession s;
    Setup(s);
    s.SetSelectedLocalIP("lan.net.x.5");
    QSignalSpy completed(&s, &TScanSession::completed);
    QCOMPARE(s.Start("", 1), TScanSession::TStartResult::Started);
    QCOMPARE(s.ScanBaseIP(), QStringLiteral("lan.net.x."));
    QVERIFY(completed.wait(5000));
    QCOMPARE(s.ResultsReceived(), 254);
    QCOMPARE(s.HostsFound(), 0);

    QVERIFY(s.RefreshIP("no.such.host.1"));
    QVERIFY(completed.wait(5000));
    QCOMPARE(s.ResultsReceived(), 1);
}

QTEST_GUILESS_MAIN(TstScanSession)
#include "tst_scan_session.moc"
