/*
 * Pins down the exact text of the progress displays: the percent label with elapsed time, the bare
 * elapsed clock, and the window label and console line for a run split into a sweep and probes.
 * Each check is a data table that feeds one formatting function, so a change in spacing, rounding
 * or wrap-around shows up as a single failing row.
 */
#include "scan/progress_text.h"

#include <QtTest>

class TstProgressText : public QObject {
    Q_OBJECT
private slots:
    void label_data();
    void label();
    void elapsed_data();
    void elapsed();
    void phased_data();
    void phased();
};

void TstProgressText::label_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("half of a /24") << 127 << 254 << 7u << " 50%   (127/254)   0:00:07";
    // 12.5, 37.5 and 62.5 show that exact halves round to the even neighbour, giving 12, 38 and
    // 62.
    QTest::newRow("12.5 to even") << 1 << 8 << 0u << " 12%   (1/8)   0:00:00";
    QTest::newRow("37.5 to even") << 3 << 8 << 0u << " 38%   (3/8)   0:00:00";
    QTest::newRow("62.5 to even") << 5 << 8 << 0u << " 62%   (5/8)   0:00:00";
    QTest::newRow("below half rounds down") << 1 << 3 << 0u << " 33%   (1/3)   0:00:00";
    QTest::newRow("above half rounds up") << 2 << 3 << 0u << " 67%   (2/3)   0:00:00";
    QTest::newRow("done") << 254 << 254 << 3725u << "100%   (254/254)   1:02:05";
    // A zero total shows 0% instead of dividing by zero.
    QTest::newRow("zero total") << 0 << 0 << 1u << "  0%   (0/0)   0:00:01";
    // A done count above the total is capped at 100%, while the counts are shown as given.
    QTest::newRow("refresh after a run: over 100") << 255 << 254 << 0u << "100%   (255/254)   0:00:00";
    // 86405 seconds shows as 0:00:05 because the clock is taken modulo one day.
    QTest::newRow("day wraps") << 1 << 1 << 86405u << "100%   (1/1)   0:00:05";
}

void TstProgressText::label()
{
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(quint32, seconds);
    QFETCH(QString, text);
    QCOMPARE(ProgressLabelText(done, total, seconds), text);
}

void TstProgressText::elapsed_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0u << "0:00:00";
    QTest::newRow("minute") << 61u << "0:01:01";
    // Hours are not padded with zeros and may take two digits.
    QTest::newRow("ten hours") << 36000u << "10:00:00";
    QTest::newRow("last second of the day") << 86399u << "23:59:59";
    QTest::newRow("a day wraps to 0") << 86400u << "0:00:00";
    QTest::newRow("day and 5 s") << 86405u << "0:00:05";
}

void TstProgressText::elapsed()
{
    QFETCH(quint32, seconds);
    QFETCH(QString, text);
    QCOMPARE(FormatElapsed(seconds), text);
}

// A run with a sweep: the window's label and the console's line.
void TstProgressText::phased_data()
{
    QTest::addColumn<bool>("sweep");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("hosts");
    QTest::addColumn<QString>("note");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("line");
    // Time left is elapsed × remaining / done: 10000 ms × 49152 / 16384 gives 30000 ms, shown as
    // 0:00:30.
    QTest::newRow("sweep, a quarter in 10 s")
        << true << 16384 << 65536 << 312 << QString() << qint64(10000)
        << "sweep  25%   (16384/65536)   0:00:10   hosts: 312"
        << "swept 16384/65536 addresses, 312 hosts found, about 0:00:30 left";
    QTest::newRow("sweep without the capability")
        << true << 1 << 3 << 0 << "slower: no raw socket" << qint64(1500)
        << "sweep  33%   (1/3)   0:00:01   hosts: 0   (slower: no raw socket)"
        << "swept 1/3 addresses, 0 hosts found, about 0:00:03 left (slower: no raw socket)";
    // With nothing done there is no rate, so the line leaves out the time left.
    QTest::newRow("probes, nothing in yet: no time left")
        << false << 0 << 40 << 40 << QString() << qint64(2000)
        << "probes   0%   (0/40)   0:00:02   hosts: 40"
        << "probed 0/40 hosts, 40 hosts found";
    QTest::newRow("probes done")
        << false << 40 << 40 << 38 << QString() << qint64(3600000)
        << "probes 100%   (40/40)   1:00:00   hosts: 38"
        << "probed 40/40 hosts, 38 hosts found, about 0:00:00 left";
    // 3003 ms × 1 / 3 is 1001 ms, which rounds up to 2 s; the label's 0:00:03 comes from cutting
    // 3003 ms down to whole seconds.
    QTest::newRow("left rounds up to the second")
        << false << 3 << 4 << 1 << QString() << qint64(3003)
        << "probes  75%   (3/4)   0:00:03   hosts: 1"
        << "probed 3/4 hosts, 1 hosts found, about 0:00:02 left";
}

void TstProgressText::phased()
{
    QFETCH(bool, sweep);
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, hosts);
    QFETCH(QString, note);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, label);
    QFETCH(QString, line);
    TScanProgress report;
    report.Phase = sweep ? TScanProgress::TPhase::Sweep : TScanProgress::TPhase::Probes;
    report.Swept = true;
    report.Done = done;
    report.Total = total;
    report.HostsFound = hosts;
    report.Note = note;
    // The label gets whole seconds cut down from the milliseconds, while the console line gets the
    // milliseconds for its estimate.
    QCOMPARE(PhasedProgressLabelText(report, quint32(elapsedMs / 1000)), label);
    QCOMPARE(ConsoleProgressLine(report, elapsedMs), line);
}

QTEST_GUILESS_MAIN(TstProgressText)
#include "tst_progress_text.moc"
