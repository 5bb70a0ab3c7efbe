/*
 * Tests the adapter listing and the local identity code against hand-built adapter lists, so the
 * results do not depend on the machine running them. adapter() and list() build the TAdapterInfo
 * and TAdapterList values. enumForms checks the text forms EnumAdapters writes, including its
 * error lines. identity checks the addresses, the chosen IP and the MAC that TZtUDPS derives from
 * a list. systemAdapters reads the real list and checks only that it is well formed.
 */
#include "net/local_interfaces.h"

#include <QtTest>

namespace {

TAdapterInfo adapter(const QString &name, const QByteArray &hwHex, const QString &ip,
                     const QString &gateway = QStringLiteral("0.0.0.0"))
{
    TAdapterInfo a;
    a.Name = name;
    a.Description = QStringLiteral("Ethernet (") + name + QLatin1Char(')');
    a.HwAddr = QByteArray::fromHex(hwHex);
    a.IP = ip;
    a.Mask = QStringLiteral("255.255.255.0");
    a.Gateway = gateway;
    return a;
}

TAdapterList list(const QList<TAdapterInfo> &adapters, int error = 0)
{
    TAdapterList l;
    l.Error = error;
    l.Adapters = adapters;
    return l;
}

// Host-only adapter first, then the LAN adapter, then one without address.
TAdapterList mixed()
{
    return list({adapter("vboxnet0", "0a0027000000", "192.168.56.1"),
                 adapter("eth0", "001a2b3c4d5e", "192.168.1.20", "192.168.1.1"),
                 adapter("wlan0", "aabbccddeeff", "0.0.0.0", "10.0.0.1")});
}

} // namespace

// Needed so TAdapterList can be a QTest column and be fetched.
Q_DECLARE_METATYPE(TAdapterList)

class TestLocalInterfaces : public QObject {
    Q_OBJECT

private slots:
    void enumForms_data()
    {
        QTest::addColumn<TAdapterList>("adapters");
        QTest::addColumn<bool>("includeNoGateway");
        QTest::addColumn<bool>("addressOnly");
        QTest::addColumn<bool>("macOnly");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("addresses, all") << mixed() << true << true << false
                                        << QStringList {"192.168.56.1", "192.168.1.20"};
        QTest::newRow("addresses, gateway required") << mixed() << false << true << false
                                                     << QStringList {"192.168.1.20"};
        // macOnly overrides addressOnly; the MAC is written as upper-case hex pairs joined by '-',
        // e.g. bytes 0a0027000000 give 0A-00-27-00-00-00.
        QTest::newRow("MAC wins over address") << mixed() << true << true << true
                                               << QStringList {"0A-00-27-00-00-00", "00-1A-2B-3C-4D-5E"};
        QTest::newRow("MACs, gateway required") << mixed() << false << false << true
                                                << QStringList {"00-1A-2B-3C-4D-5E"};
        // With both flags off, each kept adapter gives eight labelled lines; the DHCP lines show
        // the defaults, as adapter() never sets them.
        QTest::newRow("description form") << mixed() << false << false << false
                                          << QStringList {"Desc: Ethernet (eth0)", "Name: eth0",
                                                          "MAC: 00-1A-2B-3C-4D-5E", "IP: 192.168.1.20",
                                                          "Mask: 255.255.255.0", "Gateway: 192.168.1.1",
                                                          "DHCP enabled: 0", "DHCP: 0.0.0.0"};
        QTest::newRow("empty list") << list({}) << true << true << false << QStringList {};

        // 50 and 232 have texts of their own; any other code gets the generic line with its
        // number.
        const QList<QPair<int, QString>> errors {
            {50, "GetAdaptersInfo is not supported by the operating system running on the local computer."},
            {232, "No network adapter on the local computer."},
            {13, "GetAdaptersInfo failed with error #13"},
        };
        for (const auto &e : errors) {
            // The error line stands alone, whatever the form and even when
            // some adapters came with it.
            QTest::addRow("error %d, address", e.first) << list({}, e.first) << true << true << false
                                                        << QStringList {e.second};
            QTest::addRow("error %d, description", e.first)
                << list(mixed().Adapters, e.first) << false << false << false << QStringList {e.second};
        }
    }
    void enumForms()
    {
        QFETCH(TAdapterList, adapters);
        QFETCH(bool, includeNoGateway);
        QFETCH(bool, addressOnly);
        QFETCH(bool, macOnly);
        QFETCH(QStringList, expected);
        // out starts non-empty: EnumAdapters must replace the list rather than append to it.
        QStringList out {"stale line"};
        EnumAdapters(adapters, out, includeNoGateway, addressOnly, macOnly);
        QCOMPARE(out, expected);
    }

