#include "scan/probe_thread.h"

#include "platform/icmp_echo.h"
#include "base/host_name.h"
#include "scan/mdns.h"
#include "scan/netbios_name_query.h"
#include "scan/tcp_probes.h"
#include "base/ipv4.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

TResolveHostThread *TResolveHostThread::CreateSingle(
    quint32 address, const QString &localBindIP, bool doPing,
    std::shared_ptr<TProbeRelay> relay, std::shared_ptr<const std::atomic<bool>> fullScanEnabled,
    std::shared_ptr<const std::atomic<bool>> abandoned)
{
    auto *t = new TResolveHostThread;
    t->FScanMode = TScanMode::smSingle;
    t->FSingleIP = address;
    t->FLocalBindIP = localBindIP;
    t->FDoPing = doPing;
    t->FRelay = std::move(relay);
    t->FFullScan = std::move(fullScanEnabled);
    t->FAbandoned = std::move(abandoned);
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    return t;
}

void TResolveHostThread::run()
{
    if (FScanMode == TScanMode::smSingle)
        ProbeHost(FSingleIP);
    // The relay need not wait for this object's deletion on the owner's thread.
    FRelay.reset();
}

void TResolveHostThread::ProbeHost(quint32 value)
{
    // The record, the lookups and the sockets' helpers all take text.
    const QString address = IPv4Text(value);
    const bool fullScan = FFullScan && FFullScan->load();
    // Asked now, read by the system lookup: the answer arrives while the ping runs.
    TNetbiosNameQuery netbios(address, FLocalBindIP);

    auto send = [this, &address](const QString &hostName, bool isHA) {
        THostInfo info;
        info.IP = address;
        info.HostName = hostName;
        info.IsHA = isHA;
        if (FRelay)
            FRelay->Send(info);
    };

    auto pingAnswered = [this, &address] {
        if (IcmpEcho::Ping(address, FLocalBindIP, FPingTimeout).Replied)
            return true;
        // The reply status used to be polled 9 times, 50 ms apart; a silent
        // host keeps that cost so run times stay what users know.
        if (!Abandoned())
            QThread::msleep(9 * 50);
        return false;
    };

    // A probe let go by a stopped run ends at its next step; its record
    // goes nowhere.
    const auto giveUp = [this, &send] {
        if (!Abandoned())
            return false;
        send(QString(), false);
        return true;
    };

    bool answered = false;
    QString name;
    if (giveUp())
        return;
    if (fullScan) {
        name = CleanHostName(SystemHostName(address, &netbios));
        if (name.isEmpty() || name == address)
            name = CleanHostName(MdnsReverseLookup(address));
        const bool resolved = !name.isEmpty() && name != address;
        if (giveUp())
            return;
        if (FDoPing)
            answered = pingAnswered();
        if (!answered && !resolved) {
            send(QString(), false);
            return;
        }
    } else {
        if (FDoPing) {
            answered = pingAnswered();
            if (!answered) {
                send(QString(), false);
                return;
            }
        }
        if (giveUp())
            return;
        name = CleanHostName(SystemHostName(address, &netbios));
    }
    if (giveUp())
        return;

    if (name.isEmpty() || name == address)
        name = CleanHostName(MdnsReverseLookup(address));
    const bool resolved = !name.isEmpty() && name != address;
    if (!resolved && FDoPing)
        name = address + QStringLiteral(" AS_HOST");

    if (giveUp())
        return;
    if (ProbeHttp(address, FLocalBindIP)) {
        const QString server = CleanHostName(GetHttpServerName(address, FLocalBindIP));
        if (!resolved || IsPoorHostName(name, address))
            name = server.isEmpty() ? QStringLiteral("http device [HTTP]")
                                    : server + QStringLiteral(" [HTTP]");
        else if (!name.contains(QLatin1String("[HTTP]")))
            name += QStringLiteral(" [HTTP]");
    }

    if (giveUp())
        return;
    const bool isHA = FDoPing && ProbeHomeAssistant(address, FLocalBindIP);
    send(name, isHA);
}

bool IsPoorHostName(const QString &name, const QString &address)
{
    return name.size() < 4 || name.compare(QLatin1String("Image"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || name.compare(address, Qt::CaseInsensitive) == 0;
}

QString SystemHostName(const QString &address, TNetbiosNameQuery *netbios)
{
    quint32 value = 0;
    if (!IPv4Value(address, value))
        return address;
    // Windows' lookup asks NetBIOS after DNS; Linux's does not, so Windows
    // PCs and Samba servers would stay nameless.
    const auto viaNetbios = [&]() {
        QString name;
        if (netbios) {
            name = netbios->Collect();
        } else {
            TNetbiosNameQuery own(address, QString());
            name = own.Collect();
        }
        return name.isEmpty() ? address : name;
    };
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(value);
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&sa), sizeof sa, host, sizeof host, nullptr,
                    0, NI_NAMEREQD)
        != 0)
        return viaNetbios();
    return QString::fromLocal8Bit(host);
}
