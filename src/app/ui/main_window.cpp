#include "app/ui/main_window.h"

#include "app/app_version.h"
#include "app/ui/about_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/link_label.h"
#include "widgets/message_boxes.h"
#include "app/ui/welcome_text.h"
#include "widgets/window_placement.h"
#include "memory/ui/memory_controller.h"
#include "net/local_interfaces.h"
#include "scan/ui/interface_chooser.h"
#include "net/ui/share_list_controller.h"
#include "net/ui/update_controller.h"
#include "platform/shell_open.h"
#include "reports/hand_off.h"
#include "widgets/form_settings.h"
#include "reports/ui/instance_hand_off.h"
#include "reports/ui/report_files.h"
#include "reports/ui/report_viewer.h"
#include "reports/ui/scan_data_files.h"
#include "results/ui/host_actions.h"
#include "scan/ui/log_controller.h"
#include "scan/ui/arp_refresh_controller.h"
#include "scan/ui/scan_options_controller.h"
#include "scan/ui/scan_run_controller.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <utility>

namespace {

// The maker's home page for the header's logo and link, set at build time
// (DOVEVEZOVER_HOME_PAGE); without one the header names the maker only.
const QString MakerHomePage = QStringLiteral(VV_HOME_PAGE);

constexpr int HintHidePauseMs = 8000;

} // namespace

TForm1::TForm1(QWidget *parent, std::unique_ptr<TZtUDPS> udps, const QStringList &args)
    : QMainWindow(parent), ZtUDPS1(std::move(udps))
{
    // A child by name, so the window's parts (and tests) can find it; as a
    // member it unhooks itself before the window's children go.
    m_session.setObjectName(QStringLiteral("ScanSession"));
    m_session.setParent(this);
    // ---- Design state ----
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Do VE Vezover"));
    // The window's icon is the application's (see FinishAfterFirstPaint).
    // 704 x 561 inside is also the least: 720 x 600 with the frame.
    setMinimumSize(704, 561);
    resize(704, 561);
    setWindowOpacity(1.0);
    BuildMainWindow(this, m_ui);

    ZtFormSR1 = new TZtFormSR(this);
    frmAbout = new TfrmAbout(this);
    if (!ZtUDPS1)
        ZtUDPS1 = std::make_unique<TZtUDPS>();
    ConnectControllers();

    // Key preview: the window sees Esc before the focused control does.
    qApp->installEventFilter(this);

    FormCreate(args);
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
}

