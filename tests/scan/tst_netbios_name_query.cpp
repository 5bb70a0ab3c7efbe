/*
 * Checks the NetBIOS node status exchange: the 50-byte wildcard query, the parser that pulls the
 * machine's own name out of a reply, and the query object that sends it over UDP and waits for an
 * answer. Helpers in the anonymous namespace build replies byte by byte, so each test row can
 * damage one field at a known offset. The parser gets the transaction id the query used and must
 * return nothing for a reply that does not match, is cut short or points outside the datagram. The
 * socket tests bind loopback ports and measure how long Collect() blocks.
 */
#include "scan/netbios_name_query.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Writes the high byte first, the network order that every 16-bit field of the packet uses; 0x4A21
// gives the bytes 4A 21.
QByteArray U16(quint16 v)
{
    QByteArray b;
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
    return b;
}

QByteArray Entry(const QByteArray &name, quint8 suffix, quint16 flags)
{
    // Each entry is 18 bytes: the name padded with blanks or cut to 15, one suffix byte, then two
    // flag bytes. Truncation keeps a longer name from shifting the fields after it.
    return name.leftJustified(15, ' ', true) + char(suffix) + U16(flags);
}

constexpr quint16 kId = 0x4A21;
constexpr quint16 kActive = 0x0400;
// Group names carry the high flag bit on top of the active bit; the parser must pass over them
// when it looks for the machine's own name.
constexpr quint16 kGroup = 0x8000 | kActive;
// 34 bytes: a length byte of 32, 32 letters and a closing zero. It is both the question the query
// sends and the owner name that a reply repeats.
const QByteArray kWildcard = QByteArray(1, char(32)) + "CK" + QByteArray(30, 'A') + QByteArray(1, '\0');

// A NODE STATUS RESPONSE as Windows and Samba send it: the names, then the
// 46 bytes of statistics (the unit id first).
QByteArray Reply(const QList<QByteArray> &entries, quint16 id = kId, quint16 flags = 0x8400,
                 const QByteArray &owner = kWildcard)
{
    QByteArray rdata(1, char(entries.size()));
    for (const QByteArray &e : entries)
        rdata += e;
    rdata += QByteArray::fromHex("020000000010") + QByteArray(40, '\0');
    // A 12-byte header (id, flags, no question, one answer, no other records), then the owner
    // name, type 0x21, class 1, a zero TTL, the record length and the data. With the default owner
    // the type starts at offset 46, the length at 54 and the name count at 56, which the damaged
    // rows below rely on.
    return U16(id) + U16(flags) + U16(0) + U16(1) + U16(0) + U16(0) + owner + U16(0x21) + U16(1)
           + QByteArray(4, '\0') + U16(quint16(rdata.size())) + rdata;
}

QByteArray Samba()
{
    // Three unique names with suffixes 0x00, 0x03 and 0x20 plus two group names; only the unique
    // 0x00 entry is the answer.
    return Reply({Entry("FILESRV", 0x00, kActive), Entry("FILESRV", 0x03, kActive),
                  Entry("FILESRV", 0x20, kActive), Entry("WORKGROUP", 0x00, kGroup),
                  Entry("WORKGROUP", 0x1E, kGroup)});
}

} // namespace

