/*
 * Drives THostActions against a real read-only QTextEdit holding drawn host lines, and checks what
 * clicks, double clicks, keys and menu items select, report and hand on. init builds the fixture
 * host list, the vendor table and the log text. It then wires THostActions with callbacks that
 * record opened URLs, pings, wake requests, menu positions and message boxes instead of acting on
 * them. Clicks go to points taken from the document layout, so a line number names a text block.
 * The last test builds the whole TForm1 window to check the status panel.
 */
#include "app/ui/main_window.h"
#include "widgets/message_boxes.h"
#include "net/local_interfaces.h"
#include "results/ui/host_actions.h"
#include "support/find_widget.h"
#include "results/vendor_table.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const QString kRandomVendor = QStringLiteral("Randomizowany MAC – brak wpisu w bazie (np Android)");

// Rows as the host table holds them after a run.
THostList FixtureHosts()
{
    // Columns are address, name, a True/False flag (True marks Home Assistant in the tests), MAC
    // and a second flag. The rows cover a trailing CR LF, an empty MAC, a trailing tab, and a row
    // with only two columns.
    const QStringList rows{
        "192.168.1.1\tha.local\tTrue\tAA:BB:CC:00:00:01\tFalse",
        "192.168.1.10\tnas [HTTP]\tFalse\t00:11:32:AA:BB:CC\tFalse\r\n",
        "192.168.1.20\tprinter\tFalse\t\tFalse",
        "192.168.1.25\tphone\tFalse\tDA:A1:19:00:00:01\tFalse\t",
        "192.168.1.30\tlaptop\tFalse\t3C:22:FB:00:00:02\tFalse",
        "192.168.1.40\tbroken", // hand-edited scan data: too few columns
    };
    THostList list;
    for (const QString &r : rows)
        list.append({r, IpToHostKey(r.section(u'\t', 0, 0))});
    return list;
}

// One drawn line per row; `hidden` rows are left out and the numbers count
// drawn lines only, as the redraw does.
QString DrawnLog(const THostList &hosts, const QList<int> &hidden = {})
{
    QStringList lines;
    for (int i = 0; i < hosts.size(); ++i) {
        if (hidden.contains(i))
            continue;
        const QStringList cols = hosts[i].Text().split(u'\t');
        lines << QStringLiteral("[%1] ").arg(lines.size() + 1, 3, 10, QLatin1Char('0'))
                     + cols.value(0).leftJustified(15) + QStringLiteral("> ") + cols.value(1);
    }
    // Joining with '\n' makes drawn line n the text block n of the editor.
    return lines.join(u'\n');
}

} // namespace

// Each test gets fresh fixtures from init. The recording fields below stand in for the browser,
// terminal, Wake On Lan sender, popup and message boxes, so the tests can check effects without
// real side effects.
class TestHostActions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuEntries();
    void leftClickSelectsRow_data();
    void leftClickSelectsRow();
    void clicksThatChangeNothing_data();
    void clicksThatChangeNothing();
    void addressTouchingTheIconStillFindsItsRow();
    void rightClickMovesCaretAndShowsMenu_data();
    void rightClickMovesCaretAndShowsMenu();
    void realMenuShowsOnceAtThePointer();
    void selectionSurvivesClearing();
    void copyText_data();
    void copyText();
    void doubleClick_data();
    void doubleClick();
    void doubleClickUsesTheViewerWhenItCan();
    void ctrlEnterPings();
    void whatCannotStartIsTold();
    void menuItemsActOnSelection();
    void windowStatusShowsNamesAsText();

private:
    QPoint PointOnLine(int line) const;
    void Click(int line, Qt::MouseButton button = Qt::LeftButton);

    THostList m_hosts;
    TMacVendorTable m_vendors;
    // Returned by the hide callback given to THostActions. Tests set it when they draw the log
    // with a row left out.
    bool m_hide = false;
    // Every status text THostActions reports, in order.
    QStringList m_status;
    QList<QUrl> m_opened;
    QStringList m_pinged;
    QString m_openFailure; // what the browser or the terminal answers; empty: started
    QStringList m_woken;
    // Message boxes caught by the hook; the hook answers each one with Ok.
    QList<TMessageBoxRequest> m_boxes;
    // Points handed to the menu shower, already in global coordinates.
    QList<QPoint> m_menuShownAt;
    std::unique_ptr<QTextEdit> m_memo;
    std::unique_ptr<THostActions> m_actions;
};

