// The report viewer on Qt WebEngine (offscreen, loopback only).
#include "widgets/message_boxes.h"
#include "base/text_file.h"
#include "platform/settings_store.h"
#include "reports/html_report.h"
#include "reports/show_report.h"
#include "reports/ui/report_viewer.h"
#include "reports/ui/report_viewer_window.h"
#include "support/find_widget.h"
#include "support/page_server.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

// Text colour of the address field while a host page, or any address that is not a report, is
// shown; kBlue on the next line is its colour while a report file is shown. Both are compared
// through AddressColor.
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kBlue(0x00, 0x00, 0xFF);

// A report made elsewhere: it tries every way a page has to run script,
// read a file or reach an address, and carries the links the viewer acts on.
QByteArray HostileReport(const TPageServer &server)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Hostile</title>\n"
           "<meta http-equiv=\"refresh\" content=\"1;url=" + server.Url("/refresh").toUtf8() + "\">\n"
           "<link rel=\"stylesheet\" href=\"file:///etc/hostname\">\n"
           "<link rel=\"stylesheet\" href=\"" + server.Url("/style.css").toUtf8() + "\">\n"
           "</head><body>\n"
           "<script>document.title = 'scripted';</script>\n"
           "<img src=\"" + server.Url("/track.png").toUtf8() + "\">\n"
           "<img src=\"file:///etc/hostname\">\n"
           "<iframe src=\"" + server.Url("/frame").toUtf8() + "\"></iframe>\n"
           "<p><a id=\"wake\" href=\"WOL:aa:BB:cc:DD:ee:FF\" target=\"_blank\">wake</a></p>\n"
           "<p><a id=\"host\" href=\"" + server.Url("/host").toUtf8() + "\" target=\"_blank\">host</a></p>\n"
           "<p><a id=\"local\" href=\"file:///etc/hostname\" target=\"_blank\">local</a></p>\n"
           "<p><a id=\"inplace\" href=\"file:///etc/hostname\">in place</a></p>\n"
           "</body></html>\n";
}

} // namespace

// Each slot gets a fresh temporary folder, page server, message-box hook and visible main widget
// from init, and loses them in cleanup. A slot that needs the viewer calls CreateViewer first,
// which fills m_viewer, m_window, m_view and m_loads. The three lists collect what the viewer
// hands to the wake sender, the file revealer and the message-box hook that the test installs.
class TstReportViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowDesign();
    void reportIsShownFromItsCopy();
    void hostNamedScriptStaysText();
    void reportPageRunsAndReachesNothing();
    void linksOfAReport();
    void hostPagesAreBrowsedNormally();
    void hostPagesNeverWake();
    void openFileLocation();
    void closingBringsTheMainWindowBack();
    void alwaysOnTopIsKept();
    void startupNotificationOnce();
    void engineStartIsQuiet();

private:
    void CreateViewer(bool startedWithReport = false, std::function<void()> onReady = {});
    bool ShowReportFile(const QString &path);
    bool WaitLoaded(int count = 1);
    QVariant Eval(const QString &script);
    void ClickElement(const QString &id);
    QColor AddressColor() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<TReportViewer> m_viewer;
    // m_window and m_view point into the window the viewer holds; the test does not own them, and
    // cleanup only nulls them.
    TfrmWebBorwser *m_window = nullptr;
    QWebEngineView *m_view = nullptr;
    // Watches the current window's navigationCompleted, so it is reset before the viewer each time
    // the viewer is dropped.
    std::unique_ptr<QSignalSpy> m_loads;
    TPageServer *m_server = nullptr;
    QStringList m_woken;
    QStringList m_revealed;
    QList<TMessageBoxRequest> m_boxes;
};

void TstReportViewer::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("vv_tst_report_viewer"));
}

// The hook answers Ok at once and only records the request, so no modal box can stall a slot. The
// main widget is shown so the viewer has a visible parent that closingBringsTheMainWindowBack can
// minimise.
void TstReportViewer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = new TPageServer(this);
    m_woken.clear();
    m_revealed.clear();
    m_boxes.clear();
    SetMessageBoxHook([this](const TMessageBoxRequest &r) {
        m_boxes << r;
        return QMessageBox::Ok;
    });
    m_main = std::make_unique<QWidget>();
    m_main->setObjectName(QStringLiteral("Form1"));
    m_main->resize(300, 200);
    m_main->show();
}

