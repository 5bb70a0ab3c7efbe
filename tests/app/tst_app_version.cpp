/*
 * Checks the version text: "ver: " then the major, minor and tweak numbers joined by dots, with
 * the patch number dropped. It also checks that the running build's text matches the numbers the
 * build system defines.
 */
#include "app/app_version.h"

#include <QtTest>

class TestAppVersion : public QObject {
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("patch");
        QTest::addColumn<int>("tweak");
        QTest::addColumn<QString>("text");
        QTest::newRow("this release") << 2 << 0 << 0 << 14 << "ver: 2.0.14";
        // Patch 4 is left out: the text joins 3, 1 and 15.
        QTest::newRow("third number never shown") << 3 << 1 << 4 << 15 << "ver: 3.1.15";
        QTest::newRow("zeros") << 0 << 0 << 9 << 0 << "ver: 0.0.0";
        QTest::newRow("wide numbers") << 65535 << 12 << 7 << 1000 << "ver: 65535.12.1000";
    }
    void format()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, patch);
        QFETCH(int, tweak);
        QFETCH(QString, text);
        QCOMPARE(FormatAppVersion(major, minor, patch, tweak), text);
    }

    // The running build shows the version the build system gave it.
    void buildVersion()
    {
        // The + 0 still gives a number, 0, if the tweak macro expands to nothing, so the call
        // keeps its four arguments.
        QCOMPARE(GetAppVersion(), FormatAppVersion(VV_VERSION_MAJOR, VV_VERSION_MINOR, VV_VERSION_PATCH,
                                                   (VV_VERSION_TWEAK + 0)));
        QCOMPARE(QStringLiteral("ver: ") + AppVersionNumber(), GetAppVersion());
    }
};

QTEST_GUILESS_MAIN(TestAppVersion)
#include "tst_app_version.moc"
