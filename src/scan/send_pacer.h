#pragma once

#include <QtGlobal>

#include <chrono>

// A token bucket: at most `rate` sends a second, on average and in any
// stretch longer than a few milliseconds (the bucket holds 5 ms of
// tokens, so a late wake-up catches up without a burst above the rate).
class TSendPacer {
public:
    using TClock = std::chrono::steady_clock;

    explicit TSendPacer(int rate, TClock::time_point now = TClock::now());

    // Takes one token when there is one.
    bool Take(TClock::time_point now = TClock::now());
    // Time until the next token.
    std::chrono::nanoseconds Wait(TClock::time_point now = TClock::now());
    // Time until `count` tokens are there (at most what the bucket holds):
    // a sender that wakes up for a batch instead of for every packet.
    std::chrono::nanoseconds WaitFor(int count, TClock::time_point now = TClock::now());
    // Sends one wake-up should make: about 2 ms of the rate, at least one.
    int Batch() const;
    int Rate() const { return m_rate; }

private:
    void Refill(TClock::time_point now);

    int m_rate;
    double m_capacity;
    double m_tokens;
    TClock::time_point m_last;
};
