#include "platform/icmp_echo.h"

#include "base/diagnostics.h"
#include "base/ipv4.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace IcmpEcho {

namespace {

// Same size as the usual ping: 8 header bytes + 56 data bytes.
constexpr int kPayloadSize = 56;
constexpr int kEchoReply = 0;
constexpr int kEchoRequest = 8;
// Within the time-out the echo is repeated this often.
constexpr int kRepeatMs = 250;

int ClampTimeout(int seconds)
{
    if (seconds < 1)
        return 1;
    if (seconds > 60)
        return 60;
    return seconds;
}

#ifdef Q_OS_LINUX

// Parts read as decimal, as the scan target was checked ("010" is ten).
bool ParseIPv4(const QString &text, in_addr &out)
{
    quint32 value = 0;
    if (!IPv4Value(text.trimmed(), value))
        return false;
    out.s_addr = htonl(value);
    return true;
}

// RAII for a socket descriptor.
struct TSocketFd {
    int Fd = -1;
    explicit TSocketFd(int fd) : Fd(fd) {}
    ~TSocketFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TSocketFd(const TSocketFd &) = delete;
    TSocketFd &operator=(const TSocketFd &) = delete;
};

// A bind address is used only when it is one of ours: the selector may hold
// a subnet (a VPN route) rather than an own address, and a failed bind would
// make every host look silent. Then the routing table picks the source.
bool IsOwnAddress(const in_addr &addr)
{
    TSocketFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (s.Fd < 0)
        return false;
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr = addr;
    return ::bind(s.Fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0;
}

// The socket itself finds out whether the address is ours: a bind that
// fails leaves it unbound, as IsOwnAddress() would have, without a second
// socket per ping.
void BindSource(int fd, const QString &localBindIP)
{
    in_addr a {};
    if (!ParseIPv4(localBindIP, a))
        return;
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr = a;
    ::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
}

quint16 Checksum(const unsigned char *data, size_t len)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    if (len & 1)
        sum += quint32(data[len - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

struct TEcho {
    quint16 Id = 0;
    quint16 Seq = 0;
    alignas(quint32) unsigned char Payload[kPayloadSize] {}; // filled as 32-bit words
};

TEcho MakeEcho()
{
    TEcho e;
    QRandomGenerator *rng = QRandomGenerator::global();
    e.Id = quint16(rng->generate());
    e.Seq = quint16(rng->generate());
    rng->fillRange(reinterpret_cast<quint32 *>(e.Payload), kPayloadSize / 4);
    return e;
}

void BuildPacket(const TEcho &e, unsigned char *pkt, bool withChecksum)
{
    std::memset(pkt, 0, 8);
    pkt[0] = kEchoRequest;
    pkt[4] = e.Id >> 8;
    pkt[5] = e.Id & 0xff;
    pkt[6] = e.Seq >> 8;
    pkt[7] = e.Seq & 0xff;
    std::memcpy(pkt + 8, e.Payload, kPayloadSize);
    if (withChecksum) {
        const quint16 c = Checksum(pkt, 8 + kPayloadSize);
        pkt[2] = c >> 8;
        pkt[3] = c & 0xff;
    }
}

// `icmp` points at the ICMP header of a received packet; a reply to any of
// the `sent` requests numbered from e.Seq on is ours.
bool IsOurReply(const unsigned char *icmp, size_t len, const TEcho &e, quint16 sent, bool checkId)
{
    if (len < size_t(8 + kPayloadSize))
        return false;
    if (icmp[0] != kEchoReply || icmp[1] != 0)
        return false;
    const quint16 id = quint16(icmp[4] << 8 | icmp[5]);
    const quint16 seq = quint16(icmp[6] << 8 | icmp[7]);
    if ((checkId && id != e.Id) || quint16(seq - e.Seq) >= sent)
        return false;
    return std::memcmp(icmp + 8, e.Payload, kPayloadSize) == 0;
}

bool SendEcho(int fd, const sockaddr_in &to, const TEcho &e, quint16 index, bool raw,
              const QDeadlineTimer &deadline)
{
    TEcho numbered = e;
    numbered.Seq = quint16(e.Seq + index);
    unsigned char pkt[8 + kPayloadSize];
    // The datagram socket fills in identifier and checksum itself.
    BuildPacket(numbered, pkt, raw);
    ssize_t sent;
    do {
        sent = ::sendto(fd, pkt, sizeof pkt, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR && !deadline.hasExpired());
    return sent == ssize_t(sizeof pkt);
}

// Sends echo requests over `fd` until the deadline, a new one every
// kRepeatMs, and waits for a reply to any of them: on a lossy link one lost
// request or reply must not make a live host look silent. Anything else
// that arrives is ignored.
bool Exchange(int fd, const in_addr &dst, bool raw, int timeoutSeconds)
{
    const TEcho e = MakeEcho();
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr = dst;
    const QDeadlineTimer deadline(qint64(timeoutSeconds) * 1000);
    if (!SendEcho(fd, to, e, 0, raw, deadline))
        return false;
    quint16 sent = 1;
    QDeadlineTimer nextEcho(kRepeatMs);

    unsigned char buf[1500];
    for (;;) {
        if (deadline.hasExpired())
            return false;
        if (nextEcho.hasExpired()) {
            // A repeat that cannot be sent leaves the earlier ones to answer.
            if (SendEcho(fd, to, e, sent, raw, deadline))
                ++sent;
            nextEcho = QDeadlineTimer(kRepeatMs);
        }
        const qint64 left = qMin(deadline.remainingTime(), nextEcho.remainingTime());
        pollfd p {fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(qMax<qint64>(left, 0)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            continue;
        sockaddr_in from {};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &fromLen);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            // An ICMP error queued on a datagram socket (e.g. unreachable):
            // no answer from the target will follow.
            return false;
        }
        if (from.sin_addr.s_addr != dst.s_addr)
            continue;
        const unsigned char *icmp = buf;
        size_t len = size_t(n);
        if (raw) {
            if (len < 20)
                continue;
            const size_t ihl = size_t(buf[0] & 0x0f) * 4;
            if (ihl < 20 || ihl > len)
                continue;
            icmp += ihl;
            len -= ihl;
        }
        if (IsOurReply(icmp, len, e, sent, raw))
            return true;
    }
}

int OpenDatagram()
{
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
}

int OpenRaw()
{
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return fd;
    // A raw socket sees every ICMP packet of the host; let only echo replies
    // through so 254 concurrent probes do not wake each other for nothing.
    icmp_filter filter {};
    filter.data = ~(1U << ICMP_ECHOREPLY);
    ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    return fd;
}

// -1: the method cannot be used here; 0: no reply; 1: reply.
int PingSocket(bool raw, const in_addr &dst, const QString &localBindIP, int timeoutSeconds)
{
    TSocketFd s(raw ? OpenRaw() : OpenDatagram());
    if (s.Fd < 0)
        return -1;
    BindSource(s.Fd, localBindIP);
    return Exchange(s.Fd, dst, raw, timeoutSeconds) ? 1 : 0;
}

int PingCommand(const in_addr &dst, const QString &localBindIP, int timeoutSeconds)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (exe.isEmpty())
        return -1;
    char text[INET_ADDRSTRLEN] {};
    ::inet_ntop(AF_INET, &dst, text, sizeof text);
    // One reply is enough; until the deadline an echo goes out every kRepeatMs.
    QStringList args {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"),
                      QStringLiteral("-i"), QString::number(kRepeatMs / 1000.0),
                      QStringLiteral("-w"), QString::number(timeoutSeconds)};
    in_addr src {};
    if (ParseIPv4(localBindIP, src) && IsOwnAddress(src)) {
        char srcText[INET_ADDRSTRLEN] {};
        ::inet_ntop(AF_INET, &src, srcText, sizeof srcText);
        args << QStringLiteral("-I") << QString::fromLatin1(srcText);
    }
    args << QString::fromLatin1(text);

    QProcess p;
    p.setProgram(exe);
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(2000))
        return -1;
    if (!p.waitForFinished(timeoutSeconds * 1000 + 1500)) {
        p.kill();
        p.waitForFinished(1000);
        return 0;
    }
    return (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) ? 1 : 0;
}

const char *MethodName(Method m)
{
    switch (m) {
    case Method::Datagram:
        return "ICMP datagram socket";
    case Method::Raw:
        return "raw ICMP socket";
    case Method::Command:
        return "ping command";
    case Method::Auto:
        break;
    }
    return "auto";
}

int PingBy(Method m, const in_addr &dst, const QString &localBindIP, int timeoutSeconds)
{
    switch (m) {
    case Method::Datagram:
        return PingSocket(false, dst, localBindIP, timeoutSeconds);
    case Method::Raw:
        return PingSocket(true, dst, localBindIP, timeoutSeconds);
    case Method::Command:
        return PingCommand(dst, localBindIP, timeoutSeconds);
    case Method::Auto:
        break;
    }
    return -1;
}

#endif // Q_OS_LINUX

} // namespace

TEchoResult Ping(const QString &target, const QString &localBindIP, int timeoutSeconds, Method method)
{
#ifdef Q_OS_LINUX
    QElapsedTimer clock;
    clock.start();
    const auto result = [&clock](int r) {
        TEchoResult out;
        out.Replied = r == 1;
        if (out.Replied)
            out.ReplyMs = int(clock.elapsed());
        return out;
    };
    in_addr dst {};
    if (!ParseIPv4(target, dst))
        return {};
    const int t = ClampTimeout(timeoutSeconds);
    if (method != Method::Auto)
        return result(PingBy(method, dst, localBindIP, t));
    // Auto: the first method that can be used at all decides.
    for (Method m : {Method::Datagram, Method::Raw, Method::Command}) {
        const int r = PingBy(m, dst, localBindIP, t);
        if (r >= 0) {
            qCDebug(lcPing, "%s via %s: %s", qPrintable(target), MethodName(m),
                    r == 1 ? "reply" : "no reply");
            return result(r);
        }
        qCDebug(lcPing, "%s cannot be used here (%s); trying the next method", MethodName(m),
                std::strerror(errno));
    }
    qCWarning(lcPing, "no way to send an ICMP echo: every host will look silent"
                      " (allow ping sockets in net.ipv4.ping_group_range, or install ping)");
    return {};
#else
    Q_UNUSED(target);
    Q_UNUSED(localBindIP);
    Q_UNUSED(timeoutSeconds);
    Q_UNUSED(method);
    return {};
#endif
}

QList<Method> AvailableMethods()
{
    QList<Method> out;
#ifdef Q_OS_LINUX
    {
        TSocketFd s(OpenDatagram());
        if (s.Fd >= 0)
            out << Method::Datagram;
    }
    {
        TSocketFd s(OpenRaw());
        if (s.Fd >= 0)
            out << Method::Raw;
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty())
        out << Method::Command;
#endif
    return out;
}

} // namespace IcmpEcho
