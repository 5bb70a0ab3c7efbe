#include "reports/ui/report_viewer_window.h"

#include "widgets/app_icons.h"
#include "widgets/link_label.h"
#include "widgets/message_boxes.h"
#include "widgets/window_placement.h"
#include "base/diagnostics.h"
#include "reports/ui/file_manager.h"
#include "widgets/form_settings.h"
#include "net/wake_on_lan.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Browsing data (cache, cookies) of the viewer, in the user's data folder;
// the name does not follow the program's.
constexpr const char *kBrowsingDataFolder = "DoVEVezover.WebView2";
constexpr const char *kOnTopKey = "on_top";

const QColor kWebAddressColor(0x80, 0x80, 0x80);
const QColor kReportPathColor(0x00, 0x00, 0xFF);

bool IsLocalPage(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

bool IsWebPage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Without its helper program the web engine would end the whole program.
bool WebEngineProcessFound()
{
    const QString given = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!given.isEmpty())
        return QFileInfo(given).isExecutable();
    for (const QString &dir : {QCoreApplication::applicationDirPath(),
                               QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)}) {
        if (QFileInfo(dir + QStringLiteral("/QtWebEngineProcess")).isExecutable())
            return true;
    }
    return false;
}

QFont AddressFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                   QStringLiteral("Liberation Mono"), QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}

} // namespace

// The viewer's page: what may be shown, and with which settings.
class TViewerPage : public QWebEnginePage {
public:
    explicit TViewerPage(QWebEngineProfile *profile) : QWebEnginePage(profile)
    {
        // A navigation that never replaced the page (refused, cancelled, a
        // download) must not leave a report with scripts on.
        connect(this, &QWebEnginePage::loadFinished, this, [this] {
            m_shown = url();
            settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !IsLocalPage(m_shown));
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        const bool inReport = IsLocalPage(m_shown);
        if (!isMainFrame)
            return !inReport;
        bool accept = false;
        if (IsLocalPage(url)) {
            // Only the program opens local files (its report copies); a
            // page's link or a redirect never does.
            accept = type == NavigationTypeTyped || type == NavigationTypeBackForward
                || type == NavigationTypeReload;
        } else if (IsWebPage(url)) {
            // A report moves on only when the user asks (its links come
            // here as the program's own navigation).
            accept = !(inReport
                       && (type == NavigationTypeRedirect || type == NavigationTypeFormSubmitted
                           || type == NavigationTypeOther));
        } else if (url.scheme() == QLatin1String("about")) {
            accept = type == NavigationTypeTyped;
        }
        if (!accept) {
            qCDebug(lcReport) << "viewer refused" << url << "navigation type" << type;
            return false;
        }
        m_shown = url;
        // Scripts run on host pages only; the report is plain markup.
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !IsLocalPage(url));
        return true;
    }

private:
    QUrl m_shown; // the page shown, or being navigated to
};

TfrmWebBorwser::TfrmWebBorwser(QWidget *mainWindow)
    : TReportPage(nullptr, Qt::Window), FMainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmWebBorwser"));
    setWindowTitle(QStringLiteral("WEB Browser"));
    setWindowIcon(AppIcon());
    // Its own task-bar entry; closing the main window ends the program even
    // while the viewer is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setMinimumSize(480, 320);
    resize(628, 442);
    BuildWindow();
    ZtFormSR1 = new TZtFormSR(this);
    FormCreate();
}

TfrmWebBorwser::~TfrmWebBorwser()
{
    // The page goes before its profile.
    if (EdgeBrowser1)
        EdgeBrowser1->setPage(nullptr);
    delete FPage;
    FPage = nullptr;
}

