#include "scan/ui/scan_run_controller.h"

#include "app/ui/message_boxes.h"
#include "app/ui/palette_colour.h"
#include "app/ui/zt_gauge.h"
#include "results/ui/log_controller.h"
#include "scan/progress_text.h"
#include "scan/scan_session.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>

namespace {

const QColor InvalidTargetBack(0xFF, 0xC4, 0xC4);
const QColor GaugeBar(0xFF, 0x00, 0x80);
const QColor GaugeBackScan(0xC5, 0xC5, 0xE2);
const QColor GaugeBackRefresh(0xE6, 0xE6, 0xF2);
const QColor StoppedText(0x80, 0x80, 0x80);

void ResetGauge(TZtGauge *gauge, int maximum, const QColor &back)
{
    // The range first: a gauge ignores a position outside it.
    gauge->setMinValue(0);
    gauge->setMaxValue(qMax(maximum, 1));
    gauge->setProgress(0);
    gauge->setBarColor(GaugeBar);
    gauge->setBackColor(back);
}

} // namespace

TScanRunController::TScanRunController(TScanSession *session, TLogController *log,
                                       const TScanRunWidgets &widgets,
                                       std::function<int()> readSpeedPreset, QObject *parent)
    : QObject(parent), m_session(session), m_log(log), m_w(widgets),
      m_readSpeedPreset(std::move(readSpeedPreset))
{
    setObjectName(QStringLiteral("ScanRunController"));
    connect(m_w.btnSCAN, &QPushButton::clicked, this, &TScanRunController::OnScanButton);
    connect(m_w.edIP, &QLineEdit::textChanged, this, &TScanRunController::edIPChange);
    m_w.edIP->installEventFilter(this);

    connect(m_session, &TScanSession::progress, this, [this](int received, int expected, int, int) {
        if (m_report.Swept)
            return; // the run's reports draw the bar
        m_w.pbar->setMinValue(0);
        m_w.pbar->setMaxValue(qMax(expected, 1));
        m_w.pbar->setProgress(qMin(received, qMax(expected, 1)));
    });
    connect(m_session, &TScanSession::elapsed, this, [this](quint32 seconds) {
        if (m_report.Swept) {
            m_w.lbProgress->setText(PhasedProgressLabelText(m_report, seconds));
            return;
        }
        m_w.lbProgress->setText(
            ProgressLabelText(m_session->ProgressDone(), m_session->ProgressTotal(), seconds));
    });
    connect(m_session, &TScanSession::progressReport, this, &TScanRunController::OnProgressReport);
    // After the log's own handler (made before this controller): the log is drawn by then.
    connect(m_session, &TScanSession::completed, this, &TScanRunController::OnRunCompleted);
    connect(m_log, &TLogController::drawingFinished, this, [this] {
        if (m_stoppedLine)
            AppendStoppedLine();
    });
}

void TScanRunController::AppendStoppedLine()
{
    m_stoppedLine = false;
    // Non-breaking spaces: the host menu takes the second word of a line
    // for an address, and this line has none.
    QString text = QStringLiteral("Scan stopped: %1 hosts found before the stop.")
                       .arg(m_session->HostList().size());
    text.replace(u' ', QChar::Nbsp);
    QTextCursor end(m_w.MemoLog->document());
    end.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(StoppedText);
    if (!m_w.MemoLog->document()->isEmpty())
        end.insertBlock();
    end.insertText(text, format);
}

void TScanRunController::OnScanButton()
{
    if (m_scanRunning)
        StopRun();
    else
        btnSCANClick();
}

bool TScanRunController::StopRun()
{
    if (!m_scanRunning)
        return false;
    if (m_session->Stop()) {
        // Nothing more to press until the run has ended.
        m_w.btnSCAN->setEnabled(false);
        m_w.lbProgress->setText(QStringLiteral("stopping..."));
    }
    return true;
}

void TScanRunController::OnRunCompleted()
{
    if (!m_scanRunning)
        return;
    m_scanRunning = false;
    m_report = TScanProgress();
    m_w.btnSCAN->setText(QStringLiteral("START SCAN"));
    // The log's handler brought the controls back already.
    m_w.btnSCAN->setEnabled(true);
    // The log's drawing started before this: a large table's last part
    // is still to come, a small one is in already.
    m_stoppedLine = m_session->LastRunStopped();
    if (m_stoppedLine && !m_log->DrawingPending())
        AppendStoppedLine();
}

