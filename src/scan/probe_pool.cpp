#include "scan/probe_pool.h"

#include "base/diagnostics.h"
#include "base/ipv4.h"
#include "scan/no_loop_dispatcher.h"
#include "scan/probe_thread.h"

#include <QMetaObject>

namespace {

// A probe's deepest call (the system's name lookup) needs a few dozen KiB;
// small stacks are quicker to map, cache and give back than the usual 8 MiB.
constexpr uint kProbeStackSize = 256 * 1024;

} // namespace

TProbePool::TProbePool(TProbeRelay::Deliver deliver,
                       std::shared_ptr<const std::atomic<bool>> fullScan, QObject *parent)
    : QObject(parent)
    , m_deliver(std::move(deliver))
    , m_fullScan(std::move(fullScan))
{
    m_launcher.setObjectName(QStringLiteral("ProbeLauncher"));
    NewGeneration();
}

TProbePool::~TProbePool()
{
    m_generation.Relay->Detach();
    m_generation.Abandoned->store(true);
    if (m_launchContext) {
        // Jobs not yet taken up are dropped with their events.
        m_launcher.quit();
        m_launcher.wait();
        delete m_launchContext;
    }
}

void TProbePool::NewGeneration()
{
    // Only the deliverer is reached through `this`, and the relay is
    // detached before this object goes.
    m_generation.Relay = TProbeRelay::Create([this](const THostInfo &info) {
        --m_owed;
        m_deliver(info);
    });
    m_generation.Abandoned = std::make_shared<std::atomic<bool>>(false);
}

int TProbePool::DropQueued()
{
    const int dropped = int(m_queue.size());
    m_queue.clear();
    m_owed -= dropped;
    return dropped;
}

void TProbePool::AbandonRunning()
{
    DropQueued();
    m_generation.Relay->Detach();
    m_generation.Abandoned->store(true);
    m_owed = 0;
    // Let-go probes may wait out a long ping time-out: the next run does
    // not wait for their places.
    m_abandonedRunning += m_running;
    m_running = 0;
    NewGeneration();
}

void TProbePool::Add(const TJob &job)
{
    ++m_owed;
    if (m_running < kMaxRunning && m_queue.empty())
        Launch(job);
    else
        m_queue.push_back(job);
}

void TProbePool::AddUnreachable(const QString &text)
{
    ++m_owed;
    THostInfo silent;
    silent.IP = text;
    m_generation.Relay->Post(silent);
}

void TProbePool::Launch(const TJob &job)
{
    ++m_running;
    if (!m_launchContext) {
        m_launcher.start();
        m_launchContext = new QObject;
        m_launchContext->moveToThread(&m_launcher);
    }
    QThread *home = thread();
    const auto start = [this, job, home, generation = m_generation] {
        // Let go before it started: only its place is given back.
        if (generation.Abandoned->load()) {
            QMetaObject::invokeMethod(
                this, [this, generation] { OnProbeFinished(generation.Abandoned); },
                Qt::QueuedConnection);
            return;
        }
        // A failure is handled later, on this object's thread: never from
        // inside Add(), and without recursion when many fail in a row.
        if (!StartProbeThread(job, generation, home))
            QMetaObject::invokeMethod(
                this,
                [this, generation, address = job.Address] { OnLaunchFailed(generation, address); },
                Qt::QueuedConnection);
    };
    if (m_launcher.isRunning())
        QMetaObject::invokeMethod(m_launchContext, start, Qt::QueuedConnection);
    else
        start(); // no launcher to be had: this thread starts the probes itself
}

bool TProbePool::StartProbeThread(const TJob &job, const TGeneration &generation, QThread *home)
{
    // Only this object's address is used here, for connections that Qt
    // drops when the pool is gone; nothing of the pool is read (the
    // full-scan flag is set once, before the launcher starts).
    TResolveHostThread *t = TResolveHostThread::CreateSingle(
        job.Address, job.LocalBindIP, true, generation.Relay, m_fullScan, generation.Abandoned);
    t->FPingTimeout = job.PingTimeout;
    t->setStackSize(kProbeStackSize);
    // A probe waits on its sockets directly and runs no event loop.
    t->setEventDispatcher(new TNoLoopDispatcher);
    ++*m_alive;
    connect(t, &QObject::destroyed, [alive = m_alive] { --*alive; });
    connect(t, &QThread::finished, this,
            [this, abandoned = generation.Abandoned] { OnProbeFinished(abandoned); });
    t->start();
    if (!t->isRunning() && !t->isFinished()) {
        delete t;
        return false;
    }
    // Freed by the owner's event loop, which outlives the launcher.
    if (t->thread() != home)
        t->moveToThread(home);
    return true;
}

void TProbePool::OnLaunchFailed(const TGeneration &generation, quint32 address)
{
    // No thread to be had (thread or memory limit): a silent host, so the
    // run still completes.
    THostInfo silent;
    silent.IP = IPv4Text(address);
    qCWarning(lcScan, "no thread for the probe of %s: counted as silent", qPrintable(silent.IP));
    generation.Relay->Post(silent);
    OnProbeFinished(generation.Abandoned);
}

void TProbePool::OnProbeFinished(const std::shared_ptr<std::atomic<bool>> &generation)
{
    if (generation != m_generation.Abandoned) {
        --m_abandonedRunning;
        return;
    }
    --m_running;
    while (m_running < kMaxRunning && !m_queue.empty()) {
        const TJob job = m_queue.front();
        m_queue.pop_front();
        Launch(job);
    }
}
