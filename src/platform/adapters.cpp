/*
 * Reads the Linux network interfaces into a TAdapterList. Entries from getifaddrs are merged per
 * interface index, with labelled aliases folded into their base name, keeping the first hardware
 * address and the first IPv4 address with its mask. Loopback interfaces are then dropped, and each
 * remaining one gets a description built from sysfs and a default gateway from /proc/net/route.
 * Because the records are keyed by index in a QMap, the list comes out in ascending index order.
 * On other systems, or when the call fails or nothing is left, an error code is set.
 */
#include "platform/adapters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <net/route.h>
#include <netinet/in.h>
#endif

namespace {

constexpr int kNoData = 232;      // what the Windows call reports for "no adapter"
constexpr int kGeneralFailure = 31;

#ifdef Q_OS_LINUX

QString IpText(const in_addr &a)
{
    char buf[INET_ADDRSTRLEN] {};
    if (!inet_ntop(AF_INET, &a, buf, sizeof buf))
        return QStringLiteral("0.0.0.0");
    return QString::fromLatin1(buf);
}

// Reads at most 4096 bytes and trims surrounding whitespace; an unreadable file gives an empty
// array, which toInt turns into 0 and split turns into one empty line.
QByteArray ReadSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(4096).trimmed();
}

// A short human text about the interface, built from what sysfs tells.
// VPN detection looks for "TUN"/"TAP"/"VPN" in it, so tunnels say so.
QString Describe(const QString &name)
{
    const QString dir = QStringLiteral("/sys/class/net/") + name;
    // The driver is the last component of the device/driver symlink target; an interface with no
    // backing device has no such link and gets an empty driver.
    const QString driver = QFileInfo(QFileInfo(dir + QStringLiteral("/device/driver")).symLinkTarget()).fileName();
    QString devType;
    for (const QByteArray &line : ReadSmall(dir + QStringLiteral("/uevent")).split('\n')) {
        if (line.startsWith("DEVTYPE="))
            devType = QString::fromLatin1(line.mid(8));
    }
    const int type = ReadSmall(dir + QStringLiteral("/type")).toInt();
    const auto withDriver = [&driver](const QString &kind) {
        return driver.isEmpty() ? kind : kind + QStringLiteral(" (") + driver + QLatin1Char(')');
    };

    // The checks run from the most to the least specific: a tap device has the Ethernet type and
    // would otherwise fall through to an Ethernet label without the "TUN/TAP" text.
    if (QFileInfo::exists(dir + QStringLiteral("/tun_flags")))
        return QStringLiteral("TUN/TAP virtual adapter");
    if (devType == QLatin1String("wireguard"))
        return QStringLiteral("WireGuard VPN tunnel");
    if (devType == QLatin1String("wlan") || QFileInfo::exists(dir + QStringLiteral("/wireless"))
        || QFileInfo::exists(dir + QStringLiteral("/phy80211")))
        return withDriver(QStringLiteral("Wireless"));
    if (type == ARPHRD_PPP)
        return QStringLiteral("PPP adapter");
    if (type == ARPHRD_TUNNEL || type == ARPHRD_TUNNEL6 || type == ARPHRD_SIT || type == ARPHRD_IPGRE
        || type == 823 /* ip6gre */ || type == ARPHRD_NONE)
        return QStringLiteral("Tunnel adapter");
    // With a driver link, for example eth0 whose driver link ends in "e1000e" and whose type is
    // ARPHRD_ETHER, the result is "Ethernet (e1000e)"; a non-Ethernet type shows the interface
    // name with the driver.
    if (!driver.isEmpty())
        return withDriver(type == ARPHRD_ETHER ? QStringLiteral("Ethernet") : name);
    // Without a driver, a DEVTYPE such as "bridge" gives "Virtual bridge"; a bare Ethernet-type
    // device gives "Virtual Ethernet".
    if (!devType.isEmpty())
        return QStringLiteral("Virtual ") + devType;
    if (type == ARPHRD_ETHER)
        return QStringLiteral("Virtual Ethernet");
    return name;
}

