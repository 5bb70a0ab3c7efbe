/*
 * Exercises the VPN helpers on fixed link and route lists, then once on the kernel's own tables.
 * ToSimpleAdapters turns each link address into an adapter with a description and an interface
 * type. IsVPNInterface judges an address by the adapter that holds it. GetVPNSubnets collects the
 * route destinations of that address's link, and NewVPNSubnets filters them for the selector. Rows
 * refer to links by their position in Links(), so that list's order must be kept.
 */
#include "net/vpn_checking.h"

#include <QtTest>

#include <net/if_arp.h>

namespace {

// Builds one link address. Kind and the tap flag end up in the adapter description: tap0 with kind
// tun and the flag set becomes "tap0 (tun tap)", while a link with no kind keeps its bare name.
TLinkAddress Link(int index, const char *name, const char *kind, int type, const char *address,
                  bool tap = false)
{
    TLinkAddress l;
    l.IfIndex = index;
    l.Name = QString::fromLatin1(name);
    l.Kind = QString::fromLatin1(kind);
    l.LinkType = type;
    l.Address = QString::fromLatin1(address);
    l.IsTap = tap;
    return l;
}

quint32 Ip(const char *dotted)
{
    const QStringList p = QString::fromLatin1(dotted).split(u'.');
    return (p[0].toUInt() << 24) | (p[1].toUInt() << 16) | (p[2].toUInt() << 8) | p[3].toUInt();
}

// Table 254 is the kernel's main table. Routes for own addresses and broadcasts below use 255, the
// local table.
TIPv4Route Route(const char *destination, int prefix, int ifIndex, quint32 table = 254)
{
    TIPv4Route r;
    r.Destination = Ip(destination);
    r.PrefixLength = prefix;
    r.OutIfIndex = ifIndex;
    r.Table = table;
    return r;
}

// A PC on its LAN with an OpenVPN TAP adapter (10.8.0.6/24), a WireGuard
// tunnel, a PPP link and a tunnel that holds its VPN address second.
QList<TLinkAddress> Links()
{
    // Index 9 appears twice on purpose. The two corp entries share one link, and rows below expect
    // only the first of them to be tied to that link's routes.
    return {
        Link(1, "lo", "", ARPHRD_LOOPBACK, "127.0.0.1"),
        Link(2, "eth0", "", ARPHRD_ETHER, "192.168.1.20"),
        Link(3, "veth1", "veth", ARPHRD_ETHER, "172.20.0.1"),
        Link(5, "tap0", "tun", ARPHRD_ETHER, "10.8.0.6", true),
        Link(6, "wg0", "wireguard", ARPHRD_NONE, "10.66.0.2"),
        Link(7, "ppp0", "ppp", ARPHRD_PPP, "10.64.64.64"),
        Link(8, "gre1", "gre", ARPHRD_IPGRE, "10.70.0.1"),
        Link(9, "corp", "tun", ARPHRD_NONE, "10.9.0.1"),
        Link(9, "corp", "tun", ARPHRD_NONE, "10.9.0.2"),
    };
}

// Route-table order as the system gives it: the TAP adapter's network, own
// address, broadcast, multicast, limited broadcast and a remote /24.
QList<TIPv4Route> Routes()
{
    return {
        Route("0.0.0.0", 0, 2),        Route("192.168.1.0", 24, 2),
        Route("10.8.0.0", 24, 5),      Route("10.8.0.6", 32, 5, 255),
        Route("10.8.0.255", 32, 5, 255), Route("224.0.0.0", 4, 5),
        Route("255.255.255.255", 32, 5), Route("192.168.50.0", 24, 5),
        Route("10.8.0.0", 24, 5, 100), // the same network in another table
        Route("172.217.0.0", 16, 6),   Route("100.64.0.0", 10, 6),
        Route("10.66.0.0", 24, 6),     Route("10.9.0.0", 24, 9),
    };
}

} // namespace

