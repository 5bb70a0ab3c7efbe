/*
 * Tests the TCP probes ProbeHttp, GetHttpServerName and ProbeHomeAssistant against scripted
 * servers on loopback. A Server runs a QTcpServer on one worker thread and serves connections one
 * after another. For each connection it reads the request head, stores it under a mutex, lets the
 * script reply, then flushes and closes. The tests check how many reply lines the probes look at,
 * the exact bytes of their requests, that a redirect is followed, that an endless stream stays
 * bounded in time, and how bind and target addresses are read. A counter from /proc/net/snmp shows
 * that a refused port costs exactly one connection attempt.
 */
#include "scan/tcp_probes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

// The probes against scripted web servers on loopback.
namespace {

// Serves each connection on its own thread: reads the request head, records
// it, then lets `script` answer.
class Server {
public:
    using Script = std::function<void(int connection, QTcpSocket &socket)>;

    explicit Server(Script script, const QHostAddress &address = QHostAddress::LocalHost)
    {
        QSemaphore ready;
        // The lambda can hold `ready` by reference because the constructor blocks on acquire until
        // the thread has released it.
        m_thread.reset(QThread::create([this, &ready, script, address] {
            QTcpServer server;
            // Port 0 lets the system pick a free port. It is stored before release, so the caller
            // reads it only after it is set.
            server.listen(address, 0);
            port = server.serverPort();
            ready.release();
            int n = 0;
            while (!m_stop.load()) {
                // The 20 ms poll lets the thread notice m_stop soon after the destructor sets it.
                if (!server.waitForNewConnection(20))
                    continue;
                std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
                QByteArray head;
                QElapsedTimer t;
                t.start();
                // Reading stops at the blank line, after 2 s, or after 100 ms with no data. A
                // partial or empty head is still recorded.
                while (!head.contains("\r\n\r\n") && t.elapsed() < 2000 && s->waitForReadyRead(100))
                    head += s->readAll();
                {
                    // Requests() is called from the test thread while this thread appends, hence
                    // the lock.
                    QMutexLocker lock(&m_mutex);
                    m_requests.append(head);
                }
                // n counts connections from 0, so a script can answer the first connection
                // differently from later ones.
                script(n++, *s);
                if (s->state() == QAbstractSocket::ConnectedState)
                    s->waitForBytesWritten(1000);
                s->disconnectFromHost();
                if (s->state() != QAbstractSocket::UnconnectedState)
                    s->waitForDisconnected(500);
            }
        }));
        m_thread->start();
        ready.acquire();
    }
    ~Server()
    {
        m_stop = true;
        // This returns only once the current script ends, so a flood runs until the client leaves
        // or its time is up.
        m_thread->wait();
    }
    QList<QByteArray> Requests()
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    quint16 port = 0;

private:
    QMutex m_mutex;
    QList<QByteArray> m_requests;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop {false};
};

void Send(QTcpSocket &s, const QByteArray &data)
{
    s.write(data);
    if (s.state() == QAbstractSocket::ConnectedState)
        s.waitForBytesWritten(1000);
}

// Writes for `ms` or until the client goes away.
void Flood(QTcpSocket &s, const QByteArray &unit, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && s.state() == QAbstractSocket::ConnectedState) {
        // Writing stops while 1 MiB is still queued, so a slow reader holds back the server's
        // memory instead of letting it grow.
        if (s.bytesToWrite() < 1024 * 1024)
            s.write(unit);
        if (s.state() == QAbstractSocket::ConnectedState)
            s.waitForBytesWritten(10);
    }
}

const QString kLo = QStringLiteral("127.0.0.1");

// Connections this network namespace has opened (each is one SYN sent);
// unit tests run in a namespace of their own.
qint64 ActiveOpens()
{
    // The file holds a "Tcp:" header line followed by a "Tcp:" values line. The index of
    // ActiveOpens among the names is its column among the values; index 0 is the label itself. -1
    // means it could not be read.
    QFile f(QStringLiteral("/proc/net/snmp"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("Tcp:") || !lines[i + 1].startsWith("Tcp:"))
            continue;
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        const qsizetype at = names.indexOf("ActiveOpens");
        if (at > 0 && at < values.size())
            return values[at].toLongLong();
    }
    return -1;
}

