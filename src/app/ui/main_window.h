#pragma once

#include "app/ui/main_window_widgets.h"
#include "net/local_interfaces.h"
#include "scan/scan_session.h"

#include <QCoreApplication>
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
class TScanOptionsController;
class TScanRunController;
class TShareListController;
class TUpdateController;
class TZtFormSR;
class TZtOneInstance;
class TfrmAbout;

// The main window: a shell that builds its controls and wires them to one
// controller per capability (scan run, scan options, log, host actions,
// interface choice, report viewer, report and scan data files), and owns the
// close rules. Its scan session is a child named "ScanSession". Everything
// here lives on the UI thread.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `udps` gives the PC's network identity; by default it is read from
    // the system (tests pass a fixed one). `args` is the command line,
    // program first: one existing ".htmx" / ".scd" file given there is
    // shown or loaded once the window shows.
    explicit TForm1(QWidget *parent = nullptr, std::unique_ptr<TZtUDPS> udps = {},
                    const QStringList &args = QCoreApplication::arguments());
    ~TForm1() override;

    // This window is the running instance: other copies' requests to show
    // themselves come here (their files come through the hand-off files).
    void AttachOneInstance(TZtOneInstance *instance);

    // What can wait until the window has painted for the first time (the
    // program calls it then): the application's icon, which this window and
    // its dialogs show, and the clear button of the address field.
    void FinishAfterFirstPaint();

public slots:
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
    void FormCreate(const QStringList &args);
    void FormShow();
    void FormClose();
    // Close rules: false (with a warning) while a scan runs.
    bool FormCloseQuery();
    bool FormKeyDown(int key);
    // Enables (or disables) the controls that start work; Image2 shows only
    // while they are enabled, and enabling puts the arrow cursor back.
    void EnableDisableControls(bool en);
    void ShowWelcomeText();
    void AdvGlowButton1Click();
    void Info1Click();
    void ShowAbout(qreal opacity);

    TMainWindowWidgets m_ui;
    TScanSession m_session;
    std::unique_ptr<TZtUDPS> ZtUDPS1;
    TZtFormSR *ZtFormSR1 = nullptr;
    QPointer<TfrmAbout> frmAbout;
    THostActions *m_hostActions = nullptr;
    TLogController *m_log = nullptr;
    TScanRunController *m_scanRun = nullptr;
    TScanOptionsController *m_options = nullptr;
    TInterfaceChooser *m_interfaces = nullptr;
    TReportViewer *m_viewer = nullptr;
    TReportFiles *m_reportFiles = nullptr;
    TScanDataFiles *m_scanDataFiles = nullptr;
    TShareListController *m_shares = nullptr;
    TUpdateController *m_update = nullptr;
    TArpRefreshController *m_arpRefresh = nullptr;
    TInstanceHandOff *m_handOff = nullptr;
    // The program was started with one existing ".htmx" / ".scd" file.
    bool m_startedWithReport = false;
    bool m_startedWithScanData = false;
    QString m_startupFile;
    TDeviceMemoryController *m_memory = nullptr;
};
