/*
 * Lists a host's SMB shares by running each attempt on a detached thread and polling it from the
 * caller, abandoning an attempt after a time limit and retrying a set number of times. Each
 * attempt writes into its own shared block, and a global counter tracks living attempt threads so
 * the end of the program can wait for them. Results become marked entries, which ShareListLines
 * turns into log lines. TShareBrowseThread runs the listing off the calling thread and reports
 * through a signal.
 */
#include "net/share_browser.h"

#include "base/host_name.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// What one attempt writes, owned jointly by the attempt's thread and the
// share thread: an abandoned attempt keeps its own block alive and never
// touches the next one's.
struct TAttemptBlock {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    bool Success = false;
    QList<TSmbShare> Shares;

    // True when the attempt finished within `ms`; the predicate also covers spurious wake-ups and
    // a finish that came before the wait began.
    bool WaitFinished(int ms)
    {
        std::unique_lock<std::mutex> guard(Lock);
        return Done.wait_for(guard, std::chrono::milliseconds(ms), [this] { return Finished; });
    }
};

constexpr int kLibraryGraceMs = 1000;

// Attempt threads still alive, for WaitForShareAttempts.
std::mutex g_attemptsLock;
std::condition_variable g_attemptsDone;
int g_attempts = 0;

bool StartAttempt(const QString &address, const TShareAttempt &attempt, int limitMs,
                  const std::shared_ptr<TAttemptBlock> &block)
{
    {
        std::lock_guard<std::mutex> guard(g_attemptsLock);
        // Counted before the thread exists, so WaitForShareAttempts never sees zero while a thread
        // is being started.
        ++g_attempts;
    }
    try {
        // The thread holds its own copy of `block`, which keeps the block alive after BrowseShares
        // has returned or moved on.
        std::thread([address, attempt, limitMs, block] {
            QList<TSmbShare> shares;
            // The library's own time-out lies a little beyond the limit: a
            // silent host is abandoned at the limit, as designed, and the
            // abandoned attempt still ends soon after by itself.
            const bool ok = attempt ? attempt(address, shares)
                                    : ListSmbShares(address, limitMs + kLibraryGraceMs, shares);
            {
                std::lock_guard<std::mutex> guard(block->Lock);
                block->Success = ok;
                block->Shares = std::move(shares);
                block->Finished = true;
            }
            block->Done.notify_all();
            std::lock_guard<std::mutex> guard(g_attemptsLock);
            --g_attempts;
            g_attemptsDone.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // std::thread throws std::system_error when no thread can be started; the count is undone,
        // and BrowseShares gives up with no value.
        std::lock_guard<std::mutex> guard(g_attemptsLock);
        --g_attempts;
        return false;
    }
    return true;
}

QString ShownName(const QString &name)
{
    QString s = name.left(kMaxHostNameChars);
    // Replaces C0 and C1 control characters (below 32, and 127 to 159) with "?"; the cut to
    // kMaxHostNameChars comes first.
    for (QChar &c : s)
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() <= 159))
            c = u'?';
    return s;
}

} // namespace

QString ShareMark(TSmbShareKind kind)
{
    switch (kind) {
    case TSmbShareKind::Disk:
        return QStringLiteral("[Disk] ");
    case TSmbShareKind::Printer:
        return QStringLiteral("[Printer] ");
    case TSmbShareKind::Device:
        return QStringLiteral("[Device] ");
    case TSmbShareKind::Ipc:
        return QStringLiteral("[IPC] ");
    case TSmbShareKind::Other:
        break;
    }
    return QStringLiteral("[Other] ");
}

std::optional<TShareListResult> BrowseShares(const QString &address, const std::atomic<bool> &stop,
                                             const TShareAttempt &attempt, const TShareTiming &timing)
{
    int failed = 0;
    for (;;) {
        // A fresh block for each attempt: a late answer from an abandoned attempt lands in its old
        // block, which is no longer read.
        auto block = std::make_shared<TAttemptBlock>();
        if (!StartAttempt(address, attempt, timing.AttemptLimitMs, block))
            return std::nullopt;
        QElapsedTimer started;
        started.start();
        bool finished = false;
        for (;;) {
            // Each round sleeps PollMs, then waits up to PollMs more, so with the defaults a
            // silent host is abandoned after a little over 2000 ms.
            QThread::msleep(ulong(timing.PollMs));
            if (stop.load())
                return std::nullopt;
            finished = block->WaitFinished(timing.PollMs);
            if (finished || started.elapsed() > timing.AttemptLimitMs)
                break;
        }
        if (finished) {
            std::lock_guard<std::mutex> guard(block->Lock);
            if (block->Success) {
                TShareListResult result;
                for (const TSmbShare &s : block->Shares) {
                    if (s.Name.isEmpty() || s.Name.endsWith(u'$'))
                        continue;
                    result.Entries.append(ShareMark(s.Kind) + ShownName(s.Name));
                }
                // Shares such as "C$" and "IPC$" alone leave no entries, which is reported as
                // unavailable.
                result.Status = result.Entries.isEmpty() ? kSharesUnavailable : kSharesFound;
                return result;
            }
        }
        // A timed-out attempt and one that reported failure both count here; with 3 attempts the
        // pause comes only twice.
        if (++failed >= timing.Attempts)
            return TShareListResult {kSharesUnavailable, {}};
        if (stop.load())
            return std::nullopt;
        QThread::msleep(ulong(timing.PauseMs));
    }
}

QStringList ShareListLines(int status, const QStringList &entries)
{
    switch (status) {
    case kSharesFound:
        break;
    case kSharesUnavailable:
        return {QStringLiteral("--- No shares available or access denied ---")};
    case kSharesAborted:
        return {QStringLiteral("--- Share scan aborted ---")};
    case kSharesError:
        return {QStringLiteral("--- Error while scanning shares ---")};
    default:
        return {};
    }
    if (entries.isEmpty())
        return {QStringLiteral("--- No shares found (empty list) ---")};
    static const std::pair<const char *, const char *> kSymbols[] = {
        {"[Disk] ", "🗂️ "}, {"[Printer] ", "🖨️ "}, {"[Device] ", "🔌 "}, {"[IPC] ", "📡 "}};
    QStringList lines {QStringLiteral("--- Shares found: ---")};
    for (const QString &entry : entries) {
        QString line;
        // The mark is replaced by its symbol, e.g. "[Disk] Public" becomes "🗂️ Public"; "[Other] "
        // matches none and keeps its mark behind "❓ ".
        for (const auto &[mark, symbol] : kSymbols) {
            if (entry.startsWith(QLatin1String(mark))) {
                line = QString::fromUtf8(symbol) + entry.mid(int(qstrlen(mark)));
                break;
            }
        }
        lines.append(line.isEmpty() ? QString::fromUtf8("❓ ") + entry : line);
    }
    return lines;
}

bool WaitForShareAttempts(int ms)
{
    std::unique_lock<std::mutex> guard(g_attemptsLock);
    return g_attemptsDone.wait_for(guard, std::chrono::milliseconds(ms), [] { return g_attempts == 0; });
}

TShareBrowseThread::TShareBrowseThread(const QString &address, TShareAttempt attempt, TShareTiming timing)
    : FShareIP(address), FAttempt(std::move(attempt)), FTiming(timing)
{
    // The thread object deletes itself once run() has returned.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TShareBrowseThread::run()
{
    const std::optional<TShareListResult> result = BrowseShares(FShareIP, FStop, FAttempt, FTiming);
    // FStop is checked again because a stop can be set after BrowseShares reached its result.
    if (result && !FStop.load())
        emit shareListReady(result->Status, result->Entries);
}
