// "..." of the viewer: the report's file shown in the file manager over
// D-Bus, or its folder opened where no file manager answers. A bus of the
// test's own (dbus-daemon) stands in for the desktop's session bus.
#include "reports/ui/file_manager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// The desktop's file manager as FileManager1 describes it.
class TFakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Every URI received, in order of arrival.
    QStringList Shown;
public slots:
    // Exported over D-Bus by ExportAllSlots. The startup id is ignored.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        Shown << uris;
    }
};

class TstFileManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileManagerShowsTheFile_data();
    void fileManagerShowsTheFile();
    void withoutOneTheFolderOpens();

private:
    QString Opened() const;
    // A private dbus-daemon that runs for all cases and is stopped in cleanupTestCase.
    QProcess m_bus;
    QTemporaryDir m_dir;
    QString m_file;
};

void TstFileManager::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    // --print-address=1 writes the bus address to standard output, which is read below as one
    // line.
    m_bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted(5000));
    // Waits for a complete line, so readLine does not return a partial address.
    QVERIFY(QTest::qWaitFor([this] { return m_bus.canReadLine(); }, 5000));
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Before anything asks for the session bus, which is then this one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY(QDBusConnection::sessionBus().isConnected());

    // The name has a space, so the URI must be percent-encoded, as checked with FullyEncoded.
    m_file = m_dir.filePath(QStringLiteral("Raport sieci.htmx"));
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QFile opener(m_dir.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // The xdg-open script writes its first argument into "opened", which Opened() reads.
    opener.write(("#!/bin/sh\necho \"$1\" > '" + m_dir.filePath(QStringLiteral("opened")) + "'\n").toUtf8());
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The temporary folder comes first in PATH, so this xdg-open is found before any system one.
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ":/usr/bin:/bin");
}

void TstFileManager::cleanupTestCase()
{
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        // Killed only if the daemon has not ended within 3 s after the polite request.
        if (!m_bus.waitForFinished(3000))
            m_bus.kill();
        m_bus.waitForFinished(3000);
    }
}

QString TstFileManager::Opened() const
{
    QFile f(m_dir.filePath(QStringLiteral("opened")));
    // Waits up to 8 s for a non-empty file, because the script runs on its own. Returns an empty
    // string on timeout or if the file cannot be read.
    if (!QTest::qWaitFor([&f] { return f.exists() && f.size() > 0; }, 8000) || !f.open(QIODevice::ReadOnly))
        return {};
    // trimmed() drops the newline that echo adds.
    return QString::fromUtf8(f.readAll()).trimmed();
}

void TstFileManager::fileManagerShowsTheFile_data()
{
    QTest::addColumn<bool>("relative");
    QTest::newRow("absolute path") << false;
    // A report opened as "dovevezover scan1.htmx": the file manager, with a
    // working folder of its own, still gets the whole path.
    QTest::newRow("relative path") << true;
}

void TstFileManager::fileManagerShowsTheFile()
{
    QFETCH(bool, relative);
    const QString cwd = QDir::currentPath();
    // Restores the working folder on every way out, including a failed QVERIFY that returns early.
    const auto back = qScopeGuard([&cwd] { QDir::setCurrent(cwd); });
    QString given = m_file;
    if (relative) {
        QVERIFY(QDir::setCurrent(m_dir.path()));
        given = QFileInfo(m_file).fileName();
    }
    // A second named connection owns the service, so the code under test sees it on its own
    // session bus connection.
    QDBusConnection desktop = QDBusConnection::connectToBus(
        qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("file-manager"));
    TFakeFileManager manager;
    QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    // Gone again whatever the outcome, for the case without one.
    const auto gone = qScopeGuard([&desktop] {
        desktop.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        desktop.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    });

    QStringList failures;
    ShowInFileManager(given, [&failures](const QString &e) { failures << e; });
    QVERIFY(QTest::qWaitFor([&] { return !manager.Shown.isEmpty(); }, 5000));
    // Even for a bare name, exactly one absolute, fully encoded file URL arrives.
    QCOMPARE(manager.Shown, QStringList{QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded)});
    // Gives a late failure or a fallback to xdg-open time to show up.
    QTest::qWait(200);
    QVERIFY(failures.isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("opened"))));
}

void TstFileManager::withoutOneTheFolderOpens()
{
    // Depends on the previous case's guard having unregistered the service.
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.FileManager1")));
    QStringList failures;
    ShowInFileManager(m_file, [&failures](const QString &e) { failures << e; });
    // With no file manager, the folder is opened as a file URL in default encoding.
    QCOMPARE(Opened(), QUrl::fromLocalFile(m_dir.path()).toString());
    QVERIFY(failures.isEmpty());

    // Neither works: the reason reaches the caller.
    QFile::remove(m_dir.filePath(QStringLiteral("opened")));
    // No xdg-open can be found on this PATH.
    qputenv("PATH", "/nonexistent");
    ShowInFileManager(m_file, [&failures](const QString &e) { failures << e; });
    QVERIFY(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 8000));
    QVERIFY2(failures[0].contains(QStringLiteral("xdg-open")), qPrintable(failures[0]));
}

QTEST_MAIN(TstFileManager)
#include "tst_file_manager.moc"
