/*
 * Runs TSettingsStore against a store that the fixture opens under its own name and empties before
 * each case and after the last one. Each case writes through the store and reads back through it.
 * Several cases also open the same store through a plain QSettings from Raw() to see the forms
 * actually kept. A failed write is seen as a false return from the Save methods.
 */
#include "platform/settings_store.h"
#include "support/settings_store_fixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

// The program's settings as the engine reads and writes them: Booleans as
// 0/1, integers as decimal text, defaults for anything missing or of the
// wrong kind, and no exception on a store that cannot be written.
class TstSettingsStore : public QObject {
    Q_OBJECT
private:
    TSettingsStoreFixture m_store;
    // Gives a separate QSettings on the same store, which is the view another process would have.
    static QSettings Raw() { return TSettingsStoreFixture::Raw(); }

private slots:
    void initTestCase() { QVERIFY(m_store.Open(QStringLiteral("vv_tst_settings_store"))); }
    // Clearing before each case is what lets emptyName expect no keys at all.
    void init() { m_store.Clear(); }
    void cleanupTestCase() { m_store.Clear(); }

    void roundTrip()
    {
        TSettingsStore sr;
        QVERIFY(sr.SaveBool(QStringLiteral("full_scan"), true));
        QVERIFY(sr.SaveBool(QStringLiteral("show_macs"), false));
        QVERIFY(sr.SaveText(QStringLiteral("open_scd_file"), QStringLiteral("/home/ala/skany żółć")));
        QVERIFY(sr.SaveInt(QStringLiteral("ping_timeout"), 30));
        QVERIFY(sr.SaveInt(QStringLiteral("negative"), -7));

        QCOMPARE(sr.ReadBool(QStringLiteral("full_scan"), false), true);
        QCOMPARE(sr.ReadBool(QStringLiteral("show_macs"), true), false);
        QCOMPARE(sr.ReadText(QStringLiteral("open_scd_file"), QStringLiteral("c:\\")),
                 QStringLiteral("/home/ala/skany żółć"));
        QCOMPARE(sr.ReadInt(QStringLiteral("ping_timeout"), 14), 30);
        QCOMPARE(sr.ReadInt(QStringLiteral("negative"), 0), -7);

        // Another process sees the stored forms: Booleans as 0/1, integers
        // as decimal text.
        QSettings raw = Raw();
        QCOMPARE(raw.value(QStringLiteral("full_scan")).toString(), QStringLiteral("1"));
        QCOMPARE(raw.value(QStringLiteral("show_macs")).toString(), QStringLiteral("0"));
        QCOMPARE(raw.value(QStringLiteral("ping_timeout")).toString(), QStringLiteral("30"));
    }

    void defaultsWhenMissing()
    {
        TSettingsStore sr;
        QCOMPARE(sr.ReadBool(QStringLiteral("nothing"), true), true);
        QCOMPARE(sr.ReadBool(QStringLiteral("nothing"), false), false);
        QCOMPARE(sr.ReadText(QStringLiteral("nothing"), QStringLiteral("c:\\")), QStringLiteral("c:\\"));
        QCOMPARE(sr.ReadInt(QStringLiteral("nothing"), 14), 14);
    }

