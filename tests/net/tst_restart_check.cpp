#include "net/restart_check.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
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
    // A home of the test's own (main): neither the user's record nor the
    // one other tests' windows find is touched.
    QVERIFY(QDir::homePath().endsWith(QStringLiteral("/restart-check-home")));
    QVERIFY(Raw().fileName().startsWith(QDir::homePath()));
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

int main(int argc, char *argv[])
{
    // Set before the application object exists: the store's folder is
    // taken once.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString home = dir.filePath(QStringLiteral("restart-check-home"));
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    QCoreApplication app(argc, argv);
    TstRestartCheck test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_restart_check.moc"