void TForm1::ConnectControllers()
{
    m_hostActions = new THostActions(
        m_ui.MemoLog, &m_session.HostList(), &m_session.Vendors(),
        [this] { return m_ui.cbxRandomMacDisable->isChecked(); },
        [this](const QString &text) {
            // Host names come from the network: shown as they are, never as markup.
            m_ui.StatusPanel1->setTextFormat(Qt::PlainText);
            m_ui.StatusPanel1->setText(text);
        },
        this);
    // Pictures beside the menu's entries, drawn like the window's other ones.
    const std::pair<const char *, QIcon> pictures[] = {
        {"Openinexternalwebbrowser1", WebBrowserIcon()}, {"PingthisIP1", PingConsoleIcon()},
        {"SaveallasHTMLReport1", HtmlReportIcon()},      {"SaveSCANdata1", SaveDataIcon()},
        {"RefreshIP1", RefreshIcon()},                   {"WakeOnLan1", WakeOnLanIcon()},
        {"CopytoclipboardIPMACHost1", CopyIcon()},       {"BrowseSharedFolders1", SharedFoldersIcon()},
        {"Info1", InfoIcon()},
    };
    for (const auto &[name, icon] : pictures)
        if (auto *action = m_hostActions->pop()->findChild<QAction *>(QString::fromLatin1(name)))
            action->setIcon(icon);

    TLogWidgets log;
    log.MemoLog = m_ui.MemoLog;
    log.cbxShowMACs = m_ui.cbxShowMACs;
    log.cbxRandomMacDisable = m_ui.cbxRandomMacDisable;
    log.btnIpHelp = m_ui.btnIpHelp;
    log.lbRandomMacCnt = m_ui.lbRandomMacCnt;
    log.lbTrojkat = m_ui.lbTrojkat;
    log.btnSCAN = m_ui.btnSCAN;
    m_log = new TLogController(&m_session, m_hostActions, log, this);

    TScanRunWidgets run;
    run.edIP = m_ui.edIP;
    run.btnSCAN = m_ui.btnSCAN;
    run.pbar = m_ui.pbar;
    run.lbProgress = m_ui.lbProgress;
    run.StatusPanel1 = m_ui.StatusPanel1;
    run.MemoLog = m_ui.MemoLog;
    run.PageControl = m_ui.PageControl;
    run.tbScaner = m_ui.tbScaner;
    m_scanRun = new TScanRunController(&m_session, m_log, run, [this] { return m_options->ReadSpeedPreset(); }, this);

    m_interfaces = new TInterfaceChooser(&m_session, ZtUDPS1.get(), m_ui.cbNetInterface, m_ui.lbVPN, this);
    m_shares = new TShareListController(m_ui.MemoLog, [this] { return m_hostActions->SelectedIP(); }, this);
    m_update = new TUpdateController(m_ui.StatusPanel1, GetAppVersion(), this);

    m_viewer = new TReportViewer(this);
    m_reportFiles = new TReportFiles(&m_session, m_viewer, ZtFormSR1, this, m_ui.btnOpenReport, this);
    m_scanDataFiles = new TScanDataFiles(&m_session, m_log, ZtFormSR1, this, m_ui.btnOpenScanData, this);
    connect(m_hostActions, &THostActions::saveReportRequested, m_reportFiles,
            &TReportFiles::SaveallasHTMLReport1Click);
    connect(m_hostActions, &THostActions::saveScanDataRequested, m_scanDataFiles,
            &TScanDataFiles::SaveSCANdata1Click);
    // A host's page goes to the viewer (started for it when needed), or to
    // the default browser when the viewer cannot show pages.
    m_hostActions->SetPageViewer([this](const QUrl &url) {
        if (!TReportViewer::Built())
            return false;
        m_viewer->ShowPageOr(url, [this, url] { m_hostActions->OpenUrl(url); });
        return true;
    });

    // The device memory: after the log, whose drawing finishes a run's rows.
    TDeviceMemoryWidgets memory;
    memory.MainWindow = this;
    memory.MemoLog = m_ui.MemoLog;
    memory.OptionsPage = m_ui.tbOptions;
    m_memory = new TDeviceMemoryController(&m_session, m_log, m_hostActions, ZtFormSR1, memory, [this] {
        const TSpeedPreset *preset = SpeedPresetFor(m_options->ReadSpeedPreset());
        return preset ? QString::fromLatin1(preset->CliName) : QString();
    }, this);
    // The history page goes to the report viewer, else the default browser.
    m_memory->SetPageShower([this](const QString &file) {
        const QUrl url = QUrl::fromLocalFile(file);
        m_viewer->ShowPageOr(url, [url] {
            QString error;
            if (!ShellOpen::OpenUrl(url, &error))
                ShowErrorBox(error);
        });
    });

    TInstanceHandOffWidgets front;
    front.MainWindow = this;
    front.PageControl = m_ui.PageControl;
    front.tbScaner = m_ui.tbScaner;
    m_handOff = new TInstanceHandOff(&m_session, m_log, m_reportFiles, m_viewer, front, this);

    TArpRefreshWidgets refresh;
    refresh.MemoLog = m_ui.MemoLog;
    refresh.pbar = m_ui.pbar;
    refresh.lbProgress = m_ui.lbProgress;
    refresh.btnSCAN = m_ui.btnSCAN;
    m_arpRefresh = new TArpRefreshController(&m_session, refresh, [this] { ShowWelcomeText(); }, this);
    connect(m_arpRefresh, &TArpRefreshController::controlsRequested, this, &TForm1::EnableDisableControls);

    connect(m_log, &TLogController::controlsRequested, this, &TForm1::EnableDisableControls);
    connect(m_scanRun, &TScanRunController::controlsRequested, this, &TForm1::EnableDisableControls);
    connect(m_hostActions, &THostActions::refreshRequested, m_scanRun, &TScanRunController::RefreshIP1Click);
    connect(m_hostActions, &THostActions::infoRequested, this, &TForm1::Info1Click);
    connect(m_hostActions, &THostActions::browseSharesRequested, m_shares,
            &TShareListController::BrowseSharedFolders1Click);

    TScanOptionWidgets options;
    options.cbxExtendedScan1 = m_ui.cbxExtendedScan1;
    options.cbxShowMACs = m_ui.cbxShowMACs;
    options.cbxHidePhantomHostsARP = m_ui.cbxHidePhantomHostsARP;
    options.cbxDisableUPnP = m_ui.cbxDisableUPnP;
    options.cbxRandomMacDisable = m_ui.cbxRandomMacDisable;
    options.cbxClearScanDataOnStart = m_ui.cbxClearScanDataOnStart;
    options.seSweepRate = m_ui.seSweepRate;
    options.SpeedRadios = m_ui.SpeedRadios;
    options.PageControl = m_ui.PageControl;
    options.tbScaner = m_ui.tbScaner;
    m_options = new TScanOptionsController(&m_session, ZtFormSR1, options, this);

    connect(m_ui.AdvGlowButton1, &QToolButton::clicked, this, &TForm1::AdvGlowButton1Click);
    // The panel of the randomized-MAC counter follows its counter.
    m_ui.lbRandomMacCnt->installEventFilter(this);
    if (!MakerHomePage.isEmpty()) {
        const auto open = [] {
            QString error;
            if (!ShellOpen::OpenUrl(QUrl(MakerHomePage), &error))
                ShowErrorBox(error);
        };
        for (TClickableLabel *l : {static_cast<TClickableLabel *>(m_ui.lbLink), m_ui.imgLogo}) {
            l->setToolTip(MakerHomePage);
            l->setCursor(Qt::PointingHandCursor);
            connect(l, &TClickableLabel::clicked, this, open);
        }
    }
    m_ui.lbLink->SetLinkEnabled(!MakerHomePage.isEmpty());
}

