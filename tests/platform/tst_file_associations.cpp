/*
 * Tests how the program registers as handler of its report and scan-data file types under the
 * freedesktop rules. Each test works in data and config folders inside its own fresh temporary
 * folder. Register writes a desktop entry, a MIME package, icons and a default-application line,
 * and IsAssociated checks them for a given executable path. RegisterWhenMissing registers only
 * when that check fails. Where desktop-file-validate, gio and update-mime-database are installed,
 * the desktop's own tools also start the program and type its files; otherwise those tests skip.
 */
#include "platform/file_associations.h"

#include "reports/html_report.h"
#include "reports/scan_data_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace FileAssociations;

// The freedesktop records that make the program the handler of its two
// file types, in folders of the test's own.
class TstFileAssociations : public QObject {
    Q_OBJECT
private slots:
    void init();
    void registerSwitch_data();
    void registerSwitch();
    void missingThenRegistered();
    void movedExecutableRegistersAgain();
    void otherDefaultIsNotOurs();
    void installedRecordsCount();
    void startupCheck();
    void userChoicesKept();
    void desktopEntryIsValid();
    void desktopEntryStartsAnyPath_data();
    void desktopEntryStartsAnyPath();
    void iconsInstalled();
    void filesAreTypedOurs();

private:
    void Put(const QString &path, const QString &text);
    QString Read(const QString &path);

    // Recreated by init before every test function, so no test sees another's records.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the user's data and config folders and the system data folders, all pointed inside
    // m_dir by init.
    TPlaces m_places;
    // A path with a blank, so the Exec line must quote it.
    const QString m_exe = QStringLiteral("/opt/Do VE/bin/dovevezover");
};

void TstFileAssociations::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_places.DataHome = m_dir->filePath(QStringLiteral("data"));
    m_places.ConfigHome = m_dir->filePath(QStringLiteral("config"));
    m_places.DataDirs = {m_dir->filePath(QStringLiteral("system"))};
}

void TstFileAssociations::Put(const QString &path, const QString &text)
{
    // Parent folders are made first, since records go into nested folders that may not exist yet.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString TstFileAssociations::Read(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, so checks on its text fail instead of stopping
    // the test.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void TstFileAssociations::registerSwitch_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("isSwitch");
    // A single dash or slash, in any letter case; the word itself must match exactly.
    QTest::newRow("-register") << "-register" << true;
    QTest::newRow("/REGISTER") << "/REGISTER" << true;
    QTest::newRow("-Register") << "-Register" << true;
    // The double-dash form belongs to the elevated restart and is not this switch.
    QTest::newRow("--register is the elevated restart's") << "--register" << false;
    QTest::newRow("no dash") << "register" << false;
    QTest::newRow("longer") << "-registered" << false;
    QTest::newRow("a file") << "/home/x/register" << false;
}

void TstFileAssociations::registerSwitch()
{
    QFETCH(QString, argument);
    QFETCH(bool, isSwitch);
    QCOMPARE(IsRegisterSwitch(argument), isSwitch);
}

void TstFileAssociations::missingThenRegistered()
{
    QVERIFY(!IsAssociated(ReportType(), m_exe, m_places));
    QVERIFY(!IsAssociated(ScanDataType(), m_exe, m_places));
    QVERIFY(Register(ReportType(), m_exe, m_places));
    QVERIFY(IsAssociated(ReportType(), m_exe, m_places));
    QVERIFY(Register(ScanDataType(), m_exe, m_places));
    QVERIFY(IsAssociated(ScanDataType(), m_exe, m_places));

    const QString entry = Read(m_places.DataHome + "/applications/dovevezover.desktop");
    // The path is quoted because of its blank, and %f hands over the file.
    QVERIFY(entry.contains("\nExec=\"/opt/Do VE/bin/dovevezover\" %f\n"));
    QVERIFY(entry.contains("\nMimeType=application/x-dovevezover.htmx;application/x-dovevezover.scd;\n"));
    const QString package = Read(m_places.DataHome + "/mime/packages/dovevezover.xml");
    QVERIFY(package.contains("<comment>ZT IP Report File</comment>"));
    QVERIFY(package.contains("<glob pattern=\"*.scd\"/>"));
    const QString choices = Read(m_places.ConfigHome + "/mimeapps.list");
    // The choices file is written with its group header first.
    QVERIFY(choices.startsWith("[Default Applications]\n"));
    QVERIFY(choices.contains("\napplication/x-dovevezover.htmx=dovevezover.desktop;\n"));
    QVERIFY(choices.contains("\napplication/x-dovevezover.scd=dovevezover.desktop;\n"));
}

void TstFileAssociations::movedExecutableRegistersAgain()
{
    QVERIFY(Register(ReportType(), m_exe, m_places));
    const QString moved = QStringLiteral("/home/ala/bin/dovevezover");
    // The association is tied to the executable path, so a moved program counts as unregistered
    // until it registers again.
    QVERIFY(!IsAssociated(ReportType(), moved, m_places));
    QVERIFY(Register(ReportType(), moved, m_places));
    QVERIFY(IsAssociated(ReportType(), moved, m_places));
    // Registering the new path replaces the old one instead of adding to it.
    QVERIFY(!IsAssociated(ReportType(), m_exe, m_places));
}

