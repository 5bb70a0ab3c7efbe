/*
 * Connects the device memory to the main window. The constructor adds the option, the history
 * button and the host-menu entries. It also hooks the session's completion, the log's drawing and
 * mouse presses on the log's viewport. All store work goes through Post: jobs run in order on one
 * worker thread against a single TDeviceStore, and their done callbacks run back on the window's
 * thread. A recorded run's marks go into the session with SetRunMarks, followed by a redraw of the
 * log. OnDrawingFinished then appends the "not seen" line that eventFilter catches. Faults from
 * every job go through TellFault.
 */
#include "memory/ui/memory_controller.h"

#include "widgets/message_boxes.h"
#include "base/text_file.h"
#include "memory/device_store.h"
#include "memory/history_page.h"
#include "memory/memory_settings.h"
#include "memory/run_recording.h"
#include "memory/store_location.h"
#include "memory/ui/not_seen_dialog.h"
#include "platform/shell_open.h"
#include "platform/temp_dir.h"
#include "widgets/form_settings.h"
#include "results/ui/host_actions.h"
#include "scan/ui/log_controller.h"
#include "results/vendor_table.h"
#include "scan/scan_session.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QIcon>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QUrl>

namespace {


// The foreground of the "not seen" line, read as a QRgb.
constexpr quint32 kNotSeenColour = 0xC8A0FF;

// The store's marks as the log and the report show them.
TShownMarks ShownMarks(const TRunMarks &marks)
{
    // Compared is set even when both lists are empty, which tells the views the run was checked
    // against the memory. Host marks are keyed by their address.
    TShownMarks shown;
    shown.Compared = true;
    for (const THostMark &m : marks.Hosts) {
        TLineMark line;
        line.New = m.New;
        line.PreviousAddress = m.PreviousAddress;
        line.Label = m.Label;
        shown.Hosts.insert(m.Address, line);
    }
    for (const TGoneDevice &g : marks.Gone) {
        TNotSeenDevice d;
        d.MAC = g.MAC;
        d.LastAddress = g.LastAddress;
        d.LastName = g.LastName;
        d.Label = g.Label;
        d.LastSeen = g.LastSeen;
        shown.NotSeen << d;
    }
    return shown;
}

} // namespace