void TestHostActions::init()
{
    m_hosts = FixtureHosts();
    // The first line is a header. Only the nas MAC (00:11:32) and the laptop MAC (3C:22:FB) match
    // an entry.
    m_vendors.SetLines({"MAC (OUI)\tProducent\tUrządzenie prawdopodobne",
                        "00:11:32\tSynology Incorporated\tNAS",
                        "3C:22:FB\tApple, Inc.\tMacBook"});
    m_hide = false;
    m_status.clear();
    m_opened.clear();
    m_pinged.clear();
    m_openFailure.clear();
    m_woken.clear();
    m_boxes.clear();
    m_menuShownAt.clear();

    // No wrapping keeps each drawn line one visual line, so PointOnLine hits the intended block.
    // Waiting for the window to be exposed lets layout and mouse events work.
    m_memo = std::make_unique<QTextEdit>();
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QTextEdit::NoWrap);
    m_memo->resize(640, 400);
    m_memo->setPlainText(DrawnLog(m_hosts));
    m_memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_memo.get()));

    // THostActions gets pointers to m_hosts and m_vendors. Tests that later replace m_hosts in
    // place expect it to see the new rows.
    m_actions = std::make_unique<THostActions>(
        m_memo.get(), &m_hosts, &m_vendors, [this] { return m_hide; },
        [this](const QString &t) { m_status << t; });
    // Records the URL, then returns m_openFailure as the error. It reports success only when that
    // text is empty.
    m_actions->SetUrlOpener([this](const QUrl &u, QString *error) {
        m_opened << u;
        *error = m_openFailure;
        return m_openFailure.isEmpty();
    });
    m_actions->SetPingStarter([this](const QString &ip, QString *error) {
        m_pinged << ip;
        *error = m_openFailure;
        return m_openFailure.isEmpty();
    });
    m_actions->SetWakeSender([this](const QString &mac) { m_woken << mac; return true; });
    // Replaces the real popup with a recorder. realMenuShowsOnceAtThePointer clears it to get the
    // real menu.
    m_actions->SetMenuShower([this](QMenu *, const QPoint &p) { m_menuShownAt << p; });
    // With the menu attached, right clicks select and pop up. clicksThatChangeNothing detaches it
    // for one case.
    m_actions->AttachMenu(true);
    SetMessageBoxHook([this](const TMessageBoxRequest &r) {
        m_boxes << r;
        return QMessageBox::Ok;
    });
}

// The hook is removed so later code shows real boxes again. THostActions is destroyed before the
// editor it was given.
void TestHostActions::cleanup()
{
    SetMessageBoxHook({});
    m_actions.reset();
    m_memo.reset();
}

// The block rectangle is in document coordinates, used here as viewport coordinates while the
// short log does not scroll. 60 px from the left lands past the "[001] " prefix, inside the
// address.
QPoint TestHostActions::PointOnLine(int line) const
{
    const QTextBlock block = m_memo->document()->findBlockByNumber(line);
    const QRectF r = m_memo->document()->documentLayout()->blockBoundingRect(block);
    return QPoint(int(r.left()) + 60, int(r.center().y()));
}

void TestHostActions::Click(int line, Qt::MouseButton button)
{
    // Plain click with no keyboard modifiers.
    QTest::mouseClick(m_memo->viewport(), button, {}, PointOnLine(line));
}

