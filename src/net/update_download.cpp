/*
 * Downloads an update package over https into "<target>.part", passing each chunk to a SHA-256
 * hash and to the file. The file is renamed to the target only when the HTTP status is 200 and the
 * digest equals the expected one. Start resets the state and connects three reply handlers. Fail
 * reports the first fault once through finished(false). Drop, shared by Fail, Cancel and the
 * destructor, silences and aborts the reply and deletes the partial file.
 */
#include "net/update_download.h"

#include "net/update_check.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Passed to setTransferTimeout: a transfer that moves no bytes for 30 s is aborted and ends in the
// error branch of the finished handler.
constexpr int kStallMs = 30000;
constexpr int kMaxRedirects = 3;

} // namespace

TUpdateDownload::TUpdateDownload(QObject *parent)
    : QObject(parent), m_net(new QNetworkAccessManager(this))
{
}

TUpdateDownload::~TUpdateDownload()
{
    // Only a run still going is dropped, so a completed target file is kept.
    Cancel();
}

void TUpdateDownload::Drop()
{
    // Set first so the finished handler and a later Cancel treat the run as over.
    m_done = true;
    if (m_reply) {
        // Disconnected before abort so the reply's own finished signal reaches none of this
        // object's handlers.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_file) {
        m_file->close();
        m_file->remove();
        m_file.reset();
    }
}

void TUpdateDownload::Cancel()
{
    if (!m_done)
        Drop();
}

void TUpdateDownload::Fail(const QString &why)
{
    if (m_done)
        return;
    Drop();
    // Drop has already run, so the .part file is gone when a receiver hears of the failure.
    emit finished(false, why);
}

void TUpdateDownload::Start(const QUrl &package, const QByteArray &sha256, const QString &target,
                            qint64 maxBytes)
{
    Cancel();
    m_done = false;
    m_expected = sha256;
    m_target = target;
    m_max = maxBytes;
    m_received = 0;
    m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    if (package.scheme() != QLatin1String("https")) {
        Fail(QStringLiteral("The package address is no https address."));
        return;
    }
    // A new account may have no Downloads folder yet.
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Truncate discards a .part left by an earlier run.
    m_file = std::make_unique<QFile>(target + QStringLiteral(".part"));
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString why = m_file->errorString();
        m_file.reset();
        Fail(QStringLiteral("Cannot write %1: %2").arg(target + QStringLiteral(".part"), why));
        return;
    }
    QNetworkRequest request(package);
    // Mirrors may redirect, but never to plain http; the digest decides anyway.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(kStallMs);
    TrustAuthorities(request, m_authorities);
    m_reply = m_net->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses by the announced Content-Length before any body arrives; e.g. 300 MB against the
        // default cap fails with "larger than 256 MB".
        if (length.isValid() && length.toLongLong() > m_max)
            Fail(QStringLiteral("The package is larger than %1 MB; refused.").arg(m_max / (1024 * 1024)));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        const QByteArray chunk = m_reply->readAll();
        m_received += chunk.size();
        // Counted before hashing or writing, so the chunk that crosses the cap is never stored;
        // this also covers a server that sends no Content-Length.
        if (m_received > m_max) {
            Fail(QStringLiteral("The package is larger than %1 MB; refused.").arg(m_max / (1024 * 1024)));
            return;
        }
        m_hash->addData(chunk);
        if (m_file->write(chunk) != chunk.size()) {
            Fail(QStringLiteral("Cannot write %1: %2").arg(m_file->fileName(), m_file->errorString()));
            return;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        emit progress(m_received, length.isValid() ? length.toLongLong() : -1);
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        if (m_done)
            return;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Any status other than 200 is reported by number; status 0 (no HTTP answer) passes here
        // and fails below with the reply's error text.
        if (status != 0 && status != 200) {
            Fail(QStringLiteral("The download failed: the server answered HTTP %1.").arg(status));
            return;
        }
        if (m_reply->error() != QNetworkReply::NoError || status != 200) {
            Fail(QStringLiteral("The download failed: %1").arg(m_reply->errorString()));
            return;
        }
        const QByteArray got = m_hash->result();
        // m_expected must hold the 32 raw digest bytes, not hex; the message shows both as hex.
        if (got != m_expected) {
            Fail(QStringLiteral("The downloaded file does not match the SHA-256 checksum of the update "
                                "control file, so it was deleted and will not be installed.\n"
                                "Expected: %1\nReceived: %2")
                     .arg(QString::fromLatin1(m_expected.toHex()), QString::fromLatin1(got.toHex())));
            return;
        }
        m_file->close();
        // QFile::rename does not replace an existing file, so an older target is removed first; if
        // the rename still fails, Fail deletes the .part.
        QFile::remove(m_target);
        if (!m_file->rename(m_target)) {
            Fail(QStringLiteral("Cannot save %1: %2").arg(m_target, m_file->errorString()));
            return;
        }
        m_file.reset();
        m_done = true;
        m_reply->deleteLater();
        emit finished(true, m_target);
    });
}
