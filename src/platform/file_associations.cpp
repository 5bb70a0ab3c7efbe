/*
 * Registers the program with the freedesktop desktop, per user, as the handler of its two file
 * types. Register writes a shared-mime-info package, a desktop entry, icons in the user's hicolor
 * theme and a default in mimeapps.list, all under the directories of a TPlaces. It then runs
 * update-mime-database and update-desktop-database when they are installed. IsAssociated checks
 * the same pieces across the user's and the system's data directories, and RegisterWhenMissing
 * registers both types unless both are fully set up. TPlaces::Defaults takes the directories from
 * the XDG variables, with the usual fallbacks.
 */
#include "platform/file_associations.h"

#include "base/text.h"
#include "base/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace FileAssociations {

namespace {

const TFileType kReport{"application/x-dovevezover.htmx", "*.htmx", "ZT IP Report File"};
const TFileType kScanData{"application/x-dovevezover.scd", "*.scd", "ZT IP Scan Data File"};
// Caps every read of a desktop, MIME or mimeapps file here at 256 KiB.
constexpr qint64 kMaxRecordBytes = 256 * 1024;
// The program's icon, which both file types show, at the sizes a package
// installs into the hicolor theme (the program's own resources).
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 72, 128, 256};
// Only this size is looked for when deciding whether the icon is installed.
constexpr int kCheckedIconSize = 48;
// A helper tool gets 10 seconds before it is killed.
constexpr int kToolTimeoutMs = 10000;

