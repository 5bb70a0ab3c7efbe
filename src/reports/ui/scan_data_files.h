#pragma once

#include "base/host_row.h"

#include <QObject>
#include <QString>

class QTimer;
class QToolButton;
class QWidget;
class TLogController;
class TScanSession;
class TZtFormSR;

// LoadScanData on a thread of its own while the calling (UI) thread keeps
// painting and running its timers; clicks and keys wait until it is done,
// so nothing the user does can start another load or a run in between.
bool LoadScanDataOffUiThread(const QString &fileName, THostList &rows, QString *error = nullptr);

// The scan data file's commands: "Save SCAN data" from the log's menu, the
// main window's "Load scan data from file" button, and the load of a file
// the program was started with (Timer4, half a second after the first show).
class TScanDataFiles : public QObject {
    Q_OBJECT
public:
    // `window` parents the dialogs.
    TScanDataFiles(TScanSession *session, TLogController *log, TZtFormSR *settings, QWidget *window,
                   QToolButton *btnOpenScanData, QObject *parent = nullptr);

    // One-shot, 500 ms: loads the start-up file.
    QTimer *Timer4 = nullptr;
    // Starts Timer4 for this file (the window's first show).
    void StartLoadAtStart(const QString &fileName);

    // Replaces every row by the file's and redraws the log; a file that
    // cannot be read is told in the error box and changes nothing (false).
    bool LoadScanDataFile(const QString &fileName);

public slots:
    void SaveSCANdata1Click();
    void btnOpenScanDataClick();
    void Timer4Timer();

private:
    TScanSession *m_session;
    TLogController *m_log;
    TZtFormSR *m_settings;
    QWidget *m_window;
    QString m_startupFile;
};
