// The device memory's figures (scripts/bench-memory; sends nothing): the
// time to record one /24 run of 250 hosts, the time to open a store of 2,000
// devices and 1,000 runs and compute a run's marks, and the store's size
// after those 1,000 runs. Prints each figure beside its goal; exit 0 when
// every goal is met, 1 when one is missed, 2 on bad usage or a store failure.
//
//   bench_memory FOLDER    (an empty folder the store is made in)
#include "memory/device_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 1000;
constexpr int kDevices = 2000;
constexpr int kHosts = 250;

const TNetworkKey kNetwork{QStringLiteral("192.168.1.0/24"), QStringLiteral("00:11:22:33:44:55")};

// Run r sees devices r*250 .. r*250+249 (mod 2,000), each at its own address.
TRunRecord Run(int r, const QDateTime &at)
{
    TRunRecord run;
    run.Started = at;
    run.Interface = QStringLiteral("192.168.1.10");
    run.Target = QStringLiteral("192.168.1.1 - 192.168.1.254");
    run.Preset = QStringLiteral("fast");
    run.AddressesScanned = 254;
    for (quint32 i = 1; i <= 254; ++i)
        run.Scanned << ((192u << 24) | (168u << 16) | (1u << 8) | i);
    for (int j = 0; j < kHosts; ++j) {
        const int d = (r * kHosts + j) % kDevices;
        TSeenHost h;
        h.Address = QStringLiteral("192.168.1.%1").arg(j + 1);
        h.MAC = QStringLiteral("00:1A:2B:%1:%2:%3")
                    .arg((d >> 16) & 0xff, 2, 16, QLatin1Char('0'))
                    .arg((d >> 8) & 0xff, 2, 16, QLatin1Char('0'))
                    .arg(d & 0xff, 2, 16, QLatin1Char('0'))
                    .toUpper();
        h.Name = QStringLiteral("device-%1.home.arpa").arg(d);
        h.Vendor = QStringLiteral("Example Networks Incorporated");
        h.Flags = d % 5 == 0 ? quint32(TSeenHost::WebServer) : 0u;
        run.Hosts << h;
    }
    return run;
}

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

bool Line(const char *what, double value, const char *unit, double goal)
{
    const bool met = value <= goal;
    std::printf("%-58s %9.2f %s   goal <= %g %s   %s\n", what, value, unit, goal, unit, met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_memory FOLDER\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/devices.sqlite");
    const QDateTime now = QDateTime::currentDateTime();
    QList<double> recordMs;
    {
        TDeviceStore store;
        QString error;
        if (!store.Open(path, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        // 1,000 runs, six hours apart, up to now.
        for (int r = 0; r < kRuns; ++r) {
            const TRunRecord run = Run(r, now.addSecs(qint64(r - kRuns) * 6 * 3600));
            TRunMarks marks;
            QElapsedTimer t;
            t.start();
            if (!store.RecordRun(kNetwork, run, marks, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 2;
            }
            recordMs << double(t.nsecsElapsed()) / 1e6;
        }
    }
    const double size = double(QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size())
        / (1024.0 * 1024.0);

    QList<double> openMs;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        TDeviceStore store;
        QString error;
        TRunMarks marks;
        if (!store.Open(path, &error) || !store.PreviewMarks(kNetwork, Run(kRuns + i, now), marks, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        openMs << double(t.nsecsElapsed()) / 1e6;
        if (marks.Hosts.size() != kHosts)
            return 2;
    }

    const QList<double> lastRecords = recordMs.mid(recordMs.size() - 100);
    std::printf("device memory: %d runs of %d hosts, %d devices\n", kRuns, kHosts, kDevices);
    bool ok = true;
    ok &= Line("record one /24 run (median of the last 100 runs)", Median(lastRecords), "ms", 20);
    std::printf("%-58s %9.2f ms\n", "  slowest of the last 100", *std::max_element(lastRecords.begin(), lastRecords.end()));
    ok &= Line("open the store and compute a run's marks (median of 7)", Median(openMs), "ms", 50);
    ok &= Line("store size after 1,000 runs", size, "MB", 50);
    return ok ? 0 : 1;
}