void TestHostActions::menuEntries()
{
    // Expected entries are written as "text|objectName|enabled", with "-" for a separator.
    QMenu *pop = m_actions->pop();
    QCOMPARE(pop->objectName(), QStringLiteral("pop"));
    // The editor's own context menu is suppressed, so right clicks reach only THostActions.
    QCOMPARE(m_memo->contextMenuPolicy(), Qt::PreventContextMenu);
    const QStringList expected{
        "Open in external web browser|Openinexternalwebbrowser1|1",
        "-", "Ping this IP  (CTRL+ENTER)|PingthisIP1|1", "-",
        "Save as HTMX Report|SaveallasHTMLReport1|1", "Save SCAN data|SaveSCANdata1|1", "-",
        "Refresh this IP|RefreshIP1|1", "Wake On Lan|WakeOnLan1|1", "-",
        "Copy to clipboard|CopytoclipboardIPMACHost1|1",
        "Browse Shared Folders|BrowseSharedFolders1|1", "-", "Info|Info1|1"};
    QStringList actual;
    for (QAction *a : pop->actions())
        actual << (a->isSeparator() ? QStringLiteral("-")
                                    : a->text() + "|" + a->objectName() + "|"
                                          + QString::number(a->isEnabled()));
    QCOMPARE(actual, expected);

    // Every item stays enabled after any right click; the save items and
    // Browse Shared Folders hand their requests on.
    QSignalSpy saveReport(m_actions.get(), &THostActions::saveReportRequested);
    QSignalSpy saveData(m_actions.get(), &THostActions::saveScanDataRequested);
    QSignalSpy shares(m_actions.get(), &THostActions::browseSharesRequested);
    // Right clicks on the Home Assistant, HTTP and plain rows, with each of the three actions
    // triggered after each click. That gives three emissions per spy.
    for (int line : {0, 1, 2}) {
        Click(line, Qt::RightButton);
        for (const char *name : {"SaveallasHTMLReport1", "SaveSCANdata1", "BrowseSharedFolders1"}) {
            QVERIFY(pop->findChild<QAction *>(name)->isEnabled());
            pop->findChild<QAction *>(name)->trigger();
        }
    }
    QCOMPARE(saveReport.size(), 3);
    QCOMPARE(saveData.size(), 3);
    QCOMPARE(shares.size(), 3);
}

void TestHostActions::leftClickSelectsRow_data()
{
    QTest::addColumn<bool>("hide");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isHA");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("status");

    // Each row gives the hide flag, the clicked line, and the address, name, Home Assistant flag,
    // MAC and one status line expected afterwards.
    QTest::newRow("Home Assistant") << false << 0 << "192.168.1.1" << "ha.local" << true
                                    << "AA:BB:CC:00:00:01"
                                    << "Selected Home Assistant: ha.local (192.168.1.1) [AA:BB:CC:00:00:01]";
    QTest::newRow("row with CR LF") << false << 1 << "192.168.1.10" << "nas [HTTP]" << false
                                    << "00:11:32:AA:BB:CC"
                                    << "Selected IP: 192.168.1.10 [00:11:32:AA:BB:CC]";
    QTest::newRow("empty MAC") << false << 2 << "192.168.1.20" << "printer" << false << ""
                               << "Selected IP: 192.168.1.20 []";
    QTest::newRow("line k is row k") << false << 4 << "192.168.1.30" << "laptop" << false
                                     << "3C:22:FB:00:00:02"
                                     << "Selected IP: 192.168.1.30 [3C:22:FB:00:00:02]";
    QTest::newRow("hidden row shifts lines") << true << 3 << "192.168.1.30" << "laptop" << false
                                             << "3C:22:FB:00:00:02"
                                             << "Selected IP: 192.168.1.30 [3C:22:FB:00:00:02]";
}

