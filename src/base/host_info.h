#pragma once

#include <QMetaType>
#include <QString>

// One probed address, as a probe thread hands it to the UI thread.
struct THostInfo {
    QString HostName;  // empty, "<ip> AS_HOST", a name, "<name> [HTTP]", ...
    QString IP;        // the probed address exactly as the thread was given it
    bool IsHA = false; // a Home Assistant front page answered on 8123
};
Q_DECLARE_METATYPE(THostInfo)
