#include "net/upnp_discovery.h"

#include "base/diagnostics.h"
#include "base/host_name.h"
#include "base/text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>

namespace {

constexpr quint16 kSsdpLocalPort = 1901;
// How long one wait for an answer may keep the caller's events waiting.
constexpr int kSsdpSliceMs = 20;
// A flood of answers must not keep one pass from returning to the events.
constexpr int kSsdpMaxPerPass = 64;
// Description fetches: 1000 ms without progress ends a fetch; a device that
// trickles its answer is cut off after this much in all.
constexpr int kFetchTimeoutMs = 1000;
constexpr int kFetchCapMs = 5000;
// A description is a few kilobytes; a device that sends more is not one.
constexpr qsizetype kMaxResponseBytes = 1024 * 1024;
// Names longer than this are no names; they only bloat the log line.
constexpr qsizetype kMaxValueChars = 256;
// Answers kept from one search window, so a flood cannot grow the list
// (or the fetches behind it) without end.
constexpr int kSsdpMaxAnswers = 512;
// Fetches in flight at once, and the most a whole rebuild may take; what is
// still unanswered then counts as failed.
constexpr int kMaxParallelFetches = 8;
constexpr int kRebuildCapMs = 10000;

// ASCII-only upper-casing: header names are ASCII, and Unicode case rules
// must not turn some other letter into a match.
bool StartsWithAsciiNoCase(const QString &line, QLatin1StringView prefix)
{
    if (line.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        char16_t c = line.at(i).unicode();
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - 'a' + 'A');
        if (c != char16_t(prefix.at(i).unicode()))
            return false;
    }
    return true;
}

// Device descriptions are served over plain HTTP; anything else is not fetched.
bool IsFetchable(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("http") && !url.host().isEmpty();
}

QStringList BodyLines(const QByteArray &body)
{
    return SplitLines(QString::fromUtf8(body));
}

} // namespace

QString GetPrimaryLocalIP(const QString &fallbackIP)
{
    // Linux maps the host name to 127.0.1.1 or 127.0.0.1 as often as not;
    // SSDP sent from there reaches nothing, so loopback answers do not count.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
            continue;
        return address.toString();
    }
    return fallbackIP;
}

QByteArray SSDPSearchRequest()
{
    return QByteArrayLiteral("M-SEARCH * HTTP/1.1\r\n"
                             "HOST: 239.255.255.250:1900\r\n"
                             "MAN: \"ssdp:discover\"\r\n"
                             "MX: 1\r\n"
                             "ST: ssdp:all\r\n"
                             "\r\n");
}

void SSDPSearch(const QString &localIP, const QHostAddress &target, quint16 port,
                QStringList &responses, int durationMs)
{
    QHostAddress local(localIP);
    if (local.protocol() != QAbstractSocket::IPv4Protocol)
        local = QHostAddress(QHostAddress::AnyIPv4);

    // Qt allows broadcast on every UDP socket it makes. A taken port 1901 is
    // no reason to give up: the request then leaves from a port the system
    // picks (still from the chosen address), and answers come back there.
    QUdpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    if (!socket.bind(local, kSsdpLocalPort) && !socket.bind(local, 0))
        qCDebug(lcUpnp, "SSDP: cannot bind to %s: %s", qPrintable(local.toString()),
                qPrintable(socket.errorString()));
    const qint64 sent = socket.writeDatagram(SSDPSearchRequest(), target, port);
    qCDebug(lcUpnp, "SSDP search from %s:%d to %s:%d: %s", qPrintable(local.toString()),
            socket.localPort(), qPrintable(target.toString()), port,
            sent > 0 ? "sent" : qPrintable(socket.errorString()));

    QElapsedTimer clock;
    clock.start();
    int kept = 0;
    for (;;) {
        const qint64 left = durationMs - clock.elapsed();
        if (left <= 0 || socket.state() != QAbstractSocket::BoundState)
            break; // time is up, or nothing was sent and nothing can come
        if (socket.waitForReadyRead(int(qMin<qint64>(left, kSsdpSliceMs)))) {
            for (int n = 0; n < kSsdpMaxPerPass && socket.hasPendingDatagrams(); ++n) {
                const QByteArray data = socket.receiveDatagram().data();
                if (kept < kSsdpMaxAnswers) {
                    responses.append(QString::fromLocal8Bit(data));
                    ++kept;
                }
            }
        }
        // Probe results and the rest of the caller's events go on meanwhile.
        QCoreApplication::processEvents(QEventLoop::AllEvents, kSsdpSliceMs);
    }
    socket.close();
    qCDebug(lcUpnp, "SSDP: %d answers in %d ms", kept, durationMs);
}

