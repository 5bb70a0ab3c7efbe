// Inside the lab (scanner 198.18.0.10), on a virtual screen under a window
// manager: the user scans, saves and reopens both file kinds from the window
// and from the console mode, sees the report in the program's own viewer,
// wakes .90 from it and follows a host link. Screenshots of the viewer are
// left in <build>/screenshots/.
#include "app/ui/main_window.h"
#include "widgets/message_boxes.h"
#include "base/text_file.h"
#include "widgets/file_dialog.h"
#include "reports/ui/report_viewer.h"
#include "results/ui/host_actions.h"
#include "support/fake_opener.h"
#include "support/find_widget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

const QString kWolMac = QStringLiteral("00:0D:B9:00:00:90");
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kBlue(0x00, 0x00, 0xFF);

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class LabReportViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void reportFromTheWindow();
    void filesFromTheConsole();

private:
    void Scan(const QString &target);
    QVariant Eval(const QString &script);
    void ClickLink(const QString &href);
    void Screenshot(const QString &name);
    // The address field once a navigation has completed: its text in its colour.
    void WaitViewer();
    void WaitAddress(const QString &text, const QColor &color);
    QWidget *Viewer() const { return Child<TReportViewer>(m_form.get())->Window(); }
    QWebEngineView *View() const { return W<QWebEngineView>(Viewer(), "EdgeBrowser1"); }
    QLineEdit *Edit1() const { return W<QLineEdit>(Viewer(), "Edit1"); }

    QString m_wolLog;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    QString m_answer;
    QList<TMessageBoxRequest> m_boxes;
    std::unique_ptr<TFakeOpener> m_opener;
};

void LabReportViewer::initTestCase()
{
    const QString prefix = qEnvironmentVariable("VV_LAB_PREFIX", QStringLiteral("vvlab"));
    m_wolLog = QStringLiteral("/run/%1/wol.log").arg(prefix);
    QVERIFY2(QFile::exists(m_wolLog), qPrintable(m_wolLog));
    QCoreApplication::setApplicationName(QStringLiteral("vv_lab_report_viewer"));
    QDir(qEnvironmentVariable("VV_BINARY_DIR")).mkpath(QStringLiteral("screenshots"));
}

void LabReportViewer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetFileDialogHook([this](const TFileDialogRequest &) { return m_answer; });
    SetMessageBoxHook([this](const TMessageBoxRequest &r) {
        m_boxes << r;
        return QMessageBox::Ok;
    });
    // "..." opens the report's folder (no file manager on the lab's bus):
    // an opener that writes down what it was given stands in for the desktop's.
    m_opener = std::make_unique<TFakeOpener>(m_dir->path());
    QVERIFY(m_opener->Ready());

    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The viewer starts with the first page it shows, not with the window.
    QVERIFY(!Child<TReportViewer>(m_form.get())->Window());
    W<QComboBox>(m_form.get(), "cbNetInterface")->setEditText(QStringLiteral("198.18.0.10"));
    W<QRadioButton>(m_form.get(), "rbTurboSpeed")->click();
}

void LabReportViewer::cleanup()
{
    m_form.reset();
    SetFileDialogHook({});
    SetMessageBoxHook({});
    m_opener.reset();
}

// The viewer has started (with the first report) and shows.
void LabReportViewer::WaitViewer()
{
    auto *viewer = Child<TReportViewer>(m_form.get());
    QVERIFY(QTest::qWaitFor([&] { return Viewer() && Viewer()->isVisible(); }, 60000));
    QVERIFY(viewer->EdgeBrowserCreated());
}

void LabReportViewer::Scan(const QString &target)
{
    QSignalSpy done(Child<TScanSession>(&*m_form), &TScanSession::completed);
    W<QLineEdit>(m_form.get(), "edIP")->setText(target);
    W<QPushButton>(m_form.get(), "btnSCAN")->click();
    QVERIFY(done.wait(60000));
}

QVariant LabReportViewer::Eval(const QString &script)
{
    QVariant result;
    bool done = false;
    View()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("no answer from the page: %s", qPrintable(script));
    return result;
}

void LabReportViewer::ClickLink(const QString &href)
{
    // Scrolled into the middle of the view first, as a user would.
    Eval(QStringLiteral("document.querySelector('a[href=\"%1\"]').scrollIntoView({block: 'center'})").arg(href));
    QTest::qWait(300);
    const QVariantList at = Eval(QStringLiteral("(function(){ var a = document.querySelector('a[href=\"%1\"]');"
                                                " if (!a) return []; var r = a.getBoundingClientRect();"
                                                " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                     .arg(href))
                                .toList();
    QCOMPARE(at.size(), 2);
    QWidget *target = View()->focusProxy() ? View()->focusProxy() : View();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(int(at[0].toDouble()), int(at[1].toDouble())));
}

void LabReportViewer::Screenshot(const QString &name)
{
    QTest::qWait(500); // let the page paint
    const QString file = qEnvironmentVariable("VV_BINARY_DIR") + QStringLiteral("/screenshots/") + name;
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(file));
    qInfo("screenshot: %s", qPrintable(file));
}

void LabReportViewer::WaitAddress(const QString &text, const QColor &color)
{
    WaitViewer();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([&] {
        return Edit1()->text() == text && Edit1()->palette().color(QPalette::Text) == color;
    }, 20000), qPrintable(Edit1()->text()));
}

