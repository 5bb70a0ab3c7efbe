#pragma once

#include "net/share_browser.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTextEdit;

// "Browse Shared Folders": lists the selected host's shares on a thread of
// its own, one listing at a time, and appends the result at the end of the
// log as plain lines.
class TShareListController : public QObject {
    Q_OBJECT
public:
    using TSelectedIP = std::function<QString()>;
    TShareListController(QTextEdit *memoLog, TSelectedIP selectedIP, QObject *parent = nullptr);

    // A listing is running.
    bool Running() const { return FShareBrowseThread && !FShareBrowseThread->isFinished(); }
    // The window closes: ask a running listing to stop and keep handling
    // events until it has ended, `waitMs` at most.
    void StopForClose(int waitMs);

    // Tests replace the attempt and its timing.
    void SetAttempt(TShareAttempt attempt, TShareTiming timing)
    {
        FAttempt = std::move(attempt);
        FTiming = timing;
    }

public slots:
    void BrowseSharedFolders1Click();
    void ShareListMessage(int status, const QStringList &entries);

private:
    QTextEdit *FMemo;
    TSelectedIP FSelectedIP;
    QPointer<TShareBrowseThread> FShareBrowseThread;
    TShareAttempt FAttempt;
    TShareTiming FTiming;
};