TDeviceMemoryController::TDeviceMemoryController(TScanSession *session, TLogController *log,
                                                 THostActions *hostActions,
                                                 TZtFormSR *settings, const TDeviceMemoryWidgets &widgets,
                                                 std::function<QString()> presetName, QObject *parent)
    : QObject(parent),
      m_session(session),
      m_log(log),
      m_hostActions(hostActions),
      m_settings(settings),
      m_w(widgets),
      m_presetName(std::move(presetName))
{
    setObjectName(QStringLiteral("DeviceMemory"));

    // The option and the history button, below the other options.
    m_option = new QCheckBox(QStringLiteral("Remember devices"), m_w.OptionsPage);
    m_option->setObjectName(QStringLiteral("cbxRememberDevices"));
    m_option->setToolTip(QStringLiteral("Keep a private list of the devices each scan sees, to mark new ones, "
                                        "moved ones and ones not seen"));
    m_historyButton = new QPushButton(QStringLiteral("Device history..."), m_w.OptionsPage);
    m_historyButton->setObjectName(QStringLiteral("btnDeviceHistory"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_option);
    row->addWidget(m_historyButton);
    row->addStretch();
    // The row goes after the last check box of the page, or first when there is none. Without a
    // box layout it is not placed at all.
    if (auto *box = qobject_cast<QBoxLayout *>(m_w.OptionsPage ? m_w.OptionsPage->layout() : nullptr)) {
        // After the last check box of the page.
        int at = 0;
        for (int i = 0; i < box->count(); ++i)
            if (qobject_cast<QCheckBox *>(box->itemAt(i)->widget()))
                at = i + 1;
        box->insertLayout(at, row);
    }

    // The host menu's entries.
    QMenu *pop = m_hostActions->pop();
    // The separator joins m_menuEntries so SetEnabled hides it along with the entries.
    m_menuEntries << pop->addSeparator();
    // Pictures drawn like the menu's others (tools/draw_icons).
    const auto add = [&](const QString &caption, const char *name, void (TDeviceMemoryController::*slot)(),
                         const char *picture) {
        QAction *a = pop->addAction(QIcon(QStringLiteral(":/pictures/menu_%1.png").arg(QLatin1String(picture))), caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        m_menuEntries << a;
        return a;
    };
    add(QStringLiteral("Name this device\u2026"), "NameThisDevice1", &TDeviceMemoryController::NameSelectedDevice,
        "name_device");
    add(QStringLiteral("Forget this device"), "ForgetThisDevice1", &TDeviceMemoryController::ForgetSelectedDevice,
        "forget_device");
    m_notSeenEntry = add(QStringLiteral("Devices not seen this time\u2026"), "NotSeenDevices1",
                         &TDeviceMemoryController::ShowNotSeenList, "not_seen");
    add(QStringLiteral("Device history"), "DeviceHistory1", &TDeviceMemoryController::ShowHistory, "device_history");
    // Checked each time the menu opens, since the marks change with every run.
    connect(pop, &QMenu::aboutToShow, this,
            [this] { m_notSeenEntry->setEnabled(!m_session->RunMarks().NotSeen.isEmpty()); });

    connect(m_historyButton, &QPushButton::clicked, this, &TDeviceMemoryController::ShowHistory);
    // After the log's own handler: the rows are finished when a run is recorded.
    connect(m_session, &TScanSession::completed, this, &TDeviceMemoryController::OnRunCompleted);
    connect(m_log, &TLogController::drawingFinished, this, &TDeviceMemoryController::OnDrawingFinished);
    // Before the host actions' filter: the "not seen" line is no host.
    m_viewport = m_w.MemoLog->viewport();
    m_viewport->installEventFilter(this);

    // Without a settings object the option starts on and its changes are not saved.
    const bool on = m_settings ? m_settings->ReadRegINI(QString::fromLatin1(kRememberDevicesSetting), true) : true;
    m_option->setChecked(on);
    SetEnabled(on);
    connect(m_option, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_settings)
            m_settings->SaveRegINI(QString::fromLatin1(kRememberDevicesSetting), checked);
        SetEnabled(checked);
    });
}

TDeviceMemoryController::~TDeviceMemoryController()
{
    // The window's widgets may be gone before this object is.
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    // The quit is queued behind any jobs already posted, and wait blocks until they and the quit
    // have run; the finished connection then closes the store. m_worker has no parent, so it is
    // deleted here; the thread is a child of this object.
    if (m_thread) {
        // Work already posted (a run just finished) is still done: the
        // thread ends after it, each piece within the store's busy time-out.
        QMetaObject::invokeMethod(m_worker, [thread = m_thread] { thread->quit(); }, Qt::QueuedConnection);
        m_thread->wait();
        delete m_worker;
    }
}

bool TDeviceMemoryController::Enabled() const
{
    return m_option->isChecked();
}

QString TDeviceMemoryController::StorePath() const
{
    const QString chosen =
        m_settings ? m_settings->ReadRegINI(QString::fromLatin1(kDevicesFileSetting), QString()) : QString();
    // A setting of only spaces counts as empty.
    return chosen.trimmed().isEmpty() ? DefaultDeviceStorePath() : chosen.trimmed();
}

void TDeviceMemoryController::SetEnabled(bool on)
{
    for (QAction *a : std::as_const(m_menuEntries))
        a->setVisible(on);
    m_historyButton->setEnabled(on);
    // Turning the option on, or off when nothing is marked, only changes the menu and the button.
    // Turning it off with marks shown clears them, and redraws only when a finished run is on show
    // in an attached log.
    if (on || m_session->RunMarks().IsEmpty())
        return;
    // Off: the log shows the run as it is without the memory.
    m_session->SetRunMarks(TShownMarks());
    if (!m_session->HostList().isEmpty() && !m_session->ScanInProgress() && m_log->LogMenuAttached())
        Redraw();
}

