/*
 * Tests the console mode's command line in two ways. In process, it calls the option parser, the
 * console-or-window check and the scan target check directly. As a child process started from the
 * build tree, it checks the exit code, standard error and standard output that a script would see.
 * Each _data slot fills a table, and QtTest runs the matching slot once per row. Scan data files
 * written with WriteFile into temporary folders feed --load-scd, so output can be checked without
 * any network.
 */
#include "app/console_options.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The console mode's command line: bad values and contradictions are
// refused with a message (exit 2) before anything is sent.
class TstConsoleOptions : public QObject {
    Q_OBJECT
private slots:
    // Each _data slot fills the table for the slot after it, and the row names appear in failure
    // messages.
    void parse_data();
    void parse();
    void consoleOrWindow_data();
    void consoleOrWindow();
    void exitCodes_data();
    void exitCodes();
    void loadPrintsAndSavesTheReport();
    void loadAsJsonAndCsv();
    void versionNeedsNoDisplay();
    void resultsThatCannotBeWritten_data();
    void resultsThatCannotBeWritten();
    void controlCharactersAreShown();
    void nonHostTargets_data();
    void nonHostTargets();
    void loadRefusesWhatNoScanWrote_data();
    void loadRefusesWhatNoScanWrote();
    void labelsAndDevices();
};

// The console program of this build.
static QString Program()
{
    // Reads VV_BINARY_DIR on each call and appends the program's path inside the build tree.
    return qEnvironmentVariable("VV_BINARY_DIR") + QStringLiteral("/src/dovevezover");
}

// A scan data file with these bytes; false when it cannot be written.
static bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Short-circuit order: the write is only tried on an opened file. A short write counts as
    // failure because the count must equal the whole size. The file closes when f leaves scope.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

using TAction = TConsoleOptions::TAction;
// Lets QTest keep TAction values in its data table and hand them back through QFETCH.
Q_DECLARE_METATYPE(TAction)

