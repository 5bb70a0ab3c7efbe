#include "reports/html_report.h"
#include "results/vendor_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// HostLines finds the host rows by matching this header exactly, so any change to the header must
// be made here too.
const QString kHeader = QStringLiteral(
    "<tr><th>IP</th><th>⚙️</th><th>Nazwa hosta</th><th title=\"Kliknij MAC, aby wysłać pakiet "
    "Wake-on-LAN do urządzenia\">⏰ MAC click WOL</th><th>Urządzenie</th></tr>");

// The page of an empty table after a scan of 192.168.1.1-254, line for line.
const QStringList kEmptyRangePage{
    "<!DOCTYPE html>",
    "<html lang=\"pl\"><head>",
    "<meta charset=\"utf-8\">",
    "<title>DO VE Vezover – Raport</title>",
    "<style>",
    "body { font-family: Segoe UI, sans-serif; background: #f8f9fa; padding: 20px; }",
    "h2 { color: #007BFF; }",
    "p.range { font-size: 14px; color: #6c757d; margin-bottom: 20px; }",
    ".mini-table { width: 50%; margin-bottom: 20px; font-size: 12px; color: #666; border-spacing: 4px; }",
    ".mini-table td { border: 1px solid #ccc; padding: 6px 10px; text-align: center; background: #fff; "
    "border-radius: 4px; box-shadow: 1px 1px 2px #ddd; }",
    ".mini-table tr:nth-child(even) td { background: #e9f0fb; }",
    "table { border-collapse: collapse; width: 100%; box-shadow: 0 0 8px rgba(0,0,0,0.1); }",
    "th, td { border: 1px solid #dee2e6; padding: 8px 12px; text-align: left; }",
    "th { background-color: #007BFF; color: white; }",
    "tr:nth-child(even) { background-color: #eaf4ff; }",
    ".ip { color: #28a745; font-family: monospace; font-size: 16px; font-weight: bold; }",
    ".host { color: #007BFF; font-weight: bold; }",
    ".nohost { color: gray; font-style: italic; }",
    ".mac { color: #6c757d; font-family: monospace; font-size: 16px; }",
    ".macinfo { color: #E67E22; }",
    ".ha { color: #ff0080; font-weight: bold; text-decoration: underline; }",
    ".emoji { text-align: center; width: 32px; }",
    "</style>",
    "</head><body>",
    "<h2>DO VE Vezover – Raport (range: 192.168.1.1 – 192.168.1.254)</h2>",
    "<p class=\"range\">Scan range: <strong>192.168.1.1 – 192.168.1.254</strong></p>",
    "<table>",
    kHeader,
    "</table>",
    "</body></html>",
};

// Each row string is parsed by THostRow. The scan base keeps its trailing dot, so base plus 1
// gives 192.168.1.1.
THtmlReportData RangeScan(const QStringList &rows = {}, const TMacVendorTable *vendors = nullptr)
{
    THtmlReportData d;
    for (const QString &r : rows)
        d.Hosts << THostRow(r);
    d.ScanBaseIP = QStringLiteral("192.168.1.");
    d.ScanStart = 1;
    d.ScanEnd = 254;
    d.PcMAC = QStringLiteral("001A2B3C4D5E");
    d.Vendors = vendors;
    return d;
}

// The seven lines of each host: those after the header row, before "</table>".
QStringList HostLines(const QStringList &page)
{
    // If the header is missing, indexOf gives -1, so the slice starts at the top of the page and
    // the comparison fails visibly.
    const int from = page.indexOf(kHeader) + 1;
    return page.mid(from, page.indexOf(QStringLiteral("</table>"), from) - from);
}

// The MAC appears twice, as the wol: link target and as the link text; an empty MAC gives an empty
// link.
QStringList Row(const QString &ip, const QString &icon, const QString &nameClass, const QString &nameCell,
                const QString &mac, const QString &deviceClass, const QString &device)
{
    return {"<tr>",
            "<td class=\"ip\">" + ip + "</td>",
            "<td class=\"emoji\">" + icon + "</td>",
            "<td class=\"" + nameClass + "\">" + nameCell + "</td>",
            "<td class=\"mac\"><a href=\"wol:" + mac + "\" target=\"_blank\">" + mac + "</a></td>",
            "<td class=\"" + deviceClass + "\">" + device + "</td>",
            "</tr>"};
}

} // namespace

class TstHtmlReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyTablePageLineForLine();
    void hostRows_data();
    void hostRows();
    void shortRowsAreLeftOut();
    void headings_data();
    void headings();
    void miniTable_data();
    void miniTable();
    void networkTextIsInert();
    void fileIsUtf8WithMarkAndCrLf();
    void memoryMarks();

private:
    TMacVendorTable m_vendors;
};

void TstHtmlReport::initTestCase()
{
    m_vendors.LoadEmbedded();
    // A known vendor lookup confirms that the embedded table loaded before any case relies on it.
    QCOMPARE(m_vendors.LookupVendor("E8:9C:25:01:02:03"), QStringLiteral("ASUSTek COMPUTER INC. Router, laptop"));
}

void TstHtmlReport::emptyTablePageLineForLine()
{
    QCOMPARE(HtmlReportLines(RangeScan()), kEmptyRangePage);
}

void TstHtmlReport::hostRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("pcMac");
    QTest::addColumn<QStringList>("lines");
    // The note shown in the device cell for a MAC judged to be randomized.
    const QString random = QStringLiteral("Randomizowany MAC – brak wpisu w bazie (np Android)");
    // PcMAC is given without colons, yet it matches the colon-separated MAC of the PC's own row,
    // which then gets the PC icon.
    const QString pc = QStringLiteral("001A2B3C4D5E");

    // The worked examples.
    QTest::newRow("router [HTTP]")
        << "192.168.1.1\trouter [HTTP]\tFalse\tE8:9C:25:01:02:03\tFalse" << pc
        << Row("192.168.1.1", "🌐", "host", "<a href=\"http://192.168.1.1/\" target=\"_blank\">router [HTTP]</a>",
               "E8:9C:25:01:02:03", "macinfo", "ASUSTek COMPUTER INC. Router, laptop");
    // True in the third field marks Home Assistant: the heart icon, class ha and a link to port
    // 8123. A sixth field is accepted but never shown.
    QTest::newRow("Home Assistant")
        << "192.168.1.50\thomeassistant\ttrue\tDC:A6:32:01:02:03\tFalse\tupnp text never shown" << pc
        << Row("192.168.1.50", "💓", "ha", "<a href=\"http://192.168.1.50:8123/\" target=\"_blank\">homeassistant</a>",
               "DC:A6:32:01:02:03", "macinfo", "Raspberry Pi Trading Home Assistant Box");
    // A name ending in AS_HOST counts as having no name. First octet 5A has the locally
    // administered bit set, so the randomized note appears and the device cell is classed nohost.
    QTest::newRow("AS_HOST, randomized MAC")
        << "192.168.1.77\t192.168.1.77 AS_HOST\tFalse\t5A:11:22:33:44:55\tFalse" << pc
        << Row("192.168.1.77", "💡", "nohost", "no host name", "5A:11:22:33:44:55", "nohost", random);
    // The other rules.
    QTest::newRow("the PC's own row")
        << "192.168.1.20\tmypc\tFalse\t00:1A:2B:3C:4D:5E\tFalse" << pc
        << Row("192.168.1.20", "💻", "host", "mypc", "00:1A:2B:3C:4D:5E", "macinfo", "Ayecom Technology.");
    // The expected vendor is read from the same table, so this row holds whatever the embedded
    // data says.
    QTest::newRow("named host") << "192.168.1.21\tprinter\tFalse\t00:1B:21:00:00:21\tFalse" << pc
                                << Row("192.168.1.21", "💡", "host", "printer", "00:1B:21:00:00:21", "macinfo",
                                       m_vendors.LookupVendor("00:1B:21:00:00:21"));
    QTest::newRow("ARP only: class host")
        << "192.168.1.22\tno host name [ARP]\tFalse\t\tFalse" << pc
        << Row("192.168.1.22", "💡", "host", "no host name [ARP]", "", "macinfo", "");
    // An empty name gives the nohost class and text. The device cell keeps macinfo because there
    // is no randomized MAC.
    QTest::newRow("empty name") << "192.168.1.23\t\tFalse\t\tTrue" << pc
                                << Row("192.168.1.23", "💡", "nohost", "no host name", "", "macinfo", "");
    // An empty MAC and an empty PcMAC are equal strings, yet the row must not get the PC icon.
    QTest::newRow("no MAC is never the PC's, even with its own unknown")
        << "192.168.1.24\tnas\tFalse\t\tFalse" << ""
        << Row("192.168.1.24", "💡", "host", "nas", "", "macinfo", "");
    // Only the first ' [HTTP]' is taken out and put back at the end: 'nas [HTTP] x' becomes 'nas x
    // [HTTP]'.
    QTest::newRow("nas [HTTP]: the first ' [HTTP]' moves to the end")
        << "192.168.1.25\tnas [HTTP] x\tFalse\t\tFalse" << pc
        << Row("192.168.1.25", "🌐", "host", "<a href=\"http://192.168.1.25/\" target=\"_blank\">nas x [HTTP]</a>",
               "", "macinfo", "");
    // Z2 has the same second digit as a randomized address but is not hex, so no note is added and
    // no vendor is found.
    QTest::newRow("not hex: no randomized note") << "192.168.1.26\tx\tFalse\tZ2:11:22:33:44:55\tFalse" << pc
                                                  << Row("192.168.1.26", "💡", "host", "x", "Z2:11:22:33:44:55",
                                                         "macinfo", "");
}

