/*
 * Runs one share listing at a time for the address that the FSelectedIP callback returns, on a
 * TShareBrowseThread. It appends the lines that ShareListLines makes from the thread's
 * shareListReady result to the end of the log. FShareBrowseThread is a QPointer, so it reads null
 * once the thread object is gone. StopForClose relies on that pointer to set the thread's FStop
 * flag and then wait.
 */
#include "net/ui/share_list_controller.h"

#include "widgets/message_boxes.h"
#include "widgets/window_placement.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

TShareListController::TShareListController(QTextEdit *memoLog, TSelectedIP selectedIP, QObject *parent)
    : QObject(parent), FMemo(memoLog), FSelectedIP(std::move(selectedIP))
{
    setObjectName(QStringLiteral("ShareListController"));
}

void TShareListController::BrowseSharedFolders1Click()
{
    const QString ip = FSelectedIP ? FSelectedIP() : QString();
    if (ip.isEmpty()) {
        ShowInfoBox(QStringLiteral("No IP selected!"));
        return;
    }
    // A thread object that still exists but has finished does not block a new listing; only one
    // still running does.
    if (FShareBrowseThread && !FShareBrowseThread->isFinished()) {
        ShowInfoBox(QStringLiteral("Another BrowseShares is already running!"));
        return;
    }
    auto *thread = new TShareBrowseThread(ip, FAttempt, FTiming);
    connect(thread, &TShareBrowseThread::shareListReady, this, &TShareListController::ShareListMessage);
    FShareBrowseThread = thread; // cleared when the thread deletes itself
    thread->start();
}

void TShareListController::ShareListMessage(int status, const QStringList &entries)
{
    const QStringList lines = ShareListLines(status, entries);
    // A result that yields no lines adds nothing, and without a log the result is dropped.
    if (lines.isEmpty() || !FMemo)
        return;
    // Share names come from the network: inserted as text, never as markup.
    QTextCursor cursor(FMemo->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat plain;
    plain.setForeground(FMemo->palette().color(QPalette::Text));
    for (const QString &line : lines) {
        cursor.insertBlock(QTextBlockFormat(), plain);
        cursor.insertText(line, plain);
    }
    FMemo->verticalScrollBar()->setValue(FMemo->verticalScrollBar()->maximum());
}

void TShareListController::StopForClose(int waitMs)
{
    if (!FShareBrowseThread)
        return;
    FShareBrowseThread->FStop = true;
    // The wait also ends when the QPointer has become null, not only when the thread reports
    // finished.
    WaitWithMessages(waitMs, [this] { return !FShareBrowseThread || FShareBrowseThread->isFinished(); });
}