void TstFileAssociations::otherDefaultIsNotOurs()
{
    QVERIFY(Register(ReportType(), m_exe, m_places));
    Put(m_places.ConfigHome + "/mimeapps.list",
        "[Default Applications]\napplication/x-dovevezover.htmx=firefox.desktop;dovevezover.desktop;\n");
    QVERIFY(!IsAssociated(ReportType(), m_exe, m_places));
}

void TstFileAssociations::installedRecordsCount()
{
    // What a package installs: the same records under the system's folders.
    const QString system = m_places.DataDirs.first();
    // Records in a system data folder count, as the user's do.
    Put(system + "/mime/packages/dovevezover.xml", MimePackage());
    Put(system + "/applications/dovevezover.desktop", DesktopEntry(m_exe));
    QVERIFY(!IsAssociated(ReportType(), m_exe, m_places)); // no icon yet
    Put(system + "/icons/hicolor/48x48/apps/dovevezover.png", QStringLiteral("png"));
    QVERIFY(IsAssociated(ReportType(), m_exe, m_places));
    QVERIFY(IsAssociated(ScanDataType(), m_exe, m_places));
    // The check at start writes nothing of the user's.
    QVERIFY(!RegisterWhenMissing(m_exe, m_places));
    QVERIFY(!QFileInfo::exists(m_places.DataHome));
    QVERIFY(!QFileInfo::exists(m_places.ConfigHome + "/mimeapps.list"));
}

void TstFileAssociations::startupCheck()
{
    // Missing: both types registered; present: left alone; moved: again.
    QVERIFY(RegisterWhenMissing(m_exe, m_places));
    QVERIFY(IsAssociated(ReportType(), m_exe, m_places));
    QVERIFY(IsAssociated(ScanDataType(), m_exe, m_places));
    const QString entry = m_places.DataHome + "/applications/dovevezover.desktop";
    // The entry's modification time, to prove the next call does not rewrite it.
    const QDateTime written = QFileInfo(entry).lastModified();
    QVERIFY(!RegisterWhenMissing(m_exe, m_places));
    QCOMPARE(QFileInfo(entry).lastModified(), written);
    const QString moved = QStringLiteral("/opt/dovevezover/bin/dovevezover");
    // A new executable path fails the check, so registration runs again and returns true.
    QVERIFY(RegisterWhenMissing(moved, m_places));
    QVERIFY(IsAssociated(ScanDataType(), moved, m_places));
}

void TstFileAssociations::userChoicesKept()
{
    Put(m_places.ConfigHome + "/mimeapps.list",
        "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
        "text/html=firefox.desktop;\napplication/x-dovevezover.scd=old.desktop;\n");
    QVERIFY(Register(ScanDataType(), m_exe, m_places));
    QVERIFY(Register(ReportType(), m_exe, m_places));
    const QString choices = Read(m_places.ConfigHome + "/mimeapps.list");
    QVERIFY(choices.contains("text/plain=gedit.desktop;"));
    QVERIFY(choices.contains("text/html=firefox.desktop;"));
    QVERIFY(!choices.contains("old.desktop"));
    // Exactly one default line for the scan type.
    QCOMPARE(choices.count("application/x-dovevezover.scd="), 1);
    QVERIFY(IsAssociated(ScanDataType(), m_exe, m_places));
    QVERIFY(IsAssociated(ReportType(), m_exe, m_places));
}

void TstFileAssociations::desktopEntryIsValid()
{
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    const QString path = m_dir->filePath(QStringLiteral("dovevezover.desktop"));
    Put(path, DesktopEntry(m_exe));
    QProcess p;
    p.start(validate, {path});
    QVERIFY(p.waitForFinished(10000));
    // The validator's report is shown when it fails.
    QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
}

void TstFileAssociations::desktopEntryStartsAnyPath_data()
{
    QTest::addColumn<QString>("folder");
    // Folder names with characters the Exec key must escape or quote: blanks, percent signs that
    // look like field codes, quotes, dollar, backquote and backslash.
    QTest::newRow("blank") << "Do VE";
    QTest::newRow("percent") << "100% sure %f %%";
    QTest::newRow("quote, dollar, backquote") << "a \"q\" $HOME `id`";
    QTest::newRow("backslash") << "back\\slash \\\"";
    QTest::newRow("all of them") << "%u \\ \" $x `y` 50%";
}

