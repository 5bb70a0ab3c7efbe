#include "net/wake_on_lan.h"

#include "base/text.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>

QByteArray BuildMagicPacket(const QString &mac)
{
    if (mac.size() < 17)
        return {};

    QByteArray address(6, '\0');
    for (int i = 0; i < 6; ++i) {
        // Only the pairs are read, so any separator (or none at all between
        // the pairs' slots) is accepted; a pair that is no hex number is 0.
        // Strict digits: blanks or signs inside a pair make it invalid too.
        const int hi = HexDigitValue(mac.at(3 * i));
        const int lo = HexDigitValue(mac.at(3 * i + 1));
        address[i] = (hi < 0 || lo < 0) ? '\0' : char(hi * 16 + lo);
    }

    QByteArray packet(6, char(0xFF));
    packet.reserve(102);
    for (int k = 0; k < 16; ++k)
        packet.append(address);
    return packet;
}

bool IsMacAddressText(const QString &text)
{
    if (text.size() != 17)
        return false;
    const QChar separator = text.at(2);
    if (separator != u':' && separator != u'-')
        return false;
    for (int i = 0; i < 17; ++i) {
        if (i % 3 == 2 ? text.at(i) != separator : HexDigitValue(text.at(i)) < 0)
            return false;
    }
    return true;
}

bool SendMagicPacket(const QString &mac)
{
    const QByteArray packet = BuildMagicPacket(mac);
    if (packet.isEmpty())
        return false;

    // Left unbound: the system picks the interface and the source port.
    // Qt switches SO_BROADCAST on for every UDP socket it creates, which the
    // limited broadcast address needs.
    QUdpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    const qint64 sent = socket.writeDatagram(packet, QHostAddress(QHostAddress::Broadcast), 9);
    socket.close();
    return sent == packet.size();
}
