#include "reports/ui/instance_hand_off.h"

#include "widgets/message_boxes.h"
#include "reports/hand_off.h"
#include "reports/one_instance.h"
#include "reports/scan_data_file.h"
#include "reports/ui/report_files.h"
#include "reports/ui/report_viewer.h"
#include "reports/ui/scan_data_files.h"
#include "scan/ui/log_controller.h"
#include "scan/scan_session.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kMonitorIntervalMs = 500;

} // namespace

TInstanceHandOff::TInstanceHandOff(TScanSession *session, TLogController *log, TReportFiles *reportFiles,
                                   TReportViewer *viewer, const TInstanceHandOffWidgets &widgets,
                                   QObject *parent)
    : QObject(parent), m_session(session), m_log(log), m_reportFiles(reportFiles), m_viewer(viewer),
      m_w(widgets)
{
    setObjectName(QStringLiteral("InstanceHandOff"));
    tmrMonitorHtmxScd = new QTimer(this);
    tmrMonitorHtmxScd->setObjectName(QStringLiteral("tmrMonitorHtmxScd"));
    tmrMonitorHtmxScd->setInterval(kMonitorIntervalMs);
    connect(tmrMonitorHtmxScd, &QTimer::timeout, this, &TInstanceHandOff::tmrMonitorHtmxScdTimer);
    tmrMonitorHtmxScd->start();
    // A file handed over before the run ended waits for it (also one that
    // came after the run's last tick).
    connect(m_session, &TScanSession::completed, this, [this] {
        if (QFileInfo::exists(HandOffPath(THandOffKind::ScanData)))
            m_scanDataWaitedForRun = true;
    });
}

void TInstanceHandOff::Attach(TZtOneInstance *instance)
{
    connect(instance, &TZtOneInstance::canShow, this, &TInstanceHandOff::ZtOneInstance1CanShow);
}

void TInstanceHandOff::BringToFront(QWidget *window)
{
    if (!window)
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    // The activation request of the window system (_NET_ACTIVE_WINDOW on
    // X11, xdg-activation on Wayland); a window manager may still decline it.
    window->activateWindow();
}

void TInstanceHandOff::ZtOneInstance1CanShow()
{
    BringToFront(m_w.MainWindow);
}

void TInstanceHandOff::tmrMonitorHtmxScdTimer()
{
    // A handed file is being read, or the question about a run's results is
    // open: its ticks wait.
    if (m_busy)
        return;
    const QString report = TakeHandOff(THandOffKind::Report);
    if (!report.isEmpty())
        ShowHandedReport(report);
    // A run owns the table and the log until it ends: the scan data waits
    // for the first tick after it.
    if (m_session->ScanInProgress()) {
        if (QFileInfo::exists(HandOffPath(THandOffKind::ScanData)))
            m_scanDataWaitedForRun = true;
        return;
    }
    const bool waited = m_scanDataWaitedForRun;
    m_scanDataWaitedForRun = false;
    const QString data = TakeHandOff(THandOffKind::ScanData);
    if (!data.isEmpty())
        LoadHandedScanData(data, waited);
}

void TInstanceHandOff::ShowHandedReport(const QString &path)
{
    // A path that cannot be read shows nothing and leaves the window as it is.
    if (!QFileInfo(path).isReadable() || !QFileInfo(path).isFile())
        return;
    if (m_w.MainWindow)
        m_w.MainWindow->showMinimized();
    m_reportFiles->ShowReport(path);
    if (m_w.MainWindow)
        m_w.MainWindow->showMinimized();
    // Without the web view the report went to the default browser.
    m_viewer->WhenCreated([this] { BringToFront(m_viewer->Window()); });
}

void TInstanceHandOff::LoadHandedScanData(const QString &path, bool waitedForRun)
{
    THostList rows;
    m_busy = true;
    const bool loaded = LoadScanDataOffUiThread(path, rows);
    m_busy = false;
    if (!loaded)
        return;
    // The results of the run that just ended have not been seen or saved:
    // they are replaced only when the user agrees.
    if (waitedForRun && !m_session->HostList().isEmpty()) {
        m_busy = true;
        BringToFront(m_w.MainWindow);
        const auto answer = ShowQuestionBox(
            QStringLiteral("The scan data file \"%1\" was opened while a scan ran. The results of that scan "
                           "have not been saved. Replace them by the file's rows?")
                .arg(QDir::toNativeSeparators(path)));
        m_busy = false;
        // A run started meanwhile owns the table again.
        if (answer != QMessageBox::Yes || m_session->ScanInProgress())
            return;
    }
    m_session->ReplaceHostList(rows);
    m_log->RenderHostLog();
    BringToFront(m_w.MainWindow);
    if (m_w.PageControl && m_w.tbScaner)
        m_w.PageControl->setCurrentWidget(m_w.tbScaner);
}
