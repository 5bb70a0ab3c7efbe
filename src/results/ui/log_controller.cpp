/*
 * Drives the main window's log through a run. BeginRun clears or dims the old results, takes the
 * host menu off and freezes repainting. RenderHostLog, connected to the session's completed
 * signal, draws the table anew, puts the menu back, unfreezes the pane and returns the caret to
 * SavedCaretLine. BeginRefresh and cbxShowMACsClick store that line before their redraw, and
 * CancelRun unfreezes a pane whose run never started. btnIpHelpClick replaces the log with the
 * typed IP help, which stops early once TypewriterStop is raised.
 */
#include "results/ui/log_controller.h"

#include "results/ui/host_actions.h"
#include "results/ui/log_view.h"
#include "scan/scan_session.h"

#include <QCheckBox>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QColor DimmedLogText(0x38, 0x57, 0x63);
const QColor CaretText(0x80, 0x80, 0x80);

void ScrollBarsOn(QTextEdit *log)
{
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

} // namespace

TLogController::TLogController(TScanSession *session, THostActions *hostActions,
                               const TLogWidgets &widgets, QObject *parent)
    : QObject(parent), m_session(session), m_hostActions(hostActions), m_w(widgets)
{
    setObjectName(QStringLiteral("LogController"));
    connect(m_w.cbxShowMACs, &QCheckBox::toggled, this, &TLogController::cbxShowMACsClick);
    connect(m_w.btnIpHelp, &QToolButton::clicked, this, &TLogController::btnIpHelpClick);
    connect(m_session, &TScanSession::completed, this, &TLogController::RenderHostLog);
}

void TLogController::AttachLogMenu(bool on)
{
    m_menuAttached = on;
    if (m_hostActions)
        m_hostActions->AttachMenu(on);
}

void TLogController::BeginRun(bool clearAll)
{
    // The flag is dropped after the first clear, so later runs without clearAll keep and dim the
    // old results instead of clearing them.
    if (ClearLogOnNextScan) {
        m_w.MemoLog->clear();
        ClearLogOnNextScan = false;
    }
    if (clearAll) {
        m_w.MemoLog->clear();
    } else {
        // Only the foreground is merged into every character, so pictures and other attributes of
        // the old results stay as they were.
        QTextCursor all(m_w.MemoLog->document());
        all.select(QTextCursor::Document);
        QTextCharFormat dim;
        dim.setForeground(DimmedLogText);
        all.mergeCharFormat(dim);
    }
    ScrollBarsOn(m_w.MemoLog);
    AttachLogMenu(false);
    // The pane is frozen until the final drawing.
    m_w.MemoLog->setUpdatesEnabled(false);
}

void TLogController::BeginRefresh()
{
    ScrollBarsOn(m_w.MemoLog);
    // RenderHostLog looks this block number up after redrawing; if the new log has fewer lines,
    // the caret stays at the end where DrawComposedLog left it.
    SavedCaretLine = m_w.MemoLog->textCursor().blockNumber();
    AttachLogMenu(false);
}

void TLogController::CancelRun()
{
    // Only the freeze is undone; the menu stays off until the next RenderHostLog.
    if (!m_w.MemoLog->updatesEnabled())
        m_w.MemoLog->setUpdatesEnabled(true);
}

void TLogController::RenderHostLog()
{
    QTextEdit *log = m_w.MemoLog;
    log->clear();
    ScrollBarsOn(log);
    // One block per host line: the host actions map a clicked block to its row.
    log->setLineWrapMode(QTextEdit::NoWrap);

    m_session->FinishResults();
    const TComposedLog composed =
        m_session->ComposeLog(m_w.cbxShowMACs->isChecked(), m_w.cbxRandomMacDisable->isChecked());
    DrawComposedLog(log, composed);

    const int hidden = composed.HiddenRandomCount;
    m_w.lbRandomMacCnt->setText(QStringLiteral("Randomized MACs hidden: %1").arg(hidden));
    m_w.lbRandomMacCnt->setVisible(hidden > 0);
    m_w.lbTrojkat->setVisible(hidden > 0);

    // This is set after DrawComposedLog, so it colours only what is typed later, not the drawn
    // lines.
    log->setTextColor(CaretText);
    AttachLogMenu(true);
    emit controlsRequested(true);
    // The pane repaints only once the table, the menu and the controls are all back, whether
    // BeginRun or cbxShowMACsClick froze it.
    if (!log->updatesEnabled())
        log->setUpdatesEnabled(true);

    const QTextBlock line = log->document()->findBlockByNumber(SavedCaretLine);
    if (line.isValid())
        log->setTextCursor(QTextCursor(line));
}

void TLogController::cbxShowMACsClick()
{
    // Without hosts there is nothing to redraw, and during a scan the final drawing is still to
    // come.
    if (m_session->HostList().isEmpty() || m_session->ScanInProgress())
        return;
    SavedCaretLine = m_w.MemoLog->textCursor().blockNumber();
    m_w.MemoLog->setUpdatesEnabled(false);
    RenderHostLog();
    m_w.btnSCAN->setFocus(Qt::OtherFocusReason);
}

void TLogController::btnIpHelpClick()
{
    emit controlsRequested(false);
    // The log no longer shows hosts: a right click must not offer to
    // refresh one (that would redraw the log under the typing).
    AttachLogMenu(false);
    m_w.MemoLog->clear();
    // A close request raises the flag and ends the whole help, not just a row.
    TypewriterStop = false;
    for (const TIpHelpRow &row : IpHelpRows) {
        // Checked before each row as well as inside TypewriterDisplay, so a stop during one row
        // also skips all the rows after it.
        if (TypewriterStop)
            break;
        if (row.TwoEmptyLinesFirst) {
            QTextCursor c(m_w.MemoLog->document());
            c.movePosition(QTextCursor::End);
            c.insertBlock();
            c.insertBlock();
        }
        TypewriterDisplay(m_w.MemoLog, QString::fromUtf8(row.Msg), QColor(QRgb(row.Color)),
                          QColor(QRgb(row.CursorColor)), row.Styl, QStringLiteral("Consolas"), 12,
                          TypewriterDelayMS, TypewriterStop);
    }
    emit controlsRequested(true);
}
