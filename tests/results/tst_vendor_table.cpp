/*
 * Tests the MAC vendor table, which maps a three-byte prefix to display text. It covers the
 * embedded file's format, lookups on the real table, text shortening, prefix normalisation,
 * duplicate keys, the randomized-MAC check and code-page decoding. Trim, Shorten and LinearLookup
 * re-implement the lookup step by step as a reference, and the table's indexed LookupVendor must
 * give the same answers. RealTable loads the embedded table once and shares it across all slots.
 */
#include "results/embedded_store.h"
#include "results/vendor_table.h"
#include "base/code_page_1250.h"

#include <QtTest>

namespace {

// Strips every character with code 32 or below from both ends, not only blanks.
QString Trim(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// The text a matching line shows, step by step as documented.
QString Shorten(QString t)
{
    // Worked example: "Foo Co., Ltd. Hint" loses "Co." and "Ltd" to become "Foo , . Hint".
    // Removing " , " then gives "Foo. Hint".
    t.replace('\t', ' ');
    // A blank is added before "INC.", so a name glued to it splits, and a leading "INC." gains a
    // blank that the later steps keep.
    t.replace("INC.", " INC.");
    t.remove("Co.");
    t.remove("Ltd");
    t.remove("CO.");
    t.remove("LTD");
    t.remove(" , ");
    t.remove(" ,");
    // Collapses runs of blanks one pair at a time until only single blanks remain.
    while (t.contains("  "))
        t.replace("  ", " ");
    return t;
}

// The lookup exactly as the table has always been searched: top to bottom,
// first match wins, no index. The fast lookup must agree with it.
QString LinearLookup(const QStringList &lines, const QString &mac)
{
    // Only the first 8 characters are compared after dashes become colons. "AABBCCDDEEFF" yields
    // "AABBCCDD", which no key matches.
    if (mac.size() < 8)
        return {};
    QString prefix = mac;
    prefix.replace('-', ':');
    prefix = prefix.left(8).toUpper();
    for (const QString &raw : lines) {
        // Each line is trimmed before the tab is located. Lines without a tab, including empty
        // ones, are skipped.
        const QString line = Trim(raw);
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        QString key = line.left(tab);
        key.replace('-', ':');
        // The key from the header line is "MAC (OUI)", which has 9 characters and so never equals
        // an 8-character prefix.
        if (key.toUpper().compare(prefix, Qt::CaseInsensitive) == 0)
            return Shorten(Trim(line.mid(tab + 1)));
    }
    return {};
}

const TMacVendorTable &RealTable()
{
    // The lambda runs on first use only. Every later slot reuses this loaded table instead of
    // reading the file again.
    static TMacVendorTable table = [] {
        TMacVendorTable t;
        t.LoadEmbedded();
        return t;
    }();
    return table;
}

} // namespace

class TstVendorTable : public QObject {
    Q_OBJECT
private slots:
    void embeddedFileFormat();
    void realTable_data();
    void realTable();
    void labPrefixesHaveEntries();
    void shortening_data();
    void shortening();
    void separatorsAndCase_data();
    void separatorsAndCase();
    void firstLineWins();
    void indexEqualsLinearSearch();
    void randomized_data();
    void randomized();
    void localBitPrefixKeepsTableText();
    void emptyTable();
    void decodeCp1250();
};

void TstVendorTable::embeddedFileFormat()
{
    // The item is read as raw bytes, so the checks below see the file exactly as stored.
    const QByteArray raw = ReadEmbeddedItem("mac_lookup_table.txt");
    QVERIFY(raw.size() > 1000000);
    QVERIFY(!raw.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!raw.contains('\r'));
    QVERIFY(raw.endsWith('\n'));
    // Because the file ends with '\n', the split leaves a final empty element.
    const QList<QByteArray> lines = raw.split('\n');
    // The header is decoded from code page 1250 and compared with UTF-8 text.
    QCOMPARE(CodePage1250::Decode(lines.first()),
             QString::fromUtf8("MAC (OUI)\tProducent\tUrz\xC4\x85" "dzenie prawdopodobne"));

    // One line per prefix, sorted, each with exactly two Tabs; the hint
    // follows the organisation name.
    const QRegularExpression prefixRe("^[0-9A-F]{2}:[0-9A-F]{2}:[0-9A-F]{2}$");
    QHash<QByteArray, QByteArray> hintOf;
    QByteArray previous;
    int count = 0;
    // Skips the header at index 0 and the trailing empty element.
    for (qsizetype i = 1; i < lines.size() - 1; ++i) {
        const QList<QByteArray> f = lines[i].split('\t');
        QCOMPARE(f.size(), 3);
        QVERIFY2(prefixRe.match(QString::fromLatin1(f[0])).hasMatch(), lines[i].constData());
        // A strictly increasing byte order proves both sorting and uniqueness of the keys.
        QVERIFY2(f[0] > previous, lines[i].constData());
        QVERIFY(!f[1].isEmpty());
        previous = f[0];
        // The first hint seen for an organisation becomes the expected hint for all its later
        // lines.
        const auto it = hintOf.constFind(f[1]);
        if (it == hintOf.constEnd())
            hintOf.insert(f[1], f[2]);
        else
            QVERIFY2(*it == f[2], f[1].constData());
        ++count;
    }
    QVERIFY(count > 35000);
    QVERIFY(lines.last().isEmpty());
    // The loaded list holds the header and every data line, but not the trailing empty element.
    QCOMPARE(RealTable().MacVendorList().size(), count + 1);
}

void TstVendorTable::realTable_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("vendor");
    // The expected texts show tabs turned to blanks and the shortening removals applied.
    QTest::newRow("nokia") << "28:6F:B9:01:02:03" << "Nokia Shanghai Bell. Router, modem";
    QTest::newRow("huawei") << "84:D7:DE:01:02:03" << "HUAWEI TECHNOLOGIESSmartphone, modem, router";
    QTest::newRow("asus") << "E8:9C:25:01:02:03" << "ASUSTek COMPUTER INC. Router, laptop";
    QTest::newRow("tp-link") << "50:C7:BF:01:02:03" << "TP-LINK TECHNOLOGIES. Router, AP, Smart Plug";
    QTest::newRow("raspberry") << "DC:A6:32:01:02:03" << "Raspberry Pi Trading Home Assistant Box";
    QTest::newRow("ubiquiti") << "F0:9F:C2:01:02:03" << "Ubiquiti Inc";
    QTest::newRow("synology") << "00:11:32:aa:bb:cc" << "Synology Incorporated NAS, kamera IP";
    QTest::newRow("intel") << "00-1b-21-aa-bb-cc" << "Intel Corporate Karta Wi-Fi, laptop";
    QTest::newRow("vmware") << "00:0C:29:AA:BB:CC" << "VMware, Inc. Maszyna wirtualna";
    QTest::newRow("dell") << "00:14:22:AA:BB:CC" << "Dell Inc. Laptop";
    // A prefix with no entry yields an empty string.
    QTest::newRow("unassigned") << "00:AB:CD:33:44:55" << "";
}