void TstConsoleOptions::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<TAction>("action");
    // Matched as a substring of the parser's message, so each refused row names only the telling
    // part.
    QTest::addColumn<QString>("errorPart");
    // Short local names keep each row on one line. Refused rows also carry an action, which
    // parse() does not compare.
    const TAction scan = TAction::Scan, wake = TAction::Wake, help = TAction::Help, load = TAction::LoadScanData,
                  shares = TAction::Shares, version = TAction::Version, label = TAction::Label,
                  devices = TAction::Devices;
    QTest::newRow("help") << QStringList{"--help"} << true << help << "";
    QTest::newRow("help-all") << QStringList{"--help-all"} << true << help << "";
    QTest::newRow("version") << QStringList{"--version"} << true << version << "";
    QTest::newRow("-v") << QStringList{"-v"} << true << version << "";
    QTest::newRow("version wins over an action") << QStringList{"--scan", "--version"} << true << version << "";
    // The message quotes the option without its dashes.
    QTest::newRow("mistyped long option") << QStringList{"--sacn"} << false << scan << "Unknown option 'sacn'";
    QTest::newRow("scan the /24") << QStringList{"--scan"} << true << scan << "";
    // Preset names are matched regardless of case, as TURBO passes.
    QTest::newRow("scan a range, turbo") << QStringList{"--scan", "100-154", "--preset", "TURBO"} << true << scan << "";
    QTest::newRow("interface address") << QStringList{"--scan", "--interface", "10.8.0.6"} << true << scan << "";
    QTest::newRow("interface not an address") << QStringList{"--scan", "--interface", "not-an-ip"} << false << scan
                                              << "Invalid --interface: not-an-ip";
    // A value that is not an address and one with an out-of-range octet get the same message,
    // which echoes the value.
    QTest::newRow("interface out of range") << QStringList{"--scan", "--interface", "999.1.1.1"} << false << scan
                                            << "Invalid --interface: 999.1.1.1";
    QTest::newRow("unknown preset") << QStringList{"--scan", "--preset", "warp"} << false << scan << "Unknown preset";
    QTest::newRow("wake with colons") << QStringList{"--wake", "00:1A:2B:3C:4D:5E"} << true << wake << "";
    // The --opt=value form is accepted too, and dashes with lowercase hex are valid MAC
    // separators.
    QTest::newRow("wake with dashes") << QStringList{"--wake=00-1a-2b-3c-4d-5e"} << true << wake << "";
    QTest::newRow("wake, not hex") << QStringList{"--wake", "ZZ:ZZ:ZZ:ZZ:ZZ:ZZ"} << false << wake << "Invalid MAC";
    // A MAC must be six hex pairs with one kind of separator. Bare hex, mixed separators and a
    // seventh pair are all refused.
    QTest::newRow("wake, no separators") << QStringList{"--wake", "001A2B3C4D5E12345"} << false << wake << "Invalid MAC";
    QTest::newRow("wake, mixed separators") << QStringList{"--wake", "00:1A-2B:3C:4D:5E"} << false << wake << "Invalid MAC";
    QTest::newRow("wake, trailing text") << QStringList{"--wake", "00:1A:2B:3C:4D:5E:66"} << false << wake << "Invalid MAC";
    // Any two actions together are refused with the same wording: scan with wake, load, shares or
    // devices, and devices with label.
    QTest::newRow("scan and wake") << QStringList{"--scan", "--wake", "00:1A:2B:3C:4D:5E"} << false << scan
                                   << "cannot be used together";
    // An option that belongs to an action is refused when that action is absent. The message names
    // the option and the action it needs.
    QTest::newRow("scan option without scan") << QStringList{"--preset", "turbo"} << false << scan << "--preset goes with --scan";
    QTest::newRow("wake with a scan option") << QStringList{"--wake", "00:1A:2B:3C:4D:5E", "--no-upnp"} << false << wake
                                             << "--no-upnp goes with --scan";
    QTest::newRow("target without scan") << QStringList{"--wake", "00:1A:2B:3C:4D:5E", "105"} << false << wake
                                         << "A target goes with --scan";
    QTest::newRow("unknown option") << QStringList{"--scan", "--fast"} << false << scan << "Unknown option";
    // --rate takes a plain number: 1000 passes, while 9, 100001 and a suffixed 5k are refused.
    QTest::newRow("rate") << QStringList{"--scan", "10.1.0.0/16", "--rate", "1000"} << true << scan << "";
    QTest::newRow("rate too low") << QStringList{"--scan", "--rate", "9"} << false << scan << "Invalid --rate";
    QTest::newRow("rate too high") << QStringList{"--scan", "--rate", "100001"} << false << scan << "Invalid --rate";
    QTest::newRow("rate not a number") << QStringList{"--scan", "--rate", "5k"} << false << scan << "Invalid --rate";
    // Scan options are refused beside --load-scd as well, since loaded rows are never sent.
    QTest::newRow("rate without scan") << QStringList{"--load-scd", "a.scd", "--rate", "100"} << false << scan
                                       << "--rate goes with --scan";
    // Files.
    QTest::newRow("scan saving both files") << QStringList{"--scan", "--save-scd", "a.scd", "--save-htmx=b.htmx"}
                                            << true << scan << "";
    // The options that show or hide rows apply to loaded rows as they do to a scan's.
    QTest::newRow("load") << QStringList{"--load-scd", "a.scd", "--show-macs", "--hide-randomized"} << true << load
                          << "";
    QTest::newRow("load and report") << QStringList{"--load-scd", "a.scd", "--save-htmx", "b.htmx"} << true << load
                                     << "";
    QTest::newRow("save-scd without scan") << QStringList{"--save-scd", "a.scd"} << false << scan
                                           << "--save-scd goes with --scan";
    // --save-scd only saves a fresh scan, so it is refused after --load-scd too.
    QTest::newRow("load and save-scd") << QStringList{"--load-scd", "a.scd", "--save-scd", "b.scd"} << false << load
                                       << "--save-scd goes with --scan";
    // A report needs rows, either from a scan or from a loaded file, so it cannot stand alone or
    // go with --wake.
    QTest::newRow("report alone") << QStringList{"--save-htmx", "b.htmx"} << false << scan
                                  << "--save-htmx goes with --scan or --load-scd";
    QTest::newRow("wake and report") << QStringList{"--wake", "00:1A:2B:3C:4D:5E", "--save-htmx", "b.htmx"} << false
                                     << wake << "--save-htmx goes with --scan or --load-scd";
    QTest::newRow("load and scan") << QStringList{"--scan", "--load-scd", "a.scd"} << false << scan
                                   << "cannot be used together";
    QTest::newRow("load and wake") << QStringList{"--load-scd", "a.scd", "--wake", "00:1A:2B:3C:4D:5E"} << false
                                   << wake << "cannot be used together";
    // An empty value after = counts as a missing file name.
    QTest::newRow("empty file name") << QStringList{"--scan", "--save-htmx="} << false << scan
                                     << "--save-htmx needs a file name";
    QTest::newRow("load with a scan option") << QStringList{"--load-scd", "a.scd", "--preset", "turbo"} << false << load
                                             << "--preset goes with --scan";
    QTest::newRow("shares") << QStringList{"--shares", "192.168.1.20"} << true << shares << "";
    // --shares takes an IPv4 address only; a share path is refused.
    QTest::newRow("shares, not an address") << QStringList{"--shares", "fileserver/IPC$"} << false << shares
                                            << "Invalid --shares address";
    QTest::newRow("shares with a scan option") << QStringList{"--shares", "192.168.1.20", "--full"} << false << shares
                                               << "--full goes with --scan";
    // Results for scripts.
    QTest::newRow("scan as json") << QStringList{"--scan", "--format", "json"} << true << scan << "";
    // Format names are matched regardless of case, as CSV passes.
    QTest::newRow("load as csv") << QStringList{"--load-scd", "a.scd", "--format=CSV", "--hide-randomized"} << true
                                 << load << "";
    // Naming text explicitly is accepted; parse() expects Text whenever neither json nor csv
    // appears among the arguments.
    QTest::newRow("text is the default") << QStringList{"--scan", "--format", "text"} << true << scan << "";
    QTest::newRow("unknown format") << QStringList{"--scan", "--format", "xml"} << false << scan
                                    << "Unknown format: xml (text|json|csv)";
    // A trailing option with no value gets its own message, which names the option.
    QTest::newRow("format without a value") << QStringList{"--scan", "--format"} << false << scan
                                            << "Missing value after '--format'";
    QTest::newRow("format with wake") << QStringList{"--wake", "00:1A:2B:3C:4D:5E", "--format", "json"} << false
                                      << wake << "--format goes with --scan or --load-scd";
    // --format alone is refused, because only a scan or a loaded file produces rows to format.
    QTest::newRow("format alone") << QStringList{"--format", "json"} << false << scan
                                  << "--format goes with --scan or --load-scd";
    QTest::newRow("shares and scan") << QStringList{"--scan", "--shares", "192.168.1.20"} << false << shares
                                     << "cannot be used together";
    // The device memory.
    QTest::newRow("scan into another store") << QStringList{"--scan", "--db", "x.sqlite"} << true << scan << "";
    // --no-memory turns off the device store for one scan, and is refused without --scan.
    QTest::newRow("scan without memory") << QStringList{"--scan", "--no-memory"} << true << scan << "";
    QTest::newRow("no memory without scan") << QStringList{"--no-memory"} << false << scan << "--no-memory goes with --scan";
    // --db serves the three actions that touch the device store.
    QTest::newRow("store alone") << QStringList{"--db", "x.sqlite"} << false << scan
                                 << "--db goes with --scan, --label or --devices";
    QTest::newRow("store without a name") << QStringList{"--scan", "--db="} << false << scan << "--db needs a file name";
    QTest::newRow("label a MAC") << QStringList{"--label", "00:11:22:33:44:55", "Attic NAS"} << true << label << "";
    // An empty TEXT is still exactly one TEXT, and it is accepted, so a label can be cleared.
    QTest::newRow("clear an address's label") << QStringList{"--label", "192.168.1.5", ""} << true << label << "";
    QTest::newRow("label on an interface's network")
        << QStringList{"--label", "192.168.1.5", "x", "--interface", "10.8.0.6", "--db", "y"} << true << label << "";
    // The label takes exactly one text after the device, so none and two are both refused.
    QTest::newRow("label without text") << QStringList{"--label", "192.168.1.5"} << false << label << "exactly one TEXT";
    QTest::newRow("label with two texts") << QStringList{"--label", "192.168.1.5", "a", "b"} << false << label
                                          << "exactly one TEXT";
    // A name such as nas is refused as a device; the MAC and the address above are accepted.
    QTest::newRow("label of no device") << QStringList{"--label", "nas", "x"} << false << label << "Invalid --label";
    QTest::newRow("label with a scan option") << QStringList{"--label", "192.168.1.5", "x", "--full"} << false << label
                                              << "--full goes with --scan";
    QTest::newRow("devices") << QStringList{"--devices"} << true << devices << "";
    QTest::newRow("devices as json") << QStringList{"--devices", "--format", "json"} << true << devices << "";
    QTest::newRow("devices as csv") << QStringList{"--devices", "--format=csv", "--db", "y"} << true << devices << "";
    // --show-macs acts on printed scan rows, so the device listing refuses it.
    QTest::newRow("devices with macs") << QStringList{"--devices", "--show-macs"} << false << devices
                                       << "--show-macs goes with --scan or --load-scd";
    QTest::newRow("devices and scan") << QStringList{"--devices", "--scan"} << false << devices
                                      << "cannot be used together";
    QTest::newRow("devices and label") << QStringList{"--devices", "--label", "192.168.1.5", "x"} << false << devices
                                       << "cannot be used together";
    // --interface picks the network for scan, label and devices, and is refused with --wake.
    QTest::newRow("interface with wake") << QStringList{"--wake", "00:1A:2B:3C:4D:5E", "--interface", "10.8.0.6"}
                                         << false << wake << "--interface goes with --scan, --label or --devices";
}

