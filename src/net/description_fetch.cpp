#include "net/description_fetch.h"

#include "base/text.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A description is a few kilobytes; a device that sends more than this in
// all (head, framing and body) is not serving one.
constexpr qint64 kMaxResponseBytes = 1024 * 1024;
constexpr qsizetype kMaxHeadBytes = 16 * 1024;
constexpr qsizetype kMaxChunkLine = 256;
// What Qt may buffer for the socket beyond what we have taken.
constexpr qint64 kSocketBufferBytes = 64 * 1024;
// No progress (connect, data) for this long ends a fetch; a device that
// trickles its answer is cut off after the second bound.
constexpr int kIdleMs = 1000;
constexpr int kDeadlineMs = 5000;

bool IsDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

bool DescriptionRequestFor(const QString &location, const QString &sender,
                           TDescriptionRequest &request)
{
    static const QLatin1StringView kScheme("http://");
    if (!location.startsWith(kScheme, Qt::CaseInsensitive))
        return false;
    const QString rest = location.mid(kScheme.size());
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end) != u'/' && rest.at(end) != u'?' && rest.at(end) != u'#')
        ++end;
    const QString authority = rest.left(end);
    QString target = rest.mid(end);
    const qsizetype fragment = target.indexOf(u'#');
    if (fragment >= 0)
        target.truncate(fragment); // a fragment never goes to the server
    if (!target.startsWith(u'/'))
        target.prepend(u'/');

    // Only the sender's own dotted address, spelt exactly as the sender's
    // address prints: user info, names and other spellings of a number
    // would let a device point the fetch at someone else.
    if (authority.contains(u'@'))
        return false;
    const qsizetype colon = authority.indexOf(u':');
    const QString host = colon < 0 ? authority : authority.left(colon);
    if (host.isEmpty() || host != sender)
        return false;
    const QHostAddress address(host);
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.toString() != host)
        return false;
    quint16 port = 80;
    if (colon >= 0) {
        const QString digits = authority.mid(colon + 1);
        bool ok = false;
        const uint value = digits.toUInt(&ok);
        if (!IsDigits(digits.toLatin1()) || digits.size() > 5 || !ok || value == 0 || value > 65535)
            return false;
        port = quint16(value);
    }
    // The target goes into the request line as it stands: printable ASCII only.
    for (const QChar c : std::as_const(target))
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;

    request.Address = address;
    request.Port = port;
    request.Host = authority.toLatin1();
    request.Path = target.toLatin1();
    return true;
}

TDescriptionFetch::TDescriptionFetch(const TDescriptionRequest &request, QObject *parent)
    : QObject(parent)
    , m_request(request)
    , m_socket(new QTcpSocket(this))
    , m_idle(new QTimer(this))
    , m_deadline(new QTimer(this))
{
    // Devices live on the LAN: a proxy would only be a detour or a leak.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(kSocketBufferBytes);
    m_idle->setSingleShot(true);
    m_deadline->setSingleShot(true);
    connect(m_idle, &QTimer::timeout, this, [this] { Fail("no progress"); });
    connect(m_deadline, &QTimer::timeout, this, [this] { Fail("took too long"); });
    connect(m_socket, &QTcpSocket::connected, this, &TDescriptionFetch::OnConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &TDescriptionFetch::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &TDescriptionFetch::OnClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            OnClosed();
        else
            Fail("no connection");
    });
}

TDescriptionFetch::~TDescriptionFetch()
{
    Abort();
}

void TDescriptionFetch::Start()
{
    if (m_ended)
        return;
    m_idle->start(kIdleMs);
    m_deadline->start(kDeadlineMs);
    // A refused connect can fail inside connectToHost(); from the event loop
    // that failure never reaches the caller while it is still starting us.
    QMetaObject::invokeMethod(
        this, [this] {
            if (!m_ended)
                m_socket->connectToHost(m_request.Address, m_request.Port);
        },
        Qt::QueuedConnection);
}

void TDescriptionFetch::Abort()
{
    if (m_ended)
        return;
    m_failure = "aborted";
    Close();
}

void TDescriptionFetch::OnConnected()
{
    m_idle->start(kIdleMs);
    const QByteArray request = "GET " + m_request.Path + " HTTP/1.1\r\nHost: " + m_request.Host
        + "\r\nConnection: close\r\n\r\n";
    if (m_socket->write(request) != request.size())
        Fail("cannot send");
}

void TDescriptionFetch::OnReadyRead()
{
    while (!m_ended && m_socket->bytesAvailable() > 0) {
        const QByteArray data = m_socket->read(kMaxResponseBytes + 1 - m_received);
        if (data.isEmpty())
            return;
        m_received += data.size();
        if (m_received > kMaxResponseBytes) {
            Fail("too large");
            return;
        }
        m_idle->start(kIdleMs);
        m_buffer += data;
        if (!Consume())
            return;
    }
}

