/*
 * Tests the host-table helpers: merging one scanned host into the tab-separated row list, sorting
 * by address key, building those keys from dotted addresses, formatting the PC's MAC, reading MACs
 * from an ARP listing, and folding UPnP device data into a row. Rows are built from text with the
 * key their address yields, then changed in place by MergeHostInfo and SortHostList. MergeUPnPInfo
 * returns a new row and is also run on its own output. Data-driven slots check each case against
 * the full expected row text.
 */
#include "results/host_table.h"
#include "results/vendor_table.h"

#include <QtTest>

class TstHostTable : public QObject {
    Q_OBJECT
private slots:
    void merge_data();
    void merge();
    void sortOrder();
    void hostKey_data();
    void hostKey();
    void formatPcMac_data();
    void formatPcMac();
    void lookupArpMac_data();
    void lookupArpMac();
    void mergeUPnP_data();
    void mergeUPnP();
};

static const QString T = QStringLiteral("\t");

// Gives each row the key IpToHostKey computes from its first column, matching what the merge
// stores.
static THostList Rows(const QStringList &texts)
{
    THostList l;
    for (const QString &t : texts)
        l.append({t, IpToHostKey(t.section(u'\t', 0, 0))});
    return l;
}

// Reduces the list to its row texts, so whole-list results can be compared in one QCOMPARE.
static QStringList Texts(const THostList &l)
{
    QStringList out;
    for (const THostRow &r : l)
        out << r.Text();
    return out;
}

void TstHostTable::merge_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isHA");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QStringList>("after");

    // r5 already has a sixth vendor column, and r9 has no MAC.
    const QString r1 = "192.168.1.1\trouter\tFalse\tAA:BB:CC:00:00:01\tFalse";
    const QString r5 = "192.168.1.5\tnas [HTTP]\tTrue\t00:11:32:00:00:05\tFalse\tSynology Incorporated NAS, kamera IP";
    const QString r9 = "192.168.1.9\tpc\tFalse\t\tFalse";

    // A new address with no usable name adds nothing, even though a MAC is given.
    QTest::newRow("empty name, new address: no row") << QStringList{r1} << "192.168.1.7" << "" << false
        << "00:11:22:33:44:55" << QStringList{r1};
    QTest::newRow("name equal to address, new: no row") << QStringList{r1} << "192.168.1.7" << "192.168.1.7"
        << true << "" << QStringList{r1};
    // The existing row keeps its position and becomes a silent row: name "no host name", HA flag
    // False despite info.IsHA, last flag True, and the sixth column dropped.
    QTest::newRow("empty name, existing: silent row in place, vendor dropped")
        << QStringList{r1, r5, r9} << "192.168.1.5" << "" << true << "00:11:32:00:00:05"
        << QStringList{r1, "192.168.1.5\tno host name\tFalse\t00:11:32:00:00:05\tTrue", r9};
    // The merge writes the given MAC even when it is empty, so the stored one is lost.
    QTest::newRow("existing, MAC replaced by empty") << QStringList{r1, r5} << "192.168.1.5" << "nas2"
        << false << "" << QStringList{r1, "192.168.1.5\tnas2\tFalse\t\tFalse"};
    QTest::newRow("name equal to address, existing: silent") << QStringList{r1} << "192.168.1.1"
        << "192.168.1.1" << false << "AA:BB:CC:00:00:01"
        << QStringList{"192.168.1.1\tno host name\tFalse\tAA:BB:CC:00:00:01\tTrue"};
    // The stored " fe80::AB " is found by trimmed, case-insensitive match. The row is rewritten
    // with the spelling passed in.
    QTest::newRow("existing found case-insensitively after trimming")
        << QStringList{" fe80::AB \tx\tFalse\t\tTrue"} << "FE80::ab" << "h" << true << ""
        << QStringList{"FE80::ab\th\tTrue\t\tFalse"};
    QTest::newRow("AS_HOST stored unchanged, appended") << QStringList{r1} << "192.168.1.7"
        << "192.168.1.7 AS_HOST" << false << "02:11:22:33:44:55"
        << QStringList{r1, "192.168.1.7\t192.168.1.7 AS_HOST\tFalse\t02:11:22:33:44:55\tFalse"};
    // New rows go to the end. Sorting is left to SortHostList.
    QTest::newRow("HA host appended at the end, unsorted") << QStringList{r9} << "192.168.1.2"
        << "homeassistant" << true << ""
        << QStringList{r9, "192.168.1.2\thomeassistant\tTrue\t\tFalse"};
    // FormatPcMac turns the bare twelve hex digits into the colon form the merge stores.
    QTest::newRow("own PC MAC with colons") << QStringList{} << "192.168.1.10" << "mypc" << false
        << FormatPcMac("0a1b2c3d4e5f") << QStringList{"192.168.1.10\tmypc\tFalse\t0A:1B:2C:3D:4E:5F\tFalse"};
}

