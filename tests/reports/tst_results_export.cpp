/*
 * Tests how scanned host rows turn into records and then into JSON and CSV text. Each test goes
 * through Records: ComposeHostLog builds the log from m_rows, the vendor table and the render
 * options, and HostRecords joins the rows, that log and the UPnP devices into one record per shown
 * row. ResultsJson and ResultsCsv then write those records. init rebuilds the shared rows, vendors
 * and devices before each test function runs, so oneHost can replace m_rows without affecting
 * later tests. memoryFields checks the device-memory output for each TMemoryState: left out, null
 * or empty, or filled.
 */
#include "reports/results_export.h"
#include "results/host_line.h"
#include "results/vendor_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Results for scripts: each drawn host line becomes one record; JSON
// carries every name exactly, whatever characters the network put in it,
// CSV too, but for the control characters it shows and the formulas it
// keeps a spreadsheet from running.
class TstResultsExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void records();
    void hiddenRowsStayHidden();
    void json();
    void loadedFileJson();
    void csv();
    void oneHost_data();
    void oneHost();
    void formulaCells_data();
    void formulaCells();
    void memoryFields_data();
    void memoryFields();

private:
    // Builds the records for m_rows as the log shows them; when hidden is given, it receives the
    // log's count of rows left out for randomized MACs.
    QList<THostRecord> Records(bool hideRandomized, int *hidden = nullptr);

    THostList m_rows;
    // MAC prefix table; a record's vendor text joins the producer and likely-device columns of the
    // matching line.
    TMacVendorTable m_vendors;
    TUPnPDevices m_devices;
};

void TstResultsExport::init()
{
    // The first line is the table's header row; only the two prefix lines can match a MAC.
    m_vendors.SetLines({"MAC (OUI)\tProducent\tUrządzenie prawdopodobne",
                        "00:11:32\tSynology Incorporated\tNAS, kamera IP",
                        "DC:A6:32\tRaspberry Pi Trading Ltd\tHome Assistant Box"});
    m_devices = {{"192.168.1.80", "Living \"Room\" TV", "LG, Inc.", "OLED55"}};
    m_rows.clear();
    // Tab-separated fields: address, name, a flag that is True only for the Home Assistant row,
    // MAC (may be empty), a flag that is True for the silent rows, and an optional UPnP text. Tags
    // such as [HTTP] and [ARP] in the name set WebServer and ArpOnly.
    for (const QString &r : QStringList{
             "192.168.1.7\t192.168.1.7 AS_HOST\tFalse\t5A:11:22:33:44:55\tFalse",
             "192.168.1.10\tpc\tFalse\t\tFalse",
             "192.168.1.20\tnas, \"backup\"\r\nbox [HTTP]\tFalse\t00:11:32:00:00:20\tFalse",
             "192.168.1.50\thomeassistant\tTrue\tDC:A6:32:00:00:50\tFalse",
             "192.168.1.60\t<script>alert(1)</script> żółw\tFalse\t\tTrue",
             "192.168.1.70\tno host name [ARP]\tFalse\t00:14:22:00:00:70\tTrue",
             "192.168.1.80\tLiving \"Room\" TV\tFalse\t02:99:99:00:00:80\tFalse\tLiving \"Room\" TV / LG, Inc. / OLED55"})
        m_rows << THostRow(r, IpToHostKey(r.section(u'\t', 0, 0)));
}

QList<THostRecord> TstResultsExport::Records(bool hideRandomized, int *hidden)
{
    TRenderOptions o;
    o.HideRandomized = hideRandomized;
    o.PcIP = QStringLiteral("192.168.1.10");
    o.PcMAC = QStringLiteral("001a2b3c4d5e");
    const TComposedLog log = ComposeHostLog(m_rows, m_vendors, o);
    if (hidden)
        *hidden = log.HiddenRandomCount;
    return HostRecords(m_rows, log, m_devices);
}

