#pragma once

#include "app/ui/main_window_widgets.h"
#include "net/local_interfaces.h"
#include "scan/scan_session.h"
#include "scan/speed_preset.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class TArpRefreshController;
class TDeviceMemoryController;
class TInstanceHandOff;
class TInterfaceChooser;
class THostActions;
class TLogController;
class TReportFiles;
class TReportViewer;
class TScanDataFiles;
class TScanRunController;
class TShareListController;
class TUpdateController;
class TZtFormSR;
class TZtOneInstance;
class TfrmAbout;

// The main window: builds its controls, wires them to one controller per
// capability (scan run, log, host actions, interface choice, report viewer,
// report and scan data files), keeps the options and their settings, and
// owns the close rules. Everything here
// lives on the UI thread.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `udps` gives the PC's network identity; by default it is read from
    // the system (tests pass a fixed one).
    explicit TForm1(QWidget *parent = nullptr, std::unique_ptr<TZtUDPS> udps = {});
    ~TForm1() override;

    // The scan runs and their results.
    TScanSession &Session() { return m_session; }

    // Ping time-out in seconds of the checked speed preset.
    int iPingTimeout = DefaultPingTimeout;
    // The program was started with one existing ".htmx" / ".scd" file.
    bool StartedWithReport = false;
    bool StartedWithScanData = false;

    // The start-up file flags: exactly one parameter naming an existing file
    // whose extension is ".htmx" (report) or ".scd" (scan data), any case.
    // `args` is the whole command line, program first.
    static void ClassifyStartupArgs(const QStringList &args, bool &startedWithReport, bool &startedWithScanData);

    // Time-out of the first checked speed button (TURBO, Fast, Medium, Slow),
    // stored in iPingTimeout; unchanged when none is checked.
    int ReadSpeedPreset();
    // Checks the preset's button and sets the tab caption; other values
    // change nothing.
    void ApplySpeedPreset(int timeout);
    // Checks a radio button without running its handler.
    static void SetRadioSilently(QRadioButton *radio, bool checked);

    // Close rules: false (with a warning) while a scan runs.
    bool FormCloseQuery();

    // This window is the running instance: other copies' requests to show
    // themselves come here (their files come through the hand-off files).
    void AttachOneInstance(TZtOneInstance *instance);

public slots:
    // Enables (or disables) the controls that start work; Image2 shows only
    // while they are enabled, and enabling puts the arrow cursor back.
    void EnableDisableControls(bool en);
    void ShowWelcomeText();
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

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConnectControllers();
    void FormCreate();
    void FormShow();
    void FormClose();
    bool FormKeyDown(int key);
    void ReadSettings();
    void SaveSettings();
    // The options that act on a run, as the check boxes show them now.
    void SyncScanOptions();
    void ShowAbout(qreal opacity);

    TMainWindowWidgets m_ui;
    TScanSession m_session;
    std::unique_ptr<TZtUDPS> ZtUDPS1;
    TZtFormSR *ZtFormSR1 = nullptr;
    QPointer<TfrmAbout> frmAbout;
    THostActions *m_hostActions = nullptr;
    TLogController *m_log = nullptr;
    TScanRunController *m_scanRun = nullptr;
    TInterfaceChooser *m_interfaces = nullptr;
    TReportViewer *m_viewer = nullptr;
    TReportFiles *m_reportFiles = nullptr;
    TScanDataFiles *m_scanDataFiles = nullptr;
    TShareListController *m_shares = nullptr;
    TUpdateController *m_update = nullptr;
    TArpRefreshController *m_arpRefresh = nullptr;
    TInstanceHandOff *m_handOff = nullptr;
    TDeviceMemoryController *m_memory = nullptr;
};
