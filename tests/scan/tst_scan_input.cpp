/*
 * Tests the parser that turns the typed target into a scan record, and the IPv4 helpers it builds
 * on. ParseScanInput sorts the text into automatic, one address, a range inside one /24, a list, a
 * wider network or invalid. It fills the fields of that mode and clears the rest, and short forms
 * borrow the first three parts of the local address passed in. The helpers check and convert
 * dotted addresses, cut the three-part prefix and choose the network to sweep when nothing is
 * typed. Each case is a data row compared field by field.
 */
#include "scan/scan_input.h"
#include "base/ipv4.h"

#include <QtTest>

class TstScanInput : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void parseWide_data();
    void parseWide();
    void parseWithoutLocalAddress();
    void recordIsResetBetweenCalls();
    void isValidIPv4_data();
    void isValidIPv4();
    void ipv4Value_data();
    void ipv4Value();
    void ipPrefix3_data();
    void ipPrefix3();
    void detectBaseNetwork_data();
    void detectBaseNetwork();
};

// Its prefix, 192.168.1., is what every short form in the tables below expands with.
static const QString kLocal = QStringLiteral("192.168.1.20");

void TstScanInput::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("single");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QStringList>("list");

    const QStringList none;
    auto row = [](const char *tag, const QString &text, int mode, const QString &single, int start,
                  int end, const QStringList &list) {
        QTest::newRow(tag) << text << mode << single << start << end << list;
    };
    // Text with no visible characters falls back to the automatic scan.
    row("empty", "", ipsAuto, "", 0, 0, none);
    row("blanks only", "    ", ipsAuto, "", 0, 0, none);
    row("control chars only", "\t\r\n", ipsAuto, "", 0, 0, none);
    row("single full", "192.168.1.100", ipsSingle, "192.168.1.100", 0, 0, none);
    // A bare number gets the local prefix; leading zeros are dropped because the part is read as a
    // number.
    row("single short", "105", ipsSingle, "192.168.1.105", 0, 0, none);
    row("single short zeros", "007", ipsSingle, "192.168.1.7", 0, 0, none);
    // A full address is stored as typed, leading zeros included; only short forms are rebuilt.
    row("single kept as typed", "192.168.001.010", ipsSingle, "192.168.001.010", 0, 0, none);
    // Blanks and control characters are removed anywhere before parsing, even inside the address.
    row("single with blanks and tab", " 192.168. 1.100\t", ipsSingle, "192.168.1.100", 0, 0, none);
    // The final octets 0 and 255 are refused in single, range and short forms alike.
    row("single .0", "192.168.1.0", ipsInvalid, "", 0, 0, none);
    row("single .255", "192.168.1.255", ipsInvalid, "", 0, 0, none);
    row("single short 0", "0", ipsInvalid, "", 0, 0, none);
    row("single short 255", "255", ipsInvalid, "", 0, 0, none);
    row("single not a number", "abc", ipsInvalid, "", 0, 0, none);
    row("single hex", "0x10", ipsInvalid, "", 0, 0, none);
    row("single 300.1.1.1", "300.1.1.1", ipsInvalid, "", 0, 0, none);
    row("single three parts", "192.168.1", ipsInvalid, "", 0, 0, none);
    // A range within one /24 is stored as the shared prefix plus the first and last final octet.
    row("range full", "192.168.1.100-192.168.1.154", ipsRange, "192.168.1.", 100, 154, none);
    row("range full blanks", "192.168.1.100 - 192.168.1.154", ipsRange, "192.168.1.", 100, 154,
        none);
    row("range short end", "192.168.1.100-154", ipsRange, "192.168.1.", 100, 154, none);
    row("range short end other net", "10.0.0.5-9", ipsRange, "10.0.0.", 5, 9, none);
    row("range short", "100-154", ipsRange, "192.168.1.", 100, 154, none);
    // Equal ends give one address; only a start above the end is refused.
    row("range one address", "7-7", ipsRange, "192.168.1.", 7, 7, none);
    row("range reversed", "154-100", ipsInvalid, "", 0, 0, none);
    row("range reversed full", "192.168.1.154-192.168.1.100", ipsInvalid, "", 0, 0, none);
    row("range three parts", "1-2-3", ipsInvalid, "", 0, 0, none);
    row("range end 255", "1-255", ipsInvalid, "", 0, 0, none);
    row("range start 0", "0-5", ipsInvalid, "", 0, 0, none);
    row("range empty end", "5-", ipsInvalid, "", 0, 0, none);
    row("range short end 255", "192.168.1.100-255", ipsInvalid, "", 0, 0, none);
    row("list full with repeat", "192.168.1.100,192.168.1.105,192.168.1.100", ipsList, "", 0, 0,
        {"192.168.1.100", "192.168.1.105", "192.168.1.100"});
    row("list short", "100,102,105", ipsList, "", 0, 0,
        {"192.168.1.100", "192.168.1.102", "192.168.1.105"});
    row("list short with zeros", "007,8", ipsList, "", 0, 0, {"192.168.1.7", "192.168.1.8"});
    // The kind of the first entry decides: after a full address, short entries are dropped rather
    // than expanded.
    row("list mixed keeps full only", "192.168.1.5,105", ipsList, "", 0, 0, {"192.168.1.5"});
    row("list trailing comma full", "192.168.1.5,192.168.1.6,", ipsList, "", 0, 0,
        {"192.168.1.5", "192.168.1.6"});
    // Bad full entries are skipped one by one, and the good ones keep their order.
    row("list skips bad full", "192.168.1.5,10.0.0.255,junk,10.0.0.9", ipsList, "", 0, 0,
        {"192.168.1.5", "10.0.0.9"});
    // A short list is all or nothing: one empty or unusable entry refuses the whole list.
    row("list empty entry short", "5,,6", ipsInvalid, "", 0, 0, none);
    row("list trailing comma short", "5,6,", ipsInvalid, "", 0, 0, none);
    row("list unusable octets", "192.168.1.0, 192.168.1.255, 0, 255", ipsInvalid, "", 0, 0, none);
    row("list short 255", "5,255", ipsInvalid, "", 0, 0, none);
    // The comma is checked before the dash, so this is a list whose first entry is not a number.
    row("comma decides first", "1-5,7", ipsInvalid, "", 0, 0, none);
    // A /24 or narrower network is the same run as its range form.
    row("cidr /24", "10.1.7.99/24", ipsRange, "10.1.7.", 1, 254, none);
    // The range leaves out the network and broadcast addresses: a /30 around .9 spans .8 to .11,
    // leaving .9 and .10.
    row("cidr /30", "10.1.7.9/30", ipsRange, "10.1.7.", 9, 10, none);
    // A /26 around .200 covers .192 to .255, so the usable hosts run from .193 to .254.
    row("cidr /26 upper", "192.168.1.200/26", ipsRange, "192.168.1.", 193, 254, none);
    row("list only commas", ",", ipsInvalid, "", 0, 0, none);
}