QString EnvPath(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    // An unset or relative value falls back, so XDG_DATA_HOME="data" gives ~/.local/share.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

// The Exec line: the program's path quoted as the desktop entry rules ask
// (backslash, quote, backquote and dollar escaped inside the quotes, a
// literal "%" doubled, and then every backslash doubled once more, as the
// value is a string of the key file first), then the file.
QString ExecLine(const QString &executable)
{
    QString quoted = executable;
    // The backslash is escaped first, so the backslashes added for the other characters are not
    // escaped a second time. Example: /opt/x$y becomes /opt/x\$y here, then /opt/x\\$y after the
    // doubling, giving the line "/opt/x\\$y" %f.
    for (const char *special : {"\\", "\"", "`", "$"})
        quoted.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
    quoted.replace(u'%', QLatin1String("%%"));
    quoted.replace(u'\\', QLatin1String("\\\\"));
    // GLib looks the program up by the text before it expands "%%", and so
    // would not find it: such a path is started through env.
    const QLatin1String starter = executable.contains(u'%') ? QLatin1String("env ") : QLatin1String();
    return starter + u'"' + quoted + QStringLiteral("\" %f");
}

// Key=value lines of the group "[Desktop Entry]" of a desktop entry file.
QHash<QString, QString> DesktopEntryValues(const QString &path)
{
    QHash<QString, QString> values;
    QStringList lines;
    if (!ReadTextLines(path, lines, kMaxRecordBytes))
        return values;
    bool inEntry = false;
    for (const QString &raw : lines) {
        const QString line = TrimControl(raw);
        if (line.startsWith(u'[')) {
            // A group header switches collection on or off; a key repeated in the group overwrites
            // the earlier value in the hash.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inEntry && eq > 0)
            values.insert(TrimControl(line.left(eq)), TrimControl(line.mid(eq + 1)));
    }
    return values;
}

// The first desktop entry with our id: the user's own before the system's.
QString FindDesktopEntry(const TPlaces &places)
{
    // DataHome is searched first and the DataDirs in order after it, so the user's entry shadows
    // the system's.
    for (const QString &dir : QStringList{places.DataHome} + places.DataDirs) {
        const QString path = dir + QStringLiteral("/applications/") + QLatin1String(kDesktopId);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

QString IconPath(const QString &dataDir, int size)
{
    return dataDir + QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) + QLatin1String(kIconName)
        + QStringLiteral(".png");
}

bool IconInstalled(const TPlaces &places)
{
    for (const QString &dir : QStringList{places.DataHome} + places.DataDirs)
        if (QFileInfo::exists(IconPath(dir, kCheckedIconSize)))
            return true;
    return false;
}

bool TypeKnown(const TFileType &type, const TPlaces &places)
{
    for (const QString &dir : QStringList{places.DataHome} + places.DataDirs) {
        QFile f(dir + QStringLiteral("/mime/packages/") + QLatin1String(kMimePackageFile));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = f.read(kMaxRecordBytes);
        // A plain substring test on the first kMaxRecordBytes: the type, its glob pattern and the
        // icon name must each appear somewhere in the file.
        if (text.contains(QByteArray("type=\"") + type.MimeType + '"')
            && text.contains(QByteArray("pattern=\"") + type.Pattern + '"')
            && text.contains(QByteArray("<icon name=\"") + kIconName + '"'))
            return true;
    }
    return false;
}

// The desktop's own files end their lines with LF alone.
bool WriteText(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A final newline is added when missing; QSaveFile writes to a temporary file and replaces the
    // target only on commit, so a failed write leaves the old file.
    const QByteArray bytes = (text.endsWith(u'\n') ? text : text + u'\n').toUtf8();
    return f.write(bytes) == bytes.size() && f.commit();
}

// The icon in the user's hicolor theme, where a package would put it into
// the system's; a file that holds the same bytes already is left alone.
bool WriteIcons(const TPlaces &places)
{
    bool ok = true;
    for (int size : kIconSizes) {
        QFile source(QStringLiteral(":/desktop_icons/pictures/app_icon_%1.png").arg(size));
        if (!source.open(QIODevice::ReadOnly)) {
            ok = false;
            continue;
        }
        const QByteArray bytes = source.readAll();
        const QString path = IconPath(places.DataHome, size);
        QFile present(path);
        // The size is compared before the whole content is read; a missing file fails to open and
        // is written.
        if (present.open(QIODevice::ReadOnly) && present.size() == bytes.size() && present.readAll() == bytes)
            continue;
        present.close();
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            ok = false;
            continue;
        }
        QSaveFile f(path);
        // ok comes last so each size is still tried after an earlier failure; within one size the
        // && chain stops at the first failed step.
        ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit() && ok;
    }
    return ok;
}

// The user's choices of default applications. The file belongs to the
// desktop as much as to us: it is edited line by line and everything else
// in it stays as it was.
QString MimeAppsPath(const TPlaces &places)
{
    return places.ConfigHome + QStringLiteral("/mimeapps.list");
}

const QString kDefaultsGroup = QStringLiteral("[Default Applications]");

// The user's default for the type; empty when none is chosen.
QString UserDefault(const TFileType &type, const TPlaces &places)
{
    QStringList lines;
    if (!ReadTextLines(MimeAppsPath(places), lines, kMaxRecordBytes))
        return {};
    bool inDefaults = false;
    for (const QString &raw : lines) {
        const QString line = TrimControl(raw);
        if (line.startsWith(u'[')) {
            inDefaults = line == kDefaultsGroup;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // The value may list several entries; the first one counts.
        if (inDefaults && eq > 0 && TrimControl(line.left(eq)) == QLatin1String(type.MimeType))
            return TrimControl(line.mid(eq + 1).section(u';', 0, 0));
    }
    return {};
}

bool SetUserDefault(const TFileType &type, const TPlaces &places)
{
    QStringList lines;
    // A read failure leaves the list empty, so a missing file is created from scratch.
    ReadTextLines(MimeAppsPath(places), lines, kMaxRecordBytes);
    const QString entry = QLatin1String(type.MimeType) + u'=' + QLatin1String(kDesktopId) + u';';
    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = TrimControl(lines[i]);
        if (line.startsWith(u'[')) {
            // A header after our group ends it; the entry is then inserted right after the group
            // header.
            if (group >= 0)
                break; // the end of our group
            if (line == kDefaultsGroup)
                group = i;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (group >= 0 && eq > 0 && TrimControl(line.left(eq)) == QLatin1String(type.MimeType)) {
            // The whole line is replaced, so any other applications listed for this type are
            // dropped.
            lines[i] = entry;
            return WriteText(MimeAppsPath(places), lines.join(u'\n'));
        }
    }
    if (group < 0) {
        // With no defaults group, one is appended, separated by a blank line when the file does
        // not already end with one.
        if (!lines.isEmpty() && !TrimControl(lines.last()).isEmpty())
            lines << QString();
        lines << kDefaultsGroup << entry;
    } else {
        lines.insert(group + 1, entry);
    }
    return WriteText(MimeAppsPath(places), lines.join(u'\n'));
}

void RunTool(const char *tool, const QString &folder)
{
    const QString program = QStandardPaths::findExecutable(QLatin1String(tool));
    if (program.isEmpty())
        return;
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, {folder});
    // The tool's result is ignored; after 10 seconds it is killed.
    if (!p.waitForFinished(kToolTimeoutMs))
        p.kill();
}

} // namespace

const TFileType &ReportType()
{
    return kReport;
}

const TFileType &ScanDataType()
{
    return kScanData;
}

TPlaces TPlaces::Defaults()
{
    TPlaces p;
    p.DataHome = EnvPath("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    p.ConfigHome = EnvPath("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // XDG_DATA_DIRS is split at colons and relative parts are dropped; if nothing is left,
    // /usr/local/share and /usr/share are used.
    for (const QString &d : dirs.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            p.DataDirs << QDir::cleanPath(d);
    if (p.DataDirs.isEmpty())
        p.DataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return p;
}

QString DesktopEntry(const QString &executable)
{
    // arg with several values fills %1 to %4 by number, not by position, so Icon gets kIconName.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Do VE Vezover\n"
                          "GenericName=LAN Scanner\n"
                          "Comment=Find every live host of the local network\n"
                          "Exec=%1\n"
                          "Icon=%4\n"
                          "Terminal=false\n"
                          "Categories=Network;Monitor;\n"
                          "MimeType=%2;%3;\n")
        .arg(ExecLine(executable), QLatin1String(kReport.MimeType), QLatin1String(kScanData.MimeType),
             QLatin1String(kIconName));
}

QString MimePackage()
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    // One mime-type element per type, both using the program's icon.
    for (const TFileType *t : {&kReport, &kScanData})
        out += QStringLiteral("  <mime-type type=\"%1\">\n"
                              "    <comment>%2</comment>\n"
                              "    <glob pattern=\"%3\"/>\n"
                              "    <icon name=\"%4\"/>\n"
                              "  </mime-type>\n")
                   .arg(QLatin1String(t->MimeType), QLatin1String(t->Description), QLatin1String(t->Pattern),
                        QLatin1String(kIconName));
    return out + QStringLiteral("</mime-info>\n");
}

bool IsAssociated(const TFileType &type, const QString &executable, const TPlaces &places)
{
    // The cheap file checks run before the desktop entry is parsed.
    if (!TypeKnown(type, places) || !IconInstalled(places))
        return false;
    const QString entry = FindDesktopEntry(places);
    if (entry.isEmpty())
        return false;
    const QHash<QString, QString> values = DesktopEntryValues(entry);
    // Exec must equal exactly what ExecLine gives for this executable, so a program that has moved
    // counts as not associated and is registered again.
    if (values.value(QStringLiteral("Exec")) != ExecLine(executable)
        || !values.value(QStringLiteral("MimeType")).split(u';').contains(QLatin1String(type.MimeType)))
        return false;
    const QString chosen = UserDefault(type, places);
    // Having no default chosen is accepted; a default naming another application is not.
    return chosen.isEmpty() || chosen == QLatin1String(kDesktopId);
}

bool Register(const TFileType &type, const QString &executable, const TPlaces &places)
{
    const QString mimeDir = places.DataHome + QStringLiteral("/mime");
    const QString appsDir = places.DataHome + QStringLiteral("/applications");
    // Every step runs even after an earlier one failed; ok only collects the outcome.
    bool ok = WriteText(mimeDir + QStringLiteral("/packages/") + QLatin1String(kMimePackageFile), MimePackage());
    ok = WriteText(appsDir + u'/' + QLatin1String(kDesktopId), DesktopEntry(executable)) && ok;
    ok = WriteIcons(places) && ok;

    ok = SetUserDefault(type, places) && ok;

    // The caches are rebuilt only after all the files are written.
    RunTool("update-mime-database", mimeDir);
    RunTool("update-desktop-database", appsDir);
    return ok;
}

bool RegisterWhenMissing(const QString &executable, const TPlaces &places)
{
    // Returns true when registration was attempted; the results of Register are not passed on.
    if (IsAssociated(kReport, executable, places) && IsAssociated(kScanData, executable, places))
        return false;
    Register(kReport, executable, places);
    Register(kScanData, executable, places);
    return true;
}

bool IsRegisterSwitch(const QString &argument)
{
    // Examples: "-register" and "/REGISTER" match, while "--register" has 10 characters and does
    // not.
    return argument.size() == 9 && (argument.at(0) == u'-' || argument.at(0) == u'/')
        && argument.mid(1).compare(QLatin1String("register"), Qt::CaseInsensitive) == 0;
}

} // namespace FileAssociations
