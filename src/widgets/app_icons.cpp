#include "widgets/app_icons.h"

#include <QGuiApplication>
#include <QString>

namespace {

// The window icon's sizes, as tools/draw_icons writes them.
constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int kAppIconLargest = 256;
constexpr int kMakerLogoHeight = 34;

QString PicturePath(const QString &name)
{
    return QStringLiteral(":/pictures/") + name + QStringLiteral(".png");
}

// QIcon adds the "@2x" file itself when a screen is dense.
QIcon Picture(const char *name)
{
    return QIcon(PicturePath(QString::fromLatin1(name)));
}

// On dense screens the "@2x" file; its name gives it a device pixel ratio of
// 2, so it lays out at the same size.
QPixmap PicturePixmap(const QString &name)
{
    QPixmap pm;
    if (qGuiApp && qGuiApp->devicePixelRatio() > 1)
        pm.load(PicturePath(name + QStringLiteral("@2x")));
    if (pm.isNull())
        pm.load(PicturePath(name));
    return pm;
}

// "<base>_<size>"; a size the tool does not draw is scaled from `largest`.
QPixmap SizedPixmap(const char *base, int size, int largest)
{
    const QString prefix = QString::fromLatin1(base) + QLatin1Char('_');
    QPixmap pm = PicturePixmap(prefix + QString::number(size));
    if (!pm.isNull())
        return pm;
    pm = PicturePixmap(prefix + QString::number(largest));
    const qreal dpr = pm.devicePixelRatio();
    QPixmap scaled = pm.scaled(QSize(size, size) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}

} // namespace

QPixmap AppIconPixmap(int size)
{
    return SizedPixmap("app_icon", size, kAppIconLargest);
}

QIcon AppIcon()
{
    QIcon icon;
    for (int s : kAppIconSizes)
        icon.addFile(PicturePath(QStringLiteral("app_icon_%1").arg(s)));
    return icon;
}

QPixmap MakerLogoPixmap(int height)
{
    return SizedPixmap("maker_logo", height, kMakerLogoHeight);
}

QPixmap NetworkCardPixmap(bool coloured)
{
    return PicturePixmap(coloured ? QStringLiteral("network_card") : QStringLiteral("network_card_grey"));
}

QIcon AboutButtonIcon() { return Picture("about_button"); }
QIcon OpenScanDataIcon() { return Picture("open_scan_data"); }
QIcon OpenReportIcon() { return Picture("open_report"); }
QIcon IpHelpIcon() { return Picture("ip_help"); }
QPixmap BrowserBackPixmap() { return PicturePixmap(QStringLiteral("browser_back")); }
QPixmap BrowserForwardPixmap() { return PicturePixmap(QStringLiteral("browser_forward")); }

QIcon WebBrowserIcon() { return Picture("menu_web_browser"); }
QIcon PingConsoleIcon() { return Picture("menu_ping_console"); }
QIcon HtmlReportIcon() { return Picture("menu_html_report"); }
QIcon SaveDataIcon() { return Picture("menu_save_data"); }
QIcon RefreshIcon() { return Picture("menu_refresh"); }
QIcon WakeOnLanIcon() { return Picture("menu_wake_on_lan"); }
QIcon CopyIcon() { return Picture("menu_copy"); }
QIcon SharedFoldersIcon() { return Picture("menu_shared_folders"); }
QIcon InfoIcon() { return Picture("menu_info"); }
