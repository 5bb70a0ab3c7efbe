#include "scan/wide_sweep.h"

#include "base/diagnostics.h"
#include "platform/arp_request_socket.h"
#include "platform/icmp_sweep_socket.h"
#include "platform/interface_network.h"
#include "platform/neighbour_limit.h"
#include "scan/retry_schedule.h"
#include "scan/send_pacer.h"

#include <poll.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A request this old has had its answer: the address may be asked again,
// and after the last request the sweep waits this long.
constexpr milliseconds kSettle(700);
// Replies read between two sends at most: a flood cannot starve the sends.
constexpr int kReadsPerTurn = 2048;

} // namespace

TWideSweep::TWideSweep(const TSweepPlan &plan, QObject *parent)
    : QThread(parent)
    , m_plan(plan)
{
}

TWideSweep::~TWideSweep()
{
    Stop();
    wait();
}

void TWideSweep::run()
{
    const quint32 total = Total();
    std::unique_ptr<TRetrySchedule> schedule;
    int foundCount = 0;
    quint32 swept = 0;

    TInterfaceNetwork net;
    const bool haveNet = FindInterfaceNetwork(m_plan.LocalAddress, net);
    bool anyOnLink = false;
    if (haveNet && net.Mask != 0) {
        const quint32 netFirst = net.Address & net.Mask;
        const quint32 netLast = netFirst | ~net.Mask;
        anyOnLink = m_plan.First <= netLast && m_plan.Last >= netFirst;
    }
    TArpRequestSocket arp;
    const bool useArp = anyOnLink && arp.Open(net);
    TIcmpSweepSocket icmp;
    const bool useIcmp = icmp.Open(m_plan.LocalAddress);
    // Without the interface's network every address may be on-link.
    const bool paceNeighbours = (anyOnLink || !haveNet) && !useArp;
    m_counts.UsedArp = useArp;
    m_counts.NeighbourPaced = paceNeighbours;

    // Unresolved on-link addresses the kernel holds an entry for: at most a
    // quarter of the machine's table, each counted for as long as the kernel tries.
    const size_t neighbourBudget = size_t(qMax(16, NeighbourTableLimit() / 4));
    const milliseconds resolveTime(NeighbourResolveMs(net.Name) + 200);
    std::deque<std::pair<TClock::time_point, quint32>> unresolved;

    qCDebug(lcScan, "sweep: %u addresses, rate %d/s, ARP %s, ICMP %s%s", total, m_plan.Rate,
            useArp ? "packet socket" : "no", useIcmp ? (icmp.IsRaw() ? "raw" : "datagram") : "no",
            paceNeighbours ? ", paced under the neighbour table limit" : "");

    auto mark = [&](quint32 address, const QByteArray &mac) {
        if (address < m_plan.First || address > m_plan.Last)
            return; // not asked: forged or another program's
        // An ARP answer only counts from an address on the interface's network.
        if (!mac.isEmpty() && !net.OnLink(address))
            return;
        if (!schedule || !schedule->Found(address - m_plan.First))
            return;
        ++foundCount;
        emit hostFound(address, mac);
    };

    TClock::time_point lastProgress = TClock::now();
    auto report = [&](bool force) {
        const auto now = TClock::now();
        if (!force && now - lastProgress < milliseconds(100))
            return;
        lastProgress = now;
        emit sweepProgress(swept, total, foundCount, paceNeighbours);
    };

    // Sleeps for `span` or until a reply arrives, then reads what came.
    auto waitFor = [&](std::chrono::nanoseconds span) {
        pollfd fds[2];
        int n = 0;
        if (useArp)
            fds[n++] = {arp.Fd(), POLLIN, 0};
        if (useIcmp)
            fds[n++] = {icmp.Fd(), POLLIN, 0};
        span = std::max<std::chrono::nanoseconds>(span, std::chrono::nanoseconds(0));
        const timespec ts {time_t(span.count() / 1000000000), long(span.count() % 1000000000)};
        if (::ppoll(fds, nfds_t(n), &ts, nullptr) > 0) {
            // Only the sockets with something waiting: an empty read is a
            // system call too. A pending error is read as well, or the next
            // send would fail on it.
            quint32 from = 0;
            QByteArray mac;
            for (int i = 0; i < n; ++i) {
                if (fds[i].revents == 0)
                    continue;
                if (useArp && fds[i].fd == arp.Fd()) {
                    for (int r = 0; r < kReadsPerTurn && arp.ReadReply(from, mac); ++r)
                        mark(from, mac);
                } else {
                    for (int r = 0; r < kReadsPerTurn && icmp.ReadReply(from); ++r)
                        mark(from, QByteArray());
                }
            }
        }
        report(false);
    };

    TSendPacer pacer(m_plan.Rate);
    const int batch = pacer.Batch();
    const int maxRounds = qBound(2, m_plan.TimeoutSeconds, 4);
    schedule = std::make_unique<TRetrySchedule>(total, maxRounds, paceNeighbours ? resolveTime : kSettle);
    if (haveNet && m_plan.LocalAddress >= m_plan.First && m_plan.LocalAddress <= m_plan.Last)
        mark(m_plan.LocalAddress, net.Mac.isEmpty() ? QByteArray() : net.Mac);
    while (!m_stop.load() && (useArp || useIcmp)) {
        auto now = TClock::now();
        const TRetrySchedule::TStep step = schedule->Next(now);
        if (step.Kind == TRetrySchedule::TStep::TKind::Done)
            break;
        if (step.Kind == TRetrySchedule::TStep::TKind::Wait) {
            waitFor(std::min<std::chrono::nanoseconds>(step.Until - now, milliseconds(50)));
            continue;
        }
        const quint32 address = m_plan.First + step.Index;
        const bool onLink = haveNet ? net.OnLink(address) : true;
        const bool byArp = useArp && onLink;
        if (!byArp && !useIcmp) {
            schedule->Sent(step, now, false); // no socket reaches it
            continue;
        }
        if (!byArp && onLink && paceNeighbours) {
            while (!unresolved.empty()
                   && (unresolved.front().first <= now
                       || schedule->IsFound(unresolved.front().second - m_plan.First)))
                unresolved.pop_front();
            if (unresolved.size() >= neighbourBudget) {
                waitFor(std::min<std::chrono::nanoseconds>(unresolved.front().first - now, milliseconds(50)));
                continue;
            }
        }
        // Woken for a batch of sends, not for each one.
        if (!pacer.Take(now)) {
            waitFor(pacer.WaitFor(batch, now));
            continue;
        }
        const quint16 sequence = quint16(step.Round - 1);
        bool sent = byArp ? arp.SendRequest(address) : icmp.SendEcho(address, sequence);
        // The kernel's queue is full: give it a moment, a few times.
        for (int again = 0; !sent && again < 5 && !m_stop.load(); ++again) {
            waitFor(milliseconds(10));
            sent = byArp ? arp.SendRequest(address) : icmp.SendEcho(address, sequence);
        }
        now = TClock::now();
        if (sent) {
            (byArp ? m_counts.ArpSent : m_counts.IcmpSent)++;
            if (!byArp && onLink && paceNeighbours)
                unresolved.emplace_back(now + resolveTime, address);
        }
        schedule->Sent(step, now);
        swept = schedule->FirstRoundSent();
    }
    m_counts.Rounds = schedule->Rounds();
    m_counts.Found = foundCount;
    report(true);
    qCDebug(lcScan, "sweep done: %d found, %llu ARP and %llu ICMP requests in %d rounds%s", foundCount,
            static_cast<unsigned long long>(m_counts.ArpSent),
            static_cast<unsigned long long>(m_counts.IcmpSent), m_counts.Rounds,
            m_stop.load() ? " (stopped)" : "");
}
