/*
 * Tests UPnP discovery: parsing of SSDP answers, line-based tag extraction, the search exchange,
 * the bounded list of kept answers and the asynchronous rebuild in TUPnPDiscovery that fetches
 * device descriptions. Two fake devices run on loopback: DescriptionServer answers on the test
 * thread's event loop with pages whose delay, chunking or raw bytes are set per path and records
 * every request path, while EndlessDevice streams without end from a thread of its own. Rebuild()
 * sets UPnPResponses, calls ProcessUPnPResponses and waits for exactly one finished before reading
 * UPnPDevices. init() turns every warning into a failure, so each fetch that fails must stay
 * silent.
 */
#include "net/upnp_discovery.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <memory>

// Serves device descriptions on loopback. Each path has a body and a delay
// before the answer (or, raw, the whole response as it goes on the wire,
// after which the server closes); unknown paths get 404, "/drop" closes without answer,
// "/hang" never answers, and "/endless" sends one line without end (as fast
// as the client takes it; `streamed` counts the bytes it took).
class DescriptionServer : public QObject {
    Q_OBJECT
public:
    // body is the description; delayMs holds the answer back; chunked sends the body in two
    // chunks; raw sends body verbatim as the whole response.
    struct Page {
        QByteArray body;
        int delayMs = 0;
        bool chunked = false;
        bool raw = false;
    };

    // A failed listen is recorded by QVERIFY as a test failure; the constructor then returns
    // early.
    explicit DescriptionServer(const QHostAddress &at = QHostAddress::LocalHost)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &DescriptionServer::onConnection);
        QVERIFY(m_server.listen(at));
    }

    // Builds the URL from the bound address and port, so a server on another loopback address
    // gives URLs naming its own host.
    QString url(const QString &path) const
    {
        return QStringLiteral("http://%1:%2%3")
            .arg(m_server.serverAddress().toString())
            .arg(m_server.serverPort())
            .arg(path);
    }
    quint16 port() const { return m_server.serverPort(); }

    QHash<QString, Page> pages;
    QStringList requests; // request paths, in arrival order
    qint64 streamed = 0;
    // Both counters are static so that one test can measure, across twenty servers, how many
    // answers were pending at once; maxOpen is the peak of open, and fetchesInFlightAreLimited
    // resets both first.
    static inline int open = 0; // requests being answered now, by all servers
    static inline int maxOpen = 0;

