#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

// NetBIOS node status (RFC 1002, 4.2.17/4.2.18): the names a Windows PC or a
// Samba server registered, asked by unicast on UDP 137. The operating system
// of the original platform asks this as part of its address-to-name lookup;
// Linux's resolver does not.

constexpr quint16 kNetbiosNamePort = 137;
// How long after its query an answer is still waited for. A LAN host answers
// within a few milliseconds; the wait is what a host that keeps silent costs.
constexpr int kNetbiosWaitMs = 80;

// The 50-byte NODE STATUS REQUEST for the wildcard name "*".
QByteArray BuildNetbiosStatusQuery(quint16 transactionId);

// The workstation name of a NODE STATUS RESPONSE: the first unique (not
// group) name with suffix 0x00, trailing blanks removed. Empty when the
// datagram is no complete answer to `transactionId` or holds no such name.
QString ParseNetbiosStatusReply(const QByteArray &reply, quint16 transactionId);

// One query, sent when the object is made; the answer is read by Collect.
// The socket is connected to the host, so only its own answer (or the
// port-unreachable error that ends the wait at once) gets through.
class TNetbiosNameQuery {
public:
    TNetbiosNameQuery(const QString &address, const QString &localBindIP,
                      quint16 port = kNetbiosNamePort, int waitMs = kNetbiosWaitMs);
    ~TNetbiosNameQuery();
    TNetbiosNameQuery(const TNetbiosNameQuery &) = delete;
    TNetbiosNameQuery &operator=(const TNetbiosNameQuery &) = delete;

    // The host's name, or empty; waits at most until the wait that began
    // with the query has run out. Later calls give the first result again.
    QString Collect();

private:
    int m_fd = -1;
    quint16 m_id = 0;
    QDeadlineTimer m_deadline;
    bool m_done = false;
    QString m_name;
};
