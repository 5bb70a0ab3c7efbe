#pragma once

#include "scan/scan_progress.h"

#include <QObject>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;
class TLogController;
class TScanSession;
class TZtGauge;

// The widgets a scan run works with.
struct TScanRunWidgets {
    QLineEdit *edIP = nullptr;
    QPushButton *btnSCAN = nullptr;
    TZtGauge *pbar = nullptr;
    QLabel *lbProgress = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QTextEdit *MemoLog = nullptr; // gets the "stopped" line
    QTabWidget *PageControl = nullptr;
    QWidget *tbScaner = nullptr;
};

// Scan run control as the window sees it: START SCAN (also Enter in the
// target field), which reads STOP during a run (Esc too stops it),
// "Refresh this IP", the gauge, the progress label and the scan range in
// the status bar. The run itself belongs to TScanSession; the
// log is drawn by TLogController when the session says the run is complete.
class TScanRunController : public QObject {
    Q_OBJECT
public:
    // `readSpeedPreset` gives the ping time-out of the checked speed preset.
    TScanRunController(TScanSession *session, TLogController *log, const TScanRunWidgets &widgets,
                       std::function<int()> readSpeedPreset, QObject *parent = nullptr);

public slots:
    // Starts a run; during one, does nothing (Enter in the target field).
    void btnSCANClick();
    // STOP (the button during a run, or Esc): true when a scan run was
    // going, whether it stops now or was stopping already.
    bool StopRun();
    // "Refresh this IP": probes `ip` (the host selected in the log) again.
    void RefreshIP1Click(const QString &ip);
    void edIPKeyDown(int key);
    void edIPChange();

signals:
    // EnableDisableControls of the window.
    void controlsRequested(bool enabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BeginBusy();
    void EndBusy();
    void OnScanButton();
    void OnRunCompleted();
    void AppendStoppedLine();
    void OnProgressReport(const TScanProgress &report);
    void ShowPhasedLabel(quint32 seconds);

    TScanSession *m_session;
    TLogController *m_log;
    TScanRunWidgets m_w;
    std::function<int()> m_readSpeedPreset;
    bool m_scanRunning = false;   // a run started by START SCAN is going
    bool m_stoppedLine = false;   // the log's "stopped" line follows its drawing
    TScanProgress m_report;       // the last report of the run (sweeping runs)
};
