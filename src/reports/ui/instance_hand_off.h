#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTabWidget;
class QTimer;
class QWidget;
class TLogController;
class TReportFiles;
class TReportViewer;
class TScanSession;
class TZtOneInstance;

// The widgets the hand-over brings to the front.
struct TInstanceHandOffWidgets {
    QWidget *MainWindow = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *tbScaner = nullptr;
};

// One running instance of the window per user. A second copy hands the
// report or scan data file it was started with over to the running one (a
// hand-off file in the private temporary folder) and ends; the running
// instance picks the file up within half a second (tmrMonitorHtmxScd),
// shows it, and comes to the front by the window system's own activation
// request. Scan data handed over while a run goes on waits for its end and
// then replaces the run's results only when the user agrees.
class TInstanceHandOff : public QObject {
    Q_OBJECT
public:
    TInstanceHandOff(TScanSession *session, TLogController *log, TReportFiles *reportFiles,
                     TReportViewer *viewer, const TInstanceHandOffWidgets &widgets, QObject *parent = nullptr);

    // The running instance's requests to show itself come to this window.
    void Attach(TZtOneInstance *instance);

    // Shows the window restored and asks the window system to activate it
    // and raise it above the others.
    static void BringToFront(QWidget *window);

    // 500 ms, from the start, never stopped: the hand-off files.
    QTimer *tmrMonitorHtmxScd = nullptr;

public slots:
    // Another copy asked this instance to show itself.
    void ZtOneInstance1CanShow();
    void tmrMonitorHtmxScdTimer();

private:
    void ShowHandedReport(const QString &path);
    // `waitedForRun`: the file was handed over while a run went on, whose
    // results are then not replaced without the user's consent.
    void LoadHandedScanData(const QString &path, bool waitedForRun);

    TScanSession *m_session;
    TLogController *m_log;
    TReportFiles *m_reportFiles;
    TReportViewer *m_viewer;
    TInstanceHandOffWidgets m_w;
    bool m_scanDataWaitedForRun = false;
    bool m_busy = false;
};