void TstConsoleOptions::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, accepted);
    QFETCH(TAction, action);
    QFETCH(QString, errorPart);
    TConsoleOptions options;
    QString error;
    // The program name is put first because the parser reads its list like argv, with the program
    // in front.
    QCOMPARE(ParseConsoleOptions(QStringList{"dovevezover"} + args, options, error), accepted);
    if (accepted) {
        QCOMPARE(options.Action, action);
        // The expected format is derived from the raw arguments. Lowercasing lets --format=CSV
        // count, and json is tested before csv. For example, "--load-scd a.scd --format=CSV
        // --hide-randomized" becomes lowercase, contains csv, and so expects Csv.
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
    // True: IsHeadlessInvocation gives the run to the console. False: the window starts.
    QTest::addColumn<bool>("console");
    QTest::newRow("nothing: the window") << QStringList{} << false;
    // A plain argument without dashes is left to the window.
    QTest::newRow("a file: the window") << QStringList{"siec.htmx"} << false;
    QTest::newRow("--scan") << QStringList{"--scan"} << true;
    QTest::newRow("--wake=") << QStringList{"--wake=00:11:22:33:44:55"} << true;
    QTest::newRow("--shares") << QStringList{"--shares", "192.168.1.20"} << true;
    // Any option the console knows sends the run to the console, even when misused, so the console
    // can report the bad usage.
    QTest::newRow("a scan option alone is still the console's") << QStringList{"--preset", "turbo"} << true;
    QTest::newRow("--load-scd=") << QStringList{"--load-scd=a.scd"} << true;
    QTest::newRow("a report option alone") << QStringList{"--save-htmx", "b.htmx"} << true;
    QTest::newRow("--format alone") << QStringList{"--format=json"} << true;
    QTest::newRow("--help-all") << QStringList{"--help-all"} << true;
    QTest::newRow("--version") << QStringList{"--version"} << true;
    QTest::newRow("-v") << QStringList{"-v"} << true;
    // A mistyped option is the console's bad usage, not a window start.
    QTest::newRow("--sacn") << QStringList{"--sacn"} << true;
    QTest::newRow("an unknown option beside a file") << QStringList{"siec.htmx", "--bogus=1"} << true;
    // --register is left to the window, with two dashes or one and in any case.
    QTest::newRow("the elevated restart's --register") << QStringList{"--register"} << false;
    QTest::newRow("-register") << QStringList{"-REGISTER"} << false;
    // One-dash toolkit options such as -platform go to the window even with a file after them,
    // while -v above goes to the console.
    QTest::newRow("the toolkit's one-dash options") << QStringList{"-platform", "offscreen", "siec.scd"} << false;
    // After --, the rest are not read as options, so the file goes to the window.
    QTest::newRow("end of options, then a file") << QStringList{"--", "siec.scd"} << false;
}

