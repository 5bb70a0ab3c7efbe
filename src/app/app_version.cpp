#include "app/app_version.h"

QString FormatAppVersion(int major, int minor, int patch, int tweak)
{
    Q_UNUSED(patch);
    return QStringLiteral("ver: %1.%2.%3").arg(major).arg(minor).arg(tweak);
}

QString GetAppVersion()
{
#if defined(VV_VERSION_MAJOR) && defined(VV_VERSION_MINOR) && defined(VV_VERSION_PATCH) \
    && defined(VV_VERSION_TWEAK)
    // A version with fewer than four parts leaves the missing ones empty;
    // "+ 0" reads those as 0.
    return FormatAppVersion((VV_VERSION_MAJOR + 0), (VV_VERSION_MINOR + 0), (VV_VERSION_PATCH + 0),
                            (VV_VERSION_TWEAK + 0));
#else
    return QString();
#endif
}

QString AppVersionNumber()
{
    QString v = GetAppVersion();
    const int colon = v.indexOf(QLatin1Char(':'));
    return colon >= 0 ? v.mid(colon + 1).trimmed() : v.trimmed();
}
