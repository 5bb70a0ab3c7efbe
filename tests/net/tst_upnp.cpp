#include "net/upnp_discovery.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

// Serves device descriptions on loopback. Each path has a body and a delay
// before the answer; unknown paths get 404, "/drop" closes without answer,
// "/hang" never answers, and "/endless" sends one line without end (as fast
// as the client takes it; `streamed` counts the bytes it took).
class DescriptionServer : public QObject {
    Q_OBJECT
public:
    struct Page {
        QByteArray body;
        int delayMs = 0;
        bool chunked = false;
    };

    explicit DescriptionServer(const QHostAddress &at = QHostAddress::LocalHost)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &DescriptionServer::onConnection);
        QVERIFY(m_server.listen(at));
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://%1:%2%3")
            .arg(m_server.serverAddress().toString())
            .arg(m_server.serverPort())
            .arg(path);
    }

    QHash<QString, Page> pages;
    QStringList requests; // request paths, in arrival order
    qint64 streamed = 0;
    static inline int open = 0; // requests being answered now, by all servers
    static inline int maxOpen = 0;

private:
    void onConnection()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
        }
    }

    void onRead(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        m_buffers.remove(socket);
        requests.append(path);
        if (path == QLatin1String("/hang"))
            return;
        if (path == QLatin1String("/endless")) {
            const QByteArray chunk(64 * 1024, 'x');
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, chunk](qint64 n) {
                streamed += n;
                if (socket->bytesToWrite() < chunk.size())
                    socket->write(chunk);
            });
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<friendlyName>" + chunk);
            return;
        }
        if (path == QLatin1String("/drop")) {
            socket->disconnectFromHost();
            return;
        }
        const bool known = pages.contains(path);
        const Page page = pages.value(path, Page{"<html>not here</html>", 0, false});
        maxOpen = qMax(maxOpen, ++open);
        QTimer::singleShot(page.delayMs, socket, [this, socket, page, known] {
            --open;
            QByteArray answer = known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
            answer += "Content-Type: text/xml; charset=\"utf-8\"\r\nConnection: close\r\n";
            if (page.chunked) {
                answer += "Transfer-Encoding: chunked\r\n\r\n";
                const qsizetype half = page.body.size() / 2;
                for (const QByteArray &part : {page.body.left(half), page.body.mid(half)})
                    answer += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
                answer += "0\r\n\r\n";
            } else {
                answer += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n\r\n"
                    + page.body;
            }
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

static QByteArray Description(const QByteArray &friendly, const QByteArray &maker = "Acme",
                              const QByteArray &model = "Box 1")
{
    return "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\r\n"
           "  <device>\r\n    <friendlyName>"
        + friendly + "</friendlyName>\r\n    <manufacturer>" + maker
        + "</manufacturer>\r\n    <modelName>" + model
        + "</modelName>\r\n  </device>\r\n</root>\r\n";
}

static QString Answer(const QString &location, const QString &header = QStringLiteral("LOCATION"))
{
    return QStringLiteral("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n%1: %2\r\n"
                          "SERVER: Linux/5 UPnP/1.0 test/1\r\nST: upnp:rootdevice\r\n\r\n")
        .arg(header, location);
}

class TestUPnP : public QObject {
    Q_OBJECT
private slots:
    void extractURLHost_data();
    void extractURLHost();
    void location_data();
    void location();
    void xmlTagValue_data();
    void xmlTagValue();
    void searchRequest();
    void searchCollectsAnswersAndKeepsEventsRunning();
    void primaryLocalIPSkipsLoopback();

    void duplicateAnswersFetchOnce();
    void orderFollowsAnswersNotSpeed();
    void failedFirstURLRetriedWithLaterAnswer();
    void missingFriendlyNameGivesNoEntry();
    void describedHostSkipsItsOtherURLs();
    void doesNotBlockWhileFetching();
    void newCallSupersedesRunning();
    void hostileDescriptionsStayBounded();
    void fetchesInFlightAreLimited();
    void nothingToFetchFinishesFromEventLoop();
};

void TestUPnP::extractURLHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::newRow("port and path") << "http://192.168.1.20:49152/description.xml"
                                   << "192.168.1.20";
    QTest::newRow("no port") << "http://10.0.0.1/rootDesc.xml" << "10.0.0.1";
    QTest::newRow("bare host") << "http://10.0.0.2" << "10.0.0.2";
    QTest::newRow("upper case") << "HTTP://MyRouter.LAN:80/x" << "myrouter.lan";
    QTest::newRow("https keeps scheme as host") << "https://10.0.0.3:443/d.xml" << "https";
    QTest::newRow("no scheme") << "10.0.0.4:8080/d.xml" << "10.0.0.4";
    QTest::newRow("empty") << "" << "";
}

void TestUPnP::extractURLHost()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QCOMPARE(ExtractURLHost(url), host);
}

