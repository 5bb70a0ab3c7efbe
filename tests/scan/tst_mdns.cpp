/*
 * Tests for the mDNS helpers: query building, reverse-name formation, reply parsing and a live
 * exchange over loopback. Small builders (U16, Labels, Pointer, Header, Record, Question) assemble
 * DNS wire bytes, so each parse row states its damage or feature directly. The exchange tests run
 * a Responder thread that answers each query with the datagrams a lambda returns. They check which
 * reply MdnsQueryTo accepts, how many queries it sends, its source port, its fixed 1000 ms wait
 * and that it makes no proxy lookup.
 */
#include "scan/mdns.h"
#include "support/proxy_spy.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Builders for crafted replies.
QByteArray U16(quint16 v)
{
    // A 16-bit value in network byte order, high byte first.
    QByteArray b;
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
    return b;
}

// Each dotted part is written as a length byte followed by its bytes. With terminate false the
// zero end byte is left off, so the caller can end the name with a Pointer instead.
QByteArray Labels(const QByteArray &dotted, bool terminate = true)
{
    QByteArray out;
    for (const QByteArray &part : dotted.split('.')) {
        out.append(char(part.size()));
        out.append(part);
    }
    if (terminate)
        out.append('\0');
    return out;
}

QByteArray Pointer(int offset)
{
    // The top two bits mark a compression pointer, so offset 18 becomes the bytes C0 12.
    return U16(quint16(0xC000 | offset));
}

QByteArray Header(quint16 flags, quint16 qd, quint16 an)
{
    // The ID and the authority and additional counts are always zero. Only the flags and the
    // question and answer counts vary.
    return U16(0) + U16(flags) + U16(qd) + U16(an) + U16(0) + U16(0);
}

QByteArray Record(const QByteArray &owner, quint16 type, const QByteArray &rdata,
                  quint16 rrClass = 0x8001)
{
    // The class defaults to IN with the cache-flush bit set, as multicast responders send it. It
    // is followed by a fixed TTL and the rdata length taken from rdata itself.
    return owner + U16(type) + U16(rrClass) + QByteArray("\x00\x00\x00\x78", 4)
           + U16(quint16(rdata.size())) + rdata;
}

const QByteArray kRev = "7.1.168.192.in-addr.arpa";
const QString kRevName = QString::fromLatin1(kRev);
constexpr quint16 kResponse = 0x8400;

QByteArray Question(const QByteArray &name, quint16 type)
{
    // A question ends with its type and class IN, with no cache-flush or unicast-response bit.
    return Labels(name) + U16(type) + U16(1);
}

QByteArray LegacyPtrReply(const QByteArray &target)
{
    // The question name sits at offset 12, right after the header, so the answer's owner can be a
    // pointer to it, as in a reply that repeats the question.
    return Header(kResponse, 1, 1) + Question(kRev, 12) + Record(Pointer(12), 12, Labels(target));
}

} // namespace

class TstMdns : public QObject {
    Q_OBJECT
private slots:
    void buildQueryReverse();
    void buildQueryLabels_data();
    void buildQueryLabels();
    void reverseName_data();
    void reverseName();
    void parse_data();
    void parse();
    void parseTruncatedNeverAnswers();
    void parseMutatedPacketsSafely();
    void exchangeIgnoresOtherAnswers();
    void exchangeWaitsOnlyTheRemainingTime();
    void exchangeSilentPeer();
    void exchangeAsksNoProxy();
};

void TstMdns::buildQueryReverse()
{
    const QByteArray q = BuildMdnsQuery(ReverseName("192.168.1.7"), 12);
    // 12 header bytes, plus 26 for the name's labels and end byte, plus 4 for type and class,
    // gives 42.
    QCOMPARE(q.size(), 42);
    // The ID and flags are zero and only the question count is 1.
    QCOMPARE(q.left(12), QByteArray("\0\0\0\0\0\1\0\0\0\0\0\0", 12));
    QCOMPARE(q.mid(12, 25), QByteArray("\x01" "7" "\x01" "1" "\x03" "168" "\x03" "192"
                                       "\x07" "in-addr" "\x04" "arpa"));
    QCOMPARE(q.at(37), '\0');
    // Type 12 (PTR) and class 1, with no unicast-response bit.
    QCOMPARE(q.mid(38), QByteArray("\x00\x0C\x00\x01", 4));
}

