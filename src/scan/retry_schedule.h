#pragma once

#include <QtGlobal>

#include <chrono>
#include <deque>
#include <vector>

// The order in which a sweep asks its addresses: every address once, in
// order, then each that stays silent again once its previous request is
// `settle` old, so a retry round follows the one before it with no pause.
// Round 2 always runs; round k + 1 only once round k has found somebody new
// (a round that finds nobody ends the retries), and never past `maxRounds`.
// Only the last requests wait the settle time at the end.
class TRetrySchedule {
public:
    using TClock = std::chrono::steady_clock;

    struct TStep {
        enum class TKind { Send, Wait, Done };
        TKind Kind = TKind::Done;
        quint32 Index = 0; // Send: which address (0 .. total - 1)
        int Round = 0;     // Send: 1 for the first request, 2 for the first retry...
        TClock::time_point Until; // Wait: nothing to send before this
    };

    TRetrySchedule(quint32 total, int maxRounds, TClock::duration settle);

    // What to do at `now`. A Send step stays the answer until Sent() is told.
    TStep Next(TClock::time_point now);
    // The request of `step` went (or was given up) at `at`. An address that
    // cannot be asked at all (`retry` false) is not asked again either.
    void Sent(const TStep &step, TClock::time_point at, bool retry = true);
    // Address `index` answered; true the first time.
    bool Found(quint32 index);
    bool IsFound(quint32 index) const { return m_found[index] != 0; }

    int Rounds() const { return m_rounds; }         // highest round asked so far
    quint32 FirstRoundSent() const { return m_cursor; } // addresses asked at least once

private:
    struct TAsked {
        TClock::time_point At;
        quint32 Index;
    };
    // Whether requests of rounds below `round` may still come.
    bool LowerPending(int round) const;

    quint32 m_total;
    int m_maxRounds;
    TClock::duration m_settle;
    quint32 m_cursor = 0;
    int m_rounds = 0;
    std::vector<quint8> m_found;
    std::vector<quint8> m_round;            // the round each address was last asked in
    std::vector<std::deque<TAsked>> m_asked; // per round, in time order
    std::vector<quint8> m_roundFoundNew;    // per round: somebody answered it first
};
