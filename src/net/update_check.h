#pragma once

#include "net/update_control_file.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;

// The address of the update control file: the setting "update_url", else
// what the package was built with (DOVEVEZOVER_UPDATE_URL); empty when
// neither is set, and then nobody is asked.
QUrl UpdateControlUrl();

// One check: fetches the control file (https only, no redirects, at most
// kMaxControlFileBytes within 15 s) and reports once with `finished`.
class TUpdateCheck : public QObject {
    Q_OBJECT
public:
    struct TResult {
        bool Read = false;       // the control file was fetched and understood
        TUpdateControlFile File; // when Read
        QString Error;           // why not, for people
    };

    explicit TUpdateCheck(QObject *parent = nullptr);
    ~TUpdateCheck() override;

    // Authorities trusted for this check beyond the system's (tests trust
    // their own test authority this way; nothing else sets them).
    void SetExtraAuthorities(const QList<QSslCertificate> &authorities) { m_authorities = authorities; }
    // Starts the fetch; `finished` follows, also for an address that is
    // refused before anything is sent.
    void Start(const QUrl &controlUrl);

signals:
    void finished(const TUpdateCheck::TResult &result);

private:
    void Finish(const TResult &result);

    QNetworkAccessManager *m_net;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timeout;
    QList<QSslCertificate> m_authorities;
    QByteArray m_body;
    bool m_done = false;
};

// The TLS settings of a request to the update server: the system's
// authorities plus `extra`.
void TrustAuthorities(QNetworkRequest &request, const QList<QSslCertificate> &extra);