void TstResultsExport::records()
{
    const QList<THostRecord> r = Records(false);
    QCOMPARE(r.size(), 7);
    // A name that is only the address plus AS_HOST is shown as "no host name", while StoredName
    // keeps the raw text.
    QCOMPARE(r[0].Name, QStringLiteral("no host name"));
    QCOMPARE(r[0].StoredName, QStringLiteral("192.168.1.7 AS_HOST"));
    QCOMPARE(r[0].Vendor, RandomizedMacText);
    QVERIFY(r[0].RandomizedMac);
    QCOMPARE(r[1].MAC, QStringLiteral("00:1A:2B:3C:4D:5E")); // the PC's own, as the log shows it
    QVERIFY(r[2].WebServer && !r[2].HomeAssistant);
    QCOMPARE(r[2].Vendor, QStringLiteral("Synology Incorporated NAS, kamera IP"));
    QVERIFY(r[3].HomeAssistant && !r[3].NoReply);
    // The silent row has no MAC, so it has no vendor either.
    QVERIFY(r[4].NoReply && r[4].MAC.isEmpty() && r[4].Vendor.isEmpty());
    QVERIFY(r[5].ArpOnly && r[5].NoReply);
    QVERIFY(r[6].HasUPnP);
    QCOMPARE(r[6].UPnPManufacturer, QStringLiteral("LG, Inc."));
    QVERIFY(!r[5].HasUPnP);
}

void TstResultsExport::hiddenRowsStayHidden()
{
    int hidden = 0;
    const QList<THostRecord> r = Records(true, &hidden);
    QCOMPARE(hidden, 1);
    QCOMPARE(r.size(), 6);
    QCOMPARE(r[0].Address, QStringLiteral("192.168.1.10"));
}

void TstResultsExport::json()
{
    TRunDescription run;
    run.ProgramVersion = QStringLiteral("2.0.14");
    run.Interface = QStringLiteral("192.168.1.10");
    run.Mode = QStringLiteral("list");
    run.List = {"192.168.1.7", "192.168.1.20"};
    run.Preset = QStringLiteral("turbo");
    // An offset of 3600 seconds is written as +01:00, and the milliseconds are kept: 10:20:30.400.
    run.Started = QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30, 400), Qt::OffsetFromUTC, 3600);
    run.DurationSeconds = 2.5;
    run.AddressesScanned = 2;
    run.HiddenRandomized = 1;
    const QByteArray text = ResultsJson(run, Records(false));

    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.value("version").toString(), QStringLiteral("2.0.14"));
    const QJsonObject counts = doc.value("counts").toObject();
    // hosts and the flag counts come from the seven records (no_reply 2 from .60 and .70, arp_only
    // 1 from .70). addresses_scanned and hidden_randomized are copied from run.
    QCOMPARE(counts, QJsonObject({{"addresses_scanned", 2}, {"hosts", 7}, {"no_reply", 2}, {"arp_only", 1},
                                  {"randomized_mac", 2}, {"hidden_randomized", 1}}));
    const QJsonObject scan = doc.value("scan").toObject();
    QCOMPARE(scan.value("started").toString(), QStringLiteral("2026-12-13T10:20:30.400+01:00"));
    QCOMPARE(scan.value("duration_seconds").toDouble(), 2.5);
    QCOMPARE(scan.value("list").toArray(), QJsonArray({"192.168.1.7", "192.168.1.20"}));
    QCOMPARE(scan.value("interface").toString(), QStringLiteral("192.168.1.10"));
    QCOMPARE(scan.value("preset").toString(), QStringLiteral("turbo"));
    // What does not apply is there, as null.
    QVERIFY(scan.value("range").isNull());
    QVERIFY(scan.value("source_file").isNull());
    const QJsonArray hosts = doc.value("hosts").toArray();
    // Every name comes back exactly as the network gave it.
    QCOMPARE(hosts[2].toObject().value("name").toString(),
             QStringLiteral("nas, \"backup\"\r\nbox [HTTP]"));
    QCOMPARE(hosts[4].toObject().value("stored_name").toString(),
             QStringLiteral("<script>alert(1)</script> żółw"));
    QCOMPARE(hosts[6].toObject().value("upnp").toObject().value("friendly_name").toString(),
             QStringLiteral("Living \"Room\" TV"));
    // The ARP-only row has no UPnP device, so upnp is null rather than missing.
    QVERIFY(hosts[5].toObject().value("upnp").isNull());
    QCOMPARE(hosts[3].toObject().value("home_assistant").toBool(), true);
    // A run that ran to its end says so too; a stopped one says it was stopped.
    QCOMPARE(doc.value("stopped"), QJsonValue(false));
    // Stopped is false unless set, and it is always written.
    run.Stopped = true;
    QCOMPARE(QJsonDocument::fromJson(ResultsJson(run, Records(false))).object().value("stopped"),
             QJsonValue(true));
}

