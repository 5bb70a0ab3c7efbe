#pragma once

#include <QByteArray>
#include <QString>

// The 102-byte magic packet for a MAC text (pairs at positions 1-2, 4-5, ...,
// 16-17; a pair that is no hex number gives 0). Empty when the text has fewer
// than 17 characters.
QByteArray BuildMagicPacket(const QString &mac);

// True for exactly six pairs of hexadecimal digits joined by ":" or "-"
// (one separator throughout), as a user would type a MAC address.
bool IsMacAddressText(const QString &text);

// Broadcasts the magic packet to 255.255.255.255 port 9; returns whether a
// datagram was handed to the system (callers report nothing either way).
bool SendMagicPacket(const QString &mac);
