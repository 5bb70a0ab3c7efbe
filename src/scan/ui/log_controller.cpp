#include "scan/ui/log_controller.h"

#include "results/ui/host_actions.h"
#include "results/ui/log_view.h"
#include "scan/scan_session.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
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
    m_drawTimer = new QTimer(this);
    m_drawTimer->setObjectName(QStringLiteral("LogDrawTimer"));
    m_drawTimer->setInterval(0);
    connect(m_drawTimer, &QTimer::timeout, this, [this] { DrawNextPart(kMinRowsPerPart); });
}

void TLogController::StopDrawing()
{
    m_drawTimer->stop();
    m_drawing.reset();
}

void TLogController::ShowHiddenCount(int hidden)
{
    m_w.lbRandomMacCnt->setText(QStringLiteral("Randomized MACs hidden: %1").arg(hidden));
    m_w.lbRandomMacCnt->setVisible(hidden > 0);
    m_w.lbTrojkat->setVisible(hidden > 0);
}

void TLogController::DrawNextPart(qsizetype minRows)
{
    QTextEdit *log = m_w.MemoLog;
    QTextDocument *doc = log->document();
    if (!m_drawing || doc->revision() != m_revision || doc->characterCount() != m_characters
        || m_session->HostList().size() != m_rowCount) {
        StopDrawing();
        return;
    }
    QElapsedTimer part;
    part.start();
    // Steps of a few dozen rows, each one edit step, until the time is up.
    constexpr qsizetype kStep = 25;
    const qsizetype first = m_nextRow;
    QList<TLogLine> lines;
    lines.reserve(kStep);
    while (m_nextRow < m_rowCount && (m_nextRow - first < minRows || !part.hasExpired(kPartMs))) {
        lines.clear();
        const qsizetype to = qMin(m_rowCount, m_nextRow + kStep);
        for (; m_nextRow < to; ++m_nextRow) {
            TLogLine line;
            if (!m_session->ComposeLogLine(*m_drawing, m_nextRow, line))
                continue;
            lines << std::move(line);
            m_lastDrawnRow = m_nextRow;
        }
        AppendLogLines(log, lines, m_linesDrawn > 0);
        m_linesDrawn += lines.size();
    }
    const bool done = m_nextRow >= m_rowCount;
    // The last row hidden: the text ends with a line break.
    if (done && m_linesDrawn > 0 && m_lastDrawnRow != m_rowCount - 1)
        AppendLogBreak(log);
    m_revision = doc->revision();
    m_characters = doc->characterCount();
    ShowHiddenCount(m_drawing->HiddenRandomCount);
    PlaceCaret(done);
    if (!done) {
        m_drawTimer->start();
        return;
    }
    StopDrawing();
    emit drawingFinished();
}

void TLogController::PlaceCaret(bool atEnd)
{
    if (m_caretPlaced)
        return;
    QTextEdit *log = m_w.MemoLog;
    const QTextBlock line = log->document()->findBlockByNumber(SavedCaretLine);
    // The last line may still be on its way: the caret waits for its line.
    const bool lineDrawn = line.isValid() && (atEnd || line.next().isValid());
    if (lineDrawn) {
        log->setTextCursor(QTextCursor(line));
    } else if (atEnd) {
        QTextCursor end(log->document());
        end.movePosition(QTextCursor::End);
        log->setTextCursor(end);
        log->setTextColor(CaretText);
    } else {
        return;
    }
    m_caretPlaced = true;
}

void TLogController::AttachLogMenu(bool on)
{
    m_menuAttached = on;
    if (m_hostActions)
        m_hostActions->AttachMenu(on);
}

void TLogController::BeginRun(bool clearAll)
{
    StopDrawing();
    if (ClearLogOnNextScan) {
        m_w.MemoLog->clear();
        ClearLogOnNextScan = false;
    }
    if (clearAll) {
        m_w.MemoLog->clear();
    } else {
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
    // The refresh changes rows under a drawing still under way.
    StopDrawing();
    ScrollBarsOn(m_w.MemoLog);
    SavedCaretLine = m_w.MemoLog->textCursor().blockNumber();
    AttachLogMenu(false);
}

void TLogController::CancelRun()
{
    if (!m_w.MemoLog->updatesEnabled())
        m_w.MemoLog->setUpdatesEnabled(true);
}

void TLogController::RenderHostLog()
{
    StopDrawing();
    QTextEdit *log = m_w.MemoLog;
    log->clear();
    ScrollBarsOn(log);
    // One block per host line: the host actions map a clicked block to its row.
    log->setLineWrapMode(QTextEdit::NoWrap);

    m_session->FinishResults();
    m_drawing = std::make_unique<THostLogComposer>(
        m_session->LogComposer(m_w.cbxShowMACs->isChecked(), m_w.cbxRandomMacDisable->isChecked()));
    m_nextRow = 0;
    m_rowCount = m_session->HostList().size();
    m_linesDrawn = 0;
    m_lastDrawnRow = -1;

    log->setTextColor(CaretText);
    AttachLogMenu(true);
    emit controlsRequested(true);
    if (!log->updatesEnabled())
        log->setUpdatesEnabled(true);

    // The first part now (a table of one network is all of it), the rest
    // a part per turn of the event loop.
    m_caretPlaced = false;
    m_revision = log->document()->revision();
    m_characters = log->document()->characterCount();
    DrawNextPart(kFirstPartRows);
}

void TLogController::cbxShowMACsClick()
{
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
    StopDrawing();
    m_w.MemoLog->clear();
    // A close request raises the flag and ends the whole help, not just a row.
    TypewriterStop = false;
    for (const TIpHelpRow &row : IpHelpRows) {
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
