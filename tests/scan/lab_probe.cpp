#include "scan/probe_thread.h"

#include "base/ipv4.h"

#include <QElapsedTimer>
#include <QHash>
#include <QNetworkInterface>
#include <QtTest>

#include <atomic>
#include <memory>

// Runs as the lab's scanner 198.18.0.10 (tests/lab/README.md lists the hosts).
namespace {

const QString kLocal = QStringLiteral("198.18.0.10");
const QString kNet = QStringLiteral("198.18.0.");
constexpr int kTurbo = 1;

struct Expected {
    int host;
    const char *name;      // without "Full scan"
    const char *fullName;  // with it
    bool isHA;
};

// .20 is "nas" in the hosts file: three letters count as a poor name, so the
// web server's product stands in for it.
const Expected kHosts[] = {
    {1, "lighttpd [HTTP]", "lighttpd [HTTP]", false},
    {7, "198.18.0.7 AS_HOST", "198.18.0.7 AS_HOST", false},
    {20, "nginx [HTTP]", "nginx [HTTP]", false},
    {25, "FILESRV", "FILESRV", false}, // Samba: named by NetBIOS alone
    {26, "198.18.0.26 AS_HOST", "198.18.0.26 AS_HOST", false},
    {27, "198.18.0.27 AS_HOST", "198.18.0.27 AS_HOST", false}, // 445 accepts, never sends
    {30, "http device [HTTP]", "http device [HTTP]", false},
    {40, "Apache [HTTP]", "Apache [HTTP]", false},
    {50, "homeassistant", "homeassistant", true},
    {60, "kitchen-speaker.local", "kitchen-speaker.local", false},
    {70, "", "", false}, // drops echo requests and has no name
    {80, "198.18.0.80 AS_HOST", "198.18.0.80 AS_HOST", false},
    {90, "198.18.0.90 AS_HOST", "198.18.0.90 AS_HOST", false},
    {100, "198.18.0.100 AS_HOST", "198.18.0.100 AS_HOST", false}, // port 80 accepts, never sends
    {110, "198.18.0.110 AS_HOST", "198.18.0.110 AS_HOST", false}, // hostile UPnP devices
    {111, "198.18.0.111 AS_HOST", "198.18.0.111 AS_HOST", false},
    {120, "198.18.0.120 AS_HOST", "198.18.0.120 AS_HOST", false}, // HTTPS only
};

bool InLab()
{
    return QNetworkInterface::allAddresses().contains(QHostAddress(kLocal));
}

} // namespace

class LabProbe : public QObject {
    Q_OBJECT

    QList<THostInfo> m_records;
    int m_threadsGone = 0;
    int m_threadsStarted = 0;

    // Starts one probe that delivers into m_records on this (the main) thread.
    TResolveHostThread *Start(const QString &address, bool fullScan,
                              std::shared_ptr<TProbeRelay> relay = nullptr)
    {
        auto flag = std::make_shared<std::atomic<bool>>(fullScan);
        if (!relay)
            relay = Relay();
        quint32 value = 0;
        if (!IPv4Value(address, value))
            qFatal("not an address: %s", qPrintable(address));
        auto *t = TResolveHostThread::CreateSingle(value, kLocal, true, relay, flag);
        t->FPingTimeout = kTurbo;
        connect(t, &QObject::destroyed, this, [this] { ++m_threadsGone; });
        t->start();
        ++m_threadsStarted;
        return t;
    }

    std::shared_ptr<TProbeRelay> Relay()
    {
        return TProbeRelay::Create([this](const THostInfo &info) {
            QVERIFY(QThread::currentThread() == thread());
            m_records.append(info);
        });
    }

private slots:
    void initTestCase()
    {
        if (!InLab())
            QSKIP("not the lab's scanner namespace: the probes must not leave the lab");
    }

    void init()
    {
        m_records.clear();
        m_threadsGone = 0;
        m_threadsStarted = 0;
    }

