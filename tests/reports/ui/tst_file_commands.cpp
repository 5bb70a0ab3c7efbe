// The window's file commands: scan data and reports saved from the log's
// menu, loaded and opened with the main window's buttons, and the files the
// program was started with.
#include "app/ui/main_window.h"
#include "widgets/message_boxes.h"
#include "base/text_file.h"
#include "platform/settings_store.h"
#include "platform/temp_dir.h"
#include "reports/scan_data_file.h"
#include "reports/show_report.h"
#include "widgets/file_dialog.h"
#include "reports/ui/report_files.h"
#include "reports/ui/report_viewer.h"
#include "reports/ui/scan_data_files.h"
#include "results/ui/host_actions.h"
#include "scan/ui/log_controller.h"
#include "support/fake_opener.h"
#include "support/file_and_rows.h"
#include "support/find_widget.h"
#include "support/loopback_interface.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QStringList kRows{
    "198.18.0.1\tgateway [HTTP]\tFalse\tE8:9C:25:00:00:01\tFalse\tASUSTek COMPUTER INC. Router, laptop",
    "198.18.0.20\tnas\tFalse\t\tFalse",
    "198.18.0.50\thomeassistant\tTrue\tDC:A6:32:00:00:50\tFalse\t",
};

THostList Table(const QStringList &rows)
{
    THostList list;
    for (const QString &r : rows)
        list << THostRow(r, IpToHostKey(r.section(u'\t', 0, 0)));
    return list;
}

QSettings Raw()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, TSettingsStore::StoreName());
}

} // namespace

class TstFileCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveScanDataFromTheMenu();
    void cancelledDialogChangesNothing();
    void loadScanDataWithTheButton();
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void scanDataGivenAtStart();
    void saveReportFromTheMenu();
    void openReportWithTheButton();
    void reportGivenAtStart();
    void sessionEndsWhileAStartReportFails();
    void reportsGoToTheViewerOnceItRuns();

private:
    // Looks up an action by object name in the popup menu of the window's THostActions child, and
    // returns null when no action has that name.
    QAction *MenuItem(const char *name) const
    {
        return Child<THostActions>(m_form.get())->pop()->findChild<QAction *>(QString::fromLatin1(name));
    }

    // A fresh temporary folder for each case. Every file the cases write lives here, and so does
    // the "opened" file that the opener writes when it is asked to open something.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The window under test. It is built last in init, so it sees the hooks and environment
    // already in place. Cases that need other arguments or environment rebuild it.
    std::unique_ptr<TForm1> m_form;
    // Each file dialog request, in the order asked. The hook answers every one with m_answer, so
    // the empty answer left by init makes each dialog come back with no file.
    QList<TFileDialogRequest> m_dialogs;
    QString m_answer;
    // Each message box request. The hook answers Ok without showing anything, so no case waits for
    // a click.
    QList<TMessageBoxRequest> m_boxes;
    std::unique_ptr<TFakeOpener> m_opener;
};

void TstFileCommands::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("vv_tst_file_commands"));
}

// Clears settings, installs the hooks and sets the environment before constructing TForm1, so the
// window starts from a known state with every dialog and box recorded.
void TstFileCommands::init()
{
    // Removes every stored folder, so the first dialog of each case starts where a fresh install
    // would; saveScanDataFromTheMenu expects the home folder.
    Raw().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs.clear();
    m_boxes.clear();
    m_answer.clear();
    SetFileDialogHook([this](const TFileDialogRequest &r) {
        m_dialogs << r;
        return m_answer;
    });
    SetMessageBoxHook([this](const TMessageBoxRequest &r) {
        m_boxes << r;
        return QMessageBox::Ok;
    });
    // The desktop's opener writes down what it was asked to open.
    m_opener = std::make_unique<TFakeOpener>(m_dir->path(), "/usr/bin:/bin");
    // Stops the case at once if the opener could not be set up, rather than failing later on a
    // missing "opened" file.
    QVERIFY(m_opener->Ready());
    // The viewer starts with the first page it is to show; without the web
    // engine's helper program it cannot, so reports take the default browser.
    qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(m_dir->filePath(QStringLiteral("missing"))));
    // Built on the loopback interface, so a load adds no rows of its own to the host list.
    m_form = std::make_unique<TForm1>(nullptr, LoopbackInterface());
}

void TstFileCommands::cleanup()
{
    // The window is destroyed first, while the hooks and opener still exist, so any dialog or box
    // it raises on closing still reaches this test.
    m_form.reset();
    SetFileDialogHook({});
    SetMessageBoxHook({});
    m_opener.reset();
    qunsetenv("QTWEBENGINEPROCESS_PATH");
}

