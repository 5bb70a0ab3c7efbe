/*
 * Saves and loads the window's scan data files. A save writes the session's host list to a file
 * the user picks. A load comes from the button or from the start-up file through Timer4. It reads
 * the file on a worker thread. Only when the read succeeds does it replace the session's rows and
 * redraw the log. The start-up load waits for any running scan by re-arming its timer.
 */
#include "reports/ui/scan_data_files.h"

#include "widgets/message_boxes.h"
#include "reports/scan_data_file.h"
#include "widgets/file_dialog.h"
#include "scan/ui/log_controller.h"
#include "scan/scan_session.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

const TFileKind kScanDataFile{QStringLiteral("(Scan Data  Files *.scd)"), QStringLiteral("*.scd"),
                              QStringLiteral("scd"), QStringLiteral("ScanData.scd")};

constexpr int kStartupLoadDelayMs = 500;

} // namespace

// A /16's rows take a few hundred milliseconds to read and parse.
bool LoadScanDataOffUiThread(const QString &fileName, THostList &rows, QString *error)
{
    bool loaded = false;
    // The lambda writes loaded, rows and error by reference, so these locals must outlive the
    // thread; the wait below ensures that before the function returns.
    std::unique_ptr<QThread> reader(
        QThread::create([&] { loaded = LoadScanData(fileName, rows, error); }));
    QEventLoop wait;
    QObject::connect(reader.get(), &QThread::finished, &wait, &QEventLoop::quit);
    reader->start();
    // finished reaches the UI thread as a queued call, so a quit sent before exec starts is still
    // delivered once the loop runs; a thread already done needs no loop.
    if (!reader->isFinished())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    // The thread may still be winding down after finished; waiting here makes sure it has ended
    // before the unique_ptr deletes it.
    reader->wait();
    return loaded;
}

TScanDataFiles::TScanDataFiles(TScanSession *session, TLogController *log, TZtFormSR *settings,
                               QWidget *window, QToolButton *btnOpenScanData, QObject *parent)
    : QObject(parent), m_session(session), m_log(log), m_settings(settings), m_window(window)
{
    setObjectName(QStringLiteral("ScanDataFiles"));
    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setSingleShot(true);
    Timer4->setInterval(kStartupLoadDelayMs);
    connect(Timer4, &QTimer::timeout, this, &TScanDataFiles::Timer4Timer);
    if (btnOpenScanData)
        connect(btnOpenScanData, &QToolButton::clicked, this, &TScanDataFiles::btnOpenScanDataClick);
}

void TScanDataFiles::SaveSCANdata1Click()
{
    const QString name = ChooseFile(m_window, m_settings, QStringLiteral("save_scd_file"), true, kScanDataFile);
    // With no name, nothing is saved and no message is shown.
    if (name.isEmpty())
        return;
    QString error;
    if (!SaveScanData(name, m_session->HostList(), &error))
        ShowErrorBox(error);
}

void TScanDataFiles::btnOpenScanDataClick()
{
    const QString name = ChooseFile(m_window, m_settings, QStringLiteral("open_scd_file"), false, kScanDataFile);
    if (name.isEmpty())
        return;
    // The log shows the file's rows from now on: the next run keeps them,
    // dimmed. A file that did not load leaves the log (and this) as it was.
    if (LoadScanDataFile(name))
        m_log->ClearLogOnNextScan = false;
}

bool TScanDataFiles::LoadScanDataFile(const QString &fileName)
{
    THostList rows;
    QString error;
    // The file's rows go into a local list first, so a failed read leaves the session's rows and
    // the log untouched.
    if (!LoadScanDataOffUiThread(fileName, rows, &error)) {
        ShowErrorBox(error);
        return false;
    }
    m_session->ReplaceHostList(rows);
    m_log->RenderHostLog();
    return true;
}

void TScanDataFiles::StartLoadAtStart(const QString &fileName)
{
    m_startupFile = fileName;
    Timer4->start();
}

void TScanDataFiles::Timer4Timer()
{
    Timer4->stop();
    // A run started in the meantime owns the table and the log until it ends.
    if (m_session->ScanInProgress()) {
        Timer4->start();
        return;
    }
    LoadScanDataFile(m_startupFile);
}