// ---------------------------------------------------------------------------
// Start-up

void TForm1::FormCreate(const QStringList &args)
{
    // Hint timings: the pause before a hint and the short pause between
    // neighbouring controls come from the application style (program
    // entry); hints stay up 8 s (eventFilter).
    // Exactly one parameter naming an existing ".htmx" (report) or ".scd"
    // (scan data) file, any case.
    const std::optional<THandOffKind> kind = StartupFileKind(args);
    m_startedWithReport = kind == THandOffKind::Report;
    m_startedWithScanData = kind == THandOffKind::ScanData;
    m_startupFile = args.value(1);
    m_reportFiles->StartupArguments = args;
    // FOnEdgeIsReady: the viewer's first page opens the start-up report.
    m_viewer->SetOnEdgeIsReady(m_startedWithReport, [this] { m_reportFiles->OpenStartupReport(); });

    m_ui.PageControl->setCurrentWidget(m_ui.tbScaner);
    setWindowTitle(QStringLiteral("Do VE Vezover"));
    m_ui.lbVer->setText(GetAppVersion());

    const QString pcIP = ZtUDPS1->pcIP();
    m_ui.StatusPanel0->setText(pcIP);
    m_session.SetLocalIdentity(pcIP, ZtUDPS1->pcMAC());

    ShowWelcomeText();
    m_options->ReadSettings();
    m_interfaces->FillInterfaceList();

    // The first start since the system started fills the ARP cache first;
    // the refresh brings the controls back when it ends.
    if (m_arpRefresh->StartIfFirstAfterRestart())
        return;
    m_ui.btnSCAN->setEnabled(true);
    m_ui.cbxShowMACs->setEnabled(true);
    m_ui.cbxExtendedScan1->setEnabled(true);
    m_ui.cbNetInterface->setEnabled(true);
    m_ui.Image2->show();
    m_ui.btnSCAN->setFocus(Qt::OtherFocusReason);
}

