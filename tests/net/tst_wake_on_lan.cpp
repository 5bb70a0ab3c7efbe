/*
 * Checks that BuildMagicPacket turns a MAC address string into a Wake-on-LAN packet and that
 * SendMagicPacket never asks for a proxy. The expected packet is six 0xFF bytes followed by the
 * six address bytes sixteen times, 6 + 96 = 102 bytes.
 */
#include "net/wake_on_lan.h"
#include "support/proxy_spy.h"

#include <QtTest>

class TestWakeOnLan : public QObject {
    Q_OBJECT
private slots:
    void magicPacket_data();
    void magicPacket();
    void sendAsksNoProxy();
};

static QByteArray Expected(const QByteArray &address)
{
    QByteArray packet(6, char(0xFF));
    for (int k = 0; k < 16; ++k)
        packet += address;
    return packet;
}

void TestWakeOnLan::magicPacket_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QByteArray>("packet");

    const QByteArray addr = QByteArray::fromHex("001A2B3C4D5E");
    QTest::newRow("colons") << "00:1A:2B:3C:4D:5E" << Expected(addr);
    QTest::newRow("dashes lower case") << "00-1a-2b-3c-4d-5e" << Expected(addr);
    // Only the two hex digits of each pair count. The character between pairs can be anything.
    QTest::newRow("any separator") << "00.1AX2B 3C\t4D_5E" << Expected(addr);
    QTest::newRow("trailing text ignored") << "00:1A:2B:3C:4D:5E ABC:12" << Expected(addr);
    QTest::newRow("all ones") << "FF:FF:FF:FF:FF:FF" << Expected(QByteArray(6, char(0xFF)));
    // A pair that is not hex gives a zero byte, and so does a pair with one bad digit.
    QTest::newRow("invalid first pair") << "GG:1A:2B:3C:4D:5E"
                                        << Expected(QByteArray::fromHex("001A2B3C4D5E"));
    QTest::newRow("half-valid pairs are 0") << "0G:1 :+2:3C:4D:5E"
                                            << Expected(QByteArray::fromHex("000000" "3C4D5E"));
    // Input shorter than 17 characters gives no packet at all, even 12 valid digits.
    QTest::newRow("12 digits, no separators") << "001A2B3C4D5E" << QByteArray();
    QTest::newRow("16 characters") << "00:1A:2B:3C:4D:5" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
}

void TestWakeOnLan::magicPacket()
{
    QFETCH(QString, mac);
    QFETCH(QByteArray, packet);

    const QByteArray built = BuildMagicPacket(mac);
    QCOMPARE(built.toHex(' '), packet.toHex(' '));
    if (!packet.isEmpty())
        QCOMPARE(built.size(), 102);
}

void TestWakeOnLan::sendAsksNoProxy()
{
    // Unit tests run with loopback only: the broadcast itself may fail here.
    TProxySpy::Install();
    // The guard removes the spy even when the comparison below fails and returns early.
    const auto remove = qScopeGuard([] { TProxySpy::Remove(); });
    SendMagicPacket(QStringLiteral("00:1A:2B:3C:4D:5E"));
    // The count is atomic, hence load().
    QCOMPARE(TProxySpy::Queries().load(), 0);
}

QTEST_GUILESS_MAIN(TestWakeOnLan)
#include "tst_wake_on_lan.moc"
