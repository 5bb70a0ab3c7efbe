#include "scan/retry_schedule.h"

#include <algorithm>

TRetrySchedule::TRetrySchedule(quint32 total, int maxRounds, TClock::duration settle)
    : m_total(total)
    , m_maxRounds(std::max(1, maxRounds))
    , m_settle(settle)
    , m_found(total, 0)
    , m_round(total, 0)
    , m_asked(size_t(m_maxRounds) + 1)
    , m_roundFoundNew(size_t(m_maxRounds) + 1, 0)
{
}

bool TRetrySchedule::LowerPending(int round) const
{
    if (m_cursor < m_total)
        return true;
    for (int r = 1; r < round; ++r) {
        if (!m_asked[size_t(r)].empty())
            return true;
    }
    return false;
}

TRetrySchedule::TStep TRetrySchedule::Next(TClock::time_point now)
{
    TStep step;
    bool waiting = false;
    TClock::time_point until = TClock::time_point::max();
    auto waitUntil = [&](TClock::time_point t) {
        waiting = true;
        until = std::min(until, t);
    };
    // New addresses first: the retries that wait meanwhile go after them
    // back to back, where retries first would leave the pace idle at the
    // end while the last requests of round 1 age.
    if (m_cursor < m_total) {
        step.Kind = TStep::TKind::Send;
        step.Index = m_cursor;
        step.Round = 1;
        return step;
    }
    // The oldest rounds first: their requests are the oldest.
    for (int r = 1; r <= m_maxRounds; ++r) {
        std::deque<TAsked> &asked = m_asked[size_t(r)];
        while (!asked.empty() && m_found[asked.front().Index])
            asked.pop_front();
        if (asked.empty())
            continue;
        const bool mayRetry = r < m_maxRounds && (r == 1 || m_roundFoundNew[size_t(r)]);
        if (mayRetry) {
            if (asked.front().At + m_settle <= now) {
                step.Kind = TStep::TKind::Send;
                step.Index = asked.front().Index;
                step.Round = r + 1;
                return step;
            }
            waitUntil(asked.front().At + m_settle);
            continue;
        }
        // No retry (yet): the round's answers are awaited until its last
        // request has settled; a round that found somebody by then goes on.
        if (asked.back().At + m_settle > now) {
            waitUntil(asked.back().At + m_settle);
        } else if (!LowerPending(r)) {
            asked.clear(); // it found nobody: the rest are silent
        }
    }
    if (waiting) {
        step.Kind = TStep::TKind::Wait;
        step.Until = until;
    }
    return step;
}

void TRetrySchedule::Sent(const TStep &step, TClock::time_point at, bool retry)
{
    if (step.Kind != TStep::TKind::Send || step.Round < 1 || step.Round > m_maxRounds)
        return;
    if (step.Round == 1) {
        if (step.Index != m_cursor)
            return;
        ++m_cursor;
    } else {
        std::deque<TAsked> &from = m_asked[size_t(step.Round - 1)];
        if (from.empty() || from.front().Index != step.Index)
            return;
        from.pop_front();
    }
    m_round[step.Index] = quint8(step.Round);
    if (retry)
        m_asked[size_t(step.Round)].push_back({at, step.Index});
    m_rounds = std::max(m_rounds, step.Round);
}

bool TRetrySchedule::Found(quint32 index)
{
    if (index >= m_total || m_found[index])
        return false;
    m_found[index] = 1;
    const int round = m_round[index];
    if (round >= 2)
        m_roundFoundNew[size_t(round)] = 1;
    return true;
}