    void emptyName()
    {
        TSettingsStore sr;
        // An empty name is refused by every Save method, and reads with it give back the default,
        // so nothing reaches the store.
        QVERIFY(!sr.SaveBool(QString(), true));
        QVERIFY(!sr.SaveText(QString(), QStringLiteral("x")));
        QVERIFY(!sr.SaveInt(QString(), 5));
        QCOMPARE(sr.ReadBool(QString(), true), true);
        QCOMPARE(sr.ReadText(QString(), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(sr.ReadInt(QString(), 9), 9);
        QVERIFY(Raw().allKeys().isEmpty());
    }

    // A value of another kind than asked for reads as the default.
    void wrongKind_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asBoolDefaultTrue");
        QTest::addColumn<bool>("asBoolDefaultFalse");
        QTest::addColumn<int>("asIntDefault14");
        // Each row gives the stored text and what ReadBool with default true, ReadBool with
        // default false and ReadInt with default 14 must return. Only plain decimal integers
        // count, and a Boolean read of one is true when it is non-zero.
        QTest::newRow("text abc") << "abc" << true << false << 14;
        QTest::newRow("empty text") << "" << true << false << 14;
        QTest::newRow("true as a word") << "true" << true << false << 14;
        QTest::newRow("decimal fraction") << "1.5" << true << false << 14;
        // Hexadecimal text is not taken as an integer, so every read falls back to its default.
        QTest::newRow("hex is not decimal") << "0x1E" << true << false << 14;
        // Zero is an integer, so ReadInt gives 0 and ReadBool gives false whatever the default.
        QTest::newRow("zero") << "0" << false << false << 0;
        QTest::newRow("non-zero integer is true") << "7" << true << true << 7;
        QTest::newRow("slow preset") << "60" << true << true << 60;
    }
    void wrongKind()
    {
        QFETCH(QString, stored);
        QFETCH(bool, asBoolDefaultTrue);
        QFETCH(bool, asBoolDefaultFalse);
        QFETCH(int, asIntDefault14);
        TSettingsStore sr;
        // The value is stored as text, so the reads below show how text converts when a Boolean or
        // an integer is asked for.
        QVERIFY(sr.SaveText(QStringLiteral("v"), stored));
        QCOMPARE(sr.ReadBool(QStringLiteral("v"), true), asBoolDefaultTrue);
        QCOMPARE(sr.ReadBool(QStringLiteral("v"), false), asBoolDefaultFalse);
        QCOMPARE(sr.ReadInt(QStringLiteral("v"), 14), asIntDefault14);
    }

    void writeFailure()
    {
        // A directory is made at the store file's own path, so no write to the store can succeed.
        QVERIFY(QDir().mkpath(m_store.StoreFile()));
        TSettingsStore sr;
        QVERIFY(!sr.SaveBool(QStringLiteral("full_scan"), true));
        QVERIFY(!sr.SaveText(QStringLiteral("open_html_rep"), QStringLiteral("/tmp")));
        QVERIFY(!sr.SaveInt(QStringLiteral("ping_timeout"), 30));
        // SaveInts writes several keys under a group, and it too must report the failure.
        QVERIFY(!TSettingsStore(QStringLiteral("Form1")).SaveInts({{"Top", 1}, {"Left", 2}}));
        // Reads after the failed saves still give their defaults, which shows that nothing was
        // kept.
        QCOMPARE(sr.ReadBool(QStringLiteral("full_scan"), false), false);
        QCOMPARE(sr.ReadInt(QStringLiteral("ping_timeout"), 14), 14);
    }

    void groupsKeepTheirOwnValues()
    {
        QVERIFY(TSettingsStore(QStringLiteral("Form1")).SaveInts({{"Top", 10}, {"Left", -20}}));
        QVERIFY(TSettingsStore().SaveInt(QStringLiteral("Top"), 99));
        QCOMPARE(TSettingsStore(QStringLiteral("Form1")).ReadInt(QStringLiteral("Top"), 0), 10);
        QCOMPARE(TSettingsStore(QStringLiteral("Form1")).ReadInt(QStringLiteral("Left"), 0), -20);
        QCOMPARE(TSettingsStore().ReadInt(QStringLiteral("Top"), 0), 99);
        // Grouped keys sit under group/key in the raw store, which keeps Form1's Top apart from
        // the ungrouped Top set to 99.
        QCOMPARE(Raw().value(QStringLiteral("Form1/Left")).toString(), QStringLiteral("-20"));
    }
};

QTEST_GUILESS_MAIN(TstSettingsStore)
#include "tst_settings_store.moc"