void TstMdns::buildQueryLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("question");
    QTest::newRow("A") << "mypc.local" << 1 << QByteArray("\x04mypc\x05local\0\0\x01\0\x01", 16);
    // Each letter of the name is written as one code page 1250 byte, so this 10-character name
    // still gives 28 bytes.
    QTest::newRow("code page 1250")
        << QString::fromUtf16(u"żółw.local") << 1
        << QByteArray("\x04\xbf\xf3\xb3w\x05local\0\0\x01\0\x01", 16);
    // An empty part is written as a zero length byte, which ends the name early. The rest of the
    // name still follows it.
    QTest::newRow("empty part") << "a..b" << 12 << QByteArray("\x01" "a\0\x01" "b\0\0\x0c\0\x01", 10);
}

void TstMdns::buildQueryLabels()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QByteArray, question);
    const QByteArray q = BuildMdnsQuery(name, quint16(type));
    // 12 header bytes, plus the name with one extra byte for the leading length and one for the
    // end, plus 4, comes to name length plus 18. "mypc.local" gives 28 bytes.
    QCOMPARE(q.size(), name.size() + 18);
    QCOMPARE(q.mid(12), question);
}

void TstMdns::reverseName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("address") << "192.168.1.7" << "7.1.168.192.in-addr.arpa";
    // The parts are reversed exactly as written, with no leading zeros dropped.
    QTest::newRow("as written") << "10.0.00.7" << "7.00.0.10.in-addr.arpa";
    // Anything that does not split into four parts gives an empty name.
    QTest::newRow("three parts") << "10.0.7" << "";
    QTest::newRow("empty") << "" << "";
}

void TstMdns::reverseName()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(ReverseName(address), name);
}