void TstFileCommands::saveScanDataFromTheMenu()
{
    Child<TScanSession>(&*m_form)->ReplaceHostList(Table(kRows));
    // Without an extension, the dialog's default suffix must turn this into office.scd, as checked
    // below.
    m_answer = m_dir->filePath(QStringLiteral("office")); // typed without extension
    MenuItem("SaveSCANdata1")->trigger();

    QCOMPARE(m_dialogs.size(), 1);
    QVERIFY(m_dialogs[0].Save);
    // With the settings cleared, the first save starts in the home folder, written with a trailing
    // slash.
    QCOMPARE(m_dialogs[0].Directory, QDir::homePath() + QLatin1Char('/'));
    QCOMPARE(m_dialogs[0].FileName, QStringLiteral("ScanData.scd"));
    QCOMPARE(m_dialogs[0].Filter, QStringLiteral("(Scan Data  Files *.scd) (*.scd)"));
    QCOMPARE(m_dialogs[0].DefaultSuffix, QStringLiteral("scd"));
    // The file is a UTF-8 byte order mark and then every row ending in CR LF, the last one too.
    // For three rows that is 3 bytes plus the rows' UTF-8 lengths plus 6.
    QByteArray expected("\xEF\xBB\xBF");
    for (const QString &r : kRows)
        expected += r.toUtf8() + "\r\n";
    QCOMPARE(Bytes(m_dir->filePath(QStringLiteral("office.scd"))), expected);
    QVERIFY(m_boxes.isEmpty());
    // Only a successful save stores its folder, with a trailing slash, under save_scd_file.
    QCOMPARE(TSettingsStore().ReadText(QStringLiteral("save_scd_file"), {}), m_dir->path() + QLatin1Char('/'));

    // The next save starts in that folder; one that fails says why.
    m_answer = m_dir->filePath(QStringLiteral("gone/ScanData.scd"));
    MenuItem("SaveSCANdata1")->trigger();
    // The second dialog opens in the folder remembered from the first save.
    QCOMPARE(m_dialogs[1].Directory, m_dir->path() + QLatin1Char('/'));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].Caption, QStringLiteral(" BŁĄD !"));
    // The error text must carry both the chosen path and the system's reason.
    QVERIFY2(m_boxes[0].Text.contains(m_answer) && m_boxes[0].Text.contains(QStringLiteral("No such file")),
             qPrintable(m_boxes[0].Text));
}

void TstFileCommands::cancelledDialogChangesNothing()
{
    Child<TScanSession>(&*m_form)->ReplaceHostList(Table(kRows));
    // m_answer is still empty, so each of the four commands gets no file back from its dialog.
    MenuItem("SaveSCANdata1")->trigger();
    MenuItem("SaveallasHTMLReport1")->trigger();
    W<QToolButton>(m_form.get(), "btnOpenScanData")->click();
    W<QToolButton>(m_form.get(), "btnOpenReport")->click();
    QCOMPARE(m_dialogs.size(), 4);
    QVERIFY(m_boxes.isEmpty());
    // No key was written, so a folder is remembered only once a file has been chosen.
    QCOMPARE(Raw().allKeys(), QStringList{});
    QCOMPARE(Texts(Child<TScanSession>(&*m_form)->HostList()), kRows);
    // Still set as on a fresh window: a cancelled load leaves the next scan to clear the log.
    QVERIFY(Child<TLogController>(m_form.get())->ClearLogOnNextScan);
    // No "opened" file means the opener was never asked to show anything.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("opened"))));
}

void TstFileCommands::loadScanDataWithTheButton()
{
    const QString file = m_dir->filePath(QStringLiteral("lab.scd"));
    // Written in the system encoding, without a BOM. The extra fourth row has only two fields.
    QVERIFY(WriteTextLines(file, kRows + QStringList{"198.18.0.99\thand-edited"}, TTextEncoding::System));
    // Given without an extension; the dialog's default suffix leads to lab.scd.
    m_answer = m_dir->filePath(QStringLiteral("lab"));
    W<QToolButton>(m_form.get(), "btnOpenScanData")->click();

    QCOMPARE(m_dialogs.size(), 1);
    QVERIFY(!m_dialogs[0].Save);
    QCOMPARE(m_dialogs[0].FileName, QStringLiteral("ScanData.scd"));
    QVERIFY(m_boxes.isEmpty());
    // The rows in file order (no ARP rows: nothing on loopback), the short one left out.
    QCOMPARE(Texts(Child<TScanSession>(&*m_form)->HostList()), kRows);
    const QString log = W<QTextEdit>(m_form.get(), "MemoLog")->toPlainText();
    // The trailing space after each address keeps the first one from matching as a prefix of a
    // longer address in the log.
    for (const char *ip : {"198.18.0.1 ", "198.18.0.20 ", "198.18.0.50 "})
        QVERIFY2(log.contains(QLatin1String(ip)), qPrintable(log));
    QVERIFY(!log.contains(QLatin1String("198.18.0.99")));
    // After a successful load the log holds the file's rows, and the next scan no longer clears
    // them first.
    QVERIFY(!Child<TLogController>(m_form.get())->ClearLogOnNextScan);
    QVERIFY(Child<TLogController>(m_form.get())->LogMenuAttached());
    // A successful load remembers its folder under open_scd_file, apart from the save key.
    QCOMPARE(TSettingsStore().ReadText(QStringLiteral("open_scd_file"), {}), m_dir->path() + QLatin1Char('/'));
}