void TestUPnP::location_data()
{
    QTest::addColumn<QString>("datagram");
    QTest::addColumn<QString>("url");
    const QString url = QStringLiteral("http://192.168.1.20:49152/description.xml");
    QTest::newRow("upper case") << Answer(url) << url;
    QTest::newRow("mixed case") << Answer(url, "Location") << url;
    QTest::newRow("lower case") << Answer(url, "location") << url;
    QTest::newRow("no blank after colon")
        << QStringLiteral("HTTP/1.1 200 OK\r\nLOCATION:%1\r\n\r\n").arg(url) << url;
    QTest::newRow("padding and tab trimmed")
        << QStringLiteral("HTTP/1.1 200 OK\r\nLOCATION: \t %1 \t\r\n\r\n").arg(url) << url;
    QTest::newRow("LF only") << QStringLiteral("HTTP/1.1 200 OK\nLOCATION: %1\n\n").arg(url) << url;
    QTest::newRow("first LOCATION wins")
        << QStringLiteral("NOTIFY * HTTP/1.1\r\nLOCATION: %1\r\nLOCATION: http://x/\r\n").arg(url)
        << url;
    QTest::newRow("no LOCATION") << QStringLiteral("HTTP/1.1 200 OK\r\nST: ssdp:all\r\n\r\n")
                                 << QString();
    QTest::newRow("empty LOCATION") << QStringLiteral("HTTP/1.1 200 OK\r\nLOCATION:   \r\n\r\n")
                                    << QString();
    QTest::newRow("indented header is not a header")
        << QStringLiteral("HTTP/1.1 200 OK\r\n LOCATION: %1\r\n\r\n").arg(url) << QString();
    QTest::newRow("other header ending in LOCATION")
        << QStringLiteral("HTTP/1.1 200 OK\r\nX-LOCATION: %1\r\n\r\n").arg(url) << QString();
}

void TestUPnP::location()
{
    QFETCH(QString, datagram);
    QFETCH(QString, url);
    QCOMPARE(LocationFromResponse(datagram), url);
}

void TestUPnP::xmlTagValue_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("value");
    QTest::newRow("one line") << QStringList{"<root>", "  <friendlyName>Living Room</friendlyName>"}
                              << "friendlyName" << "Living Room";
    QTest::newRow("inner blanks kept") << QStringList{"<modelName> X 1 </modelName>"}
                                       << "modelName" << " X 1 ";
    QTest::newRow("entities not unescaped") << QStringList{"<manufacturer>A &amp; B</manufacturer>"}
                                            << "manufacturer" << "A &amp; B";
    QTest::newRow("first match wins")
        << QStringList{"<friendlyName>Root</friendlyName>", "<friendlyName>Embedded</friendlyName>"}
        << "friendlyName" << "Root";
    QTest::newRow("split over two lines")
        << QStringList{"<friendlyName>Living", "Room</friendlyName>"} << "friendlyName" << "";
    QTest::newRow("attributes") << QStringList{"<friendlyName lang=\"en\">TV</friendlyName>"}
                                << "friendlyName" << "";
    QTest::newRow("case-sensitive") << QStringList{"<FriendlyName>TV</FriendlyName>"}
                                    << "friendlyName" << "";
    QTest::newRow("empty element skipped")
        << QStringList{"<friendlyName></friendlyName>", "<friendlyName>Second</friendlyName>"}
        << "friendlyName" << "Second";
    QTest::newRow("whole document on one line")
        << QStringList{"<root><device><friendlyName>NAS</friendlyName><modelName>DS</modelName>"}
        << "modelName" << "DS";
    QTest::newRow("no lines") << QStringList{} << "friendlyName" << "";
}