void TstConsoleOptions::consoleOrWindow()
{
    QFETCH(QStringList, args);
    QFETCH(bool, console);
    // The program name is put first, as in parse().
    QCOMPARE(IsHeadlessInvocation(QStringList{"dovevezover"} + args), console);
}

// The program itself: what a script sees. This test's network namespace
// holds only loopback, so the broadcast cannot leave (and fails).
void TstConsoleOptions::exitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // Exit 2 marks usage refused before any work. Exit 1 marks a failure while working: a send, a
    // file, or a missing local address.
    QTest::addColumn<QString>("stderrPart");
    QTest::newRow("bad MAC") << QStringList{"--wake", "ZZ:ZZ:ZZ:ZZ:ZZ:ZZ"} << 2 << "Invalid MAC";
    QTest::newRow("bad interface") << QStringList{"--scan", "--interface", "999.1.1.1"} << 2 << "Invalid --interface";
    QTest::newRow("scan and wake") << QStringList{"--scan", "--wake", "00:11:22:33:44:55"} << 2 << "together";
    // A well-formed MAC passes the checks, so this row reaches the send and gets exit 1 when the
    // broadcast fails.
    QTest::newRow("failed send") << QStringList{"--wake", "00:11:22:33:44:55"} << 1 << "could not be sent";
    QTest::newRow("save-scd without scan") << QStringList{"--save-scd", "a.scd"} << 2 << "goes with --scan";
    // The message quotes the path and adds the system's reason.
    QTest::newRow("missing scan data") << QStringList{"--load-scd", "/nonexistent/ScanData.scd"} << 1
                                       << "Cannot open file \"/nonexistent/ScanData.scd\". No such file or directory";
    QTest::newRow("shares, bad address") << QStringList{"--shares", "192.168.1.300"} << 2 << "Invalid --shares";
    QTest::newRow("unknown format") << QStringList{"--load-scd", "a.scd", "--format", "xml"} << 2
                                    << "Unknown format";
    QTest::newRow("format with shares") << QStringList{"--shares", "192.168.1.20", "--format", "csv"} << 2
                                        << "--format goes with --scan or --load-scd";
    // The whole two-line message is matched, including the hint on its second line.
    QTest::newRow("mistyped option") << QStringList{"--sacn", "105"} << 2 << "Unknown option 'sacn'.\nTry --help.";
    // This namespace holds loopback only: no adapter has an address.
    QTest::newRow("no local address") << QStringList{"--scan", "--preset", "turbo"} << 1
                                      << "No local IPv4 address";
    // A one-number target also needs a local address to fill in the rest, so it fails like the
    // whole-network scan.
    QTest::newRow("no local address, short target") << QStringList{"--scan", "5"} << 1 << "No local IPv4 address";
    // A valid address that belongs to no local adapter is a usage error (exit 2), unlike having no
    // local address at all (exit 1).
    QTest::newRow("interface of another computer") << QStringList{"--scan", "105", "--interface", "10.99.99.99"}
                                                   << 2 << "--interface 10.99.99.99 is not an address of this computer";
    // The JSON format does not move the error onto standard output.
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
    // Ten seconds is enough here, since none of these rows waits on a reply from the network.
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(QString::fromUtf8(p.readAllStandardError()).contains(stderrPart), qPrintable(stderrPart));
    // Every row fails, so standard output must stay empty; a script can then tell a failure from
    // an empty result.
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

