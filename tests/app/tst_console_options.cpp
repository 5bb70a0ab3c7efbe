#include "app/console_options.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The console mode's command line: bad values and contradictions are
// refused with a message (exit 2) before anything is sent.
class TstConsoleOptions : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void consoleOrWindow_data();
    void consoleOrWindow();
    void exitCodes_data();
    void exitCodes();
    void loadPrintsAndSavesTheReport();
    void loadAsJsonAndCsv();
    void loadRefusesWhatNoScanWrote_data();
    void loadRefusesWhatNoScanWrote();
};

// The console program of this build.
static QString Program()
{
    return qEnvironmentVariable("VV_BINARY_DIR") + QStringLiteral("/src/dovevezover");
}

// A scan data file with these bytes; false when it cannot be written.
static bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

using TAction = TConsoleOptions::TAction;
Q_DECLARE_METATYPE(TAction)

void TstConsoleOptions::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<TAction>("action");
    QTest::addColumn<QString>("errorPart");
    const TAction scan = TAction::Scan, wake = TAction::Wake, help = TAction::Help, load = TAction::LoadScanData,
                  shares = TAction::Shares;
    QTest::newRow("help") << QStringList{"--help"} << true << help << "";
    QTest::newRow("help-all") << QStringList{"--help-all"} << true << help << "";
    QTest::newRow("scan the /24") << QStringList{"--scan"} << true << scan << "";
    QTest::newRow("scan a range, turbo") << QStringList{"--scan", "100-154", "--preset", "TURBO"} << true << scan << "";
    QTest::newRow("interface address") << QStringList{"--scan", "--interface", "10.8.0.6"} << true << scan << "";
    QTest::newRow("interface not an address") << QStringList{"--scan", "--interface", "not-an-ip"} << false << scan
                                              << "Invalid --interface: not-an-ip";
    QTest::newRow("interface out of range") << QStringList{"--scan", "--interface", "999.1.1.1"} << false << scan
                                            << "Invalid --interface: 999.1.1.1";
    QTest::newRow("unknown preset") << QStringList{"--scan", "--preset", "warp"} << false << scan << "Unknown preset";
    QTest::newRow("wake with colons") << QStringList{"--wake", "00:1A:2B:3C:4D:5E"} << true << wake << "";
    QTest::newRow("wake with dashes") << QStringList{"--wake=00-1a-2b-3c-4d-5e"} << true << wake << "";
    QTest::newRow("wake, not hex") << QStringList{"--wake", "ZZ:ZZ:ZZ:ZZ:ZZ:ZZ"} << false << wake << "Invalid MAC";
    QTest::newRow("wake, no separators") << QStringList{"--wake", "001A2B3C4D5E12345"} << false << wake << "Invalid MAC";
    QTest::newRow("wake, mixed separators") << QStringList{"--wake", "00:1A-2B:3C:4D:5E"} << false << wake << "Invalid MAC";
    QTest::newRow("wake, trailing text") << QStringList{"--wake", "00:1A:2B:3C:4D:5E:66"} << false << wake << "Invalid MAC";
    QTest::newRow("scan and wake") << QStringList{"--scan", "--wake", "00:1A:2B:3C:4D:5E"} << false << scan
                                   << "cannot be used together";
    QTest::newRow("scan option without scan") << QStringList{"--preset", "turbo"} << false << scan << "--preset goes with --scan";
    QTest::newRow("wake with a scan option") << QStringList{"--wake", "00:1A:2B:3C:4D:5E", "--no-upnp"} << false << wake
                                             << "--no-upnp goes with --scan";
    QTest::newRow("target without scan") << QStringList{"--wake", "00:1A:2B:3C:4D:5E", "105"} << false << wake
                                         << "A target goes with --scan";
    QTest::newRow("unknown option") << QStringList{"--scan", "--fast"} << false << scan << "Unknown option";
    // Files.
    QTest::newRow("scan saving both files") << QStringList{"--scan", "--save-scd", "a.scd", "--save-htmx=b.htmx"}
                                            << true << scan << "";
    QTest::newRow("load") << QStringList{"--load-scd", "a.scd", "--show-macs", "--hide-randomized"} << true << load
                          << "";
    QTest::newRow("load and report") << QStringList{"--load-scd", "a.scd", "--save-htmx", "b.htmx"} << true << load
                                     << "";
    QTest::newRow("save-scd without scan") << QStringList{"--save-scd", "a.scd"} << false << scan
                                           << "--save-scd goes with --scan";
    QTest::newRow("load and save-scd") << QStringList{"--load-scd", "a.scd", "--save-scd", "b.scd"} << false << load
                                       << "--save-scd goes with --scan";
    QTest::newRow("report alone") << QStringList{"--save-htmx", "b.htmx"} << false << scan
                                  << "--save-htmx goes with --scan or --load-scd";
    QTest::newRow("wake and report") << QStringList{"--wake", "00:1A:2B:3C:4D:5E", "--save-htmx", "b.htmx"} << false
                                     << wake << "--save-htmx goes with --scan or --load-scd";
    QTest::newRow("load and scan") << QStringList{"--scan", "--load-scd", "a.scd"} << false << scan
                                   << "cannot be used together";
    QTest::newRow("load and wake") << QStringList{"--load-scd", "a.scd", "--wake", "00:1A:2B:3C:4D:5E"} << false
                                   << wake << "cannot be used together";
    QTest::newRow("empty file name") << QStringList{"--scan", "--save-htmx="} << false << scan
                                     << "--save-htmx needs a file name";
    QTest::newRow("load with a scan option") << QStringList{"--load-scd", "a.scd", "--preset", "turbo"} << false << load
                                             << "--preset goes with --scan";
    QTest::newRow("shares") << QStringList{"--shares", "192.168.1.20"} << true << shares << "";
    QTest::newRow("shares, not an address") << QStringList{"--shares", "fileserver/IPC$"} << false << shares
                                            << "Invalid --shares address";
    QTest::newRow("shares with a scan option") << QStringList{"--shares", "192.168.1.20", "--full"} << false << shares
                                               << "--full goes with --scan";
    // Results for scripts.
    QTest::newRow("scan as json") << QStringList{"--scan", "--format", "json"} << true << scan << "";
    QTest::newRow("load as csv") << QStringList{"--load-scd", "a.scd", "--format=CSV", "--hide-randomized"} << true
                                 << load << "";
    QTest::newRow("text is the default") << QStringList{"--scan", "--format", "text"} << true << scan << "";
    QTest::newRow("unknown format") << QStringList{"--scan", "--format", "xml"} << false << scan
                                    << "Unknown format: xml (text|json|csv)";
    QTest::newRow("format without a value") << QStringList{"--scan", "--format"} << false << scan
                                            << "Missing value after '--format'";
    QTest::newRow("format with wake") << QStringList{"--wake", "00:1A:2B:3C:4D:5E", "--format", "json"} << false
                                      << wake << "--format goes with --scan or --load-scd";
    QTest::newRow("format alone") << QStringList{"--format", "json"} << false << scan
                                  << "--format goes with --scan or --load-scd";
    QTest::newRow("shares and scan") << QStringList{"--scan", "--shares", "192.168.1.20"} << false << shares
                                     << "cannot be used together";
}

