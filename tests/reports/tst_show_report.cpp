/*
 * Tests how a saved report is shown. ShowReport either passes a file URL of a copy, named by
 * ReportCopyName, to a viewer callback, or, given no callback, writes report.html with wake links
 * removed by WithoutWakeLinks into UserTempDir and hands its URL to the desktop opener. Before
 * each test, init makes a fresh temporary directory and a fake opener, and deletes both copy names
 * from UserTempDir. The checks cover the copy's name, its bytes, that the report's own bytes stay
 * unchanged, and that a missing report gives an error naming its path and leaves no copy.
 */
#include "base/text_file.h"
#include "platform/temp_dir.h"
#include "reports/html_report.h"
#include "reports/show_report.h"
#include "support/fake_opener.h"
#include "support/file_and_rows.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A report as the program writes it: one named host, one Home Assistant
// host and one without a MAC.
QStringList ReportLines()
{
    THtmlReportData d;
    d.Hosts << THostRow(QStringLiteral("192.168.1.1\trouter [HTTP]\tFalse\tE8:9C:25:01:02:03\tFalse"))
            << THostRow(QStringLiteral("192.168.1.50\thomeassistant\tTrue\tDC:A6:32:01:02:03\tFalse"))
            << THostRow(QStringLiteral("192.168.1.60\tMAC click WOL\tFalse\t\tFalse"));
    d.ScanBaseIP = QStringLiteral("192.168.1.");
    d.ScanStart = 1;
    d.ScanEnd = 254;
    return HtmlReportLines(d);
}

} // namespace

// Showing a report: a copy for the program's viewer, or report.html without
// Wake-on-LAN links for the default browser; the report itself never changes.
class TstShowReport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copyName_data();
    void copyName();
    void fallbackRewrite();
    void viewerGetsACopyInTheSameEncoding_data();
    void viewerGetsACopyInTheSameEncoding();
    void defaultBrowserGetsReportHtml();
    void unreadableReportShowsNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFakeOpener> m_opener;
};

void TstShowReport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A desktop opener that writes down what it was asked to open.
    m_opener = std::make_unique<TFakeOpener>(m_dir->path(), "/usr/bin:/bin");
    QVERIFY(m_opener->Ready());
    // Both copy names are removed first, so byte and absence checks see only what the current
    // test's ShowReport wrote.
    QFile::remove(UserTempDir() + QStringLiteral("report.html"));
    QFile::remove(UserTempDir() + QStringLiteral("ZtIPscanReport.html"));
}

void TstShowReport::cleanup()
{
    // The temporary directory is kept until the next init replaces it.
    m_opener.reset();
}

void TstShowReport::copyName_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("copy");
    QTest::newRow("the proposed name") << "/home/u/ZtIPscanReport.htmx" << "ZtIPscanReport.html";
    // Only the text before the first dot of the file name counts: "lan.2024.05.htmx" gives
    // "lan.html". Blanks around the name are trimmed, and dots in the folder are ignored.
    QTest::newRow("several dots") << "/home/u/lan.2024.05.htmx" << "lan.html";
    QTest::newRow("blanks round the name") << "/home/u/ office .htmx" << "office.html";
    QTest::newRow("dots in the folder do not count") << "/home/u.v/report.htmx" << "report.html";
    QTest::newRow("no extension") << "/home/u/lan" << "lan.html";
}

void TstShowReport::copyName()
{
    QFETCH(QString, report);
    QFETCH(QString, copy);
    QCOMPARE(ReportCopyName(report), copy);
}

