#pragma once

#include <QList>
#include <QString>

// One UPnP device heard by SSDP discovery.
struct TUPnPInfo {
    QString IP; // the address the device's SSDP answer came from (dotted IPv4)
    QString FriendlyName;
    QString Manufacturer;
    QString ModelName;
};

using TUPnPDevices = QList<TUPnPInfo>;

// First entry whose IP equals `ip` exactly (case-sensitive), or nullptr.
inline const TUPnPInfo *FindUPnPInfo(const TUPnPDevices &devices, const QString &ip)
{
    for (const TUPnPInfo &d : devices)
        if (d.IP == ip)
            return &d;
    return nullptr;
}
