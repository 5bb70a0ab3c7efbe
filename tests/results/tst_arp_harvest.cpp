/*
 * Tests ARP harvesting with a fixed "arp -a" listing. The listing is written to a temporary file
 * and read back with ReadTextLines, and HarvestArpLines merges the rows of the selected interface
 * into a host list. Each harvest_data row gives a selector, the rows already present and the full
 * list expected afterwards. harvest also checks that every row's HostKey matches its address and
 * that a second pass adds nothing. The last slot reads the real kernel table and checks which
 * files remain in the private temporary folder.
 */
#include "base/text_file.h"
#include "platform/temp_dir.h"
#include "results/arp_harvest.h"

#include <QtTest>

// An "arp -a" listing with two interfaces, CR LF line ends as written to disk.
static const char *kArpText =
    "\r\n"
    "Interface: 192.168.1.10 --- 0x3\r\n"
    "  Internet Address      Physical Address      Type\r\n"
    "  192.168.1.1           aa-bb-cc-00-00-01     dynamic\r\n"
    "  192.168.1.20          00-11-32-aa-bb-cc     dynamic\r\n"
    "  192.168.1.254         02-aa-bb-cc-dd-fe     dynamic\r\n"
    "  192.168.1.255         ff-ff-ff-ff-ff-ff     static\r\n"
    "  224.0.0.22            01-00-5e-00-00-16     static\r\n"
    "  239.255.255.250       01-00-5e-7f-ff-fa     static\r\n"
    "  255.255.255.255       ff-ff-ff-ff-ff-ff     static\r\n"
    "\r\n"
    "Interface: 10.0.0.2 --- 0x7\r\n"
    "  Internet Address      Physical Address      Type\r\n"
    "  10.0.0.1              02-00-00-00-00-01     dynamic\r\n"
    "  110.0.0.5             00-00-00-00-01-10     dynamic\r\n"
    "  10.0.0.255            ff-ff-ff-ff-ff-ff     static\r\n";

class TstArpHarvest : public QObject {
    Q_OBJECT
private slots:
    void harvest_data();
    void harvest();
    void prefix_data();
    void prefix();
    void readLinesFromFile();
    void snapshotFile();
};

// Returns an empty list when the temporary file cannot be opened, which harvest then catches with
// its size check. The file is removed once f goes out of scope, after it has been read.
static QStringList FixtureLines()
{
    QTemporaryFile f;
    if (!f.open())
        return {};
    f.write(kArpText);
    f.close();
    QStringList lines;
    ReadTextLines(f.fileName(), lines);
    return lines;
}

// Builds rows the way the harvest's own rows must look, with HostKey taken from the first tab
// field.
static THostList Rows(const QStringList &texts)
{
    THostList l;
    for (const QString &t : texts)
        l.append({t, IpToHostKey(t.section(u'\t', 0, 0))});
    return l;
}