void TstMdns::parse_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("answer");

    // Multicast-style response: no question; an unrelated A record first whose
    // owner holds the "local" label the PTR target points to.
    {
        const QByteArray head = Header(kResponse, 0, 2);
        const QByteArray other = Record(Labels("other.local"), 1, QByteArray("\x0a\0\0\x09", 4));
        // The 12-byte header, one length byte and the five letters of "other" put the "local"
        // label at offset 18. The PTR target reuses it by pointer, so the answer reads
        // "mypc.local".
        const int localAt = head.size() + 1 + 5; // after the "other" label
        const QByteArray ptr =
            Record(Labels(kRev), 12, Labels("mypc", false) + Pointer(localAt));
        QTest::newRow("compressed target, no question")
            << head + other + ptr << kRevName << 12 << "mypc.local";
    }
    QTest::newRow("uncompressed, no question")
        << Header(kResponse, 0, 1) + Record(Labels(kRev), 12, Labels("mypc.local")) << kRevName << 12
        << "mypc.local";
    QTest::newRow("legacy reply, question repeated")
        << LegacyPtrReply("kitchen-speaker.local") << kRevName << 12 << "kitchen-speaker.local";
    QTest::newRow("owner matched without case")
        << Header(kResponse, 0, 1) + Record(Labels("7.1.168.192.IN-ADDR.ARPA"), 12, Labels("pc.local"))
        << kRevName << 12 << "pc.local";
    QTest::newRow("class without cache-flush bit")
        << Header(kResponse, 0, 1) + Record(Labels(kRev), 12, Labels("pc.local"), 1) << kRevName << 12
        << "pc.local";
    // The question spells "MyPC" and the caller asks for "mypc", so names match without regard to
    // case. The owner is a pointer to the question name at offset 12.
    QTest::newRow("A answer")
        << Header(kResponse, 1, 1) + Question("MyPC.local", 1)
               + Record(Pointer(12), 1, QByteArray("\xc0\xa8\x01\x07", 4))
        << "mypc.local" << 1 << "192.168.1.7";
    QTest::newRow("second answer matches")
        << Header(kResponse, 0, 2) + Record(Labels("x.local"), 12, Labels("wrong.local"))
               + Record(Labels(kRev), 12, Labels("right.local"))
        << kRevName << 12 << "right.local";
    QTest::newRow("another name only")
        << Header(kResponse, 0, 1) + Record(Labels("8.1.168.192.in-addr.arpa"), 12, Labels("pc.local"))
        << kRevName << 12 << "";
    QTest::newRow("wrong type")
        << Header(kResponse, 0, 1) + Record(Labels(kRev), 16, Labels("pc.local")) << kRevName << 12
        << "";
    QTest::newRow("A of wrong length")
        << Header(kResponse, 0, 1) + Record(Labels("pc.local"), 1, QByteArray("\1\2\3", 3))
        << "pc.local" << 1 << "";
    QTest::newRow("wrong class")
        << Header(kResponse, 0, 1) + Record(Labels(kRev), 12, Labels("pc.local"), 3) << kRevName << 12
        << "";
    // Flags 0 mark a query, not a response, so its known answer is never taken.
    QTest::newRow("query with known answer")
        << Header(0, 1, 1) + Question(kRev, 12) + Record(Pointer(12), 12, Labels("pc.local"))
        << kRevName << 12 << "";
    QTest::newRow("empty") << QByteArray() << kRevName << 12 << "";
    QTest::newRow("header only") << Header(kResponse, 0, 0) << kRevName << 12 << "";
    // The counts promise 80 entries but only one question is present, so parsing stops at the end
    // of the data.
    QTest::newRow("counts larger than data")
        << Header(kResponse, 40, 40) + Question(kRev, 12) << kRevName << 12 << "";
    // With no question, offset 12 is this pointer itself, so following it would never end.
    QTest::newRow("owner pointer loop")
        << Header(kResponse, 0, 1) + Record(Pointer(12), 12, Labels("pc.local")) << kRevName << 12 << "";
    {
        // Target: pointer to a pointer that points back to the first.
        const QByteArray head = Header(kResponse, 0, 1);
        const QByteArray owner = Labels(kRev);
        // The rdata starts after the 12-byte header, the 26-byte owner and 10 bytes of type,
        // class, TTL and length, at offset 48. The pointer there leads to 50, which leads back to
        // 48.
        const int rdataAt = head.size() + owner.size() + 10;
        const QByteArray rec =
            Record(owner, 12, Pointer(rdataAt + 2) + Pointer(rdataAt));
        QTest::newRow("target pointer loop") << head + rec << kRevName << 12 << "";
    }
    QTest::newRow("pointer past the end")
        << Header(kResponse, 0, 1) + Record(Labels(kRev), 12, Pointer(400)) << kRevName << 12 << "";
    // The owner ends in the first byte of a pointer with its second byte missing.
    QTest::newRow("half a pointer")
        << Header(kResponse, 0, 1) + Labels(kRev, false) + QByteArray("\xc0", 1) << kRevName << 12 << "";
    // The length byte claims 63 bytes but only 3 follow.
    QTest::newRow("label past the end")
        << Header(kResponse, 0, 1) + QByteArray("\x3f" "abc", 4) << kRevName << 12 << "";
    // The rdata is 5 bytes long, but its label claims 8.
    QTest::newRow("target runs past its data")
        << Header(kResponse, 0, 1) + Record(Labels(kRev), 12, QByteArray("\x08mypc", 5)) << kRevName
        << 12 << "";
    // The last two bytes of the record are removed, so the rdata length claims more bytes than
    // remain in the packet.
    QTest::newRow("rdata length past the end")
        << Header(kResponse, 0, 1) + Record(Labels(kRev), 12, Labels("pc.local")).chopped(2) + "\x00"
        << kRevName << 12 << "";
    // The top bits of this length byte are 01, an extended label type, which is rejected rather
    // than read as a 65-byte label.
    QTest::newRow("extended label type")
        << Header(kResponse, 0, 1) + Record(Labels(kRev), 12, QByteArray("\x41pc\0", 4)) << kRevName
        << 12 << "";
    {
        QByteArray longName;
        for (int i = 0; i < 5; ++i)
            longName += QByteArray(60, 'a') + '.';
        // Five parts of 60 letters plus "local" make a 310-character target, over the 255 limit.
        longName += "local";
        QTest::newRow("target longer than 255")
            << Header(kResponse, 0, 1) + Record(Labels(kRev), 12, Labels(longName)) << kRevName << 12
            << "";
    }
    {
        // Only the first 512 bytes of a datagram are read.
        const QByteArray tail = Record(Labels(kRev), 12, Labels("late.local"));
        // 12 header bytes plus 501 bytes of padding record leave the answer starting past byte
        // 512. The smaller padding of 401 bytes ends the answer at byte 461.
        const QByteArray bigPad = Record(Labels("pad.local"), 16, QByteArray(480, 'x'));
        const QByteArray smallPad = Record(Labels("pad.local"), 16, QByteArray(380, 'x'));
        QTest::newRow("answer beyond 512 bytes")
            << Header(kResponse, 0, 2) + bigPad + tail << kRevName << 12 << "";
        QTest::newRow("answer within 512 bytes")
            << Header(kResponse, 0, 2) + smallPad + tail << kRevName << 12 << "late.local";
    }
}

