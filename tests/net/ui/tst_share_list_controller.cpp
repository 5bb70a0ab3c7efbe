// "Browse Shared Folders" from the log, over a fixed listing attempt.
#include "widgets/message_boxes.h"
#include "net/ui/share_list_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Short timings keep these tests quick. closingDuringAListing passes its own.
const TShareTiming kQuick {300, 20, 30, 3};

} // namespace

class TstShareListController : public QObject {
    Q_OBJECT
private:
    QList<TMessageBoxRequest> m_boxes;
    // The address the controller reads through its callback at each click. Tests change it between
    // clicks.
    QString m_selected;

private slots:
    void initTestCase()
    {
        SetMessageBoxHook([this](const TMessageBoxRequest &r) {
            m_boxes << r;
            return QMessageBox::Ok;
        });
    }
    void cleanupTestCase()
    {
        SetMessageBoxHook({});
        // Waits up to 5 s for listing attempts still running, such as the sleeping one in
        // closingDuringAListing, so they end before the process does.
        QVERIFY(WaitForShareAttempts(5000));
    }
    // Each test counts only its own boxes.
    void init() { m_boxes.clear(); }

    void listsAtTheEndOfTheLog()
    {
        QTextEdit log;
        log.setPlainText(QStringLiteral("[001] 192.0.2.7      FILESRV"));
        m_selected = QStringLiteral("192.0.2.7");
        // The controller gets the log to append to and a callback for the selected address.
        TShareListController c(&log, [this] { return m_selected; });
        c.SetAttempt(
            [](const QString &, QList<TSmbShare> &out) {
                // A fake listing: C$ is left out of the log, the disk share gets a folder sign and
                // the printer a printer sign.
                out = {{QStringLiteral("C$"), TSmbShareKind::Disk},
                       {QStringLiteral("<b>Public</b>"), TSmbShareKind::Disk},
                       {QStringLiteral("hp"), TSmbShareKind::Printer}};
                return true;
            },
            kQuick);
        c.BrowseSharedFolders1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!c.Running(), 5000);
        // Four blocks: the original line, the heading and two shares. Waiting for the count lets
        // the appended lines arrive.
        QTRY_COMPARE_WITH_TIMEOUT(log.document()->blockCount(), 4, 5000);
        QCOMPARE(log.toPlainText(), QString::fromUtf8("[001] 192.0.2.7      FILESRV\n--- Shares found: ---\n"
                                                      "🗂️ <b>Public</b>\n🖨️ hp"));
        // Shown as the text it is, not as markup.
        QVERIFY(log.toHtml().contains(QStringLiteral("&lt;b&gt;Public&lt;/b&gt;")));
        QVERIFY(m_boxes.isEmpty());
    }

    void refusals()
    {
        QTextEdit log;
        m_selected.clear();
        TShareListController c(&log, [this] { return m_selected; });
        // The flag is shared so the attempt, running on another thread, holds it for as long as it
        // runs, even past this test.
        auto release = std::make_shared<std::atomic<bool>>(false);
        c.SetAttempt(
            [release](const QString &, QList<TSmbShare> &) {
                while (!release->load())
                    QThread::msleep(10);
                return false;
            },
            kQuick);
        c.BrowseSharedFolders1Click();
        // An empty selection is refused with a box before any attempt starts.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].Text, QStringLiteral("No IP selected!"));
        QVERIFY(!c.Running());

        m_selected = QStringLiteral("192.0.2.8");
        c.BrowseSharedFolders1Click();
        // The attempt now blocks on the flag, so the controller stays running.
        QVERIFY(c.Running());
        // A second click while one listing runs is refused.
        c.BrowseSharedFolders1Click();
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].Text, QStringLiteral("Another BrowseShares is already running!"));
        release->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(!c.Running(), 5000);
        // A failed attempt writes the no-shares line once it ends.
        QTRY_VERIFY_WITH_TIMEOUT(log.toPlainText().contains("--- No shares available or access denied ---"), 5000);
    }

    void closingDuringAListing()
    {
        QTextEdit log;
        log.setPlainText(QStringLiteral("results"));
        m_selected = QStringLiteral("192.0.2.9");
        TShareListController c(&log, [this] { return m_selected; });
        c.SetAttempt(
            [](const QString &, QList<TSmbShare> &) {
                // Sleeps longer than the stop should take, so the timing below shows the stop did
                // not wait for it.
                QThread::msleep(1000);
                return false;
            },
            {2000, 100, 300, 3});
        c.BrowseSharedFolders1Click();
        // Gives the listing time to start before the stop.
        QTest::qWait(150);
        QElapsedTimer t;
        t.start();
        c.StopForClose(2000);
        // The listing ended on the stop request, well inside the 2 s.
        QVERIFY(!c.Running());
        QVERIFY2(t.elapsed() < 1900, qPrintable(QString::number(t.elapsed())));
        // Lets any late output arrive, so the comparison shows the stopped listing wrote nothing
        // to the log.
        QTest::qWait(100);
        QCOMPARE(log.toPlainText(), QStringLiteral("results"));
        QVERIFY(m_boxes.isEmpty());
    }
};

QTEST_MAIN(TstShareListController)
#include "tst_share_list_controller.moc"
