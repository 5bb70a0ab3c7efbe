#pragma once

#include "scan/probe_relay.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <deque>
#include <memory>

// Runs the probe threads of a session: at most kMaxRunning at once, the
// others queued in order until a place frees up. Every address yields
// exactly one record through the relay, also when its thread cannot be
// started: it then counts as a silent host.
//
// The threads are made and started by a launcher thread of the pool's own:
// while hundreds of fresh probes compete for the processors, the owner's
// thread (the window's) only hands jobs over and stays free to draw.
class TProbePool : public QObject {
    Q_OBJECT
public:
    // A whole /24 still starts at once.
    static constexpr int kMaxRunning = 256;

    struct TJob {
        quint32 Address = 0; // host order
        QString LocalBindIP;
        int PingTimeout = 1;
    };

    // `deliver` runs on this object's thread, one record at a time.
    TProbePool(TProbeRelay::Deliver deliver, std::shared_ptr<const std::atomic<bool>> fullScan,
               QObject *parent = nullptr);
    // Queued jobs are dropped; running probes end on their own and deliver nowhere.
    ~TProbePool() override;

    void Add(const TJob &job);
    // Text that is no IPv4 address reaches no host: its record is a silent
    // host's, handed over at the next pass of the event loop.
    void AddUnreachable(const QString &text);
    // Records still owed to the deliverer: jobs added, less records handed
    // over, jobs dropped and probes abandoned.
    int Owed() const { return m_owed; }
    // Queued jobs are dropped (no record for them); returns how many.
    int DropQueued();
    // Running probes and those being launched are let go: their records are
    // dropped, and they skip what is left of their work at their next step
    // (a ping waits out its time-out). They hold no place any more: until
    // they end, up to kMaxRunning more threads may run. They free themselves.
    void AbandonRunning();
    int Running() const { return m_running; }
    int Queued() const { return int(m_queue.size()); }
    // Probe threads made and not yet freed: a thread that has sent its
    // record still has its last steps to run before it is gone.
    int Alive() const { return m_alive->load(); }

private:
    // The probes launched together until they are abandoned: their relay
    // and the flag that tells them to end early.
    struct TGeneration {
        std::shared_ptr<TProbeRelay> Relay;
        std::shared_ptr<std::atomic<bool>> Abandoned;
    };
    void NewGeneration();
    void Launch(const TJob &job);
    // Makes and starts the probe thread of `job` (on the launcher thread, or
    // on this one when there is no launcher); false when it cannot start.
    bool StartProbeThread(const TJob &job, const TGeneration &generation, QThread *home);
    void OnLaunchFailed(const TGeneration &generation, quint32 address);
    // `generation`: the Abandoned flag of the probe's generation.
    void OnProbeFinished(const std::shared_ptr<std::atomic<bool>> &generation);

    TProbeRelay::Deliver m_deliver;
    TGeneration m_generation; // this object's thread only: launches copy it
    int m_owed = 0;
    std::shared_ptr<const std::atomic<bool>> m_fullScan;
    std::deque<TJob> m_queue;
    int m_running = 0;          // of the current generation
    int m_abandonedRunning = 0; // let go, not yet ended
    // Counted on the launcher thread, uncounted wherever a thread is freed.
    std::shared_ptr<std::atomic<int>> m_alive = std::make_shared<std::atomic<int>>(0);
    QThread m_launcher;
    QObject *m_launchContext = nullptr; // lives on m_launcher
};
