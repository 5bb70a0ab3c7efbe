#include "net/upnp_discovery.h"

#include "base/diagnostics.h"
#include "base/host_name.h"
#include "base/text.h"
#include "net/description_fetch.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>

namespace {

constexpr quint16 kSsdpLocalPort = 1901;
// A flood of answers must not keep one pass from returning to the events.
constexpr int kSsdpMaxPerPass = 64;
// An SSDP answer is a few hundred bytes; a larger datagram is dropped unread,
// and so is a LOCATION no device would send.
constexpr qint64 kMaxAnswerBytes = 8 * 1024;
constexpr qsizetype kMaxLocationChars = 1024;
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

// One fetch per sender and URL in a rebuild.
QString FetchKey(const TSSDPAnswer &answer)
{
    return answer.Sender + u' ' + answer.Location;
}

QString NameValue(const QStringList &lines, const QString &tag)
{
    return CleanHostName(GetXMLTagValue(lines, tag).left(kMaxHostNameChars));
}

} // namespace

QString GetPrimaryLocalIP(const QString &selectedIP)
{
    const QHostAddress selected(selectedIP);
    QString first;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (address == selected)
                return address.toString();
            if (first.isEmpty())
                first = address.toString();
        }
    }
    return first.isEmpty() ? selectedIP : first;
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
                TSSDPAnswers &responses, int durationMs)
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

    // The answers are collected while the caller's events (probe results
    // among them) go on in an event loop of the window's length: nothing
    // here waits with the thread blocked.
    int heard = 0;
    int added = 0;
    QEventLoop window;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer); // a coarse timer may end the window early
    QObject::connect(&end, &QTimer::timeout, &window, &QEventLoop::quit);
    const auto readPending = [&] {
        for (int n = 0; n < kSsdpMaxPerPass && socket.hasPendingDatagrams(); ++n) {
            // One byte over the cap tells an oversized datagram apart; the
            // rest of it is discarded by the read.
            const QNetworkDatagram datagram = socket.receiveDatagram(kMaxAnswerBytes + 1);
            ++heard;
            bool isIPv4 = false;
            const quint32 sender = datagram.senderAddress().toIPv4Address(&isIPv4);
            if (!isIPv4 || datagram.data().size() > kMaxAnswerBytes)
                continue;
            const QString location = LocationFromResponse(QString::fromLocal8Bit(datagram.data()));
            if (location.isEmpty() || location.size() > kMaxLocationChars)
                continue;
            // A window cannot push out more than it may keep itself.
            if (added < kMaxSSDPAnswers && AddSSDPAnswer(responses, {QHostAddress(sender).toString(), location}))
                ++added;
        }
    };
    // A flood is taken in passes, so the other events get their turn between them.
    QTimer more;
    more.setSingleShot(true);
    QObject::connect(&more, &QTimer::timeout, &window, [&] {
        readPending();
        if (socket.hasPendingDatagrams())
            more.start(0);
    });
    QObject::connect(&socket, &QUdpSocket::readyRead, &window, [&] {
        if (!more.isActive())
            more.start(0);
    });
    if (socket.state() == QAbstractSocket::BoundState && durationMs > 0) {
        end.start(durationMs);
        window.exec();
    }
    socket.close();
    qCDebug(lcUpnp, "SSDP: %d datagrams in %d ms, %d new answers, %d kept", heard, durationMs,
            added, int(responses.size()));
}

bool AddSSDPAnswer(TSSDPAnswers &answers, const TSSDPAnswer &answer)
{
    if (answers.contains(answer))
        return false;
    answers.append(answer);
    if (answers.size() > kMaxSSDPAnswers)
        answers.remove(0, answers.size() - kMaxSSDPAnswers);
    return true;
}