// The order matters: the spy watching the window goes first, then the viewer, then m_main, which
// was handed to the viewer as its parent. The settings are cleared so the "on_top" value that
// alwaysOnTopIsKept writes does not carry into later slots.
void TstReportViewer::cleanup()
{
    SetMessageBoxHook({});
    m_loads.reset();
    m_viewer.reset();
    m_main.reset();
    m_window = nullptr;
    m_view = nullptr;
    delete m_server;
    m_server = nullptr;
    QSettings(QSettings::NativeFormat, QSettings::UserScope, TSettingsStore::StoreName()).clear();
}

// CreateLater is called twice, and exactly one creationCompleted carrying true must follow, so the
// second call adds nothing. The wait allows up to 30 s for the web engine to start. The load spy
// is made only after creation, so it counts navigations from then on. The wake sender reports
// success and records the MAC text.
void TstReportViewer::CreateViewer(bool startedWithReport, std::function<void()> onReady)
{
    m_viewer = std::make_unique<TReportViewer>(m_main.get());
    m_viewer->SetOnEdgeIsReady(startedWithReport, std::move(onReady));
    QSignalSpy created(m_viewer.get(), &TReportViewer::creationCompleted);
    m_viewer->CreateLater();
    m_viewer->CreateLater(); // only once
    QVERIFY(created.wait(30000));
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.at(0).at(0).toBool(), true);
    QVERIFY(m_viewer->EdgeBrowserCreated());
    m_window = qobject_cast<TfrmWebBorwser *>(m_viewer->Window());
    QVERIFY(m_window);
    m_view = W<QWebEngineView>(m_window, "EdgeBrowser1");
    m_loads = std::make_unique<QSignalSpy>(m_window, &TfrmWebBorwser::navigationCompleted);
    m_window->SetWakeSender([this](const QString &mac) {
        m_woken << mac;
        return true;
    });
    m_window->SetFileRevealer([this](const QString &path) { m_revealed << path; });
}

// Counts from the spy's current size, so loads seen earlier never satisfy the wait. For example,
// with 3 loads recorded and count 1, it waits for a fourth, for up to 20 s.
bool TstReportViewer::WaitLoaded(int count)
{
    const int want = m_loads->size() + count;
    return QTest::qWaitFor([&] { return m_loads->size() >= want; }, 20000);
}

// The report path is set before showing, so the viewer knows which file stands behind the page it
// is given. ShowReport hands the address it wants shown to ShowPage. A false result from
// ShowReport ends the call without waiting; otherwise one new load is awaited.
bool TstReportViewer::ShowReportFile(const QString &path)
{
    m_viewer->SetCurrentReportPath(path);
    if (!ShowReport(path, [this](const QUrl &u) { m_viewer->ShowPage(u); }))
        return false;
    return WaitLoaded();
}

// Spins the event loop for up to 10 s until the callback fires. When no answer comes, it warns and
// returns an empty QVariant, which reads as 0 or an empty string in the comparisons.
QVariant TstReportViewer::Eval(const QString &script)
{
    // The program's own world runs even where the page's scripts are off.
    QVariant result;
    bool done = false;
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("script did not answer: %s", qPrintable(script));
    return result;
}

// Asks the page for the element's box in viewport pixels, then clicks 3 px in from its left edge
// at half its height, using those numbers as widget coordinates unchanged. The click goes to the
// view's focus proxy when there is one, the child widget that takes the view's input.
void TstReportViewer::ClickElement(const QString &id)
{
    const QVariantList at = Eval(QStringLiteral("(function(){ var r = document.getElementById('%1')"
                                                ".getBoundingClientRect(); return [r.left + 3, r.top + r.height / 2]; })()")
                                     .arg(id))
                                .toList();
    QCOMPARE(at.size(), 2);
    const QPoint p(int(at[0].toDouble()), int(at[1].toDouble()));
    QWidget *target = m_view->focusProxy() ? m_view->focusProxy() : m_view;
    QTest::mouseClick(target, Qt::LeftButton, {}, p);
}

