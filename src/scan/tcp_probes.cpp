// The TCP probes of one host: a web server on port 80 and its product name,
// and a Home Assistant front page on port 8123. Each runs blocking on the
// probe thread; every wait is bounded.
#include "scan/tcp_probes.h"

#include "base/code_page_1250.h"
#include "base/host_name.h"
#include "base/text.h"
#include "base/ipv4.h"
#include "platform/tcp_connect.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QThread>

namespace {

constexpr int kReadWaitMs = 300;
// A hostile server may send without end: what one read takes from the socket,
// and how long a line may grow before it counts as read, stay bounded.
constexpr qint64 kMaxChunk = 64 * 1024;
constexpr qsizetype kMaxLine = 16 * 1024;

// A blocking client that reads CR LF lines or whole packets, each read
// waiting at most 300 ms. Once the peer has closed and the buffer is drained,
// reads return at once.
class ProbeConnection {
public:
    ProbeConnection()
    {
        m_socket.setProxy(QNetworkProxy::NoProxy);
        m_socket.setReadBufferSize(kMaxChunk);
    }

    bool Connect(const QString &address, quint16 port, const QString &localBindIP, int timeoutMs)
    {
        quint32 target = 0;
        if (!IPv4Value(address, target))
            return false;
        quint32 local = 0;
        // Bound only when the address is ours: the selector may hold a subnet
        // (a VPN route), and then the routing table picks the source, as for
        // the ping.
        if (!IPv4Value(localBindIP, local))
            local = 0;
        // Connected here, not by the socket class, which asks every address
        // twice: a refused port would see two SYNs.
        const int fd = ConnectTcp(target, port, local, timeoutMs);
        if (fd < 0)
            return false;
        if (!m_socket.setSocketDescriptor(fd)) {
            CloseDescriptor(fd);
            return false;
        }
        return true;
    }

    bool Send(const QByteArray &data)
    {
        if (m_socket.write(data) != data.size())
            return false;
        // A short request fits the send buffer; waiting bounds the rare case that it does not.
        while (m_socket.bytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(kReadWaitMs))
                return false;
        }
        return true;
    }

    // The next line without its CR LF; empty when none completes in 300 ms.
    // A line longer than kMaxLine is taken in pieces of that size.
    QString ReadLine()
    {
        QDeadlineTimer deadline(kReadWaitMs);
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end >= 0 || m_buffer.size() >= kMaxLine) {
                const qsizetype take = end >= 0 && end <= kMaxLine ? end : kMaxLine;
                const QByteArray line = m_buffer.left(take);
                m_buffer.remove(0, take == end ? end + 2 : take);
                return CodePage1250::Decode(line);
            }
            if (!WaitForData(deadline))
                return QString();
        }
    }

    // Whatever is buffered or arrives within 300 ms; empty when nothing does.
    QByteArray ReadPacket()
    {
        if (m_buffer.isEmpty()) {
            QDeadlineTimer deadline(kReadWaitMs);
            WaitForData(deadline);
        }
        QByteArray out;
        out.swap(m_buffer);
        return out;
    }

    // The peer closed and nothing more can arrive.
    bool Finished() const { return m_closed; }
    bool HasCompleteLine() const
    {
        return m_buffer.contains("\r\n") || m_buffer.size() >= kMaxLine;
    }

    void Close()
    {
        m_socket.abort();
        m_buffer.clear();
        m_closed = true;
    }

private:
    bool WaitForData(const QDeadlineTimer &deadline)
    {
        if (m_closed)
            return false;
        if (m_socket.bytesAvailable() == 0) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0)
                return false;
            m_socket.waitForReadyRead(int(left));
        }
        const QByteArray data = m_socket.read(kMaxChunk);
        if (m_socket.state() != QAbstractSocket::ConnectedState && m_socket.bytesAvailable() == 0)
            m_closed = true;
        if (data.isEmpty())
            return false;
        m_buffer.append(data);
        return true;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_closed = false;
};

// A line loop may end early once the peer has closed and no full line is left.
bool LinesExhausted(const ProbeConnection &c)
{
    return c.Finished() && !c.HasCompleteLine();
}

