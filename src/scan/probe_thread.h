#pragma once

#include "base/host_info.h"
#include "scan/probe_relay.h"

#include <QThread>

#include <atomic>
#include <memory>

enum class TScanMode : quint8 { smSingle = 0, smRange = 1, smList = 2, smBoost = 3, smShares = 4 };

class TNetbiosNameQuery;

// Examines one address (ping, names, HTTP on 80, Home Assistant on 8123) and
// sends exactly one THostInfo through `relay`: the probe waits until the
// owner of the run has handled it. Frees itself when done.
class TResolveHostThread : public QThread {
    Q_OBJECT
public:
    // Created suspended (call start()); FPingTimeout is 1 until set.
    // `address` in host order.
    static TResolveHostThread *CreateSingle(quint32 address, const QString &localBindIP,
                                            bool doPing, std::shared_ptr<TProbeRelay> relay,
                                            std::shared_ptr<const std::atomic<bool>> fullScanEnabled,
                                            std::shared_ptr<const std::atomic<bool>> abandoned = {});

    int FPingTimeout = 1;

protected:
    void run() override;

private:
    TResolveHostThread() = default;
    void ProbeHost(quint32 value);

    TScanMode FScanMode = TScanMode::smSingle;
    bool FDoPing = true;
    QString FLocalBindIP;
    quint32 FSingleIP = 0;
    std::shared_ptr<TProbeRelay> FRelay;
    std::shared_ptr<const std::atomic<bool>> FFullScan;
    // Set when nobody wants the record any more: the steps left are skipped.
    std::shared_ptr<const std::atomic<bool>> FAbandoned;
    bool Abandoned() const { return FAbandoned && FAbandoned->load(); }
};

// True for names that say less than a web server's own name would: fewer
// than 4 characters, "Image", "localhost" or the address (any case).
bool IsPoorHostName(const QString &name, const QString &address);
// The system's address-to-name lookup, then NetBIOS (the answer to `netbios`,
// or a query of its own); the address itself when no name is known.
QString SystemHostName(const QString &address, TNetbiosNameQuery *netbios = nullptr);
