/*
 * Shows a saved report by copying it into the user's private temporary folder, keeping the lines
 * and encoding as read, and pointing a viewer at the copy. With a viewer sink, the copy is named
 * after the report. Without one, it becomes a fixed report.html with its Wake-on-LAN links
 * stripped, and opens in the default browser. A browser that fails to start is only logged.
 */
#include "reports/show_report.h"

#include "base/diagnostics.h"
#include "base/text_file.h"
#include "platform/shell_open.h"
#include "platform/temp_dir.h"

#include <QFileInfo>

namespace {

// A fixed name, so each fallback showing overwrites the previous copy.
const QString kFallbackName = QStringLiteral("report.html");

QString FallbackHeader()
{
    // Replaces the wake-enabled header with the same five columns and a note that WOL is off.
    return QStringLiteral("<tr><th>IP</th><th>\u2699\uFE0F</th><th>Nazwa hosta</th><th>MAC <span "
                          "style=\"font-style: italic; font-weight: normal; font-size: 90%; color: #E0E0E0;\">"
                          "(WOL OFF \u2013 brak Microsoft Edge)</span></th><th>Urządzenie</th></tr>");
}

bool TempFolder(QString &folder, QString *error)
{
    folder = UserTempDir();
    if (!folder.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("Cannot create the private temporary folder for the report's copy.");
    return false;
}

} // namespace

QString ReportCopyName(const QString &reportPath)
{
    // Cut at the first dot: "a.b.htmx" gives "a.html", and ".htmx" gives just ".html".
    const QString name = QFileInfo(reportPath).fileName();
    return name.section(u'.', 0, 0).trimmed() + QStringLiteral(".html");
}

QStringList WithoutWakeLinks(const QStringList &lines)
{
    const QString link = QStringLiteral("<a href=\"wol:");
    QStringList out;
    out.reserve(lines.size());
    for (QString line : lines) {
        // Only the header row: a host's own cell never starts a header row,
        // whatever name the host gave itself.
        if (line.startsWith(QLatin1String("<tr><th>")) && line.contains(QLatin1String("MAC click WOL"))) {
            out << FallbackHeader();
            continue;
        }
        // `<td><a href="wol:X" target…` becomes `<td>X</td>`. Without `" target`, the whole rest
        // of the line is kept before `</td>` is added.
        if (line.contains(QLatin1String("a href=\"wol:"))) {
            line.remove(link);
            const int cut = line.indexOf(QLatin1String("\" target"));
            if (cut >= 0)
                line.truncate(cut);
            line = line.trimmed() + QStringLiteral("</td>");
        }
        out << line;
    }
    return out;
}

bool ShowReport(const QString &fileName, const TReportViewerSink &viewer, QString *error)
{
    TTextFileContent report;
    if (!ReadTextFile(fileName, report, error))
        return false;
    QString folder;
    if (!TempFolder(folder, error))
        return false;

    // A viewer gets a copy with the original's name; only the browser fallback loses the links.
    if (viewer) {
        const QString copy = folder + ReportCopyName(fileName);
        if (!WriteTextLines(copy, report.Lines, report.Encoding, error))
            return false;
        qCDebug(lcReport) << "showing" << fileName << "from its copy" << copy;
        viewer(QUrl::fromLocalFile(copy));
        return true;
    }

    const QString copy = folder + kFallbackName;
    if (!WriteTextLines(copy, WithoutWakeLinks(report.Lines), report.Encoding, error))
        return false;
    QString failure;
    // A browser that fails to start still returns true, since the copy was written.
    if (!ShellOpen::OpenUrl(QUrl::fromLocalFile(copy), &failure))
        qCWarning(lcReport) << "the default browser did not start:" << failure;
    else
        qCDebug(lcReport) << "showing" << fileName << "in the default browser from" << copy;
    return true;
}
