#pragma once

#include "net/ssdp_answer.h"
#include "net/upnp_info.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class QHostAddress;
class QTimer;
class TDescriptionFetch;

// The local address the SSDP search goes out from: the selected interface's
// address when it is one of this PC's, else the first IPv4 address of an
// interface that is up (loopback skipped), else `selectedIP` as given. Read
// from the interface table only, never from a name lookup, so it cannot hold
// up the caller.
QString GetPrimaryLocalIP(const QString &selectedIP);

// Sends one SSDP M-SEARCH from localIP:1901 and adds the answers that arrive
// within `durationMs` to `responses` (AddSSDPAnswer). Keeps the caller's
// event loop turning while it waits (probe results are handled meanwhile).
void SSDPDiscover(const QString &localIP, TSSDPAnswers &responses, int durationMs);
// The M-SEARCH datagram SSDPDiscover sends.
QByteArray SSDPSearchRequest();
// SSDPDiscover towards any address and port (loopback in tests).
void SSDPSearch(const QString &localIP, const QHostAddress &target, quint16 port,
                TSSDPAnswers &responses, int durationMs);
// Keeps one answer: appended unless the same sender already named the same
// LOCATION (a repeat would fetch and decide exactly as the first did). The
// list keeps at most kMaxSSDPAnswers, dropping the longest-known first.
// False when it was a repeat.
bool AddSSDPAnswer(TSSDPAnswers &answers, const TSSDPAnswer &answer);
constexpr int kMaxSSDPAnswers = 512;

// The LOCATION URL of one SSDP answer, or empty.
QString LocationFromResponse(const QString &datagram);
QString GetXMLTagValue(const QStringList &lines, const QString &tag);

// Rebuilds the device list from all SSDP answers held. A description is
// fetched only from the device that answered, and only when its LOCATION
// names that device's address (DescriptionRequestFor); the entry is keyed by
// that address. The fetches run in parallel without blocking the caller; the
// resulting list has the same entries in the same order as fetching one
// after another would give.
class TUPnPDiscovery : public QObject {
    Q_OBJECT
public:
    explicit TUPnPDiscovery(QObject *parent = nullptr);
    ~TUPnPDiscovery() override;

    TSSDPAnswers UPnPResponses;
    TUPnPDevices UPnPDevices;

    // Starts a rebuild of UPnPDevices from UPnPResponses; emits finished().
    // UPnPDevices holds the previous list until the new one is complete, so a
    // reader never sees half a rebuild. A new call supersedes a running one.
    void ProcessUPnPResponses();
    bool IsBusy() const;
    void Clear(); // empties both lists and drops a running rebuild (no finished())

signals:
    // Always emitted from the event loop, never from inside
    // ProcessUPnPResponses() itself, and only for the latest call.
    void finished();

private:
    // The outcome of one description fetch; present once the fetch started.
    // Only the three values are kept, never the document.
    struct TFetch {
        bool Done = false;
        bool Described = false; // answered, with a friendlyName
        TUPnPInfo Values;       // without IP
    };

    bool Replay(TUPnPDevices &result);
    void StartFetch(const TSSDPAnswer &answer);
    void StartQueued();
    void OnFetchFinished(int generation, const TSSDPAnswer &answer, TDescriptionFetch *fetch);
    void OnRebuildExpired(int generation);
    void Finish(int generation);
    void AbortAll();

    TSSDPAnswers m_candidates; // this rebuild's answers, in order
    QHash<QString, TFetch> m_fetches; // by sender and URL
    QList<TDescriptionFetch *> m_running;
    TSSDPAnswers m_queue; // waiting for a free fetch slot
    QTimer *m_rebuildCap = nullptr;
    int m_generation = 0;
    bool m_busy = false;
    bool m_expired = false; // the rebuild ran out of time: no new fetches
};
