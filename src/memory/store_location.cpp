/*
 * Puts the store under the XDG user data folder, or ~/.local/share when that variable is unusable.
 */
#include "memory/store_location.h"

#include <QDir>

QString DefaultDeviceStorePath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/dovevezover/devices.sqlite");
}