class TstNetbiosNameQuery : public QObject {
    Q_OBJECT
private slots:
    void queryBytes()
    {
        const QByteArray q = BuildNetbiosStatusQuery(0xBEEF);
        QCOMPARE(q.size(), 50);
        // The id comes first, then flags 0, one question and no other records.
        QCOMPARE(q.left(12), QByteArray::fromHex("BEEF00000001000000000000"));
        QCOMPARE(q.mid(12, 34), kWildcard);
        QCOMPARE(q.mid(46), QByteArray::fromHex("00210001"));
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");
        // The expected name is the first unique, non-blank entry with suffix 0x00; each later row
        // changes one condition.
        QTest::newRow("Samba: workstation, messenger, server, groups") << Samba() << "FILESRV";
        QTest::newRow("groups first, then the unique name")
            << Reply({Entry("OFFICE", 0x00, kGroup), Entry("OFFICE", 0x1C, kGroup), Entry("DESKTOP-7", 0x00, kActive)})
            << "DESKTOP-7";
        QTest::newRow("only group names") << Reply({Entry("WORKGROUP", 0x00, kGroup)}) << "";
        QTest::newRow("only a server name") << Reply({Entry("PRINTER", 0x20, kActive)}) << "";
        QTest::newRow("no names") << Reply({}) << "";
        // 0xC00C replaces the 34-byte owner with a two-byte pointer to offset 12, so the parser
        // must follow the pointer instead of assuming a fixed length.
        QTest::newRow("name compressed to the question") << Reply({Entry("PC1", 0, kActive)}, kId, 0x8400, U16(0xC00C)) << "PC1";
        QTest::newRow("15 letters, no padding") << Reply({Entry("ABCDEFGHIJKLMNO", 0, kActive)}) << "ABCDEFGHIJKLMNO";
        QTest::newRow("zero bytes end the name") << Reply({QByteArray("PC\0\0\0\0\0\0\0\0\0\0\0\0\0", 15) + char(0) + U16(kActive)}) << "PC";
        // A name of 15 blanks trims to nothing, and the search goes on to the next entry.
        QTest::newRow("empty name skipped") << Reply({Entry("", 0, kActive), Entry("REAL", 0, kActive)}) << "REAL";
        QTest::newRow("wrong transaction id") << Reply({Entry("PC1", 0, kActive)}, kId + 1) << "";
        QTest::newRow("a query, not a response") << Reply({Entry("PC1", 0, kActive)}, kId, 0x0000) << "";
        QTest::newRow("error code") << Reply({Entry("PC1", 0, kActive)}, kId, 0x8403) << "";
        QTest::newRow("another opcode") << Reply({Entry("PC1", 0, kActive)}, kId, 0xA800) << "";
        QTest::newRow("no answer record") << QByteArray(U16(kId) + U16(0x8400) + QByteArray(8, '\0')) << "";
        QByteArray count = Samba();
        // Offset 56 is the name count; 200 entries of 18 bytes cannot fit in the record.
        count[12 + 34 + 10] = char(200); // more names than the record holds
        QTest::newRow("count beyond the record") << count << "";
        QByteArray rdlen = Samba();
        // Offset 54 is the high byte of the record length, which makes the record far longer than
        // the bytes that follow.
        rdlen[12 + 34 + 8] = char(0x7F); // record longer than the datagram
        QTest::newRow("record length beyond the datagram") << rdlen << "";
        QByteArray type = Samba();
        // Offset 47 is the low byte of the type, so 0x0021 becomes 0x0020.
        type[12 + 34 + 1] = 0x20; // NB, not NBSTAT
        QTest::newRow("other record type") << type << "";
        QByteArray label = Samba();
        // The owner's first length byte becomes 127, which points beyond the datagram.
        label[12] = char(0x7F);
        QTest::newRow("label past the end") << label << "";
        QTest::newRow("control bytes kept for the cleaning step")
            << Reply({Entry("EV\tIL\x01", 0, kActive)}) << "EV\tIL\x01";
        QTest::newRow("empty datagram") << QByteArray() << "";
    }
    void parse()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        QCOMPARE(ParseNetbiosStatusReply(reply, kId), name);
    }

    void truncatedNeverAnswers()
    {
        // A datagram cut anywhere, even in the statistics, is no answer.
        const QByteArray full = Reply({Entry("PC1", 0, kActive)});
        for (int n = 0; n < full.size(); ++n)
            QCOMPARE(ParseNetbiosStatusReply(full.left(n), kId), QString());
        QCOMPARE(ParseNetbiosStatusReply(full, kId), QStringLiteral("PC1"));
    }

    void mutatedPacketsSafely()
    {
        // Random damage must never read outside the datagram (checked under
        // the address sanitizer) and never give more than 15 letters.
        const QByteArray base = Samba();
        // A fixed seed keeps the 20000 damaged packets the same on every run, so a failure can be
        // reproduced.
        QRandomGenerator rng(137);
        for (int round = 0; round < 20000; ++round) {
            QByteArray p = base;
            const int edits = 1 + rng.bounded(4);
            for (int e = 0; e < edits; ++e)
                p[rng.bounded(int(p.size()))] = char(rng.bounded(256));
            if (rng.bounded(4) == 0)
                p.truncate(rng.bounded(int(p.size())));
            QVERIFY(ParseNetbiosStatusReply(p, kId).size() <= 15);
        }
    }

    void exchange()
    {
        QUdpSocket responder;
        QVERIFY(responder.bind(QHostAddress::LocalHost, 0));
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress::LocalHost, 0));
        // Construction sends the query at once, which is why the responder can read it right
        // afterwards; the wait here is 2000 ms.
        TNetbiosNameQuery query(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), responder.localPort(), 2000);
        QVERIFY(responder.waitForReadyRead(1000));
        QHostAddress from;
        quint16 fromPort = 0;
        QByteArray q(responder.pendingDatagramSize(), '\0');
        responder.readDatagram(q.data(), q.size(), &from, &fromPort);
        QCOMPARE(q.size(), 50);
        // The id is read back high byte first so the replies below can match or miss it on
        // purpose.
        const quint16 id = quint16((uchar(q[0]) << 8) | uchar(q[1]));
        QCOMPARE(q, BuildNetbiosStatusQuery(id));
        // Another sender's answer never gets through; a wrong id is ignored.
        QByteArray forged = Reply({Entry("FORGED", 0, kActive)}, id);
        // This reply carries the right id but comes from a port that was not queried, and it
        // arrives first.
        stranger.writeDatagram(forged, from, fromPort);
        responder.writeDatagram(Reply({Entry("WRONGID", 0, kActive)}, quint16(id + 1)), from, fromPort);
        responder.writeDatagram(Reply({Entry("LABPC", 0, kActive)}, id), from, fromPort);
        QCOMPARE(query.Collect(), QStringLiteral("LABPC"));
        // A second call returns the stored answer without waiting again.
        QCOMPARE(query.Collect(), QStringLiteral("LABPC"));
    }

    void silentHostCostsOnlyTheWait()
    {
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
        QElapsedTimer t;
        t.start();
        TNetbiosNameQuery query(QStringLiteral("127.0.0.1"), QString(), silent.localPort());
        QCOMPARE(query.Collect(), QString());
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        // A second read does not wait again.
        t.restart();
        QCOMPARE(query.Collect(), QString());
        QVERIFY(t.elapsed() < 50);
    }

    void closedPortEndsTheWait()
    {
        // Nothing listens: the port-unreachable answer ends it before the wait.
        quint16 port = 0;
        {
            // The socket closes when the block ends, which leaves a port that nothing is bound to.
            QUdpSocket s;
            QVERIFY(s.bind(QHostAddress::LocalHost, 0));
            port = s.localPort();
        }
        TNetbiosNameQuery query(QStringLiteral("127.0.0.1"), QString(), port, 5000);
        QElapsedTimer t;
        t.start();
        QCOMPARE(query.Collect(), QString());
        QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed())));
    }

    void notAnAddress()
    {
        TNetbiosNameQuery query(QStringLiteral("host.example"), QString());
        QCOMPARE(query.Collect(), QString());
    }
};

QTEST_GUILESS_MAIN(TstNetbiosNameQuery)
#include "tst_netbios_name_query.moc"