void TstShowReport::fallbackRewrite()
{
    const QStringList lines = ReportLines();
    const QStringList plain = WithoutWakeLinks(lines);
    QCOMPARE(plain.size(), lines.size());
    QStringList changed;
    // Comparing lines index by index works only because the rewrite keeps the line count, as
    // checked above; changed collects just the rewritten lines.
    for (int i = 0; i < lines.size(); ++i) {
        if (plain[i] != lines[i])
            changed << plain[i];
    }
    // The header gains a note that WOL is off, and each MAC cell loses its link, even the empty
    // cell of the host without a MAC.
    QCOMPARE(changed, (QStringList{
        "<tr><th>IP</th><th>⚙️</th><th>Nazwa hosta</th><th>MAC <span style=\"font-style: italic; "
        "font-weight: normal; font-size: 90%; color: #E0E0E0;\">(WOL OFF – brak Microsoft Edge)</span></th>"
        "<th>Urządzenie</th></tr>",
        "<td class=\"mac\">E8:9C:25:01:02:03</td>",
        "<td class=\"mac\">DC:A6:32:01:02:03</td>",
        "<td class=\"mac\"></td>",
    }));
    // A host that calls itself "MAC click WOL" keeps its own cell.
    QVERIFY(plain.contains(QStringLiteral("<td class=\"host\">MAC click WOL</td>")));
    // No wol: link may remain anywhere in the rewritten page.
    QVERIFY(!plain.join(u'\n').contains(QLatin1String("wol:")));
    // Lines of a page made elsewhere are rewritten by the same rule.
    QCOMPARE(WithoutWakeLinks({"  <td><a href=\"wol:AA\" target=\"_blank\">AA</a></td>  "}),
             QStringList{"<td>AA</td>"});
}

void TstShowReport::viewerGetsACopyInTheSameEncoding_data()
{
    QTest::addColumn<TTextEncoding>("encoding");
    QTest::newRow("UTF-8 with mark (written here)") << TTextEncoding::Utf8Bom;
    QTest::newRow("UTF-16 LE") << TTextEncoding::Utf16LeBom;
    QTest::newRow("no mark") << TTextEncoding::System;
}

void TstShowReport::viewerGetsACopyInTheSameEncoding()
{
    QFETCH(TTextEncoding, encoding);
    const QString report = m_dir->filePath(QStringLiteral("ZtIPscanReport.htmx"));
    QVERIFY(WriteTextLines(report, ReportLines(), encoding));
    const QByteArray before = Bytes(report);

    QList<QUrl> shown;
    QString error;
    // With a callback given, the copy's URL goes to it and the opener is not used, as the missing
    // "opened" file confirms.
    QVERIFY(ShowReport(report, [&shown](const QUrl &u) { shown << u; }, &error));
    const QString copy = UserTempDir() + QStringLiteral("ZtIPscanReport.html");
    QCOMPARE(shown, QList<QUrl>{QUrl(QStringLiteral("file://") + copy)});
    // The copy's bytes equal the report's, so each encoding, with or without a mark, reaches the
    // viewer as written.
    QCOMPARE(Bytes(copy), before);
    QCOMPARE(Bytes(report), before);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("opened"))));
}

void TstShowReport::defaultBrowserGetsReportHtml()
{
    const QString report = m_dir->filePath(QStringLiteral("lan.htmx"));
    QVERIFY(WriteTextLines(report, ReportLines(), TTextEncoding::Utf8Bom));
    const QByteArray before = Bytes(report);

    // An empty callback sends report.html to the opener; that copy is the lines without wake
    // links, re-encoded as UTF-8 with a mark.
    QVERIFY(ShowReport(report, {}));
    const QString copy = UserTempDir() + QStringLiteral("report.html");
    QCOMPARE(m_opener->Opened(), QStringLiteral("file://") + copy);
    QCOMPARE(Bytes(copy), EncodeTextLines(WithoutWakeLinks(ReportLines()), TTextEncoding::Utf8Bom));
    QCOMPARE(Bytes(report), before);

    // No opener at all: shown nowhere, and not reported.
    qputenv("PATH", "/nonexistent");
    // With PATH leading nowhere, no opener is found, yet ShowReport still returns true.
    QVERIFY(ShowReport(report, {}));
}

void TstShowReport::unreadableReportShowsNothing()
{
    const QString missing = m_dir->filePath(QStringLiteral("gone.htmx"));
    bool shown = false;
    QString error;
    QVERIFY(!ShowReport(missing, [&shown](const QUrl &) { shown = true; }, &error));
    QVERIFY(!shown);
    QVERIFY2(error.contains(missing) && error.contains(QStringLiteral("No such file")), qPrintable(error));
    // A failed read writes no copy under the name the report would have been given.
    QVERIFY(!QFile::exists(UserTempDir() + QStringLiteral("gone.html")));
}

QTEST_GUILESS_MAIN(TstShowReport)
#include "tst_show_report.moc"