void TForm1::ShowWelcomeText()
{
    ::ShowWelcomeText(m_ui.MemoLog);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm1::FormShow()
{
    if (m_startedWithScanData) {
        m_startedWithScanData = false;
        m_scanDataFiles->StartLoadAtStart(m_startupFile);
    }
    m_update->FormShow();
    // The web engine starts when a page is to be shown; a report given at
    // start is, once the window is up.
    if (m_startedWithReport)
        m_viewer->CreateLater();
    KeepFormOnScreen(this);
}

void TForm1::FinishAfterFirstPaint()
{
    // Both are slow to make and nothing needs them before the window shows:
    // the icon decodes every size it comes in, and the clear button looks
    // its picture up in the desktop's icon theme.
    QApplication::setWindowIcon(AppIcon());
    m_ui.edIP->setClearButtonEnabled(true);
}

void TForm1::AttachOneInstance(TZtOneInstance *instance)
{
    m_handOff->Attach(instance);
}

// ---------------------------------------------------------------------------
// Controls and options

void TForm1::EnableDisableControls(bool en)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_ui.btnSCAN, m_ui.btnIpHelp, m_ui.cbxClearScanDataOnStart, m_ui.cbxShowMACs,
             m_ui.cbNetInterface, m_ui.cbxExtendedScan1, m_ui.btnOpenScanData})
        w->setEnabled(en);
    m_ui.Image2->setVisible(en);
    if (en) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        unsetCursor();
    }
}

// ---------------------------------------------------------------------------
// About

void TForm1::ShowAbout(qreal opacity)
{
    if (!frmAbout)
        frmAbout = new TfrmAbout(this);
    setWindowOpacity(opacity);
    frmAbout->exec();
    setWindowOpacity(1.0);
}

void TForm1::AdvGlowButton1Click()
{
    ShowAbout(0.0);
}

void TForm1::Info1Click()
{
    ShowAbout(50.0 / 255.0);
}

// ---------------------------------------------------------------------------
// Closing

bool TForm1::FormCloseQuery()
{
    m_log->TypewriterStop = true;
    if (m_session.ScanInProgress()) {
        ShowWarningBox(QStringLiteral("Wait! scanning in progress!"));
        return false;
    }
    return true;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    m_options->SaveSettings();
    m_shares->StopForClose(2000);
    m_viewer->CloseWindow();
}

void TForm1::EndSessionClose()
{
    // The session is ending: a running scan must not hold it up.
    m_session.Abandon();
    close();
    // An open box (About, a question) would otherwise keep the program alive.
    QApplication::closeAllWindows();
}

void TForm1::SaveSessionState()
{
    m_options->SaveSettings();
    ZtFormSR1->SavePos();
}

bool TForm1::FormKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    // During a scan run Esc is STOP.
    if (m_scanRun->StopRun())
        return true;
    if (ShowQuestionBox(QStringLiteral("Close Application?")) == QMessageBox::Yes)
        close();
    return true;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The window system ends the application (the session manager's last
    // word at log-off): that is a session end, not a close to be refused.
    if (watched == qApp && event->type() == QEvent::Quit && event->spontaneous()) {
        EndSessionClose();
        return true;
    }
    if (watched == m_ui.lbRandomMacCnt) {
        if (event->type() == QEvent::ShowToParent)
            m_ui.pnlRandomMac->show();
        else if (event->type() == QEvent::HideToParent)
            m_ui.pnlRandomMac->hide();
        return QMainWindow::eventFilter(watched, event);
    }

    // Every object's events pass here, also those of objects being torn
    // down: look at the object only for the two events handled here.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ToolTip)
        return QMainWindow::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return QMainWindow::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
            return FormKeyDown(Qt::Key_Escape);
        break;
    }
    case QEvent::ToolTip:
        if (!w->toolTip().isEmpty()) {
            auto *he = static_cast<QHelpEvent *>(event);
            QToolTip::showText(he->globalPos(), w->toolTip(), w, QRect(), HintHidePauseMs);
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
