// A whole /24 scanned from the window, inside the lab (scanner 198.18.0.10);
// with VV_WIDE_WINDOW=1 and inside the wide lab, a /16 instead (scripts/bench-wide).
#include "app/ui/main_window.h"
#include "widgets/zt_gauge.h"
#include "scan/ui/log_controller.h"
#include "memory/ui/memory_controller.h"
#include "support/find_widget.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

class LabMainWindow : public QObject {
    Q_OBJECT
private slots:
    void turboAutoScan();
    void wideSweepScan();
};

namespace {

// Counts the longest time the UI thread let a 20 ms timer wait.
struct TGapWatch {
    QElapsedTimer Clock;
    qint64 Last = 0;
    qint64 Longest = 0;
    QTimer Heartbeat;
    TGapWatch()
    {
        Heartbeat.setInterval(20);
        QObject::connect(&Heartbeat, &QTimer::timeout, [this] {
            const qint64 now = Clock.elapsed();
            Longest = qMax(Longest, now - Last);
            Last = now;
        });
    }
    void Start()
    {
        Heartbeat.start();
        Clock.start();
    }
};

// A first start after boot refreshes the ARP cache before a run may start.
bool WaitForArpRefresh(TForm1 &form, int timeoutMs)
{
    return QTest::qWaitFor([&form] {
        return !Child<TScanSession>(&form)->ScanInProgress() && W<QPushButton>(&form, "btnSCAN")->isEnabled();
    }, timeoutMs);
}

// One run started with START SCAN, the UI thread watched until the run and
// the device memory's marks are drawn.
class TWatchedRun {
public:
    explicit TWatchedRun(TForm1 &form)
        : m_done(Child<TScanSession>(&form), &TScanSession::completed)
        , m_memory(Child<TDeviceMemoryController>(&form))
        , m_marked(m_memory, &TDeviceMemoryController::marksShown)
    {
        m_gaps.Start();
        W<QPushButton>(&form, "btnSCAN")->click();
    }
    // False when the run or its marks did not come in time.
    bool Finish(int timeoutMs)
    {
        if (!m_done.wait(timeoutMs))
            return false;
        // The final drawing runs on completion, and again with the device
        // memory's marks: the clock keeps watching both.
        if (m_memory->Enabled() && m_marked.count() == 0 && !m_marked.wait(10000))
            return false;
        QTest::qWait(100);
        m_runMs = m_gaps.Clock.elapsed();
        m_gaps.Heartbeat.stop();
        return true;
    }
    qint64 RunMs() const { return m_runMs; }
    qint64 LongestGap() const { return m_gaps.Longest; }

private:
    TGapWatch m_gaps;
    QSignalSpy m_done;
    TDeviceMemoryController *m_memory;
    QSignalSpy m_marked;
    qint64 m_runMs = 0;
};

} // namespace

void LabMainWindow::turboAutoScan()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    W<QComboBox>(&form, "cbNetInterface")->setEditText(QStringLiteral("198.18.0.10"));
    QCOMPARE(Child<TScanSession>(&form)->SelectedLocalIP(), QStringLiteral("198.18.0.10"));
    W<QRadioButton>(&form, "rbTurboSpeed")->click();
    W<QLineEdit>(&form, "edIP")->clear();
    QVERIFY(WaitForArpRefresh(form, 30000));

    // A timer must keep ticking while the run goes on.
    TWatchedRun run(form);
    QCOMPARE(Child<TScanSession>(&form)->ResultsExpected(), 254);
    QVERIFY(run.Finish(60000));
    qInfo("run %lld ms, longest UI gap %lld ms", run.RunMs(), run.LongestGap());

    QCOMPARE(W<TZtGauge>(&form, "pbar")->maximum(), 254);
    QCOMPARE(W<TZtGauge>(&form, "pbar")->progress(), 254);
    const QString label = W<QLabel>(&form, "lbProgress")->text();
    QVERIFY2(label.startsWith(QStringLiteral("100%   (254/254)   0:00:")), qPrintable(label));
    QVERIFY(W<QPushButton>(&form, "btnSCAN")->isEnabled());
    QVERIFY(Child<TLogController>(&form)->LogMenuAttached());
    QVERIFY(!QApplication::overrideCursor());
    const QString log = W<QTextEdit>(&form, "MemoLog")->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("[HTTP]")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("198.18.0.20")), qPrintable(log));
    // One block per host line, numbered from 1.
    QTextDocument *doc = W<QTextEdit>(&form, "MemoLog")->document();
    // The device memory's line of devices not seen this time may close it.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.userState() == TDeviceMemoryController::NotSeenLineState && !b.next().isValid())
            continue;
        QCOMPARE(b.text().left(6), QStringLiteral("[%1] ").arg(b.blockNumber() + 1, 3, 10, QLatin1Char('0')));
    }
    QVERIFY(doc->blockCount() >= 5);
    QVERIFY2(run.LongestGap() < 300, qPrintable(QStringLiteral("UI stalled for %1 ms").arg(run.LongestGap())));
}

// The wide lab's /16 (1,280 live hosts) at the default speed: the sweep, the
// probes and the drawing of every row, with the UI thread's longest stall.
void LabMainWindow::wideSweepScan()
{
    if (qEnvironmentVariable("VV_WIDE_WINDOW") != QLatin1String("1"))
        QSKIP("the wide lab's /16 runs from scripts/bench-wide only (VV_WIDE_WINDOW=1)");
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    W<QComboBox>(&form, "cbNetInterface")->setEditText(QStringLiteral("10.1.255.10"));
    QCOMPARE(Child<TScanSession>(&form)->SelectedLocalIP(), QStringLiteral("10.1.255.10"));
    W<QLineEdit>(&form, "edIP")->setText(QStringLiteral("10.1.0.0/16"));
    QVERIFY(WaitForArpRefresh(form, 30000));

    TWatchedRun run(form);
    QVERIFY(run.Finish(180000));
    // Every host the sweep found is a row, named by its probe or not.
    const int hosts = Child<TScanSession>(&form)->ResultsReceived();
    qInfo("hosts %d (%d named), run %lld ms, longest UI gap %lld ms", hosts,
          Child<TScanSession>(&form)->HostsFound(), run.RunMs(), run.LongestGap());
    QVERIFY2(hosts >= 1280, qPrintable(QString::number(hosts)));
}

QTEST_MAIN(LabMainWindow)
#include "lab_main_window.moc"