void TstScanInput::parse()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, single);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QStringList, list);

    TScanInput rec;
    ParseScanInput(text, rec, kLocal);
    QCOMPARE(int(rec.ipScanMode), mode);
    QCOMPARE(rec.singleIP, single);
    QCOMPARE(rec.IPstart, start);
    QCOMPARE(rec.IPend, end);
    QCOMPARE(rec.IPlist, list);
}

void TstScanInput::parseWide_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("tooWide"); // refused with the "at most a /16" text

    auto row = [](const char *tag, const QString &text, int mode, const QString &first,
                  const QString &last, bool tooWide) {
        QTest::newRow(tag) << text << mode << first << last << tooWide;
    };
    // Networks wider than a /24 switch to the wide mode, with 32-bit bounds from the network plus
    // one to the broadcast minus one; a /20 spans 4096 addresses, so the last is 10.1.15.254.
    row("cidr /20", "10.1.0.0/20", ipsWide, "10.1.0.1", "10.1.15.254", false);
    row("cidr /20 host bits ignored", "10.1.9.77/20", ipsWide, "10.1.0.1", "10.1.15.254", false);
    row("cidr /16", "10.1.0.0/16", ipsWide, "10.1.0.1", "10.1.255.254", false);
    row("cidr /23", "192.168.4.0 / 23", ipsWide, "192.168.4.1", "192.168.5.254", false);
    // Prefixes shorter than /16 are refused with a text that names the limit.
    row("cidr /15 refused", "10.0.0.0/15", ipsInvalid, "0.0.0.0", "0.0.0.0", true);
    row("cidr /0 refused", "10.0.0.0/0", ipsInvalid, "0.0.0.0", "0.0.0.0", true);
    // /31 and /33 are invalid but get no /16 text, like the malformed lengths below.
    row("cidr /31", "10.0.0.0/31", ipsInvalid, "0.0.0.0", "0.0.0.0", false);
    row("cidr /33", "10.0.0.0/33", ipsInvalid, "0.0.0.0", "0.0.0.0", false);
    row("cidr no length", "10.0.0.0/", ipsInvalid, "0.0.0.0", "0.0.0.0", false);
    row("cidr short address", "5/24", ipsInvalid, "0.0.0.0", "0.0.0.0", false);
    row("cidr two slashes", "10.0.0.0/16/16", ipsInvalid, "0.0.0.0", "0.0.0.0", false);
    row("cidr signed length", "10.0.0.0/-16", ipsInvalid, "0.0.0.0", "0.0.0.0", false);
    // Across octets .0 and .255 are ordinary addresses.
    row("range across octets", "10.1.0.1-10.1.3.254", ipsWide, "10.1.0.1", "10.1.3.254", false);
    row("range across octets short", "192.168.1.250-192.168.2.5", ipsWide, "192.168.1.250",
        "192.168.2.5", false);
    row("range from .0 to .255", "10.1.0.0-10.1.1.255", ipsWide, "10.1.0.0", "10.1.1.255", false);
    // 65536 addresses is the most a range may hold; one more is refused like a network that is too
    // wide.
    row("range of a whole /16", "10.1.0.0-10.1.255.255", ipsWide, "10.1.0.0", "10.1.255.255", false);
    row("range one past a /16", "10.1.0.0-10.2.0.0", ipsInvalid, "0.0.0.0", "0.0.0.0", true);
    row("range reversed across octets", "10.1.3.0-10.1.0.1", ipsInvalid, "0.0.0.0", "0.0.0.0", false);
    row("range across octets bad end", "10.1.0.1-10.1.3.256", ipsInvalid, "0.0.0.0", "0.0.0.0", false);
}

