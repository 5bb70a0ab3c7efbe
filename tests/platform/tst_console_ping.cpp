/*
 * Tests how a ping is started in a terminal window. BuildCommand picks a terminal from the
 * TERMINAL value or from a list of known ones, using a lookup passed in by the caller. It returns
 * the program and an argument list whose flags differ per terminal. Start refuses anything but a
 * dotted quad. When it does start a terminal, it hands over its arguments as a list, which a
 * script in place of the terminal records one per line.
 */
#include "platform/console_ping.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestConsolePing : public QObject {
    Q_OBJECT
private slots:
    void buildCommand_data();
    void buildCommand();
    void refusesAnythingButADottedQuad_data();
    void refusesAnythingButADottedQuad();
    void startsTheTerminalWithAnArgumentList();
};

void TestConsolePing::buildCommand_data()
{
    QTest::addColumn<QString>("terminalEnv");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    const QString t = ConsolePing::WindowTitle();
    // Every terminal row ends with this; only the title and the flag before it vary.
    const QStringList ping{"ping", "-4", "198.18.0.20"};

    // A TERMINAL value that is found wins even when another terminal is installed.
    QTest::newRow("TERMINAL wins") << "kitty" << QStringList{"kitty", "xterm"} << "/bin/kitty"
                                   << (QStringList{"--title", t} + ping);
    // A TERMINAL that is not found is ignored, and a known terminal is used instead.
    QTest::newRow("TERMINAL missing, alternative used")
        << "nosuchterm" << QStringList{"x-terminal-emulator"} << "/bin/x-terminal-emulator"
        << (QStringList{"-T", t, "-e"} + ping);
    QTest::newRow("gnome-terminal") << "" << QStringList{"gnome-terminal"}
                                    << "/bin/gnome-terminal"
                                    << (QStringList{"--title=" + t, "--"} + ping);
    // With TERMINAL empty and two known terminals installed, BuildCommand's own order decides;
    // this row fixes which of the two it prefers.
    QTest::newRow("xfce4-terminal") << "" << QStringList{"xfce4-terminal", "xterm"}
                                    << "/bin/xfce4-terminal"
                                    << (QStringList{"-T", t, "-x"} + ping);
    QTest::newRow("unknown TERMINAL gets -e") << "myterm" << QStringList{"myterm"}
                                              << "/bin/myterm"
                                              << (QStringList{"-T", t, "-e"} + ping);
    // No terminal found: empty program and empty arguments.
    QTest::newRow("none installed") << "" << QStringList{} << "" << QStringList{};
}

void TestConsolePing::buildCommand()
{
    QFETCH(QString, terminalEnv);
    QFETCH(QStringList, installed);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    // Takes the place of a path search: installed names resolve under /bin, every other name to an
    // empty string.
    const auto find = [&](const QString &name) {
        return installed.contains(name) ? "/bin/" + name : QString();
    };
    const ConsolePing::TTerminalCommand cmd =
        ConsolePing::BuildCommand("198.18.0.20", terminalEnv, find);
    QCOMPARE(cmd.program, program);
    QCOMPARE(cmd.arguments, arguments);
}

void TestConsolePing::refusesAnythingButADottedQuad_data()
{
    QTest::addColumn<QString>("ip");
    QTest::newRow("empty") << "";
    QTest::newRow("octet too big") << "192.168.1.300";
    QTest::newRow("shell text") << "127.0.0.1; touch /tmp/x";
    QTest::newRow("host name") << "nas";
}

void TestConsolePing::refusesAnythingButADottedQuad()
{
    QFETCH(QString, ip);
    // TERMINAL names a program that exists, so a refusal cannot come from a missing terminal.
    qputenv("TERMINAL", "/bin/true");
    QVERIFY(!ConsolePing::Start(ip));
}

// A stand-in terminal records its arguments instead of opening a window.
void TestConsolePing::startsTheTerminalWithAnArgumentList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString record = dir.filePath("args");
    const QString standIn = dir.filePath("standin-term");
    QFile script(standIn);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes each argument on its own line to the record file, so an argument with
    // blanks stays one line and any split would show.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                     .arg(record)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // An unknown terminal name, so the -T and -e form is expected.
    qputenv("TERMINAL", standIn.toUtf8());
    QVERIFY(ConsolePing::Start("127.0.0.1"));

    // The script may finish after Start returns, so the record is polled for up to 5 s until it
    // has content.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record) && QFileInfo(record).size() > 0, 5000);
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(args, (QStringList{"-T", ConsolePing::WindowTitle(), "-e", "ping", "-4", "127.0.0.1"}));
}

QTEST_GUILESS_MAIN(TestConsolePing)
#include "tst_console_ping.moc"
