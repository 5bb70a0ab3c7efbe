/*
 * Checks each picture the icon functions return, and each @2x file in the :/pictures resources,
 * against the size it is laid out at. pictureSizes_data builds one row per picture with its
 * expected device-independent size, and pictureSizes fails any row whose picture is null or
 * differs in that size.
 */
#include "widgets/app_icons.h"

#include <QDir>
#include <QtTest>

class TestAppIcons : public QObject {
    Q_OBJECT
private slots:
    // Every picture function hands out a picture drawn at the size the window
    // lays it out at, and every file has its "@2x" partner.
    void pictureSizes_data()
    {
        QTest::addColumn<QPixmap>("picture");
        QTest::addColumn<QSize>("size");
        // The icon's file of exactly that size; null when only a scaled one exists.
        const auto drawn = [](const QIcon &icon, int s) {
            // Only an exact size counts: QIcon::pixmap would scale another file for a missing
            // size, so a null pixmap is returned and the row fails instead.
            return icon.availableSizes().contains(QSize(s, s)) ? icon.pixmap(QSize(s, s)) : QPixmap();
        };
        const QIcon appIcon = AppIcon();
        for (int s : {16, 24, 32, 48, 64, 128, 256})
            QTest::addRow("AppIcon %d", s) << drawn(appIcon, s) << QSize(s, s);
        QTest::newRow("AppIconPixmap(38)") << AppIconPixmap(38) << QSize(38, 38);
        QTest::newRow("AppIconPixmap(72)") << AppIconPixmap(72) << QSize(72, 72);
        QTest::newRow("MakerLogoPixmap(34)") << MakerLogoPixmap(34) << QSize(34, 34);
        QTest::newRow("NetworkCardPixmap(true)") << NetworkCardPixmap(true) << QSize(24, 24);
        QTest::newRow("NetworkCardPixmap(false)") << NetworkCardPixmap(false) << QSize(24, 24);
        QTest::newRow("AboutButtonIcon") << drawn(AboutButtonIcon(), 32) << QSize(32, 32);
        QTest::newRow("OpenScanDataIcon") << drawn(OpenScanDataIcon(), 24) << QSize(24, 24);
        QTest::newRow("OpenReportIcon") << drawn(OpenReportIcon(), 24) << QSize(24, 24);
        QTest::newRow("IpHelpIcon") << drawn(IpHelpIcon(), 20) << QSize(20, 20);
        QTest::newRow("BrowserBackPixmap") << BrowserBackPixmap() << QSize(16, 16);
        QTest::newRow("BrowserForwardPixmap") << BrowserForwardPixmap() << QSize(16, 16);
        const std::pair<const char *, QIcon> menu[] = {
            {"WebBrowserIcon", WebBrowserIcon()}, {"PingConsoleIcon", PingConsoleIcon()},
            {"HtmlReportIcon", HtmlReportIcon()}, {"SaveDataIcon", SaveDataIcon()},
            {"RefreshIcon", RefreshIcon()},       {"WakeOnLanIcon", WakeOnLanIcon()},
            {"CopyIcon", CopyIcon()},             {"SharedFoldersIcon", SharedFoldersIcon()},
            {"InfoIcon", InfoIcon()},
        };
        for (const auto &[name, icon] : menu)
            QTest::newRow(name) << drawn(icon, 16) << QSize(16, 16);
        // An "@2x" file lays out at its partner's size (its name sets the ratio).
        const QDir dir(QStringLiteral(":/pictures"));
        for (const QString &file : dir.entryList({QStringLiteral("*.png")})) {
            if (file.contains(QLatin1String("@2x")))
                continue;
            const QString dense = file.chopped(4) + QStringLiteral("@2x.png");
            // Qt reads the @2x in the name as device pixel ratio 2, so a 48x48 partner of a 24x24
            // file lays out at 24x24, the pixel size of the plain file it is compared with.
            QTest::newRow(qPrintable(dense)) << QPixmap(dir.filePath(dense)) << QPixmap(dir.filePath(file)).size();
        }
    }
    void pictureSizes()
    {
        QFETCH(QPixmap, picture);
        QFETCH(QSize, size);
        QVERIFY(!picture.isNull());
        // deviceIndependentSize divides pixels by the device pixel ratio; toSize rounds the QSizeF
        // result.
        QCOMPARE(picture.deviceIndependentSize().toSize(), size);
    }
};

QTEST_MAIN(TestAppIcons)
#include "tst_app_icons.moc"
