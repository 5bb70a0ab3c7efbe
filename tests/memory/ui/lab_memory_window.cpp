// The device memory of the window, inside the lab (scanner 198.18.0.10):
// the first scan marks every host NEW, the second none; the window and a
// console scan at the same time into one store (--db) are both recorded,
// and no "database is locked" reaches the user.
#include "app/ui/main_window.h"
#include "widgets/message_boxes.h"
#include "memory/device_store.h"
#include "memory/memory_settings.h"
#include "memory/run_recording.h"
#include "memory/ui/memory_controller.h"
#include "platform/settings_store.h"
#include "support/find_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {

const QStringList kHosts{QStringLiteral("198.18.0.7"), QStringLiteral("198.18.0.20"), QStringLiteral("198.18.0.30"),
                         QStringLiteral("198.18.0.40")};

// The host lines of the log by address.
QHash<QString, QString> HostLines(const QTextEdit *log)
{
    QHash<QString, QString> out;
    for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text().remove(QChar::ObjectReplacementCharacter);
        if (text.startsWith(u'['))
            out.insert(text.mid(6, 15).trimmed(), text);
    }
    return out;
}

} // namespace

class LabMemoryWindow : public QObject {
    Q_OBJECT
private:
    QList<TMessageBoxRequest> m_boxes;

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("vv_lab_memory_window"));
        SetMessageBoxHook([this](const TMessageBoxRequest &r) {
            m_boxes << r;
            return QMessageBox::Ok;
        });
    }
    void cleanupTestCase()
    {
        SetMessageBoxHook({});
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, TSettingsStore::StoreName());
        raw.clear();
    }

    void newThenKnownAndTwoWriters()
    {
        const QString console = qEnvironmentVariable("VV_BINARY_DIR") + QStringLiteral("/src/dovevezover");
        if (!QFileInfo(console).isExecutable())
            QSKIP("dovevezover is not built (VV_BINARY_DIR)");
        // The neighbour table holds the hosts' MACs, as after any earlier
        // scan: the window's runs name every device by its MAC.
        QCOMPARE(QProcess::execute(console, {QStringLiteral("--scan"), kHosts.join(u','), QStringLiteral("--preset"),
                                             QStringLiteral("turbo"), QStringLiteral("--no-upnp"),
                                             QStringLiteral("--no-memory")}),
                 0);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("memory/devices.sqlite"));
        TSettingsStore().SaveText(QString::fromLatin1(kDevicesFileSetting), file);
        TSettingsStore().SaveBool(QString::fromLatin1(kRememberDevicesSetting), true);

        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        W<QComboBox>(&form, "cbNetInterface")->setEditText(QStringLiteral("198.18.0.10"));
        QCOMPARE(Child<TScanSession>(&form)->SelectedLocalIP(), QStringLiteral("198.18.0.10"));
        W<QRadioButton>(&form, "rbTurboSpeed")->click();
        W<QCheckBox>(&form, "cbxDisableUPnP")->setChecked(true);
        W<QLineEdit>(&form, "edIP")->setText(kHosts.join(u','));
        auto *memory = Child<TDeviceMemoryController>(&form);
        auto *log = W<QTextEdit>(&form, "MemoLog");

        // First scan: every host is new. Second: none is.
        for (const bool first : {true, false}) {
            QSignalSpy shown(memory, &TDeviceMemoryController::marksShown);
            W<QPushButton>(&form, "btnSCAN")->click();
            QVERIFY(shown.wait(60000));
            const QHash<QString, QString> lines = HostLines(log);
            for (const QString &ip : kHosts) {
                const QString line = lines.value(ip);
                QVERIFY2(!line.isEmpty(), qPrintable(ip));
                QVERIFY2(line.contains(QStringLiteral("   NEW")) == first, qPrintable(line));
            }
            QVERIFY(!log->toPlainText().contains(QStringLiteral("Not seen")));
        }

        // The window and the console at the same time, one store.
        QProcess scan;
        scan.start(console, {QStringLiteral("--scan"), kHosts.join(u','), QStringLiteral("--preset"),
                             QStringLiteral("turbo"), QStringLiteral("--no-upnp"), QStringLiteral("--db"), file});
        QVERIFY(scan.waitForStarted(10000));
        QSignalSpy shown(memory, &TDeviceMemoryController::marksShown);
        W<QPushButton>(&form, "btnSCAN")->click();
        QVERIFY(shown.wait(60000));
        QVERIFY(scan.waitForFinished(60000));
        const QString err = QString::fromUtf8(scan.readAllStandardError());
        QCOMPARE(scan.exitCode(), 0);
        QVERIFY2(!err.contains(QStringLiteral("locked"), Qt::CaseInsensitive), qPrintable(err));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).Text));

        // Four runs in the store, each of which saw every host.
        TDeviceStore store;
        QString error;
        QVERIFY2(store.Open(file, &error), qPrintable(error));
        TDeviceHistory history;
        QVERIFY2(store.Devices(NetworkKeyOf(*Child<TScanSession>(&form)), history, &error), qPrintable(error));
        QCOMPARE(history.Runs.size(), 4);
        int found = 0;
        for (const TKnownDevice &d : history.Devices) {
            if (!kHosts.contains(d.LastAddress))
                continue;
            ++found;
            QCOMPARE(d.RunsSeen, 4);
        }
        QCOMPARE(found, kHosts.size());
    }
};

QTEST_MAIN(LabMemoryWindow)
#include "lab_memory_window.moc"