void TfrmWebBorwser::BuildWindow()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    Image1 = new TClickableLabel(QString(), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(BrowserBackPixmap());
    Image1->setToolTip(QStringLiteral(" BACK "));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setFixedSize(16, 16);
    bar->addWidget(Image1);
    Image2 = new TClickableLabel(QString(), this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(BrowserForwardPixmap());
    Image2->setToolTip(QStringLiteral(" FORWARD "));
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setFixedSize(16, 16);
    bar->addWidget(Image2);

    cbxAlwaysOnTop = new QCheckBox(QStringLiteral("Always on top"), this);
    cbxAlwaysOnTop->setObjectName(QStringLiteral("cbxAlwaysOnTop"));
    bar->addWidget(cbxAlwaysOnTop);

    // Shows where the page comes from; nothing navigates to typed text, so
    // it takes none.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(AddressFont());
    Edit1->setReadOnly(true);
    bar->addWidget(Edit1, 1);

    btnOpenReport = new QToolButton(this);
    btnOpenReport->setObjectName(QStringLiteral("btnOpenReport"));
    btnOpenReport->setText(QStringLiteral("..."));
    btnOpenReport->setToolTip(QStringLiteral(" Open file location "));
    bar->addWidget(btnOpenReport);
    column->addLayout(bar);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    tabWEB = new QWidget;
    tabWEB->setObjectName(QStringLiteral("tabWEB"));
    auto *tabLayout = new QVBoxLayout(tabWEB);
    tabLayout->setContentsMargins(2, 2, 2, 2);
    PageControl->addTab(tabWEB, QStringLiteral("web"));
    column->addWidget(PageControl, 1);

    connect(Image1, &TClickableLabel::clicked, this, &TfrmWebBorwser::Image1Click);
    connect(Image2, &TClickableLabel::clicked, this, &TfrmWebBorwser::Image2Click);
    connect(cbxAlwaysOnTop, &QCheckBox::clicked, this, &TfrmWebBorwser::cbxAlwaysOnTopClick);
    connect(btnOpenReport, &QToolButton::clicked, this, &TfrmWebBorwser::btnOpenReportClick);

    if (!WebEngineProcessFound()) {
        qCWarning(lcReport) << "the web engine's helper program (QtWebEngineProcess) is missing;"
                               " reports go to the default browser";
        return;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QLatin1Char('/') + QLatin1String(kBrowsingDataFolder);
    FProfile = new QWebEngineProfile(QStringLiteral("DoVEVezover"), this);
    FProfile->setPersistentStoragePath(data);
    FProfile->setCachePath(data + QStringLiteral("/cache"));
    QWebEngineSettings *s = FProfile->settings();
    // Local pages (reports) load nothing from other files or from the
    // network; no address is handed to a program outside (a "wol:" link is
    // the viewer's own).
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    EdgeBrowser1 = new QWebEngineView(tabWEB);
    EdgeBrowser1->setObjectName(QStringLiteral("EdgeBrowser1"));
    FPage = new TViewerPage(FProfile);
    EdgeBrowser1->setPage(FPage);
    tabLayout->addWidget(EdgeBrowser1);

    connect(FPage, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!FCreationFinished)
            EdgeBrowser1CreateWebViewCompleted(ok);
        EdgeBrowser1NavigationCompleted(ok);
    });
    connect(FPage, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                qCWarning(lcReport) << "the viewer's page process ended:" << status << code;
                if (!FCreationFinished)
                    EdgeBrowser1CreateWebViewCompleted(false);
            });
    connect(FPage, &QWebEnginePage::titleChanged, this, &TfrmWebBorwser::EdgeBrowser1DocumentTitleChanged);
    connect(FPage, &QWebEnginePage::newWindowRequested, this, &TfrmWebBorwser::EdgeBrowser1NewWindowRequested);
}

void TfrmWebBorwser::FormCreate()
{
    bEdgeInitialized = false;
    cbxAlwaysOnTop->setChecked(ZtFormSR1->ReadRegINI(QString::fromLatin1(kOnTopKey), false));
    setWindowFlag(Qt::WindowStaysOnTopHint, cbxAlwaysOnTop->isChecked());
    if (!EdgeBrowser1) {
        EdgeBrowser1CreateWebViewCompleted(false);
        return;
    }
    // Starts the web view; the page loads once it runs.
    EdgeBrowser1->setUrl(QUrl(QStringLiteral("about:blank")));
}

void TfrmWebBorwser::EdgeBrowser1CreateWebViewCompleted(bool ok)
{
    if (FCreationFinished)
        return;
    FCreationFinished = true;
    FEdgeBrowserCreated = ok;
    qCDebug(lcReport) << "viewer web view" << (ok ? "started" : "unavailable");
    emit creationCompleted(ok);
}

