/*
 * Checks the ICMP echo helper against live hosts of a test lab, for each way of sending an echo.
 * It first checks which methods the machine offers, then pings single hosts and times each call.
 * Next it closes the unprivileged datagram socket through the kernel's ping group setting to see
 * Auto fall back. Last it pings a whole /24 from 254 threads at once. The hosts that answer must
 * match the lab's known list exactly, and every call must stay within fixed time bounds.
 */
#include "platform/icmp_echo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

using IcmpEcho::Method;
// Registered so QFETCH can carry the enum through the data tables.
Q_DECLARE_METATYPE(IcmpEcho::Method)

// Runs as the lab's scanner 198.18.0.10. Answering hosts: the lab's hosts
// except .70, which drops echo requests, plus the scanner itself.
namespace {

const QString kLocal = QStringLiteral("198.18.0.10");
const QString kRange = QStringLiteral("/proc/sys/net/ipv4/ping_group_range");
// Last octets of the hosts that answer; 10 is the scanner itself.
const QSet<int> kAnswering {1, 7, 10, 20, 25, 26, 27, 30, 40, 50, 60, 80, 90, 100, 110, 111, 120};

// A reply comes with the time it took; silence has none.
bool Replied(const IcmpEcho::TEchoResult &r) { return r.Replied && r.ReplyMs >= 0; }
bool Silent(const IcmpEcho::TEchoResult &r) { return !r.Replied && r.ReplyMs == -1; }

// Reads the kernel's group range for ICMP datagram sockets; returns empty if unreadable, which
// autoWithoutDatagramSocket treats as a failure.
QByteArray readRange()
{
    QFile f(kRange);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

bool writeRange(const QByteArray &value)
{
    QFile f(kRange);
    return f.open(QIODevice::WriteOnly) && f.write(value + '\n') > 0;
}

} // namespace

class LabIcmp : public QObject {
    Q_OBJECT

    static void methodRows()
    {
        QTest::addColumn<Method>("method");
        QTest::newRow("Auto") << Method::Auto;
        QTest::newRow("Datagram") << Method::Datagram;
        QTest::newRow("Raw") << Method::Raw;
        QTest::newRow("Command") << Method::Command;
    }

private slots:
    void initTestCase()
    {
        const QList<Method> ms = IcmpEcho::AvailableMethods();
        // The list must hold exactly these three, in this order.
        QCOMPARE(ms, (QList<Method> {Method::Datagram, Method::Raw, Method::Command}));
    }

    void singleHosts_data()
    {
        methodRows();
    }
    void singleHosts()
    {
        QFETCH(Method, method);
        const struct {
            const char *target;
            bool replies;
        } cases[] = {{"198.18.0.1", true}, {"198.18.0.70", false}, {"198.18.0.222", false}};
        for (const auto &c : cases) {
            QElapsedTimer t;
            t.start();
            const IcmpEcho::TEchoResult got = IcmpEcho::Ping(QString::fromLatin1(c.target), kLocal, 1, method);
            const qint64 ms = t.elapsed();
            QVERIFY2(c.replies ? Replied(got) : Silent(got), c.target);
            // The reported round trip can never exceed the wall time of the whole call.
            QVERIFY2(got.ReplyMs <= ms, c.target);
            QVERIFY2(ms <= 1500, qPrintable(QStringLiteral("%1 took %2 ms").arg(c.target).arg(ms)));
            // Silence must wait for the time-out, not give up early.
            if (!got.Replied)
                QVERIFY2(ms >= 900, qPrintable(QStringLiteral("%1 gave up after %2 ms").arg(c.target).arg(ms)));
        }
    }

    // Without the datagram socket, Auto goes on to the raw one.
    void autoWithoutDatagramSocket()
    {
        const QByteArray saved = readRange();
        QVERIFY(!saved.isEmpty());
        // A range whose low end is above its high end admits no group, so datagram echo sockets
        // can no longer be opened.
        QVERIFY(writeRange("1 0"));
        // Puts the saved range back when the test leaves, even through a failed QVERIFY, so later
        // tests get the datagram socket again.
        const auto restore = qScopeGuard([&] { writeRange(saved); });
        QCOMPARE(IcmpEcho::AvailableMethods(), (QList<Method> {Method::Raw, Method::Command}));
        QVERIFY(Replied(IcmpEcho::Ping(QStringLiteral("198.18.0.1"), kLocal, 1)));
        QVERIFY(Silent(IcmpEcho::Ping(QStringLiteral("198.18.0.70"), kLocal, 1)));
        // Forced onto the datagram method, even a live host now gets no answer.
        QVERIFY(Silent(IcmpEcho::Ping(QStringLiteral("198.18.0.1"), kLocal, 1, Method::Datagram)));
    }

    // A whole /24 at once, one thread per address as a scan does it: each
    // thread must see its own host's answer and nobody else's.
    void wholeSubnetConcurrently_data()
    {
        QTest::addColumn<Method>("method");
        QTest::newRow("Auto") << Method::Auto;
        QTest::newRow("Raw") << Method::Raw;
    }
    void wholeSubnetConcurrently()
    {
        QFETCH(Method, method);
        // 255 slots, so slot i holds the result for 198.18.0.i and slot 0 stays unused. Each
        // thread writes only its own slot, so no lock is needed.
        QVector<IcmpEcho::TEchoResult> results(255);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 1; i <= 254; ++i) {
            IcmpEcho::TEchoResult *slot = &results[i];
            threads.emplace_back(QThread::create([slot, i, method] {
                *slot = IcmpEcho::Ping(QStringLiteral("198.18.0.%1").arg(i), kLocal, 1, method);
            }));
        }
        // All threads exist before the clock starts, so the time covers starting them and the
        // pings, not their creation.
        QElapsedTimer t;
        t.start();
        for (auto &th : threads)
            th->start();
        for (auto &th : threads)
            QVERIFY(th->wait(10000));
        const qint64 ms = t.elapsed();

        QSet<int> answered;
        for (int i = 1; i <= 254; ++i) {
            if (Replied(results[i]))
                answered << i;
            else
                QVERIFY(Silent(results[i]));
        }
        QCOMPARE(answered, kAnswering);
        // One silent address alone takes at least 900 ms (see singleHosts), so 254 of them in turn
        // would take minutes; 2200 ms means they ran side by side.
        QVERIFY2(ms <= 2200, qPrintable(QStringLiteral("took %1 ms").arg(ms)));
    }
};

QTEST_GUILESS_MAIN(LabIcmp)
#include "lab_icmp.moc"