// A loaded file has no interface, preset, start or duration: null, not
// made up; its name stands where a scan's range would.
void TstResultsExport::loadedFileJson()
{
    TRunDescription run;
    run.ProgramVersion = QStringLiteral("2.0.14");
    run.Mode = QStringLiteral("file");
    run.SourceFile = QStringLiteral("/home/ala/sieć, \"dom\".scd");
    // Records(true) hides one row, so the file export holds 6 hosts, and its count follows the
    // records passed in.
    const QJsonObject doc = QJsonDocument::fromJson(ResultsJson(run, Records(true))).object();
    const QJsonObject scan = doc.value("scan").toObject();
    QCOMPARE(scan.value("mode").toString(), QStringLiteral("file"));
    QCOMPARE(scan.value("source_file").toString(), run.SourceFile);
    for (const char *key : {"interface", "range", "list", "preset", "started", "duration_seconds"})
        QVERIFY2(scan.contains(key) && scan.value(key).isNull(), key);
    // With no scan, addresses_scanned is null rather than 0.
    QVERIFY(doc.value("counts").toObject().value("addresses_scanned").isNull());
    QCOMPARE(doc.value("counts").toObject().value("hosts").toInt(), 6);
    QCOMPARE(doc.value("hosts").toArray().size(), 6);
    QCOMPARE(doc.value("stopped"), QJsonValue(false));
}

void TstResultsExport::csv()
{
    const QString text = QString::fromUtf8(ResultsCsv(Records(false)));
    const QString header = "address,name,stored_name,mac,vendor,randomized_mac,home_assistant,web_server,"
                           "no_reply,arp_only,upnp_friendly_name,upnp_manufacturer,upnp_model\r\n";
    QVERIFY(text.startsWith(header));
    QVERIFY(text.endsWith("\r\n"));
    // Fields holding a comma or a quote are wrapped in quotes with each quote doubled, and CR LF
    // inside a name is written as \x0D\x0A so each record stays on one line. The boolean columns
    // are, in order, randomized_mac, home_assistant, web_server, no_reply and arp_only; here only
    // web_server is true, from [HTTP].
    QVERIFY(text.contains("\r\n192.168.1.20,\"nas, \"\"backup\"\"\\x0D\\x0Abox [HTTP]\",\"nas, \"\"backup\"\"\\x0D\\x0Abox [HTTP]\","
                          "00:11:32:00:00:20,\"Synology Incorporated NAS, kamera IP\",false,false,true,false,false,,,\r\n"));
    // Markup and non-ASCII text have no comma or quote, so they go out unquoted and unchanged.
    QVERIFY(text.contains("\r\n192.168.1.60,<script>alert(1)</script> żółw,<script>alert(1)</script> żółw,,,"
                          "false,false,false,true,false,,,\r\n"));
    QVERIFY(text.contains(",\"Living \"\"Room\"\" TV\",\"LG, Inc.\",OLED55\r\n"));
    QVERIFY(text.contains("\r\n192.168.1.7,no host name,192.168.1.7 AS_HOST,5A:11:22:33:44:55,"));
    // No records still gives the header line.
    QCOMPARE(ResultsCsv({}), header.toUtf8());
}

