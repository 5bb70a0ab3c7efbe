// Scan runs started from the window. Loopback only: the window's single
// adapter is 127.0.0.1, every target lies in 127.0.0.0/8 and UPnP
// discovery is always switched off.
#include "app/main_window.h"
#include "support/loopback_interface.h"
#include "results/ui/host_actions.h"
#include "app/link_label.h"
#include "app/message_boxes.h"
#include "app/zt_gauge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {


} // namespace

class TestScanRun : public QObject {
    Q_OBJECT
private:
    QList<TMessageBoxRequest> m_boxes;

    // Builds a window bound to the loopback adapter, with UPnP discovery off and turbo speed
    // chosen, and shows it so that visibility checks on its labels are meaningful. The caller owns
    // the form, and it is destroyed when the returned pointer goes out of scope at the end of each
    // test function.
    std::unique_ptr<TForm1> NewForm()
    {
        auto form = std::make_unique<TForm1>(nullptr, LoopbackInterface());
        form->cbxDisableUPnP->setChecked(true); // nothing multicast
        // click() is used rather than setChecked, so anything connected to the button's clicked
        // signal runs just as it would for a user.
        form->rbTurboSpeed->click();
        form->show();
        return form;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("vv_tst_scan_run"));
        // The hook records each requested box and answers it with Ok at once, so no modal dialog
        // ever blocks a test. The requests are kept in m_boxes for later checks.
        SetMessageBoxHook([this](const TMessageBoxRequest &r) {
            m_boxes << r;
            return QMessageBox::Ok;
        });
    }
    // Empties the recorded boxes before every test function, so each count in m_boxes covers that
    // function only.
    void init() { m_boxes.clear(); }
    // An empty function removes the hook once the last test function has run.
    void cleanupTestCase() { SetMessageBoxHook({}); }

    void startState()
    {
        auto form = NewForm();
        QCOMPARE(form->SelectedLocalIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(form->Session.SelectedLocalIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(form->Session.pcIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(form->Session.pcMAC, QStringLiteral("001A2B3C4D5E"));
        // "Full scan" is the very flag the probes are handed.
        QCOMPARE(form->FullScanEnabled.get(), form->Session.FullScanEnabled.get());
        form->cbxExtendedScan1->setChecked(true);
        QVERIFY(form->Session.FullScanEnabled->load());
        form->ScanInProgress = true;
        QVERIFY(form->Session.ScanInProgress);
        // Reset before the form is destroyed at the end of the function.
        form->ScanInProgress = false;
    }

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
        // Only the edit text is set and no Enter key is sent, so changing the text alone must be
        // enough to change the selection.
        form->cbNetInterface->setEditText(typed);
        QCOMPARE(form->SelectedLocalIP, selected);
        QCOMPARE(form->lbVPN->isVisible(), foreign);
        QCOMPARE(form->lbVPN->palette().color(QPalette::WindowText),
                 foreign ? QColor(0xFF, 0x00, 0x80) : QColor(0x80, 0x80, 0x80));
    }

    void invalidTarget()
    {
        auto form = NewForm();
        // 300 does not fit in an IPv4 octet, so this target can never parse.
        form->edIP->setText(QStringLiteral("300.1.1.1"));
        const QString before = form->MemoLog->toPlainText();
        // Shift+Return in the field is expected to attempt a start just as the button does. That
        // attempt is refused here.
        QTest::keyClick(form->edIP, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(form->edIP->palette().color(QPalette::Base), QColor(0xFF, 0xC4, 0xC4));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].Caption, QStringLiteral(" BŁĄD !"));
        QCOMPARE(m_boxes[0].Text, QStringLiteral("Błędne dane do skanowania!"));
        // The whole bad text is expected to be left selected in the field.
        QCOMPARE(form->edIP->selectedText(), QStringLiteral("300.1.1.1"));
        QVERIFY(!form->ScanInProgress);
        QVERIFY(form->btnSCAN->isEnabled());
        // A refused start leaves ClearLogOnNextScan set and the log untouched, so the welcome text
        // is still cleared by the next valid run.
        QVERIFY(form->ClearLogOnNextScan);
        QCOMPARE(form->MemoLog->toPlainText(), before);
        QVERIFY(!QApplication::overrideCursor());
        // The next edit turns the field white again.
        QTest::keyClick(form->edIP, Qt::Key_Backspace);
        QCOMPARE(form->edIP->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void singleRun()
    {
        auto form = NewForm();
        // Starting from the options page lets the test see the run switch to the scanner page.
        form->PageControl->setCurrentWidget(form->tbOptions);
        form->edIP->setText(QStringLiteral("1"));
        // The spy is created before the click, so the completed signal of this run cannot be
        // missed.
        QSignalSpy done(&form->Session, &TScanSession::completed);
        form->btnSCAN->click();
        // The run is on: controls off, hourglass, frozen log, no menu.
        QVERIFY(form->ScanInProgress);
        QVERIFY(!form->btnSCAN->isEnabled());
        QVERIFY(QApplication::overrideCursor());
        QVERIFY(!form->MemoLog->updatesEnabled());
        QVERIFY(!form->LogMenuAttached);
        QVERIFY(!form->HostActions->MenuAttached());
        QCOMPARE(form->PageControl->currentWidget(), form->tbScaner);
        QCOMPARE(form->pbar->barColor(), QColor(0xFF, 0x00, 0x80));
        QCOMPARE(form->pbar->backColor(), QColor(0xC5, 0xC5, 0xE2));
        QCOMPARE(form->pbar->maximum(), 1);
        QCOMPARE(form->StatusPanel1->text(), QStringLiteral("scan range: 127.0.0.1 - 127.0.0.1"));
        QVERIFY(form->MemoLog->toPlainText().isEmpty()); // the welcome text went

        // wait() runs the event loop while the scan works, and gives up after 20 seconds.
        QVERIFY(done.wait(20000));
        QVERIFY(!form->ScanInProgress);
        QVERIFY(form->btnSCAN->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(form->MemoLog->updatesEnabled());
        QVERIFY(form->LogMenuAttached);
        QVERIFY(form->HostActions->MenuAttached());
        QCOMPARE(form->pbar->progress(), form->pbar->maximum());
        // Only the start of the elapsed time is compared, so its last seconds digit may vary.
        QVERIFY(form->lbProgress->text().startsWith(QStringLiteral("100%   (1/1)   0:00:0")));
        QCOMPARE(form->MemoLog->document()->blockCount(), 1);
        const QString line = form->MemoLog->document()->firstBlock().text();
        // Address padded to 15, the monitor picture of the PC itself, its name.
        QVERIFY2(line.startsWith(QStringLiteral("[001] 127.0.0.1      ") + QChar::ObjectReplacementCharacter
                                 + QStringLiteral(" localhost")),
                 qPrintable(line));
        QVERIFY(!form->ClearLogOnNextScan);

        // A second run without "Clear on scan start" dims the first one's line.
        form->edIP->setText(QStringLiteral("127.0.0.1"));
        form->btnSCAN->click();
        // Read right after the click, before the run ends: the earlier line's third character is
        // expected to have been recoloured already.
        QTextCursor c(form->MemoLog->document()->firstBlock());
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        QCOMPARE(c.charFormat().foreground().color(), QColor(0x38, 0x57, 0x63));
        QVERIFY(done.wait(20000));
        // After the second run the log still holds one line, not two.
        QCOMPARE(form->MemoLog->document()->blockCount(), 1);
    }

    void secondStartRefused()
    {
        auto form = NewForm();
        form->edIP->setText(QStringLiteral("127.0.0.1"));
        QSignalSpy done(&form->Session, &TScanSession::completed);
        form->btnSCAN->click();
        QVERIFY(form->ScanInProgress);
        // Enter in the still enabled field while the run goes on.
        form->edIP->setText(QStringLiteral("127.0.0.1,127.0.0.1,127.0.0.1"));
        // The handler is called directly, past the disabled button, and then Enter is pressed in
        // the field. Both start paths are tried during the run, and neither may start a run for
        // the three new targets.
        form->btnSCANClick();
        QTest::keyClick(form->edIP, Qt::Key_Enter);
        // ResultsExpected still holds the first run's single target.
        QCOMPARE(form->Session.ResultsExpected, 1);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(done.wait(20000));
        // The short extra wait gives any second completion time to arrive before the signals are
        // counted.
        QTest::qWait(200);
        QCOMPARE(done.size(), 1);
        QCOMPARE(form->Session.ResultsReceived, 1);
        QCOMPARE(form->Session.ProgressDone, 1);
        QCOMPARE(form->HostList.size(), 1);
        QVERIFY(form->btnSCAN->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void refreshIP()
    {
        auto form = NewForm();
        form->edIP->setText(QStringLiteral("127.0.0.1"));
        QSignalSpy done(&form->Session, &TScanSession::completed);
        form->btnSCAN->click();
        QVERIFY(done.wait(20000));
        // Re-probes one host after a normal run, and this is expected to start a run of its own.
        form->RefreshIP1Click(QStringLiteral("127.0.0.1"));
        QVERIFY(form->ScanInProgress);
        QVERIFY(!form->btnSCAN->isEnabled());
        // The gauge's back colour differs from the one a START SCAN run uses in singleRun.
        QCOMPARE(form->pbar->backColor(), QColor(0xE6, 0xE6, 0xF2));
        QCOMPARE(form->lbProgress->text(), QStringLiteral("0%"));
        QVERIFY(done.wait(20000));
        QVERIFY(form->btnSCAN->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(form->lbProgress->text(), QStringLiteral("0%")); // no ticker, no final time
        QCOMPARE(form->MemoLog->document()->blockCount(), 1);
    }
};

// Creates the application object and runs each private slot in order, calling init before each
// test function.
QTEST_MAIN(TestScanRun)
#include "tst_scan_run.moc"
