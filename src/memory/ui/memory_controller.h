#pragma once

#include "memory/device_records.h"
#include "results/host_mark.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextEdit>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QPushButton;
class QTextEdit;
class QThread;
class QWidget;
class TDeviceStore;
class THostActions;
class TLogController;
class TScanSession;
class TZtFormSR;

// The window's widgets the device memory works with.
struct TDeviceMemoryWidgets {
    QWidget *MainWindow = nullptr;
    QPointer<QTextEdit> MemoLog;
    QWidget *OptionsPage = nullptr; // the " Settings" tab: the option goes there
};

// The device memory in the window: records each finished run (on a thread
// of its own: the store may wait for another writer), shows the marks it
// gives in the log and the report, adds the line of known devices not seen
// and its list, names and forgets devices from the host menu and shows the
// history page. With "Remember devices" off nothing is read or written and
// the log and the report are what they were without it. A store that fails
// is told once; the run stays shown as it is.
class TDeviceMemoryController : public QObject {
    Q_OBJECT
public:
    // `presetName` gives the speed preset of the run being recorded.
    TDeviceMemoryController(TScanSession *session, TLogController *log, THostActions *hostActions,
                            TZtFormSR *settings, const TDeviceMemoryWidgets &widgets,
                            std::function<QString()> presetName, QObject *parent = nullptr);
    ~TDeviceMemoryController() override;

    // "Remember devices" (kept in the settings; on by default).
    bool Enabled() const;
    QCheckBox *Option() const { return m_option; }
    // The store's file: the setting, else the default place.
    QString StorePath() const;

    // The block state of the log's "not seen this time" line.
    static constexpr int NotSeenLineState = 0x4E53;

    // Asks for a device's name (false: cancelled; replaceable for tests),
    // and shows the history page's file (the window gives its viewer; none:
    // the default browser).
    using TLabelAsker = std::function<bool(const QString &host, const QString &current, QString *label)>;
    using TPageShower = std::function<void(const QString &file)>;
    void SetLabelAsker(TLabelAsker asker) { m_askLabel = std::move(asker); }
    void SetPageShower(TPageShower shower) { m_showPage = std::move(shower); }
    // Store work posted and not yet answered.
    int Pending() const { return m_pending; }

public slots:
    void NameSelectedDevice();
    void ForgetSelectedDevice();
    void ShowNotSeenList();
    void ShowHistory();

signals:
    // A run's marks are in the session and the log shows them.
    void marksShown();
    // A label or a forgotten device is stored and shown.
    void deviceChanged();
    // The history page is written to `file` and handed to the viewer.
    void historyShown(const QString &file);
    // The store failed (told to the user the first time only).
    void storeFailed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The store's side of a job, on the memory's thread; false with a text
    // for the user.
    using TJob = std::function<bool(TDeviceStore &store, QString *error)>;
    // Runs `job` on the memory's thread, then `done` here with its result.
    // `userAsked`: a failure is told every time, not once.
    void Post(TJob job, std::function<void(bool ok)> done, bool userAsked = false);
    void OnRunCompleted();
    void OnDrawingFinished();
    void SetEnabled(bool on);
    void Redraw();
    void TellFault(const QString &message, bool userAsked);
    // The MAC of the selected host when it names the device, else its address.
    QString SelectedDeviceKey() const;
    TNetworkKey CurrentNetwork() const;

    TScanSession *m_session;
    TLogController *m_log;
    THostActions *m_hostActions;
    TZtFormSR *m_settings;
    TDeviceMemoryWidgets m_w;
    std::function<QString()> m_presetName;
    TLabelAsker m_askLabel;
    TPageShower m_showPage;

    QCheckBox *m_option = nullptr;
    QPushButton *m_historyButton = nullptr;
    QList<QAction *> m_menuEntries;
    QAction *m_notSeenEntry = nullptr;
    QPointer<QWidget> m_notSeenDialog;
    QPointer<QWidget> m_viewport; // the log's, whose clicks are looked at first

    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;            // lives on m_thread
    std::shared_ptr<TDeviceStore> m_store; // used on m_thread only
    int m_pending = 0;
    quint64 m_recordedSerial = 0;
    bool m_faultTold = false;
    QString m_setAsideTold;
};