private:
    void onConnection()
    {
        // One newConnection signal may stand for several pending sockets, so all are drained.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // The socket is deleted once the connection is closed, by either side.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
        }
    }

    void onRead(QTcpSocket *socket)
    {
        // Request bytes collect per socket until the blank line that ends the headers, since a
        // request may arrive in pieces.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The path is the second space-separated word of the request line, as in "GET /d.xml
        // HTTP/1.1"; it is recorded before the special paths are handled, so /hang and /endless
        // appear in requests too.
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        m_buffers.remove(socket);
        requests.append(path);
        // No answer and no close: only the client's own time-out ends this connection.
        if (path == QLatin1String("/hang"))
            return;
        if (path == QLatin1String("/endless")) {
            const QByteArray chunk(64 * 1024, 'x');
            // Each time written bytes drain they are counted, and a new chunk is queued once less
            // than one chunk is left, so the stream runs as fast as the client reads while the
            // queue stays near one chunk.
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, chunk](qint64 n) {
                streamed += n;
                if (socket->bytesToWrite() < chunk.size())
                    socket->write(chunk);
            });
            // No length and no close in the headers, and the body opens a friendlyName tag that
            // never ends.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<friendlyName>" + chunk);
            return;
        }
        if (path == QLatin1String("/drop")) {
            socket->disconnectFromHost();
            return;
        }
        const bool known = pages.contains(path);
        // Unknown paths get a 404 with a short body and no delay.
        const Page page = pages.value(path, Page{"<html>not here</html>", 0, false});
        // The answer counts as open from here until its timer fires.
        maxOpen = qMax(maxOpen, ++open);
        // The timer's context is the socket, so the lambda does not run once the socket is gone.
        QTimer::singleShot(page.delayMs, socket, [this, socket, page, known] {
            --open;
            if (page.raw) {
                socket->write(page.body);
                socket->disconnectFromHost();
                return;
            }
            QByteArray answer = known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
            answer += "Content-Type: text/xml; charset=\"utf-8\"\r\nConnection: close\r\n";
            if (page.chunked) {
                answer += "Transfer-Encoding: chunked\r\n\r\n";
                // The body goes out as two chunks, each led by its size in hex, then the zero
                // chunk; a 300-byte body gives two chunks of size 96 (hex for 150).
                const qsizetype half = page.body.size() / 2;
                for (const QByteArray &part : {page.body.left(half), page.body.mid(half)})
                    answer += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
                answer += "0\r\n\r\n";
            } else {
                // Without chunking the answer carries Content-Length, and Connection: close is
                // sent in both cases.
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

// Builds a small description with friendlyName, manufacturer and modelName each on a line of its
// own, so GetXMLTagValue finds them; the defaults appear as "Acme|Box 1" in many expected entries.
static QByteArray Description(const QByteArray &friendly, const QByteArray &maker = "Acme",
                              const QByteArray &model = "Box 1")
{
    return "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\r\n"
           "  <device>\r\n    <friendlyName>"
        + friendly + "</friendlyName>\r\n    <manufacturer>" + maker
        + "</manufacturer>\r\n    <modelName>" + model
        + "</modelName>\r\n  </device>\r\n</root>\r\n";
}

// Builds an SSDP search answer; the header name can be changed to test that LOCATION is matched in
// any case.
static QString Answer(const QString &location, const QString &header = QStringLiteral("LOCATION"))
{
    return QStringLiteral("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n%1: %2\r\n"
                          "SERVER: Linux/5 UPnP/1.0 test/1\r\nST: upnp:rootdevice\r\n\r\n")
        .arg(header, location);
}

// Lets TSSDPAnswer serve as a column type in data rows.
Q_DECLARE_METATYPE(TSSDPAnswer)

// What discovery keeps of an answer naming `url`, from the URL's own host
// unless another sender is given.
static TSSDPAnswer Heard(const QString &url, const QString &sender = QString())
{
    // The sender defaults to the URL's own host, which is the case the rebuild accepts for
    // fetching.
    return {sender.isEmpty() ? QUrl(url).host() : sender, url};
}

// A device on a thread of its own (so it keeps sending whatever this thread
// does) that answers every connection with a body without end, chunked or
// until close, as fast as the client takes it.
class EndlessDevice {
public:
    // The server lives on the new thread; the constructor blocks on the semaphore until port is
    // set, so port is valid once construction returns, and ready is used by the thread only before
    // it is released.
    explicit EndlessDevice(bool chunked)
    {
        QSemaphore ready;
        m_thread.reset(QThread::create([this, chunked, &ready] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            port = server.serverPort();
            ready.release();
            // Each unit is exactly 0x10000 bytes of text: the 14-byte tag plus 0x10000 - 14 x's;
            // chunked, it becomes one chunk whose size line is hex 10000.
            const QByteArray text = "<friendlyName>" + QByteArray(0x10000 - 14, 'x');
            const QByteArray unit = chunked ? "10000\r\n" + text + "\r\n" : text;
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            // Each pass waits 1 ms for a new connection, then for every connected socket discards
            // what the client sent, tops up the queue, waits 1 ms for writes and adds the bytes
            // that drained to streamed.
            while (!m_stop) {
                if (server.waitForNewConnection(1)) {
                    std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
                    s->write(chunked ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                     : "HTTP/1.1 200 OK\r\n\r\n");
                    sockets.push_back(std::move(s));
                }
                int alive = 0;
                for (const auto &s : sockets) {
                    if (s->state() != QAbstractSocket::ConnectedState)
                        continue;
                    ++alive;
                    s->readAll();
                    if (s->bytesToWrite() < unit.size())
                        s->write(unit);
                    const qint64 before = s->bytesToWrite();
                    s->waitForBytesWritten(1);
                    streamed += before - s->bytesToWrite();
                }
                // Sockets still connected after the pass; this falls to 0 once the client has
                // closed every connection.
                open = alive;
            }
        }));
        m_thread->start();
        ready.acquire();
    }
    ~EndlessDevice()
    {
        // Ends the loop and waits for the thread, so its server and sockets are destroyed on that
        // thread.
        m_stop = true;
        m_thread->wait();
    }

    quint16 port = 0;
    std::atomic<int> open{0};          // connections the client has not closed
    std::atomic<qint64> streamed{0};   // bytes the client took in all

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
};

class TestUPnP : public QObject {
    Q_OBJECT
private slots:
    void init();
    void location_data();
    void location();
    void xmlTagValue_data();
    void xmlTagValue();
    void searchRequest();
    void searchCollectsAnswersAndKeepsEventsRunning();
    void answersKeptAreBounded();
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
    void nothingToFetchFinishesFromEventLoop_data();
    void nothingToFetchFinishesFromEventLoop();
    void responseFraming_data();
    void responseFraming();
    void descriptionOnlyFromSender_data();
    void descriptionOnlyFromSender();
    void endlessDescriptionLeavesNoConnection_data();
    void endlessDescriptionLeavesNoConnection();
    void abortedFetchesAreSilent();
};

// Failed and aborted fetches are part of the job: none may say a word.
void TestUPnP::init()
{
    // init runs before every test, and a pattern that matches everything makes any warning fail
    // it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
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
    // Also shows that a NOTIFY start line is accepted and that a datagram without its closing
    // blank line still parses.
    QTest::newRow("first LOCATION wins")
        << QStringLiteral("NOTIFY * HTTP/1.1\r\nLOCATION: %1\r\nLOCATION: http://x/\r\n").arg(url)
        << url;
    QTest::newRow("no LOCATION") << QStringLiteral("HTTP/1.1 200 OK\r\nST: ssdp:all\r\n\r\n")
                                 << QString();
    QTest::newRow("empty LOCATION") << QStringLiteral("HTTP/1.1 200 OK\r\nLOCATION:   \r\n\r\n")
                                    << QString();
    // A line that starts with a blank is not taken as a header.
    QTest::newRow("indented header is not a header")
        << QStringLiteral("HTTP/1.1 200 OK\r\n LOCATION: %1\r\n\r\n").arg(url) << QString();
    // The header name must match as a whole, not as a suffix.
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
    // GetXMLTagValue works line by line: it takes the first non-empty value of an element opened
    // and closed on one line, without attributes, with the exact tag case, keeping blanks and
    // entities as they are.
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
    // The exact datagram sent: the SSDP multicast host and port, MX 1 and ST ssdp:all.
    QCOMPARE(SSDPSearchRequest(),
             QByteArray("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n"
                        "MAN: \"ssdp:discover\"\r\nMX: 1\r\nST: ssdp:all\r\n\r\n"));
}

// The whole exchange against a loopback responder: the request arrives as
// sent, each answer within the window is kept as its sender and LOCATION
// (once), datagrams without LOCATION or of absurd size are not, and the
// caller's timers keep firing while the window is open.
void TestUPnP::searchCollectsAnswersAndKeepsEventsRunning()
{
    // The responder stands in for the multicast group: the search is sent straight to its loopback
    // port, and each request it receives is answered with five datagrams.
    QUdpSocket responder;
    QVERIFY(responder.bind(QHostAddress::LocalHost, 0));
    QByteArray request;
    connect(&responder, &QUdpSocket::readyRead, this, [&] {
        const QNetworkDatagram dg = responder.receiveDatagram();
        request = dg.data();
        const QByteArray a = "HTTP/1.1 200 OK\r\nLOCATION: http://127.0.0.1:1/a.xml\r\n\r\n";
        const QByteArray big = "HTTP/1.1 200 OK\r\nLOCATION: http://127.0.0.1:1/big.xml\r\nX-PAD: "
            + QByteArray(60000, 'p') + "\r\n\r\n";
        // In order: a, one without LOCATION, one padded with 60000 bytes, a again, then b; only a
        // and b are expected to be kept.
        for (const QByteArray &text :
             {a, QByteArray("HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\n\r\n"), big, a,
              QByteArray("HTTP/1.1 200 OK\r\nLOCATION: http://127.0.0.1:1/b.xml\r\n\r\n")})
            responder.writeDatagram(text, dg.senderAddress(), quint16(dg.senderPort()));
    });
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(10);

    // An answer already in the list must stay first, so SSDPSearch adds to responses instead of
    // replacing it.
    const TSSDPAnswer older{"10.0.0.9", "http://10.0.0.9/old.xml"};
    TSSDPAnswers responses{older};
    QElapsedTimer clock;
    clock.start();
    // The last argument is the listening window in milliseconds, as the timing check below shows.
    SSDPSearch(QStringLiteral("127.0.0.1"), QHostAddress::LocalHost, responder.localPort(),
               responses, 300);
    const qint64 took = clock.elapsed();

    QCOMPARE(request, SSDPSearchRequest());
    QCOMPARE(responses, (TSSDPAnswers{older, {"127.0.0.1", "http://127.0.0.1:1/a.xml"},
                                      {"127.0.0.1", "http://127.0.0.1:1/b.xml"}}));
    // The call lasts the whole window instead of returning at the first answer, yet ends well
    // before twice that time.
    QVERIFY2(took >= 300 && took < 600, qPrintable(QString::number(took)));
    // A 10 ms ticker firing at least five times during the call shows the event loop runs inside
    // it.
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

// Scan after scan the same devices answer again: nothing grows. Many
// distinct answers keep the latest ones.
void TestUPnP::answersKeptAreBounded()
{
    TSSDPAnswers answers;
    const auto nth = [](int i) {
        const QString ip = QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
        return TSSDPAnswer{ip, QStringLiteral("http://%1/d.xml").arg(ip)};
    };
    // Every new answer is accepted even beyond the cap; the oldest ones make room.
    for (int i = 0; i < 600; ++i)
        QVERIFY(AddSSDPAnswer(answers, nth(i)));
    QCOMPARE(answers.size(), kMaxSSDPAnswers);
    // After 600 additions the oldest kept is the one added at 600 - kMaxSSDPAnswers.
    QCOMPARE(answers.first(), nth(600 - kMaxSSDPAnswers));
    QCOMPARE(answers.last(), nth(599));
    // Repeats return false and leave the size unchanged.
    QVERIFY(!AddSSDPAnswer(answers, nth(599)));
    QVERIFY(!AddSSDPAnswer(answers, nth(300)));
    QCOMPARE(answers.size(), kMaxSSDPAnswers);
    // The same URL from another sender is another answer.
    QVERIFY(AddSSDPAnswer(answers, {"10.9.9.9", nth(599).Location}));
}

void TestUPnP::primaryLocalIPSkipsLoopback()
{
    // The argument is an address to route toward; the test expects an IPv4 address that is not
    // loopback.
    const QString ip = GetPrimaryLocalIP(QStringLiteral("198.18.0.10"));
    const QHostAddress address(ip);
    QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    QVERIFY2(!address.isLoopback(), qPrintable(ip));
}

// Runs one rebuild to its end and returns the entries as "ip|name|maker|model".
static QStringList Rebuild(TUPnPDiscovery &discovery, const TSSDPAnswers &answers)
{
    discovery.UPnPResponses = answers;
    QSignalSpy done(&discovery, &TUPnPDiscovery::finished);
    discovery.ProcessUPnPResponses();
    if (!done.wait(8000))
        return {"<no finished()>"};
    if (discovery.IsBusy() || done.size() != 1)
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
    const TSSDPAnswer answer = Heard(server.url("/d.xml"));
    // Three identical answers must lead to a single request.
    QCOMPARE(Rebuild(discovery, {answer, answer, answer}),
             QStringList{"127.0.0.1|Printer|HP|LaserJet"});
    QCOMPARE(server.requests, QStringList{"/d.xml"});
}

// Two devices (every 127.x address is this machine, each a host of its own).
// The first listed answers last; the list still follows the answers, and the
// two fetches overlap instead of running one after the other.
void TestUPnP::orderFollowsAnswersNotSpeed()
{
    DescriptionServer first;
    DescriptionServer second(QHostAddress(QStringLiteral("127.0.0.2")));
    // The first device answers after 500 ms, the second after 200 ms and in chunks; one fetch
    // after the other would take at least 700 ms, hence the 650 ms bound.
    first.pages["/slow.xml"] = {Description("Slow first"), 500, false};
    second.pages["/fast.xml"] = {Description("Fast second"), 200, true};
    TUPnPDiscovery discovery;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Rebuild(discovery, {Heard(first.url("/slow.xml")), Heard(second.url("/fast.xml"))}),
             (QStringList{"127.0.0.1|Slow first|Acme|Box 1", "127.0.0.2|Fast second|Acme|Box 1"}));
    QVERIFY2(clock.elapsed() < 650, qPrintable(QString::number(clock.elapsed())));
}

void TestUPnP::failedFirstURLRetriedWithLaterAnswer()
{
    DescriptionServer server;
    server.pages["/good.xml"] = {Description("Camera", "Axis", "M10"), 0, false};
    // Listening and then closing leaves a port that refuses connections.
    QTcpServer closed; // a port of the same host where nothing listens any more
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/d.xml").arg(closed.serverPort());
    closed.close();
    TUPnPDiscovery discovery;
    // Answers in order: refused, dropped, refused again, good twice; each failed URL must give way
    // to the host's next answer, and the good one is fetched once.
    QCOMPARE(Rebuild(discovery, {Heard(refused), Heard(server.url("/drop")), Heard(refused),
                                 Heard(server.url("/good.xml")), Heard(server.url("/good.xml"))}),
             QStringList{"127.0.0.1|Camera|Axis|M10"});
    QCOMPARE(server.requests.count("/good.xml"), 1);
}

void TestUPnP::missingFriendlyNameGivesNoEntry()
{
    DescriptionServer server;
    // One description lacks friendlyName, one splits it over two lines, which tag extraction does
    // not match, and /missing gets a 404.
    server.pages["/anon.xml"] = {"<root><device><modelName>X</modelName></device></root>", 0, false};
    server.pages["/split.xml"] = {"<friendlyName>Split\r\nName</friendlyName>", 0, false};
    TUPnPDiscovery discovery;
    QCOMPARE(Rebuild(discovery, {Heard(server.url("/anon.xml")), Heard(server.url("/missing")),
                                 Heard(server.url("/split.xml"))}),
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
    // Only the scheme is in capitals; the host stays the sender's address.
    QString upper = server.url("/b.xml");
    upper.replace("http://", "HTTP://");
    // Names the host as localhost while the sender is the loopback address, so it is not fetched.
    QString forged = server.url("/b.xml");
    forged.replace("127.0.0.1", "localhost");
    // Once /a.xml describes the host, its later URL is skipped; the tab in the name comes back as
    // '?'.
    QCOMPARE(Rebuild(discovery, {Heard(forged, "127.0.0.1"), Heard(server.url("/a.xml")),
                                 Heard(upper, "127.0.0.1")}),
             QStringList{"127.0.0.1|Tab?here|Acme|Box 1"});
    QCOMPARE(server.requests, QStringList{"/a.xml"});
}

void TestUPnP::doesNotBlockWhileFetching()
{
    DescriptionServer server;
    server.pages["/slow.xml"] = {Description("Slow"), 600, false};
    TUPnPDiscovery discovery;
    discovery.UPnPResponses = {Heard(server.url("/slow.xml"))};
    QSignalSpy done(&discovery, &TUPnPDiscovery::finished);
    QElapsedTimer clock;
    clock.start();
    discovery.ProcessUPnPResponses();
    // The call must return at once while a 600 ms fetch runs, leaving the discovery busy.
    QVERIFY(clock.elapsed() < 100);
    QVERIFY(discovery.IsBusy());

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(20);
    QVERIFY(done.wait(3000));
    // A 20 ms ticker firing at least ten times during the wait shows the event loop kept running.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QCOMPARE(discovery.UPnPDevices.size(), 1);
}

void TestUPnP::newCallSupersedesRunning()
{
    DescriptionServer server;
    server.pages["/old.xml"] = {Description("Old"), 300, false};
    server.pages["/new.xml"] = {Description("New"), 0, false};
    TUPnPDiscovery discovery;
    discovery.UPnPResponses = {Heard(server.url("/old.xml"))};
    QSignalSpy done(&discovery, &TUPnPDiscovery::finished);
    // Starts a rebuild whose only answer takes 300 ms, then after 50 ms a new rebuild replaces it.
    discovery.ProcessUPnPResponses();
    QTest::qWait(50);
    QCOMPARE(Rebuild(discovery, {Heard(server.url("/new.xml"))}),
             QStringList{"127.0.0.1|New|Acme|Box 1"});
    QTest::qWait(500);
    // The spy was connected before both calls, yet saw one finished: the superseded rebuild never
    // emits, and its device never enters the list.
    QCOMPARE(done.size(), 1);
    QCOMPARE(discovery.UPnPDevices.size(), 1);
    QCOMPARE(discovery.UPnPDevices.first().FriendlyName, QStringLiteral("New"));
}

void TestUPnP::nothingToFetchFinishesFromEventLoop_data()
{
    QTest::addColumn<TSSDPAnswer>("answer");
    // An https location is not fetched at all.
    QTest::newRow("not fetchable") << TSSDPAnswer{"10.0.0.9", "https://10.0.0.9/d.xml"};
    // Loopback refuses a connection at once, inside the connect call.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QTest::newRow("refused at once")
        << Heard(QStringLiteral("http://127.0.0.1:%1/d.xml").arg(port));
}

void TestUPnP::nothingToFetchFinishesFromEventLoop()
{
    QFETCH(TSSDPAnswer, answer);
    TUPnPDiscovery discovery;
    // A stale entry is set first; it must be gone afterwards, so a rebuild replaces the list even
    // when nothing is fetched.
    discovery.UPnPDevices = {TUPnPInfo{"10.0.0.9", "stale", "", ""}};
    discovery.UPnPResponses = {answer};
    QSignalSpy done(&discovery, &TUPnPDiscovery::finished);
    discovery.ProcessUPnPResponses();
    // finished must not come from inside ProcessUPnPResponses but later from the event loop.
    QCOMPARE(done.size(), 0);
    QVERIFY(done.wait(1000));
    QVERIFY(discovery.UPnPDevices.isEmpty());
    QVERIFY(!discovery.IsBusy());
}

// An endless body is dropped by size (no entry, the next device still
// described); an absurdly long name is cut to a name's length.
void TestUPnP::hostileDescriptionsStayBounded()
{
    DescriptionServer server;
    DescriptionServer other(QHostAddress(QStringLiteral("127.0.0.2")));
    // A 100000-character friendlyName and a 5000-character modelName, expected back cut to 256
    // characters each.
    other.pages["/long.xml"] = {Description(QByteArray(100000, 'N'), "M", QByteArray(5000, 'm')),
                                0, false};
    TUPnPDiscovery discovery;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Rebuild(discovery, {Heard(server.url("/endless")), Heard(other.url("/long.xml"))}),
             QStringList{"127.0.0.2|" + QString(256, 'N') + "|M|" + QString(256, 'm')});
    // The endless body must be dropped by size, quickly, and after less than 8 MiB.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(server.streamed < 8 * 1024 * 1024, qPrintable(QString::number(server.streamed)));
}

// Many devices at once: a handful of fetches run at a time, the list still
// follows the answers.
void TestUPnP::fetchesInFlightAreLimited()
{
    // Every 127.x address is this machine, and each is a host of its own.
    std::vector<std::unique_ptr<DescriptionServer>> servers;
    TSSDPAnswers answers;
    QStringList expected;
    // Twenty servers on distinct loopback addresses, each holding its answer back 100 ms, so
    // concurrent fetches overlap long enough to be counted.
    for (int i = 2; i <= 21; ++i) {
        const QString ip = QStringLiteral("127.0.0.%1").arg(i);
        auto server = std::make_unique<DescriptionServer>(QHostAddress(ip));
        server->pages["/d.xml"] = {Description("Device " + QByteArray::number(i)), 100, false};
        answers << Heard(server->url("/d.xml"));
        expected << ip + QStringLiteral("|Device %1|Acme|Box 1").arg(i);
        servers.push_back(std::move(server));
    }
    // Earlier tests leave the static counters raised.
    DescriptionServer::open = DescriptionServer::maxOpen = 0;
    TUPnPDiscovery discovery;
    QCOMPARE(Rebuild(discovery, answers), expected);
    // At least two fetches must overlap and no more than eight may run at once.
    QVERIFY2(DescriptionServer::maxOpen >= 2 && DescriptionServer::maxOpen <= 8,
             qPrintable(QString::number(DescriptionServer::maxOpen)));
}

// The ways a device may frame its answer, and answers that are no
// description: `described` tells whether the device got its entry.
void TestUPnP::responseFraming_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("described");
    const QByteArray body = Description("Dev");
    const QByteArray length = "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Each of the three framings here must be read: an exact length, LF-only line ends and, for
    // HTTP/1.0 without a length, a body that ends at close.
    QTest::newRow("length") << "HTTP/1.1 200 OK\r\n" + length + "\r\n" + body << true;
    QTest::newRow("length, LF only")
        << "HTTP/1.1 200 OK\n" + length.chopped(2) + "\n\n" + body << true;
    QTest::newRow("until close") << "HTTP/1.0 200 OK\r\n\r\n" + body << true;
    QTest::newRow("chunks with extension and trailer")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
           "10;name=x\r\n" + body.left(16) + "\r\n" + QByteArray::number(body.size() - 16, 16)
            + "\r\n" + body.mid(16) + "\r\n0\r\nX-Trailer: 1\r\n\r\n"
        << true;
    // An interim 100 answer before the real one must be skipped.
    QTest::newRow("interim answer first")
        << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n" + length + "\r\n" + body << true;
    // The status is not checked; a 500 answer with a description still counts.
    QTest::newRow("any status") << "HTTP/1.1 500 Oops\r\n" + length + "\r\n" + body << true;
    // Each row from here on must give no entry: a body shorter than the length, chunks cut off, a
    // negative chunk size, a length that is not an integer, a length over the cap, or no HTTP at
    // all.
    QTest::newRow("cut short")
        << "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size() + 10)
            + "\r\n\r\n" + body << false;
    QTest::newRow("chunks cut short")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
            + QByteArray::number(body.size(), 16) + "\r\n" + body << false;
    QTest::newRow("bad chunk size")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\n" + body << false;
    QTest::newRow("bad length") << "HTTP/1.1 200 OK\r\nContent-Length: 1e3\r\n\r\n" + body << false;
    QTest::newRow("length over the cap")
        << "HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\n" + body << false;
    QTest::newRow("not HTTP") << "SSH-2.0-OpenSSH_9.2\r\n\r\n" + body << false;
}

void TestUPnP::responseFraming()
{
    QFETCH(QByteArray, response);
    QFETCH(bool, described);
    DescriptionServer server;
    // raw is set, so the response is sent verbatim and the server then closes.
    server.pages["/d.xml"] = {response, 0, false, true};
    TUPnPDiscovery discovery;
    QCOMPARE(Rebuild(discovery, {Heard(server.url("/d.xml"))}),
             described ? QStringList{"127.0.0.1|Dev|Acme|Box 1"} : QStringList());
}

// A description comes only from the device that answered, named by its
// exact address; the entry is keyed by that address. %1 is the port of a
// description server on 127.0.0.1; `fetched` is the request it saw, if any.
void TestUPnP::descriptionOnlyFromSender_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("fetched");
    const QString lo = QStringLiteral("127.0.0.1");
    const QString other = QStringLiteral("127.0.0.2");
    QTest::newRow("own address") << lo << "http://127.0.0.1:%1/d.xml" << "/d.xml";
    QTest::newRow("scheme in capitals") << lo << "HTTP://127.0.0.1:%1/d.xml" << "/d.xml";
    // The request keeps the query but drops the fragment.
    QTest::newRow("query kept, fragment not")
        << lo << "http://127.0.0.1:%1/d.xml?v=1#top" << "/d.xml?v=1";
    // User info in either position makes the location refused.
    QTest::newRow("user info naming the sender")
        << other << "http://127.0.0.2:x@127.0.0.1:%1/d.xml" << "";
    QTest::newRow("user info naming the target")
        << lo << "http://127.0.0.1@127.0.0.1:%1/d.xml" << "";
    QTest::newRow("another device's address") << other << "http://127.0.0.1:%1/d.xml" << "";
    // From here on, each row names the host in some form other than the sender's exact dotted
    // address, or has an unfit scheme, port or path, and nothing may be fetched.
    QTest::newRow("a name") << lo << "http://localhost:%1/d.xml" << "";
    QTest::newRow("short form") << lo << "http://127.1:%1/d.xml" << "";
    QTest::newRow("leading zero") << lo << "http://127.0.0.01:%1/d.xml" << "";
    QTest::newRow("one number") << lo << "http://2130706433:%1/d.xml" << "";
    QTest::newRow("trailing dot") << lo << "http://127.0.0.1.:%1/d.xml" << "";
    QTest::newRow("IPv6 form") << lo << "http://[::ffff:127.0.0.1]:%1/d.xml" << "";
    QTest::newRow("https") << lo << "https://127.0.0.1:%1/d.xml" << "";
    QTest::newRow("no scheme") << lo << "127.0.0.1:%1/d.xml" << "";
    QTest::newRow("port not a number") << lo << "http://127.0.0.1:+%1/d.xml" << "";
    // These two rows carry literal ports, so no server port is put in.
    QTest::newRow("port zero") << lo << "http://127.0.0.1:0/d.xml" << "";
    QTest::newRow("port too large") << lo << "http://127.0.0.1:65536/d.xml" << "";
    QTest::newRow("blank in path") << lo << "http://127.0.0.1:%1/d.xml HTTP/1.0" << "";
    QTest::newRow("control in path") << lo << "http://127.0.0.1:%1/d.xml\tX" << "";
}