// One host row each: the exact CSV line and JSON object it becomes.
void TstResultsExport::oneHost_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("hideRandomized");
    // The expected CSV is compared after the header, so an empty string means ResultsCsv wrote the
    // header only.
    QTest::addColumn<QString>("csv");     // the line after the header; empty: no record
    // JSON objects keep their keys sorted, so the expected compact text lists the keys
    // alphabetically.
    QTest::addColumn<QByteArray>("json"); // the host object, compact; empty: none

    QTest::newRow("comma, quote, line break (shown)")
        << "192.168.1.20\tnas, \"backup\"\r\nbox [HTTP]\tFalse\t00:11:32:00:00:20\tFalse" << false
        << "192.168.1.20,\"nas, \"\"backup\"\"\\x0D\\x0Abox [HTTP]\",\"nas, \"\"backup\"\"\\x0D\\x0Abox [HTTP]\",00:11:32:00:00:20,"
           "\"Synology Incorporated NAS, kamera IP\",false,false,true,false,false,,,\r\n"
        << QByteArray(R"({"address":"192.168.1.20","arp_only":false,"home_assistant":false,"mac":"00:11:32:00:00:20",)"
                      R"("name":"nas, \"backup\"\r\nbox [HTTP]","no_reply":false,"randomized_mac":false,)"
                      R"("stored_name":"nas, \"backup\"\r\nbox [HTTP]","upnp":null,)"
                      R"("vendor":"Synology Incorporated NAS, kamera IP","web_server":true})");
    // The quotes around ß alone make the whole cell quoted, with each quote doubled.
    QTest::newRow("markup and non-ASCII, no MAC, silent")
        << "192.168.1.60\t<script>alert(1)</script> żółw & \"ß\"\tFalse\t\tTrue" << false
        << "192.168.1.60,\"<script>alert(1)</script> żółw & \"\"ß\"\"\",\"<script>alert(1)</script> żółw & \"\"ß\"\"\",,,"
           "false,false,false,true,false,,,\r\n"
        << QByteArray(R"({"address":"192.168.1.60","arp_only":false,"home_assistant":false,"mac":"",)"
                      R"("name":"<script>alert(1)</script> żółw & \"ß\"","no_reply":true,"randomized_mac":false,)"
                      R"("stored_name":"<script>alert(1)</script> żółw & \"ß\"","upnp":null,"vendor":"",)"
                      R"("web_server":false})");
    QTest::newRow("Home Assistant")
        << "192.168.1.50\thomeassistant\tTrue\tDC:A6:32:00:00:50\tFalse" << false
        << "192.168.1.50,homeassistant,homeassistant,DC:A6:32:00:00:50,Raspberry Pi Trading Home Assistant Box,"
           "false,true,false,false,false,,,\r\n"
        << QByteArray(R"({"address":"192.168.1.50","arp_only":false,"home_assistant":true,"mac":"DC:A6:32:00:00:50",)"
                      R"("name":"homeassistant","no_reply":false,"randomized_mac":false,"stored_name":"homeassistant",)"
                      R"("upnp":null,"vendor":"Raspberry Pi Trading Home Assistant Box","web_server":false})");
    QTest::newRow("phantom from ARP")
        << "192.168.1.70\tno host name [ARP]\tFalse\t00:14:22:00:00:70\tTrue" << false
        << "192.168.1.70,no host name [ARP],no host name [ARP],00:14:22:00:00:70,,false,false,false,true,true,,,\r\n"
        << QByteArray(R"({"address":"192.168.1.70","arp_only":true,"home_assistant":false,"mac":"00:14:22:00:00:70",)"
                      R"("name":"no host name [ARP]","no_reply":true,"randomized_mac":false,)"
                      R"("stored_name":"no host name [ARP]","upnp":null,"vendor":"","web_server":false})");
    QTest::newRow("UPnP device")
        << "192.168.1.80\tLiving \"Room\" TV\tFalse\t00:1D:BA:00:00:80\tFalse\tLiving \"Room\" TV / LG, Inc. / OLED55"
        << false
        << "192.168.1.80,\"Living \"\"Room\"\" TV\",\"Living \"\"Room\"\" TV\",00:1D:BA:00:00:80,"
           "\"Living \"\"Room\"\" TV / LG, Inc. / OLED55\",false,false,false,false,false,\"Living \"\"Room\"\" TV\","
           "\"LG, Inc.\",OLED55\r\n"
        << QByteArray(R"({"address":"192.168.1.80","arp_only":false,"home_assistant":false,"mac":"00:1D:BA:00:00:80",)"
                      R"("name":"Living \"Room\" TV","no_reply":false,"randomized_mac":false,)"
                      R"("stored_name":"Living \"Room\" TV","upnp":{"friendly_name":"Living \"Room\" TV",)"
                      R"("manufacturer":"LG, Inc.","model":"OLED55"},"vendor":"Living \"Room\" TV / LG, Inc. / OLED55",)"
                      R"("web_server":false})");
    const QString randomized = "192.168.1.7\t192.168.1.7 AS_HOST\tFalse\t5A:11:22:33:44:55\tFalse";
    QTest::newRow("randomized MAC, nameless")
        << randomized << false
        << "192.168.1.7,no host name,192.168.1.7 AS_HOST,5A:11:22:33:44:55," + RandomizedMacText
               + ",true,false,false,false,false,,,\r\n"
        << (R"({"address":"192.168.1.7","arp_only":false,"home_assistant":false,"mac":"5A:11:22:33:44:55",)"
            R"("name":"no host name","no_reply":false,"randomized_mac":true,"stored_name":"192.168.1.7 AS_HOST",)"
            R"("upnp":null,"vendor":")" + RandomizedMacText.toUtf8() + R"(","web_server":false})");
    // The same randomized row with hiding on yields no record at all: header-only CSV and an empty
    // hosts array.
    QTest::newRow("randomized MAC, hidden") << randomized << true << QString() << QByteArray();
}