void TestUPnP::xmlTagValue()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, tag);
    QFETCH(QString, value);
    QCOMPARE(GetXMLTagValue(lines, tag), value);
}

void TestUPnP::searchRequest()
{
    QCOMPARE(SSDPSearchRequest(),
             QByteArray("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n"
                        "MAN: \"ssdp:discover\"\r\nMX: 1\r\nST: ssdp:all\r\n\r\n"));
}

// The whole exchange against a loopback responder: the request arrives as
// sent, every answer within the window is kept whole, and the caller's
// timers keep firing while the window is open.
void TestUPnP::searchCollectsAnswersAndKeepsEventsRunning()
{
    QUdpSocket responder;
    QVERIFY(responder.bind(QHostAddress::LocalHost, 0));
    QByteArray request;
    connect(&responder, &QUdpSocket::readyRead, this, [&] {
        const QNetworkDatagram dg = responder.receiveDatagram();
        request = dg.data();
        for (const char *text : {"HTTP/1.1 200 OK\r\nLOCATION: http://127.0.0.1:1/a.xml\r\n\r\n",
                                 "HTTP/1.1 200 OK\r\nLOCATION: http://127.0.0.1:1/b.xml\r\n\r\n"})
            responder.writeDatagram(QByteArray(text), dg.senderAddress(), quint16(dg.senderPort()));
    });
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(10);

    QStringList responses{"older answer"};
    QElapsedTimer clock;
    clock.start();
    SSDPSearch(QStringLiteral("127.0.0.1"), QHostAddress::LocalHost, responder.localPort(),
               responses, 300);
    const qint64 took = clock.elapsed();

    QCOMPARE(request, SSDPSearchRequest());
    QCOMPARE(responses.size(), 3);
    QCOMPARE(responses.at(0), QStringLiteral("older answer"));
    QCOMPARE(LocationFromResponse(responses.at(2)), QStringLiteral("http://127.0.0.1:1/b.xml"));
    QVERIFY2(took >= 300 && took < 600, qPrintable(QString::number(took)));
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

void TestUPnP::primaryLocalIPSkipsLoopback()
{
    const QString ip = GetPrimaryLocalIP(QStringLiteral("198.18.0.10"));
    const QHostAddress address(ip);
    QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    QVERIFY2(!address.isLoopback(), qPrintable(ip));
}

// Runs one rebuild to its end and returns the entries as "ip|name|maker|model".
static QStringList Rebuild(TUPnPDiscovery &discovery, const QStringList &answers)
{
    discovery.UPnPResponses = answers;
    QSignalSpy done(&discovery, &TUPnPDiscovery::finished);
    discovery.ProcessUPnPResponses();
    if (!done.wait(8000))
        return {"<no finished()>"};
    if (discovery.isBusy() || done.size() != 1)
        return {"<busy or twice>"};
    QStringList out;
    for (const TUPnPInfo &d : std::as_const(discovery.UPnPDevices))
        out << QStringList{d.IP, d.FriendlyName, d.Manufacturer, d.ModelName}.join(u'|');
    return out;
}

void TestUPnP::duplicateAnswersFetchOnce()
{
    DescriptionServer server;
    server.pages["/d.xml"] = {Description("Printer", "HP", "LaserJet"), 0, false};
    TUPnPDiscovery discovery;
    const QString answer = Answer(server.url("/d.xml"));
    QCOMPARE(Rebuild(discovery, {answer, answer, Answer(server.url("/d.xml"), "Location")}),
             QStringList{"127.0.0.1|Printer|HP|LaserJet"});
    QCOMPARE(server.requests, QStringList{"/d.xml"});
}

// Two hosts: 127.0.0.1 and "localhost" count as different devices. The first
// listed answers last; the list still follows the answers, and the two
// fetches overlap instead of running one after the other.
void TestUPnP::orderFollowsAnswersNotSpeed()
{
    DescriptionServer first;
    DescriptionServer second;
    first.pages["/slow.xml"] = {Description("Slow first"), 500, false};
    second.pages["/fast.xml"] = {Description("Fast second"), 200, true};
    TUPnPDiscovery discovery;
    QString fast = second.url("/fast.xml");
    fast.replace("127.0.0.1", "localhost");
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Rebuild(discovery, {Answer(first.url("/slow.xml")), Answer(fast)}),
             (QStringList{"127.0.0.1|Slow first|Acme|Box 1", "localhost|Fast second|Acme|Box 1"}));
    QVERIFY2(clock.elapsed() < 650, qPrintable(QString::number(clock.elapsed())));
}