void SSDPDiscover(const QString &localIP, QStringList &responses, int durationMs)
{
    SSDPSearch(localIP, QHostAddress(QStringLiteral("239.255.255.250")), 1900, responses,
               durationMs);
}

QString ExtractURLHost(const QString &url)
{
    QString host = url.toLower();
    if (host.startsWith(QLatin1String("http://")))
        host.remove(0, 7);
    const qsizetype slash = host.indexOf(u'/');
    if (slash >= 0)
        host.truncate(slash);
    const qsizetype colon = host.indexOf(u':');
    if (colon >= 0)
        host.truncate(colon);
    return host;
}

QString LocationFromResponse(const QString &datagram)
{
    for (const QString &line : SplitLines(datagram)) {
        if (StartsWithAsciiNoCase(line, QLatin1StringView("LOCATION:")))
            return TrimControl(line.mid(9));
    }
    return {};
}

QString GetXMLTagValue(const QStringList &lines, const QString &tag)
{
    const QString open = u'<' + tag + u'>';
    const QString close = QLatin1String("</") + tag + u'>';
    for (const QString &raw : lines) {
        const QString line = TrimControl(raw);
        const qsizetype at = line.indexOf(open);
        if (at < 0)
            continue;
        const qsizetype start = at + open.size();
        const qsizetype end = line.indexOf(close);
        if (end > start)
            return line.mid(start, end - start);
    }
    return {};
}