void TstHtmlReport::hostRows()
{
    QFETCH(QString, row);
    QFETCH(QString, pcMac);
    QFETCH(QStringList, lines);
    THtmlReportData d = RangeScan({row}, &m_vendors);
    d.PcMAC = pcMac;
    QCOMPARE(HostLines(HtmlReportLines(d)), lines);
}

void TstHtmlReport::shortRowsAreLeftOut()
{
    // A row with only two fields and an empty row are both dropped, leaving just the seven lines
    // of the last host.
    const THtmlReportData d = RangeScan({"192.168.1.40\tbroken", "", "192.168.1.41\tok\tFalse\t\tFalse"});
    const QStringList hosts = HostLines(HtmlReportLines(d));
    QCOMPARE(hosts.size(), 7);
    QCOMPARE(hosts.at(1), QStringLiteral("<td class=\"ip\">192.168.1.41</td>"));
}

void TstHtmlReport::headings_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("lines"); // from the heading to "<table>"
    // The range form adds a paragraph under the heading; the other forms go straight on to the
    // mini-table or the main table.
    QTest::newRow("range") << 100 << 154 << QStringList{}
                           << QStringList{"<h2>DO VE Vezover – Raport (range: 192.168.1.100 – 192.168.1.154)</h2>",
                                          "<p class=\"range\">Scan range: <strong>192.168.1.100 – "
                                          "192.168.1.154</strong></p>",
                                          "<table>"};
    QTest::newRow("single IP") << 7 << 7 << QStringList{}
                               << QStringList{"<h2>DO VE Vezover – Raport (single IP: 192.168.1.7)</h2>", "<table>"};
    // With start and end both zero and no list, the heading falls back to the single-IP form, with
    // .0 as the last octet.
    QTest::newRow("before any scan") << 0 << 0 << QStringList{}
                                     << QStringList{"<h2>DO VE Vezover – Raport (single IP: 192.168.1.0)</h2>",
                                                    "<table>"};
    // A non-empty list wins over the range: the heading counts its entries, and the mini-table
    // lists them before the main table.
    QTest::newRow("list") << 0 << 0 << QStringList{"192.168.1.5", "192.168.1.9"}
                          << QStringList{"<h2>DO VE Vezover – Raport (custom list of 2 IPs)</h2>",
                                         "<table class=\"mini-table\"><tr>", "<td>192.168.1.5</td>",
                                         "<td>192.168.1.9</td>", "</tr></table>", "<table>"};
}

void TstHtmlReport::headings()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QStringList, list);
    QFETCH(QStringList, lines);
    THtmlReportData d = RangeScan();
    d.ScanStart = start;
    d.ScanEnd = end;
    d.LastScanList = list;
    const QStringList page = HtmlReportLines(d);
    // Lines are compared from the one after </head><body>, for as many lines as the row expects.
    const int at = page.indexOf(QStringLiteral("</head><body>")) + 1;
    QCOMPARE(page.mid(at, lines.size()), lines);
}

