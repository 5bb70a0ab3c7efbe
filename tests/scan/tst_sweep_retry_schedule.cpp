/*
 * Drives TRetrySchedule on a simulated clock and checks what it asks for and when. Simulate keeps
 * calling Next: Done ends the run, Wait moves the clock to Until, and a send is recorded, reported
 * through Sent, and answered through Found when the address's scripted round matches. Each send
 * costs one interval of clock time. The tests then check the number of rounds, the number of
 * sends, the first-pass order, the settle gap before any address is asked again, and that the run
 * ends one settle after the last send.
 */
#include "scan/retry_schedule.h"

#include <QtTest>

#include <map>

using TClock = TRetrySchedule::TClock;
using TStep = TRetrySchedule::TStep;
using std::chrono::milliseconds;

namespace {

// One recorded request: which address, in which round, at what simulated time.
struct TSend {
    quint32 Index;
    int Round;
    TClock::time_point At;
};

// What a run left behind: every send in order, the clock when Next said Done, and the schedule's
// own round count.
struct TRun {
    std::vector<TSend> Sends;
    TClock::time_point End;
    int Rounds = 0;
};

// Runs a schedule on a simulated clock: one send every `interval` while
// there is one to make; address i answers the request of round
// answers[i] (0: never) at once.
TRun Simulate(quint32 total, int maxRounds, milliseconds settle, milliseconds interval,
              const std::map<quint32, int> &answers)
{
    TRetrySchedule schedule(total, maxRounds, settle);
    TRun run;
    TClock::time_point now {};
    // The guard bounds the loop if the schedule never reports Done.
    for (int guard = 0; guard < 100000; ++guard) {
        const TStep step = schedule.Next(now);
        if (step.Kind == TStep::TKind::Done)
            break;
        if (step.Kind == TStep::TKind::Wait) {
            // A wait that does not move the clock forward would spin the loop, so the run aborts
            // instead.
            if (step.Until <= now)
                qFatal("a wait that ends before it starts");
            now = step.Until;
            continue;
        }
        run.Sends.push_back({step.Index, step.Round, now});
        schedule.Sent(step, now);
        const auto it = answers.find(step.Index);
        // An answer counts only in the round it is scripted for, so {5, 2} keeps address 5 silent
        // in round 1 and makes it answer its first retry.
        if (it != answers.end() && it->second == step.Round)
            schedule.Found(step.Index);
        // Waits jump straight to Until, but each send moves the clock on by exactly one interval.
        now += interval;
    }
    run.End = now;
    run.Rounds = schedule.Rounds();
    return run;
}

} // namespace

class TstSweepRetrySchedule : public QObject {
    Q_OBJECT
private slots:
    void retriesGoOnlyToTheSilentAndStop_data();
    void retriesGoOnlyToTheSilentAndStop();
    void aShortRunWaitsForItsAnswers();
    void anAddressNoSocketReachesIsNotAskedAgain();
};

void TstSweepRetrySchedule::retriesGoOnlyToTheSilentAndStop_data()
{
    QTest::addColumn<int>("maxRounds");
    QTest::addColumn<QList<int>>("answerAt"); // pairs: address, the round it answers
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("sends");

    QTest::newRow("nobody answers: two rounds") << 4 << QList<int>() << 2 << 2000;
    QTest::newRow("answers at once are not asked again")
        << 4 << QList<int> {0, 1, 10, 1, 999, 1} << 2 << 1000 + 997;
    QTest::newRow("a retry that finds somebody earns another round")
        << 4 << QList<int> {5, 2} << 3 << 1000 + 1000 + 999;
    QTest::newRow("no more rounds than allowed")
        << 4 << QList<int> {5, 2, 6, 3, 7, 4} << 4 << 1000 + 1000 + 999 + 998;
    QTest::newRow("two rounds at most") << 2 << QList<int> {5, 2} << 2 << 2000;
}

void TstSweepRetrySchedule::retriesGoOnlyToTheSilentAndStop()
{
    QFETCH(int, maxRounds);
    QFETCH(QList<int>, answerAt);
    QFETCH(int, rounds);
    QFETCH(int, sends);
    std::map<quint32, int> answers;
    // The list is read as pairs; an odd trailing value is ignored.
    for (int i = 0; i + 1 < answerAt.size(); i += 2)
        answers[quint32(answerAt[i])] = answerAt[i + 1];
    const milliseconds settle(700);
    const milliseconds interval(1);
    const TRun run = Simulate(1000, maxRounds, settle, interval, answers);

    QCOMPARE(run.Rounds, rounds);
    QCOMPARE(int(run.Sends.size()), sends);
    std::map<quint32, TSend> last;
    for (size_t i = 0; i < run.Sends.size(); ++i) {
        const TSend &s = run.Sends[i];
        // No pause between rounds: the pace never idles while anything is left.
        if (i > 0)
            QCOMPARE(s.At - run.Sends[i - 1].At, TClock::duration(interval));
        // Every address first in order, before any retry.
        if (i < 1000)
            QCOMPARE(s.Index, quint32(i));
        const auto it = last.find(s.Index);
        if (it == last.end()) {
            QCOMPARE(s.Round, 1);
        } else {
            QCOMPARE(s.Round, it->second.Round + 1);
            // A retry must come at least one settle after the same address's previous send.
            QVERIFY(s.At - it->second.At >= settle);
            // An address that answered is never asked again.
            const auto a = answers.find(s.Index);
            // A retry is allowed only if the address answers in a later round than the one it was
            // last asked in.
            QVERIFY(a == answers.end() || a->second > it->second.Round);
        }
        last[s.Index] = s;
    }
    // Only the last requests wait to settle.
    QCOMPARE(run.End, run.Sends.back().At + settle);
}

void TstSweepRetrySchedule::aShortRunWaitsForItsAnswers()
{
    const milliseconds settle(700);
    // Ten addresses at 1 ms each end the first pass at 9 ms, well before address 0 has settled.
    const TRun run = Simulate(10, 4, settle, milliseconds(1), {});
    QCOMPARE(int(run.Sends.size()), 20);
    QCOMPARE(run.Sends[10].Index, quint32(0));
    // Send 10 is address 0 again, exactly 700 ms after its first send, so the schedule waited
    // instead of retrying early.
    QCOMPARE(run.Sends[10].At, run.Sends[0].At + settle);
    QCOMPARE(run.End, run.Sends.back().At + settle);
}

void TstSweepRetrySchedule::anAddressNoSocketReachesIsNotAskedAgain()
{
    TRetrySchedule schedule(3, 4, milliseconds(700));
    TClock::time_point now {};
    std::vector<quint32> asked;
    for (int guard = 0; guard < 100; ++guard) {
        const TStep step = schedule.Next(now);
        if (step.Kind == TStep::TKind::Done)
            break;
        if (step.Kind == TStep::TKind::Wait) {
            now = step.Until;
            continue;
        }
        asked.push_back(step.Index);
        // Sent gets false for address 1, and the expected order shows the second round asks only 0
        // and 2.
        schedule.Sent(step, now, step.Index != 1);
        now += milliseconds(1);
    }
    QCOMPARE(asked, (std::vector<quint32> {0, 1, 2, 0, 2}));
}

QTEST_GUILESS_MAIN(TstSweepRetrySchedule)
#include "tst_sweep_retry_schedule.moc"