void TstArpHarvest::harvest_data()
{
    QTest::addColumn<QString>("interfaceText");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    // Expected harvest rows: the MAC in upper case with colons instead of dashes, a fixed name
    // text and fixed flags.
    const QString arp1 = "192.168.1.1\tno host name [ARP]\tFalse\tAA:BB:CC:00:00:01\tTrue";
    const QString arp20 = "192.168.1.20\tno host name [ARP]\tFalse\t00:11:32:AA:BB:CC\tTrue";
    const QString arp254 = "192.168.1.254\tno host name [ARP]\tFalse\t02:AA:BB:CC:DD:FE\tTrue";

    // .255, multicast, the global broadcast and the 10.0.0.x interface never pass.
    QTest::newRow("192.168.1.10 selected") << "192.168.1.10" << QStringList{}
                                           << QStringList{arp1, arp20, arp254};
    QTest::newRow("selector text trimmed per part") << " 192 . 168 .1.10" << QStringList{}
                                                    << QStringList{arp1, arp20, arp254};
    // The existing .20 row is kept as written, with no ARP twin added, even though its MAC is
    // empty.
    QTest::newRow("existing host untouched even with empty MAC")
        << "192.168.1.10" << QStringList{"192.168.1.20\tnas\tFalse\t\tFalse"}
        << QStringList{"192.168.1.20\tnas\tFalse\t\tFalse", arp1, arp254};
    QTest::newRow("existing test needs the Tab after the address")
        << "192.168.1.10" << QStringList{"192.168.1.1\tx\tFalse\t\tTrue", "192.168.1.25\ty\tFalse\t\tTrue"}
        << QStringList{"192.168.1.1\tx\tFalse\t\tTrue", "192.168.1.25\ty\tFalse\t\tTrue", arp20, arp254};
    // A substring test: 110.0.0.5 holds "10.0.0." as well.
    QTest::newRow("prefix 10.0.0. takes 110.0.0.5") << "10.0.0.2" << QStringList{}
        << QStringList{"10.0.0.1\tno host name [ARP]\tFalse\t02:00:00:00:00:01\tTrue",
                       "110.0.0.5\tno host name [ARP]\tFalse\t00:00:00:00:01:10\tTrue"};
    QTest::newRow("empty selector matches nothing") << "" << QStringList{} << QStringList{};
    QTest::newRow("other network matches nothing") << "172.16.5.1" << QStringList{} << QStringList{};
}

void TstArpHarvest::harvest()
{
    QFETCH(QString, interfaceText);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    const QStringList lines = FixtureLines();
    QVERIFY(lines.size() > 10);
    THostList list = Rows(before);
    HarvestArpLines(list, lines, interfaceText);
    QStringList texts;
    for (const THostRow &r : list) {
        texts << r.Text();
        // Old and new rows alike must keep HostKey equal to the key of their first field.
        QCOMPARE(r.HostKey, IpToHostKey(r.Text().section(u'\t', 0, 0)));
    }
    QCOMPARE(texts, after);

    // A second harvest adds nothing.
    HarvestArpLines(list, lines, interfaceText);
    QCOMPARE(list.size(), after.size());
}

void TstArpHarvest::prefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    // HarvestPrefix keeps the first three dot-separated parts, each followed by a dot, and leaves
    // missing parts empty: "10.1" becomes "10.1..", and "" becomes "...".
    QTest::newRow("address") << "192.168.1.10" << "192.168.1.";
    QTest::newRow("empty") << "" << "...";
    QTest::newRow("two parts") << "10.1" << "10.1..";
}

void TstArpHarvest::prefix()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QCOMPARE(HarvestPrefix(text), prefix);
}

// Reading strips each CR, but the listing's opening empty line stays as the first entry.
void TstArpHarvest::readLinesFromFile()
{
    const QStringList lines = FixtureLines();
    QCOMPARE(lines.first(), QString());
    QCOMPARE(lines[1], QStringLiteral("Interface: 192.168.1.10 --- 0x3"));
    QCOMPARE(lines.last(), QStringLiteral("  10.0.0.255            ff-ff-ff-ff-ff-ff     static"));
    for (const QString &l : lines)
        QVERIFY(!l.contains(u'\r'));
}

void TstArpHarvest::snapshotFile()
{
    // Reads the kernel's table (nothing is sent); the file stays in the private temp folder.
    const QString dir = UserTempDir();
    if (dir.isEmpty())
        QSKIP("no private temp folder");
    // The stale entry must be gone afterwards, so a snapshot replaces the list's contents rather
    // than adding to them.
    QStringList snapshot{"old line"};
    QVERIFY(TakeArpSnapshot(snapshot));
    QVERIFY(QFileInfo::exists(dir + "arplist.txt"));
    QVERIFY(!snapshot.contains("old line"));

    // The harvest's own file does not outlive it.
    THostList list;
    // Loopback is used as the selector; only the removal of the harvest's output file is checked,
    // not the hosts.
    HarvestArpHosts(list, "127.0.0.1");
    QVERIFY(!QFileInfo::exists(dir + "arp_out.txt"));
}

QTEST_GUILESS_MAIN(TstArpHarvest)
#include "tst_arp_harvest.moc"
