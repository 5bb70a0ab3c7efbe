#include "scan/netbios_name_query.h"

#include "base/ipv4.h"

#include <QRandomGenerator>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kHeaderSize = 12;
constexpr int kEncodedNameSize = 34; // length byte 32, 32 letters, terminating zero
constexpr quint16 kTypeNbstat = 0x0021;
constexpr quint16 kClassIn = 0x0001;
constexpr int kNameEntrySize = 18;   // 15 letters, suffix, 2 flag bytes
constexpr quint16 kGroupFlag = 0x8000;
constexpr int kMaxReply = 1500;      // one Ethernet frame; a real answer is far smaller

quint16 U16(const uchar *p)
{
    return quint16((p[0] << 8) | p[1]);
}

void AppendU16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

} // namespace

QByteArray BuildNetbiosStatusQuery(quint16 transactionId)
{
    QByteArray q;
    AppendU16(q, transactionId);
    AppendU16(q, 0x0000); // query, no broadcast, no recursion
    AppendU16(q, 1);      // one question
    AppendU16(q, 0);
    AppendU16(q, 0);
    AppendU16(q, 0);
    // "*" and 15 zero bytes, each byte as two letters 'A' + nibble.
    q.append(char(32));
    q.append("CK");
    for (int i = 0; i < 15; ++i)
        q.append("AA");
    q.append('\0');
    AppendU16(q, kTypeNbstat);
    AppendU16(q, kClassIn);
    return q;
}

QString ParseNetbiosStatusReply(const QByteArray &reply, quint16 transactionId)
{
    const auto *d = reinterpret_cast<const uchar *>(reply.constData());
    const int size = int(reply.size());
    if (size < kHeaderSize)
        return QString();
    const quint16 flags = U16(d + 2);
    // A response (bit 15), opcode 0, no error code, one answer or more.
    if (U16(d) != transactionId || !(flags & 0x8000) || (flags & 0x7800) || (flags & 0x000F)
        || U16(d + 6) == 0)
        return QString();
    int p = kHeaderSize;
    // The answer's name: the encoded wildcard as asked, or a pointer to it.
    if (p >= size)
        return QString();
    if ((d[p] & 0xC0) == 0xC0) {
        p += 2;
    } else {
        while (p < size && d[p] != 0) {
            if (d[p] & 0xC0)
                return QString();
            p += 1 + d[p];
        }
        p += 1; // the terminating zero
    }
    if (p + 10 > size)
        return QString();
    if (U16(d + p) != kTypeNbstat || U16(d + p + 2) != kClassIn)
        return QString();
    const int rdLength = U16(d + p + 8);
    p += 10;
    if (rdLength < 1 || p + rdLength > size)
        return QString();
    const int count = d[p];
    p += 1;
    if (1 + count * kNameEntrySize > rdLength)
        return QString();
    for (int i = 0; i < count; ++i, p += kNameEntrySize) {
        const uchar suffix = d[p + 15];
        const quint16 nameFlags = U16(d + p + 16);
        if (suffix != 0x00 || (nameFlags & kGroupFlag))
            continue;
        QByteArray name(reinterpret_cast<const char *>(d + p), 15);
        const int zero = name.indexOf('\0');
        if (zero >= 0)
            name.truncate(zero);
        while (name.endsWith(' '))
            name.chop(1);
        if (name.isEmpty() || name.startsWith('*'))
            continue;
        // NetBIOS names are in the PC's OEM code page; outside ASCII the
        // letters are read as Latin-1 and left to the name cleaning.
        return QString::fromLatin1(name);
    }
    return QString();
}

TNetbiosNameQuery::TNetbiosNameQuery(const QString &address, const QString &localBindIP,
                                     quint16 port, int waitMs)
    : m_deadline(waitMs)
{
    quint32 value = 0;
    if (!IPv4Value(address, value)) {
        m_done = true;
        return;
    }
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) {
        m_done = true;
        return;
    }
    quint32 local = 0;
    if (!localBindIP.isEmpty() && IPv4Value(localBindIP, local)) {
        sockaddr_in from {};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(local);
        // As the other probes: leave from the chosen interface's address
        // when it is ours; otherwise the system picks.
        (void)bind(m_fd, reinterpret_cast<const sockaddr *>(&from), sizeof from);
    }
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(value);
    m_id = quint16(QRandomGenerator::global()->bounded(1, 0x10000));
    const QByteArray query = BuildNetbiosStatusQuery(m_id);
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0
        || send(m_fd, query.constData(), size_t(query.size()), 0) != query.size()) {
        m_done = true;
        return;
    }
}

TNetbiosNameQuery::~TNetbiosNameQuery()
{
    if (m_fd >= 0)
        close(m_fd);
}

QString TNetbiosNameQuery::Collect()
{
    QByteArray buffer(kMaxReply, '\0');
    while (!m_done) {
        pollfd p {m_fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(m_deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = recv(m_fd, buffer.data(), size_t(buffer.size()), 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break; // port unreachable: nothing listens on 137
        }
        m_name = ParseNetbiosStatusReply(buffer.left(int(n)), m_id);
        if (!m_name.isEmpty())
            break;
    }
    m_done = true;
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    return m_name;
}