void TstResultsExport::oneHost()
{
    QFETCH(QString, row);
    QFETCH(bool, hideRandomized);
    QFETCH(QString, csv);
    QFETCH(QByteArray, json);
    // Replaces the shared rows with this one row; init restores them before the next run.
    m_rows = {THostRow(row, IpToHostKey(row.section(u'\t', 0, 0)))};
    int hidden = 0;
    const QList<THostRecord> records = Records(hideRandomized, &hidden);

    const QString header = "address,name,stored_name,mac,vendor,randomized_mac,home_assistant,web_server,"
                           "no_reply,arp_only,upnp_friendly_name,upnp_manufacturer,upnp_model\r\n";
    QCOMPARE(QString::fromUtf8(ResultsCsv(records)), header + csv);

    TRunDescription run;
    run.HiddenRandomized = hidden;
    const QByteArray text = ResultsJson(run, records);
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray hosts = doc.value("hosts").toArray();
    // hidden_randomized is 1 exactly when the row was hidden, which is the case marked by an empty
    // expected JSON.
    QCOMPARE(doc.value("counts").toObject().value("hidden_randomized").toInt(), json.isEmpty() ? 1 : 0);
    if (json.isEmpty()) {
        QVERIFY(hosts.isEmpty());
        return;
    }
    QCOMPARE(hosts.size(), 1);
    // Re-serialising the host object in compact form gives sorted keys, so it can be compared byte
    // for byte with the expected text.
    QCOMPARE(QJsonDocument(hosts[0].toObject()).toJson(QJsonDocument::Compact), json);
    // Non-ASCII text is written as UTF-8, not escaped.
    if (row.contains(QStringLiteral("żółw")))
        QVERIFY(text.contains("żółw"));
}

