#include "reports/hand_off.h"
#include "reports/one_instance.h"
#include "support/hostile_temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("{5D1B4C2A-7E0F-4B6A-9C3D-2F8E1A6B4C10}");
constexpr const char *kModeVariable = "VV_ONE_INSTANCE_MODE";

// A copy of the program in a process of its own: prints what it became,
// and a running one stays up a while so that others can find it.
int RunCopy()
{
    TZtOneInstance instance;
    instance.SetInstanceName(kName);
    bool shown = false;
    QObject::connect(&instance, &TZtOneInstance::canShow, [&shown] { shown = true; });
    const bool handedOver = instance.Start();
    std::printf("%s\n", handedOver ? "handed-over" : "running");
    std::fflush(stdout);
    if (!handedOver)
        QTest::qWait(2500);
    return 0;
}

QStringList RunCopies(int count, const QStringList &prefix = {})
{
    QList<QProcess *> copies;
    for (int i = 0; i < count; ++i) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kModeVariable), QStringLiteral("copy"));
        p->setProcessEnvironment(env);
        const QString self = QCoreApplication::applicationFilePath();
        if (prefix.isEmpty())
            p->start(self, {});
        else
            p->start(prefix.first(), prefix.mid(1) + QStringList{self});
        copies << p;
    }
    QStringList outcomes;
    for (QProcess *p : copies) {
        p->waitForFinished(10000);
        outcomes << QString::fromLatin1(p->readAllStandardOutput()).trimmed();
        delete p;
    }
    outcomes.sort();
    return outcomes;
}

} // namespace

// One running instance per user.
class TstOneInstance : public QObject {
    Q_OBJECT
private slots:
    void secondCopyAsksTheFirstToShow();
    void otherNameIsNotHandedOver();
    void simultaneousStartsMakeOneInstance();
    void anotherUsersInstanceIsNeverFound();
    void handOffFiles();
    void hostileSharedTempFolderKeepsEverything();
};

void TstOneInstance::secondCopyAsksTheFirstToShow()
{
    TZtOneInstance running;
    running.SetInstanceName(kName);
    QSignalSpy canShow(&running, &TZtOneInstance::canShow);
    QVERIFY(!running.Start());

    // The second copy waits for answers: it runs on a thread of its own
    // while this one keeps answering.
    bool handedOver = false;
    int existed = 0;
    QThread *second = QThread::create([&] {
        TZtOneInstance copy;
        copy.SetInstanceName(kName);
        QObject::connect(&copy, &TZtOneInstance::exist, [&existed] { ++existed; });
        handedOver = copy.Start();
    });
    second->start();
    QVERIFY(QTest::qWaitFor([second] { return second->isFinished(); }, 5000));
    delete second;
    QVERIFY(handedOver);
    QCOMPARE(existed, 1);
    QVERIFY(canShow.wait(2000) || canShow.size() == 1);
    QCOMPARE(canShow.size(), 1);
}

void TstOneInstance::otherNameIsNotHandedOver()
{
    TZtOneInstance running;
    running.SetInstanceName(kName);
    QVERIFY(!running.Start());
    bool handedOver = true;
    QThread *other = QThread::create([&] {
        TZtOneInstance copy;
        copy.SetInstanceName(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        handedOver = copy.Start();
    });
    other->start();
    QVERIFY(QTest::qWaitFor([other] { return other->isFinished(); }, 5000));
    delete other;
    QVERIFY(!handedOver); // its own name: its own instance
}

void TstOneInstance::simultaneousStartsMakeOneInstance()
{
    QCOMPARE(RunCopies(3), (QStringList{"handed-over", "handed-over", "running"}));
}

void TstOneInstance::anotherUsersInstanceIsNeverFound()
{
    if (::getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("needs root and setpriv to start a copy as another user");
    TZtOneInstance running;
    running.SetInstanceName(kName);
    QVERIFY(!running.Start());
    const QString socket = QFileInfo(HandOffPath(THandOffKind::Report)).absolutePath();
    QVERIFY(!(QFileInfo(socket).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)));
    // The same command line and environment, as the user "nobody": it finds
    // nobody's instance, never ours.
    QStringList outcomes;
    QThread *copy = QThread::create([&] {
        outcomes = RunCopies(1, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    });
    copy->start();
    QVERIFY(QTest::qWaitFor([copy] { return copy->isFinished(); }, 15000));
    delete copy;
    QCOMPARE(outcomes, QStringList{"running"});
}

void TstOneInstance::handOffFiles()
{
    const QString path = QStringLiteral("/home/ala/raporty/sieć – biuro.htmx");
    QVERIFY(WriteHandOff(THandOffKind::Report, path));
    QFile written(HandOffPath(THandOffKind::Report));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().startsWith("\xEF\xBB\xBF"));
    written.close();
    QCOMPARE(TakeHandOff(THandOffKind::Report), path);
    QVERIFY(!QFileInfo::exists(HandOffPath(THandOffKind::Report)));
    QCOMPARE(TakeHandOff(THandOffKind::Report), QString());

    // One written by hand, without a mark and with blanks around it.
    QFile plain(HandOffPath(THandOffKind::ScanData));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("  /tmp/biuro.scd \r\n");
    plain.close();
    QCOMPARE(TakeHandOff(THandOffKind::ScanData), QStringLiteral("/tmp/biuro.scd"));
}

// Without a runtime folder, another user took our folder's name in the
// shared temp folder: the single instance and the hand-off still work (in a
// private folder in the user's cache folder).
void TstOneInstance::hostileSharedTempFolderKeepsEverything()
{
    THostileSharedTempFolder hostile;
    QVERIFY(hostile.IsReady());

    QCOMPARE(RunCopies(3), (QStringList{"handed-over", "handed-over", "running"}));
    const QString path = QStringLiteral("/home/ala/biuro.scd");
    QVERIFY(WriteHandOff(THandOffKind::ScanData, path));
    QVERIFY(HandOffPath(THandOffKind::ScanData).startsWith(hostile.Cache()));
    QCOMPARE(TakeHandOff(THandOffKind::ScanData), path);
    QVERIFY(QDir(hostile.Shared()).isEmpty()); // nothing of ours in the other user's folder
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kModeVariable))
        return RunCopy();
    TstOneInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_one_instance.moc"
