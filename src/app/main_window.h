#pragma once

#include "net/local_interfaces.h"
#include "scan/scan_input.h"
#include "scan/scan_session.h"
#include "scan/speed_preset.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolButton;
class TClickableLabel;
class TLinkLabel;
class TZtFormSR;
class TZtGauge;
class TfrmAbout;
class THostActions;

// The maker's home page, opened by the header's logo and link.
extern const char *const MakerHomePage;

// The main window. Owns the scan state, the option controls and the log;
// everything here lives on the UI thread.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `udps` gives the PC's network identity; by default it is read from
    // the system (tests pass a fixed one).
    explicit TForm1(QWidget *parent = nullptr, std::unique_ptr<TZtUDPS> udps = {});
    ~TForm1() override;

    // ---- State shared with the scan, the log and the files ----
    // The one owner of the run and table state; the names below forward to it.
    TScanSession Session;
    bool &ScanInProgress = Session.ScanInProgress;     // refuses closing while set
    QString &SelectedLocalIP = Session.SelectedLocalIP; // interface chosen in cbNetInterface
    QString &ScanBaseIP = Session.ScanBaseIP;           // "a.b.c." of the current scan
    int &ScanStart = Session.ScanStart;
    int &ScanEnd = Session.ScanEnd;
    int &iPingTimeout = Session.iPingTimeout;           // seconds, from the speed preset
    TIpScanMode &LastScanMode = Session.LastScanMode;
    TScanInput &ScanInput = Session.ScanInput;          // parsed target; IPlist is its list
    QStringList &ArpSnapshot = Session.ArpSnapshot;     // lines of the last "arp -a"
    QStringList &LastScanList = Session.LastScanList;   // addresses of the last list run
    THostList &HostList = Session.HostList;
    // "Full scan", shared with every probe thread, which reads it while it may change.
    std::shared_ptr<std::atomic<bool>> &FullScanEnabled = Session.FullScanEnabled;
    bool ClearLogOnNextScan = true;  // the first scan clears the welcome text
    bool RebootRefreshMode = false;
    bool StartedWithReport = false;
    bool StartedWithScanData = false;
    bool TypewriterStop = false;     // raised by every close request

    // ---- Components ----
    TZtFormSR *ZtFormSR1 = nullptr;
    std::unique_ptr<TZtUDPS> ZtUDPS1;
    QPointer<TfrmAbout> frmAbout;
    QTimer *Timer2 = nullptr;            // 1000 ms, end of the start-up ARP refresh
    QTimer *Timer3 = nullptr;            // 100 ms, start of the update check
    QTimer *Timer4 = nullptr;            // 500 ms, load of a scan data file given at start
    QTimer *tmrMonitorHtmxScd = nullptr; // 500 ms, hand-off from a second instance

    // ---- Header ----
    TClickableLabel *imgLogo = nullptr;
    QLabel *lbTitle = nullptr;
    TLinkLabel *lbLink = nullptr;
    QLabel *lbVer = nullptr;
    QToolButton *AdvGlowButton1 = nullptr;

    // ---- Top bar ----
    QPushButton *btnSCAN = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *edIP = nullptr;
    QToolButton *btnIpHelp = nullptr;
    QCheckBox *cbxExtendedScan1 = nullptr;
    QCheckBox *cbxShowMACs = nullptr;
    QCheckBox *cbxClearScanDataOnStart = nullptr;
    QLabel *Image2 = nullptr; // coloured network card, above Image3
    QLabel *Image3 = nullptr; // grey network card
    QComboBox *cbNetInterface = nullptr;
    QLabel *lbVPN = nullptr;
    QToolButton *btnOpenScanData = nullptr;
    QToolButton *btnOpenReport = nullptr;
    TZtGauge *pbar = nullptr;
    QLabel *lbProgress = nullptr;

    // ---- Pages ----
    QTabWidget *PageControl = nullptr;
    QWidget *tbScaner = nullptr;
    QWidget *tbOptions = nullptr;
    QTextEdit *MemoLog = nullptr;
    QFrame *pnlRandomMac = nullptr; // white panel at the right end of the tab row
    QLabel *lbTrojkat = nullptr;
    QLabel *lbRandomMacCnt = nullptr;
    QCheckBox *cbxRandomMacDisable = nullptr;
    QCheckBox *cbxHidePhantomHostsARP = nullptr;
    QCheckBox *cbxDisableUPnP = nullptr;
    QGroupBox *grpScanSpeed = nullptr;
    QRadioButton *rbTurboSpeed = nullptr;
    QRadioButton *rbFastScan = nullptr;
    QRadioButton *rbMediumScan = nullptr;
    QRadioButton *rbSlowScan = nullptr;

    // ---- Status bar ----
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel0 = nullptr;          // the PC's own address
    TClickableLabel *StatusPanel1 = nullptr; // scan range and update state