void TstHtmlReport::miniTable_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QStringList>("rows"); // cells per row
    // A mini-table row holds six cells. A seventh cell starts a new row after a </tr><tr> line, so
    // 8 entries give six cells and then two.
    QTest::newRow("6: one row") << 6 << QStringList{"1 2 3 4 5 6"};
    QTest::newRow("8: six and two") << 8 << QStringList{"1 2 3 4 5 6", "7 8"};
    QTest::newRow("12: two full rows") << 12 << QStringList{"1 2 3 4 5 6", "7 8 9 10 11 12"};
}

void TstHtmlReport::miniTable()
{
    QFETCH(int, entries);
    QFETCH(QStringList, rows);
    THtmlReportData d = RangeScan();
    // Zero start and end leave the list as the only thing to show.
    d.ScanStart = d.ScanEnd = 0;
    for (int i = 1; i <= entries; ++i)
        d.LastScanList << QStringLiteral("10.0.0.%1").arg(i);
    const QStringList page = HtmlReportLines(d);
    const int from = page.indexOf(QStringLiteral("<table class=\"mini-table\"><tr>"));
    const int to = page.indexOf(QStringLiteral("</tr></table>"));
    QVERIFY(from > 0 && to > from);
    QStringList expected{QStringLiteral("<table class=\"mini-table\"><tr>")};
    for (int r = 0; r < rows.size(); ++r) {
        if (r > 0)
            expected << QStringLiteral("</tr><tr>");
        for (const QString &n : rows.at(r).split(u' '))
            expected << QStringLiteral("<td>10.0.0.%1</td>").arg(n);
    }
    expected << QStringLiteral("</tr></table>");
    QCOMPARE(page.mid(from, to - from + 1), expected);
    QVERIFY(page.at(from - 1).contains(QStringLiteral("(custom list of %1 IPs)").arg(entries)));
    // A list heading carries no range paragraph.
    QVERIFY(!page.join(u'\n').contains(QLatin1String("class=\"range\"")));
}

// Names a host chose, a UPnP device's words and whatever a scan data file
// held reach the page as text: no tag, no attribute of their own.
void TstHtmlReport::networkTextIsInert()
{
    THtmlReportData d = RangeScan({
        "192.168.1.30\t<script>alert(\"pwned\")</script> [HTTP]\tFalse\tAA:BB:CC:DD:EE:0F\tFalse",
        "192.168.1.31\t<img src=x onerror=alert(1)>\tTrue\t\" onmouseover=\"alert(2)\tFalse",
        "192.168.1.32\" onclick=\"alert(3)\tTom & Jerry's\tFalse\t\tFalse",
    });
    // The scan list and the base address must be escaped as well, not only the host fields.
    d.LastScanList = QStringList{"<b>1</b>"};
    d.ScanStart = d.ScanEnd = 0;
    d.ScanBaseIP = QStringLiteral("<i>");
    const QStringList page = HtmlReportLines(d);
    const QString all = page.join(u'\n');
    // None of these raw openings may survive anywhere on the page, including attribute breakouts
    // that start with a quote.
    for (const char *live : {"<script", "<img", "<b>", "<i>", "\" onmouseover", "\" onclick"})
        QVERIFY2(!all.contains(QLatin1String(live)), live);
    const QStringList hosts = HostLines(page);
    QCOMPARE(hosts.at(3), QStringLiteral("<td class=\"host\"><a href=\"http://192.168.1.30/\" target=\"_blank\">"
                                         "&lt;script&gt;alert(&quot;pwned&quot;)&lt;/script&gt; [HTTP]</a></td>"));
    // Each host has seven lines, so 7 + 4 is the MAC cell of the second host. The quote is escaped
    // both in the href and in the link text.
    QCOMPARE(hosts.at(7 + 4), QStringLiteral("<td class=\"mac\"><a href=\"wol:&quot; onmouseover=&quot;alert(2)\" "
                                             "target=\"_blank\">&quot; onmouseover=&quot;alert(2)</a></td>"));
    QCOMPARE(hosts.at(14 + 1), QStringLiteral("<td class=\"ip\">192.168.1.32&quot; onclick=&quot;alert(3)</td>"));
    // An ampersand becomes &amp; and an apostrophe becomes &#39;, just as the double quote became
    // &quot; above.
    QCOMPARE(hosts.at(14 + 3), QStringLiteral("<td class=\"host\">Tom &amp; Jerry&#39;s</td>"));
    QVERIFY(all.contains(QStringLiteral("<td>&lt;b&gt;1&lt;/b&gt;</td>")));
    // Ordinary text comes out unchanged.
    QCOMPARE(HtmlEscape(QStringLiteral("nas-01.local [HTTP] żółw 192.168.1.5")),
             QStringLiteral("nas-01.local [HTTP] żółw 192.168.1.5"));
}

