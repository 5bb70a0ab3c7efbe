#pragma once

#include <QString>
#include <QStringList>

// The program as the desktop's handler of its two file types, recorded the
// freedesktop way for the current user: a shared-mime-info package naming
// the types, a desktop entry that starts the program with the file, and the
// user's choice of that entry as the default for both types. The records of
// an installed program (under the system's data folders) count as well.
namespace FileAssociations {

struct TFileType {
    const char *MimeType;    // "application/x-dovevezover.htmx"
    const char *Pattern;     // "*.htmx"
    const char *Description; // "ZT IP Report File"
};

// The report (".htmx") and the scan data (".scd") types.
const TFileType &ReportType();
const TFileType &ScanDataType();

// The desktop entry's file name (its id).
inline constexpr const char *kDesktopId = "dovevezover.desktop";
// The icon of the program and of both file types (hicolor theme, apps).
inline constexpr const char *kIconName = "dovevezover";
// The shared-mime-info package's file name (in <data dir>/mime/packages).
inline constexpr const char *kMimePackageFile = "dovevezover.xml";

// The folders the records live in; empty members mean the user's defaults
// ($XDG_DATA_HOME or ~/.local/share, $XDG_CONFIG_HOME or ~/.config, and
// $XDG_DATA_DIRS or /usr/local/share:/usr/share).
struct TPlaces {
    QString DataHome;
    QString ConfigHome;
    QStringList DataDirs;
    static TPlaces Defaults();
};

// True when the type is known (with its icon, which is installed), a desktop
// entry starts `executable` with the file, and nothing else is chosen as the
// type's default.
bool IsAssociated(const TFileType &type, const QString &executable, const TPlaces &places = TPlaces::Defaults());

// Writes the user's records for `executable` (the icon among them, so that a
// program run from where it was built shows it too) and refreshes the desktop's
// databases (where their tools are installed); false when a record could
// not be written.
bool Register(const TFileType &type, const QString &executable, const TPlaces &places = TPlaces::Defaults());

// The check at every start of the window: when either type is not
// associated with `executable` (never registered, or the program has moved),
// both are registered. True when it registered.
bool RegisterWhenMissing(const QString &executable, const TPlaces &places = TPlaces::Defaults());

// The desktop entry's text for `executable` (also what a package installs).
QString DesktopEntry(const QString &executable);
// The shared-mime-info package's text for both types.
QString MimePackage();

// The register switch: one "-" or "/" and then "register", any case.
bool IsRegisterSwitch(const QString &argument);

} // namespace FileAssociations
