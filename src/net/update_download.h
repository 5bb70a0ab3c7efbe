#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

#include <memory>

class QCryptographicHash;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// Most bytes a package may have; a larger one is refused as soon as that is known.
constexpr qint64 kMaxPackageBytes = 256LL * 1024 * 1024;

// Downloads a package into a file and checks its SHA-256. The bytes go to
// "<target>.part" first; only a package whose digest matches becomes
// `target`, anything else is deleted. Nothing downloaded is ever run here.
class TUpdateDownload : public QObject {
    Q_OBJECT
public:
    explicit TUpdateDownload(QObject *parent = nullptr);
    ~TUpdateDownload() override;

    void SetExtraAuthorities(const QList<QSslCertificate> &authorities) { m_authorities = authorities; }
    void Start(const QUrl &package, const QByteArray &sha256, const QString &target,
               qint64 maxBytes = kMaxPackageBytes);
    // Stops a running download and deletes what it wrote; no `finished` follows.
    void Cancel();

signals:
    void progress(qint64 received, qint64 total); // total -1 while unknown
    void finished(bool ok, const QString &message);

private:
    void Fail(const QString &why);
    void Drop();

    QNetworkAccessManager *m_net;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QCryptographicHash> m_hash;
    QList<QSslCertificate> m_authorities;
    QByteArray m_expected;
    QString m_target;
    qint64 m_max = 0;
    qint64 m_received = 0;
    bool m_done = true;
};