// --load-scd prints a file's rows as a scan prints them and --save-htmx
// writes their report; a report that cannot be written fails (exit 1) and
// leaves an existing file as it was.
void TstConsoleOptions::loadPrintsAndSavesTheReport()
{
    QTemporaryDir dir;
    const QString scd = dir.filePath(QStringLiteral("ScanData.scd"));
    // Tab-separated rows with CR LF ends follow a leading three-byte mark. Third field True adds
    // [HA] to the name, as out[1] checks. The middle row has only two fields, so it prints
    // nothing.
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
    // Two kept rows plus the summary line.
    QCOMPARE(out.size(), 3);
    QVERIFY2(out[0].contains(QStringLiteral("192.168.1.20")) && out[0].contains(QStringLiteral("nas [HTTP]"))
                 && out[0].contains(QStringLiteral("00:11:32:00:00:20")),
             qPrintable(out[0]));
    QVERIFY2(out[1].contains(QStringLiteral("homeassistant [HA]")), qPrintable(out[1]));
    // The summary counts only the kept rows and, for a loaded file, carries no scan range.
    QCOMPARE(out[2], QStringLiteral("Hosts: 2"));
    QFile report(htmx);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    // The report begins with the same three-byte mark and uses CR LF line ends.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF<!DOCTYPE html>\r\n"));
    const QString page = QString::fromUtf8(bytes);
    // A name marked [HTTP] becomes a link to the host's web root, opened in a new tab.
    QVERIFY(page.contains(QStringLiteral("<a href=\"http://192.168.1.20/\" target=\"_blank\">nas [HTTP]</a>")));
    // A MAC becomes a wol: link.
    QVERIFY(page.contains(QStringLiteral("<a href=\"wol:DC:A6:32:00:00:50\" target=\"_blank\">")));
    // Closed before p runs again for the second report.
    report.close();

    // An existing report stays as it was when the new one cannot be written.
    const QString blocked = dir.filePath(QStringLiteral("no-such-folder/out.htmx"));
    // The folder in this path does not exist, so the report cannot be created, and the run must
    // fail without making it.
    p.start(program, {"--load-scd", scd, "--save-htmx", blocked});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Standard error names the failed path and the system's reason.
    QVERIFY2(err.contains(blocked) && err.contains(QStringLiteral("No such file")), qPrintable(err));
    QVERIFY(!QFile::exists(blocked));
}

