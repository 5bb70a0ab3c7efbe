#include "net/restart_check.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

// The first start after a restart, decided from the uptime stored at the
// previous start.
class TstRestartCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rule_data();
    void rule();
    void storedAsEightRawBytes();
    void uptimeCounts();

private:
    static QSettings Raw()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZeDadu"),
                         QStringLiteral("RebootCheck"));
    }
};

void TstRestartCheck::initTestCase()
{
    // The test's own HOME: the user's record is never touched.
    QVERIFY(QDir::homePath().contains(QStringLiteral("/tests/home")) || qEnvironmentVariableIsSet("VV_ISOLATED"));
    Raw().clear();
}

void TstRestartCheck::rule_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<quint64>("now");
    QTest::addColumn<bool>("restart");
    const QByteArray tick1000 = QByteArray::fromHex("e803000000000000"); // 1000, least significant first
    QTest::newRow("nothing stored") << QByteArray() << quint64(5000) << true;
    QTest::newRow("4 bytes") << QByteArray::fromHex("e8030000") << quint64(5000) << true;
    QTest::newRow("12 bytes") << QByteArray::fromHex("e80300000000000000000000") << quint64(5000) << true;
    QTest::newRow("now below stored: restarted") << tick1000 << quint64(999) << true;
    QTest::newRow("now equal") << tick1000 << quint64(1000) << false;
    QTest::newRow("now above: no restart") << tick1000 << quint64(600000) << false;
    QTest::newRow("high bytes count") << QByteArray::fromHex("0000000000000001") << quint64(1) << true;
}

void TstRestartCheck::rule()
{
    QFETCH(QByteArray, stored);
    QFETCH(quint64, now);
    QFETCH(bool, restart);
    QCOMPARE(IsRestartSince(stored, now), restart);
}

void TstRestartCheck::storedAsEightRawBytes()
{
    Raw().clear();
    QVERIFY(IsFirstStartAfterRestart(1234));
    SaveBootTick(0x0102030405060708ull);
    QCOMPARE(Raw().value(QStringLiteral("LastBootTick")).toByteArray(), QByteArray::fromHex("0807060504030201"));
    QVERIFY(!IsFirstStartAfterRestart(0x0102030405060708ull));
    QVERIFY(IsFirstStartAfterRestart(0x0102030405060707ull));
    // A value of another kind (text) is no stored uptime.
    Raw().setValue(QStringLiteral("LastBootTick"), QStringLiteral("12345678"));
    QVERIFY(IsFirstStartAfterRestart(99999999));
}

void TstRestartCheck::uptimeCounts()
{
    const quint64 a = SystemUptimeMs();
    QTest::qWait(20);
    const quint64 b = SystemUptimeMs();
    QVERIFY(a > 0);
    QVERIFY(b >= a + 15);
}

QTEST_GUILESS_MAIN(TstRestartCheck)
#include "tst_restart_check.moc"