// A text a spreadsheet would run (a host named "=1+2") is written with a
// leading "'" in every text column of the CSV; JSON keeps it as it is.
void TstResultsExport::formulaCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    // A text starting with =, +, - or @ gets a leading apostrophe. A tab or CR first also gets one
    // and is then escaped as \x09 or \x0D. With a comma, the apostrophe sits inside the quotes. A
    // sign later in the text, or a leading apostrophe already there, adds none. Empty stays empty.
    QTest::newRow("equals") << "=1+2" << "'=1+2";
    QTest::newRow("plus") << "+cmd|' /C calc'!A0" << "'+cmd|' /C calc'!A0";
    QTest::newRow("minus") << "-2+3" << "'-2+3";
    QTest::newRow("at") << "@SUM(A1:A9)" << "'@SUM(A1:A9)";
    QTest::newRow("tab") << "\t=1+2" << "'\\x09=1+2";
    QTest::newRow("carriage return") << "\r=1+2" << "'\\x0D=1+2";
    QTest::newRow("and a comma") << "=HYPERLINK(\"http://x\",\"y\")" << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
    QTest::newRow("a sign later on") << "a=b+c-d@e" << "a=b+c-d@e";
    QTest::newRow("a quote first") << "'=1" << "'=1";
    QTest::newRow("empty") << "" << "";
}

void TstResultsExport::formulaCells()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    THostRecord h;
    h.Address = QStringLiteral("192.168.1.20");
    h.MAC = QStringLiteral("00:11:32:00:00:20");
    // All six text columns hold the same text, so one %1 pattern checks each of them, while
    // address and MAC stay plain.
    h.Name = h.StoredName = h.Vendor = text;
    h.HasUPnP = true;
    h.UPnPFriendlyName = h.UPnPManufacturer = h.UPnPModel = text;
    const QString lines = QString::fromUtf8(ResultsCsv({h}));
    // Skips the header by taking everything after the first CR LF.
    const QString line = lines.mid(lines.indexOf(QStringLiteral("\r\n")) + 2);
    QCOMPARE(line, QStringLiteral("192.168.1.20,%1,%1,00:11:32:00:00:20,%1,false,false,false,false,false,%1,%1,%1\r\n")
                       .arg(cell));

    // A default run description is enough to get the hosts array.
    const QJsonObject host = QJsonDocument::fromJson(ResultsJson({}, {h})).object().value("hosts").toArray()[0].toObject();
    QCOMPARE(host.value("name").toString(), text);
    QCOMPARE(host.value("vendor").toString(), text);
    QCOMPARE(host.value("upnp").toObject().value("model").toString(), text);
}

// Lets TMemoryState be used as a QTest data column.
Q_DECLARE_METATYPE(TMemoryState)

// The device memory's fields: absent when it is off (today's output to the
// byte), null or empty when its store failed, the marks otherwise.
void TstResultsExport::memoryFields_data()
{
    QTest::addColumn<TMemoryState>("memory");
    QTest::newRow("off") << TMemoryState::Off;
    QTest::newRow("failed") << TMemoryState::Failed;
    QTest::newRow("known") << TMemoryState::Known;
}