// A saved file as a script reads it: standard output holds the document or
// the table and nothing else; the options that hide rows apply.
void TstConsoleOptions::loadAsJsonAndCsv()
{
    QTemporaryDir dir;
    // The file name holds a comma, quotes and non-ASCII letters, so source_file shows whether the
    // path comes back unchanged.
    const QString scd = dir.filePath(QStringLiteral("sieć, \"dom\".scd"));
    // The first row's MAC counts as randomized, as hidden_randomized 1 shows. The last row has no
    // MAC, fifth field True and an HTML-like name.
    QVERIFY(WriteFile(scd, "\xEF\xBB\xBF"
                           "192.168.1.7\t192.168.1.7 AS_HOST\tFalse\t5A:11:22:33:44:55\tFalse\r\n"
                           "192.168.1.20\tnas, \"backup\" [HTTP]\tFalse\t00:11:32:00:00:20\tFalse\r\n"
                           "192.168.1.60\t<b>żółw</b>\tFalse\t\tTrue\r\n"));
    const QString program = Program();

    QProcess p;
    p.start(program, {"--load-scd", scd, "--format", "json", "--hide-randomized"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    // Anything on standard error would mix into a script's capture, so it must be empty.
    QCOMPARE(p.readAllStandardError(), QByteArray());
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.value("scan").toObject().value("source_file").toString(), scd);
    // A loaded file carries no start time, so started is null.
    QVERIFY(doc.value("scan").toObject().value("started").isNull());
    QCOMPARE(doc.value("counts").toObject().value("hidden_randomized").toInt(), 1);
    const QJsonArray hosts = doc.value("hosts").toArray();
    // --hide-randomized leaves two of the three rows, and counts still reports the hidden one.
    QCOMPARE(hosts.size(), 2);
    QCOMPARE(hosts[0].toObject().value("name").toString(), QStringLiteral("nas, \"backup\" [HTTP]"));
    // web_server comes from the [HTTP] mark in the name.
    QCOMPARE(hosts[0].toObject().value("web_server").toBool(), true);
    QCOMPARE(hosts[1].toObject().value("name").toString(), QStringLiteral("<b>żółw</b>"));
    // The fifth field True in the file shows here as no_reply.
    QCOMPARE(hosts[1].toObject().value("no_reply").toBool(), true);

    // Without --hide-randomized the CSV keeps all three hosts.
    p.start(program, {"--load-scd", scd, "--format", "csv"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    // Every CSV line ends in CR LF, so splitting leaves one empty string after the last.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 5); // header, three hosts, nothing after the last CR LF
    QVERIFY(lines[0].startsWith(QStringLiteral("address,name,stored_name,mac,vendor,")));
    // The name column shows "no host name" while stored_name keeps the file's text, so an address
    // followed by AS_HOST is never shown as a name.
    QVERIFY(lines[1].startsWith(QStringLiteral("192.168.1.7,no host name,192.168.1.7 AS_HOST,5A:11:22:33:44:55,")));
    // A field with a comma or quotes is wrapped in quotes, and its inner quotes are doubled.
    QVERIFY(lines[2].startsWith(QStringLiteral("192.168.1.20,\"nas, \"\"backup\"\" [HTTP]\",")));
    // HTML-like text stays raw in CSV. The missing MAC and vendor give empty fields before the
    // false flag.
    QVERIFY(lines[3].startsWith(QStringLiteral("192.168.1.60,<b>żółw</b>,<b>żółw</b>,,,false,")));
    QCOMPARE(lines[4], QString());
}

// --version needs no display and opens no window.
void TstConsoleOptions::versionNeedsNoDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(Program(), {"--version"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Exactly one line: the program's name, three dot-separated numbers and a newline.
    QVERIFY2(QRegularExpression(QStringLiteral("^Do VE Vezover \\d+\\.\\d+\\.\\d+\n$")).match(out).hasMatch(),
             qPrintable(out));
    QCOMPARE(p.readAllStandardError(), QByteArray());
}

// Results that do not reach standard output (a full disk) fail the run in
// every form, the text too.
void TstConsoleOptions::resultsThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("args");
    // %1 marks where the test slot puts the data file's path, since the temporary folder exists
    // only during that slot.
    QTest::newRow("text") << QStringList{"--load-scd", "%1"};
    QTest::newRow("json") << QStringList{"--load-scd", "%1", "--format", "json"};
    QTest::newRow("csv") << QStringList{"--load-scd", "%1", "--format", "csv"};
    // --help and --version also write to standard output, so a failed write must fail them as
    // well.
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("version") << QStringList{"--version"};
}

void TstConsoleOptions::resultsThatCannotBeWritten()
{
    QFETCH(QStringList, args);
    // Writes to /dev/full fail with no space left on the device.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QTemporaryDir dir;
    const QString scd = dir.filePath(QStringLiteral("ScanData.scd"));
    QVERIFY(WriteFile(scd, "192.168.1.20\tnas [HTTP]\tFalse\t00:11:32:00:00:20\tFalse\r\n"));
    // Arguments without %1 come back from arg() unchanged.
    for (QString &a : args)
        a = a.arg(scd);
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(Program(), args);
    QVERIFY(p.waitForFinished(10000));
    // Exit 1, not 0: output that never reached its reader is a failed run.
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("could not be written to standard output")), qPrintable(err));
}

// Escape sequences in a file's names (the clipboard's OSC 52, clear screen,
// the bell) are shown, not sent to the terminal, in the text and the CSV;
// JSON has its own escapes and keeps the names as they are.
void TstConsoleOptions::controlCharactersAreShown()
{
    QTemporaryDir dir;
    const QString scd = dir.filePath(QStringLiteral("ScanData.scd"));
    // The first name holds an escape sequence ended by a bell. The second holds cursor-control
    // sequences, a C1 control in its two-byte UTF-8 form, and DEL.
    QVERIFY(WriteFile(scd, "192.168.1.20\tnas\x1B]52;c;ZWNobyBoaQ==\x07 [HTTP]\tFalse\t00:11:32:00:00:20\tFalse\r\n"
                           "192.168.1.30\t\x1B[2J\x1B[1;1Hbox\xC2\x9B\x7F\tFalse\t00:11:32:00:00:30\tFalse\r\n"));
    // Each control character is shown as \x and two uppercase hex digits of its code point, so the
    // C1 control shows as \x9B, not as its two UTF-8 bytes.
    const QString shownNas = QStringLiteral("nas\\x1B]52;c;ZWNobyBoaQ==\\x07 [HTTP]");
    const QString shownBox = QStringLiteral("\\x1B[2J\\x1B[1;1Hbox\\x9B\\x7F");

    // A failed run returns its standard error after a prefix, so the checks below fail with that
    // text in the message.
    const auto run = [&](const QStringList &extra) {
        QProcess p;
        p.start(Program(), QStringList{"--load-scd", scd} + extra);
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return QByteArray("failed: ") + p.readAllStandardError();
        return p.readAllStandardOutput();
    };
    // No control character but the line ends.
    const auto onlyLineEnds = [](const QByteArray &bytes) {
        // The uchar cast keeps UTF-8 bytes at 0x80 and above from turning negative and passing the
        // below-0x20 test.
        for (const char c : bytes)
            if ((uchar(c) < 0x20 && c != '\n' && c != '\r') || uchar(c) == 0x7F)
                return false;
        // The C1 control exists only as a two-byte sequence, so it is looked for after decoding as
        // UTF-8.
        return !QString::fromUtf8(bytes).contains(QChar(0x9B));
    };

    const QByteArray text = run({});
    // Percent-encoding makes the failure message show the raw bytes readably.
    QVERIFY2(onlyLineEnds(text), text.toPercentEncoding().constData());
    QVERIFY2(QString::fromUtf8(text).contains(shownNas), text.constData());
    QVERIFY2(QString::fromUtf8(text).contains(shownBox), text.constData());

    const QByteArray csv = run({"--format", "csv"});
    QVERIFY2(onlyLineEnds(csv), csv.toPercentEncoding().constData());
    // Both the name and stored_name columns hold the shown form, hence %1 twice.
    QVERIFY2(QString::fromUtf8(csv).contains(QStringLiteral(",%1,%1,").arg(shownNas)), csv.constData());
    QVERIFY2(QString::fromUtf8(csv).contains(QStringLiteral(",%1,%1,").arg(shownBox)), csv.constData());

    // JSON escapes control characters itself, so the parsed names equal the file's bytes exactly.
    const QJsonArray hosts = QJsonDocument::fromJson(run({"--format", "json"})).object().value("hosts").toArray();
    QCOMPARE(hosts.size(), 2);
    QCOMPARE(hosts[0].toObject().value("name").toString(),
             QStringLiteral("nas\x1B]52;c;ZWNobyBoaQ==\x07 [HTTP]"));
    QCOMPARE(hosts[1].toObject().value("stored_name").toString(),
             QString::fromUtf8("\x1B[2J\x1B[1;1Hbox\xC2\x9B\x7F"));
}

// A multicast, broadcast or reserved address is no host: refused (exit 2)
// before anything is sent, whatever the computer's own addresses.
void TstConsoleOptions::nonHostTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("refused"); // empty: a host address
    QTest::newRow("multicast") << "224.0.0.1" << "224.0.0.1";
    // For a range, the start address is reported when it is no host.
    QTest::newRow("multicast range") << "239.255.255.1-20" << "239.255.255.1";
    // Each list item is checked; the unicast first item passes.
    QTest::newRow("a list with one") << "192.168.1.5,224.0.0.251" << "224.0.0.251";
    QTest::newRow("reserved") << "240.0.0.1" << "240.0.0.1";
    // Not only the last address: every address from 240 up is refused, as the row before shows
    // too.
    QTest::newRow("broadcast class") << "255.255.255.254" << "255.255.255.254";
    QTest::newRow("this network") << "0.1.2.3" << "0.1.2.3";
    QTest::newRow("unicast") << "192.168.1.5" << "";
    QTest::newRow("unicast range") << "10.0.0.1-9" << "";
    // The highest unicast block, just below multicast, passes.
    QTest::newRow("the last unicast block") << "223.255.255.1" << "";
    // Short forms are completed from the local address given to ParseScanInput.
    QTest::newRow("short forms") << "100-154" << "";
    // An empty target means the local /24.
    QTest::newRow("the whole /24") << "" << "";
    // For a network, its first host address is reported, not the network's own.
    QTest::newRow("multicast network") << "239.1.0.0/16" << "239.1.0.1";
    // With a host start, the range's end is reported, not the first multicast address inside it.
    QTest::newRow("range across octets into multicast") << "223.255.255.0-224.0.0.5" << "224.0.0.5";
    QTest::newRow("unicast network") << "10.1.0.0/20" << "";
}

