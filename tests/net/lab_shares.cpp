// Shared folders of the lab's hosts (tests/lab/README.md): .25 a Samba
// server, .26 with 445 closed, .27 accepting on 445 and never answering.
#include "net/share_browser.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

bool InLab()
{
    return QNetworkInterface::allAddresses().contains(QHostAddress(QStringLiteral("198.18.0.10")));
}

} // namespace

class LabShares : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!InLab())
            QSKIP("not inside the lab");
    }
    // Must succeed within 5000 ms, so no share attempt left over by the browse calls, such as
    // those abandoned against the silent host, outlives the test.
    void cleanupTestCase() { QVERIFY(WaitForShareAttempts(5000)); }

    // leastMs and mostMs bound the wall time of one BrowseShares call: for .26, three refusals
    // with two 300 ms pauses give at least 600 ms; for .27, the 6600 to 8500 ms window brackets
    // the expected 7.2 s.
    void hosts_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("leastMs");
        QTest::addColumn<int>("mostMs");
        // Found within the three attempts (a server busy at its first
        // connection may take a second one).
        QTest::newRow("Samba: disk and printer, hidden ones dropped")
            << "198.18.0.25" << QStringList {"--- Shares found: ---", "🗂️ Public", "🖨️ LabPrinter"} << 0 << 7000;
        // Refused at once, three times, 300 ms apart.
        QTest::newRow("445 closed") << "198.18.0.26" << QStringList {"--- No shares available or access denied ---"}
                                    << 600 << 2000;
        // Three attempts abandoned at their limit, 300 ms apart: about 7.2 s.
        QTest::newRow("445 silent") << "198.18.0.27" << QStringList {"--- No shares available or access denied ---"}
                                    << 6600 << 8500;
    }
    void hosts()
    {
        QFETCH(QString, ip);
        QFETCH(QStringList, lines);
        QFETCH(int, leastMs);
        QFETCH(int, mostMs);
        // Never set, so the call runs its whole attempt schedule and the measured time reflects
        // it.
        const std::atomic<bool> stop {false};
        QElapsedTimer t;
        t.start();
        const auto result = BrowseShares(ip, stop);
        const qint64 ms = t.elapsed();
        QVERIFY(result.has_value());
        // ShareListLines turns the status and entries into the display lines; tst_share_browser
        // checks that mapping case by case.
        QCOMPARE(ShareListLines(result->Status, result->Entries), lines);
        // The measured milliseconds go into the failure message so a timing miss shows its value.
        QVERIFY2(ms >= leastMs && ms <= mostMs, qPrintable(QString::number(ms)));
        qInfo("%s: %lld ms", qPrintable(ip), ms);
    }

    void stopDuringSilentHost()
    {
        // Created with new and never deleted here: the QPointer turning null shows the thread
        // ended and freed itself.
        auto *thread = new TShareBrowseThread(QStringLiteral("198.18.0.27"));
        QPointer<TShareBrowseThread> guard(thread);
        QSignalSpy reports(thread, &TShareBrowseThread::shareListReady);
        thread->start();
        QTest::qWait(2500); // inside the second attempt
        QElapsedTimer t;
        t.start();
        // From here the thread must end, be freed within 1000 ms and emit no shareListReady.
        thread->FStop = true;
        // QTRY polls for up to 2000 ms while running the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 2000);
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(reports.count(), 0);
    }

    // Exit code 0 when shares are listed and 1 when none are; 2, with nothing on standard output,
    // for an address out of range or for --shares combined with a scan option or --wake.
    void console_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::newRow("shares") << QStringList {"--shares", "198.18.0.25"} << 0
                                << QString::fromUtf8("--- Shares found: ---\n🗂️ Public\n🖨️ LabPrinter\n");
        QTest::newRow("nothing listed") << QStringList {"--shares", "198.18.0.26"} << 1
                                        << "--- No shares available or access denied ---\n";
        QTest::newRow("not an address") << QStringList {"--shares", "198.18.0.256"} << 2 << "";
        QTest::newRow("with a scan option") << QStringList {"--shares", "198.18.0.25", "--preset", "turbo"} << 2 << "";
        QTest::newRow("with --wake") << QStringList {"--shares", "198.18.0.25", "--wake", "00:11:22:33:44:55"} << 2 << "";
    }
    void console()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        // Built program located through VV_BINARY_DIR; the row is skipped rather than failed when
        // it is missing.
        const QString binary = qEnvironmentVariable("VV_BINARY_DIR") + QStringLiteral("/src/dovevezover");
        if (!QFileInfo(binary).isExecutable())
            QSKIP("dovevezover is not built (VV_BINARY_DIR)");
        QProcess p;
        p.start(binary, args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), exitCode);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), out);
    }
};

QTEST_GUILESS_MAIN(LabShares)
#include "lab_shares.moc"
