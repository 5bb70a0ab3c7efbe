// Scan runs started from the window. Loopback only: the window's single
// adapter is 127.0.0.1, every target lies in 127.0.0.0/8 and UPnP
// discovery is always switched off.
#include "app/ui/main_window.h"
#include "support/loopback_interface.h"
#include "results/ui/host_actions.h"
#include "widgets/link_label.h"
#include "widgets/message_boxes.h"
#include "widgets/zt_gauge.h"
#include "scan/ui/log_controller.h"
#include "scan/ui/scan_run_controller.h"
#include "support/find_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Test class whose slots each build a fresh window through NewForm, drive it through its named
// child widgets, and then check the TScanSession, the controllers and the widgets that the window
// owns. The message-box hook records every dialog in m_boxes instead of showing it.
class TestScanRun : public QObject {
    Q_OBJECT
private:
    // Holds each message box request that the window raises. The hook installed in initTestCase
    // fills it, and init empties it, so every test counts its boxes from zero.
    QList<TMessageBoxRequest> m_boxes;

    // Builds the window on the loopback interface, ticks the UPnP switch and picks turbo speed
    // before showing it, so each test starts from the same options. The unique_ptr deletes the
    // window when the test returns.
    std::unique_ptr<TForm1> NewForm()
    {
        auto form = std::make_unique<TForm1>(nullptr, LoopbackInterface());
        W<QCheckBox>(form.get(), "cbxDisableUPnP")->setChecked(true); // nothing multicast
        // click() emits clicked as well as toggled, so a handler bound to either signal sees the
        // speed change, unlike setChecked alone.
        W<QRadioButton>(form.get(), "rbTurboSpeed")->click();
        // The window is shown because a child widget only reports isVisible when its ancestors are
        // visible, and interfaceChoice relies on that.
        form->show();
        return form;
    }

private slots:
    void initTestCase()
    {
        // Gives this test binary its own application name, which Qt uses for defaults such as
        // QSettings locations.
        QCoreApplication::setApplicationName(QStringLiteral("vv_tst_scan_run"));
        // Every box is answered with Ok at once, so no dialog blocks the test. The request is kept
        // so its caption and text can be checked later.
        SetMessageBoxHook([this](const TMessageBoxRequest &r) {
            m_boxes << r;
            return QMessageBox::Ok;
        });
    }
    void init() { m_boxes.clear(); }
    // Replaces the hook with an empty one, so nothing keeps calling a lambda that captures this
    // test object.
    void cleanupTestCase() { SetMessageBoxHook({}); }

    // Checks that the interface and the options reach the session as soon as the widgets change,
    // without starting a run.
    void startState()
    {
        auto form = NewForm();
        // The window hands the session its interface and the PC's identity.
        QCOMPARE(Child<TScanSession>(&*form)->SelectedLocalIP(), QStringLiteral("127.0.0.1"));
        QCOMPARE(Child<TScanSession>(&*form)->ScanBaseIP(), QStringLiteral("127.0.0."));
        // "Full scan" reaches the flag the probes are handed.
        QVERIFY(!Child<TScanSession>(&*form)->FullScan());
        W<QCheckBox>(form.get(), "cbxExtendedScan1")->setChecked(true);
        QVERIFY(Child<TScanSession>(&*form)->FullScan());
        // So do the options that act on a run, as soon as they change.
        W<QCheckBox>(form.get(), "cbxClearScanDataOnStart")->setChecked(true);
        QVERIFY(Child<TScanSession>(&*form)->Options().ClearOnScanStart);
        // Already true, because NewForm ticked cbxDisableUPnP.
        QVERIFY(Child<TScanSession>(&*form)->Options().DisableUPnP);
        W<QCheckBox>(form.get(), "cbxHidePhantomHostsARP")->setChecked(true);
        QVERIFY(Child<TScanSession>(&*form)->Options().HidePhantomHostsARP);
    }