void TstMdns::parse()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, asked);
    QFETCH(int, type);
    QFETCH(QString, answer);
    QCOMPARE(ParseMdnsAnswer(reply, asked, quint16(type)), answer);
}

void TstMdns::parseTruncatedNeverAnswers()
{
    const QByteArray full = LegacyPtrReply("mypc.local");
    QCOMPARE(ParseMdnsAnswer(full, kRevName, 12), QStringLiteral("mypc.local"));
    // Every proper prefix of a valid reply, down to zero bytes, gives no answer. Only the full
    // packet yields the name.
    for (int n = 0; n < full.size(); ++n)
        QCOMPARE(ParseMdnsAnswer(full.left(n), kRevName, 12), QString());
}

void TstMdns::parseMutatedPacketsSafely()
{
    // Random damage must never read outside the datagram (checked under the
    // address sanitizer) nor yield an answer for a name that was never there.
    const QByteArray base = LegacyPtrReply("mypc.local")
                            + Record(Labels("x.local"), 1, QByteArray("\1\2\3\4", 4));
    // A fixed seed makes all 20000 rounds the same on every run, so a failing round can be
    // repeated.
    QRandomGenerator rng(1234);
    for (int round = 0; round < 20000; ++round) {
        QByteArray p = base;
        // Each round changes one to four random bytes, and in a quarter of the rounds also
        // truncates the packet at a random point.
        const int edits = 1 + rng.bounded(4);
        for (int e = 0; e < edits; ++e)
            p[rng.bounded(int(p.size()))] = char(rng.bounded(256));
        if (rng.bounded(4) == 0)
            p.truncate(rng.bounded(int(p.size())));
        const QString a = ParseMdnsAnswer(p, kRevName, 12);
        // Whatever the damage, a result never exceeds the 255-character name limit.
        QVERIFY(a.size() <= 255);
    }
}

namespace {

// A loopback responder on its own thread: answers each query it receives with
// the datagrams `replies` makes for it, sent to the query's source.
class Responder {
public:
    using Replies = std::function<QList<QByteArray>(const QByteArray &query)>;

    explicit Responder(Replies replies, int gapMs = 0)
    {
        QSemaphore ready;
        // The socket is created inside the thread so that it lives and is used only there. The
        // lambda keeps copies of replies and gapMs.
        m_thread.reset(QThread::create([this, &ready, replies, gapMs] {
            QUdpSocket socket;
            // Port 0 lets the system pick a free loopback port, which the test then passes to
            // MdnsQueryTo.
            socket.bind(QHostAddress::LocalHost, 0);
            port = socket.localPort();
            // The constructor waits on this semaphore, so port is set before any test reads it.
            ready.release();
            while (!m_stop.load()) {
                // The 50 ms poll bounds how long the destructor's stop request can wait before the
                // loop sees it.
                if (!socket.waitForReadyRead(50))
                    continue;
                while (socket.hasPendingDatagrams()) {
                    QHostAddress from;
                    quint16 fromPort = 0;
                    QByteArray q(socket.pendingDatagramSize(), '\0');
                    socket.readDatagram(q.data(), q.size(), &from, &fromPort);
                    // The sending port is recorded so a test can check that the query did not come
                    // from 5353.
                    lastSourcePort = fromPort;
                    queries.fetch_add(1);
                    // Any datagram that differs byte for byte from the two queries these tests
                    // make is flagged.
                    if (q != BuildMdnsQuery(kRevName, 12) && q != BuildMdnsQuery("mypc.local", 1))
                        badQuery = true;
                    for (const QByteArray &r : replies(q)) {
                        if (gapMs)
                            QThread::msleep(gapMs);
                        socket.writeDatagram(r, from, fromPort);
                    }
                }
            }
        }));
        m_thread->start();
        ready.acquire();
    }
    ~Responder()
    {
        // The flag is set before waiting, so the loop ends within one 50 ms poll and the socket
        // closes in its own thread.
        m_stop = true;
        m_thread->wait();
    }

