#include "scan/wide_sweep.h"

#include "base/diagnostics.h"
#include "platform/arp_request_socket.h"
#include "platform/icmp_sweep_socket.h"
#include "platform/interface_network.h"
#include "platform/neighbour_limit.h"
#include "scan/send_pacer.h"

#include <poll.h>

#include <deque>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// After the last send of a round, replies still on their way are awaited this long.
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
    std::vector<quint8> found(total, 0);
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
        const quint32 i = address - m_plan.First;
        if (found[i])
            return;
        // An ARP answer only counts from an address on the interface's network.
        if (!mac.isEmpty() && !net.OnLink(address))
            return;
        found[i] = 1;
        ++foundCount;
        emit hostFound(address, mac);
    };

    auto drain = [&] {
        quint32 from = 0;
        QByteArray mac;
        for (int n = 0; n < kReadsPerTurn && useArp && arp.ReadReply(from, mac); ++n)
            mark(from, mac);
        for (int n = 0; n < kReadsPerTurn && useIcmp && icmp.ReadReply(from); ++n)
            mark(from, QByteArray());
    };

    TClock::time_point lastProgress = TClock::now();
    auto report = [&](bool force) {
        const auto now = TClock::now();
        if (!force && now - lastProgress < milliseconds(100))
            return;
        lastProgress = now;
        emit sweepProgress(swept, total, foundCount, paceNeighbours);
    };

    // Sleeps until `until` or a reply arrives, whichever is first.
    auto waitFor = [&](std::chrono::nanoseconds span) {
        pollfd fds[2];
        int n = 0;
        if (useArp)
            fds[n++] = {arp.Fd(), POLLIN, 0};
        if (useIcmp)
            fds[n++] = {icmp.Fd(), POLLIN, 0};
        const timespec ts {time_t(span.count() / 1000000000), long(span.count() % 1000000000)};
        ::ppoll(fds, nfds_t(n), &ts, nullptr);
        drain();
        report(false);
    };

    if (haveNet && m_plan.LocalAddress >= m_plan.First && m_plan.LocalAddress <= m_plan.Last)
        mark(m_plan.LocalAddress, net.Mac.isEmpty() ? QByteArray() : net.Mac);

    TSendPacer pacer(m_plan.Rate);
    const int maxRounds = qBound(2, m_plan.TimeoutSeconds, 4);
    for (int round = 0; round < maxRounds && !m_stop.load() && (useArp || useIcmp); ++round) {
        const int before = foundCount;
        m_counts.Rounds = round + 1;
        for (quint32 i = 0; i < total && !m_stop.load(); ++i) {
            if (found[i])
                continue;
            const quint32 address = m_plan.First + i;
            const bool onLink = haveNet ? net.OnLink(address) : true;
            const bool byArp = useArp && onLink;
            if (!byArp && !useIcmp)
                continue;
            if (!byArp && onLink && paceNeighbours) {
                for (;;) {
                    const auto now = TClock::now();
                    while (!unresolved.empty()
                           && (unresolved.front().first <= now
                               || found[unresolved.front().second - m_plan.First]))
                        unresolved.pop_front();
                    if (unresolved.size() < neighbourBudget || m_stop.load())
                        break;
                    waitFor(std::min<std::chrono::nanoseconds>(unresolved.front().first - now,
                                                               milliseconds(50)));
                }
            }
            while (!m_stop.load() && !pacer.Take())
                waitFor(pacer.Wait());
            if (m_stop.load())
                break;
            bool sent = byArp ? arp.SendRequest(address) : icmp.SendEcho(address, quint16(round));
            // The kernel's queue is full: give it a moment, a few times.
            for (int again = 0; !sent && again < 5 && !m_stop.load(); ++again) {
                waitFor(milliseconds(10));
                sent = byArp ? arp.SendRequest(address) : icmp.SendEcho(address, quint16(round));
            }
            if (sent) {
                (byArp ? m_counts.ArpSent : m_counts.IcmpSent)++;
                if (!byArp && onLink && paceNeighbours)
                    unresolved.emplace_back(TClock::now() + resolveTime, address);
            }
            if (round == 0)
                ++swept;
        }
        // Late replies of this round.
        const auto settleEnd = TClock::now() + (paceNeighbours ? resolveTime : kSettle);
        while (!m_stop.load()) {
            const auto now = TClock::now();
            if (now >= settleEnd)
                break;
            waitFor(std::min<std::chrono::nanoseconds>(settleEnd - now, milliseconds(50)));
        }
        if (round > 0 && foundCount == before)
            break; // a retry found nobody new: the rest are silent
    }
    m_counts.Found = foundCount;
    report(true);
    qCDebug(lcScan, "sweep done: %d found, %llu ARP and %llu ICMP requests in %d rounds%s", foundCount,
            static_cast<unsigned long long>(m_counts.ArpSent),
            static_cast<unsigned long long>(m_counts.IcmpSent), m_counts.Rounds,
            m_stop.load() ? " (stopped)" : "");
}