void TfrmWebBorwser::Navigate(const QUrl &url)
{
    if (EdgeBrowser1)
        EdgeBrowser1->setUrl(url);
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TfrmWebBorwser::SetAddressText(const QString &text, const QColor &color)
{
    QPalette pal = Edit1->palette();
    pal.setColor(QPalette::Text, color);
    Edit1->setPalette(pal);
    Edit1->setText(text);
    Edit1->setCursorPosition(0);
}

void TfrmWebBorwser::EdgeBrowser1NavigationCompleted(bool ok)
{
    const QUrl shown = FPage ? FPage->url() : QUrl();
    SetAddressText(shown.toDisplayString(), kWebAddressColor);
    // The report's own file, not the temporary copy on screen.
    if (shown.toString().toLower().contains(QLatin1String("file:///")))
        SetAddressText(CurrentReportPath, kReportPathColor);
    if (ok && StartedWithReport && !bEdgeInitialized) {
        bEdgeInitialized = true;
        if (FOnEdgeIsReady)
            FOnEdgeIsReady();
    }
    emit navigationCompleted(ok);
}

void TfrmWebBorwser::EdgeBrowser1DocumentTitleChanged(const QString &title)
{
    // A page's title is its own text: "&" would turn into a shortcut.
    PageControl->setTabText(PageControl->indexOf(tabWEB), QStringLiteral(" ") + QString(title).replace(
        QLatin1Char('&'), QStringLiteral("&&")));
}

void TfrmWebBorwser::EdgeBrowser1NewWindowRequested(QWebEngineNewWindowRequest &request)
{
    // Handled here in every case: no new window is ever opened (the request
    // is not passed on).
    const QUrl url = request.requestedUrl();
    const QString text = url.toString();
    Edit1->setText(text);
    if (text.left(4).compare(QLatin1String("wol:"), Qt::CaseInsensitive) == 0) {
        // Only the user's click on a report's link wakes a host. A report
        // runs no script, so a request from it that the user made is that
        // click; a host page's script (window.open, timers, a click handler
        // of its own) never sends a packet.
        const bool fromReport = FPage && IsLocalPage(FPage->url());
        if (!fromReport || !request.isUserInitiated()) {
            qCDebug(lcReport) << "viewer refused to wake" << text << "for" << (FPage ? FPage->url() : QUrl())
                              << (request.isUserInitiated() ? "(a click)" : "(no click)");
            return;
        }
        const QString mac = text.mid(4);
        qCDebug(lcReport) << "viewer wakes" << mac;
        if (FSendWake)
            FSendWake(mac);
        else
            SendMagicPacket(mac);
        return;
    }
    // Host pages only: a page cannot make the viewer open a local file.
    if (IsWebPage(url) && EdgeBrowser1)
        EdgeBrowser1->setUrl(url);
    else
        qCDebug(lcReport) << "viewer ignored a new window for" << url;
}

void TfrmWebBorwser::btnOpenReportClick()
{
    const QString path = Edit1->text();
    if (!QFileInfo(path).isFile()) {
        ShowInfoBox(QStringLiteral("This is a URL, not a valid *.htmx file path. Can't show location"));
        return;
    }
    if (FReveal) {
        FReveal(path);
        return;
    }
    ShowInFileManager(path, [](const QString &error) { ShowErrorBox(error); });
}

void TfrmWebBorwser::Image1Click()
{
    if (EdgeBrowser1)
        EdgeBrowser1->back();
}

void TfrmWebBorwser::Image2Click()
{
    if (EdgeBrowser1)
        EdgeBrowser1->forward();
}

void TfrmWebBorwser::cbxAlwaysOnTopClick()
{
    SetWindowTopmost(this, cbxAlwaysOnTop->isChecked(), false);
}

void TfrmWebBorwser::showEvent(QShowEvent *event)
{
    TReportPage::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmWebBorwser::FormShow()
{
    // The saved place is back already (ZtFormSR1 restores it at every show).
    SetWindowTopmost(this, cbxAlwaysOnTop->isChecked(), false);
    KeepFormOnScreen(this);
}

void TfrmWebBorwser::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept(); // hidden, not destroyed: the page stays for the next showing
}

void TfrmWebBorwser::FormClose()
{
    ZtFormSR1->SaveRegINI(QString::fromLatin1(kOnTopKey), cbxAlwaysOnTop->isChecked());
    if (FMainWindow && FMainWindow->isMinimized())
        FMainWindow->showNormal();
    // The place is saved as the window hides (ZtFormSR1).
}
