// Runs as the scanner 198.18.0.10 inside the lab; .90 records every datagram
// that reaches its port 9 as "<length> <hex>" lines in wol.log.
#include "net/wake_on_lan.h"

#include <QFile>
#include <QtTest>

class LabWake : public QObject {
    Q_OBJECT
private slots:
    void magicPacketReachesHost();
};

static QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void LabWake::magicPacketReachesHost()
{
    const QString prefix = qEnvironmentVariable("VV_LAB_PREFIX", QStringLiteral("vvlab"));
    const QString log = QStringLiteral("/run/%1/wol.log").arg(prefix);
    QVERIFY2(QFile::exists(log), qPrintable(log));
    const qsizetype before = ReadAll(log).size();

    // The MAC of .90 as the host table writes it; nothing but the broadcast
    // can carry it there, since the socket is not bound to the lab address.
    QVERIFY(SendMagicPacket(QStringLiteral("00:0D:B9:00:00:90")));

    QByteArray added;
    for (int i = 0; i < 40 && added.isEmpty(); ++i) {
        QTest::qWait(50);
        added = ReadAll(log).mid(before);
    }
    QTest::qWait(300); // a second datagram would show up by now
    added = ReadAll(log).mid(before);

    const QByteArray mac = "000db9000090";
    QCOMPARE(added, "102 ffffffffffff" + mac.repeated(16) + "\n");

    // Too short: nothing leaves.
    QVERIFY(!SendMagicPacket(QStringLiteral("000DB9000090")));
    QTest::qWait(300);
    QCOMPARE(ReadAll(log).mid(before), added);
}

QTEST_GUILESS_MAIN(LabWake)
#include "lab_wake.moc"
