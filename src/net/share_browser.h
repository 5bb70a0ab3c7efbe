#pragma once

#include "platform/smb_share_list.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

// Listing the shared folders of one host: up to three attempts of about
// 2 s each, 300 ms apart. An attempt runs on a thread of its own and may
// block far longer than its limit; it is then abandoned and runs on alone,
// writing only into storage of its own.

// Status codes of a finished listing, as the log prints them.
enum TShareListStatus : int {
    kSharesFound = 0,        // entries follow (an empty list: "empty list")
    kSharesUnavailable = 1,  // no answer, refused, or hidden shares only
    kSharesAborted = 2,
    kSharesError = 3,
};

struct TShareTiming {
    int AttemptLimitMs = 2000; // an attempt not finished by then is abandoned
    int PollMs = 100;          // sleep, then wait this long for the attempt, per round
    int PauseMs = 300;         // between a failed attempt and the next
    int Attempts = 3;
};

struct TShareListResult {
    int Status = kSharesUnavailable;
    QStringList Entries; // "[Disk] Public", "[Printer] hp", ...
};

// One listing attempt: true with the host's shares, false when it failed.
using TShareAttempt = std::function<bool(const QString &address, QList<TSmbShare> &shares)>;

// "[Disk] ", "[Printer] ", "[Device] ", "[IPC] " or "[Other] ".
QString ShareMark(TSmbShareKind kind);

// Runs the attempts (ListSmbShares when `attempt` is empty). Hidden shares
// (names ending in "$") and unnamed ones are left out; names are cut to the
// host-name limit with control characters shown as "?". Nothing (no value)
// when `stop` was set before a result was reached.
std::optional<TShareListResult> BrowseShares(const QString &address, const std::atomic<bool> &stop,
                                             const TShareAttempt &attempt = {},
                                             const TShareTiming &timing = {});

// The log lines of a finished listing: the heading and one line per entry,
// its mark turned into a symbol; nothing for an unknown status.
QStringList ShareListLines(int status, const QStringList &entries);

// Attempts still running (abandoned ones included); waits up to `ms` for
// them to end. The program calls it before it ends, so no attempt is cut off
// inside the SMB library.
bool WaitForShareAttempts(int ms);

// The share thread: lists `FShareIP` and reports once with shareListReady,
// unless it was stopped first. Frees itself when done.
class TShareBrowseThread : public QThread {
    Q_OBJECT
public:
    explicit TShareBrowseThread(const QString &address, TShareAttempt attempt = {},
                                TShareTiming timing = {});

    const QString FShareIP;
    // Stop request (the window closes): the thread ends without a report.
    std::atomic<bool> FStop {false};

signals:
    void shareListReady(int status, const QStringList &entries);

protected:
    void run() override;

private:
    TShareAttempt FAttempt;
    TShareTiming FTiming;
};
