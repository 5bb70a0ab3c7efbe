#pragma once

#include <QString>

// "ver: major.minor.tweak" — the third number of the four-part version is
// not shown (2.0.0.14 gives "ver: 2.0.14").
QString FormatAppVersion(int major, int minor, int patch, int tweak);

// The version text of this build; empty when the build carries no version.
QString GetAppVersion();

// The version number alone, as GetAppVersion shows it after "ver:".
QString AppVersionNumber();
