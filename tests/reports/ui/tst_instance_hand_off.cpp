// One running window per user: a second start hands its file over to the
// running instance and ends; the running one shows it and comes to the front.
#include "app/ui/main_window.h"
#include "widgets/message_boxes.h"
#include "base/text_file.h"
#include "reports/hand_off.h"
#include "reports/one_instance.h"
#include "reports/scan_data_file.h"
#include "reports/ui/instance_hand_off.h"
#include "reports/ui/report_viewer.h"
#include "scan/scan_session.h"
#include "support/fifo_guard.h"
#include "support/file_and_rows.h"
#include "support/find_widget.h"
#include "support/loopback_interface.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QStringList kRows{
    "198.18.0.1\tgateway [HTTP]\tFalse\tE8:9C:25:00:00:01\tFalse\t",
    "198.18.0.20\tnas\tFalse\t00:11:32:00:00:20\tFalse\t",
};

} // namespace

class TstInstanceHandOff : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startupFileKinds_data();
    void startupFileKinds();
    void staleHandOffIsPickedUpAtStart_data();
    void staleHandOffIsPickedUpAtStart();
    void unreadableHandOffChangesNothing_data();
    void unreadableHandOffChangesNothing();
    void scanDataDuringRunAsksBeforeReplacing_data();
    void scanDataDuringRunAsksBeforeReplacing();
    void secondStartHandsOverAndEnds_data();
    void secondStartHandsOverAndEnds();

private:
    // The report and scan data files the cases hand over.
    QString File(const QString &kind) const
    {
        return kind == QLatin1String("report") ? m_report : kind == QLatin1String("scan data") ? m_scanData
                                                                                                : QString();
    }
    // What the running window shows of the handed-over file.
    bool Shows(TForm1 &form, const QString &kind) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_report;
    QString m_scanData;
    QByteArray m_path;
    QList<TMessageBoxRequest> m_boxes;
    QMessageBox::StandardButton m_answer = QMessageBox::No;
};

void TstInstanceHandOff::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("vv_tst_instance_hand_off"));
    // Every box would wait for a click; questions get m_answer.
    SetMessageBoxHook([this](const TMessageBoxRequest &r) {
        m_boxes << r;
        return r.Icon == QMessageBox::Question ? m_answer : QMessageBox::Ok;
    });
}

void TstInstanceHandOff::init()
{
    m_boxes.clear();
    m_answer = QMessageBox::No;
    m_dir = std::make_unique<QTemporaryDir>();
    // Names a desktop may well hand over: blanks and letters beyond ASCII.
    m_report = m_dir->filePath(QStringLiteral("raport sieć.htmx"));
    m_scanData = m_dir->filePath(QStringLiteral("biuro ŁÓDŹ.SCD"));
    QVERIFY(WriteTextLines(m_report, {QStringLiteral("<html><body>lab</body></html>")}, TTextEncoding::Utf8Bom));
    THostList rows;
    for (const QString &r : kRows)
        rows << THostRow(r, IpToHostKey(r.section(u'\t', 0, 0)));
    QVERIFY(SaveScanData(m_scanData, rows));
    // The desktop's opener is a stand-in: reports that go to the default
    // browser open nothing.
    m_path = qgetenv("PATH");
    QFile opener(m_dir->filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexit 0\n");
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(m_dir->path()) + ":/usr/bin:/bin");
    // A report handed over starts the viewer; without the web engine's
    // helper program it cannot, and the report goes to the stand-in.
    qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(m_dir->filePath(QStringLiteral("missing"))));
}

void TstInstanceHandOff::cleanup()
{
    QFile::remove(HandOffPath(THandOffKind::Report));
    QFile::remove(HandOffPath(THandOffKind::ScanData));
    qputenv("PATH", m_path);
    qunsetenv("QTWEBENGINEPROCESS_PATH");
}

bool TstInstanceHandOff::Shows(TForm1 &form, const QString &kind) const
{
    if (kind == QLatin1String("report"))
        return Child<TReportViewer>(&form)->CurrentReportPath() == m_report;
    return Texts(Child<TScanSession>(&form)->HostList()) == kRows
        && W<QTextEdit>(&form, "MemoLog")->toPlainText().contains(QStringLiteral("198.18.0.20"))
        && W<QTabWidget>(&form, "PageControl")->currentWidget() == W<QWidget>(&form, "tbScaner");
}

