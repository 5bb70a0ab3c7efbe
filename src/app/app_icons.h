#pragma once

#include <QIcon>
#include <QPixmap>

// The window's pictures, drawn at run time so they stay sharp at any size.
QIcon AppIcon();                            // program icon: a radar sweep over a LAN
QPixmap AppIconPixmap(int size);
QPixmap MakerLogoPixmap(int height);        // the maker's logo in the header
QPixmap NetworkCardPixmap(bool coloured);   // 24 x 24; grey while controls are disabled
QIcon AboutButtonIcon();
QIcon OpenScanDataIcon();
QIcon OpenReportIcon();
QIcon IpHelpIcon();
