// NetBIOS names in the lab: .25 is the Samba server FILESRV, .26 has nothing
// on UDP 137; a TURBO scan of the /24 names .25 by NetBIOS.
#include "scan/netbios_name_query.h"
#include "scan/probe_thread.h"
#include "scan/scan_session.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QTimer>
#include <QtTest>

namespace {

// The scanner's own address in the lab. Every query and scan here is sent from it, and
// initTestCase skips the whole case when no local interface holds it.
const QString kLocal = QStringLiteral("198.18.0.10");

} // namespace

class LabNetbios : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QNetworkInterface::allAddresses().contains(QHostAddress(kLocal)))
            QSKIP("not inside the lab");
    }

    // There are three rows: a host that answers with a name, a host with nothing on UDP 137, and
    // an address with no host. The last two expect an empty name.
    void query_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("name");
        QTest::newRow("Samba server") << "198.18.0.25" << "FILESRV";
        QTest::newRow("nothing on 137") << "198.18.0.26" << "";
        QTest::newRow("no such host") << "198.18.0.222" << "";
    }
    void query()
    {
        QFETCH(QString, ip);
        QFETCH(QString, name);
        QElapsedTimer t;
        t.start();
        // The query gets both the target and the scanner's address. The time check below runs for
        // all three rows, so a silent or missing host must also end within the wait.
        TNetbiosNameQuery q(ip, kLocal);
        QCOMPARE(q.Collect(), name);
        // Bounded by the wait that began with the query.
        QVERIFY2(t.elapsed() < kNetbiosWaitMs + 500, qPrintable(QString::number(t.elapsed())));
    }

    void systemLookup()
    {
        // The hosts file names .20; NetBIOS names .25; .26 stays its address.
        QCOMPARE(SystemHostName(QStringLiteral("198.18.0.20")), QStringLiteral("nas"));
        QCOMPARE(SystemHostName(QStringLiteral("198.18.0.25")), QStringLiteral("FILESRV"));
        QCOMPARE(SystemHostName(QStringLiteral("198.18.0.26")), QStringLiteral("198.18.0.26"));
    }

    void turboScanNamesTheSambaHost()
    {
        TScanSession session;
        session.SetSelectedLocalIP(kLocal);
        TScanOptions options;
        options.DisableUPnP = true;
        session.SetOptions(options);
        QEventLoop loop;
        connect(&session, &TScanSession::completed, &loop, &QEventLoop::quit);
        // A 120 s guard: loop.exec returns even if completed never fires, and the ScanInProgress
        // check then fails instead of the test hanging.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        QCOMPARE(session.Start(QString(), 1), TScanSession::TStartResult::Started);
        loop.exec();
        QVERIFY(!session.ScanInProgress());
        const int row = FindHostRow(session.HostList(), QStringLiteral("198.18.0.25"));
        QVERIFY(row >= 0);
        QCOMPARE(session.HostList().at(row).HostName(), QStringLiteral("FILESRV"));
        const int closed = FindHostRow(session.HostList(), QStringLiteral("198.18.0.26"));
        QVERIFY(closed >= 0);
        // A host the scan finds but cannot name is listed as its address followed by the AS_HOST
        // text, not as an empty name.
        QCOMPARE(session.HostList().at(closed).HostName(), QStringLiteral("198.18.0.26 AS_HOST"));
    }
};

QTEST_GUILESS_MAIN(LabNetbios)
#include "lab_netbios.moc"