void TestUPnP::failedFirstURLRetriedWithLaterAnswer()
{
    DescriptionServer server;
    server.pages["/good.xml"] = {Description("Camera", "Axis", "M10"), 0, false};
    QTcpServer closed; // a port of the same host where nothing listens any more
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/d.xml").arg(closed.serverPort());
    closed.close();
    TUPnPDiscovery discovery;
    QCOMPARE(Rebuild(discovery, {Answer(refused), Answer(server.url("/drop")), Answer(refused),
                                 Answer(server.url("/good.xml")), Answer(server.url("/good.xml"))}),
             QStringList{"127.0.0.1|Camera|Axis|M10"});
    QCOMPARE(server.requests.count("/good.xml"), 1);
}

void TestUPnP::missingFriendlyNameGivesNoEntry()
{
    DescriptionServer server;
    server.pages["/anon.xml"] = {"<root><device><modelName>X</modelName></device></root>", 0, false};
    server.pages["/split.xml"] = {"<friendlyName>Split\r\nName</friendlyName>", 0, false};
    TUPnPDiscovery discovery;
    QCOMPARE(Rebuild(discovery, {Answer(server.url("/anon.xml")), Answer(server.url("/missing")),
                                 Answer(server.url("/split.xml"))}),
             QStringList());
    // No entry means not described: each URL of the host was tried in turn.
    QCOMPARE(server.requests, (QStringList{"/anon.xml", "/missing", "/split.xml"}));
}

void TestUPnP::describedHostSkipsItsOtherURLs()
{
    DescriptionServer server;
    server.pages["/a.xml"] = {Description("Tab\there"), 0, false};
    server.pages["/b.xml"] = {Description("Other service"), 0, false};
    TUPnPDiscovery discovery;
    QString upper = server.url("/b.xml");
    upper.replace("http://", "HTTP://");
    QCOMPARE(Rebuild(discovery, {"no location at all\r\n\r\n", Answer(server.url("/a.xml")),
                                 Answer(upper)}),
             QStringList{"127.0.0.1|Tab?here|Acme|Box 1"});
    QCOMPARE(server.requests, QStringList{"/a.xml"});
}

void TestUPnP::doesNotBlockWhileFetching()
{
    DescriptionServer server;
    server.pages["/slow.xml"] = {Description("Slow"), 600, false};
    TUPnPDiscovery discovery;
    discovery.UPnPResponses = {Answer(server.url("/slow.xml"))};
    QSignalSpy done(&discovery, &TUPnPDiscovery::finished);
    QElapsedTimer clock;
    clock.start();
    discovery.ProcessUPnPResponses();
    QVERIFY(clock.elapsed() < 100);
    QVERIFY(discovery.isBusy());

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(20);
    QVERIFY(done.wait(3000));
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QCOMPARE(discovery.UPnPDevices.size(), 1);
}

