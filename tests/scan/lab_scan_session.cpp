// Scan runs with UPnP discovery inside the lab (scanner 198.18.0.10), next to
// hostile devices: .110 serves a description without end, .111 sends 60 KB
// answers whose LOCATIONs name the scanner's loopback and the .80 renderer.
#include "scan/scan_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

namespace {

const QString kLocal = QStringLiteral("198.18.0.10");

bool InLab()
{
    return QNetworkInterface::allAddresses().contains(QHostAddress(kLocal));
}

qint64 RssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// TCP sockets of this namespace towards `address`:`port` that are not yet
// gone (anything but TIME_WAIT).
int TcpSocketsTo(quint32 address, quint16 port)
{
    QFile f(QStringLiteral("/proc/self/net/tcp"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The kernel prints the address in memory order: little-endian hex here.
    const QByteArray remote = QByteArray::number(qToBigEndian(address), 16).toUpper().rightJustified(8, '0')
        + ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    int count = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[2] == remote && fields[3] != "06")
            ++count;
    }
    return count;
}

} // namespace

class LabScanSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void upnpStaysBoundedOverManyScans();
    void startDoesNotResolveNames();
};

void LabScanSession::initTestCase()
{
    if (!InLab())
        QSKIP("not the lab's scanner namespace: scans must not leave the lab");
}

// Fifty runs in one session: the renderer is described every time, no
// connection to the endless device outlives its run, nothing is fetched from
// loopback, and memory, descriptors and the kept answers stay flat.
void LabScanSession::upnpStaysBoundedOverManyScans()
{
    QTcpServer loopback; // where .111 points the scanner
    QVERIFY(loopback.listen(QHostAddress::LocalHost, 8000));
    int loopbackConnections = 0;
    connect(&loopback, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = loopback.nextPendingConnection()) {
            ++loopbackConnections;
            s->abort();
            s->deleteLater();
        }
    });

    TScanSession s;
    s.SetSelectedLocalIP(kLocal);
    TScanOptions options;
    options.HidePhantomHostsARP = true;
    s.SetOptions(options);
    QSignalSpy completed(&s, &TScanSession::completed);
    const quint32 endless = QHostAddress(QStringLiteral("198.18.0.110")).toIPv4Address();

    qint64 baseRss = 0;
    int baseFds = 0;
    for (int scan = 1; scan <= 50; ++scan) {
        QCOMPARE(s.Start(QStringLiteral("198.18.0.110-111"), 1), TScanSession::TStartResult::Started);
        QVERIFY(completed.wait(60000));
        const TUPnPInfo *renderer = FindUPnPInfo(s.UPnP().UPnPDevices, QStringLiteral("198.18.0.80"));
        QVERIFY2(renderer, qPrintable(QStringLiteral("scan %1: renderer not found").arg(scan)));
        QCOMPARE(renderer->FriendlyName, QStringLiteral("Lab Media Renderer"));
        QCOMPARE(s.UPnP().UPnPDevices.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(TcpSocketsTo(endless, 49152), 0, 1000);

        const qint64 rss = RssKiB();
        const int fds = OpenDescriptors();
        const qsizetype answers = s.UPnP().UPnPResponses.size();
        if (scan == 1 || scan % 10 == 0)
            qInfo("scan %d: RSS %lld KiB, %d descriptors, %lld answers kept", scan, rss, fds,
                  qint64(answers));
        // Two devices name a LOCATION of their own and .111 names two
        // others: whatever is kept, it is never more than these four.
        QVERIFY2(answers <= 4, qPrintable(QString::number(answers)));
        if (scan == 1) {
            baseRss = rss;
            baseFds = fds;
            continue;
        }
        QVERIFY2(rss <= baseRss + 10 * 1024,
                 qPrintable(QStringLiteral("scan %1: RSS %2 KiB, after the first %3 KiB")
                                .arg(scan).arg(rss).arg(baseRss)));
        QTRY_VERIFY2_WITH_TIMEOUT(OpenDescriptors() <= baseFds,
                                  qPrintable(QStringLiteral("scan %1: %2 descriptors, first %3")
                                                 .arg(scan).arg(OpenDescriptors()).arg(baseFds)),
                                  2000);
    }
    QCOMPARE(loopbackConnections, 0);
}

// START SCAN with a name server that never answers: the run starts without
// asking it for the PC's own name.
void LabScanSession::startDoesNotResolveNames()
{
    // The lab's resolv.conf names 127.0.0.1, where nothing listens; this
    // takes the queries and never answers them.
    QUdpSocket nameServer;
    QVERIFY(nameServer.bind(QHostAddress::LocalHost, 53));
    QStringList asked;
    connect(&nameServer, &QUdpSocket::readyRead, this, [&] {
        while (nameServer.hasPendingDatagrams()) {
            const QByteArray q = nameServer.receiveDatagram().data();
            QStringList labels;
            for (int at = 12; at < q.size() && q[at] > 0 && q[at] < 64; at += q[at] + 1)
                labels << QString::fromLatin1(q.mid(at + 1, q[at]));
            asked << labels.join(u'.');
        }
    });

    TScanSession s;
    s.SetSelectedLocalIP(kLocal);
    TScanOptions options;
    options.HidePhantomHostsARP = true;
    s.SetOptions(options);
    QSignalSpy completed(&s, &TScanSession::completed);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(s.Start(QStringLiteral("198.18.0.222"), 1), TScanSession::TStartResult::Started);
    const qint64 startMs = clock.elapsed();
    QVERIFY(completed.wait(60000));
    QVERIFY(FindUPnPInfo(s.UPnP().UPnPDevices, QStringLiteral("198.18.0.80")));

    const QString own = QHostInfo::localHostName().toLower();
    qInfo("Start() took %lld ms; queries: %s", startMs, qPrintable(asked.join(u' ')));
    for (const QString &name : std::as_const(asked))
        QVERIFY2(name.toLower() != own && !name.toLower().startsWith(own + u'.'), qPrintable(name));
    // The resolver waits a second for a silent server; Start() must not.
    QVERIFY2(startMs < 1000, qPrintable(QString::number(startMs)));
}

QTEST_GUILESS_MAIN(LabScanSession)
#include "lab_scan_session.moc"