    // Each row gives the text typed into the interface combo, the address the session should
    // select, and whether lbVPN should appear.
    void interfaceChoice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("foreign");
        QTest::newRow("own address") << " 127.0.0.1 " << "127.0.0.1" << false;
        QTest::newRow("word and address") << "lan 127.0.0.1\t" << "127.0.0.1" << false;
        QTest::newRow("foreign subnet") << "VPN 10.8.0.0  10.8.0.6" << "10.8.0.6" << true;
    }
    void interfaceChoice()
    {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        QFETCH(bool, foreign);
        auto form = NewForm();
        W<QComboBox>(form.get(), "cbNetInterface")->setEditText(typed);
        QCOMPARE(Child<TScanSession>(&*form)->SelectedLocalIP(), selected);
        // Both visibility and colour are checked, because the label's text colour also differs
        // between the two cases.
        QCOMPARE(W<QLabel>(form.get(), "lbVPN")->isVisible(), foreign);
        QCOMPARE(W<QLabel>(form.get(), "lbVPN")->palette().color(QPalette::WindowText),
                 foreign ? QColor(0xFF, 0x00, 0x80) : QColor(0x80, 0x80, 0x80));
    }

    // 300 is out of range for an octet, so the start must be refused before anything about a run
    // changes.
    void invalidTarget()
    {
        auto form = NewForm();
        W<QLineEdit>(form.get(), "edIP")->setText(QStringLiteral("300.1.1.1"));
        const QString before = W<QTextEdit>(form.get(), "MemoLog")->toPlainText();
        // Return is pressed with Shift held. The checks below show that the attempt is handled as
        // bad input, not ignored.
        QTest::keyClick(W<QLineEdit>(form.get(), "edIP"), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(W<QLineEdit>(form.get(), "edIP")->palette().color(QPalette::Base), QColor(0xFF, 0xC4, 0xC4));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].Caption, QStringLiteral(" BŁĄD !"));
        QCOMPARE(m_boxes[0].Text, QStringLiteral("Błędne dane do skanowania!"));
        // The whole bad text is selected, so the next keystroke replaces it.
        QCOMPARE(W<QLineEdit>(form.get(), "edIP")->selectedText(), QStringLiteral("300.1.1.1"));
        QVERIFY(!Child<TScanSession>(&*form)->ScanInProgress());
        QVERIFY(W<QPushButton>(form.get(), "btnSCAN")->isEnabled());
        // The flag survives the failed attempt, so the next valid run still clears the log.
        QVERIFY(Child<TLogController>(form.get())->ClearLogOnNextScan);
        QCOMPARE(W<QTextEdit>(form.get(), "MemoLog")->toPlainText(), before);
        // No hourglass may be left behind by the refused start.
        QVERIFY(!QApplication::overrideCursor());
        // The next edit turns the field white again.
        QTest::keyClick(W<QLineEdit>(form.get(), "edIP"), Qt::Key_Backspace);
        QCOMPARE(W<QLineEdit>(form.get(), "edIP")->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void singleRun()
    {
        auto form = NewForm();
        // The options tab is made current so that a later check can show the start switching to
        // tbScaner.
        W<QTabWidget>(form.get(), "PageControl")->setCurrentWidget(W<QWidget>(form.get(), "tbOptions"));
        W<QLineEdit>(form.get(), "edIP")->setText(QStringLiteral("1"));
        // The spy exists before the click, so a completion emitted at any point of the run is
        // counted.
        QSignalSpy done(Child<TScanSession>(&*form), &TScanSession::completed);
        W<QPushButton>(form.get(), "btnSCAN")->click();
        // The run is on: controls off but STOP, hourglass, frozen log, no menu.
        QVERIFY(Child<TScanSession>(&*form)->ScanInProgress());
        QVERIFY(W<QPushButton>(form.get(), "btnSCAN")->isEnabled());
        QCOMPARE(W<QPushButton>(form.get(), "btnSCAN")->text(), QStringLiteral("STOP"));
        QVERIFY(!W<QToolButton>(form.get(), "btnIpHelp")->isEnabled());
        QVERIFY(QApplication::overrideCursor());
        QVERIFY(!W<QTextEdit>(form.get(), "MemoLog")->updatesEnabled());
        QVERIFY(!Child<TLogController>(form.get())->LogMenuAttached());
        QVERIFY(!Child<THostActions>(form.get())->MenuAttached());
        QCOMPARE(W<QTabWidget>(form.get(), "PageControl")->currentWidget(), W<QWidget>(form.get(), "tbScaner"));
        QCOMPARE(W<TZtGauge>(form.get(), "pbar")->barColor(), QColor(0xFF, 0x00, 0x80));
        QCOMPARE(W<TZtGauge>(form.get(), "pbar")->backColor(), QColor(0xC5, 0xC5, 0xE2));
        // One target gives a bar maximum of 1.
        QCOMPARE(W<TZtGauge>(form.get(), "pbar")->maximum(), 1);
        QCOMPARE(W<QLabel>(form.get(), "StatusPanel1")->text(), QStringLiteral("scan range: 127.0.0.1 - 127.0.0.1"));
        // The log was emptied because ClearLogOnNextScan was set when the run began.
        QVERIFY(W<QTextEdit>(form.get(), "MemoLog")->toPlainText().isEmpty()); // the welcome text went

        // wait() spins the event loop, which is where probe records arrive. Twenty seconds is only
        // an upper bound.
        QVERIFY(done.wait(20000));
        QVERIFY(!Child<TScanSession>(&*form)->ScanInProgress());
        QVERIFY(W<QPushButton>(form.get(), "btnSCAN")->isEnabled());
        QCOMPARE(W<QPushButton>(form.get(), "btnSCAN")->text(), QStringLiteral("START SCAN"));
        QVERIFY(!Child<TScanSession>(&*form)->LastRunStopped());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(W<QTextEdit>(form.get(), "MemoLog")->updatesEnabled());
        QVERIFY(Child<TLogController>(form.get())->LogMenuAttached());
        QVERIFY(Child<THostActions>(form.get())->MenuAttached());
        QCOMPARE(W<TZtGauge>(form.get(), "pbar")->progress(), W<TZtGauge>(form.get(), "pbar")->maximum());
        // The last digit of the seconds is left open because the elapsed time varies.
        QVERIFY(W<QLabel>(form.get(), "lbProgress")->text().startsWith(QStringLiteral("100%   (1/1)   0:00:0")));
        QCOMPARE(W<QTextEdit>(form.get(), "MemoLog")->document()->blockCount(), 1);
        const QString line = W<QTextEdit>(form.get(), "MemoLog")->document()->firstBlock().text();
        // Address padded to 15, the monitor picture of the PC itself, its name.
        QVERIFY2(line.startsWith(QStringLiteral("[001] 127.0.0.1      ") + QChar::ObjectReplacementCharacter
                                 + QStringLiteral(" localhost")),
                 qPrintable(line));
        // The flag is cleared once a run has started successfully.
        QVERIFY(!Child<TLogController>(form.get())->ClearLogOnNextScan);

        // A second run without "Clear on scan start" dims the first one's line.
        W<QLineEdit>(form.get(), "edIP")->setText(QStringLiteral("127.0.0.1"));
        W<QPushButton>(form.get(), "btnSCAN")->click();
        // Checked right after the click, before the event loop runs. The character at offset 2
        // lies inside "[001]" of the earlier line.
        QTextCursor c(W<QTextEdit>(form.get(), "MemoLog")->document()->firstBlock());
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        QCOMPARE(c.charFormat().foreground().color(), QColor(0x38, 0x57, 0x63));
        QVERIFY(done.wait(20000));
        // Still one block, so the same host's line is rewritten rather than appended.
        QCOMPARE(W<QTextEdit>(form.get(), "MemoLog")->document()->blockCount(), 1);
    }

    // While a run is on, neither a direct handler call nor Enter in the field may start a second
    // run with three targets.
    void secondStartRefused()
    {
        auto form = NewForm();
        W<QLineEdit>(form.get(), "edIP")->setText(QStringLiteral("127.0.0.1"));
        QSignalSpy done(Child<TScanSession>(&*form), &TScanSession::completed);
        W<QPushButton>(form.get(), "btnSCAN")->click();
        QVERIFY(Child<TScanSession>(&*form)->ScanInProgress());
        // Enter in the still enabled field while the run goes on.
        W<QLineEdit>(form.get(), "edIP")->setText(QStringLiteral("127.0.0.1,127.0.0.1,127.0.0.1"));
        // Calling the handler directly skips any check based on the button state.
        Child<TScanRunController>(form.get())->btnSCANClick();
        QTest::keyClick(W<QLineEdit>(form.get(), "edIP"), Qt::Key_Enter);
        // Expected results stay at the first run's single target.
        QCOMPARE(Child<TScanSession>(&*form)->ResultsExpected(), 1);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(done.wait(20000));
        // The extra 200 ms lets a late completion from a second run arrive, so a count of 1 proves
        // that none started.
        QTest::qWait(200);
        QCOMPARE(done.size(), 1);
        QCOMPARE(Child<TScanSession>(&*form)->ResultsReceived(), 1);
        QCOMPARE(Child<TScanSession>(&*form)->ProgressDone(), 1);
        QCOMPARE(Child<TScanSession>(&*form)->HostList().size(), 1);
        QVERIFY(W<QPushButton>(form.get(), "btnSCAN")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A refresh of one host after a finished run: the button is disabled instead of showing STOP,
    // the bar has its own background, and the label stays at 0%.
    void refreshIP()
    {
        auto form = NewForm();
        W<QLineEdit>(form.get(), "edIP")->setText(QStringLiteral("127.0.0.1"));
        QSignalSpy done(Child<TScanSession>(&*form), &TScanSession::completed);
        W<QPushButton>(form.get(), "btnSCAN")->click();
        QVERIFY(done.wait(20000));
        // Called only after the first run has completed.
        Child<TScanRunController>(form.get())->RefreshIP1Click(QStringLiteral("127.0.0.1"));
        QVERIFY(Child<TScanSession>(&*form)->ScanInProgress());
        QVERIFY(!W<QPushButton>(form.get(), "btnSCAN")->isEnabled());
        QCOMPARE(W<TZtGauge>(form.get(), "pbar")->backColor(), QColor(0xE6, 0xE6, 0xF2));
        QCOMPARE(W<QLabel>(form.get(), "lbProgress")->text(), QStringLiteral("0%"));
        QVERIFY(done.wait(20000));
        QVERIFY(W<QPushButton>(form.get(), "btnSCAN")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(W<QLabel>(form.get(), "lbProgress")->text(), QStringLiteral("0%")); // no ticker, no final time
        QCOMPARE(W<QTextEdit>(form.get(), "MemoLog")->document()->blockCount(), 1);
    }

    // STOP (the button, or Esc anywhere in the window) ends a long run with
    // the hosts found so far, says so in the log, and the window closes.
    void stopRun_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("button") << false;
        // Esc is sent to the edit field, showing that the key is handled window-wide.
        QTest::newRow("Esc") << true;
    }
    void stopRun()
    {
        QFETCH(bool, byEscape);
        auto form = NewForm();
        QStringList targets;
        for (int i = 0; i < 300; ++i)
            targets << QStringLiteral("127.0.%1.%2").arg(i / 254).arg(1 + i % 254);
        W<QLineEdit>(form.get(), "edIP")->setText(targets.join(u','));
        QSignalSpy done(Child<TScanSession>(&*form), &TScanSession::completed);
        auto *button = W<QPushButton>(form.get(), "btnSCAN");
        button->click();
        QVERIFY(Child<TScanSession>(&*form)->ScanInProgress());
        QCOMPARE(button->text(), QStringLiteral("STOP"));
        // Records only arrive through the event loop: the run is still on.
        if (byEscape)
            QTest::keyClick(W<QLineEdit>(form.get(), "edIP"), Qt::Key_Escape);
        else
            button->click();
        // The stop request is recorded at once, while the button keeps its STOP text but is
        // disabled.
        QVERIFY(Child<TScanSession>(&*form)->StopRequested());
        QVERIFY(!button->isEnabled()); // until the run has ended
        QCOMPARE(button->text(), QStringLiteral("STOP"));
        QVERIFY(m_boxes.isEmpty()); // no "Close Application?"
        QElapsedTimer clock;
        clock.start();
        QVERIFY(done.wait(20000));
        // The stop must end the run within 5 s. The elapsed time is printed on failure.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(Child<TScanSession>(&*form)->LastRunStopped());
        // Fewer than 300 results shows that the run ended early.
        QVERIFY(Child<TScanSession>(&*form)->ResultsReceived() < 300);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("START SCAN"));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(Child<TLogController>(form.get())->LogMenuAttached());
        // Every host that reported is drawn, then the line that says so.
        auto *log = W<QTextEdit>(form.get(), "MemoLog");
        // QTRY is used because the closing line may be written after completed fires. Its spaces
        // are stored as non-breaking ones.
        QTRY_VERIFY(log->document()->lastBlock().text().startsWith(QStringLiteral("Scan stopped:")
                                                                       .replace(u' ', QChar::Nbsp)));
        const int rows = int(Child<TScanSession>(&*form)->HostList().size());
        // One line per host found, plus the stop line.
        QCOMPARE(log->document()->blockCount(), rows + 1);
        QCOMPARE(log->document()->lastBlock().text().replace(QChar::Nbsp, u' '),
                 QStringLiteral("Scan stopped: %1 hosts found before the stop.").arg(rows));
        // Esc after the run asks to close again.
        QTest::keyClick(W<QLineEdit>(form.get(), "edIP"), Qt::Key_Escape);
        // Once no run is going, Esc raises exactly one box, and the hook's Ok answer lets close()
        // succeed below.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].Text, QStringLiteral("Close Application?"));
        // close() returns true only if the window accepted the close event.
        QVERIFY(form->close());
        // Probes let go by the run end and free themselves.
        QVERIFY(Child<TScanSession>(&*form)->WaitForThreads(20000));
    }

    // A run with a sweep draws the sweep on the bar and says so in the
    // label, then the probes; the records of early probes do not pull the
    // bar back while the sweep goes on.
    void sweptRunProgress()
    {
        // Two loopback targets, so both records can arrive while the hand-made sweep report is
        // still the latest progress.
        auto form = NewForm();
        W<QLineEdit>(form.get(), "edIP")->setText(QStringLiteral("127.0.0.1,127.0.0.2"));
        QSignalSpy done(Child<TScanSession>(&*form), &TScanSession::completed);
        W<QPushButton>(form.get(), "btnSCAN")->click();
        auto *bar = W<TZtGauge>(form.get(), "pbar");
        auto *label = W<QLabel>(form.get(), "lbProgress");
        // A hand-made sweep report is fed straight into the session while the real run goes on.
        TScanProgress sweep;
        sweep.Phase = TScanProgress::TPhase::Sweep;
        sweep.Swept = true;
        sweep.Done = 1000;
        sweep.Total = 4094;
        sweep.HostsFound = 2;
        sweep.Note = QStringLiteral("slower without the capability");
        Child<TScanSession>(&*form)->ReportProgress(sweep);
        QCOMPARE(bar->maximum(), 4094);
        QCOMPARE(bar->progress(), 1000);
        // 1000 of 4094 is about 24.4%, which the label shows as 24.
        QVERIFY2(label->text().startsWith(QStringLiteral("sweep  24%   (1000/4094)   0:00:0")),
                 qPrintable(label->text()));
        // The host count comes first, then the note in parentheses.
        QVERIFY(label->text().endsWith(QStringLiteral("hosts: 2   (slower without the capability)")));
        // Both loopback records come in while the sweep is at a quarter.
        QTRY_COMPARE(Child<TScanSession>(&*form)->ResultsReceived(), 2);
        // The bar keeps the sweep's maximum and position after both records arrive.
        QCOMPARE(bar->maximum(), 4094);
        QCOMPARE(bar->progress(), 1000);
        // Completion may already have been signalled, so the count is polled rather than waited
        // on.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        QCOMPARE(W<QPushButton>(form.get(), "btnSCAN")->text(), QStringLiteral("START SCAN"));
    }
};

// QTEST_MAIN creates the application object that widgets need and runs initTestCase, then init
// before each test slot, then cleanupTestCase. The moc include is required because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TestScanRun)
#include "tst_scan_run.moc"