void TstInstanceHandOff::startupFileKinds_data()
{
    QTest::addColumn<QStringList>("tail"); // the parameters after the program
    QTest::addColumn<int>("kind");         // -1 none, else THandOffKind
    const QString dir = QDir::tempPath();
    QTest::newRow("no parameter") << QStringList{} << -1;
    QTest::newRow("report") << QStringList{"R"} << int(THandOffKind::Report);
    QTest::newRow("scan data") << QStringList{"S"} << int(THandOffKind::ScanData);
    QTest::newRow("two parameters") << QStringList{"R", "S"} << -1;
    QTest::newRow("missing file") << QStringList{"/nonexistent/x.htmx"} << -1;
    QTest::newRow("a folder") << QStringList{dir} << -1;
    // Relative to this copy's working folder (r, s: the files' bare names).
    QTest::newRow("relative report") << QStringList{"r"} << int(THandOffKind::Report);
    QTest::newRow("relative scan data") << QStringList{"s"} << int(THandOffKind::ScanData);
}

void TstInstanceHandOff::startupFileKinds()
{
    QFETCH(QStringList, tail);
    QFETCH(int, kind);
    const QString cwd = QDir::currentPath();
    const auto back = qScopeGuard([&cwd] { QDir::setCurrent(cwd); });
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QStringList args{QStringLiteral("dovevezover")};
    for (const QString &t : tail)
        args << (t == QLatin1String("R")   ? m_report
                     : t == QLatin1String("S") ? m_scanData
                     : t == QLatin1String("r") ? QFileInfo(m_report).fileName()
                     : t == QLatin1String("s") ? QFileInfo(m_scanData).fileName()
                                               : t);
    const std::optional<THandOffKind> got = StartupFileKind(args);
    QCOMPARE(got ? int(*got) : -1, kind);
    QCOMPARE(HandOffStartupFile(args), kind >= 0);
    // The running instance gets the absolute path whatever its own folder.
    QVERIFY(QDir::setCurrent(QDir::rootPath()));
    if (kind >= 0)
        QCOMPARE(TakeHandOff(THandOffKind(kind)), kind == int(THandOffKind::Report) ? m_report : m_scanData);
}

void TstInstanceHandOff::staleHandOffIsPickedUpAtStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("report") << QStringLiteral("report");
    QTest::newRow("scan data") << QStringLiteral("scan data");
}

void TstInstanceHandOff::staleHandOffIsPickedUpAtStart()
{
    QFETCH(QString, kind);
    // Left behind by a copy whose running instance ended meanwhile.
    const THandOffKind handOff = kind == QLatin1String("report") ? THandOffKind::Report : THandOffKind::ScanData;
    QVERIFY(WriteHandOff(handOff, File(kind)));
    TForm1 form(nullptr, LoopbackInterface());
    auto *timer = W<QTimer>(&form, "tmrMonitorHtmxScd");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 500);
    // The first tick (half a second after the start) shows it.
    QVERIFY(QTest::qWaitFor([&] { return Shows(form, kind); }, 3000));
    QVERIFY(!QFileInfo::exists(HandOffPath(handOff)));
    QVERIFY(m_boxes.isEmpty()); // nothing of a run to lose: no question
}

void TstInstanceHandOff::unreadableHandOffChangesNothing_data()
{
    QTest::addColumn<QString>("name"); // of both files handed over
    QTest::newRow("missing") << QStringLiteral("gone");
    // A FIFO without a writer: the window's thread must not wait in open().
    QTest::newRow("FIFO") << QStringLiteral("fifo");
}

void TstInstanceHandOff::unreadableHandOffChangesNothing()
{
    QFETCH(QString, name);
    TForm1 form(nullptr, LoopbackInterface());
    const QString report = m_dir->filePath(name + QStringLiteral(".htmx"));
    const QString data = m_dir->filePath(name + QStringLiteral(".scd"));
    std::unique_ptr<TFifoGuard> fifos[2];
    if (name == QLatin1String("fifo")) {
        fifos[0] = std::make_unique<TFifoGuard>(report);
        fifos[1] = std::make_unique<TFifoGuard>(data);
        QVERIFY(fifos[0]->Made() && fifos[1]->Made());
    }
    QVERIFY(WriteHandOff(THandOffKind::Report, report));
    QVERIFY(WriteHandOff(THandOffKind::ScanData, data));
    QVERIFY(QTest::qWaitFor([] {
        return !QFileInfo::exists(HandOffPath(THandOffKind::Report))
            && !QFileInfo::exists(HandOffPath(THandOffKind::ScanData));
    }, 3000));
    for (const auto &fifo : fifos)
        QVERIFY(!fifo || !fifo->Unblocked());
    QVERIFY(Child<TScanSession>(&form)->HostList().isEmpty());
    QVERIFY(Child<TReportViewer>(&form)->CurrentReportPath().isEmpty());
    QVERIFY(!form.isMinimized());
}