void TstVendorTable::realTable()
{
    QFETCH(QString, mac);
    QFETCH(QString, vendor);
    QCOMPARE(RealTable().LookupVendor(mac), vendor);
}

void TstVendorTable::labPrefixesHaveEntries()
{
    // Each of these prefixes must resolve to some text. The message names the prefix that failed.
    for (const char *mac : {"00:11:32", "00:1B:21", "00:0C:29", "00:17:88", "00:14:22",
                            "00:1D:BA", "00:0D:B9", "00:50:F2"})
        QVERIFY2(!RealTable().LookupVendor(QString::fromLatin1(mac) + ":01:02:03").isEmpty(), mac);
    QVERIFY(RealTable().LookupVendor("00:1D:BA:01:02:03").endsWith("PlayStation, Xperia"));
}

void TstVendorTable::shortening_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // "Ltd" is removed even inside a word: "Sistemas Ltda" becomes "Sistemas a".
    QTest::newRow("ltd inside a word") << "Sistemas Ltda\t" << "Sistemas a";
    QTest::newRow("blank comma blank") << "Foo Co., Ltd.\tHint" << "Foo. Hint";
    QTest::newRow("blank comma") << "Foo , Bar" << "FooBar";
    QTest::newRow("INC. gets a blank") << "ACME INC.\tHint" << "ACME INC. Hint";
    QTest::newRow("INC. glued") << "ACMEINC." << "ACME INC.";
    // "ACME CO.,LTD Hint" becomes "ACME ,LTD Hint", then "ACME , Hint". Dropping " , " then leaves
    // "ACMEHint".
    QTest::newRow("upper CO.,LTD") << "ACME CO.,LTD\tHint" << "ACMEHint";
    // Removals are case-sensitive, so mixed-case forms survive.
    QTest::newRow("case sensitive") << "Inc. co. ltd" << "Inc. co. ltd";
    QTest::newRow("LTD inside a word") << "SOLTDX" << "SOX";
    QTest::newRow("runs of blanks") << "A     B\t\tC" << "A B C";
    QTest::newRow("leading blank kept") << "INC. Foo" << " INC. Foo";
    QTest::newRow("trailing blank kept") << "Foo Ltd\tX Co." << "Foo X ";
    QTest::newRow("tab ends line") << "Ubiquiti Inc\t" << "Ubiquiti Inc";
}