QColor TstReportViewer::AddressColor() const
{
    return W<QLineEdit>(m_window, "Edit1")->palette().color(QPalette::Text);
}

// The window is checked straight after creation, before any page is shown through the viewer.
void TstReportViewer::windowDesign()
{
    CreateViewer();
    QWidget *w = m_window;
    QVERIFY(!w->isVisible()); // created hidden
    QVERIFY(!w->parentWidget());
    QVERIFY(w->isWindow());
    QVERIFY(!w->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(w->objectName(), QStringLiteral("frmWebBorwser"));
    QCOMPARE(w->windowTitle(), QStringLiteral("WEB Browser"));
    QCOMPARE(w->size(), QSize(628, 442));
    QCOMPARE(w->minimumSize(), QSize(480, 320));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::white));
    // Each hint carries a leading and a trailing space, as written here.
    for (const auto &[name, hint] : {std::pair{"Image1", " BACK "}, std::pair{"Image2", " FORWARD "}}) {
        auto *image = W<QLabel>(w, name);
        QCOMPARE(image->toolTip(), QString::fromLatin1(hint));
        QCOMPARE(image->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(image->pixmap().deviceIndependentSize().toSize(), QSize(16, 16));
    }
    QCOMPARE(W<QCheckBox>(w, "cbxAlwaysOnTop")->text(), QStringLiteral("Always on top"));
    QVERIFY(!W<QCheckBox>(w, "cbxAlwaysOnTop")->isChecked());
    auto *edit = W<QLineEdit>(w, "Edit1");
    QVERIFY(edit->font().families().contains(QStringLiteral("Consolas")));
    QCOMPARE(W<QToolButton>(w, "btnOpenReport")->text(), QStringLiteral("..."));
    QCOMPARE(W<QToolButton>(w, "btnOpenReport")->toolTip(), QStringLiteral(" Open file location "));
    auto *tabs = W<QTabWidget>(w, "PageControl");
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("tabWEB"));
    // The start page of the web view is loaded already; the tab, "web" in
    // the design, carries its title.
    QCOMPARE(m_view->url(), QUrl(QStringLiteral("about:blank")));
    // The tab text is one space followed by the page title.
    QCOMPARE(tabs->tabText(0), QStringLiteral(" ") + m_view->title());
    QCOMPARE(edit->text(), QStringLiteral("about:blank"));
}

// The report is written as "Lan office.v2.htmx", but the view shows a local file named "Lan
// office.html". The address field still names the .htmx file. The host row is tab-separated text,
// and ScanStart equal to ScanEnd makes a range of one address.
void TstReportViewer::reportIsShownFromItsCopy()
{
    CreateViewer();
    THtmlReportData d;
    d.Hosts << THostRow(QStringLiteral("192.168.1.20\tnas [HTTP]\tFalse\t00:11:32:00:00:20\tFalse"));
    d.ScanBaseIP = QStringLiteral("192.168.1.");
    d.ScanStart = d.ScanEnd = 20;
    const QString report = m_dir->filePath(QStringLiteral("Lan office.v2.htmx"));
    QVERIFY(WriteHtmlReport(report, d));
    QVERIFY(ShowReportFile(report));

    QVERIFY(m_window->isVisible());
    QVERIFY(m_view->url().isLocalFile());
    QCOMPARE(m_view->url().fileName(), QStringLiteral("Lan office.html"));
    // The address field names the report itself, in blue.
    QCOMPARE(W<QLineEdit>(m_window, "Edit1")->text(), report);
    QCOMPARE(AddressColor(), kBlue);
    QCOMPARE(W<QTabWidget>(m_window, "PageControl")->tabText(0), QStringLiteral(" DO VE Vezover – Raport"));
    QCOMPARE(Eval(QStringLiteral("document.querySelectorAll('td.ip')[0].textContent")).toString(),
             QStringLiteral("192.168.1.20"));
}