void TestUPnP::newCallSupersedesRunning()
{
    DescriptionServer server;
    server.pages["/old.xml"] = {Description("Old"), 300, false};
    server.pages["/new.xml"] = {Description("New"), 0, false};
    TUPnPDiscovery discovery;
    discovery.UPnPResponses = {Answer(server.url("/old.xml"))};
    QSignalSpy done(&discovery, &TUPnPDiscovery::finished);
    discovery.ProcessUPnPResponses();
    QTest::qWait(50);
    QCOMPARE(Rebuild(discovery, {Answer(server.url("/new.xml"))}),
             QStringList{"127.0.0.1|New|Acme|Box 1"});
    QTest::qWait(500);
    QCOMPARE(done.size(), 1);
    QCOMPARE(discovery.UPnPDevices.size(), 1);
    QCOMPARE(discovery.UPnPDevices.first().FriendlyName, QStringLiteral("New"));
}

void TestUPnP::nothingToFetchFinishesFromEventLoop()
{
    TUPnPDiscovery discovery;
    discovery.UPnPDevices = {TUPnPInfo{"10.0.0.9", "stale", "", ""}};
    discovery.UPnPResponses = {"HTTP/1.1 200 OK\r\nST: ssdp:all\r\n\r\n"};
    QSignalSpy done(&discovery, &TUPnPDiscovery::finished);
    discovery.ProcessUPnPResponses();
    QCOMPARE(done.size(), 0);
    QVERIFY(done.wait(1000));
    QVERIFY(discovery.UPnPDevices.isEmpty());
    QVERIFY(!discovery.isBusy());
}

// An endless body is dropped by size (no entry, the next host still
// described); an absurdly long name is cut to a name's length.
void TestUPnP::hostileDescriptionsStayBounded()
{
    DescriptionServer server;
    server.pages["/long.xml"] = {Description(QByteArray(100000, 'N'), "M", QByteArray(5000, 'm')),
                                 0, false};
    QString other = server.url("/long.xml");
    other.replace("127.0.0.1", "localhost");
    TUPnPDiscovery discovery;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Rebuild(discovery, {Answer(server.url("/endless")), Answer(other)}),
             QStringList{"localhost|" + QString(256, 'N') + "|M|" + QString(256, 'm')});
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(server.streamed < 8 * 1024 * 1024, qPrintable(QString::number(server.streamed)));
}

// Many devices at once: a handful of fetches run at a time, the list still
// follows the answers.
void TestUPnP::fetchesInFlightAreLimited()
{
    // Every 127.x address is this machine, and each is a host of its own.
    std::vector<std::unique_ptr<DescriptionServer>> servers;
    QStringList answers;
    QStringList expected;
    for (int i = 2; i <= 21; ++i) {
        const QString ip = QStringLiteral("127.0.0.%1").arg(i);
        auto server = std::make_unique<DescriptionServer>(QHostAddress(ip));
        server->pages["/d.xml"] = {Description("Device " + QByteArray::number(i)), 100, false};
        answers << Answer(server->url("/d.xml"));
        expected << ip + QStringLiteral("|Device %1|Acme|Box 1").arg(i);
        servers.push_back(std::move(server));
    }
    DescriptionServer::open = DescriptionServer::maxOpen = 0;
    TUPnPDiscovery discovery;
    QCOMPARE(Rebuild(discovery, answers), expected);
    QVERIFY2(DescriptionServer::maxOpen >= 2 && DescriptionServer::maxOpen <= 8,
             qPrintable(QString::number(DescriptionServer::maxOpen)));
}

QTEST_GUILESS_MAIN(TestUPnP)
#include "tst_upnp.moc"
