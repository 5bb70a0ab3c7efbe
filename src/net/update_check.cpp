/*
 * Finds the control file's address and fetches it once per TUpdateCheck. Start either refuses the
 * address or sends a GET, readyRead collects at most one byte beyond the limit, and the reply's
 * finished handler parses the body. Every ending goes through Finish, whose m_done flag allows
 * only one finished emission.
 */
#include "net/update_check.h"

#include "platform/settings_store.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {

constexpr int kCheckTimeMs = 15000;

} // namespace

QUrl UpdateControlUrl()
{
    const QString text = TSettingsStore().ReadText(QStringLiteral("update_url"),
                                                   QStringLiteral(VV_UPDATE_URL)).trimmed();
    // A malformed text gives an invalid URL, which Start then refuses.
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}

void TrustAuthorities(QNetworkRequest &request, const QList<QSslCertificate> &extra)
{
    if (extra.isEmpty())
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(extra);
    request.setSslConfiguration(tls);
}

TUpdateCheck::TUpdateCheck(QObject *parent)
    : QObject(parent), m_net(new QNetworkAccessManager(this)), m_timeout(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort();
        Finish({false, {}, QStringLiteral("no answer within %1 s").arg(kCheckTimeMs / 1000)});
    });
}

TUpdateCheck::~TUpdateCheck()
{
    // Set before the abort, so any reply handler run by the abort returns early instead of
    // reporting.
    m_done = true;
    if (m_reply)
        m_reply->abort();
}

void TUpdateCheck::Finish(const TResult &result)
{
    if (m_done)
        return;
    m_done = true;
    m_timeout->stop();
    if (m_reply) {
        // Disconnecting first keeps the abort from re-entering the reply handlers; deleteLater is
        // used because Finish can be called from inside them.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    emit finished(result);
}

void TUpdateCheck::Start(const QUrl &controlUrl)
{
    if (!controlUrl.isValid() || controlUrl.scheme() != QLatin1String("https") || controlUrl.host().isEmpty()) {
        // Reported from the event loop, as a fetch would be.
        QTimer::singleShot(0, this, [this] {
            Finish({false, {}, QStringLiteral("the update address is no https address")});
        });
        return;
    }
    QNetworkRequest request(controlUrl);
    // The answer must come from the server asked, not from wherever it points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(kCheckTimeMs);
    TrustAuthorities(request, m_authorities);
    m_reply = m_net->get(request);
    m_timeout->start(kCheckTimeMs);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        // Reads only up to the limit plus one byte: with 100 bytes held and a limit of L, at most
        // L - 99 more are read, which is enough to detect the overrun.
        m_body += m_reply->read(kMaxControlFileBytes + 1 - m_body.size());
        if (m_body.size() > kMaxControlFileBytes)
            Finish({false, {}, QStringLiteral("the control file is larger than %1 bytes").arg(kMaxControlFileBytes)});
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        if (m_done)
            return;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means no HTTP answer came and falls through to the error test; any other code
        // besides 200 fails, including an unfollowed redirect.
        if (status != 0 && status != 200) {
            Finish({false, {}, QStringLiteral("the server answered HTTP %1").arg(status)});
            return;
        }
        if (m_reply->error() != QNetworkReply::NoError || status != 200) {
            Finish({false, {}, m_reply->errorString()});
            return;
        }
        // Picks up bytes still buffered after the last readyRead, under the same limit; an
        // over-limit body is then refused by the parser's size check.
        m_body += m_reply->read(kMaxControlFileBytes + 1 - m_body.size());
        TResult result;
        result.Read = ParseUpdateControlFile(m_body, result.File, &result.Error);
        Finish(result);
    });
}
