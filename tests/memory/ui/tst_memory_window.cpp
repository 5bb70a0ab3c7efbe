// The device memory in the window: its marks in the log, the "not seen"
// line and its list, "Remember devices" off, naming, clearing and
// forgetting a device, the history page and a failing store. Scans stay on
// loopback (the window's one adapter is 127.0.0.1, UPnP off).
#include "app/ui/main_window.h"
#include "widgets/message_boxes.h"
#include "memory/memory_settings.h"
#include "memory/ui/memory_controller.h"
#include "memory/ui/not_seen_dialog.h"
#include "platform/settings_store.h"
#include "reports/html_report.h"
#include "results/ui/host_actions.h"
#include "scan/ui/log_controller.h"
#include "support/find_widget.h"
#include "support/loopback_interface.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Each block of the log becomes one string with the object replacement characters removed, so
// inline images such as the NEW picture drop out and only the text is compared.
QStringList Lines(const QTextEdit *log)
{
    QStringList out;
    for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next())
        out << b.text().remove(QChar::ObjectReplacementCharacter);
    return out;
}

// The middle of a log line, in the viewport's coordinates.
QPoint LinePoint(QTextEdit *log, int line)
{
    // The cursor starts at the block's first character and moves three characters right, so the
    // point lands inside the line's text rather than on its left edge; cursorRect gives it in
    // viewport coordinates, as mouse clicks on the viewport need.
    QTextCursor c(log->document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    return log->cursorRect(c).center();
}

// Three tab-separated host rows: address, name, a flag, MAC and a flag. The third row has no MAC
// and a name with markup. Each row's key is built from its address by IpToHostKey.
THostList Rows()
{
    THostList rows;
    for (const char *row : {"127.0.0.2\tnas\tFalse\t00:11:32:00:00:20\tFalse",
                            "127.0.0.3\tprinter\tFalse\t00:1B:21:00:00:30\tFalse",
                            "127.0.0.4\t<b>tv</b>\tFalse\t\tFalse"}) {
        const QString text = QString::fromLatin1(row);
        rows << THostRow(text, IpToHostKey(text.section(u'\t', 0, 0)));
    }
    return rows;
}

TShownMarks Marks()
{
    TShownMarks marks;
    marks.Compared = true;
    TLineMark fresh;
    fresh.New = true;
    TLineMark moved;
    moved.PreviousAddress = QStringLiteral("127.0.0.23");
    moved.Label = QStringLiteral("Office <i>printer</i>");
    marks.Hosts.insert(QStringLiteral("127.0.0.2"), fresh);
    marks.Hosts.insert(QStringLiteral("127.0.0.3"), moved);
    TNotSeenDevice gone;
    gone.MAC = QStringLiteral("00:1B:21:00:00:40");
    gone.LastAddress = QStringLiteral("127.0.0.40");
    gone.LastName = QStringLiteral("<script>laptop</script>");
    gone.Label = QStringLiteral("Anna's");
    gone.LastSeen = QDateTime(QDate(2026, 12, 1), QTime(8, 30));
    TNotSeenDevice unnamed;
    unnamed.LastAddress = QStringLiteral("127.0.0.41");
    marks.NotSeen << gone << unnamed;
    return marks;
}

} // namespace

class TestMemoryWindow : public QObject {
    Q_OBJECT
private:
    // Every message box request the hook receives, in order; tests count them and check their
    // icons and text.
    QList<TMessageBoxRequest> m_boxes;
    // The button the hook answers with; init resets it to Ok, and nameClearForget sets No and then
    // Yes to answer the forget question.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
    // Replaced in each init, so every test gets a new, empty directory and store file, and the
    // previous directory is deleted with its pointer.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Only the path is formed here, and the memory subdirectory is not created; optionOff checks
    // that no file appears at it, and nameClearForget checks that one does.
    QString StoreFile() const { return m_dir->filePath(QStringLiteral("memory/devices.sqlite")); }