// A loopback port where nothing listens.
quint16 ClosedPort()
{
    // The listener closes when `server` goes out of scope at return, so the port was free a moment
    // ago and now has nothing listening.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QByteArray Lines(int count)
{
    // Filler header lines, used to push the line under test to a chosen position.
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "X-Filler: " + QByteArray::number(i) + "\r\n";
    return out;
}

} // namespace

class TstTcpProbes : public QObject {
    Q_OBJECT
private slots:
    void httpRequestAndAnswer_data();
    void httpRequestAndAnswer();
    void serverName_data();
    void serverName();
    void homeAssistantRedirect();
    void homeAssistantOtherPage();
    void hostileServersStayBounded_data();
    void hostileServersStayBounded();
    void foreignBindAddressStillConnects();
    void leadingZerosAreDecimal();
    void refusedConnectIsOneAttempt_data();
    void refusedConnectIsOneAttempt();
};

void TstTcpProbes::httpRequestAndAnswer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("http");
    QTest::newRow("status line") << QByteArray("HTTP/1.1 200 OK\r\n\r\n") << true;
    QTest::newRow("lower case") << QByteArray("http/1.0 404 x\r\n") << true;
    // Nine fillers put the status line tenth, which is accepted; ten put it eleventh, which is
    // not, so ProbeHttp looks at ten lines at most.
    QTest::newRow("tenth line") << Lines(9) + "HTTP/1.1 200 OK\r\n" << true;
    QTest::newRow("eleventh line") << Lines(10) + "HTTP/1.1 200 OK\r\n" << false;
    QTest::newRow("no line end") << QByteArray("HTTP/1.1 200 OK") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TstTcpProbes::httpRequestAndAnswer()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, http);
    Server server([reply](int, QTcpSocket &s) { Send(s, reply); });
    QCOMPARE(ProbeHttp(kLo, kLo, server.port), http);
    // value(0) returns an empty array if no request arrived, so the comparison fails instead of
    // reading out of range.
    QCOMPARE(server.Requests().value(0),
             QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
}

void TstTcpProbes::serverName_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("product");
    QTest::newRow("Apache") << QByteArray("HTTP/1.1 200 OK\r\nServer: Apache/2.4.57 (Unix)\r\n\r\n")
                            << "Apache";
    // The Server header is found on the eleventh line but not on the twelfth.
    QTest::newRow("eleventh line") << Lines(10) + "Server: nginx/1.24.0\r\n" << "nginx";
    QTest::newRow("twelfth line") << Lines(11) + "Server: nginx/1.24.0\r\n" << "";
    QTest::newRow("no header") << QByteArray("HTTP/1.1 200 OK\r\n\r\n") << "";
    // A product word of any length is cut to a name's length.
    QTest::newRow("100 KB product")
        << "HTTP/1.1 200 OK\r\nServer: " + QByteArray(100 * 1024, 'a') + "\r\n\r\n"
        << QString(256, u'a');
}

void TstTcpProbes::serverName()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, product);
    Server server([reply](int, QTcpSocket &s) { Send(s, reply); });
    QCOMPARE(GetHttpServerName(kLo, kLo, server.port), product);
}

void TstTcpProbes::homeAssistantRedirect()
{
    // The first connection redirects. The second sends a page whose title tags differ in case and
    // arrive in two writes 100 ms apart, so the probe must keep reading across segments.
    Server server([](int n, QTcpSocket &s) {
        if (n == 0) {
            Send(s, "HTTP/1.1 302 Found\r\nLocation: /onboarding.html\r\n\r\n");
            return;
        }
        // The title split over two writes.
        Send(s, "HTTP/1.1 200 OK\r\n\r\n<html><head><TITLE>Home ");
        QThread::msleep(100);
        Send(s, "Assistant</title></head></html>");
    });
    QVERIFY(ProbeHomeAssistant(kLo, kLo, server.port));
    // Exactly two requests: the redirect is followed once.
    QCOMPARE(server.Requests().size(), 2);
    const QByteArray tail = "Host: 127.0.0.1\r\nUser-Agent: DoVEVezover/1.0\r\nAccept: */*\r\n"
                            "Connection: close\r\n\r\n";
    QCOMPARE(server.Requests()[0], "GET / HTTP/1.1\r\n" + tail);
    QCOMPARE(server.Requests()[1], "GET /onboarding.html HTTP/1.1\r\n" + tail);
}

