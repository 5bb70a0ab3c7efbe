#pragma once

#include "net/upnp_info.h"

#include <QObject>
#include <QStringList>

class QNetworkAccessManager;

// First IPv4 address of the local host name; loopback answers are skipped
// and `fallbackIP` (the selected interface) is used instead.
QString GetPrimaryLocalIP(const QString &fallbackIP);

// Sends one SSDP M-SEARCH from localIP:1901 and appends every datagram that
// arrives within `durationMs` to `responses`. Keeps the caller's event loop
// turning while it waits (probe results are handled meanwhile).
void SSDPDiscover(const QString &localIP, QStringList &responses, int durationMs);

QString ExtractURLHost(const QString &url);
// The LOCATION URL of one SSDP answer, or empty.
QString LocationFromResponse(const QString &datagram);
// Blocking HTTP GET with a 1000 ms time-out; the body's lines, or empty.
QStringList HTTPGetLines(const QString &url);
QString GetXMLTagValue(const QStringList &lines, const QString &tag);

// Rebuilds the device list from all SSDP answers held. The description
// fetches run in parallel without blocking the caller; the resulting list has
// the same entries in the same order as fetching one after another would give.
class TUPnPDiscovery : public QObject {
    Q_OBJECT
public:
    explicit TUPnPDiscovery(QObject *parent = nullptr);

    QStringList UPnPResponses;
    TUPnPDevices UPnPDevices;

    // Starts a rebuild of UPnPDevices from UPnPResponses; emits finished().
    void ProcessUPnPResponses();
    bool isBusy() const;
    void clear(); // empties both lists

signals:
    void finished();

private:
    // implementation detail of the helper that writes this file
    struct Pending;
    void fetchNext();
    QNetworkAccessManager *m_nam = nullptr;
    int m_generation = 0;
    bool m_busy = false;
};