// A host that names itself with markup shows its name, and nothing runs.
void TstReportViewer::hostNamedScriptStaysText()
{
    // The name holds a script that would change the title and an element with a handler. An
    // unchanged title, no matching elements and a textContent equal to the raw name together show
    // the markup became plain text.
    CreateViewer();
    const QString name = QStringLiteral("<script>document.title='pwned'</script><b onmouseover=\"x()\">nas</b>");
    THtmlReportData d;
    d.Hosts << THostRow("192.168.1.20\t" + name + "\tFalse\t00:11:32:00:00:20\tFalse");
    d.ScanBaseIP = QStringLiteral("192.168.1.");
    const QString report = m_dir->filePath(QStringLiteral("names.htmx"));
    QVERIFY(WriteHtmlReport(report, d));
    QVERIFY(ShowReportFile(report));
    QCOMPARE(m_view->title(), QStringLiteral("DO VE Vezover – Raport"));
    QCOMPARE(Eval(QStringLiteral("document.querySelectorAll('script, b, [onmouseover]').length")).toInt(), 0);
    QCOMPARE(Eval(QStringLiteral("document.querySelector('td.host').textContent")).toString(), name);
}

// The report bytes are decoded, split at each newline and written back with a UTF-8 byte order
// mark. The title staying "Hostile" means the inline script did not run, since it would set
// "scripted". A URL that is still a local file after 2.5 s means the refresh did not navigate.
void TstReportViewer::reportPageRunsAndReachesNothing()
{
    CreateViewer();
    const QString report = m_dir->filePath(QStringLiteral("hostile.htmx"));
    QVERIFY(WriteTextLines(report, DecodeTextBytes(HostileReport(*m_server)).split(u'\n'), TTextEncoding::Utf8Bom));
    QVERIFY(ShowReportFile(report));
    // The meta refresh would fire after 1 s; give it, and the loads, time.
    QTest::qWait(2500);
    QCOMPARE(m_view->title(), QStringLiteral("Hostile"));
    QVERIFY(m_view->url().isLocalFile());
    QCOMPARE(m_server->Requests, QStringList{});
    // Nothing from the local file either: the picture stays broken.
    QCOMPARE(Eval(QStringLiteral("document.images[1].naturalWidth")).toInt(), 0);
}

// One report covers the whole chain: a wake link, blocked file links, then a host link that is
// followed and left again with BACK and FORWARD.
void TstReportViewer::linksOfAReport()
{
    CreateViewer();
    m_server->SetPage(QStringLiteral("/host"), "<html><head><title>Host page</title></head><body>ok</body></html>");
    const QString report = m_dir->filePath(QStringLiteral("links.htmx"));
    QVERIFY(WriteTextLines(report, DecodeTextBytes(HostileReport(*m_server)).split(u'\n'), TTextEncoding::Utf8Bom));
    QVERIFY(ShowReportFile(report));
    const QUrl shown = m_view->url();

    // A MAC link in upper case wakes with the text as written; the report stays.
    ClickElement(QStringLiteral("wake"));
    QVERIFY(QTest::qWaitFor([&] { return !m_woken.isEmpty(); }, 5000));
    // The MAC reaches the sender with its case as written, while the address field below shows the
    // scheme in lower case.
    QCOMPARE(m_woken, QStringList{QStringLiteral("aa:BB:cc:DD:ee:FF")});
    QCOMPARE(W<QLineEdit>(m_window, "Edit1")->text(), QStringLiteral("wol:aa:BB:cc:DD:ee:FF"));
    // The short wait gives any navigation the click might start time to happen before the URL is
    // compared.
    QTest::qWait(300);
    QCOMPARE(m_view->url(), shown);

    // Local files are not opened for a page, in a new window or in place.
    ClickElement(QStringLiteral("local"));
    ClickElement(QStringLiteral("inplace"));
    QTest::qWait(500);
    QCOMPARE(m_view->url(), shown);
    QVERIFY(m_server->Requests.isEmpty());

    // A host link opens the host's page in the viewer itself; BACK returns.
    const int loads = m_loads->size();
    ClickElement(QStringLiteral("host"));
    QVERIFY(QTest::qWaitFor([&] { return m_view->title() == QLatin1String("Host page"); }, 10000));
    QCOMPARE(m_view->url(), QUrl(m_server->Url("/host")));
    QVERIFY(QTest::qWaitFor([&] { return m_loads->size() > loads; }, 10000));
    QCOMPARE(W<QLineEdit>(m_window, "Edit1")->text(), m_server->Url("/host"));
    QCOMPARE(AddressColor(), kGrey);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Only the main widget and the viewer window are visible, so the target _blank host link
    // opened no extra window.
    QCOMPARE(std::count_if(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); }), 2);

    W<QLabel>(m_window, "Image1")->setFocus();
    QTest::mouseClick(W<QLabel>(m_window, "Image1"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return m_view->url() == shown; }, 10000));
    // Leaving the host page also ends in a completed navigation. Only then are the address text
    // and its colour compared.
    QVERIFY(WaitLoaded(1));
    QCOMPARE(W<QLineEdit>(m_window, "Edit1")->text(), report);
    QCOMPARE(AddressColor(), kBlue);
    QCOMPARE(m_view->title(), QStringLiteral("Hostile")); // back in a report, scripts are off again
    QTest::mouseClick(W<QLabel>(m_window, "Image2"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return m_view->url() == QUrl(m_server->Url("/host")); }, 10000));
    // The page asked for nothing else of the server (frames, pictures, the refresh).
    QCOMPARE(m_server->Requests.filter(QRegularExpression("^/(refresh|track|frame|style)")), QStringList{});
}