void TestUPnP::descriptionOnlyFromSender()
{
    QFETCH(QString, sender);
    QFETCH(QString, location);
    QFETCH(QString, fetched);
    DescriptionServer server;
    server.pages["/d.xml"] = {Description("Device"), 0, false};
    TUPnPDiscovery discovery;
    // Only locations holding %1 get the server's port.
    const QString url = location.contains(QLatin1String("%1")) ? location.arg(server.port()) : location;
    const QStringList devices = Rebuild(discovery, {Heard(url, sender)});
    QCOMPARE(server.requests, fetched.isEmpty() ? QStringList() : QStringList{fetched});
    if (fetched == QLatin1String("/d.xml"))
        QCOMPARE(devices, QStringList{sender + "|Device|Acme|Box 1"});
    else
        QCOMPARE(devices, QStringList());
}

void TestUPnP::endlessDescriptionLeavesNoConnection_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::newRow("until close") << false;
    QTest::newRow("chunked") << true;
}

// A device that never ends its description: each rebuild takes a bounded
// part, the connection is closed by the time the rebuild is over and nothing
// more is read from it; the well-behaved device is described every time.
void TestUPnP::endlessDescriptionLeavesNoConnection()
{
    QFETCH(bool, chunked);
    EndlessDevice endless(chunked);
    DescriptionServer good(QHostAddress(QStringLiteral("127.0.0.2")));
    good.pages["/d.xml"] = {Description("Good"), 0, false};
    TUPnPDiscovery discovery;
    const TSSDPAnswers answers{Heard(QStringLiteral("http://127.0.0.1:%1/d.xml").arg(endless.port)),
                               Heard(good.url("/d.xml"))};
    for (int i = 0; i < 3; ++i) {
        // Each round the well-behaved device is described, every connection of the endless device
        // closes within a second, and after 100 ms more the bytes taken this round lie between 0
        // and 4 MiB.
        const qint64 before = endless.streamed;
        QCOMPARE(Rebuild(discovery, answers), QStringList{"127.0.0.2|Good|Acme|Box 1"});
        QTRY_COMPARE_WITH_TIMEOUT(endless.open.load(), 0, 1000);
        QTest::qWait(100);
        const qint64 taken = endless.streamed - before;
        QVERIFY2(taken > 0 && taken < 4 * 1024 * 1024, qPrintable(QString::number(taken)));
        // No socket may be left as a child of the discovery object.
        QVERIFY(discovery.findChildren<QTcpSocket *>().isEmpty());
    }
    // After the three rounds, nothing more may be read from the endless device.
    const qint64 streamed = endless.streamed;
    QTest::qWait(200);
    QCOMPARE(endless.streamed.load(), streamed);
}

// Fetches that end by time-out, by size, by a dropped connection or by a
// newer rebuild print nothing (init() turns any warning into a failure).
void TestUPnP::abortedFetchesAreSilent()
{
    DescriptionServer server;
    TUPnPDiscovery discovery;
    discovery.UPnPResponses = {Heard(server.url("/hang"))};
    // The first rebuild hangs on /hang and is then superseded after 100 ms.
    discovery.ProcessUPnPResponses();
    QTest::qWait(100);
    // The second rebuild fetches /hang again, which ends by time-out, /endless, which ends by
    // size, and /drop, which ends with the closed connection.
    QCOMPARE(Rebuild(discovery, {Heard(server.url("/hang")), Heard(server.url("/endless")),
                                 Heard(server.url("/drop"))}),
             QStringList());
    // /hang is requested once per rebuild.
    QCOMPARE(server.requests.count("/hang"), 2);
}

QTEST_GUILESS_MAIN(TestUPnP)
#include "tst_upnp.moc"