    // A probe frees itself a little after its record arrives; the next case
    // must not count it.
    void cleanup()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_threadsGone, m_threadsStarted, 20000);
    }

    void probeHost_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fullScan");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isHA");
        for (const bool full : {false, true}) {
            for (const Expected &e : kHosts) {
                const QString address = kNet + QString::number(e.host);
                QTest::addRow("%s%s", qPrintable(address), full ? " full" : "")
                    << address << full << QString::fromUtf8(full ? e.fullName : e.name) << e.isHA;
            }
            QTest::addRow("198.18.0.222 unused%s", full ? " full" : "")
                << kNet + QStringLiteral("222") << full << QString() << false;
        }
    }

    void probeHost()
    {
        QFETCH(QString, address);
        QFETCH(bool, fullScan);
        QFETCH(QString, name);
        QFETCH(bool, isHA);
        QElapsedTimer t;
        t.start();
        Start(address, fullScan);
        QTRY_COMPARE_WITH_TIMEOUT(m_records.size(), 1, 30000);
        const qint64 ms = t.elapsed();
        QCOMPARE(m_records[0].IP, address);
        QCOMPARE(m_records[0].HostName, name);
        QCOMPARE(m_records[0].IsHA, isHA);
        QTRY_COMPARE_WITH_TIMEOUT(m_threadsGone, 1, 5000); // frees itself
        QCOMPARE(m_records.size(), 1);
        qInfo("%s%s: %lld ms", qPrintable(address), fullScan ? " (full scan)" : "", ms);
    }

    // A silent address costs one ping time-out plus the status polling; with
    // "Full scan" the name lookups (system, then 2 mDNS attempts) come first.
    void silentAddressCost_data()
    {
        QTest::addColumn<bool>("fullScan");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::newRow("plain") << false << 1000 + 450 << 1000 + 450 + 300;
        QTest::newRow("full scan") << true << 1000 + 450 + 2400 << 1000 + 450 + 2400 + 600;
    }

    void silentAddressCost()
    {
        QFETCH(bool, fullScan);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        QElapsedTimer t;
        t.start();
        Start(kNet + QStringLiteral("222"), fullScan);
        QTRY_COMPARE_WITH_TIMEOUT(m_records.size(), 1, 20000);
        const qint64 ms = t.elapsed();
        qInfo("silent address: %lld ms", ms);
        QVERIFY2(ms >= minMs - 50 && ms <= maxMs, qPrintable(QString::number(ms)));
        // Gone before the next test counts its own threads.
        QTRY_COMPARE_WITH_TIMEOUT(m_threadsGone, 1, 5000);
    }

    // An owner that is gone before the record is ready: the record is
    // dropped and the thread still ends and frees itself.
    void receiverGone()
    {
        auto relay = Relay();
        Start(kNet + QStringLiteral("7"), false, relay);
        relay->Detach();
        relay.reset();
        QTRY_COMPARE_WITH_TIMEOUT(m_threadsGone, 1, 20000);
        QVERIFY(m_records.isEmpty());
    }

    // The whole /24 at once, as an automatic run starts it.
    void wholeNetworkAtOnce()
    {
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= 254; ++i)
            Start(kNet + QString::number(i), false);
        QTRY_COMPARE_WITH_TIMEOUT(m_records.size(), 254, 60000);
        const qint64 ms = t.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(m_threadsGone, 254, 10000);
        QCOMPARE(m_records.size(), 254);

        QHash<QString, THostInfo> byIP;
        for (const THostInfo &r : std::as_const(m_records)) {
            QVERIFY2(!byIP.contains(r.IP), qPrintable(r.IP));
            byIP.insert(r.IP, r);
        }
        QHash<QString, Expected> expected;
        for (const Expected &e : kHosts)
            expected.insert(kNet + QString::number(e.host), e);
        for (int i = 1; i <= 254; ++i) {
            const QString ip = kNet + QString::number(i);
            QVERIFY2(byIP.contains(ip), qPrintable(ip));
            const THostInfo &r = byIP[ip];
            if (expected.contains(ip)) {
                QCOMPARE(r.HostName, QString::fromUtf8(expected[ip].name));
                QCOMPARE(r.IsHA, expected[ip].isHA);
            } else if (i == 10) {
                QCOMPARE(r.HostName, QStringLiteral("198.18.0.10 AS_HOST")); // the scanner itself
            } else {
                QVERIFY2(r.HostName.isEmpty(), qPrintable(ip + " " + r.HostName));
            }
        }
        qInfo("254 probes: %lld ms", ms);
        // The slowest host is .100: mDNS 2 x 1.2 s with no name, then 10 line
        // reads of 300 ms from a port 80 that never sends.
        QVERIFY2(ms < 12000, qPrintable(QString::number(ms)));
    }
};

QTEST_GUILESS_MAIN(LabProbe)
#include "lab_probe.moc"