void TstConsoleOptions::nonHostTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, refused);
    TScanInput in;
    // The local address lets short forms and the empty target resolve to full addresses.
    ParseScanInput(target, in, QStringLiteral("192.168.1.20"));
    // Every row must parse, so a refusal comes from the host check and not from syntax.
    QVERIFY(in.ipScanMode != ipsInvalid);
    QCOMPARE(NonHostTargetAddress(in), refused);
    if (refused.isEmpty())
        return;
    // The program itself, in this namespace of loopback alone.
    QProcess p;
    // Only refused rows start the program. The refusal must come before the program looks for a
    // local address, or it would exit 1 instead of 2.
    p.start(Program(), {"--scan", target, "--preset", "turbo"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Not a host address: ") + refused), qPrintable(err));
}

// A file no scan wrote (millions of tiny rows, one huge line) is refused
// whole in every format: exit 1, the file and the reason on standard error,
// nothing on standard output.
void TstConsoleOptions::loadRefusesWhatNoScanWrote_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("reason");
    // 262145 rows is one more than the limit in the message. The fields are empty, so the file
    // stays small.
    const QByteArray rows = QByteArray("\t\t\t\t\r\n").repeated(262145);
    // One 4 MiB name is far beyond the 4096-character line limit.
    const QByteArray line = "10.0.0.1\t" + QByteArray(4 * 1024 * 1024, 'x') + "\tFalse\t\tFalse\r\n";
    // Every format gets both files, so each output path is shown to refuse them.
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
    // The message joins the quoted path and the reason, as for a missing file in exitCodes.
    QVERIFY2(err.contains(QStringLiteral("Cannot open file \"%1\". %2").arg(scd, reason)), qPrintable(err));
    // A refused file prints no partial document or table.
    QVERIFY(p.readAllStandardOutput().isEmpty());
}


