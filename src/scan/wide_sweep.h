#pragma once

#include "scan/sweep_rate.h"

#include <QByteArray>
#include <QThread>

#include <atomic>

// What a sweep covers and how hard it may push.
struct TSweepPlan {
    quint32 First = 0;        // both included, host order
    quint32 Last = 0;
    quint32 LocalAddress = 0; // the chosen interface's address: source of every request
    int Rate = DefaultSweepRate;         // packets a second, ARP and ICMP together
    int TimeoutSeconds = 14;  // the preset's ping time-out: bounds the retry rounds
};

// What a finished sweep did.
struct TSweepCounts {
    quint64 ArpSent = 0;
    quint64 IcmpSent = 0;
    int Found = 0;
    int Rounds = 0;
    bool UsedArp = false;        // on-link addresses asked by ARP from a packet socket
    bool NeighbourPaced = false; // on-link addresses left to the kernel's resolution
};

// Finds who answers in a run too large to probe address by address. On-link
// addresses are asked by ARP from a packet socket when this process may open
// one; every other address (and on-link ones without that socket, paced so
// the kernel's shared neighbour table never fills) gets ICMP echo from one
// socket. All sends share one pace. Retry rounds go only to the silent and
// end when one finds nobody new. Each answering address is told at once.
class TWideSweep : public QThread {
    Q_OBJECT
public:
    explicit TWideSweep(const TSweepPlan &plan, QObject *parent = nullptr);
    ~TWideSweep() override;

    // Ends the sweep soon (within a few milliseconds); safe from any thread.
    void Stop() { m_stop.store(true); }
    // Valid once finished.
    TSweepCounts Counts() const { return m_counts; }
    quint32 Total() const { return m_plan.Last - m_plan.First + 1; }

signals:
    // `mac` is the ARP reply's sender MAC (6 bytes), empty for ICMP.
    void hostFound(quint32 address, const QByteArray &mac);
    // Addresses asked at least once, of all; hosts found so far; whether the
    // kernel's resolution paces the sweep (slower: no packet socket).
    void sweepProgress(quint32 swept, quint32 total, int found, bool slowResolution);

protected:
    void run() override;

private:
    TSweepPlan m_plan;
    TSweepCounts m_counts;
    std::atomic<bool> m_stop {false};
};
