// A whole /24 scanned from the window, inside the lab (scanner 198.18.0.10).
#include "app/ui/main_window.h"
#include "widgets/zt_gauge.h"
#include "scan/ui/log_controller.h"
#include "memory/ui/memory_controller.h"
#include "support/find_widget.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

class LabMainWindow : public QObject {
    Q_OBJECT
private slots:
    void turboAutoScan();
};

void LabMainWindow::turboAutoScan()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    W<QComboBox>(&form, "cbNetInterface")->setEditText(QStringLiteral("198.18.0.10"));
    QCOMPARE(Child<TScanSession>(&form)->SelectedLocalIP(), QStringLiteral("198.18.0.10"));
    W<QRadioButton>(&form, "rbTurboSpeed")->click();
    W<QLineEdit>(&form, "edIP")->clear();

    // A timer that must keep ticking while the run goes on.
    QElapsedTimer clock;
    qint64 last = 0, longestGap = 0;
    QTimer heartbeat;
    heartbeat.setInterval(20);
    connect(&heartbeat, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        longestGap = qMax(longestGap, now - last);
        last = now;
    });
    QSignalSpy done(Child<TScanSession>(&form), &TScanSession::completed);
    TDeviceMemoryController *memory = Child<TDeviceMemoryController>(&form);
    QSignalSpy marked(memory, &TDeviceMemoryController::marksShown);
    heartbeat.start();
    clock.start();
    W<QPushButton>(&form, "btnSCAN")->click();
    QCOMPARE(Child<TScanSession>(&form)->ResultsExpected(), 254);
    QVERIFY(done.wait(60000));
    // The final drawing runs on completion, and again with the device
    // memory's marks: the clock keeps watching both.
    if (memory->Enabled())
        QVERIFY(marked.count() > 0 || marked.wait(10000));
    QTest::qWait(100);
    const qint64 runMs = clock.elapsed();
    heartbeat.stop();
    qInfo("run %lld ms, longest UI gap %lld ms", runMs, longestGap);

    QCOMPARE(W<TZtGauge>(&form, "pbar")->maximum(), 254);
    QCOMPARE(W<TZtGauge>(&form, "pbar")->progress(), 254);
    const QString label = W<QLabel>(&form, "lbProgress")->text();
    QVERIFY2(label.startsWith(QStringLiteral("100%   (254/254)   0:00:")), qPrintable(label));
    QVERIFY(W<QPushButton>(&form, "btnSCAN")->isEnabled());
    QVERIFY(Child<TLogController>(&form)->LogMenuAttached());
    QVERIFY(!QApplication::overrideCursor());
    const QString log = W<QTextEdit>(&form, "MemoLog")->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("[HTTP]")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("198.18.0.20")), qPrintable(log));
    // One block per host line, numbered from 1.
    QTextDocument *doc = W<QTextEdit>(&form, "MemoLog")->document();
    // The device memory's line of devices not seen this time may close it.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.userState() == TDeviceMemoryController::NotSeenLineState && !b.next().isValid())
            continue;
        QCOMPARE(b.text().left(6), QStringLiteral("[%1] ").arg(b.blockNumber() + 1, 3, 10, QLatin1Char('0')));
    }
    QVERIFY(doc->blockCount() >= 5);
    QVERIFY2(longestGap < 300, qPrintable(QStringLiteral("UI stalled for %1 ms").arg(longestGap)));
}

QTEST_MAIN(LabMainWindow)
#include "lab_main_window.moc"