// --label and --devices on loopback's network (the unit tests' namespace has
// no other): a label kept for a device not seen yet, listed for scripts; a
// store that cannot be made is told with its path and fails the listing.
void TstConsoleOptions::labelsAndDevices()
{
    QTemporaryDir dir;
    // The mem folder does not exist yet. The label run must create it, since the listing later
    // reads the label back.
    const QString db = dir.filePath(QStringLiteral("mem/devices.sqlite"));
    const QString program = Program();
    QProcess p;
    // The apostrophe and quotes in the label test the quoting in JSON and CSV. --interface picks
    // loopback's network as the key.
    p.start(program, {"--label", "127.0.0.5", "Lab's \"box\"", "--interface", "127.0.0.1", "--db", db});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.readAllStandardError(), QByteArray());
    QCOMPARE(p.exitCode(), 0);
    // Neither the group nor others may read the store.
    QCOMPARE(QFileInfo(db).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    p.start(program, {"--devices", "--interface", "127.0.0.1", "--db", db, "--format", "json"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // Devices are kept per /24 network of the interface.
    QCOMPARE(doc.value("network").toObject().value("prefix").toString(), QStringLiteral("127.0.0.0/24"));
    const QJsonArray devices = doc.value("devices").toArray();
    QCOMPARE(devices.size(), 1);
    const QJsonObject d = devices[0].toObject();
    QCOMPARE(d.value("label").toString(), QStringLiteral("Lab's \"box\""));
    QCOMPARE(d.value("last_address").toString(), QStringLiteral("127.0.0.5"));
    // A label set before any scan makes a row with no MAC, no first sighting and no runs.
    QVERIFY(d.value("mac").isNull());
    QVERIFY(d.value("first_seen").isNull());
    QCOMPARE(d.value("runs_seen").toInt(), 0);

    p.start(program, {"--devices", "--interface", "127.0.0.1", "--db", db, "--format", "csv"});
    QVERIFY(p.waitForFinished(10000));
    // Missing values give empty fields. The label is quoted because it holds quotes, which are
    // doubled.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
             QStringLiteral("mac,label,first_seen,last_seen,last_address,last_name,runs_seen\r\n"
                            ",\"Lab's \"\"box\"\"\",,,127.0.0.5,,0\r\n"));

    // Cleared before it was ever seen: nothing is left of it.
    p.start(program, {"--label", "127.0.0.5", "", "--interface", "127.0.0.1", "--db", db});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    // With its only label cleared, the device row is gone and the text listing prints just its
    // count line.
    p.start(program, {"--devices", "--interface", "127.0.0.1", "--db", db});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("Known devices of 127.0.0.0/24: 0\n"));

    // A plain file where the store's folder should be makes the store impossible to create.
    QVERIFY(WriteFile(dir.filePath("plain"), "x"));
    const QString bad = dir.filePath("plain/devices.sqlite");
    p.start(program, {"--devices", "--interface", "127.0.0.1", "--db", bad});
    QVERIFY(p.waitForFinished(10000));
    // A store that cannot be made fails the listing with exit 1.
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(bad), qPrintable(err));
    // Nothing is printed, so a script never reads a partial listing.
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
}

QTEST_GUILESS_MAIN(TstConsoleOptions)
#include "tst_console_options.moc"