// Default gateways per interface from the kernel's IPv4 routing table;
// the first default route of an interface wins.
QMap<QString, QString> DefaultGateways()
{
    QMap<QString, QString> out;
    QFile f(QStringLiteral("/proc/net/route"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // The first line holds column names and is skipped unparsed.
    f.readLine(); // column header
    while (!f.atEnd()) {
        // simplified() collapses the tab-separated columns into single spaces. The columns read
        // are 0 Iface, 1 Destination, 2 Gateway, 3 Flags and 7 Mask, all hexadecimal.
        const QList<QByteArray> c = f.readLine().simplified().split(' ');
        if (c.size() < 8)
            continue;
        bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
        const uint dest = c[1].toUInt(&ok1, 16);
        const uint gw = c[2].toUInt(&ok2, 16);
        const uint flags = c[3].toUInt(&ok3, 16);
        const uint mask = c[7].toUInt(&ok4, 16);
        // Only default routes are kept, meaning the destination and the mask are both 0; a line
        // with any unparsable field is skipped.
        if (!ok1 || !ok2 || !ok3 || !ok4 || dest != 0 || mask != 0)
            continue;
        if (!(flags & RTF_UP) || !(flags & RTF_GATEWAY))
            continue;
        const QString iface = QString::fromLatin1(c[0]);
        // When an interface has several default routes, the earliest line in the file stays.
        if (out.contains(iface))
            continue;
        in_addr a {};
        a.s_addr = gw; // the file shows the address in host byte order of s_addr
        out.insert(iface, IpText(a));
    }
    return out;
}

#endif

} // namespace

TAdapterList ReadAdapters()
{
    TAdapterList result;
#ifdef Q_OS_LINUX
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) {
        // errno is read right after the failure; if it is 0, kGeneralFailure is used so that Error
        // is never 0 after a failure.
        result.Error = errno ? errno : kGeneralFailure;
        return result;
    }
    // Keyed by index so that aliases and the several address entries of one interface merge into
    // one record.
    QMap<int, TAdapterInfo> byIndex;
    // Kept apart from the records so that a loopback mark seen on any entry of an interface
    // excludes the whole interface later.
    QMap<int, bool> loopback;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (!i->ifa_name)
            continue;
        // Labelled aliases ("eth0:1") belong to their interface.
        const QString name = QString::fromLocal8Bit(i->ifa_name).section(QLatin1Char(':'), 0, 0);
        // if_nametoindex gives 0 for a name it does not know, and such entries are skipped.
        const int index = int(if_nametoindex(name.toLocal8Bit().constData()));
        if (index <= 0)
            continue;
        TAdapterInfo &a = byIndex[index];
        a.Index = index;
        a.Name = name;
        if (i->ifa_flags & IFF_LOOPBACK)
            loopback[index] = true;
        if (!i->ifa_addr)
            continue;
        if (i->ifa_addr->sa_family == AF_PACKET) {
            const auto *ll = reinterpret_cast<const sockaddr_ll *>(i->ifa_addr);
            if (ll->sll_hatype == ARPHRD_LOOPBACK)
                loopback[index] = true;
            // Only the first hardware address is kept; the length check keeps the copy within
            // sll_addr.
            if (a.HwAddr.isEmpty() && ll->sll_halen > 0 && ll->sll_halen <= sizeof ll->sll_addr)
                a.HwAddr = QByteArray(reinterpret_cast<const char *>(ll->sll_addr), ll->sll_halen);
        } else if (i->ifa_addr->sa_family == AF_INET && a.IP == QLatin1String("0.0.0.0")) {
            a.IP = IpText(reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr);
            if (i->ifa_netmask)
                a.Mask = IpText(reinterpret_cast<const sockaddr_in *>(i->ifa_netmask)->sin_addr);
        }
    }
    // The list is freed before the sysfs and route reads; the records hold their own QString and
    // QByteArray copies.
    freeifaddrs(list);

    const QMap<QString, QString> gateways = DefaultGateways();
    for (auto it = byIndex.begin(); it != byIndex.end(); ++it) {
        if (loopback.value(it.key()))
            continue;
        TAdapterInfo a = it.value();
        a.Description = Describe(a.Name);
        a.Gateway = gateways.value(a.Name, QStringLiteral("0.0.0.0"));
        result.Adapters << a;
    }
    // A machine with only loopback interfaces also ends here, with kNoData.
    if (result.Adapters.isEmpty())
        result.Error = kNoData;
#else
    result.Error = 50; // not supported here
#endif
    return result;
}