void SSDPDiscover(const QString &localIP, TSSDPAnswers &responses, int durationMs)
{
    SSDPSearch(localIP, QHostAddress(QStringLiteral("239.255.255.250")), 1900, responses,
               durationMs);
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
    , m_rebuildCap(new QTimer(this))
{
    m_rebuildCap->setSingleShot(true);
    connect(m_rebuildCap, &QTimer::timeout, this, [this] { OnRebuildExpired(m_generation); });
}

TUPnPDiscovery::~TUPnPDiscovery()
{
    AbortAll();
}

bool TUPnPDiscovery::IsBusy() const
{
    return m_busy;
}

void TUPnPDiscovery::Clear()
{
    ++m_generation;
    AbortAll();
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
    AbortAll();
    m_candidates = UPnPResponses;
    m_fetches.clear();
    m_busy = true;
    m_expired = false;
    m_rebuildCap->start(kRebuildCapMs);

    TUPnPDevices result;
    if (Replay(result)) {
        // Nothing to wait for; still report from the event loop so callers
        // can connect after calling.
        QMetaObject::invokeMethod(
            this, [this, generation] { Finish(generation); }, Qt::QueuedConnection);
    }
}

// Walks the answers in order exactly as fetching one after another would,
// using the fetches done so far. A device whose next step needs a fetch still
// pending is left alone for the rest of the walk (its later answers depend on
// that outcome); other devices do not, so their fetches start at once. Only a
// device's first URL is fetched up front; its next one only when that failed.
// Returns true when no device waits any more: `result` is then final.
bool TUPnPDiscovery::Replay(TUPnPDevices &result)
{
    result.clear();
    QSet<QString> described;
    QSet<QString> waiting;
    for (const TSSDPAnswer &answer : std::as_const(m_candidates)) {
        if (described.contains(answer.Sender) || waiting.contains(answer.Sender))
            continue;
        const QString key = FetchKey(answer);
        if (!m_fetches.contains(key))
            StartFetch(answer);
        const TFetch &fetch = m_fetches[key];
        if (!fetch.Done) {
            waiting.insert(answer.Sender);
            continue;
        }
        if (!fetch.Described)
            continue;
        TUPnPInfo info = fetch.Values;
        info.IP = answer.Sender;
        result.append(info);
        described.insert(answer.Sender);
    }
    return waiting.isEmpty();
}

void TUPnPDiscovery::StartFetch(const TSSDPAnswer &answer)
{
    TFetch &fetch = m_fetches[FetchKey(answer)];
    // A URL that does not name the device that answered, or a rebuild out of
    // time: fails like a refused connection, without traffic.
    TDescriptionRequest request;
    if (m_expired || !DescriptionRequestFor(answer.Location, answer.Sender, request)) {
        if (!m_expired)
            qCDebug(lcUpnp, "description %s from %s: not fetched", qPrintable(answer.Location),
                    qPrintable(answer.Sender));
        fetch.Done = true;
        return;
    }
    m_queue.append(answer);
    StartQueued();
}

void TUPnPDiscovery::StartQueued()
{
    while (m_running.size() < kMaxParallelFetches && !m_queue.isEmpty()) {
        const TSSDPAnswer answer = m_queue.takeFirst();
        TDescriptionRequest request;
        DescriptionRequestFor(answer.Location, answer.Sender, request);
        auto *fetch = new TDescriptionFetch(request, this);
        m_running.append(fetch);
        const int generation = m_generation;
        connect(fetch, &TDescriptionFetch::finished, this,
                [this, generation, answer, fetch] { OnFetchFinished(generation, answer, fetch); });
        fetch->Start();
    }
}

void TUPnPDiscovery::OnFetchFinished(int generation, const TSSDPAnswer &answer,
                                     TDescriptionFetch *fetch)
{
    m_running.removeOne(fetch);
    fetch->disconnect(this);
    fetch->deleteLater(); // its connection is already closed
    if (generation != m_generation)
        return;

    // Any status counts as an answer (an error page simply has no
    // friendlyName); no answer, a cut-off body or a time-out is a failure.
    TFetch &result = m_fetches[FetchKey(answer)];
    result.Done = true;
    if (fetch->Answered()) {
        const QStringList lines = SplitLines(QString::fromUtf8(fetch->TakeBody()));
        const QString friendly = NameValue(lines, QStringLiteral("friendlyName"));
        result.Described = !friendly.isEmpty();
        if (result.Described) {
            result.Values.FriendlyName = friendly;
            result.Values.Manufacturer = NameValue(lines, QStringLiteral("manufacturer"));
            result.Values.ModelName = NameValue(lines, QStringLiteral("modelName"));
        }
        qCDebug(lcUpnp, "description %s: %d lines%s", qPrintable(answer.Location),
                int(lines.size()), result.Described ? "" : ", no friendlyName");
    } else {
        qCDebug(lcUpnp, "description %s: %s", qPrintable(answer.Location), fetch->Failure());
    }
    StartQueued();
    Finish(generation);
}

void TUPnPDiscovery::OnRebuildExpired(int generation)
{
    if (generation != m_generation || !m_busy)
        return;
    m_expired = true;
    AbortAll();
    for (TFetch &fetch : m_fetches)
        fetch.Done = true;
    Finish(generation);
}

void TUPnPDiscovery::Finish(int generation)
{
    if (generation != m_generation || !m_busy)
        return;
    TUPnPDevices result;
    if (!Replay(result))
        return; // a later URL of some device is being fetched now
    UPnPDevices = result;
    qCDebug(lcUpnp, "%d devices described", int(UPnPDevices.size()));
    m_busy = false;
    m_rebuildCap->stop();
    m_candidates.clear();
    m_fetches.clear();
    emit finished();
}

void TUPnPDiscovery::AbortAll()
{
    m_queue.clear();
    const QList<TDescriptionFetch *> running = std::exchange(m_running, {});
    for (TDescriptionFetch *fetch : running) {
        fetch->disconnect(this);
        fetch->Abort(); // closes its connection now
        fetch->deleteLater();
    }
}