void TestHostActions::leftClickSelectsRow()
{
    QFETCH(bool, hide);
    QFETCH(int, line);
    QFETCH(QString, ip);
    QFETCH(QString, name);
    QFETCH(bool, isHA);
    QFETCH(QString, mac);
    QFETCH(QString, status);

    // Set before the click, so THostActions maps the line to a row while skipping the hidden one.
    m_hide = hide;
    if (hide)
        m_memo->setPlainText(DrawnLog(m_hosts, {3}));
    Click(line);
    QCOMPARE(m_actions->SelectedIP(), ip);
    QCOMPARE(m_actions->SelectedHostName(), name);
    QCOMPARE(m_actions->SelectedIsHA(), isHA);
    QCOMPARE(m_actions->SelectedMAC(), mac);
    // The vendor is compared with the table lookup itself, so an empty MAC and an unknown MAC are
    // covered as well.
    QCOMPARE(m_actions->SelectedVendor(), m_vendors.LookupVendor(mac));
    // Exactly one status line per selecting click.
    QCOMPARE(m_status, QStringList{status});
    // A left click never pops up the menu.
    QVERIFY(m_menuShownAt.isEmpty());
}

// Cases in which a click must leave the selection, the status and the caret as they were.
void TestHostActions::clicksThatChangeNothing_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("attached");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("line"); // -1: below the last line

    const THostList hosts = FixtureHosts();
    const QString plain = DrawnLog(hosts);
    // Without the short last row, so that the nearest line is a complete one.
    const QString completeRows = DrawnLog(hosts, {5});
    QTest::newRow("below the last line") << completeRows << false << true << Qt::LeftButton << -1;
    QTest::newRow("right, below the last line") << completeRows << false << true
                                                << Qt::RightButton << -1;
    QTest::newRow("row with four columns") << plain << false << true << Qt::LeftButton << 5;
    QTest::newRow("line past the rows") << plain + "\n[007] 192.168.1.50     > extra" << false
                                        << true << Qt::LeftButton << 6;
    QTest::newRow("right, no menu attached") << plain << false << false << Qt::RightButton << 0;
    // With hiding on, block 5 is the empty line after the last complete row.
    QTest::newRow("hidden: empty line") << DrawnLog(hosts, {5}) + "\n" << true << true
                                        << Qt::LeftButton << 5;
}

void TestHostActions::clicksThatChangeNothing()
{
    QFETCH(QString, log);
    QFETCH(bool, hide);
    QFETCH(bool, attached);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, line);

    m_memo->setPlainText(log);
    // Selects nas first, so an unchanged selection can be told from no selection.
    Click(1); // select the HTTP host first
    // Drops the status of that setup click, so any status afterwards comes from the case itself.
    m_status.clear();
    m_hide = hide;
    m_actions->AttachMenu(attached);
    // The caret goes to the end, so a right click that moved it would show.
    QTextCursor caret(m_memo->document());
    caret.movePosition(QTextCursor::End);
    m_memo->setTextCursor(caret);
    const int caretAt = m_memo->textCursor().position();

    QPoint at;
    if (line < 0) {
        const QTextBlock last = m_memo->document()->lastBlock();
        const QRectF r = m_memo->document()->documentLayout()->blockBoundingRect(last);
        // Twenty pixels under the last block. The check below keeps the point inside the viewport,
        // so the editor still gets the click.
        at = QPoint(60, int(r.bottom()) + 20);
        QVERIFY(at.y() < m_memo->viewport()->height());
    } else {
        at = PointOnLine(line);
    }
    QTest::mouseClick(m_memo->viewport(), button, {}, at);

    QCOMPARE(m_actions->SelectedIP(), QStringLiteral("192.168.1.10"));
    QCOMPARE(m_actions->SelectedHostName(), QStringLiteral("nas [HTTP]"));
    QCOMPARE(m_actions->SelectedMAC(), QStringLiteral("00:11:32:AA:BB:CC"));
    QVERIFY(m_status.isEmpty());
    QVERIFY(m_menuShownAt.isEmpty());
    // Left presses move the caret natively; the right button only through us.
    if (button == Qt::RightButton)
        QCOMPARE(m_memo->textCursor().position(), caretAt);
}