    std::unique_ptr<TForm1> NewForm()
    {
        // The window is built on the loopback adapter, so scans stay on this machine; UPnP off,
        // phantom hosts hidden and turbo speed are set before it is shown.
        auto form = std::make_unique<TForm1>(nullptr, LoopbackInterface());
        W<QCheckBox>(form.get(), "cbxDisableUPnP")->setChecked(true); // nothing multicast
        W<QCheckBox>(form.get(), "cbxHidePhantomHostsARP")->setChecked(true);
        W<QRadioButton>(form.get(), "rbTurboSpeed")->click();
        form->show();
        return form;
    }

    // A run of the PC's own address; true once its marks are shown (or,
    // with `marks` false, once it completed).
    static bool Scan(TForm1 *form, bool marks = true)
    {
        // The spies are made before the click so no signal of the run is missed. A run must
        // complete within 20 seconds before marks are waited for.
        auto *memory = Child<TDeviceMemoryController>(form);
        QSignalSpy shown(memory, &TDeviceMemoryController::marksShown);
        QSignalSpy done(Child<TScanSession>(&*form), &TScanSession::completed);
        W<QLineEdit>(form, "edIP")->setText(QStringLiteral("127.0.0.1"));
        W<QPushButton>(form, "btnSCAN")->click();
        if (!done.wait(20000))
            return false;
        if (!marks)
            return QTest::qWaitFor([memory] { return memory->Pending() == 0; }, 10000);
        return shown.wait(10000);
    }

    static void SelectLine(TForm1 *form, int line)
    {
        // The handler is called directly with a left button at the line's point; THostActions then
        // selects the host on that line, as SelectedIP later shows.
        auto *log = W<QTextEdit>(form, "MemoLog");
        Child<THostActions>(form)->MemoLogMouseDown(Qt::LeftButton, LinePoint(log, line));
    }

