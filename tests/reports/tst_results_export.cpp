#include "reports/results_export.h"
#include "results/host_line.h"
#include "results/vendor_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Results for scripts: each drawn host line becomes one record; JSON and CSV
// carry every name exactly, whatever characters the network put in it.
class TstResultsExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void records();
    void hiddenRowsStayHidden();
    void json();
    void csv();

private:
    QList<THostRecord> Records(bool hideRandomized, int *hidden = nullptr);

    THostList m_rows;
    TMacVendorTable m_vendors;
    TUPnPDevices m_devices;
};

void TstResultsExport::init()
{
    m_vendors.SetLines({"MAC (OUI)\tProducent\tUrządzenie prawdopodobne",
                        "00:11:32\tSynology Incorporated\tNAS, kamera IP",
                        "DC:A6:32\tRaspberry Pi Trading Ltd\tHome Assistant Box"});
    m_devices = {{"192.168.1.80", "Living \"Room\" TV", "LG, Inc.", "OLED55"}};
    m_rows.clear();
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
    QCOMPARE(r[0].Name, QStringLiteral("no host name"));
    QCOMPARE(r[0].StoredName, QStringLiteral("192.168.1.7 AS_HOST"));
    QCOMPARE(r[0].Vendor, RandomizedMacText);
    QVERIFY(r[0].RandomizedMac);
    QCOMPARE(r[1].MAC, QStringLiteral("00:1A:2B:3C:4D:5E")); // the PC's own, as the log shows it
    QVERIFY(r[2].WebServer && !r[2].HomeAssistant);
    QCOMPARE(r[2].Vendor, QStringLiteral("Synology Incorporated NAS, kamera IP"));
    QVERIFY(r[3].HomeAssistant && !r[3].NoReply);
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
    run.Started = QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30, 400), Qt::OffsetFromUTC, 3600);
    run.DurationSeconds = 2.5;
    run.HiddenRandomized = 1;
    const QByteArray text = ResultsJson(run, Records(false));

    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.value("version").toString(), QStringLiteral("2.0.14"));
    QCOMPARE(doc.value("host_count").toInt(), 7);
    QCOMPARE(doc.value("hidden_randomized").toInt(), 1);
    const QJsonObject scan = doc.value("scan").toObject();
    QCOMPARE(scan.value("started").toString(), QStringLiteral("2026-12-13T10:20:30.400+01:00"));
    QCOMPARE(scan.value("duration_seconds").toDouble(), 2.5);
    QCOMPARE(scan.value("list").toArray().size(), 2);
    QVERIFY(!scan.contains("range"));
    const QJsonArray hosts = doc.value("hosts").toArray();
    // Every name comes back exactly as the network gave it.
    QCOMPARE(hosts[2].toObject().value("name").toString(),
             QStringLiteral("nas, \"backup\"\r\nbox [HTTP]"));
    QCOMPARE(hosts[4].toObject().value("stored_name").toString(),
             QStringLiteral("<script>alert(1)</script> żółw"));
    QCOMPARE(hosts[6].toObject().value("upnp").toObject().value("friendly_name").toString(),
             QStringLiteral("Living \"Room\" TV"));
    QVERIFY(!hosts[5].toObject().contains("upnp"));
    QCOMPARE(hosts[3].toObject().value("home_assistant").toBool(), true);
}

void TstResultsExport::csv()
{
    const QString text = QString::fromUtf8(ResultsCsv(Records(false)));
    const QString header = "address,name,stored_name,mac,vendor,randomized_mac,home_assistant,web_server,"
                           "no_reply,arp_only,upnp_friendly_name,upnp_manufacturer,upnp_model\r\n";
    QVERIFY(text.startsWith(header));
    QVERIFY(text.endsWith("\r\n"));
    QVERIFY(text.contains("\r\n192.168.1.20,\"nas, \"\"backup\"\"\r\nbox [HTTP]\",\"nas, \"\"backup\"\"\r\nbox [HTTP]\","
                          "00:11:32:00:00:20,\"Synology Incorporated NAS, kamera IP\",false,false,true,false,false,,,\r\n"));
    QVERIFY(text.contains("\r\n192.168.1.60,<script>alert(1)</script> żółw,<script>alert(1)</script> żółw,,,"
                          "false,false,false,true,false,,,\r\n"));
    QVERIFY(text.contains(",\"Living \"\"Room\"\" TV\",\"LG, Inc.\",OLED55\r\n"));
    QVERIFY(text.contains("\r\n192.168.1.7,no host name,192.168.1.7 AS_HOST,5A:11:22:33:44:55,"));
    QCOMPARE(ResultsCsv({}), header.toUtf8());
}

QTEST_GUILESS_MAIN(TstResultsExport)
#include "tst_results_export.moc"
