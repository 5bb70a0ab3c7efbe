/*
 * Runs the report commands: saving the session's hosts as an HTMX report, opening one chosen in a
 * dialog, and opening the one named on the command line. Each ends in ShowReport, which gives the
 * file to the viewer once its start has ended.
 */
#include "reports/ui/report_files.h"

#include "widgets/message_boxes.h"
#include "reports/html_report.h"
#include "reports/show_report.h"
#include "widgets/file_dialog.h"
#include "reports/ui/report_viewer.h"
#include "scan/scan_session.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QToolButton>
#include <QWidget>

namespace {

const TFileKind kReportFile{QStringLiteral("(Do VE Vezover  Files *.htmx)"), QStringLiteral("*.htmx"),
                            QStringLiteral("htmx"), QStringLiteral("ZtIPscanReport.htmx")};

} // namespace

TReportFiles::TReportFiles(TScanSession *session, TReportViewer *viewer, TZtFormSR *settings,
                           QWidget *window, QToolButton *btnOpenReport, QObject *parent)
    : QObject(parent), m_session(session), m_viewer(viewer), m_settings(settings), m_window(window)
{
    setObjectName(QStringLiteral("ReportFiles"));
    StartupArguments = QCoreApplication::arguments();
    if (btnOpenReport)
        connect(btnOpenReport, &QToolButton::clicked, this, &TReportFiles::btnOpenReportClick);
}

void TReportFiles::SaveallasHTMLReport1Click()
{
    const QString name = ChooseFile(m_window, m_settings, QStringLiteral("save_html_rep"), true, kReportFile);
    if (name.isEmpty())
        return;
    QString error;
    // The report is shown only after it was written; a write error is told and nothing is shown.
    if (!WriteHtmlReport(name, HtmlReportData(*m_session), &error)) {
        ShowErrorBox(error);
        return;
    }
    ShowReport(name);
}

void TReportFiles::btnOpenReportClick()
{
    const QString name = ChooseFile(m_window, m_settings, QStringLiteral("open_html_rep"), false, kReportFile);
    if (!name.isEmpty())
        ShowReport(name);
}

void TReportFiles::ShowReport(const QString &fileName)
{
    // Set before waiting, so a viewer that WhenCreated creates already gets this path.
    m_viewer->SetCurrentReportPath(fileName);
    // The viewer starts with the first report; whether it can show pages is
    // known once it has.
    m_viewer->WhenCreated([this, fileName] {
        TReportViewerSink viewer;
        // The sink stays empty when the web view did not start, for the report to go to the
        // default browser.
        if (m_viewer->EdgeBrowserCreated())
            viewer = [this](const QUrl &url) { m_viewer->ShowPage(url); };
        QString error;
        if (!::ShowReport(fileName, viewer, &error))
            ShowErrorBox(error);
    });
}

void TReportFiles::OpenStartupReport()
{
    const QStringList &args = StartupArguments;
    // Only a lone argument after the program is taken, and a file named "a.HTMX" passes since the
    // suffix compare ignores case; two files or none show nothing.
    if (args.size() != 2)
        return;
    const QFileInfo file(args.at(1));
    if (!file.isFile() || file.suffix().compare(QLatin1String("htmx"), Qt::CaseInsensitive) != 0)
        return;
    ShowReport(args.at(1));
    // A session end while the error box was up closed the window as well:
    // only a window still open is minimized, a closed one stays closed.
    if (m_window && m_window->isVisible())
        m_window->showMinimized();
}