void TstTcpProbes::homeAssistantOtherPage()
{
    Server server([](int, QTcpSocket &s) {
        Send(s, "HTTP/1.1 200 OK\r\n\r\n<title>Router admin</title>");
    });
    // A page whose title does not match yields false after a single request, with no second fetch.
    QVERIFY(!ProbeHomeAssistant(kLo, kLo, server.port));
    QCOMPARE(server.Requests().size(), 1);
}

void TstTcpProbes::hostileServersStayBounded_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::newRow("one endless line") << QByteArray(64 * 1024, 'a');
    QTest::newRow("endless short lines") << QByteArray("Xa: b\r\n").repeated(8 * 1024);
}

void TstTcpProbes::hostileServersStayBounded()
{
    // A server that never stops sending: each probe must end as soon as its
    // reads are used up, holding no more than a bounded part of the stream.
    QFETCH(QByteArray, unit);
    // The flood lasts 20 s, but all three probes together must finish in under 5 s, so each must
    // stop on its own read limits, not when the server closes.
    Server server([unit](int, QTcpSocket &s) { Flood(s, unit, 20000); });
    QElapsedTimer t;
    t.start();
    QVERIFY(!ProbeHttp(kLo, kLo, server.port));
    QVERIFY(GetHttpServerName(kLo, kLo, server.port).isEmpty());
    QVERIFY(!ProbeHomeAssistant(kLo, kLo, server.port));
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
}

void TstTcpProbes::foreignBindAddressStillConnects()
{
    // The selector may hold a subnet rather than an address of ours; the
    // probe then connects from whatever source the routing table picks.
    Server server([](int, QTcpSocket &s) { Send(s, "HTTP/1.1 200 OK\r\n\r\n"); });
    // The second argument is the bind selector. An address that is not ours must still let the
    // connection succeed.
    QVERIFY(ProbeHttp(kLo, QStringLiteral("203.0.113.0"), server.port));
}

void TstTcpProbes::leadingZerosAreDecimal()
{
    // "127.0.0.010" is 127.0.0.10 as the target was checked, not 127.0.0.8.
    Server server([](int, QTcpSocket &s) { Send(s, "HTTP/1.1 200 OK\r\n\r\n"); },
                  QHostAddress(QStringLiteral("127.0.0.10")));
    QVERIFY(ProbeHttp(QStringLiteral("127.0.0.010"), QString(), server.port));
    QVERIFY(server.Requests().value(0).contains("Host: 127.0.0.010\r\n"));
}

void TstTcpProbes::refusedConnectIsOneAttempt_data()
{
    QTest::addColumn<int>("probe");
    QTest::newRow("ProbeHttp") << 0;
    QTest::newRow("GetHttpServerName") << 1;
    QTest::newRow("ProbeHomeAssistant") << 2;
}

void TstTcpProbes::refusedConnectIsOneAttempt()
{
    // One SYN per host and port: a refused port is not asked twice.
    QFETCH(int, probe);
    const quint16 port = ClosedPort();
    const qint64 before = ActiveOpens();
    // A negative value means the counter could not be read, and the count check below would mean
    // nothing.
    QVERIFY(before >= 0);
    switch (probe) {
    case 0: QVERIFY(!ProbeHttp(kLo, kLo, port)); break;
    case 1: QVERIFY(GetHttpServerName(kLo, kLo, port).isEmpty()); break;
    case 2: QVERIFY(!ProbeHomeAssistant(kLo, kLo, port)); break;
    }
    // ActiveOpens rises by one for each connect attempt, so a difference of exactly 1 shows that
    // the probe made no retry.
    QCOMPARE(ActiveOpens() - before, 1);
}

QTEST_GUILESS_MAIN(TstTcpProbes)
#include "tst_tcp_probes.moc"