// A 15-character address is followed directly by the icon, with no blank.
void TestHostActions::addressTouchingTheIconStillFindsItsRow()
{
    m_hosts = {{"10.0.0.1\tfirst\tFalse\t\tFalse", 1},
               {"192.168.100.100\tphone\tFalse\tDA:00:00:00:00:01\tFalse\t", 2},
               {"192.168.100.101\tsecond\tFalse\t\tFalse", 3}};
    m_hide = true;
    m_memo->clear();
    QTextCursor c(m_memo->document());
    c.insertText("[001] 10.0.0.1       ");
    c.insertImage(QImage(16, 16, QImage::Format_ARGB32));
    c.insertText(" first\n[002] 192.168.100.101");
    c.insertImage(QImage(16, 16, QImage::Format_ARGB32));
    c.insertText(" second");
    Click(1);
    QCOMPARE(m_actions->SelectedIP(), QStringLiteral("192.168.100.101"));
}

void TestHostActions::rightClickMovesCaretAndShowsMenu_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("browserItem");
    QTest::newRow("Home Assistant") << 0 << true;
    QTest::newRow("[HTTP]") << 1 << true;
    QTest::newRow("plain host") << 2 << false;
}

void TestHostActions::rightClickMovesCaretAndShowsMenu()
{
    QFETCH(int, line);
    QFETCH(bool, browserItem);

    // A three-character selection at the end. A right click must clear it and put the caret at the
    // start of the clicked block.
    QTextCursor caret(m_memo->document());
    caret.movePosition(QTextCursor::End);
    caret.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, 3);
    m_memo->setTextCursor(caret);

    const QPoint at = PointOnLine(line);
    QTest::mouseClick(m_memo->viewport(), Qt::RightButton, {}, at);

    const QTextCursor now = m_memo->textCursor();
    QVERIFY(!now.hasSelection());
    QCOMPARE(now.position(), m_memo->document()->findBlockByNumber(line).position());
    QCOMPARE(m_actions->SelectedIP(), m_hosts[line].Text().section(u'\t', 0, 0));
    // The first action, the browser item, is enabled only for the Home Assistant and [HTTP] rows.
    QCOMPARE(m_actions->pop()->actions().at(0)->isEnabled(), browserItem);
    // The shower gets the click point mapped from viewport to global coordinates, exactly once.
    QCOMPARE(m_menuShownAt, QList<QPoint>{m_memo->viewport()->mapToGlobal(at)});
    QVERIFY(m_status.isEmpty());
}

void TestHostActions::realMenuShowsOnceAtThePointer()
{
    m_actions->SetMenuShower({});
    // Moving the window makes global and local coordinates differ, so the position check means
    // something.
    m_memo->move(20, 30);
    const QPoint at = PointOnLine(1);
    QTest::mouseClick(m_memo->viewport(), Qt::RightButton, {}, at);
    QMenu *pop = m_actions->pop();
    QVERIFY(pop->isVisible());
    QCOMPARE(pop->pos(), m_memo->viewport()->mapToGlobal(at));
    // Counts visible top-level menus; exactly one must be open.
    int shownMenus = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        shownMenus += qobject_cast<QMenu *>(w) && w->isVisible();
    QCOMPARE(shownMenus, 1);

    // Detaching (a run starts) takes an open menu away.
    m_actions->AttachMenu(false);
    QVERIFY(!pop->isVisible());
}

void TestHostActions::selectionSurvivesClearing()
{
    Click(0);
    m_memo->clear();
    m_hosts.clear();
    // After clearing, the click hits no line, and the earlier selection must stay.
    QTest::mouseClick(m_memo->viewport(), Qt::LeftButton, {}, QPoint(60, 10));
    QCOMPARE(m_actions->SelectedIP(), QStringLiteral("192.168.1.1"));
    QVERIFY(m_actions->SelectedIsHA());
    m_actions->MemoLogDblClick();
    // The remembered Home Assistant host still opens on port 8123.
    QCOMPARE(m_opened, QList<QUrl>{QUrl("http://192.168.1.1:8123/")});
}