void TstScanInput::parseWide()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, tooWide);

    TScanInput rec;
    ParseScanInput(text, rec, kLocal);
    QCOMPARE(int(rec.ipScanMode), mode);
    // Invalid rows expect both bounds to stay zero, which prints as 0.0.0.0.
    QCOMPARE(IPv4Text(rec.First), first);
    QCOMPARE(IPv4Text(rec.Last), last);
    QCOMPARE(rec.Refusal.contains(QLatin1String("/16")), tooWide);
    if (mode == ipsWide)
        QCOMPARE(ScanAddressCount(rec), rec.Last - rec.First + 1);
}

void TstScanInput::parseWithoutLocalAddress()
{
    // Short forms take the prefix of the local address as it is; with none
    // there is no prefix at all.
    TScanInput rec;
    ParseScanInput("105", rec, QString());
    QCOMPARE(int(rec.ipScanMode), int(ipsSingle));
    QCOMPARE(rec.singleIP, QStringLiteral("105"));
    ParseScanInput("", rec, QString());
    QCOMPARE(int(rec.ipScanMode), int(ipsAuto));
    // DetectBaseNetwork has a fallback network, unlike the short-form expansion.
    QCOMPARE(DetectBaseNetwork(QString()).ScanBaseIP, QStringLiteral("192.168.1."));
}

void TstScanInput::recordIsResetBetweenCalls()
{
    TScanInput rec;
    // Each call must clear what the previous one set: first the list, then the refusal text, then
    // the range fields and bounds.
    ParseScanInput("100,101", rec, kLocal);
    QCOMPARE(rec.IPlist.size(), 2);
    ParseScanInput("10-20", rec, kLocal);
    QVERIFY(rec.IPlist.isEmpty());
    // A /8 is refused, so the refusal text is set; the next call with junk must empty it again.
    ParseScanInput("10.0.0.0/8", rec, kLocal);
    QVERIFY(!rec.Refusal.isEmpty());
    ParseScanInput("junk", rec, kLocal);
    QVERIFY(rec.Refusal.isEmpty());
    QCOMPARE(rec.First, 0u);
    QCOMPARE(int(rec.ipScanMode), int(ipsInvalid));
    QVERIFY(rec.singleIP.isEmpty());
    QCOMPARE(rec.IPstart, 0);
    QCOMPARE(rec.IPend, 0);
}