void TstConsoleOptions::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, accepted);
    QFETCH(TAction, action);
    QFETCH(QString, errorPart);
    TConsoleOptions options;
    QString error;
    QCOMPARE(ParseConsoleOptions(QStringList{"dovevezover"} + args, options, error), accepted);
    if (accepted) {
        QCOMPARE(options.Action, action);
        const QString format = args.join(u' ').toLower();
        QCOMPARE(options.Format, format.contains("json")  ? TOutputFormat::Json
                                 : format.contains("csv") ? TOutputFormat::Csv
                                                          : TOutputFormat::Text);
    }
    else
        QVERIFY2(error.contains(errorPart), qPrintable(error));
}

void TstConsoleOptions::consoleOrWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("console");
    QTest::newRow("nothing: the window") << QStringList{} << false;
    QTest::newRow("a file: the window") << QStringList{"siec.htmx"} << false;
    QTest::newRow("--scan") << QStringList{"--scan"} << true;
    QTest::newRow("--wake=") << QStringList{"--wake=00:11:22:33:44:55"} << true;
    QTest::newRow("--shares") << QStringList{"--shares", "192.168.1.20"} << true;
    QTest::newRow("a scan option alone is still the console's") << QStringList{"--preset", "turbo"} << true;
    QTest::newRow("--load-scd=") << QStringList{"--load-scd=a.scd"} << true;
    QTest::newRow("a report option alone") << QStringList{"--save-htmx", "b.htmx"} << true;
    QTest::newRow("--format alone") << QStringList{"--format=json"} << true;
    QTest::newRow("--help-all") << QStringList{"--help-all"} << true;
}