TUPnPDiscovery::TUPnPDiscovery(QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
    , m_rebuildCap(new QTimer(this))
{
    m_rebuildCap->setSingleShot(true);
    connect(m_rebuildCap, &QTimer::timeout, this, [this] { onRebuildExpired(m_generation); });
    // Devices live on the LAN: a proxy would only be a detour or a leak.
    m_nam->setProxy(QNetworkProxy::NoProxy);
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

TUPnPDiscovery::~TUPnPDiscovery()
{
    abortAll();
}

bool TUPnPDiscovery::isBusy() const
{
    return m_busy;
}

void TUPnPDiscovery::clear()
{
    ++m_generation;
    abortAll();
    m_rebuildCap->stop();
    m_candidates.clear();
    m_fetches.clear();
    m_busy = false;
    UPnPResponses.clear();
    UPnPDevices.clear();
}

void TUPnPDiscovery::ProcessUPnPResponses()
{
    const int generation = ++m_generation;
    abortAll();
    m_candidates.clear();
    m_fetches.clear();
    m_busy = true;
    m_expired = false;
    m_rebuildCap->start(kRebuildCapMs);

    for (const QString &response : std::as_const(UPnPResponses)) {
        const QString url = LocationFromResponse(response);
        if (!url.isEmpty())
            m_candidates.append({url, ExtractURLHost(url)});
    }

    TUPnPDevices result;
    if (replay(result)) {
        // Nothing to wait for; still report from the event loop so callers
        // can connect after calling.
        QMetaObject::invokeMethod(
            this, [this, generation] { finish(generation); }, Qt::QueuedConnection);
    }
}

// Walks the answers in order exactly as fetching one after another would,
// using the fetches done so far. A host whose next step needs a fetch still
// pending is left alone for the rest of the walk (its later answers depend on
// that outcome); other hosts do not, so their fetches start at once. Only a
// host's first URL is fetched up front; its next one only when that failed.
// Returns true when no host waits any more: `result` is then final.
bool TUPnPDiscovery::replay(TUPnPDevices &result)
{
    result.clear();
    QSet<QString> described;
    QSet<QString> waiting;
    for (const Candidate &c : std::as_const(m_candidates)) {
        const QString key = c.host.toLower();
        if (described.contains(key) || waiting.contains(key))
            continue;
        if (!m_fetches.contains(c.url))
            startFetch(c.url);
        const Fetch &fetch = m_fetches[c.url];
        if (!fetch.done) {
            waiting.insert(key);
            continue;
        }
        if (fetch.lines.isEmpty())
            continue;
        const QString friendly = GetXMLTagValue(fetch.lines, QStringLiteral("friendlyName"));
        if (friendly.isEmpty())
            continue;
        TUPnPInfo info;
        info.IP = c.host;
        info.FriendlyName = CleanHostName(friendly.left(kMaxValueChars));
        info.Manufacturer = CleanHostName(
            GetXMLTagValue(fetch.lines, QStringLiteral("manufacturer")).left(kMaxValueChars));
        info.ModelName = CleanHostName(
            GetXMLTagValue(fetch.lines, QStringLiteral("modelName")).left(kMaxValueChars));
        result.append(info);
        described.insert(key);
    }
    return waiting.isEmpty();
}

void TUPnPDiscovery::startFetch(const QString &url)
{
    Fetch &fetch = m_fetches[url];
    // Not a description URL, or the rebuild is out of time: fails like a
    // refused connection, without traffic.
    if (m_expired || !IsFetchable(QUrl(url))) {
        fetch.done = true;
        return;
    }
    m_queue.append(url);
    startQueued();
}

void TUPnPDiscovery::startQueued()
{
    while (m_replies.size() < kMaxParallelFetches && !m_queue.isEmpty()) {
        const QString url = m_queue.takeFirst();
        QNetworkRequest request{QUrl(url)};
        request.setTransferTimeout(kFetchTimeoutMs);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // Plain bytes only: the size cap below must count what is kept.
        request.setRawHeader("Accept-Encoding", "identity");
        QNetworkReply *reply = m_nam->get(request);
        reply->setReadBufferSize(64 * 1024);
        m_replies.append(reply);
        QTimer::singleShot(kFetchCapMs, reply, &QNetworkReply::abort);
        const int generation = m_generation;
        connect(reply, &QNetworkReply::readyRead, this, [this, url, reply] {
            Fetch &fetch = m_fetches[url];
            fetch.body += reply->read(kMaxResponseBytes + 1 - fetch.body.size());
            if (fetch.body.size() > kMaxResponseBytes) {
                fetch.tooLarge = true;
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this,
                [this, generation, url, reply] { onReplyFinished(generation, url, reply); });
    }
}

void TUPnPDiscovery::onReplyFinished(int generation, const QString &url, QNetworkReply *reply)
{
    m_replies.removeOne(reply);
    reply->disconnect(this);
    reply->deleteLater();
    if (generation != m_generation)
        return;

    // Any status counts as an answer (an error page simply has no
    // friendlyName); no answer, a cut-off body or a time-out is a failure.
    const QNetworkReply::NetworkError error = reply->error();
    const bool transportFailed = error >= QNetworkReply::ConnectionRefusedError
        && error < QNetworkReply::ContentAccessDenied;
    Fetch &fetch = m_fetches[url];
    if (!fetch.tooLarge)
        fetch.body += reply->read(kMaxResponseBytes + 1 - fetch.body.size());
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        && !transportFailed && !fetch.tooLarge && fetch.body.size() <= kMaxResponseBytes;

    fetch.done = true;
    fetch.lines = answered ? BodyLines(fetch.body) : QStringList();
    qCDebug(lcUpnp, "description %s: %s", qPrintable(url),
            answered ? qPrintable(QStringLiteral("%1 lines").arg(fetch.lines.size()))
                     : fetch.tooLarge ? "too large" : qPrintable(reply->errorString()));
    fetch.body.clear();
    startQueued();
    finish(generation);
}

void TUPnPDiscovery::onRebuildExpired(int generation)
{
    if (generation != m_generation || !m_busy)
        return;
    m_expired = true;
    abortAll();
    for (Fetch &fetch : m_fetches) {
        if (!fetch.done) {
            fetch.done = true;
            fetch.lines.clear();
        }
    }
    finish(generation);
}

void TUPnPDiscovery::finish(int generation)
{
    if (generation != m_generation || !m_busy)
        return;
    TUPnPDevices result;
    if (!replay(result))
        return; // a later URL of some host is being fetched now
    UPnPDevices = result;
    qCDebug(lcUpnp, "%d devices described", int(UPnPDevices.size()));
    m_busy = false;
    m_rebuildCap->stop();
    emit finished();
}

void TUPnPDiscovery::abortAll()
{
    m_queue.clear();
    const QList<QNetworkReply *> replies = std::exchange(m_replies, {});
    for (QNetworkReply *reply : replies) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}
