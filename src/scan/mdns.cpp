#include "scan/mdns.h"

#include "base/code_page_1250.h"
#include "base/diagnostics.h"
#include "base/ipv4.h"
#include "base/host_name.h"
#include "platform/datagram_exchange.h"

#include <QStringList>
#include <QThread>

namespace {

constexpr int kMaxReply = 512;
constexpr int kHeaderSize = 12;
constexpr int kMaxNameLength = 255;
constexpr int kMaxPointerJumps = 32;
constexpr quint16 kClassIn = 1;

quint16 ReadU16(const uchar *p)
{
    return quint16((p[0] << 8) | p[1]);
}

void AppendU16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

// Reads the (possibly compressed) name at `pos`. On success `next` is the
// offset just after the name as it stands at `pos`. Every read is checked
// against `size`; pointer chains are bounded, so loops end.
bool ReadName(const uchar *data, int size, int pos, QString &name, int &next)
{
    QByteArray dotted;
    int jumps = 0;
    int wireLength = 0;
    next = -1;
    for (;;) {
        if (pos < 0 || pos >= size)
            return false;
        const int len = data[pos];
        if ((len & 0xC0) == 0xC0) {
            if (pos + 1 >= size)
                return false;
            if (next < 0)
                next = pos + 2;
            if (++jumps > kMaxPointerJumps)
                return false;
            pos = ((len & 0x3F) << 8) | data[pos + 1];
            continue;
        }
        if (len & 0xC0)
            return false; // extended label types are not used by mDNS
        if (len == 0) {
            if (next < 0)
                next = pos + 1;
            break;
        }
        if (pos + 1 + len > size)
            return false;
        wireLength += len + 1;
        if (wireLength > kMaxNameLength)
            return false;
        if (!dotted.isEmpty())
            dotted.append('.');
        dotted.append(reinterpret_cast<const char *>(data + pos + 1), len);
        pos += len + 1;
    }
    name = CodePage1250::Decode(dotted);
    return true;
}

QString SameName(const QString &name)
{
    QString s = name;
    while (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

} // namespace

QByteArray BuildMdnsQuery(const QString &name, quint16 type)
{
    QByteArray out;
    AppendU16(out, 0); // id
    AppendU16(out, 0); // flags: standard query
    AppendU16(out, 1); // questions
    AppendU16(out, 0);
    AppendU16(out, 0);
    AppendU16(out, 0);
    for (const QString &part : name.split(u'.')) {
        const QByteArray label = CodePage1250::Encode(part);
        out.append(char(quint8(label.size())));
        out.append(label);
    }
    out.append('\0');
    AppendU16(out, type);
    AppendU16(out, kClassIn);
    return out;
}

QString ReverseName(const QString &ipv4)
{
    const QStringList parts = ipv4.split(u'.');
    if (parts.size() != 4)
        return QString();
    return parts[3] + u'.' + parts[2] + u'.' + parts[1] + u'.' + parts[0]
           + QStringLiteral(".in-addr.arpa");
}

QString ParseMdnsAnswer(const QByteArray &reply, const QString &askedName, quint16 askedType)
{
    const int size = int(qMin<qsizetype>(reply.size(), kMaxReply));
    const auto *data = reinterpret_cast<const uchar *>(reply.constData());
    if (size < kHeaderSize)
        return QString();
    const quint16 flags = ReadU16(data + 2);
    if (!(flags & 0x8000))
        return QString(); // a query (possibly with known answers), not a response
    const int questions = ReadU16(data + 4);
    const int answers = ReadU16(data + 6);

    int pos = kHeaderSize;
    QString name;
    int next = 0;
    // The question is repeated in a reply to a one-shot query and absent from
    // multicast responses; either way the counts say where the answers begin.
    for (int i = 0; i < questions; ++i) {
        if (!ReadName(data, size, pos, name, next) || next + 4 > size)
            return QString();
        pos = next + 4;
    }
    const QString wanted = SameName(askedName);
    for (int i = 0; i < answers; ++i) {
        if (!ReadName(data, size, pos, name, next) || next + 10 > size)
            return QString();
        const quint16 type = ReadU16(data + next);
        const quint16 rrClass = ReadU16(data + next + 2) & 0x7FFF; // low bits; top bit is cache-flush
        const int rdLength = ReadU16(data + next + 8);
        const int rdata = next + 10;
        if (rdata + rdLength > size)
            return QString();
        pos = rdata + rdLength;
        if (type != askedType || rrClass != kClassIn
            || SameName(name).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (type == kMdnsTypeA) {
            if (rdLength != 4)
                continue;
            return IPv4Text(quint32(data[rdata]) << 24 | quint32(data[rdata + 1]) << 16
                            | quint32(data[rdata + 2]) << 8 | data[rdata + 3]);
        }
        if (type == kMdnsTypePtr) {
            QString target;
            // The target may point anywhere earlier in the message, but its
            // own labels must lie inside the record's data.
            if (!ReadName(data, rdata + rdLength, rdata, target, next))
                continue;
            if (!target.isEmpty())
                return target;
        }
    }
    return QString();
}

QString MdnsQueryTo(const QString &name, quint16 type, const QHostAddress &dest, quint16 port,
                    int timeoutMs)
{
    bool ok = false;
    const quint32 to = dest.toIPv4Address(&ok);
    if (!ok)
        return QString();
    // An ephemeral source port marks a one-shot query: the responder answers
    // by unicast to this socket with the question repeated, and no other
    // lookup running at the same time can read the answer.
    QString answer;
    DatagramExchange(BuildMdnsQuery(name, type), to, port, timeoutMs, kMaxReply,
                     [&](const QByteArray &datagram) {
                         answer = ParseMdnsAnswer(datagram, name, type);
                         if (answer.isEmpty())
                             qCDebug(lcMdns, "%s (type %d): a datagram of %d bytes held no answer",
                                     qPrintable(name), type, int(datagram.size()));
                         return !answer.isEmpty();
                     });
    if (answer.isEmpty())
        qCDebug(lcMdns, "%s (type %d): no answer in %d ms", qPrintable(name), type, timeoutMs);
    else
        qCDebug(lcMdns, "%s (type %d): %s", qPrintable(name), type, qPrintable(answer));
    return answer;
}

QString MdnsQuery(const QString &name, quint16 type)
{
    return MdnsQueryTo(name, type, QHostAddress(QStringLiteral("224.0.0.251")), 5353);
}

namespace {

QString QueryWithRetries(const QString &name, quint16 type)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString answer = MdnsQuery(name, type);
        if (!answer.isEmpty())
            return answer;
        QThread::msleep(200);
    }
    return QString();
}

} // namespace

QString MdnsReverseLookup(const QString &address)
{
    const QString reverse = ReverseName(address);
    if (reverse.isEmpty())
        return QString();
    const QString ptr = QueryWithRetries(reverse, kMdnsTypePtr);
    if (ptr.isEmpty())
        return QString();
    // The A answer only confirms that the name is live; the host is always
    // reported by its name, never by an address.
    QueryWithRetries(ptr, kMdnsTypeA);
    return CleanHostName(ptr);
}