void TDescriptionFetch::OnClosed()
{
    OnReadyRead(); // what arrived before the close
    if (m_ended)
        return;
    if (m_framing == TFraming::UntilClose)
        Succeed();
    else
        Fail("closed early");
}

bool TDescriptionFetch::Consume()
{
    while (!m_ended) {
        switch (m_framing) {
        case TFraming::Head: {
            const qsizetype crlf = m_buffer.indexOf("\r\n\r\n");
            const qsizetype lf = m_buffer.indexOf("\n\n");
            qsizetype end = -1;
            if (crlf >= 0 && (lf < 0 || crlf < lf))
                end = crlf + 4;
            else if (lf >= 0)
                end = lf + 2;
            if (end < 0 || end > kMaxHeadBytes) {
                if (end > kMaxHeadBytes || m_buffer.size() > kMaxHeadBytes)
                    Fail("head too large");
                return !m_ended;
            }
            if (!ParseHead(end))
                return false;
            break;
        }
        case TFraming::Length: {
            const qsizetype take = qsizetype(qMin<qint64>(m_remaining, m_buffer.size()));
            m_body += m_buffer.left(take);
            m_buffer.remove(0, take);
            m_remaining -= take;
            if (m_remaining == 0)
                Succeed();
            return !m_ended;
        }
        case TFraming::Chunked:
            return ParseChunks();
        case TFraming::UntilClose:
            m_body += m_buffer;
            m_buffer.clear();
            return true;
        }
    }
    return false;
}

bool TDescriptionFetch::ParseHead(qsizetype headEnd)
{
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    m_buffer.remove(0, headEnd);
    const QByteArray status = lines.value(0).trimmed();
    // "HTTP/1.x NNN reason"
    if (!status.startsWith("HTTP/1.") || status.size() < 12 || status.at(8) != ' '
        || !IsDigits(status.mid(9, 3))) {
        Fail("not HTTP");
        return false;
    }
    const int code = status.mid(9, 3).toInt();
    if (code < 200)
        return true; // an interim answer; the real one follows

    bool chunked = false;
    QByteArray length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding")
            chunked = value.toLower().contains("chunked");
        else if (name == "content-length")
            length = value;
    }
    if (code == 204 || code == 304) {
        Succeed();
        return false;
    }
    if (chunked) {
        m_framing = TFraming::Chunked;
    } else if (!length.isNull()) {
        if (!IsDigits(length) || length.size() > 12) {
            Fail("bad length");
            return false;
        }
        m_remaining = length.toLongLong();
        if (m_remaining > kMaxResponseBytes) {
            Fail("too large");
            return false;
        }
        m_framing = TFraming::Length;
    } else {
        m_framing = TFraming::UntilClose;
    }
    return true;
}

bool TDescriptionFetch::ParseChunks()
{
    for (;;) {
        if (m_inChunk) {
            const qsizetype take = qsizetype(qMin<qint64>(m_remaining, m_buffer.size()));
            m_body += m_buffer.left(take);
            m_buffer.remove(0, take);
            m_remaining -= take;
            if (m_remaining > 0 || m_buffer.size() < 2)
                return true; // more to come
            if (!m_buffer.startsWith("\r\n")) {
                Fail("bad chunk");
                return false;
            }
            m_buffer.remove(0, 2);
            m_inChunk = false;
        }
        const qsizetype eol = m_buffer.indexOf("\r\n");
        if (eol < 0) {
            if (m_buffer.size() > kMaxChunkLine) {
                Fail("bad chunk");
                return false;
            }
            return true;
        }
        QByteArray size = m_buffer.left(eol);
        const qsizetype extension = size.indexOf(';');
        if (extension >= 0)
            size.truncate(extension); // chunk extensions are ignored
        size = size.trimmed();
        m_buffer.remove(0, eol + 2);
        bool valid = !size.isEmpty() && size.size() <= 8;
        for (const char c : std::as_const(size))
            valid = valid && HexDigitValue(QChar::fromLatin1(c)) >= 0;
        if (!valid) {
            Fail("bad chunk");
            return false;
        }
        m_remaining = size.toLongLong(nullptr, 16);
        if (m_remaining == 0) {
            Succeed(); // trailers, if any, are not waited for
            return false;
        }
        m_inChunk = true;
    }
}

void TDescriptionFetch::Succeed()
{
    if (m_ended)
        return;
    m_answered = true;
    Close();
    emit finished();
}

void TDescriptionFetch::Fail(const char *why)
{
    if (m_ended)
        return;
    m_failure = why;
    m_body.clear();
    Close();
    emit finished();
}

void TDescriptionFetch::Close()
{
    m_ended = true;
    m_idle->stop();
    m_deadline->stop();
    m_buffer.clear();
    m_buffer.squeeze();
    // Nothing of this connection may outlive the fetch: no reuse, no
    // lingering reads. abort() drops it at once, whatever is still in flight.
    m_socket->disconnect(this);
    m_socket->abort();
}