void TstVendorTable::shortening()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Both the index and the reference search see the same lines, header included.
    TMacVendorTable t;
    const QStringList lines{"MAC (OUI)\tProducent\tHint", "AA:BB:CC\t" + text};
    t.SetLines(lines);
    QCOMPARE(t.LookupVendor("AA:BB:CC:00:00:00"), shown);
    QCOMPARE(LinearLookup(lines, "AA:BB:CC:00:00:00"), shown);
}

void TstVendorTable::separatorsAndCase_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("vendor");
    QTest::newRow("colons") << "AA:BB:CC:DD:EE:FF" << "Vendor X";
    QTest::newRow("dashes lower") << "aa-bb-cc-dd-ee-ff" << "Vendor X";
    // Mixed separators and case still normalise to AA:BB:CC.
    QTest::newRow("mixed") << "aA-Bb:cC" << "Vendor X";
    QTest::newRow("exactly 8") << "AA:BB:CC" << "Vendor X";
    QTest::newRow("no separators") << "AABBCCDDEEFF" << "";
    // Seven characters are too short to form a prefix.
    QTest::newRow("7 chars") << "AA:BB:C" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("dash key") << "11:22:33:44:55:66" << "Dash key";
    QTest::newRow("lower key") << "DE:AD:BE:00:00:00" << "Lower key";
    QTest::newRow("header never matches") << "MAC (OUI)" << "";
}

void TstVendorTable::separatorsAndCase()
{
    QFETCH(QString, mac);
    QFETCH(QString, vendor);
    TMacVendorTable t;
    // Keys in dash form and in padded lower case must still match, while "no tab here" and the
    // empty line are ignored.
    const QStringList lines{"MAC (OUI)\tProducent\tUrz", "AA:BB:CC\tVendor\tX",
                            "11-22-33\tDash key\t", "  de:ad:be\tLower key\t  ",
                            "no tab here", ""};
    t.SetLines(lines);
    QCOMPARE(t.LookupVendor(mac), vendor);
    QCOMPARE(LinearLookup(lines, mac), vendor);
}

void TstVendorTable::firstLineWins()
{
    TMacVendorTable t;
    // Three spellings of one key. The first line must win, as in the reference search.
    const QStringList lines{"AA:BB:CC\tFirst\t", "aa-bb-cc\tSecond\t", "AA:BB:CC\tThird\t"};
    t.SetLines(lines);
    QCOMPARE(t.LookupVendor("aa:bb:cc:00:00:01"), QString("First"));
    // MacVendorList returns the lines exactly as given, duplicates included.
    QCOMPARE(t.MacVendorList(), lines);
    // SetLines replaces the previous content instead of adding to it.
    t.SetLines({"AA:BB:CC\tReplaced\t"});
    QCOMPARE(t.LookupVendor("aa:bb:cc:00:00:01"), QString("Replaced"));
}