void TstConsoleOptions::consoleOrWindow()
{
    QFETCH(QStringList, args);
    QFETCH(bool, console);
    QCOMPARE(IsHeadlessInvocation(QStringList{"dovevezover"} + args), console);
}

// The program itself: what a script sees. This test's network namespace
// holds only loopback, so the broadcast cannot leave (and fails).
void TstConsoleOptions::exitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrPart");
    QTest::newRow("bad MAC") << QStringList{"--wake", "ZZ:ZZ:ZZ:ZZ:ZZ:ZZ"} << 2 << "Invalid MAC";
    QTest::newRow("bad interface") << QStringList{"--scan", "--interface", "999.1.1.1"} << 2 << "Invalid --interface";
    QTest::newRow("scan and wake") << QStringList{"--scan", "--wake", "00:11:22:33:44:55"} << 2 << "together";
    QTest::newRow("failed send") << QStringList{"--wake", "00:11:22:33:44:55"} << 1 << "could not be sent";
    QTest::newRow("save-scd without scan") << QStringList{"--save-scd", "a.scd"} << 2 << "goes with --scan";
    QTest::newRow("missing scan data") << QStringList{"--load-scd", "/nonexistent/ScanData.scd"} << 1
                                       << "Cannot open file \"/nonexistent/ScanData.scd\". No such file or directory";
    QTest::newRow("shares, bad address") << QStringList{"--shares", "192.168.1.300"} << 2 << "Invalid --shares";
    QTest::newRow("unknown format") << QStringList{"--load-scd", "a.scd", "--format", "xml"} << 2
                                    << "Unknown format";
    QTest::newRow("format with shares") << QStringList{"--shares", "192.168.1.20", "--format", "csv"} << 2
                                        << "--format goes with --scan or --load-scd";
    QTest::newRow("missing scan data, json") << QStringList{"--load-scd", "/nonexistent/ScanData.scd", "--format", "json"}
                                             << 1 << "No such file or directory";
}

void TstConsoleOptions::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrPart);
    QProcess p;
    p.start(Program(), args);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(QString::fromUtf8(p.readAllStandardError()).contains(stderrPart), qPrintable(stderrPart));
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

// --load-scd prints a file's rows as a scan prints them and --save-htmx
// writes their report; a report that cannot be written fails (exit 1) and
// leaves an existing file as it was.
void TstConsoleOptions::loadPrintsAndSavesTheReport()
{
    QTemporaryDir dir;
    const QString scd = dir.filePath(QStringLiteral("ScanData.scd"));
    QVERIFY(WriteFile(scd, "\xEF\xBB\xBF"
                           "192.168.1.20\tnas [HTTP]\tFalse\t00:11:32:00:00:20\tFalse\tSynology\r\n"
                           "192.168.1.40\tbroken\r\n"
                           "192.168.1.50\thomeassistant\tTrue\tDC:A6:32:00:00:50\tFalse\r\n"));
    const QString program = Program();
    const QString htmx = dir.filePath(QStringLiteral("out.htmx"));

    QProcess p;
    p.start(program, {"--load-scd", scd, "--show-macs", "--save-htmx", htmx});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(out.size(), 3);
    QVERIFY2(out[0].contains(QStringLiteral("192.168.1.20")) && out[0].contains(QStringLiteral("nas [HTTP]"))
                 && out[0].contains(QStringLiteral("00:11:32:00:00:20")),
             qPrintable(out[0]));
    QVERIFY2(out[1].contains(QStringLiteral("homeassistant [HA]")), qPrintable(out[1]));
    QCOMPARE(out[2], QStringLiteral("Hosts: 2"));
    QFile report(htmx);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF<!DOCTYPE html>\r\n"));
    const QString page = QString::fromUtf8(bytes);
    QVERIFY(page.contains(QStringLiteral("<a href=\"http://192.168.1.20/\" target=\"_blank\">nas [HTTP]</a>")));
    QVERIFY(page.contains(QStringLiteral("<a href=\"wol:DC:A6:32:00:00:50\" target=\"_blank\">")));
    report.close();

    // An existing report stays as it was when the new one cannot be written.
    const QString blocked = dir.filePath(QStringLiteral("no-such-folder/out.htmx"));
    p.start(program, {"--load-scd", scd, "--save-htmx", blocked});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(blocked) && err.contains(QStringLiteral("No such file")), qPrintable(err));
    QVERIFY(!QFile::exists(blocked));
}

