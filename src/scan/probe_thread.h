#pragma once

#include "base/host_info.h"

#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

enum class TScanMode : quint8 { smSingle = 0, smRange = 1, smList = 2, smBoost = 3, smShares = 4 };

// Examines one address (ping, names, HTTP on 80, Home Assistant on 8123) and
// hands exactly one THostInfo to `deliver`, which runs on the thread of
// `receiver` (the UI thread) by a blocking queued call: the probe waits until
// the record has been handled. Frees itself when done.
class TNetbiosNameQuery;

class TResolveHostThread : public QThread {
    Q_OBJECT
public:
    using Deliver = std::function<void(const THostInfo &)>;

    // Created suspended (call start()); FPingTimeout is 1 until set.
    static TResolveHostThread *CreateSingle(const QString &address, const QString &localBindIP,
                                            bool doPing, QObject *receiver, Deliver deliver,
                                            std::shared_ptr<const std::atomic<bool>> fullScanEnabled);

    int FPingTimeout = 1;

protected:
    void run() override;

private:
    TResolveHostThread() = default;
    void ProbeHost(const QString &address);

    TScanMode FScanMode = TScanMode::smSingle;
    bool FDoPing = true;
    QString FLocalBindIP;
    QString FSingleIP;
    QPointer<QObject> m_receiver;
    Deliver m_deliver;
    std::shared_ptr<const std::atomic<bool>> m_fullScan;
};

// True for names that say less than a web server's own name would: fewer
// than 4 characters, "Image", "localhost" or the address (any case).
bool IsPoorHostName(const QString &name, const QString &address);
// The system's address-to-name lookup, then NetBIOS (the answer to `netbios`,
// or a query of its own); the address itself when no name is known.
QString SystemHostName(const QString &address, TNetbiosNameQuery *netbios = nullptr);