void TstResultsExport::memoryFields()
{
    QFETCH(TMemoryState, memory);
    QList<THostRecord> hosts = Records(false);
    // A copy taken before any marks are set, used to show that with memory off the marks change
    // nothing.
    const QList<THostRecord> today = hosts;
    const QDateTime first(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    hosts[0].Mark.New = true;
    hosts[0].Mark.FirstSeen = hosts[0].Mark.LastSeen = first;
    hosts[1].Mark.PreviousAddress = QStringLiteral("192.168.1.23");
    hosts[1].Mark.Label = QStringLiteral("=cmd|' /C calc'!A0");
    hosts[1].Mark.FirstSeen = first;
    hosts[1].Mark.LastSeen = first.addDays(1);
    TRunDescription run;
    run.Mode = QStringLiteral("auto");
    run.Memory = memory;
    TGoneDevice gone;
    gone.LastAddress = QStringLiteral("192.168.1.99");
    gone.LastName = QStringLiteral("<b>tv</b>");
    gone.LastSeen = first;
    run.Gone = {gone};

    const QJsonObject doc = QJsonDocument::fromJson(ResultsJson(run, hosts)).object();
    const QJsonObject h0 = doc.value("hosts").toArray()[0].toObject();
    const QJsonObject h1 = doc.value("hosts").toArray()[1].toObject();
    // CSV gets the memory state as an argument, while JSON reads it from run.Memory.
    const QByteArray csv = ResultsCsv(hosts, memory);
    // lines[0] is the header, lines[1] the first host (new) and lines[2] the second (moved,
    // labelled).
    const QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"));
    switch (memory) {
    case TMemoryState::Off: {
        TRunDescription plain = run;
        plain.Gone.clear();
        // With memory off, neither the marks nor the gone list may change one byte of either
        // output.
        QCOMPARE(ResultsJson(run, hosts), ResultsJson(plain, today));
        QCOMPARE(csv, ResultsCsv(today));
        QVERIFY(!doc.contains("gone"));
        QVERIFY(!h0.contains("new"));
        break;
    }
    case TMemoryState::Failed:
        QVERIFY(doc.value("gone").isNull());
        for (const char *key : {"first_seen", "last_seen", "new", "previous_address", "label"})
            QVERIFY2(h0.contains(key) && h0.value(key).isNull(), key);
        // A failed store still adds the five memory columns to the header, and every host gets
        // five empty cells.
        QVERIFY(lines[0].endsWith(QStringLiteral(",first_seen,last_seen,new,previous_address,label")));
        QVERIFY(lines[1].endsWith(QStringLiteral(",,,,,")));
        break;
    case TMemoryState::Known: {
        QCOMPARE(h0.value("new").toBool(), true);
        QCOMPARE(h0.value("first_seen").toString(), IsoTimeText(first));
        // The written time parses back as ISO to the same UTC instant.
        QVERIFY(QDateTime::fromString(h0.value("first_seen").toString(), Qt::ISODate) == first);
        QVERIFY(h0.value("previous_address").isNull());
        QVERIFY(h0.value("label").isNull());
        QCOMPARE(h1.value("new").toBool(), false);
        QCOMPARE(h1.value("previous_address").toString(), QStringLiteral("192.168.1.23"));
        QCOMPARE(h1.value("label").toString(), QStringLiteral("=cmd|' /C calc'!A0"));
        const QJsonArray g = doc.value("gone").toArray();
        QCOMPARE(g.size(), 1);
        // Fields a gone device lacks, its MAC and label here, are written as null.
        QCOMPARE(g[0].toObject(), QJsonObject({{"mac", QJsonValue::Null}, {"last_address", "192.168.1.99"},
                                              {"last_name", "<b>tv</b>"}, {"last_seen", IsoTimeText(first)},
                                              {"label", QJsonValue::Null}}));
        // First host: first_seen and last_seen are the same time, new is true, and
        // previous_address and label are empty.
        QVERIFY(lines[1].endsWith(u',' + IsoTimeText(first) + u',' + IsoTimeText(first) + QStringLiteral(",true,,")));
        // A label is a cell like any other: no formula.
        QVERIFY2(lines[2].endsWith(QStringLiteral(",false,192.168.1.23,'=cmd|' /C calc'!A0")), qPrintable(lines[2]));
        break;
    }
    }
}

// Runs the tests with a QCoreApplication, needing no GUI.
QTEST_GUILESS_MAIN(TstResultsExport)
#include "tst_results_export.moc"
