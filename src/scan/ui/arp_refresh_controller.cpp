/*
 * Drives the start-up ARP refresh screen. StartRefresh turns the gauge and log into a refresh
 * display, disables the controls and asks the session to probe. The session's arpRefreshed signal
 * then runs OnRefreshed, which shows the done state and starts the one-shot Timer2. Its timeout
 * restores the welcome text, the controls and the scan button's focus before emitting finished.
 * RebootRefreshMode is true from StartRefresh until OnRefreshed runs or the session refuses the
 * start.
 */
#include "scan/ui/arp_refresh_controller.h"

#include "widgets/zt_gauge.h"
#include "net/restart_check.h"
#include "results/ui/rtf_insert.h"
#include "scan/scan_session.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace {

constexpr int kControlsBackAfterMs = 1000;
const QColor kRefreshBar(0x00, 0xFF, 0x00);
const QColor kRefreshBack(0xFF, 0xFF, 0xFF);
const QColor kDoneBar(0xFF, 0x00, 0x80);
const QColor kDoneBack(0xE6, 0xE6, 0xF2);
const QColor kGrey(0x80, 0x80, 0x80);

} // namespace

TArpRefreshController::TArpRefreshController(TScanSession *session, const TArpRefreshWidgets &widgets,
                                             std::function<void()> showWelcomeText, QObject *parent)
    : QObject(parent), m_session(session), m_w(widgets), m_showWelcomeText(std::move(showWelcomeText))
{
    setObjectName(QStringLiteral("ArpRefreshController"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setSingleShot(true);
    Timer2->setInterval(kControlsBackAfterMs);
    connect(Timer2, &QTimer::timeout, this, &TArpRefreshController::Timer2Timer);
    connect(m_session, &TScanSession::arpRefreshed, this, &TArpRefreshController::OnRefreshed);
}

bool TArpRefreshController::StartIfFirstAfterRestart()
{
    // The check runs before SaveBootTick, and SaveBootTick stores this start's tick whichever way
    // the check goes.
    RebootRefreshMode = IsFirstStartAfterRestart();
    SaveBootTick();
    if (!RebootRefreshMode)
        return false;
    StartRefresh();
    return true;
}

void TArpRefreshController::StartRefresh()
{
    RebootRefreshMode = true;
    // The wait cursor is pushed only when no override cursor is set yet, so repeated starts do not
    // stack overrides.
    if (!QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::WaitCursor);

    // The gauge counts every address of the /24 (the session's progress
    // moves it); its colours say this is no scan.
    m_w.pbar->setBorderVisible(true);
    m_w.pbar->setMinValue(0);
    // 254 covers the hosts of the /24 until a successful start replaces the maximum with the
    // session's expected count.
    m_w.pbar->setMaxValue(254);
    m_w.pbar->setProgress(0);
    m_w.pbar->setBarColor(kRefreshBar);
    m_w.pbar->setBackColor(kRefreshBack);
    m_w.lbProgress->setText(QStringLiteral("ARP refresh..."));

    QTextEdit *log = m_w.MemoLog;
    log->clear();
    log->setReadOnly(false);
    QTextCursor c(log->document());
    c.movePosition(QTextCursor::Start);
    QTextCharFormat f;
    f.setFontPointSize(9);
    f.setForeground(kGrey);
    c.setCharFormat(f);
    c.insertText(QStringLiteral(" ARP cache update process.\n"), f);
    log->setTextCursor(c);
    InsertEmbeddedSnippet(log, QStringLiteral("scanning_04.rtf"));
    // The picture is taller than the log: its first line stays in view.
    log->moveCursor(QTextCursor::Start);
    log->setReadOnly(true);

    emit controlsRequested(false);
    // Processing events lets the disabled controls and the new log repaint before the probes
    // begin.
    QCoreApplication::processEvents();

    if (!m_session->StartArpRefresh()) {
        // Only a run already in progress refuses it; that run brings the
        // controls back when it ends.
        RebootRefreshMode = false;
        return;
    }
    // qMax keeps the maximum at 1 or more when the session expects no results.
    m_w.pbar->setMaxValue(qMax(m_session->ResultsExpected(), 1));
}

void TArpRefreshController::OnRefreshed()
{
    RebootRefreshMode = false;
    m_w.pbar->setBorderVisible(false);
    m_w.pbar->setBarColor(kDoneBar);
    m_w.pbar->setBackColor(kDoneBack);
    m_w.pbar->setProgress(0);
    m_w.pbar->setVisible(true);

    QTextEdit *log = m_w.MemoLog;
    log->clear();
    QTextCursor c(log->document());
    QTextCharFormat f;
    f.setFontPointSize(12);
    c.insertText(QStringLiteral("\n ARP cache OK\n"), f);

    m_w.lbProgress->setText(QStringLiteral("ARP cache updated"));
    // Timer2 leaves the done message on screen for 1000 ms before Timer2Timer brings the controls
    // back.
    Timer2->start();
}

void TArpRefreshController::Timer2Timer()
{
    // Stopping also covers a direct call of the slot while the timer is still pending.
    Timer2->stop();
    if (m_showWelcomeText)
        m_showWelcomeText();
    emit controlsRequested(true);
    m_w.btnSCAN->setFocus(Qt::OtherFocusReason);
    emit finished();
}