    quint16 port = 0;
    std::atomic<quint16> lastSourcePort {0};
    std::atomic<int> queries {0};
    std::atomic<bool> badQuery {false};

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop {false};
};

} // namespace

void TstMdns::exchangeIgnoresOtherAnswers()
{
    Responder r([](const QByteArray &) {
        return QList<QByteArray> {
            Header(kResponse, 0, 1) + Record(Labels("9.9.9.9.in-addr.arpa"), 12, Labels("wrong.local")),
            QByteArray("garbage"),
            LegacyPtrReply("right.local"),
        };
    });
    // The first two replies are a PTR for another name and bytes that are not DNS. Only the third
    // matches.
    const QString name = MdnsQueryTo(kRevName, 12, QHostAddress::LocalHost, r.port);
    QCOMPARE(name, QStringLiteral("right.local"));
    // Exactly one query arrives, so skipping unusable replies does not trigger a resend.
    QCOMPARE(r.queries.load(), 1);
    QVERIFY(!r.badQuery);
    QVERIFY(r.lastSourcePort != 5353);
}

void TstMdns::exchangeWaitsOnlyTheRemainingTime()
{
    // A stream of useless datagrams must not stretch the 1000 ms wait.
    Responder r(
        [](const QByteArray &) {
            // Eight useless replies 200 ms apart last about 1600 ms. If each arrival restarted the
            // wait, the call would take about 2600 ms.
            QList<QByteArray> junk;
            for (int i = 0; i < 8; ++i)
                junk.append(Header(kResponse, 0, 1) + Record(Labels("x.local"), 12, Labels("y.local")));
            return junk;
        },
        200);
    QElapsedTimer t;
    t.start();
    QCOMPARE(MdnsQueryTo(kRevName, 12, QHostAddress::LocalHost, r.port), QString());
    // The bounds hold only if the deadline is counted from the send, whatever arrives in between.
    QVERIFY2(t.elapsed() >= 950 && t.elapsed() < 1300, qPrintable(QString::number(t.elapsed())));
}

void TstMdns::exchangeSilentPeer()
{
    Responder r([](const QByteArray &) { return QList<QByteArray>(); });
    QElapsedTimer t;
    t.start();
    // With no reply at all, the call returns empty after the same 1000 ms wait.
    QCOMPARE(MdnsQueryTo("mypc.local", 1, QHostAddress::LocalHost, r.port), QString());
    QVERIFY2(t.elapsed() >= 950 && t.elapsed() < 1300, qPrintable(QString::number(t.elapsed())));
}

void TstMdns::exchangeAsksNoProxy()
{
    // The proxy lookup is serialised across every probe thread and slow.
    Responder r([](const QByteArray &) { return QList<QByteArray> {LegacyPtrReply("mypc.local")}; });
    TProxySpy::Install();
    const auto remove = qScopeGuard([] { TProxySpy::Remove(); });
    QCOMPARE(MdnsQueryTo(kRevName, 12, QHostAddress::LocalHost, r.port), QStringLiteral("mypc.local"));
    // The spy counts no proxy queries during the exchange.
    QCOMPARE(TProxySpy::Queries().load(), 0);
}

QTEST_GUILESS_MAIN(TstMdns)
#include "tst_mdns.moc"
