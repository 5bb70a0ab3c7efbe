#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The file name of a report's copy in the temporary folder: the report's own
// file name cut before its first ".", blanks removed at both ends, with
// ".html" (ZtIPscanReport.htmx becomes ZtIPscanReport.html).
QString ReportCopyName(const QString &reportPath);

// A report for a browser that cannot wake hosts: the MAC column's header says
// so, and every Wake-on-LAN link becomes the plain MAC in its cell.
QStringList WithoutWakeLinks(const QStringList &lines);

// Hands the address of a page to the program's own viewer.
using TReportViewerSink = std::function<void(const QUrl &)>;

// Shows a report file. With a `viewer` (the program's own can show pages) it
// gets the file:// address of a copy of the report, named after it, in the
// user's private temporary folder (UserTempDir). Without one the report
// goes, as report.html in that folder and without its Wake-on-LAN links, to
// the default browser; that it could not start is not reported. The report
// file itself is never changed; copies keep its encoding. False with `error`
// naming the file and the system's reason when the report cannot be read or
// its copy cannot be written.
bool ShowReport(const QString &fileName, const TReportViewerSink &viewer, QString *error = nullptr);