void TstScanInput::isValidIPv4_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "192.168.1.1" << true;
    QTest::newRow("zeros") << "0.0.0.0" << true;
    QTest::newRow("max") << "255.255.255.255" << true;
    // Leading zeros pass and a leading plus sign is accepted, while a minus sign, an empty part or
    // an inner blank is not.
    QTest::newRow("leading zeros") << "010.001.000.007" << true;
    QTest::newRow("signed") << "+1.2.3.4" << true;
    QTest::newRow("256") << "1.2.3.256" << false;
    QTest::newRow("negative") << "1.2.3.-1" << false;
    QTest::newRow("empty part") << "1..3.4" << false;
    QTest::newRow("trailing dot") << "1.2.3.4." << false;
    QTest::newRow("three parts") << "1.2.3" << false;
    QTest::newRow("five parts") << "1.2.3.4.5" << false;
    QTest::newRow("letters") << "1.2.3.a" << false;
    QTest::newRow("inner blank") << "1.2.3. 4" << false;
    QTest::newRow("sign only") << "1.2.3.+" << false;
    // A part too large for any integer is refused, not wrapped into range.
    QTest::newRow("huge") << "1.2.3.99999999999999999999" << false;
    QTest::newRow("empty") << "" << false;
}

void TstScanInput::isValidIPv4()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidIPv4(text), valid);
}

void TstScanInput::ipv4Value_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("value");
    QTest::newRow("plain") << "192.168.1.7" << true << 0xC0A80107u;
    // Leading zeros are read as decimal, not octal, so 010 stays 10 (0x0A).
    QTest::newRow("leading zeros decimal") << "010.001.000.010" << true << 0x0A01000Au;
    QTest::newRow("max") << "255.255.255.255" << true << 0xFFFFFFFFu;
    QTest::newRow("256") << "1.2.3.256" << false << 0u;
    QTest::newRow("three parts") << "1.2.3" << false << 0u;
}

void TstScanInput::ipv4Value()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(uint, value);
    quint32 v = 0;
    QCOMPARE(IPv4Value(text, v), valid);
    // The value is compared only on success; nothing is checked about it on failure.
    if (valid)
        QCOMPARE(v, quint32(value));
}

void TstScanInput::ipPrefix3_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("address") << "192.168.1.20" << "192.168.1.";
    // The prefix is everything up to and including the third dot; with fewer than three dots it is
    // empty.
    QTest::newRow("prefix itself") << "10.0.0." << "10.0.0.";
    QTest::newRow("more dots") << "a.b.c.d.e" << "a.b.c.";
    QTest::newRow("two dots") << "1.2.3" << "";
    QTest::newRow("empty") << "" << "";
    // The content is not checked, so three bare dots are their own prefix.
    QTest::newRow("no check") << "..." << "...";
}

void TstScanInput::ipPrefix3()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QCOMPARE(IpPrefix3(text), prefix);
}

void TstScanInput::detectBaseNetwork_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("base");
    QTest::newRow("address") << "10.1.2.3" << "10.1.2.";
    // The address must split into exactly four parts, but the parts themselves are not validated.
    QTest::newRow("parts as they are") << "010.x.2.3" << "010.x.2.";
    // Without a usable local address, the base falls back to 192.168.1.
    QTest::newRow("empty") << "" << "192.168.1.";
    QTest::newRow("three parts") << "10.1.2" << "192.168.1.";
    QTest::newRow("five parts") << "10.1.2.3.4" << "192.168.1.";
}

void TstScanInput::detectBaseNetwork()
{
    QFETCH(QString, local);
    QFETCH(QString, base);
    const TBaseNetwork net = DetectBaseNetwork(local);
    QCOMPARE(net.ScanBaseIP, base);
    // Start and end are 1 and 254 in every row, whatever the local text.
    QCOMPARE(net.ScanStart, 1);
    QCOMPARE(net.ScanEnd, 254);
}

QTEST_GUILESS_MAIN(TstScanInput)
#include "tst_scan_input.moc"