// The entry, read by the desktop's own tools, starts the very program with
// the file, whatever its folder is called.
void TstFileAssociations::desktopEntryStartsAnyPath()
{
    QFETCH(QString, folder);
    const QString exe = m_dir->filePath(folder + QStringLiteral("/dovevezover"));
    const QString argsFile = m_dir->filePath(QStringLiteral("args.txt"));
    // The script prints its own path and its arguments to a temporary file and renames it into
    // place, so the file appears only once complete; the test waits on its existence.
    Put(exe, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$VV_ARGS_FILE.tmp\" && mv \"$VV_ARGS_FILE.tmp\" \"$VV_ARGS_FILE\"\n"));
    QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString entry = m_dir->filePath(QStringLiteral("dovevezover.desktop"));
    Put(entry, DesktopEntry(exe));

    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validate.isEmpty()) {
        QProcess p;
        p.start(validate, {entry});
        QVERIFY(p.waitForFinished(10000));
        // Stricter than desktopEntryIsValid: any output from the validator, warnings included,
        // fails.
        QVERIFY2(p.exitCode() == 0 && p.readAllStandardOutput().isEmpty(), qPrintable(Read(entry)));
    }
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        QSKIP("gio is not installed");
    // The file name carries a percent sign too, and must still arrive as one argument.
    const QString file = m_dir->filePath(QStringLiteral("scan 1%.scd"));
    Put(file, QString());
    QProcess launch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // gio launch starts the script, not this test, so the script learns where to write from its
    // environment.
    env.insert(QStringLiteral("VV_ARGS_FILE"), argsFile);
    launch.setProcessEnvironment(env);
    launch.start(gio, {QStringLiteral("launch"), entry, file});
    QVERIFY(launch.waitForFinished(10000));
    QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(argsFile); }, 5000), qPrintable(Read(entry)));
    // $0 equal to exe shows that the very program started; the file arrives as one unchanged
    // argument.
    QCOMPARE(Read(argsFile), exe + u'\n' + file + u'\n');
}

void TstFileAssociations::iconsInstalled()
{
    // In the package, each glob is followed directly by the icon element.
    QVERIFY(MimePackage().contains("<glob pattern=\"*.htmx\"/>\n    <icon name=\"dovevezover\"/>"));
    QVERIFY(MimePackage().contains("<glob pattern=\"*.scd\"/>\n    <icon name=\"dovevezover\"/>"));
    QVERIFY(RegisterWhenMissing(m_exe, m_places));
    // One PNG per size, eight sizes, each file starting with the PNG signature.
    for (int size : {16, 24, 32, 48, 64, 72, 128, 256}) {
        QFile icon(m_places.DataHome + QStringLiteral("/icons/hicolor/%1x%1/apps/dovevezover.png").arg(size));
        QVERIFY2(icon.open(QIODevice::ReadOnly), qPrintable(icon.fileName()));
        QVERIFY(icon.read(8) == QByteArray("\x89PNG\r\n\x1a\n"));
    }
    // Records of an older registration (without the icon) are written again.
    QFile::remove(m_places.DataHome + QStringLiteral("/icons/hicolor/48x48/apps/dovevezover.png"));
    // A missing icon size fails the check, so the start check writes the records again.
    QVERIFY(!IsAssociated(ReportType(), m_exe, m_places));
    QVERIFY(RegisterWhenMissing(m_exe, m_places));
    QVERIFY(IsAssociated(ReportType(), m_exe, m_places));
    // A package without the icon lines also fails the check.
    Put(m_places.DataHome + "/mime/packages/dovevezover.xml",
        QString(MimePackage()).remove(QStringLiteral("    <icon name=\"dovevezover\"/>\n")));
    QVERIFY(!IsAssociated(ScanDataType(), m_exe, m_places));
}

// What the desktop (GIO) makes of the files the program writes, an empty
// table among them (GIO calls every empty file text), and the icon it shows.
void TstFileAssociations::filesAreTypedOurs()
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        QSKIP("gio or update-mime-database is not installed");
    QVERIFY(Register(ReportType(), m_exe, m_places));
    QVERIFY(Register(ScanDataType(), m_exe, m_places));
    // A table with no rows, which must still be typed as scan data.
    const QString empty = m_dir->filePath(QStringLiteral("empty.scd"));
    QVERIFY(SaveScanData(empty, {}));
    const QString rows = m_dir->filePath(QStringLiteral("rows.scd"));
    // One host row built from tab-separated fields.
    QVERIFY(SaveScanData(rows, {THostRow(QStringLiteral("192.168.1.20\tnas\tFalse\t\tFalse"))}));
    const QString report = m_dir->filePath(QStringLiteral("report.htmx"));
    QVERIFY(WriteHtmlReport(report, THtmlReportData()));
    for (const auto &[path, type] : {std::pair{empty, ScanDataType().MimeType},
                                     std::pair{rows, ScanDataType().MimeType},
                                     std::pair{report, ReportType().MimeType}}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points gio at the test's data home, so it sees the package registered there.
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_places.DataHome);
        p.setProcessEnvironment(env);
        p.start(gio, {QStringLiteral("info"), QStringLiteral("-a"),
                      QStringLiteral("standard::content-type,standard::icon"), path});
        QVERIFY(p.waitForFinished(10000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("standard::content-type: ") + QLatin1String(type)), qPrintable(out));
        // The icon must be the program's own name as a whole item, followed by a comma, a line end
        // or the end of the output.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("standard::icon: dovevezover(,|\n|$)"))),
                 qPrintable(out));
    }
}

QTEST_GUILESS_MAIN(TstFileAssociations)
#include "tst_file_associations.moc"