void LabReportViewer::reportFromTheWindow()
{
    // The first run fills the neighbour table; the second finds every MAC.
    Scan(QStringLiteral("1,7,20,50,90"));
    Scan(QStringLiteral("1,7,20,50,90"));
    QStringList rows;
    for (const THostRow &r : Child<TScanSession>(&*m_form)->HostList())
        rows << r.Text();
    QVERIFY2(rows.join(u'\n').contains("198.18.0.90\t") && rows.join(u'\n').contains(kWolMac), qPrintable(rows.join(u'\n')));
    QMenu *pop = Child<THostActions>(m_form.get())->pop();

    // Save as HTMX Report: written, then shown in the viewer, its own path in blue.
    m_answer = m_dir->filePath(QStringLiteral("lab"));
    const QString report = m_answer + QStringLiteral(".htmx");
    pop->findChild<QAction *>(QStringLiteral("SaveallasHTMLReport1"))->trigger();
    WaitViewer();
    QVERIFY(Viewer()->isVisible());
    WaitAddress(report, kBlue);
    QVERIFY(QTest::qWaitFor([&] { return View()->title().contains(QStringLiteral("Raport")); }, 10000));
    Viewer()->raise();
    Screenshot(QStringLiteral("viewer_report.png"));
    const QUrl reportPage = View()->url();

    // A click on .90's MAC: one magic packet reaches .90; the report stays.
    const qsizetype before = ReadAll(m_wolLog).size();
    ClickLink(QStringLiteral("wol:") + kWolMac);
    QVERIFY(QTest::qWaitFor([&] { return ReadAll(m_wolLog).size() > before; }, 5000));
    QTest::qWait(500); // a second packet would be there by now
    const QByteArray added = ReadAll(m_wolLog).mid(before);
    QCOMPARE(added, "102 ffffffffffff" + QByteArray("000db9000090").repeated(16) + "\n");
    QCOMPARE(View()->url(), reportPage);
    QCOMPARE(Edit1()->text(), QStringLiteral("wol:") + kWolMac);

    // A host link: the host's page in the viewer, its address in grey; BACK returns.
    ClickLink(QStringLiteral("http://198.18.0.20/"));
    QVERIFY(QTest::qWaitFor([&] { return View()->title() == QLatin1String("NAS"); }, 20000));
    WaitAddress(QStringLiteral("http://198.18.0.20/"), kGrey);
    Screenshot(QStringLiteral("viewer_host_page.png"));
    QTest::mouseClick(W<QLabel>(Viewer(), "Image1"), Qt::LeftButton);
    WaitAddress(report, kBlue);
    QCOMPARE(View()->url(), reportPage);

    // "..." on a report: its folder (no file manager answers here).
    QTest::mouseClick(W<QToolButton>(Viewer(), "btnOpenReport"), Qt::LeftButton);
    QFile opened(m_dir->filePath(QStringLiteral("opened")));
    QVERIFY(QTest::qWaitFor([&] { return opened.exists() && opened.size() > 0; }, 10000));
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(opened.readAll()).trimmed(), QUrl::fromLocalFile(m_dir->path()).toString());

    // Save SCAN data, then load it back with the button: the same rows.
    m_answer = m_dir->filePath(QStringLiteral("lab.scd"));
    pop->findChild<QAction *>(QStringLiteral("SaveSCANdata1"))->trigger();
    const THostList saved = Child<TScanSession>(&*m_form)->HostList();
    Child<TScanSession>(&*m_form)->ReplaceHostList({});
    W<QCheckBox>(m_form.get(), "cbxHidePhantomHostsARP")->setChecked(true); // just the file's rows
    W<QToolButton>(m_form.get(), "btnOpenScanData")->click();
    QStringList back, expected;
    for (const THostRow &r : Child<TScanSession>(&*m_form)->HostList())
        back << r.Text();
    for (const THostRow &r : saved)
        expected << r.Text();
    QCOMPARE(back, expected);
    QVERIFY(m_boxes.isEmpty());
}

void LabReportViewer::filesFromTheConsole()
{
    const QString program = qEnvironmentVariable("VV_BINARY_DIR") + QStringLiteral("/src/dovevezover");
    const QString scd = m_dir->filePath(QStringLiteral("console.scd"));
    const QString htmx = m_dir->filePath(QStringLiteral("console.htmx"));
    QProcess p;
    p.start(program, {"--scan", "1,20,50,90", "--preset", "turbo", "--no-upnp", "--hide-arp", "--show-macs",
                      "--save-scd", scd, "--save-htmx", htmx, "--no-memory"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QStringList scanned = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(scanned.size() >= 5);
    QVERIFY(scanned.takeLast().startsWith(QStringLiteral("Hosts: 4 ")));

    // The saved rows print as the scan printed them.
    p.start(program, {"--load-scd", scd, "--show-macs"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QStringList loaded = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(loaded.takeLast(), QStringLiteral("Hosts: 4"));
    QCOMPARE(loaded, scanned);

    // The window opens both.
    m_answer = htmx;
    W<QToolButton>(m_form.get(), "btnOpenReport")->click();
    WaitAddress(htmx, kBlue);
    QVERIFY(QTest::qWaitFor([&] { return View()->title().contains(QStringLiteral("Raport")); }, 10000));
    QVERIFY(Eval(QStringLiteral("document.body.textContent")).toString().contains(QStringLiteral("198.18.0.90")));
    m_answer = scd;
    W<QCheckBox>(m_form.get(), "cbxHidePhantomHostsARP")->setChecked(true);
    W<QToolButton>(m_form.get(), "btnOpenScanData")->click();
    TTextFileContent file;
    QVERIFY(ReadTextFile(scd, file));
    QStringList rows;
    for (const THostRow &r : Child<TScanSession>(&*m_form)->HostList())
        rows << r.Text();
    QCOMPARE(rows, file.Lines);
    QVERIFY(m_boxes.isEmpty());
}

int main(int argc, char **argv)
{
    TReportViewer::PrepareProcess();
    QApplication app(argc, argv);
    LabReportViewer test;
    return QTest::qExec(&test, argc, argv);
}
#include "lab_wm_report_viewer.moc"
