/*
 * Serves canned HTTPS answers on a free loopback port: the constructor loads the test certificate
 * and key, and tests fill Answers by path, call Url(path) and read Requests. Each socket buffers
 * bytes until the blank line ending the request head, then answers from the request line's path,
 * or 404 "not here" when no entry matches, and closes the connection. Clients must trust
 * TestAuthority() themselves.
 */
#pragma once

// A loopback HTTPS server for tests: serves fixed answers per path with the
// test certificate of tests/support/tls (127.0.0.1, issued by the test
// authority that the tests trust explicitly, never the system).

#include <QFile>
#include <QHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

struct TTestAnswer {
    int Status = 200;
    QByteArray Body;
    QByteArray ExtraHeaders; // "Location: ...\r\n"
};

inline QByteArray TestTlsFile(const char *name)
{
    // A missing VV_SOURCE_DIR or file yields empty data, leaving the certificate, key or authority
    // list empty.
    QFile f(qEnvironmentVariable("VV_SOURCE_DIR") + QStringLiteral("/tests/support/tls/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QList<QSslCertificate> TestAuthority()
{
    return QSslCertificate::fromData(TestTlsFile("test_ca.pem"));
}

class THttpsTestServer : public QObject {
public:
    THttpsTestServer()
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(TestTlsFile("loopback.pem")));
        tls.setPrivateKey(QSslKey(TestTlsFile("loopback.key"), QSsl::Rsa));
        // VerifyNone: clients are asked for no certificate.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto *s = qobject_cast<QSslSocket *>(m_server.nextPendingConnection()))
                Serve(s);
        });
        // Port 0 lets the system pick a free port; Url reads the one in use.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    bool Listening() const { return m_server.isListening(); }
    QString Url(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    QHash<QString, TTestAnswer> Answers;
    int Requests = 0;

private:
    void Serve(QSslSocket *s)
    {
        // Parented to the server so open sockets go with it; deleteLater frees each on disconnect.
        s->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QSslSocket::readyRead, s, [this, s, buffer] {
            *buffer += s->readAll();
            if (!buffer->contains("\r\n\r\n"))
                return;
            ++Requests;
            // The path is the request line's second word, taken verbatim: "GET /a?b=1 HTTP/1.1"
            // looks up "/a?b=1".
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
            const TTestAnswer a = Answers.value(path, TTestAnswer {404, "not here", {}});
            s->write("HTTP/1.1 " + QByteArray::number(a.Status) + " X\r\nContent-Length: "
                     + QByteArray::number(a.Body.size()) + "\r\nConnection: close\r\n" + a.ExtraHeaders
                     + "\r\n" + a.Body);
            s->disconnectFromHost();
        });
    }
    QSslServer m_server;
};
