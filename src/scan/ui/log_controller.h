#pragma once

#include "results/host_line.h"

#include <QObject>

#include <memory>

class QCheckBox;
class QLabel;
class QTextEdit;
class QTimer;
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

    // Lines of the final drawing not yet in the log: a large table is drawn
    // a part per turn of the event loop, so the window keeps answering.
    bool DrawingPending() const { return m_drawing != nullptr; }
    // Rows the first part always holds (a /24's worth: a scan of one
    // network is drawn at once, as before), and the time after which a part
    // ends once it holds at least kMinRowsPerPart rows.
    static constexpr qsizetype kFirstPartRows = 300;
    static constexpr qsizetype kMinRowsPerPart = 50;
    static constexpr int kPartMs = 20;

public slots:
    // The final drawing: the table drawn anew from the session, the
    // randomized-MAC count shown, the menu back, the controls enabled.
    void RenderHostLog();
    void cbxShowMACsClick();
    void btnIpHelpClick();

signals:
    // EnableDisableControls of the window.
    void controlsRequested(bool enabled);
    // The last line of a final drawing is in the log.
    void drawingFinished();

private:
    // Composes and appends the next part of the drawing (at least
    // `minRows` rows); the timer brings the rest.
    void DrawNextPart(qsizetype minRows);
    void ShowHiddenCount(int hidden);
    // Drops what is left of a drawing (the log is about to change).
    void StopDrawing();
    // The caret to SavedCaretLine once that line is drawn.
    void PlaceCaret(bool atEnd);

    TScanSession *m_session;
    THostActions *m_hostActions;
    TLogWidgets m_w;
    bool m_menuAttached = false;

    // The drawing under way: rows [m_nextRow, m_rowCount) are still to come.
    std::unique_ptr<THostLogComposer> m_drawing;
    qsizetype m_nextRow = 0;
    qsizetype m_rowCount = 0;
    qsizetype m_linesDrawn = 0;
    qsizetype m_lastDrawnRow = -1;
    bool m_caretPlaced = false;
    // The document as the last part left it: anything else that changes
    // the log (welcome text, a run, the IP help) ends the drawing.
    int m_revision = 0;
    int m_characters = 0;
    QTimer *m_drawTimer = nullptr;
};