QByteArray PlainRequest(const QString &address)
{
    return CodePage1250::Encode(QStringLiteral("GET / HTTP/1.1\r\nHost: ") + address
                                + QStringLiteral("\r\nConnection: close\r\n\r\n"));
}

QByteArray HomeAssistantRequest(const QString &path, const QString &address)
{
    return CodePage1250::Encode(QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.1\r\n")
                                + QStringLiteral("Host: ") + address + QStringLiteral("\r\n")
                                + QStringLiteral("User-Agent: DoVEVezover/1.0\r\n")
                                + QStringLiteral("Accept: */*\r\n")
                                + QStringLiteral("Connection: close\r\n\r\n"));
}

} // namespace

bool ProbeHttp(const QString &address, const QString &localBindIP, quint16 port)
{
    ProbeConnection c;
    if (!c.Connect(address, port, localBindIP, 1000) || !c.Send(PlainRequest(address)))
        return false;
    for (int i = 0; i < 10; ++i) {
        const QString line = c.ReadLine();
        if (!line.isEmpty() && line.toUpper().contains(QLatin1String("HTTP/")))
            return true;
        if (LinesExhausted(c))
            break;
    }
    return false;
}

QString ServerProductFromHeader(const QString &line)
{
    static const QLatin1String kServer("Server:");
    if (!line.startsWith(kServer, Qt::CaseSensitive))
        return QString();
    QString product = TrimControl(line.mid(kServer.size()));
    qsizetype cut = -1;
    for (const QChar stop : {u'/', u':', u','}) {
        const qsizetype at = product.indexOf(stop);
        if (at >= 0 && (cut < 0 || at < cut))
            cut = at;
    }
    if (cut >= 0)
        product.truncate(cut);
    // A header of any length must not become a host name of that length.
    return TrimControl(product.left(kMaxHostNameChars));
}

QString GetHttpServerName(const QString &address, const QString &localBindIP, quint16 port)
{
    ProbeConnection c;
    if (!c.Connect(address, port, localBindIP, 400) || !c.Send(PlainRequest(address)))
        return QString();
    for (int i = 0; i < 11; ++i) {
        const QString line = c.ReadLine();
        if (line.startsWith(QLatin1String("Server:"), Qt::CaseSensitive))
            return ServerProductFromHeader(line);
        if (LinesExhausted(c))
            break;
    }
    return QString();
}

bool ProbeHomeAssistant(const QString &address, const QString &localBindIP, quint16 port)
{
    ProbeConnection first;
    if (!first.Connect(address, port, localBindIP, 1000)
        || !first.Send(HomeAssistantRequest(QStringLiteral("/"), address)))
        return false;

    bool redirect = false;
    QString target;
    for (int i = 0; i < 30; ++i) {
        const QString line = first.ReadLine();
        if (!line.isEmpty()) {
            const QString upper = line.toUpper();
            if (upper.contains(QLatin1String("HTTP/1.1 200")))
                break;
            if (upper.contains(QLatin1String("HTTP/1.1 302"))) {
                redirect = true;
            } else if (redirect && upper.startsWith(QLatin1String("LOCATION:"))) {
                target = line.mid(9).trimmed();
                break;
            }
        }
        if (LinesExhausted(first))
            break;
    }

    ProbeConnection second;
    ProbeConnection *page = &first;
    if (redirect && !target.isEmpty()) {
        first.Close();
        QThread::msleep(100);
        if (!second.Connect(address, port, localBindIP, 1000)
            || !second.Send(HomeAssistantRequest(target, address)))
            return false;
        page = &second;
    }

    static const QByteArray kTitle("<title>home assistant</title>");
    // Only the tail that could begin a title split across packets is kept.
    QByteArray seen;
    for (int i = 0; i < 150; ++i) {
        const QByteArray packet = page->ReadPacket();
        if (!packet.isEmpty()) {
            seen.append(packet.toLower());
            if (seen.contains(kTitle))
                return true;
            seen = seen.right(kTitle.size() - 1);
        }
        if (page->Finished())
            break;
    }
    return false;
}
