#include "scan/send_pacer.h"

#include <QtTest>

#include <deque>

using TClock = TSendPacer::TClock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

class TstSendPacer : public QObject {
    Q_OBJECT
private slots:
    void neverAboveTheRate_data();
    void neverAboveTheRate();
    void waitSaysWhenTheNextTokenIsDue();
    void aBatchIsAboutTwoMilliseconds_data();
    void aBatchIsAboutTwoMilliseconds();
};

void TstSendPacer::neverAboveTheRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("wakeMicroseconds"); // how often the sender looks
    QTest::newRow("5000/s, every 1 ms") << 5000 << 1000;
    QTest::newRow("5000/s, late wake-ups (20 ms)") << 5000 << 20000;
    QTest::newRow("1000/s, every 100 us") << 1000 << 100;
    QTest::newRow("10/s, every 1 ms") << 10 << 1000;
}

void TstSendPacer::neverAboveTheRate()
{
    QFETCH(int, rate);
    QFETCH(int, wakeMicroseconds);
    const TClock::time_point start {};
    TSendPacer pacer(rate, start);
    // One simulated second: whatever the wake-ups, no more than the rate
    // (plus the one packet sent at once), and no 10 ms with more than its share.
    const int capacity = qMax(1, rate / 200);
    int sent = 0;
    std::deque<TClock::time_point> recent;
    for (int t = 0; t <= 1000000; t += wakeMicroseconds) {
        const TClock::time_point now = start + microseconds(t);
        while (pacer.Take(now)) {
            ++sent;
            recent.push_back(now);
        }
        while (!recent.empty() && now - recent.front() >= milliseconds(10))
            recent.pop_front();
        QVERIFY2(int(recent.size()) <= rate / 100 + capacity + 1,
                 qPrintable(QStringLiteral("%1 in 10 ms at %2 us").arg(recent.size()).arg(t)));
    }
    QVERIFY2(sent <= rate + 1, qPrintable(QString::number(sent)));
    // Late wake-ups lose at most the bucket's overflow, never half the rate.
    if (wakeMicroseconds <= 1000)
        QVERIFY2(sent >= rate * 95 / 100, qPrintable(QString::number(sent)));
}

void TstSendPacer::waitSaysWhenTheNextTokenIsDue()
{
    const TClock::time_point start {};
    TSendPacer pacer(1000, start);
    QVERIFY(pacer.Take(start));
    QVERIFY(!pacer.Take(start));
    const auto wait = pacer.Wait(start);
    QVERIFY(wait > microseconds(900) && wait <= microseconds(1001));
    QVERIFY(!pacer.Take(start + microseconds(500)));
    QVERIFY(pacer.Take(start + wait));
}

void TstSendPacer::aBatchIsAboutTwoMilliseconds_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("batch");
    QTest::newRow("5000/s") << 5000 << 10;
    QTest::newRow("1000/s") << 1000 << 2;
    QTest::newRow("100/s: one at a time") << 100 << 1;
    QTest::newRow("100000/s: no more than the bucket") << 100000 << 200;
}

void TstSendPacer::aBatchIsAboutTwoMilliseconds()
{
    QFETCH(int, rate);
    QFETCH(int, batch);
    const TClock::time_point start {};
    TSendPacer pacer(rate, start);
    QCOMPARE(pacer.Batch(), batch);
    while (pacer.Take(start)) {
    }
    // Woken when the batch is there, and the batch is then sent at once.
    const auto wait = pacer.WaitFor(batch, start);
    QVERIFY(wait >= std::chrono::nanoseconds(qint64(1e9 * (batch - 1) / rate)));
    int sent = 0;
    while (pacer.Take(start + wait))
        ++sent;
    QCOMPARE(sent, batch);
    // More than the bucket holds is never waited for.
    const auto most = pacer.WaitFor(1 << 20, start + wait);
    QVERIFY(most <= std::chrono::nanoseconds(qint64(1e9 * qMax(1, rate / 200) / rate) + 1));
}

QTEST_GUILESS_MAIN(TstSendPacer)
#include "tst_send_pacer.moc"