void TestHostActions::copyText_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty MAC") << 2 << "printer 192.168.1.20  []   ";
    // The expected text is name, address, bracketed MAC and three blanks. Then come a fresh
    // table's lookup of an empty MAC and a %1 placeholder that copyText fills in.
    QTest::newRow("with vendor") << 1 << "nas [HTTP] 192.168.1.10  [00:11:32:AA:BB:CC]   "
                                             + TMacVendorTable().LookupVendor("") + "%1";
}

void TestHostActions::copyText()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    // Filled here because the data function has no access to m_vendors.
    if (text.contains("%1"))
        text = text.arg(m_vendors.LookupVendor("00:11:32:AA:BB:CC"));
    // The nas vendor must be found, so the filled text differs from an empty-vendor case.
    QVERIFY(!m_vendors.LookupVendor("00:11:32:AA:BB:CC").isEmpty());
    Click(line);
    m_actions->pop()->findChild<QAction *>("CopytoclipboardIPMACHost1")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void TestHostActions::doubleClick_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("url"); // empty: the error box instead
    QTest::newRow("Home Assistant") << 0 << "http://192.168.1.1:8123/";
    QTest::newRow("[HTTP]") << 1 << "http://192.168.1.10/";
    QTest::newRow("plain host") << 2 << "";
}

void TestHostActions::doubleClick()
{
    QFETCH(int, line);
    QFETCH(QString, url);

    // Nothing selected yet: nothing at all.
    m_actions->MemoLogDblClick();
    QVERIFY(m_opened.isEmpty() && m_boxes.isEmpty());

    // A real double click: press and release, then the double-click press.
    Click(line);
    QTest::mouseDClick(m_memo->viewport(), Qt::LeftButton, {}, PointOnLine(line));
    // A plain host gets one critical box and no URL.
    if (url.isEmpty()) {
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].Icon, QMessageBox::Critical);
        QCOMPARE(m_boxes[0].Text, QStringLiteral("Brak znanej usługi HTTP dla tego hosta."));
    } else {
        QCOMPARE(m_opened, QList<QUrl>{QUrl(url)});
        QVERIFY(m_boxes.isEmpty());
    }

    // The menu item uses the same address and is silent for a plain host.
    m_opened.clear();
    m_actions->pop()->findChild<QAction *>("Openinexternalwebbrowser1")->trigger();
    // For the plain host the box count stays at one, so the menu item adds no box.
    QCOMPARE(m_opened, url.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(url)});
    QCOMPARE(m_boxes.size(), url.isEmpty() ? 1 : 0);
}

// The viewer shows the page when it can; "Open in external web browser"
// always goes to the default browser.
void TestHostActions::doubleClickUsesTheViewerWhenItCan()
{
    QList<QUrl> viewed;
    bool viewerReady = true;
    // Returns whether the viewer showed the page. While it answers false, a double click falls
    // back to the URL opener.
    m_actions->SetPageViewer([&](const QUrl &u) {
        if (viewerReady)
            viewed << u;
        return viewerReady;
    });
    Click(0); // Home Assistant
    m_actions->MemoLogDblClick();
    QCOMPARE(viewed, QList<QUrl>{QUrl("http://192.168.1.1:8123/")});
    QVERIFY(m_opened.isEmpty());
    // The menu item bypasses the viewer: viewed stays at one entry.
    m_actions->Openinexternalwebbrowser1Click();
    QCOMPARE(m_opened, QList<QUrl>{QUrl("http://192.168.1.1:8123/")});
    QCOMPARE(viewed.size(), 1);

    m_opened.clear();
    viewerReady = false; // no web view (yet, or at all)
    Click(1);
    m_actions->MemoLogDblClick();
    QCOMPARE(m_opened, QList<QUrl>{QUrl("http://192.168.1.10/")});
    QCOMPARE(viewed.size(), 1);
    QVERIFY(m_boxes.isEmpty());
}