// Unlike a report, a host page runs its script, which changes the title, and loads its picture,
// which the server records as a request for /logo.png.
void TstReportViewer::hostPagesAreBrowsedNormally()
{
    CreateViewer();
    m_server->SetPage(QStringLiteral("/"), "<html><head><title>Router</title></head><body>"
                                           "<img src=\"/logo.png\"><script>document.title = 'Router admin';"
                                           "</script></body></html>");
    QVERIFY(m_viewer->ShowPage(QUrl(m_server->Url("/"))));
    QVERIFY(WaitLoaded());
    QVERIFY(QTest::qWaitFor([&] { return m_view->title() == QLatin1String("Router admin"); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return m_server->Requests.contains(QStringLiteral("/logo.png")); }, 5000));
    QCOMPARE(W<QTabWidget>(m_window, "PageControl")->tabText(0), QStringLiteral(" Router admin"));
    QCOMPARE(W<QLineEdit>(m_window, "Edit1")->text(), m_server->Url("/"));
    QCOMPARE(AddressColor(), kGrey);
}

// A host page tries every way to send a wake-up without the user: a new
// window from its script at once and from timers (a flood), an address
// change, and a click handler of its own behind what looks like a link.
// Even the user's click on a page's own "wol:" link sends nothing: only a
// report's links wake. Nothing reaches the sender in any case.
void TstReportViewer::hostPagesNeverWake()
{
    CreateViewer();
    m_server->SetPage(QStringLiteral("/"),
                      "<html><head><title>Wake</title></head><body>\n"
                      "<p><a id=\"link\" href=\"wol:11:22:33:44:55:01\" target=\"_blank\">link</a></p>\n"
                      "<p><a id=\"handler\" href=\"#\" onclick=\"window.open('wol:11:22:33:44:55:02');"
                      " return false;\">handler</a></p>\n"
                      "<script>\n"
                      "window.open('wol:11:22:33:44:55:03');\n"
                      "var n = 0;\n"
                      "var flood = setInterval(function () {\n"
                      "  window.open('wol:11:22:33:44:55:04', '_blank');\n"
                      "  if (++n == 10) { clearInterval(flood); document.title = 'Flood done';"
                      " location.href = 'wol:11:22:33:44:55:05'; }\n"
                      "}, 5);\n"
                      "</script></body></html>\n");
    QVERIFY(m_viewer->ShowPage(QUrl(m_server->Url("/"))));
    QVERIFY(WaitLoaded());
    // Waiting for "Flood done" makes sure all ten timer windows and the final address change have
    // run before the wake list is checked.
    QVERIFY(QTest::qWaitFor([&] { return m_view->title() == QLatin1String("Flood done"); }, 20000));
    ClickElement(QStringLiteral("link"));
    ClickElement(QStringLiteral("handler"));
    QTest::qWait(1000);
    QCOMPARE(m_woken, QStringList{});
    // The view is still on "/", so the location change to a wol: address did not navigate either.
    QCOMPARE(m_view->url(), QUrl(m_server->Url("/")));
}

