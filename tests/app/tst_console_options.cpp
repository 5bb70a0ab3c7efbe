#include "app/console_options.h"

#include <QProcess>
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
};

using TAction = TConsoleOptions::TAction;
Q_DECLARE_METATYPE(TAction)

void TstConsoleOptions::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<TAction>("action");
    QTest::addColumn<QString>("errorPart");
    const TAction scan = TAction::Scan, wake = TAction::Wake, help = TAction::Help, shares = TAction::Shares;
    QTest::newRow("help") << QStringList{"--help"} << true << help << "";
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
    QTest::newRow("shares") << QStringList{"--shares", "192.168.1.20"} << true << shares << "";
    QTest::newRow("shares, not an address") << QStringList{"--shares", "fileserver/IPC$"} << false << shares
                                            << "Invalid --shares address";
    QTest::newRow("shares with a scan option") << QStringList{"--shares", "192.168.1.20", "--full"} << false << shares
                                               << "--full goes with --scan";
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
    if (accepted)
        QCOMPARE(options.Action, action);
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
    QTest::newRow("shares, bad address") << QStringList{"--shares", "192.168.1.300"} << 2 << "Invalid --shares";
}

void TstConsoleOptions::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrPart);
    QProcess p;
    p.start(qEnvironmentVariable("VV_BINARY_DIR") + QStringLiteral("/src/dovevezover"), args);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(QString::fromUtf8(p.readAllStandardError()).contains(stderrPart), qPrintable(stderrPart));
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TstConsoleOptions)
#include "tst_console_options.moc"
