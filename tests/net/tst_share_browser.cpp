/*
 * Tests share browsing without a network by handing BrowseShares and TShareBrowseThread a lister
 * lambda in place of ListSmbShares, with the short kQuick limits. lines checks how a status and
 * its entries become display lines; attempts, abandonedAttemptWritesNothingLater and
 * silentHostGivesUp check retries, filtering of names and time limits per attempt;
 * stopReportsNothing and threadReportsOnce check that the thread reports at most once and frees
 * itself. Tests that leave attempts behind end with WaitForShareAttempts. The last two tests call
 * the real ListSmbShares on a malformed address and on loopback.
 */
#include "net/share_browser.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Short limits keep the test quick; the lab runs the real ones.
const TShareTiming kQuick {300, 20, 30, 3};

// Builds a share from a UTF-8 name and a kind.
TSmbShare Share(const char *name, TSmbShareKind kind)
{
    return {QString::fromUtf8(name), kind};
}

} // namespace

// Needed so TSmbShare values can be carried in QTest data.
Q_DECLARE_METATYPE(TSmbShare)

class TstShareBrowser : public QObject {
    Q_OBJECT
private slots:
    void lines_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("lines");
        // Status 0: a header, then one line per entry with its "[Kind]" prefix turned into an
        // icon; an unknown kind keeps its whole text after the question-mark icon.
        QTest::newRow("found") << 0 << QStringList {"[Disk] Public", "[Printer] hp", "[Device] com1", "[IPC] pipe", "[Other] odd"}
                               << QStringList {"--- Shares found: ---", "🗂️ Public", "🖨️ hp", "🔌 com1", "📡 pipe", "❓ [Other] odd"};
        // Status 0 with no entries has its own line, distinct from status 1.
        QTest::newRow("found, empty list") << 0 << QStringList() << QStringList {"--- No shares found (empty list) ---"};
        // Status 1 ignores whatever entries come with it.
        QTest::newRow("unavailable") << 1 << QStringList {"[Disk] x"} << QStringList {"--- No shares available or access denied ---"};
        QTest::newRow("aborted") << 2 << QStringList() << QStringList {"--- Share scan aborted ---"};
        QTest::newRow("error") << 3 << QStringList() << QStringList {"--- Error while scanning shares ---"};
        // A status outside 0 to 3 gives no lines at all.
        QTest::newRow("unknown") << 7 << QStringList {"[Disk] x"} << QStringList();
    }
    void lines()
    {
        QFETCH(int, status);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, lines);
        QCOMPARE(ShareListLines(status, entries), lines);
    }

    void attempts_data()
    {
        QTest::addColumn<QList<TSmbShare>>("shares");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("calls");
        // Names ending in '$' and empty names are dropped; the rest become "[Kind] name" in their
        // order, after one call since it succeeded.
        QTest::newRow("hidden ones dropped")
            << QList<TSmbShare> {Share("C$", TSmbShareKind::Disk), Share("ADMIN$", TSmbShareKind::Disk),
                                 Share("IPC$", TSmbShareKind::Ipc), Share("Public", TSmbShareKind::Disk),
                                 Share("", TSmbShareKind::Disk), Share("hp", TSmbShareKind::Printer)}
            << true << 0 << QStringList {"[Disk] Public", "[Printer] hp"} << 1;
        // Nothing left after dropping gives status 1 even though the lister succeeded.
        QTest::newRow("only hidden shares") << QList<TSmbShare> {Share("IPC$", TSmbShareKind::Ipc)} << true << 1
                                            << QStringList() << 1;
        // A lister failing every time is called three times and yields status 1.
        QTest::newRow("refused three times") << QList<TSmbShare>() << false << 1 << QStringList() << 3;
        // Control characters become '?' and names are cut to 256 characters: 300 x's come out as
        // 256.
        QTest::newRow("names from the network are tamed")
            << QList<TSmbShare> {Share("a\tb\x01", TSmbShareKind::Device), {QString(300, u'x'), TSmbShareKind::Other}}
            << true << 0 << QStringList {"[Device] a?b?", "[Other] " + QString(256, u'x')} << 1;
    }
    void attempts()
    {
        QFETCH(QList<TSmbShare>, shares);
        QFETCH(bool, ok);
        QFETCH(int, status);
        QFETCH(QStringList, entries);
        QFETCH(int, calls);
        // Shared and atomic so every copy of the by-value lambda counts into one counter,
        // whichever thread calls it.
        auto count = std::make_shared<std::atomic<int>>(0);
        const std::atomic<bool> stop {false};
        const auto result = BrowseShares(
            "192.0.2.1", stop,
            [=](const QString &address, QList<TSmbShare> &out) {
                count->fetch_add(1);
                // The address must reach the lister unchanged.
                if (address != QLatin1String("192.0.2.1"))
                    return false;
                out = shares;
                return ok;
            },
            kQuick);
        QVERIFY(result.has_value());
        QCOMPARE(result->Status, status);
        QCOMPARE(result->Entries, entries);
        QCOMPARE(count->load(), calls);
        QVERIFY(WaitForShareAttempts(5000));
    }

    void abandonedAttemptWritesNothingLater()
    {
        // The first attempt hangs past its limit and then "succeeds"; the
        // second answers at once. Only the second's shares count, and the
        // late one changes nothing afterwards.
        auto calls = std::make_shared<std::atomic<int>>(0);
        const std::atomic<bool> stop {false};
        const auto result = BrowseShares(
            "192.0.2.2", stop,
            [=](const QString &, QList<TSmbShare> &out) {
                // Only the first call sleeps 700 ms, past kQuick's limit, before reporting LATE.
                if (calls->fetch_add(1) == 0) {
                    QThread::msleep(700);
                    out = {Share("LATE", TSmbShareKind::Disk)};
                    return true;
                }
                out = {Share("Public", TSmbShareKind::Disk)};
                return true;
            },
            kQuick);
        QVERIFY(result.has_value());
        QCOMPARE(result->Entries, QStringList {"[Disk] Public"});
        // Waiting lets the abandoned first call finish; the entries compared next must still hold
        // only the second call's share.
        QVERIFY(WaitForShareAttempts(5000));
        QCOMPARE(result->Entries, QStringList {"[Disk] Public"});
        // Exactly two calls: the late success starts no further attempt.
        QCOMPARE(calls->load(), 2);
    }

    void silentHostGivesUp()
    {
        const std::atomic<bool> stop {false};
        QElapsedTimer t;
        t.start();
        const auto result = BrowseShares(
            "192.0.2.3", stop,
            [](const QString &, QList<TSmbShare> &) {
                // Every call hangs 1500 ms; finishing under 3000 ms shows each attempt was
                // abandoned at its limit rather than waited out, which would take at least 4500
                // ms.
                QThread::msleep(1500);
                return false;
            },
            kQuick);
        QVERIFY(result.has_value());
        QCOMPARE(result->Status, 1);
        // Three limits and two pauses, not three whole hangs.
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(WaitForShareAttempts(5000));
    }

    void stopReportsNothing()
    {
        auto *thread = new TShareBrowseThread(
            "192.0.2.4",
            [](const QString &, QList<TSmbShare> &) {
                QThread::msleep(400);
                return false;
            },
            kQuick);
        QPointer<TShareBrowseThread> guard(thread);
        QSignalSpy reports(thread, &TShareBrowseThread::shareListReady);
        thread->start();
        // 50 ms in, the first 400 ms call is still running when the stop flag is set.
        QTest::qWait(50);
        thread->FStop = true;
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000); // ended and freed itself
        QCOMPARE(reports.count(), 0);
        QVERIFY(WaitForShareAttempts(5000));
    }

    void threadReportsOnce()
    {
        auto *thread = new TShareBrowseThread(
            "192.0.2.5",
            [](const QString &, QList<TSmbShare> &out) {
                out = {Share("Public", TSmbShareKind::Disk)};
                return true;
            },
            kQuick);
        QPointer<TShareBrowseThread> guard(thread);
        QSignalSpy reports(thread, &TShareBrowseThread::shareListReady);
        thread->start();
        QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 1, 5000);
        // The signal carries the status first, then the entries list.
        QCOMPARE(reports.at(0).at(0).toInt(), 0);
        QCOMPARE(reports.at(0).at(1).toStringList(), QStringList {"[Disk] Public"});
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
    }

    void realLibraryRefusesBadAddress()
    {
        // Nothing but a dotted address reaches the library's URL.
        QList<TSmbShare> shares;
        // A path or an '@' in the address is rejected, and shares stays empty.
        QVERIFY(!ListSmbShares(QStringLiteral("127.0.0.1/IPC$"), 500, shares));
        QVERIFY(!ListSmbShares(QStringLiteral("host@example"), 500, shares));
        QVERIFY(shares.isEmpty());
    }

    void realLibraryClosedPort()
    {
        // Loopback holds no SMB server: refused at once, nothing listed.
        QList<TSmbShare> shares;
        QElapsedTimer t;
        t.start();
        // With a 2000 ms limit, the refusal must come within 5000 ms.
        QVERIFY(!ListSmbShares(QStringLiteral("127.0.0.1"), 2000, shares));
        QVERIFY(shares.isEmpty());
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TstShareBrowser)
#include "tst_share_browser.moc"
