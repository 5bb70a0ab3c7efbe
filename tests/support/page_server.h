#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A small HTTP server on loopback for browser tests: fixed pages by path,
// and every request it got (path, in order), so a test can tell what a page
// asked for. Requests are read up to 16 KB and for at most 5 s.
class TPageServer : public QObject {
public:
    explicit TPageServer(QObject *parent = nullptr) : QObject(parent)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &TPageServer::Accept);
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return m_server.serverPort(); }
    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
    }
    void SetPage(const QString &path, const QByteArray &html) { m_pages[path] = html; }
    QStringList Requests;

private:
    void Accept()
    {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            auto *limit = new QTimer(s);
            limit->setSingleShot(true);
            connect(limit, &QTimer::timeout, s, &QTcpSocket::abort);
            limit->start(5000);
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                m_heads.remove(s);
                s->deleteLater();
            });
            connect(s, &QTcpSocket::readyRead, this, [this, s] { Serve(s); });
        }
    }
    void Serve(QTcpSocket *s)
    {
        QByteArray &head = m_heads[s];
        head += s->read(16384 - head.size());
        if (!head.contains("\r\n\r\n")) {
            if (head.size() >= 16384)
                s->abort();
            return;
        }
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        m_heads.remove(s);
        Requests << path;
        const bool known = m_pages.contains(path);
        const QByteArray body = known ? m_pages.value(path) : QByteArray("not here");
        s->write((known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                 + QByteArray("Content-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: ")
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, QByteArray> m_pages;
    QHash<QTcpSocket *, QByteArray> m_heads;
};
