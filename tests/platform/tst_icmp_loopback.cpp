#include "platform/icmp_echo.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

using IcmpEcho::Method;
Q_DECLARE_METATYPE(IcmpEcho::Method)

namespace {

// A reply comes with the time it took; silence has none.
bool Replied(const IcmpEcho::TEchoResult &r) { return r.Replied && r.ReplyMs >= 0; }
bool Silent(const IcmpEcho::TEchoResult &r) { return !r.Replied && r.ReplyMs == -1; }

} // namespace

// Only loopback is ever pinged here.
class TestIcmpLoopback : public QObject {
    Q_OBJECT

private:
    static const char *name(Method m)
    {
        switch (m) {
        case Method::Auto: return "Auto";
        case Method::Datagram: return "Datagram";
        case Method::Raw: return "Raw";
        case Method::Command: return "Command";
        }
        return "?";
    }

    void methodRows()
    {
        QTest::addColumn<Method>("method");
        QTest::newRow("Auto") << Method::Auto;
        for (Method m : IcmpEcho::AvailableMethods())
            QTest::newRow(name(m)) << m;
    }

    // Loads an nftables ruleset into this test's own network namespace.
    static bool Nft(const QByteArray &rules)
    {
        QProcess p;
        p.start(QStringLiteral("nft"), {QStringLiteral("-f"), QStringLiteral("-")});
        if (!p.waitForStarted(5000))
            return false;
        p.write(rules);
        p.closeWriteChannel();
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private slots:
    void availableMethodsInOrder()
    {
        const QList<Method> ms = IcmpEcho::AvailableMethods();
        QVERIFY2(!ms.isEmpty(), "no way to send an ICMP echo in this environment");
        QVERIFY(!ms.contains(Method::Auto));
        QList<Method> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(ms, sorted);
    }

    void loopbackAnswers_data() { methodRows(); }
    void loopbackAnswers()
    {
        QFETCH(Method, method);
        QElapsedTimer t;
        t.start();
        QVERIFY(Replied(IcmpEcho::Ping(QStringLiteral("127.0.0.1"), QString(), 1, method)));
        QVERIFY(Replied(IcmpEcho::Ping(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), 1, method)));
        // A bind address that is no address of ours (a subnet from the
        // selector) must not make the host look silent.
        QVERIFY(Replied(IcmpEcho::Ping(QStringLiteral("127.0.0.1"), QStringLiteral("203.0.113.0"), 1, method)));
        // Leading zeros are decimal, as the scan target was checked.
        QVERIFY(Replied(IcmpEcho::Ping(QStringLiteral("127.000.000.001"), QString(), 1, method)));
        QVERIFY(t.elapsed() < 3000);
    }

    // On a lossy link one lost echo must not make a live host look silent:
    // within the same time-out the echo is repeated and any reply counts.
    void lostEchoesAreRepeated_data() { methodRows(); }
    void lostEchoesAreRepeated()
    {
        QFETCH(Method, method);
        // Three of every four echo requests to 127.0.0.3 are lost on arrival.
        if (!Nft("table ip echoloss {\n"
                 "  chain input {\n"
                 "    type filter hook input priority 0; policy accept;\n"
                 "    ip daddr 127.0.0.3 icmp type echo-request numgen inc mod 4 != 3 drop\n"
                 "  }\n"
                 "}\n"))
            QSKIP("nftables cannot be used in this test's network namespace");
        const auto remove = qScopeGuard([] { Nft("delete table ip echoloss\n"); });
        QElapsedTimer t;
        t.start();
        QVERIFY(Replied(IcmpEcho::Ping(QStringLiteral("127.0.0.3"), QString(), 1, method)));
        QVERIFY2(t.elapsed() < 1300, qPrintable(QString::number(t.elapsed())));
    }

    void invalidTargetIsEmpty_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<QString>("target");
        const QStringList bad {QString(), QStringLiteral("   "), QStringLiteral("127.0.0"),
                               QStringLiteral("127.0.0.256"), QStringLiteral("localhost"),
                               QStringLiteral("127.0.0.1; true"), QStringLiteral("-c 1")};
        for (Method m : {Method::Auto, Method::Datagram, Method::Raw, Method::Command})
            for (const QString &b : bad)
                QTest::addRow("%s '%s'", name(m), qPrintable(b)) << m << b;
    }
    void invalidTargetIsEmpty()
    {
        QFETCH(Method, method);
        QFETCH(QString, target);
        QElapsedTimer t;
        t.start();
        QVERIFY(Silent(IcmpEcho::Ping(target, QString(), 1, method)));
        QVERIFY(t.elapsed() < 500);
    }

    // Every thread must see its own answer only; with a raw socket each one
    // receives all the replies of the others too.
    void concurrentLoopbackPings_data() { methodRows(); }
    void concurrentLoopbackPings()
    {
        QFETCH(Method, method);
        const int n = method == Method::Command ? 16 : 64;
        std::atomic<int> ok {0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < n; ++i) {
            const QString target = QStringLiteral("127.0.0.%1").arg(1 + i % 8);
            threads.emplace_back(QThread::create([&ok, target, method] {
                if (IcmpEcho::Ping(target, QString(), 2, method).Replied)
                    ++ok;
            }));
        }
        QElapsedTimer t;
        t.start();
        for (auto &th : threads)
            th->start();
        for (auto &th : threads)
            QVERIFY(th->wait(10000));
        QCOMPARE(ok.load(), n);
        QVERIFY(t.elapsed() < 4000);
    }
};

QTEST_GUILESS_MAIN(TestIcmpLoopback)
#include "tst_icmp_loopback.moc"
