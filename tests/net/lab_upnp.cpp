// Runs as the scanner 198.18.0.10 inside the lab; .80 is a UPnP media
// renderer answering M-SEARCH at once and serving its description on 49152.
// .110 and .111 answer too: one serves a description without end, the other
// sends 60 KB answers naming loopback and .80 (tests/lab/README.md).
#include "net/upnp_discovery.h"

#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QtTest>

static QString LabFile(const QString &name)
{
    const QString prefix = qEnvironmentVariable("VV_LAB_PREFIX", QStringLiteral("vvlab"));
    return QStringLiteral("/run/%1/%2").arg(prefix, name);
}

static QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LabUPnP : public QObject {
    Q_OBJECT
private slots:
    void primaryLocalIP();
    void discoverAndDescribe_data();
    void discoverAndDescribe();
};

// The lab's host name maps to loopback or to nothing of the lab: the
// selected interface's address has to stand in.
void LabUPnP::primaryLocalIP()
{
    const QString ip = GetPrimaryLocalIP(QStringLiteral("198.18.0.10"));
    QVERIFY2(!QHostAddress(ip).isLoopback(), qPrintable(ip));
}

void LabUPnP::discoverAndDescribe_data()
{
    QTest::addColumn<int>("durationMs");
    QTest::newRow("scan's window") << 100; // the device answers at once
    QTest::newRow("whole MX window") << 1200;
}

void LabUPnP::discoverAndDescribe()
{
    QFETCH(int, durationMs);
    const QString searchLog = LabFile(QStringLiteral("ssdp.log"));
    const qsizetype logBefore = ReadAll(searchLog).size();

    // Known from an earlier search; never fetched (not http).
    const TSSDPAnswer older{QStringLiteral("198.18.0.99"), QStringLiteral("https://198.18.0.99/d.xml")};
    TUPnPDiscovery discovery;
    discovery.UPnPResponses = {older};
    QElapsedTimer clock;
    clock.start();
    SSDPDiscover(QStringLiteral("198.18.0.10"), discovery.UPnPResponses, durationMs);
    QVERIFY(clock.elapsed() >= durationMs && clock.elapsed() < durationMs + 200);

    // The device saw one search, from the fixed source port.
    const QByteArray seen = ReadAll(searchLog).mid(logBefore);
    QCOMPARE(seen, QByteArray("198.18.0.10:1901\n"));

    // Its three answers (one per search target) name one LOCATION: kept
    // once, with the sender, behind the older answer. The 60 KB answers of
    // .111 are not kept at all.
    const TSSDPAnswers &kept = discovery.UPnPResponses;
    QCOMPARE(kept.first(), older);
    QCOMPARE(kept.count({QStringLiteral("198.18.0.80"),
                         QStringLiteral("http://198.18.0.80:49152/description.xml")}), 1);
    for (const TSSDPAnswer &a : kept)
        QVERIFY2(a.Sender != QLatin1String("198.18.0.111"), qPrintable(a.Location));

    QSignalSpy done(&discovery, &TUPnPDiscovery::finished);
    discovery.ProcessUPnPResponses();
    QVERIFY(done.wait(12000));
    QCOMPARE(discovery.UPnPDevices.size(), 1);
    const TUPnPInfo &d = discovery.UPnPDevices.first();
    QCOMPARE(d.IP, QStringLiteral("198.18.0.80"));
    QCOMPARE(d.FriendlyName, QStringLiteral("Lab Media Renderer"));
    QCOMPARE(d.Manufacturer, QStringLiteral("Lab Audio"));
    QCOMPARE(d.ModelName, QStringLiteral("LR-1"));
    QVERIFY(FindUPnPInfo(discovery.UPnPDevices, QStringLiteral("198.18.0.80")));
}

QTEST_GUILESS_MAIN(LabUPnP)
#include "lab_upnp.moc"