    static bool Trigger(TForm1 *form, const char *entry)
    {
        // Fires a host-menu entry by its object name and is true only if the controller reports
        // deviceChanged within 10 seconds. The forget answered with No triggers the entry
        // directly, because no change follows.
        auto *memory = Child<TDeviceMemoryController>(form);
        QSignalSpy changed(memory, &TDeviceMemoryController::deviceChanged);
        W<QAction>(Child<THostActions>(form)->pop(), entry)->trigger();
        return changed.wait(10000);
    }

private slots:
    void initTestCase()
    {
        // Its own application name keeps this test's settings apart. The hook stands in for real
        // message boxes, records each request and answers with m_answer.
        QCoreApplication::setApplicationName(QStringLiteral("vv_tst_memory_window"));
        SetMessageBoxHook([this](const TMessageBoxRequest &r) {
            m_boxes << r;
            return m_answer;
        });
    }
    void init()
    {
        // Runs before each test: it clears the recorded boxes and the answer, makes a new
        // directory, wipes the native settings and syncs the wipe, then points the devices file
        // into the new directory. Remember devices therefore starts at its default.
        m_boxes.clear();
        m_answer = QMessageBox::Ok;
        m_dir = std::make_unique<QTemporaryDir>();
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, TSettingsStore::StoreName());
        raw.clear();
        raw.sync();
        TSettingsStore().SaveText(QString::fromLatin1(kDevicesFileSetting), StoreFile());
    }
    void cleanupTestCase()
    {
        // Removes the hook and wipes the settings, so no choice made by a test lingers after the
        // run.
        SetMessageBoxHook({});
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, TSettingsStore::StoreName());
        raw.clear();
    }

    // Label, NEW and the earlier address beside the names; a line for the
    // devices not seen, whose click lists them as plain text and selects
    // no host.
    void marksAndNotSeenList()
    {
        auto form = NewForm();
        QVERIFY(Child<TDeviceMemoryController>(form.get())->Enabled());
        auto *log = W<QTextEdit>(form.get(), "MemoLog");
        // The baseline log without marks has one line per row, three in all.
        Child<TScanSession>(&*form)->ReplaceHostList(Rows());
        Child<TLogController>(form.get())->RenderHostLog();
        const QStringList without = Lines(log);
        QCOMPARE(without.size(), 3);

        // With marks, .2 gains NEW and .3 gains its label in curly quotes and the last part of its
        // earlier address, shown as "(was .23)". The .4 line is unchanged, and a fourth line
        // counts the two devices not seen.
        Child<TScanSession>(&*form)->SetRunMarks(Marks());
        Child<TLogController>(form.get())->RenderHostLog();
        const QStringList with = Lines(log);
        QCOMPARE(with.size(), 4);
        QCOMPARE(with[0], without[0] + QStringLiteral("   NEW"));
        QCOMPARE(with[1], without[1] + QStringLiteral("  \u201COffice <i>printer</i>\u201D  (was .23)"));
        QCOMPARE(with[2], without[2]);
        QCOMPARE(with[3], QStringLiteral("Not seen this time: 2 \u2013 click for the list"));
        // The NEW picture is drawn in the line.
        bool picture = false;
        // The NEW picture is an image fragment in the first block, which Lines strips from the
        // text.
        for (auto it = log->document()->firstBlock().begin(); !it.atEnd(); ++it)
            picture |= it.fragment().charFormat().isImageFormat();
        QVERIFY(picture);
        QCOMPARE(log->document()->lastBlock().userState(), TDeviceMemoryController::NotSeenLineState);

        // The line is no host: neither button selects one or opens the menu.
        auto *actions = Child<THostActions>(form.get());
        SelectLine(form.get(), 0);
        QCOMPARE(actions->SelectedIP(), QStringLiteral("127.0.0.2"));
        int menus = 0;
        // The menu shower is replaced by a counter, so no real popup blocks the test and each
        // attempt to open the menu is counted.
        actions->SetMenuShower([&menus](QMenu *, const QPoint &) { ++menus; });
        QTest::mouseClick(log->viewport(), Qt::RightButton, {}, LinePoint(log, 3));
        QCOMPARE(menus, 0);
        QVERIFY(!form->findChild<TNotSeenDialog *>());
        // A right click on the not-seen line opened neither menu nor dialog; a left click opens
        // the dialog and leaves the selection as it was.
        QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, LinePoint(log, 3));
        QCOMPARE(actions->SelectedIP(), QStringLiteral("127.0.0.2"));
        auto *dialog = form->findChild<TNotSeenDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // The columns are name, label, address, MAC and last seen, the last as year-month-day and
        // hours:minutes. Markup appears literally, and the device with only an address has an
        // empty name cell.
        QTableWidget *table = dialog->Table();
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("<script>laptop</script>"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Anna's"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("127.0.0.40"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("00:1B:21:00:00:40"));
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("2026-12-01 08:30"));
        QCOMPARE(table->item(1, 2)->text(), QStringLiteral("127.0.0.41"));
        QCOMPARE(table->item(1, 0)->text(), QString());
        dialog->close();

        // The menu entry lists them too; a right click on a host opens the menu.
        QTest::mouseClick(log->viewport(), Qt::RightButton, {}, LinePoint(log, 1));
        QCOMPARE(menus, 1);
        QCOMPARE(actions->SelectedIP(), QStringLiteral("127.0.0.3"));
        // The counting shower never shows the menu, so aboutToShow is emitted by hand before the
        // entry is checked.
        emit actions->pop()->aboutToShow();
        QAction *notSeen = W<QAction>(actions->pop(), "NotSeenDevices1");
        QVERIFY(notSeen->isVisible() && notSeen->isEnabled());
        notSeen->trigger();
        QTRY_VERIFY(form->findChild<TNotSeenDialog *>());

        // The report shows the same marks.
        const QString page = HtmlReportLines(HtmlReportData(*Child<TScanSession>(&*form))).join(u'\n');
        QVERIFY(page.contains(QStringLiteral("<span class=\"new\">NEW</span>")));
        QVERIFY(page.contains(QStringLiteral("(was .23)")));
        QVERIFY(page.contains(QStringLiteral("Office &lt;i&gt;printer&lt;/i&gt;")));
        QVERIFY(page.contains(QStringLiteral("Not seen this time: 2")));
    }

    // Off: no entries, no marks, no store; the log and the report as they
    // are without the memory, and the choice is kept.
    void optionOff()
    {
        auto form = NewForm();
        auto *log = W<QTextEdit>(form.get(), "MemoLog");
        Child<TScanSession>(&*form)->ReplaceHostList(Rows());
        Child<TLogController>(form.get())->RenderHostLog();
        const QStringList without = Lines(log);
        const QStringList reportWithout = HtmlReportLines(HtmlReportData(*Child<TScanSession>(&*form)));
        Child<TScanSession>(&*form)->SetRunMarks(Marks());
        Child<TLogController>(form.get())->RenderHostLog();
        QVERIFY(Lines(log) != without);

        // The option is checked by default. Unchecking it re-renders the log and the report back
        // to the baseline at once and saves false; ReadBool's default of true makes the false a
        // proof of the save.
        auto *option = W<QCheckBox>(form.get(), "cbxRememberDevices");
        QVERIFY(option->isChecked());
        option->setChecked(false);
        QCOMPARE(Lines(log), without);
        QCOMPARE(HtmlReportLines(HtmlReportData(*Child<TScanSession>(&*form))), reportWithout);
        QVERIFY(!TSettingsStore().ReadBool(QString::fromLatin1(kRememberDevicesSetting), true));
        for (const char *entry : {"NameThisDevice1", "ForgetThisDevice1", "NotSeenDevices1", "DeviceHistory1"})
            QVERIFY2(!W<QAction>(Child<THostActions>(form.get())->pop(), entry)->isVisible(), entry);
        QVERIFY(!W<QPushButton>(form.get(), "btnDeviceHistory")->isEnabled());

        // marks false, because with the option off no marksShown is expected. The run leaves no
        // marks, no store file and no message box.
        QVERIFY(Scan(form.get(), false));
        QVERIFY(Lines(log).first().contains(QStringLiteral("127.0.0.1")));
        QVERIFY(!Lines(log).first().contains(QStringLiteral("NEW")));
        QVERIFY(Child<TScanSession>(&*form)->RunMarks().IsEmpty());
        QVERIFY(!QFile::exists(StoreFile()));
        QVERIFY(m_boxes.isEmpty());

        // A new window keeps the choice.
        form.reset();
        form = NewForm();
        QVERIFY(!W<QCheckBox>(form.get(), "cbxRememberDevices")->isChecked());
    }

    // A first run marks the host NEW, a second does not; a name is shown
    // beside the host's, kept across runs, cleared; a forgotten device is
    // NEW again. The history page is written and handed on.
    void nameClearForget()
    {
        auto form = NewForm();
        auto *log = W<QTextEdit>(form.get(), "MemoLog");
        auto *memory = Child<TDeviceMemoryController>(form.get());
        // The first run marks the host NEW and creates the store file. The second drops NEW and
        // adds no not-seen line, because the same host was seen again.
        QVERIFY(Scan(form.get()));
        QVERIFY2(Lines(log).first().contains(QStringLiteral("   NEW")), qPrintable(Lines(log).first()));
        QVERIFY(QFile::exists(StoreFile()));
        QVERIFY(Scan(form.get()));
        QVERIFY2(!Lines(log).first().contains(QStringLiteral("NEW")), qPrintable(Lines(log).first()));
        QCOMPARE(Lines(log).size(), 1);

        QString asked;
        QString answer = QStringLiteral("Kitchen <TV>");
        // The asker records the host text and the current label and answers with whatever answer
        // holds at the time.
        memory->SetLabelAsker([&](const QString &host, const QString &current, QString *label) {
            asked = host + u'|' + current;
            *label = answer;
            return true;
        });
        SelectLine(form.get(), 0);
        QVERIFY(Trigger(form.get(), "NameThisDevice1"));
        QVERIFY2(Lines(log).first().contains(QStringLiteral("\u201CKitchen <TV>\u201D")), qPrintable(Lines(log).first()));
        // The host text ends with the address in parentheses. The current label is empty before
        // the first name, and the markup in the name shows literally between curly quotes.
        QVERIFY(asked.endsWith(QStringLiteral("(127.0.0.1)|")));
        QVERIFY(Scan(form.get()));
        QVERIFY2(Lines(log).first().contains(QStringLiteral("\u201CKitchen <TV>\u201D")), qPrintable(Lines(log).first()));

        // An empty answer clears the name: the asker receives the old label, and no opening quote
        // remains, even after another run.
        answer.clear();
        SelectLine(form.get(), 0);
        QVERIFY(Trigger(form.get(), "NameThisDevice1"));
        QVERIFY(asked.endsWith(QStringLiteral("|Kitchen <TV>")));
        QVERIFY(!Lines(log).first().contains(QChar(0x201C)));
        QVERIFY(Scan(form.get()));
        QVERIFY(!Lines(log).first().contains(QChar(0x201C)));

        // Forgetting asks first; "No" keeps the device.
        m_answer = QMessageBox::No;
        // The No answer produces one Question box, and the device stays known, so the next run
        // shows no NEW.
        SelectLine(form.get(), 0);
        W<QAction>(Child<THostActions>(form.get())->pop(), "ForgetThisDevice1")->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].Icon, QMessageBox::Question);
        QVERIFY(Scan(form.get()));
        QVERIFY(!Lines(log).first().contains(QStringLiteral("NEW")));
        // With Yes the device is forgotten, so the next run marks it NEW again.
        m_answer = QMessageBox::Yes;
        SelectLine(form.get(), 0);
        QVERIFY(Trigger(form.get(), "ForgetThisDevice1"));
        QVERIFY(Scan(form.get()));
        QVERIFY2(Lines(log).first().contains(QStringLiteral("   NEW")), qPrintable(Lines(log).first()));

        QString shown;
        // The page shower keeps the file name instead of opening it, so the written history page
        // can be read back.
        memory->SetPageShower([&shown](const QString &file) { shown = file; });
        QSignalSpy history(memory, &TDeviceMemoryController::historyShown);
        W<QPushButton>(form.get(), "btnDeviceHistory")->click();
        QVERIFY(history.wait(10000));
        QFile page(shown);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        QVERIFY(html.contains("127.0.0.1"));
        QCOMPARE(m_boxes.size(), 2); // the two questions, no fault
    }

    // A store that cannot be used: every run still shows in full, the user
    // is told once, naming the file.
    void faultToldOnce()
    {
        // A path under /dev/null cannot be created, so every store access fails.
        TSettingsStore().SaveText(QString::fromLatin1(kDevicesFileSetting),
                                  QStringLiteral("/dev/null/memory/devices.sqlite"));
        auto form = NewForm();
        auto *memory = Child<TDeviceMemoryController>(form.get());
        QSignalSpy failed(memory, &TDeviceMemoryController::storeFailed);
        // Each of the two runs still shows its single host line and emits storeFailed, but only
        // one Warning box is shown, and it names the file.
        for (int run = 0; run < 2; ++run) {
            QVERIFY(Scan(form.get(), false));
            const QStringList lines = Lines(W<QTextEdit>(form.get(), "MemoLog"));
            QCOMPARE(lines.size(), 1);
            QVERIFY(lines.first().contains(QStringLiteral("127.0.0.1")));
        }
        QCOMPARE(failed.size(), 2);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].Icon, QMessageBox::Warning);
        QVERIFY2(m_boxes[0].Text.contains(QStringLiteral("/dev/null/memory/devices.sqlite")), qPrintable(m_boxes[0].Text));
    }
};

QTEST_MAIN(TestMemoryWindow)
#include "tst_memory_window.moc"
