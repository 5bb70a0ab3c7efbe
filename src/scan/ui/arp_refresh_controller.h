#pragma once

#include <QObject>

#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class TScanSession;
class TZtGauge;

// The widgets the start-up ARP refresh works with.
struct TArpRefreshWidgets {
    QTextEdit *MemoLog = nullptr;
    TZtGauge *pbar = nullptr;
    QLabel *lbProgress = nullptr;
    QPushButton *btnSCAN = nullptr;
};

// The first start after the system started: the kernel's neighbour table is
// empty then, and the ARP harvest of the first scan would find no MAC. So
// every address of the selected /24 is probed once in the background (the
// records are dropped), the progress is shown, and only then do the scan
// controls come back, one second after "ARP cache updated".
class TArpRefreshController : public QObject {
    Q_OBJECT
public:
    // `showWelcomeText` writes the start-up hint into the log again.
    TArpRefreshController(TScanSession *session, const TArpRefreshWidgets &widgets,
                          std::function<void()> showWelcomeText, QObject *parent = nullptr);

    // The start-up step: decides whether this is the first start since the
    // system started, stores this start's uptime in every case, and starts
    // the refresh when it is. False when the controls may be enabled at once.
    bool StartIfFirstAfterRestart();
    // Starts the refresh screen and the probes (also for tests).
    void StartRefresh();

    // True from the refresh's start until its last record has arrived.
    bool RebootRefreshMode = false;
    // One-shot, 1000 ms: the end of the refresh screen.
    QTimer *Timer2 = nullptr;

public slots:
    void Timer2Timer();

signals:
    // EnableDisableControls of the window.
    void controlsRequested(bool enabled);
    // The controls are back and START SCAN has the focus.
    void finished();

private:
    void OnRefreshed();

    TScanSession *m_session;
    TArpRefreshWidgets m_w;
    std::function<void()> m_showWelcomeText;
};
