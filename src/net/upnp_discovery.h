#pragma once

#include "net/upnp_info.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class QHostAddress;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// First IPv4 address of the local host name; loopback answers are skipped
// and `fallbackIP` (the selected interface) is used instead.
QString GetPrimaryLocalIP(const QString &fallbackIP);

// Sends one SSDP M-SEARCH from localIP:1901 and appends every datagram that
// arrives within `durationMs` to `responses`. Keeps the caller's event loop
// turning while it waits (probe results are handled meanwhile).
void SSDPDiscover(const QString &localIP, QStringList &responses, int durationMs);
// The M-SEARCH datagram SSDPDiscover sends.
QByteArray SSDPSearchRequest();
// SSDPDiscover towards any address and port (loopback in tests).
void SSDPSearch(const QString &localIP, const QHostAddress &target, quint16 port,
                QStringList &responses, int durationMs);

QString ExtractURLHost(const QString &url);
// The LOCATION URL of one SSDP answer, or empty.
QString LocationFromResponse(const QString &datagram);
QString GetXMLTagValue(const QStringList &lines, const QString &tag);

// Rebuilds the device list from all SSDP answers held. The description
// fetches run in parallel without blocking the caller; the resulting list has
// the same entries in the same order as fetching one after another would give.
class TUPnPDiscovery : public QObject {
    Q_OBJECT
public:
    explicit TUPnPDiscovery(QObject *parent = nullptr);
    ~TUPnPDiscovery() override;

    QStringList UPnPResponses;
    TUPnPDevices UPnPDevices;

    // Starts a rebuild of UPnPDevices from UPnPResponses; emits finished().
    // UPnPDevices holds the previous list until the new one is complete, so a
    // reader never sees half a rebuild. A new call supersedes a running one.
    void ProcessUPnPResponses();
    bool isBusy() const;
    void clear(); // empties both lists and drops a running rebuild (no finished())

signals:
    // Always emitted from the event loop, never from inside
    // ProcessUPnPResponses() itself, and only for the latest call.
    void finished();

private:
    // One SSDP answer that named a LOCATION.
    struct Candidate {
        QString url;
        QString host;
    };
    // The outcome of one description fetch; present once the fetch started.
    struct Fetch {
        bool done = false;
        bool tooLarge = false;
        QByteArray body; // while it arrives
        QStringList lines;
    };

    bool replay(TUPnPDevices &result);
    void startFetch(const QString &url);
    void startQueued();
    void onReplyFinished(int generation, const QString &url, QNetworkReply *reply);
    void onRebuildExpired(int generation);
    void finish(int generation);
    void abortAll();

    QNetworkAccessManager *m_nam = nullptr;
    QList<Candidate> m_candidates;
    QHash<QString, Fetch> m_fetches; // by URL
    QList<QNetworkReply *> m_replies;
    QStringList m_queue; // URLs waiting for a free fetch slot
    QTimer *m_rebuildCap = nullptr;
    int m_generation = 0;
    bool m_busy = false;
    bool m_expired = false; // the rebuild ran out of time: no new fetches
};
