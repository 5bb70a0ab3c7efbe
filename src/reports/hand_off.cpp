/*
 * Passes a startup file from a second copy of the program to the running one through a small file
 * in the user's private temporary folder, one per kind. The second copy writes the absolute path
 * with WriteHandOff, and the running instance later reads and deletes it with TakeHandOff. Both
 * hand-over functions first ask TZtOneInstance, under the shared name, whether an instance runs,
 * and write the file only then.
 */
#include "reports/hand_off.h"

#include "base/text_file.h"
#include "platform/temp_dir.h"
#include "reports/one_instance.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A path is one short line; anything larger is not a hand-off.
constexpr qint64 kMaxHandOffBytes = 64 * 1024;

} // namespace

QString HandOffPath(THandOffKind kind)
{
    const QString dir = UserTempDir();
    if (dir.isEmpty())
        return {};
    return dir + (kind == THandOffKind::Report ? QStringLiteral("signal.signal") : QStringLiteral("signal2.signal2"));
}

bool WriteHandOff(THandOffKind kind, const QString &filePath)
{
    const QString path = HandOffPath(kind);
    return !path.isEmpty() && WriteTextLines(path, {filePath}, TTextEncoding::Utf8Bom);
}

QString TakeHandOff(THandOffKind kind)
{
    const QString path = HandOffPath(kind);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QStringList lines;
    const bool read = ReadTextLines(path, lines, kMaxHandOffBytes);
    // The file is removed even when it could not be read, so a broken or oversized file is not met
    // again on the next call.
    QFile::remove(path);
    if (!read)
        return {};
    return lines.join(QStringLiteral("\n")).trimmed();
}

std::optional<THandOffKind> StartupFileKind(const QStringList &args)
{
    // The program plus exactly one parameter. QFileInfo's suffix is what follows the last dot, so
    // "scan.backup.scd" counts as scan data.
    if (args.size() != 2)
        return std::nullopt;
    const QFileInfo file(args.at(1));
    if (!file.isFile())
        return std::nullopt;
    const QString suffix = file.suffix();
    if (suffix.compare(QLatin1String("htmx"), Qt::CaseInsensitive) == 0)
        return THandOffKind::Report;
    if (suffix.compare(QLatin1String("scd"), Qt::CaseInsensitive) == 0)
        return THandOffKind::ScanData;
    return std::nullopt;
}

bool HandOffStartupFile(const QStringList &args)
{
    const std::optional<THandOffKind> kind = StartupFileKind(args);
    // The running instance has a working folder of its own: a relative path
    // is made absolute against this copy's.
    return kind && WriteHandOff(*kind, QFileInfo(args.at(1)).absoluteFilePath());
}

const QString kInstanceName = QStringLiteral("{6B0E3F52-9A1D-4C7E-8F25-D3C41B7A9E60}");

bool HandOverToRunningInstance(TZtOneInstance &instance, const QStringList &args)
{
    instance.SetInstanceName(kInstanceName);
    if (!instance.Start())
        return false;
    // The running instance looks for the file at its next tick.
    HandOffStartupFile(args);
    return true;
}

bool HandOverIfRunning(const QStringList &args)
{
    TZtOneInstance instance;
    instance.SetInstanceName(kInstanceName);
    if (!instance.AskOnly())
        return false;
    HandOffStartupFile(args);
    return true;
}
