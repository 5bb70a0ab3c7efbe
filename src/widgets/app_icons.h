#pragma once

#include <QIcon>
#include <QPixmap>

// The window's pictures, drawn once by tools/draw_icons and loaded from the
// resources; on high-density screens the "@2x" files are taken.
QIcon AppIcon();                            // program icon: a radar sweep over a LAN
QPixmap AppIconPixmap(int size);            // drawn at 38 and 72 and at the icon's sizes
QPixmap MakerLogoPixmap(int height);        // the maker's logo in the header
QPixmap NetworkCardPixmap(bool coloured);   // 24 x 24; grey while controls are disabled
QIcon AboutButtonIcon();
QIcon OpenScanDataIcon();
QIcon OpenReportIcon();
QIcon IpHelpIcon();
QPixmap BrowserBackPixmap();    // the viewer's BACK, 16 x 16: a left arrow in a disc
QPixmap BrowserForwardPixmap(); // and FORWARD

// The log menu's pictures, 16 x 16 (and twice that for dense screens).
QIcon WebBrowserIcon();     // a globe
QIcon PingConsoleIcon();    // a console window with a prompt
QIcon HtmlReportIcon();     // a page with a globe
QIcon SaveDataIcon();       // a diskette
QIcon RefreshIcon();        // two circling arrows
QIcon WakeOnLanIcon();      // the power sign
QIcon CopyIcon();           // two sheets
QIcon SharedFoldersIcon();  // a folder on a network line
QIcon InfoIcon();           // "i" in a disc
