#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QToolButton;
class QWidget;
class TReportViewer;
class TScanSession;
class TZtFormSR;

// The HTML report's commands: "Save as HTMX Report" from the log's menu,
// the main window's "Open HTMX Report" button, and the showing of a report
// (in the program's viewer when it can show pages, else in the default
// browser), also of the report the program was started with.
class TReportFiles : public QObject {
    Q_OBJECT
public:
    // `window` parents the dialogs and is minimized after the start-up report.
    TReportFiles(TScanSession *session, TReportViewer *viewer, TZtFormSR *settings, QWidget *window,
                 QToolButton *btnOpenReport, QObject *parent = nullptr);

    // The program's command line (program first), as OpenStartupReport reads it.
    QStringList StartupArguments;

public slots:
    void SaveallasHTMLReport1Click();
    void btnOpenReportClick();
    // Sets the viewer's CurrentReportPath and shows the file once the viewer
    // has started (it starts now when it has not); what cannot be read or
    // written is told in the error box.
    void ShowReport(const QString &fileName);
    // The viewer's first page has loaded in a run started with a report: the
    // report named on the command line is shown and the main window minimized.
    void OpenStartupReport();

private:
    TScanSession *m_session;
    TReportViewer *m_viewer;
    TZtFormSR *m_settings;
    QWidget *m_window;
};
