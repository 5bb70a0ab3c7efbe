/*
 * Paces sends with a token bucket. Take and WaitFor first refill tokens from the time since the
 * last refill, capped at m_capacity. Take then spends one token, and WaitFor reports how long
 * until enough tokens exist.
 */
#include "scan/send_pacer.h"

#include <algorithm>
#include <cmath>

TSendPacer::TSendPacer(int rate, TClock::time_point now)
    : m_rate(std::max(1, rate))
    , m_capacity(std::max(1.0, m_rate / 200.0))
    , m_tokens(1.0) // the first packet at once, then the rate
    , m_last(now)
{
}

void TSendPacer::Refill(TClock::time_point now)
{
    // A clock that has not moved forward adds nothing and keeps m_last.
    if (now <= m_last)
        return;
    const double seconds = std::chrono::duration<double>(now - m_last).count();
    m_tokens = std::min(m_capacity, m_tokens + seconds * m_rate);
    m_last = now;
}

bool TSendPacer::Take(TClock::time_point now)
{
    Refill(now);
    if (m_tokens < 1.0)
        return false;
    m_tokens -= 1.0;
    return true;
}

std::chrono::nanoseconds TSendPacer::Wait(TClock::time_point now)
{
    return WaitFor(1, now);
}

std::chrono::nanoseconds TSendPacer::WaitFor(int count, TClock::time_point now)
{
    Refill(now);
    const double want = std::max(1.0, std::min(double(count), std::floor(m_capacity)));
    if (m_tokens >= want)
        return std::chrono::nanoseconds(0);
    // The added nanosecond rounds the wait up: at rate 5000, being 0.5 tokens short gives 100001
    // ns.
    return std::chrono::nanoseconds(qint64((want - m_tokens) * 1e9 / m_rate) + 1);
}

int TSendPacer::Batch() const
{
    return std::max(1, std::min(int(m_capacity), m_rate / 500));
}