void TestHostActions::ctrlEnterPings()
{
    m_memo->setFocus();
    QTest::keyClick(m_memo.get(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(m_pinged.isEmpty()); // nothing selected yet

    Click(4);
    // Return and keypad Enter without Ctrl must not ping.
    QTest::keyClick(m_memo.get(), Qt::Key_Return);
    QTest::keyClick(m_memo.get(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(m_pinged.isEmpty());
    QTest::keyClick(m_memo.get(), Qt::Key_Return, Qt::ControlModifier);
    // Both Ctrl+Return and Ctrl+keypad Enter ping the selected laptop address.
    QTest::keyClick(m_memo.get(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(m_pinged, QStringList({"192.168.1.30", "192.168.1.30"}));
}

// No browser or no terminal: the user is told what could not be started and
// why, instead of nothing happening.
void TestHostActions::whatCannotStartIsTold()
{
    Click(1); // nas [HTTP]
    // Makes the opener fail with this text as its error.
    m_openFailure = QStringLiteral("Cannot open http://192.168.1.20/: no web browser is installed.");
    m_actions->MemoLogDblClick();
    m_actions->Openinexternalwebbrowser1Click();
    m_openFailure = QStringLiteral("Cannot ping 192.168.1.20 in a console: no terminal program is installed.");
    m_actions->PingInConsole();
    // One box each for the double click, the menu item and the ping.
    QCOMPARE(m_boxes.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_boxes[i].Icon, QMessageBox::Critical);
    QVERIFY(m_boxes[0].Text.contains(QStringLiteral("no web browser")));
    // Both browser paths show the same failure text.
    QCOMPARE(m_boxes[1].Text, m_boxes[0].Text);
    QVERIFY(m_boxes[2].Text.contains(QStringLiteral("no terminal")));
}

void TestHostActions::menuItemsActOnSelection()
{
    QSignalSpy refresh(m_actions.get(), &THostActions::refreshRequested);
    QSignalSpy info(m_actions.get(), &THostActions::infoRequested);
    Click(1, Qt::RightButton);
    QMenu *pop = m_actions->pop();
    pop->findChild<QAction *>("WakeOnLan1")->trigger();
    pop->findChild<QAction *>("PingthisIP1")->trigger();
    pop->findChild<QAction *>("RefreshIP1")->trigger();
    pop->findChild<QAction *>("Info1")->trigger();
    QCOMPARE(m_woken, QStringList{"00:11:32:AA:BB:CC"});
    QCOMPARE(m_pinged, QStringList{"192.168.1.10"});
    QCOMPARE(refresh.size(), 1);
    // The refresh request carries the selected address as its first argument.
    QCOMPARE(refresh.at(0).at(0).toString(), QStringLiteral("192.168.1.10"));
    QCOMPARE(info.size(), 1);
}

// In the window: a host name that looks like markup reaches status panel 1
// as the very characters the network sent.
void TestHostActions::windowStatusShowsNamesAsText()
{
    // The whole window is built with a TZtUDPS over an empty adapter list.
    TForm1 form(nullptr, std::make_unique<TZtUDPS>(TAdapterList{}));
    const QString name = QStringLiteral("<b>ha</b><img src=\"x.png\">");
    // A single Home Assistant row whose name is markup and whose MAC is empty.
    Child<TScanSession>(&form)->ReplaceHostList({THostRow("192.168.1.50\t" + name + "\tTrue\t\tFalse", 1)});
    auto *memo = W<QTextEdit>(&form, "MemoLog");
    memo->setPlainText("[001] 192.168.1.50     > " + name);
    const QTextBlock block = memo->document()->firstBlock();
    const QRectF r = memo->document()->documentLayout()->blockBoundingRect(block);
    // Calls the mouse handler directly, 60 px into the first block, as a left press would.
    Child<THostActions>(&form)->MemoLogMouseDown(Qt::LeftButton, QPoint(60, int(r.center().y())));

    auto *panel = form.findChild<QLabel *>(QStringLiteral("StatusPanel1"));
    QVERIFY(panel);
    QCOMPARE(panel->text(), "Selected Home Assistant: " + name + " (192.168.1.50) []");
    // Plain text format makes the label show the markup characters literally.
    QCOMPARE(panel->textFormat(), Qt::PlainText);
}

QTEST_MAIN(TestHostActions)
#include "tst_host_actions.moc"