void TstVendorTable::indexEqualsLinearSearch()
{
    // Every line of the real table through the index, in two spellings.
    // Keys are unique (checked above), so the linear search's first match for
    // line i's key is line i itself; the full linear search is also run on a
    // spread sample, since it is quadratic over 40k lines.
    const QStringList &lines = RealTable().MacVendorList();
    QVERIFY(lines.size() > 35000);
    int sampled = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = Trim(lines[i]);
        const qsizetype tab = line.indexOf('\t');
        // The tab at 8 shows every key is exactly "XX:XX:XX", so adding three more pairs makes a
        // full MAC.
        QVERIFY(tab == 8);
        const QString mac = line.left(8) + ":12:34:56";
        const QString viaIndex = RealTable().LookupVendor(mac);
        QCOMPARE(viaIndex, Shorten(Trim(line.mid(tab + 1))));
        // Lower case with dashes must give the same answer as the colon form.
        QCOMPARE(RealTable().LookupVendor(mac.toLower().replace(':', '-')), viaIndex);
        // Samples every 97th line plus the last lines, enough to pass the 400 check below.
        if (i % 97 == 1 || i > lines.size() - 20) {
            QCOMPARE(LinearLookup(lines, mac), viaIndex);
            ++sampled;
        }
    }
    QVERIFY(sampled > 400);
}

void TstVendorTable::randomized_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("randomized");
    // A MAC counts as randomized when the second hex digit of its first octet has bit 0x2 set: 2,
    // 6, A or E here.
    QTest::newRow("02") << "02:11:22:33:44:55" << true;
    QTest::newRow("00") << "00:11:22:33:44:55" << false;
    QTest::newRow("5A") << "5A:11:22:33:44:55" << true;
    QTest::newRow("5a lower") << "5a-11-22-33-44-55" << true;
    QTest::newRow("DA") << "DA:A1:19:00:00:00" << true;
    // The first octet 01 sets only the multicast bit, so the MAC is not randomized.
    QTest::newRow("01 multicast") << "01:00:5E:00:00:01" << false;
    QTest::newRow("FF") << "FF:FF:FF:FF:FF:FF" << true;
    // Digits that are not hex give false, whatever the bits would be.
    QTest::newRow("GG") << "GG:11:22:33:44:55" << false;
    QTest::newRow("half hex") << "0G:11:22" << false;
    QTest::newRow("blank first") << " 2:11:22" << false;
    QTest::newRow("empty") << "" << false;
}

void TstVendorTable::randomized()
{
    QFETCH(QString, mac);
    QFETCH(bool, randomized);
    QCOMPARE(IsRandomizedMac(mac), randomized);
}

void TstVendorTable::localBitPrefixKeepsTableText()
{
    // A historic assignment with the local bit set is still a real entry.
    QVERIFY(IsRandomizedMac("02:07:01:00:00:01"));
    // The table lookup does not consult IsRandomizedMac, so a listed prefix with the local bit set
    // keeps its table text.
    QCOMPARE(RealTable().LookupVendor("02:07:01:00:00:01"), QString("RACAL-DATACOM"));
    QCOMPARE(RealTable().LookupVendor("02:11:22:33:44:55"), QString());
    // The label shown for randomized MACs is fixed text and is compared in full.
    QCOMPARE(RandomizedMacText,
             QString::fromUtf8("Randomizowany MAC \xE2\x80\x93 brak wpisu w bazie (np Android)"));
}

void TstVendorTable::emptyTable()
{
    TMacVendorTable t;
    // A default-constructed table with no lines returns an empty string, and so does one set with
    // an empty list.
    QCOMPARE(t.LookupVendor("28:6F:B9:01:02:03"), QString());
    t.SetLines({});
    QCOMPARE(t.LookupVendor("28:6F:B9:01:02:03"), QString());
    QCOMPARE(ReadEmbeddedItem("no_such_item.txt"), QByteArray());
    // A name containing ".." returns empty data, as an unknown item does.
    QCOMPARE(ReadEmbeddedItem("../mac_lookup_table.txt"), QByteArray());
}

void TstVendorTable::decodeCp1250()
{
    // Polish letters sit in the upper half, where the code page differs from Latin-1.
    QCOMPARE(CodePage1250::Decode("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"),
             QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"));
    QCOMPARE(CodePage1250::Decode("\x80\x96 ok"), QString::fromUtf8("€– ok"));
}

// Generates a main() that runs the test object under QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstVendorTable)
#include "tst_vendor_table.moc"