void TstHostTable::merge()
{
    QFETCH(QStringList, before);
    QFETCH(QString, ip);
    QFETCH(QString, name);
    QFETCH(bool, isHA);
    QFETCH(QString, mac);
    QFETCH(QStringList, after);

    THostList list = Rows(before);
    THostInfo info;
    info.IP = ip;
    info.HostName = name;
    info.IsHA = isHA;
    // Changes list in place: it replaces the matching row, appends a new one, or leaves the list
    // alone.
    MergeHostInfo(list, info, mac);
    QCOMPARE(Texts(list), after);
    // Every row written by the merge carries the key of its address.
    const int at = FindHostRow(list, ip);
    if (at >= 0)
        QCOMPARE(list[at].HostKey, IpToHostKey(ip));
}

void TstHostTable::sortOrder()
{
    // "garbage" has key 0. The last address has key 0xFFFFFFFE, above the signed range.
    THostList list = Rows({"192.168.1.100\ta\tFalse\t\tFalse", "192.168.1.10\tb\tFalse\t\tFalse",
                           "garbage\tc\tFalse\t\tFalse", "192.168.1.2\td\tFalse\t\tFalse",
                           "255.255.255.254\te\tFalse\t\tFalse", "10.0.0.1\tf\tFalse\t\tFalse"});
    SortHostList(list);
    QStringList ips;
    for (const THostRow &r : list)
        ips << r.Text().section(u'\t', 0, 0);
    // Unsigned keys: 255.x sorts last, not first as a signed compare would.
    QCOMPARE(ips, (QStringList{"garbage", "10.0.0.1", "192.168.1.2", "192.168.1.10",
                               "192.168.1.100", "255.255.255.254"}));
    QCOMPARE(list.last().HostKey, 0xFFFFFFFEu);
}

void TstHostTable::hostKey_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<quint32>("key");
    // 192, 168, 1 and 20 are C0, A8, 01 and 14 in hex, packed high byte first into 0xC0A80114.
    QTest::newRow("plain") << "192.168.1.20" << 0xC0A80114u;
    // Blanks around each part are ignored, so " 10 . 0 .0. 1 " packs as 10.0.0.1.
    QTest::newRow("parts trimmed") << " 10 . 0 .0. 1 " << 0x0A000001u;
    QTest::newRow("max") << "255.255.255.255" << 0xFFFFFFFFu;
    QTest::newRow("zero") << "0.0.0.0" << 0u;
    QTest::newRow("part above 255") << "192.168.1.256" << 0u;
    QTest::newRow("negative part") << "192.168.-1.1" << 0u;
    QTest::newRow("three parts") << "192.168.1" << 0u;
    QTest::newRow("five parts") << "1.2.3.4.5" << 0u;
    QTest::newRow("not a number") << "192.168.1.x" << 0u;
    QTest::newRow("empty part") << "192..1.1" << 0u;
    QTest::newRow("empty") << "" << 0u;
}

void TstHostTable::hostKey()
{
    QFETCH(QString, ip);
    QFETCH(quint32, key);
    QCOMPARE(IpToHostKey(ip), key);
}

void TstHostTable::formatPcMac_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("twelve") << "001a2b3c4d5e" << "00:1A:2B:3C:4D:5E";
    QTest::newRow("already colons") << "00:1a:2b:3c:4d:5e" << "00:1A:2B:3C:4D:5E";
    // Input that is not twelve characters is only uppercased, with no colons added.
    QTest::newRow("eleven") << "001a2b3c4d5" << "001A2B3C4D5";
    QTest::newRow("empty") << "" << "";
}

void TstHostTable::formatPcMac()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(FormatPcMac(in), out);
}

static QStringList ArpFixture()
{
    return QStringList{
        "",
        "Interface: 192.168.1.10 --- 0x3",
        "  Internet Address      Physical Address      Type",
        "  192.168.1.1           aa-bb-cc-00-00-01     dynamic",
        "  192.168.1.20          00-11-32-aa-bb-cc     dynamic",
        "  192.168.1.255         ff-ff-ff-ff-ff-ff     static",
        "",
        "Interface: 10.0.0.2 --- 0x7",
        "  Internet Address      Physical Address      Type",
        "  10.0.0.1              02-00-00-00-00-01     dynamic",
        "  192.168.1.20          11-11-11-11-11-11     dynamic",
        "  10.0.0.9              bad",
    };
}

