/*
 * Checks ShellOpen::OpenUrl against fake xdg-open and xdg-mime shell scripts. The scripts are
 * written into a temporary folder that init makes the whole PATH. The fake xdg-open writes its
 * first argument to a file named opened, which Opened waits for and reads back. The fake xdg-mime
 * prints the handler a row asks for. cleanup puts PATH and BROWSER back as they were.
 */
#include "platform/shell_open.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Opening pages and folders on a desktop made of fake programs: the search
// path holds only what each case installs, so nothing real is started.
class TstShellOpen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void answers_data();
    void answers();

private:
    void Install(const QString &name, const QString &script);
    QString Opened() const;

    std::unique_ptr<QTemporaryDir> m_bin;
    QByteArray m_path;
    QByteArray m_browser;
};

void TstShellOpen::init()
{
    m_path = qgetenv("PATH");
    // BROWSER is saved and then unset, so a value from the outer environment cannot decide the
    // browser check.
    m_browser = qgetenv("BROWSER");
    m_bin = std::make_unique<QTemporaryDir>();
    QVERIFY(m_bin->isValid());
    qputenv("PATH", QFile::encodeName(m_bin->path()));
    qunsetenv("BROWSER");
}

void TstShellOpen::cleanup()
{
    qputenv("PATH", m_path);
    // A null saved value means BROWSER was not set before, so it is removed rather than set to an
    // empty string.
    if (m_browser.isNull())
        qunsetenv("BROWSER");
    else
        qputenv("BROWSER", m_browser);
}

void TstShellOpen::Install(const QString &name, const QString &script)
{
    QFile f(m_bin->filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + script + "\n").toUtf8());
    f.close();
    // The owner's execute bit is needed for the scripts to be found and run through PATH.
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QString TstShellOpen::Opened() const
{
    // The opener runs detached; give it a moment to write down its argument.
    QFile f(m_bin->filePath(QStringLiteral("opened")));
    // Waiting for a non-empty file avoids reading between the file's creation and the write of the
    // argument. After five seconds the result is empty, and the comparison fails.
    if (!QTest::qWaitFor([&f] { return f.exists() && f.size() > 0; }, 5000) || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

void TstShellOpen::answers_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opener");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("browserVariable");
    QTest::addColumn<QString>("errorPart"); // empty: opened
    QTest::newRow("no opener installed") << "http://192.168.1.20/" << false << "" << "" << "xdg-open";
    // xdg-open exists, but the fake xdg-mime prints nothing and BROWSER is unset, so a web page
    // has no way to open.
    QTest::newRow("no browser") << "http://192.168.1.20/" << true << "" << "" << "no web browser";
    QTest::newRow("default browser") << "http://192.168.1.20:8123/" << true << "firefox.desktop" << "" << "";
    QTest::newRow("BROWSER set") << "http://192.168.1.20/" << true << "" << "lynx" << "";
    QTest::newRow("a folder needs no browser") << "file:///tmp" << true << "" << "" << "";
}

void TstShellOpen::answers()
{
    QFETCH(QString, url);
    QFETCH(bool, opener);
    QFETCH(QString, handler);
    QFETCH(QString, browserVariable);
    QFETCH(QString, errorPart);
    if (opener)
        Install("xdg-open", "echo \"$1\" > '" + m_bin->filePath("opened") + "'");
    // With no handler, the fake xdg-mime exits successfully with no output, which means no default
    // browser.
    Install("xdg-mime", handler.isEmpty() ? QStringLiteral("exit 0") : "echo " + handler);
    if (!browserVariable.isEmpty())
        qputenv("BROWSER", browserVariable.toUtf8());

    QString error;
    const bool opened = ShellOpen::OpenUrl(QUrl(url), &error);
    // A row with an empty errorPart expects success; otherwise the error must contain that part
    // and the URL.
    QCOMPARE(opened, errorPart.isEmpty());
    if (opened) {
        QVERIFY(error.isEmpty());
        QCOMPARE(Opened(), url);
    } else {
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        QVERIFY(error.contains(url)); // says what could not be opened
    }
}

QTEST_GUILESS_MAIN(TstShellOpen)
#include "tst_shell_open.moc"