// For a report, the revealer gets the .htmx path the viewer was given, and no box is shown. For a
// web address, the revealer is not called again, and one information box is shown instead.
void TstReportViewer::openFileLocation()
{
    CreateViewer();
    const QString report = m_dir->filePath(QStringLiteral("where.htmx"));
    QVERIFY(WriteHtmlReport(report, THtmlReportData()));
    QVERIFY(ShowReportFile(report));
    QTest::mouseClick(W<QToolButton>(m_window, "btnOpenReport"), Qt::LeftButton);
    QCOMPARE(m_revealed, QStringList{report});
    QVERIFY(m_boxes.isEmpty());

    m_server->SetPage(QStringLiteral("/"), "<html><title>x</title></html>");
    QVERIFY(m_viewer->ShowPage(QUrl(m_server->Url("/"))));
    QVERIFY(WaitLoaded());
    QTest::mouseClick(W<QToolButton>(m_window, "btnOpenReport"), Qt::LeftButton);
    QCOMPARE(m_revealed.size(), 1);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].Caption, QStringLiteral(" INFORMACJA"));
    QCOMPARE(m_boxes[0].Text, QStringLiteral("This is a URL, not a valid *.htmx file path. Can't show location"));
}

// The window is moved and resized first, so the geometry compared after showing it again is one
// the test chose.
void TstReportViewer::closingBringsTheMainWindowBack()
{
    CreateViewer();
    QVERIFY(m_viewer->ShowPage(QUrl(QStringLiteral("about:blank"))));
    m_window->move(60, 50);
    m_window->resize(520, 360);
    const QRect placed = m_window->geometry();
    m_main->showMinimized();
    QVERIFY(QTest::qWaitFor([&] { return m_main->isMinimized(); }, 2000));
    m_window->close();
    QVERIFY(!m_window->isVisible());
    // Closing the viewer brings the minimised main widget back.
    QVERIFY(!m_main->isMinimized());
    // Shown again: the same page and the place it had.
    QVERIFY(m_viewer->ShowPage(QUrl(QStringLiteral("about:blank"))));
    QCOMPARE(m_window->geometry(), placed);
}

// Ticking the box sets the stays-on-top flag at once, and closing the window stores the choice
// under "on_top".
void TstReportViewer::alwaysOnTopIsKept()
{
    CreateViewer();
    QVERIFY(m_viewer->ShowPage(QUrl(QStringLiteral("about:blank"))));
    QTest::mouseClick(W<QCheckBox>(m_window, "cbxAlwaysOnTop"), Qt::LeftButton);
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_window->isVisible());
    m_window->close();
    QCOMPARE(TSettingsStore().ReadBool(QStringLiteral("on_top"), false), true);

    // The next start has it ticked, and in effect.
    m_loads.reset();
    m_viewer.reset();
    CreateViewer();
    QVERIFY(W<QCheckBox>(m_window, "cbxAlwaysOnTop")->isChecked());
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// With startedWithReport true, the callback runs once, after the start page, and a later
// navigation does not run it again. With false, creation never calls it.
void TstReportViewer::startupNotificationOnce()
{
    int calls = 0;
    CreateViewer(true, [&calls] { ++calls; });
    QCOMPARE(calls, 1); // after about:blank
    QVERIFY(m_viewer->ShowPage(QUrl(QStringLiteral("about:blank"))));
    QVERIFY(WaitLoaded());
    QCOMPARE(calls, 1);

    m_loads.reset();
    m_viewer.reset();
    calls = 0;
    CreateViewer(false, [&calls] { ++calls; });
    QCOMPARE(calls, 0);
}

// The web engine's start-up report and Chromium's own log stay off the
// terminal (main() prepared the process as the program does).
void TstReportViewer::engineStartIsQuiet()
{
    const QLoggingCategory context("qt.webenginecontext");
    QVERIFY(!context.isInfoEnabled());
    QVERIFY(context.isWarningEnabled());
    // The Chromium flags are one space-separated string, so the check looks for "--log-level=3" as
    // a whole word.
    QVERIFY(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--log-level=3"));
}

// PrepareProcess runs before QApplication, the order the program itself needs. engineStartIsQuiet
// checks the logging and flag state it leaves behind.
int main(int argc, char **argv)
{
    TReportViewer::PrepareProcess();
    QApplication app(argc, argv);
    TstReportViewer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_report_viewer.moc"