void TScanRunController::OnProgressReport(const TScanProgress &report)
{
    if (!m_scanRunning || !(report.Swept || m_report.Swept))
        return; // runs without a sweep are drawn as they always were
    m_report = report;
    m_report.Swept = true;
    m_w.pbar->setMinValue(0);
    m_w.pbar->setMaxValue(qMax(report.Total, 1));
    m_w.pbar->setProgress(qBound(0, report.Done, qMax(report.Total, 1)));
    if (!m_session->StopRequested())
        m_w.lbProgress->setText(PhasedProgressLabelText(
            m_report, quint32(qMax<qint64>(0, m_session->ScanStartTime().secsTo(QDateTime::currentDateTime())))));
}

bool TScanRunController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_w.edIP && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edIPKeyDown(key);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TScanRunController::edIPKeyDown(int key)
{
    // Enter with any modifier acts as START SCAN, but only while the button
    // could be pressed: not during the IP help or a run.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_w.btnSCAN->isEnabled())
        btnSCANClick();
}

void TScanRunController::edIPChange()
{
    SetPaletteColour(m_w.edIP, QPalette::Base, Qt::white);
}

void TScanRunController::BeginBusy()
{
    emit controlsRequested(false);
    if (!QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TScanRunController::EndBusy()
{
    m_log->CancelRun();
    emit controlsRequested(true); // also puts the arrow back
}

void TScanRunController::btnSCANClick()
{
    // The target field stays enabled during a run, so Enter can get here:
    // the run in progress goes on and this start is dropped.
    if (m_session->ScanInProgress())
        return;

    const QString target = m_w.edIP->text();
    TScanInput check;
    ParseScanInput(target, check, m_session->SelectedLocalIP());
    if (check.ipScanMode == ipsInvalid) {
        // Records the refused target as the last mode; nothing else changes.
        m_session->Start(check, 0);
        SetPaletteColour(m_w.edIP, QPalette::Base, InvalidTargetBack);
        ShowErrorBox(check.Refusal.isEmpty()
                         ? QStringLiteral("Błędne dane do skanowania!")
                         : QStringLiteral("Błędne dane do skanowania!\n") + check.Refusal);
        m_w.edIP->selectAll();
        m_w.edIP->setFocus(Qt::OtherFocusReason);
        return;
    }

    m_log->BeginRun(m_session->Options().ClearOnScanStart);
    m_w.PageControl->setCurrentWidget(m_w.tbScaner);
    BeginBusy();
    ResetGauge(m_w.pbar, 1, GaugeBackScan);
    m_w.lbProgress->setText(QStringLiteral("0%"));

    // STOP from the start: a click while the probes are handed out stops the run.
    m_scanRunning = true;
    m_stoppedLine = false;
    m_report = TScanProgress();
    m_w.btnSCAN->setText(QStringLiteral("STOP"));
    m_w.btnSCAN->setEnabled(true);
    // Records may arrive (and be counted) while Start is still starting probes.
    if (m_session->Start(check, m_readSpeedPreset()) != TScanSession::TStartResult::Started) {
        m_scanRunning = false;
        m_w.btnSCAN->setText(QStringLiteral("START SCAN"));
        EndBusy();
        return;
    }
    m_w.StatusPanel1->setText(m_session->ScanRangeText());
    m_w.pbar->setMaxValue(qMax(m_session->ResultsExpected(), 1));
    m_w.pbar->setProgress(qMin(m_session->ResultsReceived(), m_w.pbar->maximum()));
}

void TScanRunController::RefreshIP1Click(const QString &ip)
{
    if (m_session->ScanInProgress())
        return;
    m_log->BeginRefresh();
    BeginBusy();
    ResetGauge(m_w.pbar, 1, GaugeBackRefresh);
    m_w.lbProgress->setText(QStringLiteral("0%"));
    if (!m_session->RefreshIP(ip))
        EndBusy();
}