void TstHostTable::lookupArpMac_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mac");
    // Dashes become colons and letters are uppercased.
    QTest::newRow("first interface") << "192.168.1.1" << "AA:BB:CC:00:00:01";
    QTest::newRow("second interface") << "10.0.0.1" << "02:00:00:00:00:01";
    // The first interface's entry is returned, not the later one.
    QTest::newRow("first match wins") << "192.168.1.20" << "00:11:32:AA:BB:CC";
    QTest::newRow("too few parts") << "10.0.0.9" << "";
    QTest::newRow("absent") << "192.168.1.2" << "";
    // The column header's first word is never taken as an address.
    QTest::newRow("header word is no address") << "Internet" << "";
    // The address column must match in full. .2 does not match .20 or .255.
    QTest::newRow("prefix of an address is no match") << "192.168.1.2" << "";
}

void TstHostTable::lookupArpMac()
{
    QFETCH(QString, ip);
    QFETCH(QString, mac);
    QCOMPARE(LookupArpMac(ArpFixture(), ip), mac);
    // ArpMacsByAddress must agree with LookupArpMac. Its keys are case-folded addresses, and
    // value() yields an empty string for a missing key.
    QCOMPARE(ArpMacsByAddress(ArpFixture()).value(ip.toCaseFolded()), mac);
}

void TstHostTable::mergeUPnP_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("expected");

    // Name, manufacturer and model of the first .80 device, joined with " / ".
    const QString tv = "Living Room TV / LG Electronics / OLED55";
    QTest::newRow("HA host unchanged") << "192.168.1.50\thomeassistant\tTRUE\t00:11:32:00:00:50\tFalse"
                                       << "192.168.1.50\thomeassistant\tTRUE\t00:11:32:00:00:50\tFalse";
    // A host whose name carries [HTTP] keeps its name. Its vendor column is the device fields
    // followed by the MAC table text.
    QTest::newRow("HTTP host: vendor only, MAC vendor appended")
        << "192.168.1.20\tnas [HTTP]\tFalse\t00:11:32:00:00:20\tFalse"
        << "192.168.1.20\tnas [HTTP]\tFalse\t00:11:32:00:00:20\tFalse\tMedia / Syn / DS / Synology Incorporated NAS, kamera IP";
    // Other hosts take the device's name as their name. Their vendor column holds the device
    // fields only.
    QTest::newRow("other host: name and vendor, no MAC vendor")
        << "192.168.1.80\t192.168.1.80 AS_HOST\tFalse\t02:99:99:00:00:80\tFalse"
        << "192.168.1.80\tLiving Room TV\tFalse\t02:99:99:00:00:80\tFalse\t" + tv;
    // A stored vendor column is replaced, not extended.
    QTest::newRow("silent host with old vendor column replaced")
        << "192.168.1.80\tno host name\tFalse\t\tTrue\tsomething old"
        << "192.168.1.80\tLiving Room TV\tFalse\t\tTrue\t" + tv;
    QTest::newRow("unknown address unchanged") << "192.168.1.81\tx\tFalse\t\tFalse"
                                               << "192.168.1.81\tx\tFalse\t\tFalse";
    // A row with only four columns is returned unchanged.
    QTest::newRow("short row unchanged") << "192.168.1.80\tx\tFalse\t" << "192.168.1.80\tx\tFalse\t";
}

void TstHostTable::mergeUPnP()
{
    QFETCH(QString, row);
    QFETCH(QString, expected);
    TMacVendorTable vendors;
    vendors.SetLines({"MAC (OUI)\tProducent\tUrządzenie prawdopodobne",
                      "00:11:32\tSynology Incorporated\tNAS, kamera IP"});
    // Address .80 has two entries. Only the first affects the result.
    const TUPnPDevices devices{{"192.168.1.80", "Living Room TV", "LG Electronics", "OLED55"},
                               {"192.168.1.20", "Media", "Syn", "DS"},
                               {"192.168.1.50", "HA", "Nabu", "Yellow"},
                               {"192.168.1.80", "Second entry", "ignored", "ignored"}};
    const QString merged = MergeUPnPInfo(THostRow(row), devices, vendors).Text();
    QCOMPARE(merged, expected);
    // A second merge on the result must change nothing, so repeated UPnP passes do not stack
    // vendor text.
    QCOMPARE(MergeUPnPInfo(THostRow(merged), devices, vendors).Text(), merged); // idempotent
}

QTEST_GUILESS_MAIN(TstHostTable)
#include "tst_host_table.moc"