void TstFileCommands::failedLoadChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: the file is not there
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.scd" << QByteArray() << "No such file";
    // More than a scan ever writes: refused before a row is made.
    QTest::newRow("too many rows") << "rows.scd" << QByteArray("\t\t\t\t\r\n").repeated(kMaxScanDataRows + 1)
                                   << QStringLiteral("It has more than %1 lines.").arg(kMaxScanDataRows);
    QTest::newRow("too long a line") << "line.scd" << QByteArray(kMaxScanDataLineChars + 1, 'x')
                                     << QStringLiteral("Line 1 is longer than %1 characters.").arg(kMaxScanDataLineChars);
}

void TstFileCommands::failedLoadChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // A list is put in place first, so the case can show that a failed load leaves it exactly as
    // it was.
    Child<TScanSession>(&*m_form)->ReplaceHostList(Table(kRows));
    auto *memo = W<QTextEdit>(m_form.get(), "MemoLog");
    // The HTML snapshot catches any change to the log, including added formatting, not only text.
    const QString before = memo->toHtml();
    m_answer = m_dir->filePath(name);
    // Only a null array skips writing. An empty but non-null array would still create an empty
    // file.
    if (!bytes.isNull()) {
        QFile f(m_answer);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    W<QToolButton>(m_form.get(), "btnOpenScanData")->click();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].Icon, QMessageBox::Critical);
    QVERIFY2(m_boxes[0].Text.contains(m_answer) && m_boxes[0].Text.contains(reason), qPrintable(m_boxes[0].Text));
    QCOMPARE(Texts(Child<TScanSession>(&*m_form)->HostList()), kRows);
    QCOMPARE(memo->toHtml(), before);
    // A failed load leaves the next scan still clearing the log.
    QVERIFY(Child<TLogController>(m_form.get())->ClearLogOnNextScan);
}

void TstFileCommands::scanDataGivenAtStart()
{
    // The window's first show starts Timer4 for a ".scd" on the command line.
    const QString given = m_dir->filePath(QStringLiteral("given.scd"));
    QVERIFY(WriteTextLines(given, kRows, TTextEncoding::Utf8Bom));
    // Rebuilt with a command line as main passes it: the program name, then the file.
    m_form.reset();
    m_form = std::make_unique<TForm1>(nullptr, LoopbackInterface(), QStringList{QStringLiteral("dovevezover"), given});
    auto *files = Child<TScanDataFiles>(m_form.get());
    m_form->show();
    // The first show starts a single-shot timer of 500 ms rather than loading at once.
    QVERIFY(files->Timer4->isActive());
    QVERIFY(files->Timer4->isSingleShot());
    QCOMPARE(files->Timer4->interval(), 500);
    // Stopped so given.scd never loads. The delay is then checked through StartLoadAtStart with
    // another file.
    files->Timer4->stop();

    // Half a second later the file's rows are drawn; the next scan still
    // clears the log first.
    const QString file = m_dir->filePath(QStringLiteral("start.scd"));
    QVERIFY(WriteTextLines(file, kRows, TTextEncoding::Utf8Bom));
    files->StartLoadAtStart(file);
    // StartLoadAtStart loads nothing right away; the rows arrive only after the delay.
    QVERIFY(Child<TScanSession>(&*m_form)->HostList().isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return Child<TScanSession>(&*m_form)->HostList().size() == 3; }, 3000));
    QCOMPARE(Texts(Child<TScanSession>(&*m_form)->HostList()), kRows);
    QVERIFY(W<QTextEdit>(m_form.get(), "MemoLog")->toPlainText().contains(QLatin1String("homeassistant")));
    // Unlike a load from the button, a start load still leaves the log to be cleared on the next
    // scan.
    QVERIFY(Child<TLogController>(m_form.get())->ClearLogOnNextScan);
    QVERIFY(m_boxes.isEmpty());
}

