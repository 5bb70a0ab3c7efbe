/*
 * Parses and prints dotted IPv4 text. IPv4Value checks each of exactly four dot-separated parts
 * with ParseWholeNumber and the range 0..255, and packs them with the first part highest.
 */
#include "base/ipv4.h"

#include <QStringList>

#include <limits>

bool ParseWholeNumber(const QString &text, int &value)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
        // Stops once the magnitude passes INT_MAX + 1. This keeps the qint64 from overflowing and
        // still admits INT_MIN when the sign is negative.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    // Rejects +2147483648, the one value the loop admits that a positive int cannot hold.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

bool IsValidIPv4(const QString &text)
{
    quint32 value = 0;
    return IPv4Value(text, value);
}

bool IPv4Value(const QString &text, quint32 &value)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    quint32 v = 0;
    int octet = 0;
    for (const QString &p : parts) {
        if (!ParseWholeNumber(p, octet) || octet < 0 || octet > 255)
            return false;
        v = v << 8 | quint32(octet);
    }
    value = v;
    return true;
}

QString IpPrefix3(const QString &text)
{
    int pos = -1;
    for (int dots = 0; dots < 3; ++dots) {
        pos = text.indexOf(u'.', pos + 1);
        if (pos < 0)
            return QString();
    }
    return text.left(pos + 1);
}

QString IPv4Text(quint32 value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
}
