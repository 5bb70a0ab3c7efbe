#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <utility>

class QTcpSocket;
class QTimer;

// Where a device description is fetched from and what is asked for.
struct TDescriptionRequest {
    QHostAddress Address;
    quint16 Port = 80;
    QByteArray Host; // the Host header: the address, and ":port" when the URL gave one
    QByteArray Path; // request target, printable ASCII, begins with "/"
};

// The request for a LOCATION URL heard from `sender` (dotted IPv4). Only
// plain http, and only from the device that answered: the URL's host must be
// exactly the sender's dotted address (no user info, no name, no other
// spelling of the number); any port. False for anything else.
bool DescriptionRequestFor(const QString &location, const QString &sender,
                           TDescriptionRequest &request);

// One HTTP/1.1 GET of a device description, bounded in bytes and time. Its
// connection is closed as soon as the fetch ends, whichever way it ends, and
// never reused; deleting the object closes it too.
class TDescriptionFetch : public QObject {
    Q_OBJECT
public:
    explicit TDescriptionFetch(const TDescriptionRequest &request, QObject *parent = nullptr);
    ~TDescriptionFetch() override;

    // Connects from the event loop: finished() never comes from inside Start().
    void Start();
    // Ends the fetch at once, as a failure and without finished().
    void Abort();

    // A complete response came, whatever its status.
    bool Answered() const { return m_answered; }
    // Its body (chunked framing removed); empty unless answered.
    QByteArray TakeBody() { return std::exchange(m_body, {}); }
    // Why it failed, for the debug log.
    const char *Failure() const { return m_failure; }

signals:
    void finished(); // once, unless aborted

private:
    enum class TFraming { Head, Length, Chunked, UntilClose };

    void OnConnected();
    void OnReadyRead();
    void OnClosed();
    bool Consume(); // parses what is buffered; false once the fetch ended
    bool ParseHead(qsizetype headEnd);
    bool ParseChunks();
    void Succeed();
    void Fail(const char *why);
    void Close();

    TDescriptionRequest m_request;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_idle = nullptr;     // no progress for this long ends the fetch
    QTimer *m_deadline = nullptr; // a trickling device is cut off after this
    QByteArray m_buffer;          // received, not yet parsed
    QByteArray m_body;
    qint64 m_received = 0;        // bytes read after the head
    qint64 m_remaining = 0;       // of a Content-Length body or of the current chunk
    bool m_inChunk = false;
    TFraming m_framing = TFraming::Head;
    bool m_ended = false;
    bool m_answered = false;
    const char *m_failure = "";
};
