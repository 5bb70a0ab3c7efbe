// The first start of the window since the system started, inside the lab
// (scanner 198.18.0.10): the whole /24 is probed before the controls come
// back, and afterwards the kernel knows every lab host's MAC.
#include "app/ui/main_window.h"
#include "widgets/message_boxes.h"
#include "widgets/zt_gauge.h"
#include "net/restart_check.h"
#include "scan/ui/arp_refresh_controller.h"
#include "support/adapter_list.h"
#include "support/find_widget.h"
#include "support/lab_hosts.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

std::unique_ptr<TZtUDPS> LabInterface()
{
    return FixedInterfaces({Adapter(QStringLiteral("lab0"), QStringLiteral("198.18.0.10"), QStringLiteral("255.255.255.0"),
                                    QStringLiteral("198.18.0.1"), "020000000010")});
}

} // namespace

class LabArpRefresh : public QObject {
    Q_OBJECT
private slots:
    void firstStartAfterRestart();
};

void LabArpRefresh::firstStartAfterRestart()
{
    // A machine that has just started: an empty neighbour table, and no
    // uptime stored for this user (main gives the test a settings folder of its own).
    QVERIFY(FlushNeighbourTable());
    QVERIFY(IsFirstStartAfterRestart());
    QList<TMessageBoxRequest> boxes;
    SetMessageBoxHook([&boxes](const TMessageBoxRequest &r) {
        boxes << r;
        return QMessageBox::Ok;
    });

    TForm1 form(nullptr, LabInterface());
    form.show();
    auto *refresh = Child<TArpRefreshController>(&form);
    auto *pbar = W<TZtGauge>(&form, "pbar");
    auto *label = W<QLabel>(&form, "lbProgress");
    auto *log = W<QTextEdit>(&form, "MemoLog");
    auto *scan = W<QPushButton>(&form, "btnSCAN");

    // This start's uptime is stored at once; the refresh runs.
    QVERIFY(!IsFirstStartAfterRestart());
    QVERIFY(refresh->RebootRefreshMode);
    QVERIFY(Child<TScanSession>(&form)->ArpRefreshRunning());
    QCOMPARE(Child<TScanSession>(&form)->ResultsExpected(), 254);
    QCOMPARE(Child<TScanSession>(&form)->ScanBaseIP(), QStringLiteral("198.18.0."));
    QCOMPARE(label->text(), QStringLiteral("ARP refresh..."));
    QCOMPARE(pbar->maximum(), 254);
    QCOMPARE(pbar->barColor(), QColor(0x00, 0xFF, 0x00));
    QCOMPARE(pbar->backColor(), QColor(0xFF, 0xFF, 0xFF));
    QVERIFY(pbar->borderVisible());
    QVERIFY(log->toPlainText().startsWith(QStringLiteral(" ARP cache update process.\n")));
    for (const char *name : {"btnSCAN", "btnIpHelp", "cbxClearScanDataOnStart", "cbxShowMACs", "cbNetInterface",
                             "cbxExtendedScan1", "btnOpenScanData"})
        QVERIFY2(!W<QWidget>(&form, name)->isEnabled(), name);
    QVERIFY(QApplication::overrideCursor());
    // The window refuses to close meanwhile.
    form.close();
    QVERIFY(form.isVisible());
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].Text, QStringLiteral("Wait! scanning in progress!"));

    QVERIFY(QTest::qWaitFor([&] { return label->text() == QLatin1String("ARP cache updated"); }, 60000));
    QVERIFY(!refresh->RebootRefreshMode);
    QVERIFY(!Child<TScanSession>(&form)->ScanInProgress());
    QCOMPARE(Child<TScanSession>(&form)->ResultsReceived(), 254);
    QCOMPARE(log->toPlainText(), QStringLiteral("\n ARP cache OK\n"));
    QCOMPARE(pbar->progress(), 0);
    QCOMPARE(pbar->barColor(), QColor(0xFF, 0x00, 0x80));
    QCOMPARE(pbar->backColor(), QColor(0xE6, 0xE6, 0xF2));
    QVERIFY(!pbar->borderVisible());
    QVERIFY(!scan->isEnabled());
    // Nothing of the refresh entered the host table.
    QVERIFY(Child<TScanSession>(&form)->HostList().isEmpty());

    // A second later the controls are back, with the welcome text.
    QVERIFY(refresh->Timer2->isActive());
    QCOMPARE(refresh->Timer2->interval(), 1000);
    QVERIFY(QTest::qWaitFor([&] { return scan->isEnabled(); }, 3000));
    for (const char *name : {"btnIpHelp", "cbxClearScanDataOnStart", "cbxShowMACs", "cbNetInterface",
                             "cbxExtendedScan1", "btnOpenScanData", "Image2"})
        QVERIFY2(W<QWidget>(&form, name)->isEnabled() && W<QWidget>(&form, name)->isVisible(), name);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(log->toPlainText().contains(QStringLiteral("Program automatycznie wykrywa interfejsy")));
    QCOMPARE(form.focusWidget(), scan);

    // The kernel's neighbour table now holds every lab host.
    const QString table = NeighbourTable();
    for (const TLabHost &h : LabHosts())
        QVERIFY2(NeighbourMac(table, h.Ip()) == h.Mac(), qPrintable(h.Ip() + QStringLiteral(" in:\n") + table));

    // The next start is no first one.
    TForm1 second(nullptr, LabInterface());
    QVERIFY(!Child<TArpRefreshController>(&second)->RebootRefreshMode);
    QVERIFY(W<QPushButton>(&second, "btnSCAN")->isEnabled());
    SetMessageBoxHook({});
}

int main(int argc, char *argv[])
{
    // Set before the application object exists: the settings' folder is
    // taken once. Nothing is stored there yet.
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    LabArpRefresh test;
    return QTest::qExec(&test, argc, argv);
}

#include "lab_arp_refresh.moc"
