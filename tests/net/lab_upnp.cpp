// Runs as the scanner 198.18.0.10 inside the lab; .80 is a UPnP media
// renderer answering M-SEARCH at once and serving its description on 49152.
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

    TUPnPDiscovery discovery;
    discovery.UPnPResponses = {QStringLiteral("an older answer without location")};
    QElapsedTimer clock;
    clock.start();
    SSDPDiscover(QStringLiteral("198.18.0.10"), discovery.UPnPResponses, durationMs);
    QVERIFY(clock.elapsed() >= durationMs && clock.elapsed() < durationMs + 200);

    // The device saw one search, from the fixed source port.
    const QByteArray seen = ReadAll(searchLog).mid(logBefore);
    QCOMPARE(seen, QByteArray("198.18.0.10:1901\n"));

    // One answer per search target it offers, appended behind the old one.
    QVERIFY2(discovery.UPnPResponses.size() >= 2,
             qPrintable(discovery.UPnPResponses.join(QStringLiteral("\n---\n"))));
    QCOMPARE(discovery.UPnPResponses.first(), QStringLiteral("an older answer without location"));
    for (qsizetype i = 1; i < discovery.UPnPResponses.size(); ++i)
        QCOMPARE(LocationFromResponse(discovery.UPnPResponses.at(i)),
                 QStringLiteral("http://198.18.0.80:49152/description.xml"));

    QSignalSpy done(&discovery, &TUPnPDiscovery::finished);
    discovery.ProcessUPnPResponses();
    QVERIFY(done.wait(5000));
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
