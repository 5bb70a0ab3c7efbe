/*
 * Drives the main scanner window through Qt Test, building a fresh window for each test over two
 * fixed network adapters and then checking its controls, texts, saved settings, close paths and
 * helper widgets. initTestCase installs a message-box hook that records each request in m_boxes
 * and answers with m_boxes.Answer, so tests choose replies and read back what was asked. init
 * wipes the settings store and the recorder before every test row, so values saved by one test
 * cannot leak into the next. Tests that start a run wait for its single result before the window
 * is destroyed. cleanupTestCase removes the hook and clears the store again.
 */
#include "app/ui/about_dialog.h"
#include "app/app_version.h"
#include "widgets/link_label.h"
#include "app/ui/main_window.h"
#include "widgets/message_boxes.h"
#include "platform/termination_signals.h"
#include "widgets/zt_gauge.h"
#include "platform/settings_store.h"
#include "widgets/form_settings.h"
#include "reports/hand_off.h"
#include "scan/ui/log_controller.h"
#include "scan/ui/scan_options_controller.h"
#include "scan/ui/scan_run_controller.h"
#include "app/ui/welcome_text.h"
#include "support/adapter_list.h"
#include "support/find_widget.h"
#include "results/ui/host_actions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QToolButton>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <csignal>
#include <memory>

namespace {

// Two adapters: the first has no gateway (a host-only adapter), the second
// is the PC's own address.
std::unique_ptr<TZtUDPS> TwoInterfaces()
{
    // Both adapters share this /24 mask.
    const QString mask = QStringLiteral("255.255.255.0");
    return FixedInterfaces({Adapter(QStringLiteral("vboxnet0"), QStringLiteral("10.0.0.5"), mask, QStringLiteral("0.0.0.0"), "0a0027000000"),
                            Adapter(QStringLiteral("eth0"), QStringLiteral("192.168.1.20"), mask, QStringLiteral("192.168.1.1"), "001a2b3c4d5e")});
}

// Opens the same native, user-scoped store the window uses, named by TSettingsStore::StoreName(),
// so tests can seed or read keys without going through the window.
QSettings Raw()
{
    // The QSettings is returned by value, so callers that need to write should keep it in a scope;
    // its destruction flushes the values before a window reads them.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, TSettingsStore::StoreName());
}

// Every message box the window asked for, answered with `answer`.
struct TBoxRecorder {
    // Requests in the order the window made them; tests compare both the count and the texts.
    QList<TMessageBoxRequest> Seen;
    // No is the default, so a question the test did not prepare for is refused.
    QMessageBox::StandardButton Answer = QMessageBox::No;
};

} // namespace

// Each private slot is one test, and `_data` slots feed rows to the slot of the same name; Qt Test
// calls init before every row.
class TestMainWindow : public QObject {
    Q_OBJECT
private:
    // Shared between the hook lambda (which captures this) and the tests, and reset by init.
    TBoxRecorder m_boxes;

    // The window has no parent and is owned by the unique_ptr, so it is destroyed when the test
    // slot returns.
    std::unique_ptr<TForm1> NewForm() { return std::make_unique<TForm1>(nullptr, TwoInterfaces()); }

    // A run in progress: a refresh of the limited broadcast address. Its echo
    // cannot even be sent (no broadcast permission), so nothing leaves the
    // machine and the probe ends as a silent host after its half-second wait.
    static bool StartSilentRun(TForm1 *form) { return Child<TScanSession>(&*form)->RefreshIP(QStringLiteral("255.255.255.255")); }
    // Waits for that run's record, so no probe outlives the window.
    static bool ProbeDone(TForm1 *form)
    {
        // Polls for up to 10000 ms until exactly one result has arrived, and returns false on
        // timeout, which callers turn into a test failure.
        return QTest::qWaitFor([form] { return Child<TScanSession>(&*form)->ResultsReceived() == 1; }, 10000);
    }

private slots:
    void initTestCase()
    {
        // Runs once, before any test builds a window.
        QCoreApplication::setApplicationName(QStringLiteral("vv_tst_main_window"));
        // The lambda appends the request and returns whatever Answer holds at that moment, so
        // tests can change the reply between steps.
        SetMessageBoxHook([this](const TMessageBoxRequest &r) {
            m_boxes.Seen << r;
            return m_boxes.Answer;
        });
    }
    void init()
    {
        // Clearing the store means each new window starts from its built-in defaults.
        QSettings s = Raw();
        s.clear();
        // sync forces the cleared state to storage before the test's window reads it.
        s.sync();
        // Also puts Answer back to No.
        m_boxes = TBoxRecorder();
    }
    void cleanupTestCase()
    {
        // An empty function removes the hook, so it does not outlive this object.
        SetMessageBoxHook({});
        QSettings s = Raw();
        // Leaves no test keys behind in the user's store.
        s.clear();
    }

    void messageBoxes_data()
    {
        // `which` indexes the function table in messageBoxes, so rows 0 to 3 must follow that
        // table's order.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("caption");
        // Icon and button sets are stored as int and compared as int in the test.
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::newRow("error") << 0 << " BŁĄD !" << int(QMessageBox::Critical) << int(QMessageBox::Ok);
        QTest::newRow("info") << 1 << " INFORMACJA" << int(QMessageBox::Information) << int(QMessageBox::Ok);
        QTest::newRow("warning") << 2 << " OSTRZEŻENIE" << int(QMessageBox::Warning) << int(QMessageBox::Ok);
        // Only the question box offers two buttons, Yes and No; the other three offer Ok alone.
        QTest::newRow("question") << 3 << " PYTANIE" << int(QMessageBox::Question)
                                  << int(QMessageBox::Yes | QMessageBox::No);
    }
    // Each row calls one helper and checks the single request it produced.
    void messageBoxes()
    {
        QFETCH(int, which);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        using Fn = QMessageBox::StandardButton (*)(const QString &);
        // Same order as the `which` column: error, info, warning, question.
        const Fn boxes[] = {ShowErrorBox, ShowInfoBox, ShowWarningBox, ShowQuestionBox};
        // Even the error box, which offers only Ok, returns Yes here, which shows the helpers pass
        // the hook's answer straight back.
        m_boxes.Answer = QMessageBox::Yes;
        QCOMPARE(boxes[which](QStringLiteral("Błędne dane do skanowania!")), QMessageBox::Yes);
        QCOMPARE(m_boxes.Seen.size(), 1);
        QCOMPARE(m_boxes.Seen[0].Caption, caption);
        QCOMPARE(m_boxes.Seen[0].Text, QStringLiteral("Błędne dane do skanowania!"));
        QCOMPARE(int(m_boxes.Seen[0].Icon), icon);
        QCOMPARE(int(m_boxes.Seen[0].Buttons), buttons);
    }

