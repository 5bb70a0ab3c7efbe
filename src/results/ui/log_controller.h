#pragma once

#include <QObject>

class QCheckBox;
class QLabel;
class QTextEdit;
class QToolButton;
class QWidget;
class THostActions;
class TScanSession;

// The log's widgets the controller draws into.
struct TLogWidgets {
    QTextEdit *MemoLog = nullptr;
    QCheckBox *cbxShowMACs = nullptr;
    QCheckBox *cbxRandomMacDisable = nullptr;
    QToolButton *btnIpHelp = nullptr;
    QLabel *lbRandomMacCnt = nullptr; // "Randomized MACs hidden: N"
    QLabel *lbTrojkat = nullptr;      // its warning sign
    QWidget *btnSCAN = nullptr;       // takes the focus after a "Show MACs" redraw
};

// The log of the main window: the final drawing of a run, the "Show MACs"
// redraw, the typed IP help, and the state of the log between runs (old
// results cleared or dimmed, the host menu on or off, the caret line).
class TLogController : public QObject {
    Q_OBJECT
public:
    TLogController(TScanSession *session, THostActions *hostActions, const TLogWidgets &widgets,
                   QObject *parent = nullptr);

    // The next START SCAN clears the log first (it still holds the welcome text).
    bool ClearLogOnNextScan = true;
    // Set by every close request: a running IP help stops typing.
    bool TypewriterStop = false;
    // Log line of the caret before a redraw the user caused; put back afterwards.
    int SavedCaretLine = 0;
    // Pause per typed character of the IP help (tests set 0).
    int TypewriterDelayMS = 20;

    // A run starts: clear the log (the first run, or `clearAll`) or dim what
    // it shows, show both scroll bars, take the host menu off and freeze the
    // pane until the final drawing.
    void BeginRun(bool clearAll);
    // A single-host refresh starts: remember the caret line, menu off.
    void BeginRefresh();
    // Unfreezes a pane frozen for a run that did not start after all.
    void CancelRun();

    // The host menu is offered only while results are shown.
    void AttachLogMenu(bool on);
    bool LogMenuAttached() const { return m_menuAttached; }

public slots:
    // The final drawing: the table drawn anew from the session, the
    // randomized-MAC count shown, the menu back, the controls enabled.
    void RenderHostLog();
    void cbxShowMACsClick();
    void btnIpHelpClick();

signals:
    // EnableDisableControls of the window.
    void controlsRequested(bool enabled);

private:
    TScanSession *m_session;
    THostActions *m_hostActions;
    TLogWidgets m_w;
    bool m_menuAttached = false;
};