public slots:
    // Enables (or disables) the controls that start work; Image2 shows only
    // while they are enabled.
    void EnableDisableControls(bool en);
    void ShowWelcomeText();

    // ---- Scan run and log (main_window_scan.cpp) ----
    // START SCAN (also Enter in edIP).
    void btnSCANClick();
    void edIPKeyDown(int key);
    void edIPChange();
    // "Refresh this IP": probes `ip` (the host selected in the log) again.
    void RefreshIP1Click(const QString &ip);
    // Redraws the log from HostList and ends the run's busy state.
    void RenderHostLog();
    void cbxShowMACsClick();
    void cbNetInterfaceChange();
    void btnIpHelpClick();
    // Shared handler of the four speed radio buttons.
    void rbFastScanClick();
    void cbxExtendedScan1Click();
    void AdvGlowButton1Click();
    void Info1Click();
    // The desktop session ends (log-off, shutdown, SIGTERM): close at once,
    // without questions, saving settings and the window's place; open boxes
    // and other windows close too.
    void EndSessionClose();
    // The session manager asks for the data (at log-off, but also at any
    // checkpoint): save settings and the window's place, close nothing.
    void SaveSessionState();

public:
    // Time-out of the first checked speed button (TURBO, Fast, Medium, Slow),
    // stored in iPingTimeout; unchanged when none is checked.
    int ReadSpeedPreset();
    // Checks the preset's button and sets the tab caption; other values
    // change nothing.
    void ApplySpeedPreset(int timeout);
    // Checks a radio button without running its handler.
    static void SetRadioSilently(QRadioButton *radio, bool checked);
    QRadioButton *SpeedRadio(const TSpeedPreset &preset) const;

    // The start-up file flags: exactly one parameter naming an existing file
    // whose extension is ".htmx" (report) or ".scd" (scan data), any case.
    // `args` is the whole command line, program first.
    static void ClassifyStartupArgs(const QStringList &args, bool &startedWithReport, bool &startedWithScanData);

    void ReadSettings();
    void SaveSettings();

    // Close rules: false (with a warning) while a scan runs.
    bool FormCloseQuery();

    // ---- Scan run and log (main_window_scan.cpp) ----
    int SavedCaretLine = 0;     // log line of the caret before a redraw the user caused
    int TypewriterDelayMS = 20; // per character of the IP help; tests set 0
    bool LogMenuAttached = false;
    // Puts the log's pop-up menu on (or takes it off) the log: it is there
    // only while results are shown.
    void AttachLogMenu(bool on);

    // ---- Host actions (main_window_actions.cpp) ----
    // Selection, clicks, keys and the pop-up menu of the log.
    THostActions *HostActions = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildHeader(QWidget *host);
    void BuildTopBar(QWidget *host);
    void BuildPages(QWidget *host);
    void BuildStatusBar();
    void ConnectHostActions();
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    bool FormKeyDown(int key);
    void ShowAbout(qreal opacity);
    void OpenMakerPage();

    // ---- Scan run and log (main_window_scan.cpp) ----
    void ConnectScanSession();
    void BeginBusy();  // hourglass once, controls off, menu off
    void SetWaitCursor(bool on);
    bool m_waitCursor = false;
};