    // An empty `text` skips the text check for buttons and labels, but a combo box's current text
    // is always compared. `hint` is always compared, so an empty hint means the control must have
    // no tooltip.
    void controlsAndTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::newRow("btnSCAN") << "btnSCAN" << "START SCAN" << "";
        QTest::newRow("edIP") << "edIP" << ""
                              << " Leave empty for AutoScan ::: Single IP ::: IP Range (A-B) ::: List (A,B,C) ";
        QTest::newRow("Label1") << "Label1" << "empty AutoRange ::: Single IP ::: Range (A-B) ::: List (A,B,C) "
                                << "";
        QTest::newRow("btnIpHelp") << "btnIpHelp" << "" << " IP HELP ";
        QTest::newRow("cbxExtendedScan1") << "cbxExtendedScan1" << "Full scan" << "";
        QTest::newRow("cbxShowMACs") << "cbxShowMACs" << "Show MACs" << "";
        QTest::newRow("cbxClearScanDataOnStart") << "cbxClearScanDataOnStart" << "Clear on scan start" << "";
        // At start the combo box shows the first adapter, 10.0.0.5.
        QTest::newRow("cbNetInterface") << "cbNetInterface" << "10.0.0.5" << "";
        QTest::newRow("Image2") << "Image2" << "" << " Select Network Interface ";
        QTest::newRow("Image3") << "Image3" << "" << " Select Network Interface ";
        QTest::newRow("btnOpenScanData") << "btnOpenScanData" << "" << " Load scan data from file ";
        QTest::newRow("btnOpenReport") << "btnOpenReport" << "" << " Open HTMX Report ";
        QTest::newRow("AdvGlowButton1") << "AdvGlowButton1" << "" << "";
        // The version label must match GetAppVersion() exactly.
        QTest::newRow("lbVer") << "lbVer" << GetAppVersion() << "";
        QTest::newRow("lbVPN") << "lbVPN" << "VPN" << "";
        QTest::newRow("pbar") << "pbar" << "" << "";
        QTest::newRow("lbProgress") << "lbProgress" << "0%" << "";
        QTest::newRow("lbRandomMacCnt") << "lbRandomMacCnt" << "Randomized MACs hidden: 0" << "";
        QTest::newRow("lbTrojkat") << "lbTrojkat" << "⚠" << "";
        QTest::newRow("StatusBar1") << "StatusBar1" << "" << "";
        // The status panel shows the address of the adapter with a gateway, not the selected one.
        QTest::newRow("StatusPanel0") << "StatusPanel0" << "192.168.1.20" << "";
        QTest::newRow("StatusPanel1") << "StatusPanel1" << "" << "";
        QTest::newRow("PageControl") << "PageControl" << "" << "";
        QTest::newRow("tbScaner") << "tbScaner" << "" << "";
        QTest::newRow("tbOptions") << "tbOptions" << "" << "";
        QTest::newRow("MemoLog") << "MemoLog" << "" << "";
        QTest::newRow("cbxRandomMacDisable") << "cbxRandomMacDisable"
                                             << "Hide devices with randomized MAC addresses" << "";
        QTest::newRow("cbxHidePhantomHostsARP") << "cbxHidePhantomHostsARP" << "Hide phantom hosts [ARP]" << "";
        QTest::newRow("cbxDisableUPnP") << "cbxDisableUPnP" << "Disable UPnP discovery broadcast " << "";
        QTest::newRow("rbTurboSpeed") << "rbTurboSpeed" << "TURBO (diagnostic)" << "";
        QTest::newRow("rbFastScan") << "rbFastScan" << "Fast (default)" << "";
        QTest::newRow("rbMediumScan") << "rbMediumScan" << "Medium" << "";
        QTest::newRow("rbSlowScan") << "rbSlowScan" << "Slow (diagnostic)" << "";
        QTest::newRow("lbSweepRate") << "lbSweepRate" << "Sweep rate (packets/s):" << "";
        QTest::newRow("seSweepRate") << "seSweepRate" << ""
                                     << " Packets per second of the host sweep; applies to runs larger than a /24 ";
    }
    void controlsAndTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        auto form = NewForm();
        // findChild searches recursively by objectName, so nested tab pages are found too.
        auto *w = form->findChild<QWidget *>(name);
        // A missing control fails with its name as the message.
        QVERIFY2(w, qPrintable(name));
        // Tried in order: button, then label, then combo box. A button or label with empty
        // expected text falls through to the later casts, which fail, so only its tooltip is
        // checked.
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !text.isEmpty())
            QCOMPARE(b->text(), text);
        else if (auto *l = qobject_cast<QLabel *>(w); l && !text.isEmpty())
            QCOMPARE(l->text(), text);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            QCOMPARE(c->currentText(), text);
        // Checked for every control, whatever its type.
        QCOMPARE(w->toolTip(), hint);
    }

    // Checks fixed design properties, then the visibility rules that need a shown window.
    void windowDesign()
    {
        auto form = NewForm();
        QCOMPARE(form->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Do VE Vezover"));
        // The design's inside size is also the least one.
        QCOMPARE(form->minimumSize(), QSize(704, 561));
        QCOMPARE(form->size(), QSize(704, 561));
        QCOMPARE(form->windowOpacity(), 1.0);
        QVERIFY(W<QComboBox>(form.get(), "cbNetInterface")->isEditable());
        QVERIFY(W<QTextEdit>(form.get(), "MemoLog")->isReadOnly());
        QCOMPARE(W<QTextEdit>(form.get(), "MemoLog")->frameShape(), QFrame::NoFrame);
        QCOMPARE(W<QTextEdit>(form.get(), "MemoLog")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(W<QTextEdit>(form.get(), "MemoLog")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Log colours: black background with light grey text.
        QCOMPARE(W<QTextEdit>(form.get(), "MemoLog")->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(W<QTextEdit>(form.get(), "MemoLog")->palette().color(QPalette::Text), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(W<QTextEdit>(form.get(), "MemoLog")->font().pointSize(), 12);
        // QFontInfo reports the resolved font, so this fails if the system substitutes a
        // proportional face.
        QVERIFY(QFontInfo(W<QTextEdit>(form.get(), "MemoLog")->font()).fixedPitch());
        QCOMPARE(W<QGroupBox>(form.get(), "grpScanSpeed")->title(), QStringLiteral(" Scan speed "));
        QCOMPARE(W<QTabWidget>(form.get(), "PageControl")->tabText(1), QStringLiteral(" Settings"));
        // The scanner page, not Settings, is the current tab at start.
        QCOMPARE(W<QTabWidget>(form.get(), "PageControl")->currentWidget(), W<QWidget>(form.get(), "tbScaner"));
        QCOMPARE(W<QLabel>(form.get(), "lbTrojkat")->palette().color(QPalette::WindowText), QColor(0xFF, 0x80, 0x80));
        QCOMPARE(W<QLabel>(form.get(), "lbTrojkat")->font().family(), QStringLiteral("Verdana"));
        auto *star = form->findChild<QLabel *>(QStringLiteral("lbFastStar"));
        QVERIFY(star);
        QCOMPARE(star->text(), QStringLiteral("*"));
        // Collected in order turbo, fast, medium, slow, so the comparison also checks which note
        // sits beside which preset.
        QStringList notes;
        for (const char *n : {"lbTurboNote", "lbFastNote", "lbMediumNote", "lbSlowNote"})
            notes << form->findChild<QLabel *>(QString::fromLatin1(n))->text();
        QCOMPARE(notes, (QStringList{"(for test only)", "(short timeout)", "(longer timeout)", "(max timeout)"}));
        // isVisible is false for every child of a hidden window, so the visibility checks below
        // need the window shown and exposed.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Hidden until there is something to count.
        QVERIFY(!W<QLabel>(form.get(), "lbVPN")->isVisible());
        QVERIFY(!W<QLabel>(form.get(), "lbRandomMacCnt")->isVisible());
        QVERIFY(!W<QLabel>(form.get(), "lbTrojkat")->isVisible());
        QVERIFY(!W<QFrame>(form.get(), "pnlRandomMac")->isVisible());
        // Trace: with the triangle and the counter both shown, the panel is visible; hiding only
        // the counter hides the panel again even though the triangle stays shown. The panel
        // therefore follows the counter label.
        W<QLabel>(form.get(), "lbTrojkat")->show();
        W<QLabel>(form.get(), "lbRandomMacCnt")->show();
        QVERIFY(W<QFrame>(form.get(), "pnlRandomMac")->isVisible());
        W<QLabel>(form.get(), "lbRandomMacCnt")->hide();
        QVERIFY(!W<QFrame>(form.get(), "pnlRandomMac")->isVisible());
        form->close();
    }

    // Every entry of the log's menu has its picture, and the picture is not blank.
    void logMenuPictures()
    {
        // Every non-separator action in the host menu must have a non-null icon whose 16×16
        // rendering has at least one pixel with non-zero alpha.
        auto form = NewForm();
        int entries = 0;
        // pop() yields the menu the test walks.
        for (QAction *a : Child<THostActions>(form.get())->pop()->actions()) {
            // Separators carry no icon and are not counted.
            if (a->isSeparator())
                continue;
            ++entries;
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
            // Renders at 16×16 and stops at the first pixel with non-zero alpha; a fully
            // transparent icon fails with the action's name.
            const QImage img = a->icon().pixmap(16, 16).toImage();
            bool drawn = false;
            for (int y = 0; y < img.height() && !drawn; ++y)
                for (int x = 0; x < img.width() && !drawn; ++x)
                    drawn = qAlpha(img.pixel(x, y)) > 0;
            QVERIFY2(drawn, qPrintable(a->objectName()));
        }
        // Nine of the host's own, four of the device memory.
        QCOMPARE(entries, 13);
    }

    void startState()
    {
        // The window is never shown here, so the test checks state set during construction only.
        auto form = NewForm();
        QCOMPARE(W<QComboBox>(form.get(), "cbNetInterface")->count(), 2);
        QCOMPARE(W<QComboBox>(form.get(), "cbNetInterface")->itemText(1), QStringLiteral("192.168.1.20"));
        QCOMPARE(Child<TScanSession>(&*form)->SelectedLocalIP(), QStringLiteral("10.0.0.5"));
        QCOMPARE(Child<TScanSession>(&*form)->ScanBaseIP(), QStringLiteral("192.168.1."));
        QCOMPARE(W<QLabel>(form.get(), "StatusPanel0")->text(), QStringLiteral("192.168.1.20"));
        QVERIFY(Child<TLogController>(form.get())->ClearLogOnNextScan);
        QVERIFY(!Child<TScanSession>(&*form)->ScanInProgress());
        QVERIFY(!Child<TScanSession>(&*form)->FullScan());
        QVERIFY(W<QRadioButton>(form.get(), "rbFastScan")->isChecked());
        // 14 is the Fast preset's timeout, the same value the storedPingTimeout rows expect for
        // rbFastScan.
        QCOMPARE(Child<TScanOptionsController>(form.get())->PingTimeout(), 14);
        QCOMPARE(W<QTabWidget>(form.get(), "PageControl")->tabText(0), QStringLiteral(" Scanner FAST"));
        // Every control that a scan disables must start enabled.
        for (QWidget *w : {static_cast<QWidget *>(W<QPushButton>(form.get(), "btnSCAN")), static_cast<QWidget *>(W<QCheckBox>(form.get(), "cbxShowMACs")),
                           static_cast<QWidget *>(W<QCheckBox>(form.get(), "cbxExtendedScan1")),
                           static_cast<QWidget *>(W<QComboBox>(form.get(), "cbNetInterface")), static_cast<QWidget *>(W<QToolButton>(form.get(), "btnIpHelp")),
                           static_cast<QWidget *>(W<QToolButton>(form.get(), "btnOpenScanData"))})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        // isHidden, not isVisible, because the window is not shown; this checks that Image2 was
        // not hidden explicitly.
        QVERIFY(!W<QLabel>(form.get(), "Image2")->isHidden());
        // Initial focus sits on the scan button.
        QCOMPARE(form->focusWidget(), W<QPushButton>(form.get(), "btnSCAN"));
    }

    void enableDisableControls()
    {
        auto form = NewForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // These controls must follow controlsRequested; the seven in `untouched` must stay enabled
        // whatever it asks.
        const QList<QWidget *> switched = {W<QPushButton>(form.get(), "btnSCAN"),        W<QToolButton>(form.get(), "btnIpHelp"),       W<QCheckBox>(form.get(), "cbxClearScanDataOnStart"),
                                           W<QCheckBox>(form.get(), "cbxShowMACs"),    W<QComboBox>(form.get(), "cbNetInterface"),  W<QCheckBox>(form.get(), "cbxExtendedScan1"),
                                           W<QToolButton>(form.get(), "btnOpenScanData")};
        const QList<QWidget *> untouched = {W<QLineEdit>(form.get(), "edIP"), W<QToolButton>(form.get(), "btnOpenReport"), W<QToolButton>(form.get(), "AdvGlowButton1"),
                                            W<QCheckBox>(form.get(), "cbxRandomMacDisable"), W<QCheckBox>(form.get(), "cbxHidePhantomHostsARP"),
                                            W<QCheckBox>(form.get(), "cbxDisableUPnP"), W<QRadioButton>(form.get(), "rbSlowScan")};
        // Pushed by the test so it can tell whether re-enabling the controls removes the wait
        // cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Emitted by hand, as a scan run would, to drive the window's handler without a real scan.
        emit Child<TScanRunController>(form.get())->controlsRequested(false);
        for (QWidget *w : switched)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        for (QWidget *w : untouched)
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        // While disabled, Image3 replaces Image2.
        QVERIFY(!W<QLabel>(form.get(), "Image2")->isVisible());
        QVERIFY(W<QLabel>(form.get(), "Image3")->isVisible());
        // The wait cursor is still present while the controls are off.
        QVERIFY(QApplication::overrideCursor());

        emit Child<TScanRunController>(form.get())->controlsRequested(true);
        for (QWidget *w : switched)
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(W<QLabel>(form.get(), "Image2")->isVisible());
        // After re-enabling, no override cursor may remain; a cursor left on the stack fails here.
        QVERIFY(!QApplication::overrideCursor());
        form->close();
    }

    // `boxes` lists the texts asked for, in order.
    void escape_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("No keeps the window") << int(QMessageBox::No) << false << true
                                             << QStringList{"Close Application?"};
        QTest::newRow("Yes closes it") << int(QMessageBox::Yes) << false << false
                                       << QStringList{"Close Application?"};
        // During a scan, Yes to the question is followed by a warning and the window stays open.
        QTest::newRow("Yes during a scan: warning, stays")
            << int(QMessageBox::Yes) << true << true
            << QStringList{"Close Application?", "Wait! scanning in progress!"};
    }
    // Esc must raise the close question, act on the answer and, during a scan, refuse with a
    // warning.
    void escape()
    {
        QFETCH(int, answer);
        QFETCH(bool, scanning);
        QFETCH(bool, staysOpen);
        QFETCH(QStringList, boxes);
        auto form = NewForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Started before Esc, so the close path sees a run in progress.
        if (scanning)
            QVERIFY(StartSilentRun(form.get()));
        m_boxes.Answer = QMessageBox::StandardButton(answer);
        // Esc reaches the window first even while the target field has focus.
        QTest::keyClick(W<QLineEdit>(form.get(), "edIP"), Qt::Key_Escape);
        // Only texts are compared, in the order the hook received them.
        QStringList seen;
        for (const TMessageBoxRequest &r : m_boxes.Seen)
            seen << r.Text;
        QCOMPARE(seen, boxes);
        QCOMPARE(form->isVisible(), staysOpen);
        // Whenever the answer was Yes, TypewriterStop must be set, even in the row where the
        // warning keeps the window open.
        QVERIFY(Child<TLogController>(form.get())->TypewriterStop || answer == QMessageBox::No);
        // Other keys pass on to the control.
        QTest::keyClicks(W<QLineEdit>(form.get(), "edIP"), QStringLiteral("105"));
        // Only checked while the window is open; a closed window gives no meaningful text.
        if (staysOpen)
            QCOMPARE(W<QLineEdit>(form.get(), "edIP")->text(), QStringLiteral("105"));
        // Lets the run finish before the window is destroyed.
        if (scanning)
            QVERIFY(ProbeDone(form.get()));
        // Makes sure any question raised by the final close is answered Yes.
        m_boxes.Answer = QMessageBox::Yes;
        form->close();
    }

    // A plain close during a scan must be refused with only the warning, and must save nothing.
    void closeRefusedWhileScanning()
    {
        auto form = NewForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(StartSilentRun(form.get()));
        // A changed setting gives the test something that a save would write.
        W<QCheckBox>(form.get(), "cbxExtendedScan1")->setChecked(true);
        // close() returns false when the close event is ignored.
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        // Exactly one box, the warning; unlike Esc, no close question comes first.
        QCOMPARE(m_boxes.Seen.size(), 1);
        QCOMPARE(m_boxes.Seen[0].Caption, QStringLiteral(" OSTRZEŻENIE"));
        QCOMPARE(m_boxes.Seen[0].Text, QStringLiteral("Wait! scanning in progress!"));
        QVERIFY(Child<TLogController>(form.get())->TypewriterStop);
        // A refused close saves nothing.
        QVERIFY(!Raw().contains(QStringLiteral("full_scan")));
        // Once the run has finished, the same close is accepted.
        QVERIFY(ProbeDone(form.get()));
        QVERIFY(!Child<TScanSession>(&*form)->ScanInProgress());
        QVERIFY(form->close());
    }

    // A session end or a termination signal closes at once, even during a
    // scan, and still saves the settings and the window's place.
    void terminationClosesAtOnce()
    {
        // SIGTERM during a scan must close the window without any box and still save settings and
        // position.
        auto form = NewForm();
        TTerminationWatcher watcher;
        QVERIFY(watcher.IsActive());
        // The test itself connects the watcher to EndSessionClose; the lambda ignores the signal
        // number.
        connect(&watcher, &TTerminationWatcher::terminationRequested, form.get(),
                [&form](int) { form->EndSessionClose(); });
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(StartSilentRun(form.get()));
        W<QCheckBox>(form.get(), "cbxDisableUPnP")->setChecked(true);
        // The saved Left and Top are compared with geometry().topLeft(), the client area's corner,
        // not pos(), which includes the frame.
        form->move(41, 52);
        const QPoint inside = form->geometry().topLeft();
        // Created before the signal is raised so the emission cannot be missed.
        QSignalSpy spy(&watcher, &TTerminationWatcher::terminationRequested);
        ::raise(SIGTERM);
        QVERIFY(spy.wait(2000));
        // The emitted argument is the signal number.
        QCOMPARE(spy.at(0).at(0).toInt(), int(SIGTERM));
        QVERIFY(!form->isVisible());
        // No question and no warning, even though a run is in progress.
        QVERIFY(m_boxes.Seen.isEmpty());
        QSettings raw = Raw();
        // Settings are stored as strings, so a checked box reads back as "1".
        QCOMPARE(raw.value(QStringLiteral("disable_upnp")).toString(), QStringLiteral("1"));
        QCOMPARE(raw.value(QStringLiteral("Form1/Left")).toString(), QString::number(inside.x()));
        QCOMPARE(raw.value(QStringLiteral("Form1/Top")).toString(), QString::number(inside.y()));
        QVERIFY(ProbeDone(form.get()));
    }

    // An open About window or question box must not keep the program alive
    // after the signal.
    void terminationClosesOpenBoxes()
    {
        // SIGTERM raised while the About dialog's modal loop is running must close both the dialog
        // and the window.
        auto form = NewForm();
        TTerminationWatcher watcher;
        QVERIFY(watcher.IsActive());
        connect(&watcher, &TTerminationWatcher::terminationRequested, form.get(),
                [&form](int) { form->EndSessionClose(); });
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(StartSilentRun(form.get()));
        bool aboutWasShown = false;
        // Fires 50 ms into the About dialog's modal loop started by the click below, records that
        // the dialog was up, then raises the signal.
        QTimer::singleShot(50, W<TfrmAbout>(form.get(), "frmAbout"), [&] {
            aboutWasShown = W<TfrmAbout>(form.get(), "frmAbout")->isVisible();
            ::raise(SIGTERM);
        });
        // Fallback: rejects the dialog after 3000 ms so a failing test still leaves the modal
        // loop; the dialog as context drops the timer if it is destroyed first.
        QTimer::singleShot(3000, W<TfrmAbout>(form.get(), "frmAbout"), [&] { W<TfrmAbout>(form.get(), "frmAbout")->reject(); }); // a failed test ends
        QElapsedTimer clock;
        clock.start();
        // The click returns only when the About dialog's loop ends.
        W<QToolButton>(form.get(), "AdvGlowButton1")->click();
        QVERIFY(aboutWasShown);
        // Under 2500 ms shows the signal closed the dialog, not the 3000 ms fallback.
        QVERIFY(clock.elapsed() < 2500);
        QVERIFY(!W<TfrmAbout>(form.get(), "frmAbout")->isVisible());
        QVERIFY(!form->isVisible());
        QVERIFY(m_boxes.Seen.isEmpty());
        QVERIFY(ProbeDone(form.get()));
    }

    // The window system's end of the application during a scan closes the
    // window without the warning; the session manager's request for data
    // (also made at mere checkpoints) saves and keeps the window open.
    void sessionManager()
    {
        // Tests the two session paths separately: a save-only request first, then a spontaneous
        // application quit during a scan.
        auto form = NewForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        W<QCheckBox>(form.get(), "cbxHidePhantomHostsARP")->setChecked(true);
        form->move(61, 72);
        const QPoint inside = form->geometry().topLeft();
        // Saves state but must leave the window open.
        form->SaveSessionState();
        QVERIFY(form->isVisible());
        {
            QSettings raw = Raw();
            QCOMPARE(raw.value(QStringLiteral("hide_hosts_arp2")).toString(), QStringLiteral("1"));
            QCOMPARE(raw.value(QStringLiteral("Form1/Left")).toString(), QString::number(inside.x()));
        }

        QVERIFY(StartSilentRun(form.get()));
        // Changed after the earlier save, so its presence below proves the quit path saved again.
        W<QCheckBox>(form.get(), "cbxDisableUPnP")->setChecked(true);
        QEvent quit(QEvent::Quit);
        // Marks the event spontaneous, as one coming from the window system would be.
        QSpontaneKeyEvent::setSpontaneous(&quit);
        qApp->notify(qApp, &quit); // as the window system delivers it (sendEvent clears "spontaneous")
        QVERIFY(!form->isVisible());
        QVERIFY(m_boxes.Seen.isEmpty());
        // Saved on quit without any warning box, despite the running scan.
        QCOMPARE(Raw().value(QStringLiteral("disable_upnp")).toString(), QStringLiteral("1"));
        QVERIFY(ProbeDone(form.get()));
    }

    void settingsRoundTrip()
    {
        {
            auto form = NewForm();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            // One click each moves all six boxes from their start state to checked, as the "1"s
            // saved below show.
            for (QCheckBox *c : {W<QCheckBox>(form.get(), "cbxExtendedScan1"), W<QCheckBox>(form.get(), "cbxShowMACs"), W<QCheckBox>(form.get(), "cbxHidePhantomHostsARP"),
                                 W<QCheckBox>(form.get(), "cbxDisableUPnP"), W<QCheckBox>(form.get(), "cbxRandomMacDisable"), W<QCheckBox>(form.get(), "cbxClearScanDataOnStart")})
                c->click();
            QVERIFY(Child<TScanSession>(&*form)->FullScan());
            W<QRadioButton>(form.get(), "rbMediumScan")->click();
            // Medium sets the timeout to 30 and retitles the scanner tab.
            QCOMPARE(Child<TScanOptionsController>(form.get())->PingTimeout(), 30);
            QCOMPARE(W<QTabWidget>(form.get(), "PageControl")->tabText(0), QStringLiteral(" Scanner medium"));
            QCOMPARE(W<QSpinBox>(form.get(), "seSweepRate")->value(), DefaultSweepRate);
            W<QSpinBox>(form.get(), "seSweepRate")->setValue(1000);
            // The spin box value reaches the session options at once, with no close needed.
            QCOMPARE(Child<TScanSession>(&*form)->Options().SweepRate, 1000);
            form->resize(760, 640);
            form->move(20, 30);
            // Accepted because no scan is running, so settings and geometry are saved.
            QVERIFY(form->close());
        }
        QSettings raw = Raw();
        for (const char *k : {"full_scan", "show_macs", "hide_hosts_arp2", "disable_upnp", "hide_randomized_macs",
                              "clear_datascan_on_start"})
            QCOMPARE(raw.value(QString::fromLatin1(k)).toString(), QStringLiteral("1"));
        // Stored as the timeout value, not as a preset index.
        QCOMPARE(raw.value(QStringLiteral("ping_timeout")).toString(), QStringLiteral("30"));
        QCOMPARE(raw.value(QStringLiteral("sweep_rate")).toString(), QStringLiteral("1000"));

        // The second window reads the store during construction, so these checks come before show.
        auto form = NewForm();
        QCOMPARE(W<QSpinBox>(form.get(), "seSweepRate")->value(), 1000);
        QCOMPARE(Child<TScanSession>(&*form)->Options().SweepRate, 1000);
        for (QCheckBox *c : {W<QCheckBox>(form.get(), "cbxExtendedScan1"), W<QCheckBox>(form.get(), "cbxShowMACs"), W<QCheckBox>(form.get(), "cbxHidePhantomHostsARP"),
                             W<QCheckBox>(form.get(), "cbxDisableUPnP"), W<QCheckBox>(form.get(), "cbxRandomMacDisable"), W<QCheckBox>(form.get(), "cbxClearScanDataOnStart")})
            QVERIFY2(c->isChecked(), qPrintable(c->objectName()));
        QVERIFY(Child<TScanSession>(&*form)->FullScan());
        QVERIFY(W<QRadioButton>(form.get(), "rbMediumScan")->isChecked());
        QCOMPARE(W<QTabWidget>(form.get(), "PageControl")->tabText(0), QStringLiteral(" Scanner medium"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Size and position are restored to the values set before the first close.
        QCOMPARE(form->size(), QSize(760, 640));
        QCOMPARE(form->pos(), QPoint(20, 30));
        form->close();
    }

    // Maps a stored ping_timeout to the radio checked, the tab caption and the timeout read back
    // from the radios.
    void storedPingTimeout_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("timeoutAfterRead");
        QTest::newRow("1 turbo") << "1" << "rbTurboSpeed" << " Scanner turbo" << 1;
        QTest::newRow("14 fast") << "14" << "rbFastScan" << " Scanner FAST" << 14;
        QTest::newRow("30 medium") << "30" << "rbMediumScan" << " Scanner medium" << 30;
        QTest::newRow("60 slow") << "60" << "rbSlowScan" << " Scanner slow" << 60;
        // Unreadable text falls back to Fast's 14, including its caption.
        QTest::newRow("abc gives the default") << "abc" << "rbFastScan" << " Scanner FAST" << 14;
        // The design's caption stays too.
        QTest::newRow("20 matches nothing: Fast stays") << "20" << "rbFastScan" << " Scanner" << 14;
    }
    void storedPingTimeout()
    {
        QFETCH(QString, stored);
        QFETCH(QString, radio);
        QFETCH(QString, caption);
        QFETCH(int, timeoutAfterRead);
        {
            QSettings raw = Raw();
            raw.setValue(QStringLiteral("ping_timeout"), stored);
        }
        auto form = NewForm();
        // Exactly one radio is checked, the expected one.
        for (QRadioButton *rb : {W<QRadioButton>(form.get(), "rbTurboSpeed"), W<QRadioButton>(form.get(), "rbFastScan"), W<QRadioButton>(form.get(), "rbMediumScan"), W<QRadioButton>(form.get(), "rbSlowScan")})
            QCOMPARE(rb->isChecked(), rb->objectName() == radio);
        QCOMPARE(W<QTabWidget>(form.get(), "PageControl")->tabText(0), caption);
        // ReadSpeedPreset derives the timeout from whichever radio is checked.
        QCOMPARE(Child<TScanOptionsController>(form.get())->ReadSpeedPreset(), timeoutAfterRead);
    }

    // Stored rates are clamped into [MinSweepRate, MaxSweepRate], and non-numbers give
    // DefaultSweepRate.
    void storedSweepRate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("rate");
        QTest::newRow("250") << "250" << 250;
        QTest::newRow("below the least") << "3" << MinSweepRate;
        QTest::newRow("above the most") << "900000" << MaxSweepRate;
        QTest::newRow("abc gives the default") << "abc" << DefaultSweepRate;
    }
    // The clamped value must appear both in the spin box and in the session options.
    void storedSweepRate()
    {
        QFETCH(QString, stored);
        QFETCH(int, rate);
        {
            QSettings raw = Raw();
            raw.setValue(QStringLiteral("sweep_rate"), stored);
        }
        auto form = NewForm();
        QCOMPARE(W<QSpinBox>(form.get(), "seSweepRate")->value(), rate);
        QCOMPARE(Child<TScanSession>(&*form)->Options().SweepRate, rate);
    }

    // Choosing a preset by hand runs the shared handler; from code it does not.
    void speedPresetHandlers()
    {
        auto form = NewForm();
        auto *options = Child<TScanOptionsController>(form.get());
        // Clicking Slow sets the timeout to 60 and the caption to " Scanner slow".
        W<QRadioButton>(form.get(), "rbSlowScan")->click();
        QCOMPARE(options->PingTimeout(), 60);
        QCOMPARE(W<QTabWidget>(form.get(), "PageControl")->tabText(0), QStringLiteral(" Scanner slow"));
        // Checks Turbo without running the shared handler, so the timeout and caption keep Slow's
        // values.
        TScanOptionsController::SetRadioSilently(W<QRadioButton>(form.get(), "rbTurboSpeed"), true);
        QVERIFY(W<QRadioButton>(form.get(), "rbTurboSpeed")->isChecked());
        QCOMPARE(options->PingTimeout(), 60);
        QCOMPARE(W<QTabWidget>(form.get(), "PageControl")->tabText(0), QStringLiteral(" Scanner slow"));
        // 7 matches no preset, so Turbo stays checked and reading the radios gives Turbo's 1.
        options->ApplySpeedPreset(7);
        QVERIFY(W<QRadioButton>(form.get(), "rbTurboSpeed")->isChecked());
        QCOMPARE(options->ReadSpeedPreset(), 1);
    }

    // The welcome text is written into the log at construction; its lines, images and formats are
    // checked here.
    void welcomeText()
    {
        auto form = NewForm();
        QTextDocument *doc = W<QTextEdit>(form.get(), "MemoLog")->document();
        const QString text = doc->toPlainText();
        for (const char *line : {" Dodatkowe opcje dostępne po skanowaniu – kliknij prawym przyciskiem myszy  ",
                                 " Podwójne kliknięcie pozycji z ikonką ",
                                 " otwiera stronę wybranego urządzenia w przeglądarce ",
                                 " Program automatycznie wykrywa interfejsy i podsieci VPN",
                                 " Umożliwia zdalne skanowanie sieci i uruchamianie wykrytych urządzeń."})
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
        // The text opens with blank lines before the first sentence.
        QVERIFY(text.startsWith(QStringLiteral("\n \n \n\n Dodatkowe")));
        QVERIFY(W<QTextEdit>(form.get(), "MemoLog")->isReadOnly());

        // The two pictures, in order, at their stated sizes; the text around
        // them keeps its colours and style.
        QList<QSizeF> images;
        QList<QColor> greyItalic, blue;
        // Walks every fragment of every block; image fragments are collected in document order.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const QTextCharFormat cf = f.charFormat();
                if (cf.isImageFormat()) {
                    const QTextImageFormat img = cf.toImageFormat();
                    images << QSizeF(img.width(), img.height());
                    // Each image must have its resource registered with the document, not just a
                    // name.
                    QVERIFY(!doc->resource(QTextDocument::ImageResource, QUrl(img.name())).isNull());
                } else if (f.text().contains(QStringLiteral("Podwójne"))) {
                    QVERIFY(cf.fontItalic());
                    QCOMPARE(cf.fontPointSize(), 9.0);
                    QCOMPARE(cf.foreground().color(), QColor(0x80, 0x80, 0x80));
                } else if (f.text().contains(QStringLiteral("Umożliwia"))) {
                    QVERIFY(!cf.fontItalic());
                    QCOMPARE(cf.fontPointSize(), 9.0);
                    QCOMPARE(cf.foreground().color(), QColor(0x58, 0x8F, 0xD3));
                }
            }
        }
        // Two images, 23×32 then 16×16; any other count or order fails.
        QCOMPARE(images, (QList<QSizeF>{QSizeF(23, 32), QSizeF(16, 16)}));

        // Written again, it replaces itself.
        ::ShowWelcomeText(W<QTextEdit>(form.get(), "MemoLog"));
        QCOMPARE(doc->toPlainText(), text);
    }

    // Checks the About dialog's fields, how its two openings dim the main window, Esc handling,
    // and dragging by the logo.
    void aboutWindow()
    {
        auto form = NewForm();
        TfrmAbout *about = W<TfrmAbout>(form.get(), "frmAbout");
        QVERIFY(about);
        QCOMPARE(about->objectName(), QStringLiteral("frmAbout"));
        QVERIFY(about->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(about->lbName->text(), QStringLiteral("Do VE Vezover"));
        QCOMPARE(about->lbVersion->text(), QStringLiteral("Version ") + AppVersionNumber());
        QVERIFY(!about->imgLogo->pixmap().isNull());
        // The dialog's position keeper restores position only.
        QVERIFY(about->ZtFormSR1->RestoreOnlyPosition);

        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        struct {
            // -1 cannot be a real opacity, so it shows when the timer never ran.
            qreal opacity = -1;
            bool shown = false;
            bool okFocused = false;
        } seen;
        auto inspect = [&] {
            seen.opacity = form->windowOpacity();
            seen.shown = about->isVisible();
            seen.okFocused = about->focusWidget() == about->btnOK;
        };
        // OK closes it.
        QTimer::singleShot(50, about, [&] {
            inspect();
            about->btnOK->click();
        });
        // Blocks until the dialog closes.
        W<QToolButton>(form.get(), "AdvGlowButton1")->click();
        QVERIFY(seen.shown);
        // While the dialog is open the main window is fully transparent, and afterwards it returns
        // to 1.
        QCOMPARE(seen.opacity, 0.0);
        QVERIFY(seen.okFocused);
        QCOMPARE(form->windowOpacity(), 1.0);
        QVERIFY(!about->isVisible());

        // Esc closes it too; the pop-up menu's way leaves the window faintly visible.
        QTimer::singleShot(50, about, [&] {
            inspect();
            QTest::keyClick(about->btnOK, Qt::Key_Escape);
        });
        // Opening through the menu signal dims the main window to 50/255, about 0.196, checked
        // within 0.01.
        emit Child<THostActions>(form.get())->infoRequested();
        QVERIFY(seen.shown);
        QVERIFY(qAbs(seen.opacity - 50.0 / 255.0) < 0.01);
        QCOMPARE(form->windowOpacity(), 1.0);
        QVERIFY(!about->isVisible());
        // Esc in the About window never reached the main window's question.
        QVERIFY(m_boxes.Seen.isEmpty());
        QVERIFY(form->isVisible());

        // The left button on the picture drags the borderless window.
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        const QPoint start = about->pos();
        QTest::mousePress(about->imgLogo, Qt::LeftButton, {}, QPoint(5, 5));
        // buttons is LeftButton so the move counts as a drag with the left button held.
        QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), about->imgLogo->mapToGlobal(QPointF(35, 25)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(about->imgLogo, &move);
        QTest::mouseRelease(about->imgLogo, Qt::LeftButton, {}, QPoint(35, 25));
        // Trace: pressing at (5,5) and moving to (35,25) shifts the dialog by (30,20).
        QCOMPARE(about->pos(), start + QPoint(30, 20));
        about->close();
        form->close();
    }

    // The maker's link: hot while the mouse is over it. A build without a
    // home page shows the maker's name as plain text that does not react.
    void linkLabelHover()
    {
        // In a row like the header's, which keeps its width.
        QWidget header;
        // The layout and the label are parented to header, which deletes them.
        auto *row = new QHBoxLayout(&header);
        auto &link = *new TLinkLabel(QStringLiteral("ZeDadu"), &header);
        // The stretch keeps the row's width, so a change in the label's margin appears in
        // contentsRect.
        row->addStretch(1);
        row->addWidget(&link);
        link.SetNormalColor(QColor(0xC8, 0xD4, 0xE0));
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        const QRect before = link.contentsRect();
        const QColor normal = link.palette().color(QPalette::WindowText);
        // Sent directly so the test does not depend on the real mouse position.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link.mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(&link, &enter);
        QVERIFY(link.IsHot());
        QVERIFY(link.font().bold());
        QVERIFY(link.font().underline());
        // While hot: bold, underlined and this blue.
        QCOMPARE(link.palette().color(QPalette::WindowText), QColor(0x4D, 0x9B, 0xFF));
        // The hot state narrows the contents rectangle by 5 px on the right.
        QCOMPARE(link.contentsRect().right(), before.right() - 5);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        QVERIFY(!link.IsHot());
        QVERIFY(!link.font().bold());
        QVERIFY(!link.font().underline());
        QCOMPARE(link.palette().color(QPalette::WindowText), normal);
        // Leaving restores the colour, the font and the rectangle exactly.
        QCOMPARE(link.contentsRect(), before);

        auto form = NewForm();
        TLinkLabel *maker = W<TLinkLabel>(form.get(), "lbLink");
        QCOMPARE(maker->text(), QStringLiteral("ZeDadu"));
        // The branch depends on the build-time VV_HOME_PAGE string: empty gives plain, inert text,
        // otherwise a tooltip showing the page.
        if (QStringLiteral(VV_HOME_PAGE).isEmpty()) {
            // The same enter event is reused on the form's label.
            QApplication::sendEvent(maker, &enter);
            QVERIFY(!maker->IsHot());
            QVERIFY(maker->toolTip().isEmpty());
            QVERIFY(W<TClickableLabel>(form.get(), "imgLogo")->toolTip().isEmpty());
            QCOMPARE(maker->cursor().shape(), Qt::ArrowCursor);
        } else {
            QCOMPARE(maker->toolTip(), QStringLiteral(VV_HOME_PAGE));
        }
    }

    void startupFile_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("scanData");
        QTest::newRow("no parameter") << QStringList{} << false << false;
        QTest::newRow("report") << QStringList{"siec.htmx"} << true << false;
        // The extension check ignores case, so .SCD counts as scan data.
        QTest::newRow("scan data, any case") << QStringList{"Biuro.SCD"} << false << true;
        QTest::newRow("other file") << QStringList{"notes.txt"} << false << false;
        QTest::newRow("missing file") << QStringList{"gone.scd"} << false << false;
        // A folder is rejected even when its name has a scan-data extension.
        QTest::newRow("a folder named like a file") << QStringList{"dir.scd"} << false << false;
        // Two parameters give no kind at all, even though each would match alone.
        QTest::newRow("two parameters") << QStringList{"Biuro.SCD", "siec.htmx"} << false << false;
    }
    void startupFile()
    {
        QFETCH(QStringList, params);
        QFETCH(bool, report);
        QFETCH(bool, scanData);
        // The temporary directory and its files are removed when the test ends.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char *name : {"siec.htmx", "Biuro.SCD", "notes.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            // An empty file is enough: only its existence and extension are checked.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir.scd")));
        // args[0] is the program name, and each parameter becomes a full path inside the temporary
        // directory.
        QStringList args{QStringLiteral("dovevezover")};
        for (const QString &p : params)
            args << dir.filePath(p);
        // With no matching file the optional is empty, which compares unequal to both kinds, so
        // both checks expect false.
        const std::optional<THandOffKind> kind = StartupFileKind(args);
        QCOMPARE(kind == THandOffKind::Report, report);
        QCOMPARE(kind == THandOffKind::ScanData, scanData);
    }

    void gaugeColours()
    {
        auto form = NewForm();
        // The form's progress bar is this gauge type.
        QVERIFY(qobject_cast<TZtGauge *>(W<TZtGauge>(form.get(), "pbar")));
        auto gauge = std::make_unique<TZtGauge>();
        TZtGauge *g = gauge.get();
        // Range 0..254 with progress 127 fills half of the bar.
        g->setMinValue(0);
        g->setMaxValue(254);
        g->setProgress(127);
        g->setBarColor(QColor(0xFF, 0x00, 0x80));
        g->setBackColor(QColor(0xC5, 0xC5, 0xE2));
        // At 202 px wide, half is about 101 px, so x=20 falls inside the filled part and x=180
        // outside it, both on the middle row y=6.
        g->resize(202, 12);
        const QImage img = g->grab().toImage();
        QCOMPARE(g->progress(), 127);
        QCOMPARE(QColor(img.pixel(20, 6)), QColor(0xFF, 0x00, 0x80));
        QCOMPARE(QColor(img.pixel(180, 6)), QColor(0xC5, 0xC5, 0xE2));
    }
};

// Creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