void TstInstanceHandOff::scanDataDuringRunAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("kept") << int(QMessageBox::No);
    QTest::newRow("replaced") << int(QMessageBox::Yes);
}

// A file double-clicked while a run goes on does not silently replace the
// run's results, which nobody has seen or saved yet, once it ends.
void TstInstanceHandOff::scanDataDuringRunAsksBeforeReplacing()
{
    QFETCH(int, answer);
    m_answer = QMessageBox::StandardButton(answer);
    TForm1 form(nullptr, LoopbackInterface());
    QSignalSpy done(Child<TScanSession>(&form), &TScanSession::completed);
    W<QLineEdit>(&form, "edIP")->setText(QStringLiteral("127.0.0.1"));
    W<QPushButton>(&form, "btnSCAN")->click();
    QVERIFY(Child<TScanSession>(&form)->ScanInProgress());
    QVERIFY(WriteHandOff(THandOffKind::ScanData, m_scanData));
    QVERIFY(done.wait(20000));
    QVERIFY(QTest::qWaitFor([] { return !QFileInfo::exists(HandOffPath(THandOffKind::ScanData)); }, 3000));
    QTest::qWait(100);

    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].Icon, QMessageBox::Question);
    QVERIFY2(m_boxes[0].Text.contains(m_scanData), qPrintable(m_boxes[0].Text));
    if (answer == QMessageBox::Yes) {
        QVERIFY(Shows(form, QStringLiteral("scan data")));
    } else {
        QCOMPARE(Child<TScanSession>(&form)->HostList().size(), 1);
        QCOMPARE(Child<TScanSession>(&form)->HostList().at(0).IP(), QStringLiteral("127.0.0.1"));
    }
    // Asked once: later ticks leave it at that.
    QTest::qWait(700);
    QCOMPARE(m_boxes.size(), 1);
}

void TstInstanceHandOff::secondStartHandsOverAndEnds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("report") << QStringLiteral("report");
    QTest::newRow("scan data") << QStringLiteral("scan data");
    QTest::newRow("nothing") << QString();
}

void TstInstanceHandOff::secondStartHandsOverAndEnds()
{
    QFETCH(QString, kind);
    const QString program = qEnvironmentVariable("VV_BINARY_DIR") + QStringLiteral("/src/dovevezover");
    if (!QFileInfo(program).isExecutable())
        QSKIP("the program is not built (VV_BINARY_DIR)");

    // The running instance, as the program entry makes it.
    TZtOneInstance instance;
    QVERIFY(!HandOverToRunningInstance(instance, {QStringLiteral("dovevezover")}));
    TForm1 form(nullptr, LoopbackInterface());
    form.AttachOneInstance(&instance);
    form.showMinimized();
    // The report handed over starts the real viewer.
    qunsetenv("QTWEBENGINEPROCESS_PATH");

    // The second start, as the desktop makes it for a double-clicked file.
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    second.start(program, kind.isEmpty() ? QStringList{} : QStringList{File(kind)});
    QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
    const qint64 ms = clock.elapsed();
    qInfo("the second start ended after %lld ms", ms);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // Within a second, as a user sees it; a sanitizer build runs every
    // step several times slower.
    const qint64 bound = qEnvironmentVariableIsSet("ASAN_OPTIONS") ? 5000 : 1000;
    QVERIFY2(ms < bound, qPrintable(QStringLiteral("the second start took %1 ms").arg(ms)));

    if (kind.isEmpty()) {
        // Asked to show itself: restored, whatever it was before.
        QVERIFY(QTest::qWaitFor([&] { return form.isVisible() && !form.isMinimized(); }, 2000));
        QTest::qWait(700); // a tick: nothing was handed over
        QVERIFY(Child<TScanSession>(&form)->HostList().isEmpty());
        QVERIFY(Child<TReportViewer>(&form)->CurrentReportPath().isEmpty());
    } else {
        QVERIFY(QTest::qWaitFor([&] { return Shows(form, kind); }, 3000));
    }
    if (kind == QLatin1String("report") && TReportViewer::Built()) {
        auto *viewer = Child<TReportViewer>(&form);
        QVERIFY(QTest::qWaitFor([&] { return viewer->Window() && viewer->Window()->isVisible(); }, 30000));
        QVERIFY(viewer->EdgeBrowserCreated());
    }
}

int main(int argc, char **argv)
{
    TReportViewer::PrepareProcess();
    QApplication app(argc, argv);
    TstInstanceHandOff test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_instance_hand_off.moc"
