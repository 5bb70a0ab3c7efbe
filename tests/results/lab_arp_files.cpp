// Two runs of the same user share the private temporary folder and its ARP
// files; each must work with the table it wrote itself. Inside the lab this
// process sees the lab's ARP table; a second process, in a network
// namespace of its own with nothing in its table, keeps rewriting the same
// files meanwhile.
#include "results/arp_harvest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

namespace {

constexpr const char *kWriterVariable = "VV_ARP_WRITER_ROUNDS";

// The other run: snapshots and harvests of an empty table, as fast as it can.
int RunWriter(int rounds)
{
    QStringList snapshot;
    for (int i = 0; i < rounds; ++i) {
        TakeArpSnapshot(snapshot);
        THostList list;
        HarvestArpHosts(list, QStringLiteral("198.18.0.10"));
    }
    return 0;
}

} // namespace

class LabArpFiles : public QObject {
    Q_OBJECT
private slots:
    void eachRunReadsWhatItWrote();
};

void LabArpFiles::eachRunReadsWhatItWrote()
{
    // Two lab hosts in this namespace's ARP table, held there for the test
    // so the kernel's own ageing of entries plays no part.
    const QList<QStringList> entries{{"198.18.0.1", "e8:9c:25:00:00:01"}, {"198.18.0.20", "00:11:32:00:00:20"}};
    for (const QStringList &e : entries)
        QCOMPARE(QProcess::execute(QStringLiteral("ip"), {"neigh", "replace", e[0], "lladdr", e[1], "nud",
                                                          "permanent", "dev", "lab0"}),
                 0);
    auto restore = qScopeGuard([&entries] {
        for (const QStringList &e : entries)
            QProcess::execute(QStringLiteral("ip"), {"neigh", "del", e[0], "dev", "lab0"});
    });

    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kWriterVariable), QStringLiteral("3000"));
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("--"),
                                            QCoreApplication::applicationFilePath()});
    QVERIFY(other.waitForStarted(5000));

    int foreign = 0;
    int harvestMissed = 0;
    for (int i = 0; i < 300 && other.state() == QProcess::Running; ++i) {
        QStringList snapshot;
        QVERIFY(TakeArpSnapshot(snapshot));
        if (!snapshot.join(u'\n').contains(QStringLiteral("198.18.0.1 ")))
            ++foreign;
        THostList list;
        HarvestArpHosts(list, QStringLiteral("198.18.0.10"));
        if (list.size() < 2)
            ++harvestMissed;
    }
    other.kill();
    other.waitForFinished(5000);
    QCOMPARE(foreign, 0);
    QCOMPARE(harvestMissed, 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kWriterVariable))
        return RunWriter(qEnvironmentVariableIntValue(kWriterVariable));
    LabArpFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "lab_arp_files.moc"
