// The main window's controls in their design state: header, top bar, the
// two pages and the status bar. Behaviour is wired by the window and its
// controllers.
#include "app/ui/main_window_widgets.h"

#include "widgets/app_icons.h"
#include "widgets/link_label.h"
#include "widgets/palette_colour.h"
#include "widgets/zt_gauge.h"
#include "scan/speed_preset.h"
#include "scan/sweep_rate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the monospaced font used by the address field (11 pt), the progress text (9 pt) and the
// log (12 pt). The families are tried in the listed order. The Monospace style hint and fixed
// pitch steer the match towards a fixed-width face when none of the listed families is installed.
QFont LogFont(int pointSize)
{
    QFont f;
    f.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                   QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"),
                   QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    f.setFixedPitch(true);
    f.setPointSize(pointSize);
    return f;
}

// Sets the object name and hands back the same pointer, so creating, naming and storing a control
// fit in one expression. The names matter beyond lookup: the style sheets below select by "#name"
// (for example "#pnlHeader" and "#btnSCAN"), so a renamed control loses its styling unless its
// sheet is changed with it.
template <typename T>
T *Named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

void BuildHeader(QWidget *host, TMainWindowWidgets &w)
{
    auto *header = Named(new QFrame(host), "pnlHeader");
    // Fixed at 58 px. With the row's 6 px top and bottom margins this leaves 58 - 6 - 6 = 46 px,
    // which holds the 38 px icon and the 38 px about button.
    header->setFixedHeight(58);
    // The sheet is set on the header, so its rules also reach the child button named
    // AdvGlowButton1. The button's hover and pressed looks live here, not on the button itself.
    header->setStyleSheet(QStringLiteral(
        "#pnlHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #16202B, stop:1 #243447);"
        " border-bottom: 2px solid #FF0080; }"
        "#AdvGlowButton1 { border: 1px solid transparent; border-radius: 6px; background: transparent; }"
        "#AdvGlowButton1:hover { border-color: #4D9BFF; background: rgba(77,155,255,40); }"
        "#AdvGlowButton1:pressed { background: rgba(77,155,255,90); }"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 6, 10, 6);
    row->setSpacing(10);

    auto *appIcon = Named(new QLabel(header), "imgAppIcon");
    appIcon->setPixmap(AppIconPixmap(38));
    row->addWidget(appIcon);

    auto *lbTitle = Named(new QLabel(QStringLiteral("Do VE Vezover"), header), "lbTitle");
    QFont tf = lbTitle->font();
    // Eight points above the label's inherited size, so the title scales with the platform's
    // default font.
    tf.setPointSize(tf.pointSize() + 8);
    tf.setBold(true);
    lbTitle->setFont(tf);
    SetPaletteColour(lbTitle, QPalette::WindowText, QColor(0xF2, 0xF5, 0xF8));
    row->addWidget(lbTitle);
    // The stretch pushes the link, logo, separator, version and about button to the right end; the
    // icon and title stay at the left.
    row->addStretch(1);

    w.lbLink = new TLinkLabel(QStringLiteral("ZeDadu"), header);
    w.lbLink->setObjectName(QStringLiteral("lbLink"));
    w.lbLink->SetNormalColor(QColor(0xC8, 0xD4, 0xE0));
    row->addWidget(w.lbLink);

    w.imgLogo = new TClickableLabel(QString(), header);
    w.imgLogo->setObjectName(QStringLiteral("imgLogo"));
    w.imgLogo->setPixmap(MakerLogoPixmap(34));
    w.imgLogo->setCursor(Qt::PointingHandCursor);
    row->addWidget(w.imgLogo);

    auto *sep = new QFrame(header);
    sep->setFrameShape(QFrame::VLine);
    sep->setStyleSheet(QStringLiteral("color: #3C4A5C;"));
    row->addWidget(sep);

    // Left empty in the design state.
    w.lbVer = Named(new QLabel(header), "lbVer");
    SetPaletteColour(w.lbVer, QPalette::WindowText, QColor(0x9F, 0xB3, 0xC8));
    row->addWidget(w.lbVer);

    w.AdvGlowButton1 = Named(new QToolButton(header), "AdvGlowButton1");
    w.AdvGlowButton1->setIcon(AboutButtonIcon());
    w.AdvGlowButton1->setIconSize(QSize(28, 28));
    w.AdvGlowButton1->setFixedSize(38, 38);
    w.AdvGlowButton1->setCursor(Qt::PointingHandCursor);
    // With TabFocus the button can be reached with Tab, but a mouse click does not take focus.
    w.AdvGlowButton1->setFocusPolicy(Qt::TabFocus);
    row->addWidget(w.AdvGlowButton1);

    // Assumes the host already has a QVBoxLayout, since the static_cast does no check.
    // BuildMainWindow creates that layout before calling any builder.
    static_cast<QVBoxLayout *>(host->layout())->addWidget(header);
}

void BuildTopBar(QWidget *host, TMainWindowWidgets &w)
{
    auto *bar = Named(new QFrame(host), "pnlTop");
    bar->setStyleSheet(QStringLiteral(
        "#pnlTop { background: #EEF1F5; border-bottom: 1px solid #C9D1DB; }"
        "#btnSCAN { color: white; font-weight: bold; font-size: 11pt; border-radius: 6px;"
        " border: 1px solid #0E6B45; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #2DBE82, stop:1 #17935F); }"
        "#btnSCAN:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3DD592, stop:1 #1FA86D); }"
        "#btnSCAN:pressed { background: #137A4F; }"
        "#btnSCAN:focus { border: 2px solid #0B4F33; }"
        "#btnSCAN:disabled { color: #EEF1F5; border-color: #A8B0BA; background: #B8C0CA; }"
        "#Label1 { color: #5A6675; }"
        "#lbProgress { color: #2A3340; }"));
    // A four-row grid. Row 0 holds the hint label, row 1 the address field and help button, row 2
    // the options row and row 3 the progress row. The scan button spans rows 0 and 1 in column 2.
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    auto *Label1 = Named(new QLabel(QStringLiteral("empty AutoRange ::: Single IP ::: Range (A-B) ::: List (A,B,C) "), bar),
                   "Label1");
    QFont small = Label1->font();
    // Half a point smaller than the label's own font; pointSizeF keeps the fraction that an
    // integer size would drop.
    small.setPointSizeF(small.pointSizeF() - 0.5);
    Label1->setFont(small);
    // Spans columns 0 and 1, so the hint sits over both the address field and the help button.
    grid->addWidget(Label1, 0, 0, 1, 2);

    w.edIP = Named(new QLineEdit(bar), "edIP");
    w.edIP->setToolTip(QStringLiteral(" Leave empty for AutoScan ::: Single IP ::: IP Range (A-B) ::: List (A,B,C) "));
    w.edIP->setFont(LogFont(11));
    // 28 px matches the help button's fixed height next to it, so the two line up in row 1.
    w.edIP->setMinimumHeight(28);
    // Its clear button comes once the window has painted (TForm1).
    grid->addWidget(w.edIP, 1, 0);

    w.btnIpHelp = Named(new QToolButton(bar), "btnIpHelp");
    w.btnIpHelp->setToolTip(QStringLiteral(" IP HELP "));
    w.btnIpHelp->setIcon(IpHelpIcon());
    w.btnIpHelp->setIconSize(QSize(20, 20));
    w.btnIpHelp->setFixedSize(30, 28);
    w.btnIpHelp->setCursor(Qt::PointingHandCursor);
    grid->addWidget(w.btnIpHelp, 1, 1);

    w.btnSCAN = Named(new QPushButton(QStringLiteral("START SCAN"), bar), "btnSCAN");
    w.btnSCAN->setMinimumSize(150, 0);
    // A fixed width of at least 150 px. The Expanding vertical policy lets the button fill the
    // full height of the two rows it spans.
    w.btnSCAN->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    w.btnSCAN->setCursor(Qt::PointingHandCursor);
    // Starts disabled in the design state, and its style sheet carries a separate disabled look.
    w.btnSCAN->setEnabled(false);
    grid->addWidget(w.btnSCAN, 0, 2, 2, 1);

    // Interface choice and options.
    auto *options = new QHBoxLayout;
    options->setSpacing(8);
    // A fixed 24×24 holder whose grid puts both card pictures in the same cell. Only Image3 (grey)
    // shows at first because Image2 is hidden; showing Image2 covers it, since Image2 lies on top.
    auto *icons = Named(new QWidget(bar), "pnlNetIcons");
    icons->setFixedSize(24, 24);
    auto *stack = new QGridLayout(icons);
    stack->setContentsMargins(0, 0, 0, 0);
    w.Image3 = Named(new QLabel(icons), "Image3");
    w.Image3->setPixmap(NetworkCardPixmap(false));
    w.Image3->setToolTip(QStringLiteral(" Select Network Interface "));
    w.Image2 = Named(new QLabel(icons), "Image2");
    w.Image2->setPixmap(NetworkCardPixmap(true));
    w.Image2->setToolTip(QStringLiteral(" Select Network Interface "));
    stack->addWidget(w.Image3, 0, 0);
    stack->addWidget(w.Image2, 0, 0); // added last: lies above w.Image3
    w.Image2->hide();
    options->addWidget(icons);

    w.cbNetInterface = Named(new QComboBox(bar), "cbNetInterface");
    // Editable so text can be typed. With NoInsert, typed text is not added to the list as a new
    // entry.
    w.cbNetInterface->setEditable(true);
    w.cbNetInterface->setInsertPolicy(QComboBox::NoInsert);
    w.cbNetInterface->setMinimumWidth(150);
    w.cbNetInterface->setEnabled(false);
    options->addWidget(w.cbNetInterface);

    w.lbVPN = Named(new QLabel(QStringLiteral("VPN"), bar), "lbVPN");
    QFont vpnFont = w.lbVPN->font();
    vpnFont.setBold(true);
    w.lbVPN->setFont(vpnFont);
    // Its place is kept while hidden, so the check boxes do not jump when a
    // VPN address is chosen.
    QSizePolicy vpnPlace = w.lbVPN->sizePolicy();
    vpnPlace.setRetainSizeWhenHidden(true);
    w.lbVPN->setSizePolicy(vpnPlace);
    w.lbVPN->hide();
    options->addWidget(w.lbVPN);
    options->addSpacing(6);

    // These two boxes start disabled. "Clear on scan start" is left enabled.
    w.cbxExtendedScan1 = Named(new QCheckBox(QStringLiteral("Full scan"), bar), "cbxExtendedScan1");
    w.cbxExtendedScan1->setEnabled(false);
    options->addWidget(w.cbxExtendedScan1);
    w.cbxShowMACs = Named(new QCheckBox(QStringLiteral("Show MACs"), bar), "cbxShowMACs");
    w.cbxShowMACs->setEnabled(false);
    options->addWidget(w.cbxShowMACs);
    w.cbxClearScanDataOnStart =
        Named(new QCheckBox(QStringLiteral("Clear on scan start"), bar), "cbxClearScanDataOnStart");
    options->addWidget(w.cbxClearScanDataOnStart);
    // The stretch pushes the two file buttons to the right end of the options row.
    options->addStretch(1);

    w.btnOpenScanData = Named(new QToolButton(bar), "btnOpenScanData");
    w.btnOpenScanData->setToolTip(QStringLiteral(" Load scan data from file "));
    w.btnOpenScanData->setIcon(OpenScanDataIcon());
    w.btnOpenScanData->setIconSize(QSize(24, 24));
    w.btnOpenScanData->setFixedSize(32, 30);
    w.btnOpenScanData->setAutoRaise(true);
    options->addWidget(w.btnOpenScanData);
    w.btnOpenReport = Named(new QToolButton(bar), "btnOpenReport");
    w.btnOpenReport->setToolTip(QStringLiteral(" Open HTMX Report "));
    w.btnOpenReport->setIcon(OpenReportIcon());
    w.btnOpenReport->setIconSize(QSize(24, 24));
    w.btnOpenReport->setFixedSize(32, 30);
    w.btnOpenReport->setAutoRaise(true);
    options->addWidget(w.btnOpenReport);
    // The options row and the progress row below it span all three grid columns, the scan button's
    // column included.
    grid->addLayout(options, 2, 0, 1, 3);

    // Progress.
    auto *progress = new QHBoxLayout;
    progress->setSpacing(10);
    w.pbar = Named(new TZtGauge(bar), "pbar");
    w.pbar->setFixedHeight(12);
    // The gauge gets stretch 1 and takes the width the progress text leaves over.
    progress->addWidget(w.pbar, 1);
    w.lbProgress = Named(new QLabel(QStringLiteral("0%"), bar), "lbProgress");
    w.lbProgress->setFont(LogFont(9));
    // The minimum width is measured on the widest text the label is sized for: a full run of "100%
    // (254/254)   0:00:00" in the 9 pt monospaced font. The label therefore does not grow, and the
    // gauge does not shrink, as the text changes during a run.
    w.lbProgress->setMinimumWidth(QFontMetrics(w.lbProgress->font()).horizontalAdvance(
        QStringLiteral("100%   (254/254)   0:00:00")));
    progress->addWidget(w.lbProgress);
    grid->addLayout(progress, 3, 0, 1, 3);

    // Only column 0 stretches, so spare width goes to the address field; the help button and scan
    // button keep their sizes.
    grid->setColumnStretch(0, 1);
    static_cast<QVBoxLayout *>(host->layout())->addWidget(bar);
}

void BuildPages(QWidget *host, TMainWindowWidgets &w)
{
    auto *pages = Named(new QWidget(host), "pnlPages");
    auto *pl = new QVBoxLayout(pages);
    pl->setContentsMargins(6, 6, 6, 2);

    w.PageControl = Named(new QTabWidget(pages), "PageControl");
    w.PageControl->setDocumentMode(false);

    // ---- Scanner tab: the log ----
    w.tbScaner = Named(new QWidget, "tbScaner");
    // Zero margins let the log fill the whole tab.
    auto *sl = new QVBoxLayout(w.tbScaner);
    sl->setContentsMargins(0, 0, 0, 0);
    w.MemoLog = Named(new QTextEdit(w.tbScaner), "MemoLog");
    w.MemoLog->setReadOnly(true);
    w.MemoLog->setAcceptRichText(true);
    w.MemoLog->setFrameShape(QFrame::NoFrame);
    w.MemoLog->setLineWrapMode(QTextEdit::NoWrap);
    w.MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    w.MemoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    w.MemoLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    w.MemoLog->setFont(LogFont(12));
    // The 12 pt font is set both on the widget and as the document's default font.
    w.MemoLog->document()->setDefaultFont(LogFont(12));
    w.MemoLog->document()->setDocumentMargin(8);
    {
        // The same palette goes to the widget and its viewport. With autoFillBackground on, the
        // viewport paints the black Base itself. setTextColor makes the light grey the colour of
        // text inserted at the cursor from here on.
        QPalette pal = w.MemoLog->palette();
        pal.setColor(QPalette::Base, Qt::black);
        pal.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
        pal.setColor(QPalette::Highlight, QColor(0x26, 0x4F, 0x78));
        pal.setColor(QPalette::HighlightedText, Qt::white);
        w.MemoLog->setPalette(pal);
        w.MemoLog->viewport()->setPalette(pal);
        w.MemoLog->viewport()->setAutoFillBackground(true);
        w.MemoLog->setTextColor(QColor(0xC0, 0xC0, 0xC0));
    }
    // The sheet restyles only the scroll bars and the corner between them. Zero-sized add-line and
    // sub-line remove the arrow buttons, leaving a 12 px track with a rounded handle.
    w.MemoLog->setStyleSheet(QStringLiteral(
        "QScrollBar { background: #111; border: none; }"
        "QScrollBar:vertical { width: 12px; } QScrollBar:horizontal { height: 12px; }"
        "QScrollBar::handle { background: #3A3F45; border-radius: 4px; margin: 2px; }"
        "QScrollBar::handle:vertical { min-height: 24px; } QScrollBar::handle:horizontal { min-width: 24px; }"
        "QScrollBar::handle:hover { background: #555C64; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
        "QAbstractScrollArea::corner { background: #111; }"));
    sl->addWidget(w.MemoLog);
    w.PageControl->addTab(w.tbScaner, QStringLiteral(" Scanner"));

    // ---- Settings tab ----
    w.tbOptions = Named(new QWidget, "tbOptions");
    auto *ol = new QVBoxLayout(w.tbOptions);
    ol->setContentsMargins(18, 16, 18, 16);
    ol->setSpacing(10);
    w.cbxRandomMacDisable = Named(new QCheckBox(QStringLiteral("Hide devices with randomized MAC addresses"), w.tbOptions),
                                "cbxRandomMacDisable");
    w.cbxHidePhantomHostsARP =
        Named(new QCheckBox(QStringLiteral("Hide phantom hosts [ARP]"), w.tbOptions), "cbxHidePhantomHostsARP");
    w.cbxDisableUPnP =
        Named(new QCheckBox(QStringLiteral("Disable UPnP discovery broadcast "), w.tbOptions), "cbxDisableUPnP");
    ol->addWidget(w.cbxRandomMacDisable);
    ol->addWidget(w.cbxHidePhantomHostsARP);
    ol->addWidget(w.cbxDisableUPnP);
    // Paces only the sweep that runs ahead of the probes on wide targets.
    auto *rateRow = new QHBoxLayout;
    auto *lbSweepRate = Named(new QLabel(QStringLiteral("Sweep rate (packets/s):"), w.tbOptions), "lbSweepRate");
    w.seSweepRate = Named(new QSpinBox(w.tbOptions), "seSweepRate");
    // The range and start value come from the sweep-rate constants; each arrow step moves the rate
    // by 500.
    w.seSweepRate->setRange(MinSweepRate, MaxSweepRate);
    w.seSweepRate->setValue(DefaultSweepRate);
    w.seSweepRate->setSingleStep(500);
    w.seSweepRate->setToolTip(QStringLiteral(" Packets per second of the host sweep; applies to runs larger than a /24 "));
    lbSweepRate->setBuddy(w.seSweepRate);
    rateRow->addWidget(lbSweepRate);
    rateRow->addWidget(w.seSweepRate);
    rateRow->addStretch(1);
    ol->addLayout(rateRow);
    ol->addSpacing(8);

    auto *grpScanSpeed = Named(new QGroupBox(QStringLiteral(" Scan speed "), w.tbOptions), "grpScanSpeed");
    auto *gl = new QGridLayout(grpScanSpeed);
    gl->setContentsMargins(14, 12, 14, 12);
    gl->setHorizontalSpacing(6);
    gl->setVerticalSpacing(8);
    const char *noteNames[] = {"lbTurboNote", "lbFastNote", "lbMediumNote", "lbSlowNote"};
    // Row i of the grid holds preset i. The same index picks the note's object name from noteNames
    // and the slot in SpeedRadios, both of which have four entries.
    for (int i = 0; i < int(SpeedPresets.size()); ++i) {
        const TSpeedPreset &p = SpeedPresets[size_t(i)];
        auto *rb = new QRadioButton(QString::fromUtf8(p.Caption), grpScanSpeed);
        rb->setObjectName(QString::fromLatin1(p.RadioName));
        w.SpeedRadios[size_t(i)] = rb;
        auto *cell = new QHBoxLayout;
        cell->setSpacing(3);
        cell->addWidget(rb);
        // The star goes to each preset whose ping time-out equals DefaultPingTimeout, and it sits
        // right after that preset's radio button in the same cell.
        if (p.PingTimeout == DefaultPingTimeout) {
            // The recommended choice carries a red star right after its text.
            auto *star = Named(new QLabel(QStringLiteral("*"), grpScanSpeed), "lbFastStar");
            QFont starFont = star->font();
            starFont.setBold(true);
            star->setFont(starFont);
            SetPaletteColour(star, QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
            cell->addWidget(star);
        }
        cell->addStretch(1);
        gl->addLayout(cell, i, 0);
        // Notes go in column 1, beside their radio buttons in column 0.
        auto *note = Named(new QLabel(QString::fromUtf8(p.SideNote), grpScanSpeed), noteNames[i]);
        SetPaletteColour(note, QPalette::WindowText, QColor(0x70, 0x78, 0x84));
        gl->addWidget(note, i, 1);
    }
    // Column 0 is at least 190 px wide, so the notes line up whatever the captions' widths. Column
    // 2 is empty and takes all stretch, which keeps the notes next to the buttons instead of
    // spreading them apart.
    gl->setColumnMinimumWidth(0, 190);
    gl->setColumnStretch(2, 1);
    // The design state: Fast (default) is chosen.
    for (QRadioButton *rb : w.SpeedRadios)
        rb->setChecked(rb->objectName() == QLatin1String("rbFastScan"));
    auto *speedRow = new QHBoxLayout;
    // The trailing stretch keeps the group box at its own width (at least 380 px) instead of the
    // full width of the tab.
    speedRow->addWidget(grpScanSpeed);
    speedRow->addStretch(1);
    grpScanSpeed->setMinimumWidth(380);
    ol->addLayout(speedRow);
    ol->addStretch(1);
    w.PageControl->addTab(w.tbOptions, QStringLiteral(" Settings"));

    // ---- Randomized-MAC counter at the right end of the tab row ----
    w.pnlRandomMac = Named(new QFrame(w.PageControl), "pnlRandomMac");
    w.pnlRandomMac->setStyleSheet(QStringLiteral(
        "#pnlRandomMac { background: white; border: 1px solid #C9D1DB; border-radius: 3px; }"));
    auto *rl = new QHBoxLayout(w.pnlRandomMac);
    rl->setContentsMargins(6, 0, 8, 0);
    rl->setSpacing(4);
    w.lbTrojkat = Named(new QLabel(QStringLiteral("⚠"), w.pnlRandomMac), "lbTrojkat");
    QFont warnFont(QStringLiteral("Verdana"));
    warnFont.setPointSize(11);
    w.lbTrojkat->setFont(warnFont);
    SetPaletteColour(w.lbTrojkat, QPalette::WindowText, QColor(0xFF, 0x80, 0x80));
    w.lbRandomMacCnt = Named(new QLabel(QStringLiteral("Randomized MACs hidden: 0"), w.pnlRandomMac), "lbRandomMacCnt");
    rl->addWidget(w.lbTrojkat);
    rl->addWidget(w.lbRandomMacCnt);
    w.lbTrojkat->hide();
    w.lbRandomMacCnt->hide();
    w.pnlRandomMac->hide();
    w.PageControl->setCornerWidget(w.pnlRandomMac, Qt::TopRightCorner);

    pl->addWidget(w.PageControl);
    // Stretch factor 1 gives the pages all the height that the fixed 58 px header and the top bar
    // leave over.
    static_cast<QVBoxLayout *>(host->layout())->addWidget(pages, 1);
}

void BuildStatusBar(QMainWindow *window, TMainWindowWidgets &w)
{
    w.StatusBar1 = Named(new QStatusBar(window), "StatusBar1");
    w.StatusPanel0 = Named(new QLabel(w.StatusBar1), "StatusPanel0");
    w.StatusPanel0->setMinimumWidth(160);
    w.StatusPanel0->setContentsMargins(6, 0, 6, 0);
    // Panel 0 keeps at least 160 px. Panel 1 is added with stretch 1 and takes the rest of the
    // bar.
    w.StatusPanel1 = new TClickableLabel(QString(), w.StatusBar1);
    w.StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    w.StatusPanel1->setContentsMargins(6, 0, 6, 0);
    w.StatusBar1->addWidget(w.StatusPanel0);
    w.StatusBar1->addWidget(w.StatusPanel1, 1);
    window->setStatusBar(w.StatusBar1);
}

} // namespace

// The column layout is created before any builder runs, because each builder adds its part by
// casting the host's layout to QVBoxLayout. The calls run in top-to-bottom order, which is the
// order the parts stack in. The status bar is built last and goes straight onto the window,
// outside the central widget.
void BuildMainWindow(QMainWindow *window, TMainWindowWidgets &w)
{
    auto *central = new QWidget(window);
    central->setObjectName(QStringLiteral("pnlCentral"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildHeader(central, w);
    BuildTopBar(central, w);
    BuildPages(central, w);
    window->setCentralWidget(central);
    BuildStatusBar(window, w);
}