void TstFileCommands::saveReportFromTheMenu()
{
    Child<TScanSession>(&*m_form)->ReplaceHostList(Table(kRows));
    // With the default suffix, this becomes lan.htmx.
    m_answer = m_dir->filePath(QStringLiteral("lan"));
    MenuItem("SaveallasHTMLReport1")->trigger();

    QCOMPARE(m_dialogs.size(), 1);
    QVERIFY(m_dialogs[0].Save);
    QCOMPARE(m_dialogs[0].FileName, QStringLiteral("ZtIPscanReport.htmx"));
    QCOMPARE(m_dialogs[0].Filter, QStringLiteral("(Do VE Vezover  Files *.htmx) (*.htmx)"));
    QCOMPARE(m_dialogs[0].DefaultSuffix, QStringLiteral("htmx"));
    const QString report = m_dir->filePath(QStringLiteral("lan.htmx"));
    TTextFileContent written;
    QVERIFY(ReadTextFile(report, written));
    // ReadTextFile reports the encoding it found; a saved report carries the UTF-8 BOM.
    QCOMPARE(written.Encoding, TTextEncoding::Utf8Bom);
    QVERIFY(written.Lines.contains(QStringLiteral("<td class=\"ip\">198.18.0.50</td>")));
    QCOMPARE(TSettingsStore().ReadText(QStringLiteral("save_html_rep"), {}), m_dir->path() + QLatin1Char('/'));
    // The saved report becomes the viewer's current report even though the viewer cannot start
    // here.
    QCOMPARE(Child<TReportViewer>(m_form.get())->CurrentReportPath(), report);

    // Without the viewer the default browser shows report.html, its MAC
    // cells plain; the report keeps its links.
    const QString copy = UserTempDir() + QStringLiteral("report.html");
    QCOMPARE(m_opener->Opened(), QStringLiteral("file://") + copy);
    TTextFileContent shown;
    QVERIFY(ReadTextFile(copy, shown));
    // The copy shown in the browser is the saved lines after WithoutWakeLinks, while the saved
    // file itself keeps the wol: links checked next.
    QCOMPARE(shown.Lines, WithoutWakeLinks(written.Lines));
    QVERIFY(written.Lines.join(u'\n').contains(QLatin1String("href=\"wol:DC:A6:32:00:00:50\"")));
    QVERIFY(m_boxes.isEmpty());
}

void TstFileCommands::openReportWithTheButton()
{
    const QString report = m_dir->filePath(QStringLiteral("ZtIPscanReport.htmx"));
    QVERIFY(WriteTextLines(report, {QStringLiteral("<html><body>x</body></html>")}, TTextEncoding::Utf8Bom));
    m_answer = report;
    W<QToolButton>(m_form.get(), "btnOpenReport")->click();
    QCOMPARE(m_dialogs.size(), 1);
    QVERIFY(!m_dialogs[0].Save);
    QCOMPARE(m_dialogs[0].FileName, QStringLiteral("ZtIPscanReport.htmx"));
    // Opening an existing report also goes through the report.html copy in the user's temp folder.
    QCOMPARE(m_opener->Opened(), QStringLiteral("file://") + UserTempDir() + QStringLiteral("report.html"));
    QCOMPARE(TSettingsStore().ReadText(QStringLiteral("open_html_rep"), {}), m_dir->path() + QLatin1Char('/'));

    // A file that is not there: the reason, and nothing opened.
    QFile::remove(m_dir->filePath(QStringLiteral("opened")));
    m_answer = m_dir->filePath(QStringLiteral("gone.htmx"));
    W<QToolButton>(m_form.get(), "btnOpenReport")->click();
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes[0].Text.contains(m_answer), qPrintable(m_boxes[0].Text));
    // Gives any delayed open time to happen before the check that nothing was opened.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("opened"))));
    // Even a failed open sets the viewer's current path to the chosen file.
    QCOMPARE(Child<TReportViewer>(m_form.get())->CurrentReportPath(), m_answer);
}