void TstHtmlReport::fileIsUtf8WithMarkAndCrLf()
{
    QTemporaryDir dir;
    // The report is written over an existing longer file, so any leftover bytes after the new
    // content would show in the comparison.
    const QString path = dir.filePath(QStringLiteral("r.htmx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older, longer file that is replaced as a whole");
    old.close();
    const THtmlReportData d = RangeScan({"192.168.1.1\trouter\tFalse\t\tFalse"});
    QVERIFY(WriteHtmlReport(path, d));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The expected bytes are the UTF-8 byte order mark followed by every line in UTF-8, each ended
    // by CR LF, the last one included.
    QByteArray expected("\xEF\xBB\xBF");
    for (const QString &line : HtmlReportLines(d))
        expected += line.toUtf8() + "\r\n";
    QCOMPARE(bytes, expected);

    QString error;
    // A path whose folder does not exist makes the write fail, and the error names that path.
    QVERIFY(!WriteHtmlReport(dir.filePath(QStringLiteral("missing/r.htmx")), d, &error));
    QVERIFY2(error.contains(QStringLiteral("missing/r.htmx")), qPrintable(error));
}


// The memory's marks as text in the name cells, its not-seen devices after
// the table; text from the store is inert. No marks: the page of today.
void TstHtmlReport::memoryMarks()
{
    const QStringList rows{"192.168.1.21\tprinter\tFalse\t00:1B:21:00:00:21\tFalse",
                           "192.168.1.22\tnas\tFalse\t00:1B:21:00:00:22\tFalse"};
    THtmlReportData d = RangeScan(rows, &m_vendors);
    const QStringList today = HtmlReportLines(d);
    // Default marks must leave the page line for line as it is without them.
    d.Marks = TShownMarks();
    QCOMPARE(HtmlReportLines(d), today);

    TLineMark printer;
    printer.New = true;
    printer.Label = QStringLiteral("<b>Office</b>");
    printer.PreviousAddress = QStringLiteral("192.168.1.9");
    // The printer is new, has a label containing markup, and was previously at an address that
    // differs only in the last octet.
    d.Marks.Compared = true;
    d.Marks.Hosts.insert(QStringLiteral("192.168.1.21"), printer);
    TNotSeenDevice gone;
    gone.MAC = QStringLiteral("00:1B:21:00:00:30");
    gone.LastAddress = QStringLiteral("192.168.1.30");
    gone.LastName = QStringLiteral("<script>x</script>");
    gone.LastSeen = QDateTime(QDate(2026, 12, 1), QTime(8, 30));
    d.Marks.NotSeen << gone;
    const QStringList page = HtmlReportLines(d);
    const QStringList hosts = HostLines(page);
    QCOMPARE(hosts.at(3), QStringLiteral("<td class=\"host\">printer <span class=\"label\">\u201C&lt;b&gt;Office&lt;/b&gt;"
                                         "\u201D</span> <span class=\"new\">NEW</span> <span class=\"was\">(was .9)</span></td>"));
    // A host without a mark keeps its cell.
    QCOMPARE(hosts.at(7 + 3), HostLines(today).at(7 + 3));
    const QString all = page.join(u'\n');
    QVERIFY(!all.contains(QLatin1String("<script")));
    QVERIFY(!all.contains(QLatin1String("<b>")));
    // The not-seen list is counted, its stored name is escaped, and its last-seen time is written
    // as year-month-day hours:minutes.
    QVERIFY(all.contains(QStringLiteral("Not seen this time: 1")));
    QVERIFY(all.contains(QStringLiteral("&lt;script&gt;x&lt;/script&gt;")));
    QVERIFY(all.contains(QStringLiteral("2026-12-01 08:30")));
    // The marked page carries its own style rule for the NEW span.
    QVERIFY(all.contains(QStringLiteral(".new {")));
}

QTEST_GUILESS_MAIN(TstHtmlReport)
#include "tst_html_report.moc"