    void identity_data()
    {
        QTest::addColumn<TAdapterList>("adapters");
        QTest::addColumn<QStringList>("pcIPs");
        QTest::addColumn<QString>("pcIP");
        QTest::addColumn<QString>("pcMAC");

        // pcIP is eth0's address, the first with a gateway, though vboxnet0 comes first; pcMAC has
        // no separators.
        QTest::newRow("gateway on a later adapter")
            << mixed() << QStringList {"192.168.56.1", "192.168.1.20"} << "192.168.1.20" << "001A2B3C4D5E";
        // No gateway leaves pcIP empty; pcMAC skips tun0 (no hardware address) and dummy0 (all
        // zeros) and takes eth0 even though eth0 has no address, and pcIPs leaves out 0.0.0.0.
        QTest::newRow("no gateway anywhere: first hardware address")
            << list({adapter("tun0", "", "10.8.0.2"), adapter("dummy0", "000000000000", "10.1.0.1"),
                     adapter("eth0", "0a1b2c3d4e5f", "0.0.0.0"), adapter("eth1", "112233445566", "10.2.0.1")})
            << QStringList {"10.8.0.2", "10.1.0.1", "10.2.0.1"} << "" << "0A1B2C3D4E5F";
        // On error 232 the error text stands in both pcIPs and pcIP.
        QTest::newRow("no adapter at all")
            << list({}, 232) << QStringList {"No network adapter on the local computer."}
            << "No network adapter on the local computer." << "";
        // A gateway alone does not select an adapter without an address: pcIP stays empty while
        // its MAC is still taken.
        QTest::newRow("only adapters without address")
            << list({adapter("eth0", "0a1b2c3d4e5f", "0.0.0.0", "192.168.1.1")}) << QStringList {} << ""
            << "0A1B2C3D4E5F";
    }
    void identity()
    {
        QFETCH(TAdapterList, adapters);
        QFETCH(QStringList, pcIPs);
        QFETCH(QString, pcIP);
        QFETCH(QString, pcMAC);
        const TZtUDPS udps(adapters);
        QCOMPARE(udps.pcIPs(), pcIPs);
        QCOMPARE(udps.pcIP(), pcIP);
        QCOMPARE(udps.pcMAC(), pcMAC);
    }

    // The real adapter list: whatever this machine has, it is well formed.
    void systemAdapters()
    {
        const TAdapterList l = ReadAdapters();
        // On a real machine the only error accepted is 232, and it must come with no adapters.
        if (l.Error != 0) {
            QCOMPARE(l.Error, 232);
            QVERIFY(l.Adapters.isEmpty());
            return;
        }
        int last = 0;
        for (const TAdapterInfo &a : l.Adapters) {
            // Indices must rise strictly, starting above 0.
            QVERIFY2(a.Index > last, "adapters must come in index order");
            last = a.Index;
            QVERIFY(!a.Name.isEmpty());
            QVERIFY(!a.Description.isEmpty());
            // Loopback addresses never appear, and both IP and gateway must parse as addresses.
            QVERIFY(!a.IP.startsWith(QLatin1String("127.")));
            QVERIFY(!QHostAddress(a.IP).isNull());
            QVERIFY(!QHostAddress(a.Gateway).isNull());
        }
        const TZtUDPS udps;
        // The default-constructed identity's MAC is empty or exactly twelve upper-case hex digits.
        QVERIFY(udps.pcMAC().isEmpty() || QRegularExpression("^[0-9A-F]{12}$").match(udps.pcMAC()).hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestLocalInterfaces)
#include "tst_local_interfaces.moc"