void TstFileCommands::reportGivenAtStart()
{
    const QString report = m_dir->filePath(QStringLiteral("start.htmx"));
    QVERIFY(WriteTextLines(report, {QStringLiteral("<html></html>")}, TTextEncoding::Utf8Bom));
    auto *files = Child<TReportFiles>(m_form.get());
    m_form->show();
    // The window must be exposed first, or the minimized checks would prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    // Checked again when the viewer is ready: one existing ".htmx" only.
    for (const QStringList &args : {QStringList{"dovevezover"}, QStringList{"dovevezover", report, report},
                                    QStringList{"dovevezover", m_dir->filePath(QStringLiteral("none.htmx"))}}) {
        // The arguments are set directly, so one window can try several command lines in turn.
        files->StartupArguments = args;
        files->OpenStartupReport();
    }
    QVERIFY(!m_form->isMinimized());
    QVERIFY(m_boxes.isEmpty());

    files->StartupArguments = {QStringLiteral("dovevezover"), report};
    files->OpenStartupReport();
    QCOMPARE(Child<TReportViewer>(m_form.get())->CurrentReportPath(), report);
    // A report that opens at start minimizes the main window.
    QVERIFY(QTest::qWaitFor([&] { return m_form->isMinimized(); }, 2000));
    // Either the opener got a URL or the viewer made its browser, whichever this environment
    // allows.
    QVERIFY(!m_opener->Opened().isEmpty() || Child<TReportViewer>(m_form.get())->EdgeBrowserCreated());
}

// A report given at start that cannot be shown puts up the error box; a
// session end (a termination signal) then closes the box and the window, and
// the window does not come back minimized.
void TstFileCommands::sessionEndsWhileAStartReportFails()
{
    const QString report = m_dir->filePath(QStringLiteral("huge.htmx"));
    QFile huge(report);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // Resized to twice kMaxTextFileBytes without writing data, so it is over the read limit and
    // the open fails with an error box.
    QVERIFY(huge.resize(kMaxTextFileBytes * 2)); // sparse: too large to read
    huge.close();
    // The session ends while the error box is up: the hook closes the window before the box
    // returns.
    SetMessageBoxHook([this](const TMessageBoxRequest &r) {
        m_boxes << r;
        m_form->EndSessionClose();
        return QMessageBox::Ok;
    });
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    auto *files = Child<TReportFiles>(m_form.get());
    files->StartupArguments = {QStringLiteral("dovevezover"), report};
    files->OpenStartupReport();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].Caption, QStringLiteral(" BŁĄD !"));
    // Gives the close and any queued minimize time to run.
    QTest::qWait(200);
    QVERIFY(!m_form->isVisible());
    // Not minimized: the start report's minimizing must not follow after the window has closed.
    QVERIFY(!m_form->isMinimized());
}

// The web view starts with the first report, not with the window: a saved
// report goes to the viewer, and the viewer starts once.
void TstFileCommands::reportsGoToTheViewerOnceItRuns()
{
    if (!TReportViewer::Built())
        QSKIP("built without the web view");
    m_form.reset();
    // The variable is removed before the new window is built, so its viewer can start the real
    // helper program.
    qunsetenv("QTWEBENGINEPROCESS_PATH");
    m_form = std::make_unique<TForm1>(nullptr, LoopbackInterface());
    auto *viewer = Child<TReportViewer>(m_form.get());
    QSignalSpy created(viewer, &TReportViewer::creationCompleted);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // A while after the window shows, no viewer exists: it is not created with the window.
    QTest::qWait(300);
    QCOMPARE(created.size(), 0);
    QVERIFY(!viewer->Window());
    QVERIFY(!viewer->EdgeBrowserCreated());

    Child<TScanSession>(&*m_form)->ReplaceHostList(Table(kRows));
    m_answer = m_dir->filePath(QStringLiteral("viewer.htmx"));
    MenuItem("SaveallasHTMLReport1")->trigger();
    QVERIFY(created.wait(30000));
    QCOMPARE(created.size(), 1);
    QVERIFY(viewer->EdgeBrowserCreated());
    QVERIFY(viewer->Window()->isVisible());
    // The viewer's Edit1 field shows the saved report's path once the page is loaded.
    QVERIFY(QTest::qWaitFor([&] {
        return W<QLineEdit>(viewer->Window(), "Edit1")->text() == m_answer;
    }, 20000));
    QVERIFY(QFile::exists(UserTempDir() + QStringLiteral("viewer.html")));
    QTest::qWait(300);
    // The report went to the viewer, so the opener was never called.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("opened"))));

    // Closing the program closes the viewer too.
    m_form->close();
    // Closing the main window also hides the viewer's window.
    QVERIFY(!viewer->Window()->isVisible());
}

int main(int argc, char **argv)
{
    // Called before QApplication is constructed, as the web view's process setup needs.
    TReportViewer::PrepareProcess();
    QApplication app(argc, argv);
    TstFileCommands test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_file_commands.moc"