class TstVpnChecking : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a position in Links(), the expected description and the expected type.
    // Loopback maps to 24 and Ethernet-type links to 6 whatever their kind. PPP maps to 23, and
    // WireGuard, GRE and the tun link without a hardware type map to 131.
    void adapters_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("description");
        QTest::addColumn<uint>("ifType");
        QTest::newRow("loopback") << 0 << "lo" << 24u;
        QTest::newRow("ethernet, no kind") << 1 << "eth0" << 6u;
        QTest::newRow("veth") << 2 << "veth1 (veth)" << 6u;
        QTest::newRow("tap") << 3 << "tap0 (tun tap)" << 6u;
        QTest::newRow("wireguard") << 4 << "wg0 (wireguard)" << 131u;
        QTest::newRow("ppp") << 5 << "ppp0 (ppp)" << 23u;
        QTest::newRow("gre") << 6 << "gre1 (gre)" << 131u;
        QTest::newRow("second address, same adapter") << 8 << "corp (tun)" << 131u;
    }
    void adapters()
    {
        QFETCH(int, row);
        QFETCH(QString, description);
        QFETCH(uint, ifType);
        const QList<TSimpleAdapter> a = ToSimpleAdapters(Links());
        // There is one adapter per link address, so the two corp addresses give two adapters.
        QCOMPARE(a.size(), Links().size());
        QCOMPARE(a[row].IPAddress, Links()[row].Address);
        QCOMPARE(a[row].Description, description);
        QCOMPARE(a[row].IfType, quint32(ifType));
    }

    void isVpn_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("vpn");
        QTest::newRow("LAN address") << "192.168.1.20" << false;
        QTest::newRow("veth: no TUN in its text") << "172.20.0.1" << false;
        QTest::newRow("loopback") << "127.0.0.1" << false;
        // tap0 is an Ethernet-type link, so it counts only because its description holds "tun".
        QTest::newRow("TAP by its text") << "10.8.0.6" << true;
        QTest::newRow("WireGuard by its type") << "10.66.0.2" << true;
        QTest::newRow("PPP by its type") << "10.64.64.64" << true;
        QTest::newRow("GRE by its type") << "10.70.0.1" << true;
        // The second corp address still counts, since both corp adapters carry the same
        // description and type.
        QTest::newRow("VPN address held second") << "10.9.0.2" << true;
        QTest::newRow("no such address") << "10.1.1.1" << false;
    }
    void isVpn()
    {
        QFETCH(QString, address);
        QFETCH(bool, vpn);
        QCOMPARE(IsVPNInterface(address, ToSimpleAdapters(Links())), vpn);
    }

    // The text check finds "TUN", "vpn" or "TAP" in any case. Types 23 and 131 count whatever the
    // text says.
    void isVpnByDescription_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<uint>("ifType");
        QTest::addColumn<bool>("vpn");
        QTest::newRow("Tunnel contains TUN") << "Teredo Tunneling Pseudo-Interface" << 6u << true;
        QTest::newRow("vpn, any case") << "Cisco AnyConnect vpn Adapter" << 6u << true;
        QTest::newRow("TAP-Windows") << "TAP-Windows Adapter V9" << 6u << true;
        QTest::newRow("PPP whatever its text") << "WAN Miniport" << 23u << true;
        QTest::newRow("tunnel type whatever its text") << "Plain" << 131u << true;
        QTest::newRow("plain Ethernet") << "Intel(R) Ethernet Connection" << 6u << false;
    }
    void isVpnByDescription()
    {
        QFETCH(QString, description);
        QFETCH(uint, ifType);
        QFETCH(bool, vpn);
        // A decoy adapter of type 6 with text "x" comes first, so the lookup must pick by address,
        // not by position.
        const QList<TSimpleAdapter> adapters {{QStringLiteral("10.0.0.9"), QStringLiteral("x"), 6},
                                              {QStringLiteral("10.0.0.7"), description, ifType}};
        QCOMPARE(IsVPNInterface(QStringLiteral("10.0.0.7"), adapters), vpn);
        QVERIFY(!IsVPNInterface(QStringLiteral("10.0.0.9"), adapters));
    }

    void subnets_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("routed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("TAP: own /24, broadcast, multicast, limited broadcast, remote /24")
            << "10.8.0.6"
            << QStringList {"10.8.0.0", "10.8.0.6", "10.8.0.255", "224.0.0.0", "255.255.255.255",
                            "192.168.50.0", "10.8.0.0"}
            << QStringList {"10.8.0.0", "10.8.0.255", "192.168.50.0"};
        QTest::newRow("public 172 offered, CGNAT not")
            << "10.66.0.2" << QStringList {"172.217.0.0", "100.64.0.0", "10.66.0.0"}
            << QStringList {"172.217.0.0", "10.66.0.0"};
        QTest::newRow("VPN address held second: no adapter") << "10.9.0.2" << QStringList() << QStringList();
        QTest::newRow("first address of the same adapter") << "10.9.0.1" << QStringList {"10.9.0.0"}
                                                            << QStringList {"10.9.0.0"};
        QTest::newRow("unknown address") << "10.1.1.1" << QStringList() << QStringList();
    }
    void subnets()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, routed);
        QFETCH(QStringList, offered);
        // The selector here already holds the LAN address and the VPN address itself, and
        // NewVPNSubnets receives both.
        const QStringList got = GetVPNSubnets(address, Links(), Routes());
        QCOMPARE(got, routed);
        QCOMPARE(NewVPNSubnets(address, got, {QStringLiteral("192.168.1.20"), address}), offered);
    }

    void subnetsAlreadyListed()
    {
        // Items already in the selector (any case) are not offered again.
        const QStringList routed {"10.8.0.0", "192.168.50.0", "172.16.0.0"};
        QCOMPARE(NewVPNSubnets("10.8.0.6", routed, {"10.8.0.0", "192.168.50.0"}), QStringList {"172.16.0.0"});
        // The default route, a multicast address and the own address are never offered, even with
        // an empty selector.
        QCOMPARE(NewVPNSubnets("10.8.0.6", {"0.0.0.0", "224.0.0.251", "10.8.0.6"}, {}), QStringList());
    }

    void kernelLoopback()
    {
        // The test's own namespace holds only loopback: the kernel's tables
        // are read for real.
        const QList<TLinkAddress> links = ReadLinkAddresses();
        QVERIFY(!links.isEmpty());
        const auto lo = std::find_if(links.begin(), links.end(),
                                     [](const TLinkAddress &l) { return l.Address == QLatin1String("127.0.0.1"); });
        QVERIFY(lo != links.end());
        QCOMPARE(lo->Name, QStringLiteral("lo"));
        // A real loopback link maps to 24, as in the fixed rows.
        QCOMPARE(IfTypeOfLink(lo->LinkType), 24u);
        const QStringList routed = GetVPNSubnets(QStringLiteral("127.0.0.1"));
        // The local table: network, own address and broadcast of 127/8.
        QVERIFY2(routed.contains("127.0.0.0") && routed.contains("127.0.0.1") && routed.contains("127.255.255.255"),
                 qPrintable(routed.join(u' ')));
        // Loopback is not a VPN even when read from the kernel.
        QVERIFY(!IsVPNInterface(QStringLiteral("127.0.0.1")));
    }
};

QTEST_GUILESS_MAIN(TstVpnChecking)
#include "tst_vpn_checking.moc"
