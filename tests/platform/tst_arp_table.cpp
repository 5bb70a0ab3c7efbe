/*
 * Tests the text form of the neighbour table. FormatArpText takes neighbour entries and a map from
 * interface index to that interface's IPv4 address, and groups rows under interface headers. The
 * tests check grouping, order, filtering and column layout on fixed entries. They also check that
 * ArpTable::WriteTo writes the live table with CRLF line ends in a form the row parser accepts,
 * and that a small fixture comes back field by field.
 */
#include "platform/arp_table.h"
#include "platform/neighbour_table.h"

#include <QHostAddress>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds one entry; an empty hex string gives an empty hardware address.
TNeighbourEntry entry(int ifIndex, const QString &ip, const QByteArray &hwHex, bool isStatic = false)
{
    TNeighbourEntry e;
    e.IfIndex = ifIndex;
    e.Address = ip;
    e.HwAddr = QByteArray::fromHex(hwHex);
    e.Static = isStatic;
    return e;
}

// What the readers do with a line: trim, split at runs of blanks.
QStringList pieces(const QString &line)
{
    return line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestArpTable : public QObject {
    Q_OBJECT

private slots:
    void format()
    {
        // Interfaces come out by index (0x2 before 0x12), rows by address, hardware in lower case
        // with dashes. Entries with no hardware address, or on an interface missing from the map,
        // are left out.
        const QList<TNeighbourEntry> entries {
            entry(0x12, "10.0.0.1", "0a0b0c0d0e0f", true),
            entry(2, "198.18.0.100", "e89c25000064"),
            entry(2, "198.18.0.1", "E89C25000001"),
            entry(2, "198.18.0.7", "000000000000"), // incomplete
            entry(2, "198.18.0.8", ""),             // incomplete
            entry(5, "172.16.0.1", "112233445566"), // interface without IPv4 address
        };
        const QMap<int, QString> ifs {{2, "198.18.0.10"}, {0x12, "10.0.0.2"}};
        const QString expected = QStringLiteral(
            "\n"
            "Interface: 198.18.0.10 --- 0x2\n"
            "  Internet Address      Physical Address      Type\n"
            "  198.18.0.1            e8-9c-25-00-00-01     dynamic\n"
            "  198.18.0.100          e8-9c-25-00-00-64     dynamic\n"
            "\n"
            "Interface: 10.0.0.2 --- 0x12\n"
            "  Internet Address      Physical Address      Type\n"
            "  10.0.0.1              0a-0b-0c-0d-0e-0f     static\n");
        QCOMPARE(FormatArpText(entries, ifs), expected);
        // When filtering leaves no row, only this line is written.
        QCOMPARE(FormatArpText({entry(2, "198.18.0.7", "000000000000")}, ifs),
                 QStringLiteral("No ARP Entries Found.\n"));
    }

    // The system's table, written to a file, reads back the way the
    // snapshot lookup and the harvest read it.
    void writtenTableParses()
    {
        QTemporaryDir d;
        const QString path = d.filePath(QStringLiteral("arplist.txt"));
        QVERIFY(ArpTable::WriteTo(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        QVERIFY(raw.endsWith("\r\n"));
        // Every line end is a CRLF pair, never a lone LF.
        QCOMPARE(raw.count('\n'), raw.count("\r\n"));
        const QList<TNeighbourEntry> system = ReadNeighbours();
        int rows = 0;
        // Splitting at LF leaves each CR at the end of its line; pieces trims it off.
        for (const QByteArray &l : raw.split('\n')) {
            const QStringList p = pieces(QString::fromLatin1(l));
            if (p.isEmpty() || p[0] == QLatin1String("Interface:") || p[0] == QLatin1String("Internet")
                || p[0] == QLatin1String("No"))
                continue;
            QCOMPARE(p.size(), 3);
            QVERIFY(!QHostAddress(p[0]).isNull());
            QVERIFY(QRegularExpression("^([0-9a-f]{2}-)+[0-9a-f]{2}$").match(p[1]).hasMatch());
            QVERIFY(p[2] == QLatin1String("dynamic") || p[2] == QLatin1String("static"));
            ++rows;
        }
        // Rows may be fewer than the system's entries, since incomplete ones and those on
        // interfaces without an IPv4 address are dropped.
        QVERIFY(rows <= system.size());
    }

    void fixtureRoundTrip()
    {
        const QList<TNeighbourEntry> entries {entry(3, "192.168.1.254", "001a2b3c4d5e"),
                                              entry(3, "192.168.1.5", "00aabbccddee", true)};
        const QStringList lines = FormatArpText(entries, {{3, "192.168.1.10"}}).split(QLatin1Char('\n'));
        QCOMPARE(pieces(lines.at(1)), QStringList({"Interface:", "192.168.1.10", "---", "0x3"}));
        // .5 comes before .254, so rows are sorted by numeric address, not as text, where "254"
        // would come before "5".
        QCOMPARE(pieces(lines.at(3)), QStringList({"192.168.1.5", "00-aa-bb-cc-dd-ee", "static"}));
        QCOMPARE(pieces(lines.at(4)), QStringList({"192.168.1.254", "00-1a-2b-3c-4d-5e", "dynamic"}));
    }
};

QTEST_GUILESS_MAIN(TestArpTable)
#include "tst_arp_table.moc"