void TDeviceMemoryController::Post(TJob job, std::function<void(bool ok)> done, bool userAsked)
{
    // The thread, worker and store are created on first use and kept until destruction, so jobs
    // run one after another, in posting order.
    if (!m_thread) {
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("DeviceMemory"));
        m_worker = new QObject;
        m_worker->moveToThread(m_thread);
        m_store = std::make_shared<TDeviceStore>();
        // The store's connection belongs to this thread: closed on it too.
        connect(m_thread, &QThread::finished, m_worker, [store = m_store] { store->Close(); },
                Qt::DirectConnection);
        m_thread->start();
    }
    ++m_pending;
    // The path is read on the window's thread when the job is posted. The worker reopens the store
    // whenever that path differs from the open one.
    const QString path = StorePath();
    QMetaObject::invokeMethod(m_worker, [this, store = m_store, path, userAsked, job = std::move(job),
                                         done = std::move(done)]() mutable {
        QString error;
        bool ok = true;
        if (!store->IsOpen() || store->Path() != path) {
            store->Close();
            ok = store->Open(path, &error);
        }
        // Read before the job, so a job that then fails still reports a store set aside while
        // opening.
        const QString setAside = store->SetAsideFile();
        if (ok)
            ok = job(*store, &error);
        // Answered on the window's thread; the controller outlives its thread.
        QMetaObject::invokeMethod(this, [this, ok, error, setAside, userAsked, done = std::move(done)] {
            --m_pending;
            // Each set-aside file name is reported once; the same name returned by later jobs is
            // not repeated.
            if (!setAside.isEmpty() && setAside != m_setAsideTold) {
                m_setAsideTold = setAside;
                TellFault(QStringLiteral("The device memory was damaged: it was set aside as \"%1\" and a new "
                                         "one started.")
                              .arg(setAside),
                          false);
            }
            // An empty error text is replaced by a generic one naming the path.
            if (!ok)
                TellFault(error.isEmpty()
                              ? QStringLiteral("The device memory \"%1\" could not be used.").arg(StorePath())
                              : error,
                          userAsked);
            // done also runs when ok is false; each caller returns early in that case.
            done(ok);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void TDeviceMemoryController::TellFault(const QString &message, bool userAsked)
{
    QString text = message;
    const QString path = StorePath();
    // The path is appended only when the message does not already contain it.
    if (!text.contains(path))
        text += QStringLiteral("\nFile: ") + path;
    // Emitted for every fault, including those shown in no box.
    emit storeFailed(text);
    // What the user asked for is answered each time; a failing store is
    // told once, not after every run.
    if (userAsked) {
        ShowErrorBox(text);
        return;
    }
    if (m_faultTold)
        return;
    // Nothing shown here resets m_faultTold, so later background faults only emit storeFailed.
    m_faultTold = true;
    ShowWarningBox(text + QStringLiteral("\nScans are still shown in full; what they see is not remembered."));
}

void TDeviceMemoryController::OnRunCompleted()
{
    // The refresh of one address is no run of its own; a stopped run saw
    // only part of its target, so it would call the rest gone.
    const quint64 serial = m_session->RunSerial();
    // Comparing with m_recordedSerial keeps a second completed signal for the same run from
    // recording it twice.
    if (!Enabled() || serial == m_recordedSerial || m_session->LastRunStopped())
        return;
    // Set before posting, so a run whose job fails is still not tried again.
    m_recordedSerial = serial;
    // The run and the network are taken here, on the window's thread, from the session as it is
    // now; the job gets only copies.
    const TRunRecord run = RunRecordOf(*m_session, m_presetName ? m_presetName() : QString());
    const TNetworkKey network = NetworkKeyOf(*m_session);
    // The worker fills the shared marks inside the job, and the answer reads them afterwards; the
    // queued hand-off puts the two in order.
    auto marks = std::make_shared<TRunMarks>();
    Post([run, network, marks](TDeviceStore &store, QString *error) {
        return store.RecordRun(network, run, *marks, error);
    }, [this, serial, marks](bool ok) {
        // A later run, a loaded file or the option switched off meanwhile:
        // these marks belong to nothing shown.
        if (!ok || serial != m_session->RunSerial() || m_session->ScanInProgress() || !Enabled())
            return;
        m_session->SetRunMarks(ShownMarks(*marks));
        Redraw();
        emit marksShown();
    });
}

void TDeviceMemoryController::Redraw()
{
    QTextEdit *log = m_w.MemoLog;
    if (!log)
        return;
    // The caret's block number is stored in the log controller before RenderHostLog rebuilds the
    // text.
    m_log->SavedCaretLine = log->textCursor().blockNumber();
    log->setUpdatesEnabled(false);
    m_log->RenderHostLog();
}

void TDeviceMemoryController::OnDrawingFinished()
{
    // Runs after every drawing of the log, so the line is added again after each redraw; with no
    // device missing nothing is added.
    const QList<TNotSeenDevice> &notSeen = m_session->RunMarks().NotSeen;
    if (notSeen.isEmpty() || !m_w.MemoLog)
        return;
    QTextCursor c(m_w.MemoLog->document());
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    // A new block is started only when the last one has text. The line therefore ends up as the
    // document's last block, which eventFilter relies on.
    if (!c.block().text().isEmpty())
        c.insertBlock();
    // The block state is how eventFilter recognises the line when it is clicked.
    c.block().setUserState(NotSeenLineState);
    QTextCharFormat f;
    f.setForeground(QColor(QRgb(kNotSeenColour)));
    f.setFontPointSize(9);
    f.setFontUnderline(true);
    f.setFontItalic(false);
    c.insertText(NotSeenText(int(notSeen.size())) + QStringLiteral(" \u2013 click for the list"), f);
    c.endEditBlock();
}

bool TDeviceMemoryController::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type first: while the log is being torn down its events
    // still pass here, and the log is then no QTextEdit any more.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && watched == m_viewport && m_w.MemoLog) {
        const auto *me = static_cast<QMouseEvent *>(event);
        // The click position is mapped to the text block under it.
        const QTextBlock block = m_w.MemoLog->cursorForPosition(me->position().toPoint()).block();
        // Only a block that carries the state and is the last block counts, which is where
        // OnDrawingFinished puts the line.
        if (block.isValid() && block.userState() == NotSeenLineState && !block.next().isValid()) {
            // Double clicks and other buttons on the line are swallowed too, but only a left press
            // opens the list.
            if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton)
                ShowNotSeenList();
            return true; // not a host: the host actions never see it
        }
    }
    return QObject::eventFilter(watched, event);
}

void TDeviceMemoryController::ShowNotSeenList()
{
    const QList<TNotSeenDevice> &notSeen = m_session->RunMarks().NotSeen;
    if (notSeen.isEmpty())
        return;
    // Only one list is open at a time. The previous one is closed, and deleted through
    // WA_DeleteOnClose, before a new one shows the current marks.
    if (m_notSeenDialog)
        m_notSeenDialog->close();
    auto *dialog = new TNotSeenDialog(notSeen, m_w.MainWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_notSeenDialog = dialog;
    dialog->show();
}

QString TDeviceMemoryController::SelectedDeviceKey() const
{
    // A randomised MAC is not used as the key, and the address is used instead. A usable MAC is
    // upper-cased, for example aa:bb:cc:dd:ee:ff becomes AA:BB:CC:DD:EE:FF.
    const QString mac = m_hostActions->SelectedMAC().trimmed();
    if (!mac.isEmpty() && !IsRandomizedMac(mac))
        return mac.toUpper();
    return m_hostActions->SelectedIP().trimmed();
}

TNetworkKey TDeviceMemoryController::CurrentNetwork() const
{
    // The network of the results shown; before any run, the chosen interface's.
    if (m_session->RunSerial() > 0)
        return NetworkKeyOf(*m_session);
    return NetworkKeyOfInterface(m_session->SelectedLocalIP());
}

void TDeviceMemoryController::NameSelectedDevice()
{
    const QString ip = m_hostActions->SelectedIP().trimmed();
    if (!Enabled() || ip.isEmpty())
        return;
    // The current label fills in the question. An address without marks gives an empty default
    // value, so the prompt starts empty.
    const QString current = m_session->RunMarks().Hosts.value(ip).Label;
    QString label;
    const QString host = m_hostActions->SelectedHostName().isEmpty()
        ? ip
        : m_hostActions->SelectedHostName() + QStringLiteral(" (") + ip + u')';
    bool given = false;
    // A label asker, when one is set, replaces the input dialog.
    if (m_askLabel) {
        given = m_askLabel(host, current, &label);
    } else {
        label = QInputDialog::getText(m_w.MainWindow, QStringLiteral("Name this device"),
                                      QStringLiteral("Name for %1\n(empty: no name)").arg(host), QLineEdit::Normal,
                                      current, &given);
    }
    if (!given)
        return;
    // simplified trims and collapses inner whitespace, so "  my   tv " becomes "my tv". An empty
    // result is still stored, which the prompt describes as no name.
    label = label.simplified();
    const QString key = SelectedDeviceKey();
    const TNetworkKey network = CurrentNetwork();
    Post([network, key, label](TDeviceStore &store, QString *error) {
        return store.SetLabel(network, key, label, error);
    }, [this, ip, label, serial = m_session->RunSerial()](bool ok) {
        if (!ok)
            return;
        // The shown marks are patched only while the same run is still shown and no scan runs;
        // deviceChanged is emitted either way.
        if (serial == m_session->RunSerial() && !m_session->ScanInProgress()) {
            TShownMarks marks = m_session->RunMarks();
            marks.Hosts[ip].Label = label;
            m_session->SetRunMarks(marks);
            Redraw();
        }
        emit deviceChanged();
    }, true);
}

void TDeviceMemoryController::ForgetSelectedDevice()
{
    const QString ip = m_hostActions->SelectedIP().trimmed();
    if (!Enabled() || ip.isEmpty())
        return;
    const QString mac = m_hostActions->SelectedMAC().trimmed();
    const QString who = mac.isEmpty() ? ip : ip + QStringLiteral(" [") + mac + u']';
    // Anything but Yes leaves the store untouched.
    if (ShowQuestionBox(QStringLiteral("Forget the device %1?\nIts name and its history are removed.").arg(who))
        != QMessageBox::Yes)
        return;
    const QString key = SelectedDeviceKey();
    const TNetworkKey network = CurrentNetwork();
    Post([network, key](TDeviceStore &store, QString *error) { return store.Forget(network, key, error); },
         [this, ip, serial = m_session->RunSerial()](bool ok) {
             if (!ok)
                 return;
             if (serial == m_session->RunSerial() && !m_session->ScanInProgress()) {
                 TShownMarks marks = m_session->RunMarks();
                 // Removing the host's mark drops its label and its new or moved marks from the
                 // log.
                 marks.Hosts.remove(ip);
                 m_session->SetRunMarks(marks);
                 Redraw();
             }
             emit deviceChanged();
         }, true);
}

void TDeviceMemoryController::ShowHistory()
{
    if (!Enabled())
        return;
    const TNetworkKey network = CurrentNetwork();
    // The file name is appended directly, so the folder is taken to end with a separator.
    const QString folder = UserTempDir();
    if (folder.isEmpty()) {
        ShowErrorBox(QStringLiteral("No private temporary folder for the device history page."));
        return;
    }
    const QString file = folder + QStringLiteral("device_history.html");
    // The page is read, built and written inside the job on the worker thread; only opening it
    // happens on the window's thread.
    Post([network, file](TDeviceStore &store, QString *error) {
        TDeviceHistory history;
        if (!store.Devices(network, history, error))
            return false;
        const QString page = DeviceHistoryHtml(history, QDateTime::currentDateTime());
        // The page is written as one line in UTF-8 with a byte order mark, matching the charset
        // the page declares.
        return WriteTextLines(file, {page}, TTextEncoding::Utf8Bom, error);
    }, [this, file](bool ok) {
        if (!ok)
            return;
        // A page shower given by the window takes the place of the default browser.
        if (m_showPage) {
            m_showPage(file);
        } else {
            QString error;
            if (!ShellOpen::OpenUrl(QUrl::fromLocalFile(file), &error))
                ShowErrorBox(error);
        }
        // Emitted once the file is written, even when the browser could not be opened.
        emit historyShown(file);
    }, true);
}