// A saved file as a script reads it: standard output holds the document or
// the table and nothing else; the options that hide rows apply.
void TstConsoleOptions::loadAsJsonAndCsv()
{
    QTemporaryDir dir;
    const QString scd = dir.filePath(QStringLiteral("sieć, \"dom\".scd"));
    QVERIFY(WriteFile(scd, "\xEF\xBB\xBF"
                           "192.168.1.7\t192.168.1.7 AS_HOST\tFalse\t5A:11:22:33:44:55\tFalse\r\n"
                           "192.168.1.20\tnas, \"backup\" [HTTP]\tFalse\t00:11:32:00:00:20\tFalse\r\n"
                           "192.168.1.60\t<b>żółw</b>\tFalse\t\tTrue\r\n"));
    const QString program = Program();

    QProcess p;
    p.start(program, {"--load-scd", scd, "--format", "json", "--hide-randomized"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.value("scan").toObject().value("source_file").toString(), scd);
    QVERIFY(doc.value("scan").toObject().value("started").isNull());
    QCOMPARE(doc.value("counts").toObject().value("hidden_randomized").toInt(), 1);
    const QJsonArray hosts = doc.value("hosts").toArray();
    QCOMPARE(hosts.size(), 2);
    QCOMPARE(hosts[0].toObject().value("name").toString(), QStringLiteral("nas, \"backup\" [HTTP]"));
    QCOMPARE(hosts[0].toObject().value("web_server").toBool(), true);
    QCOMPARE(hosts[1].toObject().value("name").toString(), QStringLiteral("<b>żółw</b>"));
    QCOMPARE(hosts[1].toObject().value("no_reply").toBool(), true);

    p.start(program, {"--load-scd", scd, "--format", "csv"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 5); // header, three hosts, nothing after the last CR LF
    QVERIFY(lines[0].startsWith(QStringLiteral("address,name,stored_name,mac,vendor,")));
    QVERIFY(lines[1].startsWith(QStringLiteral("192.168.1.7,no host name,192.168.1.7 AS_HOST,5A:11:22:33:44:55,")));
    QVERIFY(lines[2].startsWith(QStringLiteral("192.168.1.20,\"nas, \"\"backup\"\" [HTTP]\",")));
    QVERIFY(lines[3].startsWith(QStringLiteral("192.168.1.60,<b>żółw</b>,<b>żółw</b>,,,false,")));
    QCOMPARE(lines[4], QString());
}

// A file no scan wrote (millions of tiny rows, one huge line) is refused
// whole in every format: exit 1, the file and the reason on standard error,
// nothing on standard output.
void TstConsoleOptions::loadRefusesWhatNoScanWrote_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("reason");
    const QByteArray rows = QByteArray("\t\t\t\t\r\n").repeated(262145);
    const QByteArray line = "10.0.0.1\t" + QByteArray(4 * 1024 * 1024, 'x') + "\tFalse\t\tFalse\r\n";
    for (const char *format : {"text", "json", "csv"}) {
        QTest::addRow("rows, %s", format) << rows << format << "It has more than 262144 lines.";
        QTest::addRow("line, %s", format) << line << format << "Line 1 is longer than 4096 characters.";
    }
}

void TstConsoleOptions::loadRefusesWhatNoScanWrote()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString scd = dir.filePath(QStringLiteral("bomb.scd"));
    QVERIFY(WriteFile(scd, bytes));
    QProcess p;
    p.start(Program(), {"--load-scd", scd, "--format", format});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Cannot open file \"%1\". %2").arg(scd, reason)), qPrintable(err));
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TstConsoleOptions)
#include "tst_console_options.moc"
