/*
 * Builds the main scanner window entirely in code and keeps its controls in step with stored
 * settings and the chosen scan speed. The constructor assembles four stacked areas into one
 * vertical column (header, top bar, tabbed pages, status bar), sets up its timers, and only then
 * calls FormCreate, which reads the local address, fills the interface list, restores settings and
 * enables the controls. Check-box settings go through two key tables read and written through
 * ZtFormSR1, and the speed radio buttons are mapped to SpeedPresets by object name. One
 * application-wide event filter handles Esc, Enter in the address field, hint duration, the
 * session-end quit and the visibility of the randomized-MAC corner panel.
 */
#include "app/main_window.h"

#include "app/about_dialog.h"
#include "app/app_icons.h"
#include "app/app_version.h"
#include "app/link_label.h"
#include "app/message_boxes.h"
#include "app/welcome_text.h"
#include "app/window_placement.h"
#include "app/zt_gauge.h"
#include "reports/ui/form_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

// One place for the maker's address; the header's logo and link open it.
const char *const MakerHomePage = "https://example.com/dovevezover";

namespace {

// How long a hint stays up, in milliseconds, passed to QToolTip::showText in eventFilter.
constexpr int HintHidePauseMs = 8000;

// A fixed-pitch font for the log, the address field and the progress text: the families are tried
// in order, and the monospace style hint picks a system fixed font when none is installed.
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

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression; the style sheets' "#name" selectors and SpeedRadio's lookup depend on these
// names.
template <typename T>
T *Named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The settings table, in the order the window reads and writes it.
struct TOptionKey {
    // The settings key under which the box's checked state is stored.
    const char *Key;
    // A pointer to the TForm1 member that holds the box, dereferenced as this->*Box, so one table
    // serves every window instance.
    QCheckBox *TForm1::*Box;
};
// The keys written by SaveSettings; each is a bool taken from isChecked().
const TOptionKey SavedOptions[] = {
    {"full_scan", &TForm1::cbxExtendedScan1},
    {"show_macs", &TForm1::cbxShowMACs},
    {"hide_hosts_arp2", &TForm1::cbxHidePhantomHostsARP},
    {"disable_upnp", &TForm1::cbxDisableUPnP},
    {"hide_randomized_macs", &TForm1::cbxRandomMacDisable},
    {"clear_datascan_on_start", &TForm1::cbxClearScanDataOnStart},
};
// The same six keys as SavedOptions, in the order ReadSettings restores them; each missing key
// reads as false.
const TOptionKey ReadOptions[] = {
    {"hide_hosts_arp2", &TForm1::cbxHidePhantomHostsARP},
    {"clear_datascan_on_start", &TForm1::cbxClearScanDataOnStart},
    {"hide_randomized_macs", &TForm1::cbxRandomMacDisable},
    {"disable_upnp", &TForm1::cbxDisableUPnP},
    {"full_scan", &TForm1::cbxExtendedScan1},
    // Restored as well: a user who ticks it expects it to stay.
    {"show_macs", &TForm1::cbxShowMACs},
};
// Settings key of the ping time-out, whose value selects the speed preset.
constexpr const char *PingTimeoutKey = "ping_timeout";

} // namespace

// The widgets must exist before FormCreate runs, because it fills and enables them; a null udps is
// replaced there by a new TZtUDPS.
TForm1::TForm1(QWidget *parent, std::unique_ptr<TZtUDPS> udps)
    : QMainWindow(parent), ZtUDPS1(std::move(udps))
{
    // ---- Design state ----
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Do VE Vezover"));
    setWindowIcon(AppIcon());
    // 704 x 561 inside is also the least: 720 x 600 with the frame.
    setMinimumSize(704, 561);
    resize(704, 561);
    setWindowOpacity(1.0);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlCentral"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildHeader(central);
    BuildTopBar(central);
    BuildPages(central);
    setCentralWidget(central);
    BuildStatusBar();

    // Each timer is single-shot, so it fires once per start; the intervals are 1 s, 100 ms and 500
    // ms.
    Timer2 = Named(new QTimer(this), "Timer2");
    Timer2->setInterval(1000);
    Timer2->setSingleShot(true);
    Timer3 = Named(new QTimer(this), "Timer3");
    Timer3->setInterval(100);
    Timer3->setSingleShot(true);
    Timer4 = Named(new QTimer(this), "Timer4");
    Timer4->setInterval(500);
    Timer4->setSingleShot(true);
    // Polls for a file handed over by a second instance; it starts once
    // that hand-off exists.
    tmrMonitorHtmxScd = Named(new QTimer(this), "tmrMonitorHtmxScd");
    // Repeats every 500 ms once started (it is not single-shot), unlike the three timers above.
    tmrMonitorHtmxScd->setInterval(500);
    // Timer2 (end of the start-up ARP refresh), Timer3 (update check) and
    // Timer4 (scan data given at start) get their handlers with those
    // features; until then nothing starts them.

    ZtFormSR1 = new TZtFormSR(this);
    frmAbout = new TfrmAbout(this);

    // Key preview: the window sees Esc before the focused control does.
    qApp->installEventFilter(this);

    FormCreate();
}

TForm1::~TForm1()
{
    // Removed before FormDestroy so no event reaches the filter while the window is being torn
    // down.
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TForm1::BuildHeader(QWidget *host)
{
    // Fixed at 58 pixels so the header keeps its height when the window grows; all extra height
    // goes to the pages.
    auto *header = Named(new QFrame(host), "pnlHeader");
    header->setFixedHeight(58);
    header->setStyleSheet(QStringLiteral(
        "#pnlHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #16202B, stop:1 #243447);"
        " border-bottom: 2px solid #FF0080; }"
        "#AdvGlowButton1 { border: 1px solid transparent; border-radius: 6px; background: transparent; }"
        "#AdvGlowButton1:hover { border-color: #4D9BFF; background: rgba(77,155,255,40); }"
        "#AdvGlowButton1:pressed { background: rgba(77,155,255,90); }"));
    // Left to right: icon, title, stretch, link, logo, separator, version and About button; the
    // stretch pushes everything after the title to the right edge.
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 6, 10, 6);
    row->setSpacing(10);

    // Sets only the WindowText colour of a label's palette, so light text reads on the dark
    // gradient while the font and other roles stay as they are.
    auto whiteText = [](QLabel *l, const QColor &c) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, c);
        l->setPalette(pal);
    };

    auto *appIcon = Named(new QLabel(header), "imgAppIcon");
    appIcon->setPixmap(AppIconPixmap(38));
    row->addWidget(appIcon);

    lbTitle = Named(new QLabel(QStringLiteral("Do VE Vezover"), header), "lbTitle");
    QFont tf = lbTitle->font();
    // The title is 8 points larger than the label's default font and bold.
    tf.setPointSize(tf.pointSize() + 8);
    tf.setBold(true);
    lbTitle->setFont(tf);
    whiteText(lbTitle, QColor(0xF2, 0xF5, 0xF8));
    row->addWidget(lbTitle);
    row->addStretch(1);

    lbLink = new TLinkLabel(QStringLiteral("ZeDadu"), header);
    lbLink->setObjectName(QStringLiteral("lbLink"));
    lbLink->SetNormalColor(QColor(0xC8, 0xD4, 0xE0));
    lbLink->setToolTip(QString::fromLatin1(MakerHomePage));
    // The link and the logo below both open the same page through OpenMakerPage.
    connect(lbLink, &TClickableLabel::clicked, this, &TForm1::OpenMakerPage);
    row->addWidget(lbLink);

    imgLogo = new TClickableLabel(QString(), header);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(MakerLogoPixmap(34));
    imgLogo->setCursor(Qt::PointingHandCursor);
    imgLogo->setToolTip(QString::fromLatin1(MakerHomePage));
    connect(imgLogo, &TClickableLabel::clicked, this, &TForm1::OpenMakerPage);
    row->addWidget(imgLogo);

    auto *sep = new QFrame(header);
    sep->setFrameShape(QFrame::VLine);
    sep->setStyleSheet(QStringLiteral("color: #3C4A5C;"));
    row->addWidget(sep);

    lbVer = Named(new QLabel(header), "lbVer");
    whiteText(lbVer, QColor(0x9F, 0xB3, 0xC8));
    row->addWidget(lbVer);

    // Its look comes from the "#AdvGlowButton1" rules in the header's style sheet, which match
    // through this object name.
    AdvGlowButton1 = Named(new QToolButton(header), "AdvGlowButton1");
    AdvGlowButton1->setIcon(AboutButtonIcon());
    AdvGlowButton1->setIconSize(QSize(28, 28));
    AdvGlowButton1->setFixedSize(38, 38);
    AdvGlowButton1->setCursor(Qt::PointingHandCursor);
    AdvGlowButton1->setFocusPolicy(Qt::TabFocus);
    connect(AdvGlowButton1, &QToolButton::clicked, this, &TForm1::AdvGlowButton1Click);
    row->addWidget(AdvGlowButton1);

    // Relies on host's layout being the QVBoxLayout the constructor created; the same cast is used
    // by BuildTopBar and BuildPages.
    static_cast<QVBoxLayout *>(host->layout())->addWidget(header);
}

void TForm1::BuildTopBar(QWidget *host)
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
    // Grid: row 0 holds the hint line over two columns, row 1 the address field and its help
    // button, column 2 the scan button over rows 0 and 1, row 2 the options and row 3 the
    // progress.
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    Label1 = Named(new QLabel(QStringLiteral("empty AutoRange ::: Single IP ::: Range (A-B) ::: List (A,B,C) "), bar),
                   "Label1");
    QFont small = Label1->font();
    small.setPointSizeF(small.pointSizeF() - 0.5);
    Label1->setFont(small);
    grid->addWidget(Label1, 0, 0, 1, 2);

    edIP = Named(new QLineEdit(bar), "edIP");
    edIP->setToolTip(QStringLiteral(" Leave empty for AutoScan ::: Single IP ::: IP Range (A-B) ::: List (A,B,C) "));
    edIP->setFont(LogFont(11));
    edIP->setMinimumHeight(28);
    edIP->setClearButtonEnabled(true);
    grid->addWidget(edIP, 1, 0);

    btnIpHelp = Named(new QToolButton(bar), "btnIpHelp");
    btnIpHelp->setToolTip(QStringLiteral(" IP HELP "));
    btnIpHelp->setIcon(IpHelpIcon());
    btnIpHelp->setIconSize(QSize(20, 20));
    btnIpHelp->setFixedSize(30, 28);
    btnIpHelp->setCursor(Qt::PointingHandCursor);
    grid->addWidget(btnIpHelp, 1, 1);

    // Kept disabled here; FormCreate enables it once the local address and settings are in place.
    btnSCAN = Named(new QPushButton(QStringLiteral("START SCAN"), bar), "btnSCAN");
    btnSCAN->setMinimumSize(150, 0);
    btnSCAN->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    btnSCAN->setCursor(Qt::PointingHandCursor);
    btnSCAN->setEnabled(false);
    connect(btnSCAN, &QPushButton::clicked, this, &TForm1::btnSCANClick);
    grid->addWidget(btnSCAN, 0, 2, 2, 1);

    // Interface choice and options.
    auto *options = new QHBoxLayout;
    options->setSpacing(8);
    // Both network-card pictures sit in the same grid cell: Image2 is drawn above Image3 and is
    // shown only while the controls are enabled (FormCreate and EnableDisableControls), otherwise
    // Image3 shows through.
    auto *icons = Named(new QWidget(bar), "pnlNetIcons");
    icons->setFixedSize(24, 24);
    auto *stack = new QGridLayout(icons);
    stack->setContentsMargins(0, 0, 0, 0);
    Image3 = Named(new QLabel(icons), "Image3");
    Image3->setPixmap(NetworkCardPixmap(false));
    Image3->setToolTip(QStringLiteral(" Select Network Interface "));
    Image2 = Named(new QLabel(icons), "Image2");
    Image2->setPixmap(NetworkCardPixmap(true));
    Image2->setToolTip(QStringLiteral(" Select Network Interface "));
    stack->addWidget(Image3, 0, 0);
    stack->addWidget(Image2, 0, 0); // added last: lies above Image3
    Image2->hide();
    options->addWidget(icons);

    cbNetInterface = Named(new QComboBox(bar), "cbNetInterface");
    // Editable so an address can be typed; NoInsert keeps typed text out of the list of this
    // computer's addresses.
    cbNetInterface->setEditable(true);
    cbNetInterface->setInsertPolicy(QComboBox::NoInsert);
    cbNetInterface->setMinimumWidth(150);
    cbNetInterface->setEnabled(false);
    options->addWidget(cbNetInterface);

    lbVPN = Named(new QLabel(QStringLiteral("VPN"), bar), "lbVPN");
    QFont vpnFont = lbVPN->font();
    vpnFont.setBold(true);
    lbVPN->setFont(vpnFont);
    lbVPN->hide();
    options->addWidget(lbVPN);
    options->addSpacing(6);

    cbxExtendedScan1 = Named(new QCheckBox(QStringLiteral("Full scan"), bar), "cbxExtendedScan1");
    cbxExtendedScan1->setEnabled(false);
    connect(cbxExtendedScan1, &QCheckBox::toggled, this, &TForm1::cbxExtendedScan1Click);
    options->addWidget(cbxExtendedScan1);
    cbxShowMACs = Named(new QCheckBox(QStringLiteral("Show MACs"), bar), "cbxShowMACs");
    cbxShowMACs->setEnabled(false);
    options->addWidget(cbxShowMACs);
    cbxClearScanDataOnStart =
        Named(new QCheckBox(QStringLiteral("Clear on scan start"), bar), "cbxClearScanDataOnStart");
    options->addWidget(cbxClearScanDataOnStart);
    options->addStretch(1);

    btnOpenScanData = Named(new QToolButton(bar), "btnOpenScanData");
    btnOpenScanData->setToolTip(QStringLiteral(" Load scan data from file "));
    btnOpenScanData->setIcon(OpenScanDataIcon());
    btnOpenScanData->setIconSize(QSize(24, 24));
    btnOpenScanData->setFixedSize(32, 30);
    btnOpenScanData->setAutoRaise(true);
    options->addWidget(btnOpenScanData);
    btnOpenReport = Named(new QToolButton(bar), "btnOpenReport");
    btnOpenReport->setToolTip(QStringLiteral(" Open HTMX Report "));
    btnOpenReport->setIcon(OpenReportIcon());
    btnOpenReport->setIconSize(QSize(24, 24));
    btnOpenReport->setFixedSize(32, 30);
    btnOpenReport->setAutoRaise(true);
    options->addWidget(btnOpenReport);
    grid->addLayout(options, 2, 0, 1, 3);

    // Progress.
    auto *progress = new QHBoxLayout;
    progress->setSpacing(10);
    pbar = Named(new TZtGauge(bar), "pbar");
    pbar->setFixedHeight(12);
    progress->addWidget(pbar, 1);
    // The minimum width is measured from the widest expected text (100% with a full count and a
    // time), so the label and the gauge beside it do not shift while the run proceeds.
    lbProgress = Named(new QLabel(QStringLiteral("0%"), bar), "lbProgress");
    lbProgress->setFont(LogFont(9));
    lbProgress->setMinimumWidth(QFontMetrics(lbProgress->font()).horizontalAdvance(
        QStringLiteral("100%   (254/254)   0:00:00")));
    progress->addWidget(lbProgress);
    grid->addLayout(progress, 3, 0, 1, 3);

    grid->setColumnStretch(0, 1);
    static_cast<QVBoxLayout *>(host->layout())->addWidget(bar);
}

void TForm1::BuildPages(QWidget *host)
{
    auto *pages = Named(new QWidget(host), "pnlPages");
    auto *pl = new QVBoxLayout(pages);
    pl->setContentsMargins(6, 6, 6, 2);

    PageControl = Named(new QTabWidget(pages), "PageControl");
    PageControl->setDocumentMode(false);

    // ---- Scanner tab: the log ----
    tbScaner = Named(new QWidget, "tbScaner");
    auto *sl = new QVBoxLayout(tbScaner);
    sl->setContentsMargins(0, 0, 0, 0);
    // Read-only rich text without wrapping, so each host stays on one line and the horizontal
    // scroll bar shows long rows.
    MemoLog = Named(new QTextEdit(tbScaner), "MemoLog");
    MemoLog->setReadOnly(true);
    MemoLog->setAcceptRichText(true);
    MemoLog->setFrameShape(QFrame::NoFrame);
    MemoLog->setLineWrapMode(QTextEdit::NoWrap);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    MemoLog->setFont(LogFont(12));
    MemoLog->document()->setDefaultFont(LogFont(12));
    MemoLog->document()->setDocumentMargin(8);
    {
        // The colours are set on both the editor and its viewport, and the viewport fills its
        // background, so the black base shows behind the text area as well as the frame.
        QPalette pal = MemoLog->palette();
        pal.setColor(QPalette::Base, Qt::black);
        pal.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
        pal.setColor(QPalette::Highlight, QColor(0x26, 0x4F, 0x78));
        pal.setColor(QPalette::HighlightedText, Qt::white);
        MemoLog->setPalette(pal);
        MemoLog->viewport()->setPalette(pal);
        MemoLog->viewport()->setAutoFillBackground(true);
        MemoLog->setTextColor(QColor(0xC0, 0xC0, 0xC0));
    }
    MemoLog->setStyleSheet(QStringLiteral(
        "QScrollBar { background: #111; border: none; }"
        "QScrollBar:vertical { width: 12px; } QScrollBar:horizontal { height: 12px; }"
        "QScrollBar::handle { background: #3A3F45; border-radius: 4px; margin: 2px; }"
        "QScrollBar::handle:vertical { min-height: 24px; } QScrollBar::handle:horizontal { min-width: 24px; }"
        "QScrollBar::handle:hover { background: #555C64; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
        "QAbstractScrollArea::corner { background: #111; }"));
    sl->addWidget(MemoLog);
    PageControl->addTab(tbScaner, QStringLiteral(" Scanner"));

    // ---- Settings tab ----
    tbOptions = Named(new QWidget, "tbOptions");
    auto *ol = new QVBoxLayout(tbOptions);
    ol->setContentsMargins(18, 16, 18, 16);
    ol->setSpacing(10);
    cbxRandomMacDisable = Named(new QCheckBox(QStringLiteral("Hide devices with randomized MAC addresses"), tbOptions),
                                "cbxRandomMacDisable");
    cbxHidePhantomHostsARP =
        Named(new QCheckBox(QStringLiteral("Hide phantom hosts [ARP]"), tbOptions), "cbxHidePhantomHostsARP");
    cbxDisableUPnP =
        Named(new QCheckBox(QStringLiteral("Disable UPnP discovery broadcast "), tbOptions), "cbxDisableUPnP");
    ol->addWidget(cbxRandomMacDisable);
    ol->addWidget(cbxHidePhantomHostsARP);
    ol->addWidget(cbxDisableUPnP);
    ol->addSpacing(8);

    grpScanSpeed = Named(new QGroupBox(QStringLiteral(" Scan speed "), tbOptions), "grpScanSpeed");
    auto *gl = new QGridLayout(grpScanSpeed);
    gl->setContentsMargins(14, 12, 14, 12);
    gl->setHorizontalSpacing(6);
    gl->setVerticalSpacing(8);
    // Filled in preset order: the loop's row i stores its new button into the member that
    // radios[i] points to.
    QRadioButton **radios[] = {&rbTurboSpeed, &rbFastScan, &rbMediumScan, &rbSlowScan};
    const char *noteNames[] = {"lbTurboNote", "lbFastNote", "lbMediumNote", "lbSlowNote"};
    for (int i = 0; i < int(SpeedPresets.size()); ++i) {
        const TSpeedPreset &p = SpeedPresets[size_t(i)];
        // The button's object name is the preset's RadioName; SpeedRadio later finds the button
        // for a preset by this name.
        auto *rb = new QRadioButton(QString::fromUtf8(p.Caption), grpScanSpeed);
        rb->setObjectName(QString::fromLatin1(p.RadioName));
        *radios[i] = rb;
        auto *cell = new QHBoxLayout;
        cell->setSpacing(3);
        cell->addWidget(rb);
        if (rb == rbFastScan) {
            // The recommended choice carries a red star right after its text.
            auto *star = Named(new QLabel(QStringLiteral("*"), grpScanSpeed), "lbFastStar");
            QFont starFont = star->font();
            starFont.setBold(true);
            star->setFont(starFont);
            QPalette sp = star->palette();
            sp.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
            star->setPalette(sp);
            cell->addWidget(star);
        }
        cell->addStretch(1);
        gl->addLayout(cell, i, 0);
        auto *note = Named(new QLabel(QString::fromUtf8(p.SideNote), grpScanSpeed), noteNames[i]);
        QPalette np = note->palette();
        np.setColor(QPalette::WindowText, QColor(0x70, 0x78, 0x84));
        note->setPalette(np);
        gl->addWidget(note, i, 1);
        // Every speed button uses the same handler, and only when it becomes checked, so a switch
        // between two buttons runs it once and not for the one being unchecked.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rbFastScanClick();
        });
    }
    gl->setColumnMinimumWidth(0, 190);
    gl->setColumnStretch(2, 1);
    // The default choice before ReadSettings applies the stored time-out; it is set with signals
    // blocked, so no handler runs while the page is still being built.
    SetRadioSilently(rbFastScan, true);
    auto *speedRow = new QHBoxLayout;
    speedRow->addWidget(grpScanSpeed);
    speedRow->addStretch(1);
    grpScanSpeed->setMinimumWidth(380);
    ol->addLayout(speedRow);
    ol->addStretch(1);
    PageControl->addTab(tbOptions, QStringLiteral(" Settings"));

    // ---- Randomized-MAC counter at the right end of the tab row ----
    pnlRandomMac = Named(new QFrame(PageControl), "pnlRandomMac");
    pnlRandomMac->setStyleSheet(QStringLiteral(
        "#pnlRandomMac { background: white; border: 1px solid #C9D1DB; border-radius: 3px; }"));
    auto *rl = new QHBoxLayout(pnlRandomMac);
    rl->setContentsMargins(6, 0, 8, 0);
    rl->setSpacing(4);
    lbTrojkat = Named(new QLabel(QStringLiteral("⚠"), pnlRandomMac), "lbTrojkat");
    QFont warnFont(QStringLiteral("Verdana"));
    warnFont.setPointSize(11);
    lbTrojkat->setFont(warnFont);
    QPalette wp = lbTrojkat->palette();
    wp.setColor(QPalette::WindowText, QColor(0xFF, 0x80, 0x80));
    lbTrojkat->setPalette(wp);
    lbRandomMacCnt = Named(new QLabel(QStringLiteral("Randomized MACs hidden: 0"), pnlRandomMac), "lbRandomMacCnt");
    rl->addWidget(lbTrojkat);
    rl->addWidget(lbRandomMacCnt);
    lbTrojkat->hide();
    lbRandomMacCnt->hide();
    // The panel follows its counter: shown exactly while the counter is.
    lbRandomMacCnt->installEventFilter(this);
    pnlRandomMac->hide();
    // Placed in the tab row's top-right corner, beside the tabs.
    PageControl->setCornerWidget(pnlRandomMac, Qt::TopRightCorner);

    pl->addWidget(PageControl);
    static_cast<QVBoxLayout *>(host->layout())->addWidget(pages, 1);
}

void TForm1::BuildStatusBar()
{
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    StatusPanel0 = Named(new QLabel(StatusBar1), "StatusPanel0");
    StatusPanel0->setMinimumWidth(160);
    StatusPanel0->setContentsMargins(6, 0, 6, 0);
    StatusPanel1 = new TClickableLabel(QString(), StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setContentsMargins(6, 0, 6, 0);
    StatusBar1->addWidget(StatusPanel0);
    // A stretch of 1 lets the second panel take the width left after the address panel's minimum
    // of 160.
    StatusBar1->addWidget(StatusPanel1, 1);
    setStatusBar(StatusBar1);
}

// ---------------------------------------------------------------------------
// Start-up

void TForm1::FormCreate()
{
    // Hint timings: the pause before a hint and the short pause between
    // neighbouring controls come from the application style (program
    // entry); hints stay up 8 s (eventFilter).

    StartedWithReport = false;
    StartedWithScanData = false;
    // Both flags are cleared first, then set only when there is exactly one argument after the
    // program name and it names an existing file.
    ClassifyStartupArgs(QCoreApplication::arguments(), StartedWithReport, StartedWithScanData);
    // File associations are checked here once they can be registered.

    PageControl->setCurrentWidget(tbScaner);

    // No web-view loader library is needed beside the executable here.

    setWindowTitle(QStringLiteral("Do VE Vezover"));
    lbVer->setText(GetAppVersion());

    if (!ZtUDPS1)
        ZtUDPS1 = std::make_unique<TZtUDPS>();
    const QString pcIP = ZtUDPS1->pcIP();
    const int lastDot = pcIP.lastIndexOf(QLatin1Char('.'));
    ScanBaseIP = lastDot >= 0 ? pcIP.left(lastDot + 1) : QString();
    StatusPanel0->setText(pcIP);
    Session.pcIP = pcIP;
    Session.pcMAC = ZtUDPS1->pcMAC();
    ConnectScanSession();
    ConnectHostActions();

    ShowWelcomeText();
    ReadSettings();

    {
        // Blocks the combo box's signals while it is filled, so clearing it and setting index 0
        // call no change handler; the first address becomes SelectedLocalIP, and an empty list
        // leaves SelectedLocalIP unchanged.
        const QSignalBlocker block(cbNetInterface);
        cbNetInterface->clear();
        cbNetInterface->addItems(ZtUDPS1->pcIPs());
        if (cbNetInterface->count() > 0) {
            cbNetInterface->setCurrentIndex(0);
            SelectedLocalIP = cbNetInterface->itemText(0);
        }
    }

    // The restart check (first start since the system came up) arrives with
    // the ARP refresh; until then every start takes the normal path.
    RebootRefreshMode = false;
    // Enabled only now that the address, settings and interface list are in place; before this the
    // scan button and options stay disabled from construction.
    btnSCAN->setEnabled(true);
    cbxShowMACs->setEnabled(true);
    cbxExtendedScan1->setEnabled(true);
    cbNetInterface->setEnabled(true);
    Image2->show();
    btnSCAN->setFocus(Qt::OtherFocusReason);
}

void TForm1::ClassifyStartupArgs(const QStringList &args, bool &startedWithReport, bool &startedWithScanData)
{
    startedWithReport = false;
    startedWithScanData = false;
    // Example: the arguments "prog", "report.HTMX" (an existing file) give the suffix "HTMX",
    // which matches "htmx" case-insensitively, so only startedWithReport is true; any other suffix
    // leaves both false.
    if (args.size() != 2 || !QFileInfo(args.at(1)).isFile())
        return;
    const QString suffix = QFileInfo(args.at(1)).suffix();
    startedWithReport = suffix.compare(QLatin1String("htmx"), Qt::CaseInsensitive) == 0;
    startedWithScanData = suffix.compare(QLatin1String("scd"), Qt::CaseInsensitive) == 0;
}

void TForm1::ReadSettings()
{
    // The stored time-out picks the speed button and the scanner tab caption; a value matching no
    // preset leaves the default button from BuildPages checked.
    iPingTimeout = ZtFormSR1->ReadRegINI(QString::fromLatin1(PingTimeoutKey), DefaultPingTimeout);
    ApplySpeedPreset(iPingTimeout);
    for (const TOptionKey &o : ReadOptions) {
        QCheckBox *box = this->*(o.Box);
        // Blocked so restoring the full-scan box does not run cbxExtendedScan1Click; its state is
        // stored into FullScanEnabled explicitly after the loop instead.
        const QSignalBlocker block(box);
        box->setChecked(ZtFormSR1->ReadRegINI(QString::fromLatin1(o.Key), false));
    }
    FullScanEnabled->store(cbxExtendedScan1->isChecked());
}

void TForm1::SaveSettings()
{
    for (const TOptionKey &o : SavedOptions)
        ZtFormSR1->SaveRegINI(QString::fromLatin1(o.Key), (this->*(o.Box))->isChecked());
    // Re-read from the checked button right before saving, so the stored time-out is the preset
    // shown on screen.
    iPingTimeout = ReadSpeedPreset();
    ZtFormSR1->SaveRegINI(QString::fromLatin1(PingTimeoutKey), iPingTimeout);
}

void TForm1::ShowWelcomeText()
{
    ::ShowWelcomeText(MemoLog);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system (such as a restore from minimized);
    // FormShow runs only for the program's own show.
    if (!event->spontaneous())
        FormShow();
}

void TForm1::FormShow()
{
    // A scan data file given at start (Timer4) and the update check (Timer3)
    // start here once those features exist.
    KeepFormOnScreen(this);
}

// ---------------------------------------------------------------------------
// Controls

void TForm1::EnableDisableControls(bool en)
{
    btnSCAN->setEnabled(en);
    btnIpHelp->setEnabled(en);
    cbxClearScanDataOnStart->setEnabled(en);
    cbxShowMACs->setEnabled(en);
    cbNetInterface->setEnabled(en);
    cbxExtendedScan1->setEnabled(en);
    btnOpenScanData->setEnabled(en);
    Image2->setVisible(en);
    if (en) {
        // The override cursor is a stack: each restore pops one entry, so the loop empties it
        // however many were pushed during a run.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        m_waitCursor = false;
        unsetCursor();
    }
}

void TForm1::cbxExtendedScan1Click()
{
    FullScanEnabled->store(cbxExtendedScan1->isChecked());
}

QRadioButton *TForm1::SpeedRadio(const TSpeedPreset &preset) const
{
    // Matches by the object name set from the preset's RadioName in BuildPages; nullptr when no
    // button carries it.
    const QString name = QString::fromLatin1(preset.RadioName);
    for (QRadioButton *rb : {rbTurboSpeed, rbFastScan, rbMediumScan, rbSlowScan})
        if (rb && rb->objectName() == name)
            return rb;
    return nullptr;
}

int TForm1::ReadSpeedPreset()
{
    for (const TSpeedPreset &p : SpeedPresets) {
        QRadioButton *rb = SpeedRadio(p);
        // The first preset whose button is checked sets iPingTimeout; with none checked the
        // previous value is returned unchanged.
        if (rb && rb->isChecked()) {
            iPingTimeout = p.PingTimeout;
            break;
        }
    }
    return iPingTimeout;
}

void TForm1::ApplySpeedPreset(int timeout)
{
    const TSpeedPreset *p = SpeedPresetFor(timeout);
    if (!p)
        return;
    SetRadioSilently(SpeedRadio(*p), true);
    // The scanner tab's caption follows the chosen preset, so the speed is visible without opening
    // the settings tab.
    PageControl->setTabText(PageControl->indexOf(tbScaner), QString::fromUtf8(p->TabCaption));
}

void TForm1::SetRadioSilently(QRadioButton *radio, bool checked)
{
    if (!radio)
        return;
    // Checking one button unchecks its siblings; none of them may react.
    std::vector<QSignalBlocker> blockers;
    // All direct-child radio buttons of the parent, the target included, stay blocked until the
    // vector is destroyed at the end of this function, so the exclusive group's unchecking of the
    // others triggers no handler.
    if (QWidget *group = radio->parentWidget())
        for (QRadioButton *sibling : group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
            blockers.emplace_back(sibling);
    radio->setChecked(checked);
}

void TForm1::rbFastScanClick()
{
    // Reads the checked button into iPingTimeout, then updates the tab caption for it; the radio
    // is set again silently, so no further toggled signal follows.
    iPingTimeout = ReadSpeedPreset();
    ApplySpeedPreset(iPingTimeout);
}

// ---------------------------------------------------------------------------
// About and the maker's page

void TForm1::ShowAbout(qreal opacity)
{
    if (!frmAbout)
        frmAbout = new TfrmAbout(this);
    // The main window's opacity is set for as long as the modal box runs and restored to fully
    // opaque after exec returns: 0.0 from the header button, 50/255 from Info1Click.
    setWindowOpacity(opacity);
    frmAbout->exec();
    setWindowOpacity(1.0);
}

void TForm1::AdvGlowButton1Click()
{
    ShowAbout(0.0);
}

void TForm1::Info1Click()
{
    ShowAbout(50.0 / 255.0);
}

void TForm1::OpenMakerPage()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(MakerHomePage)));
}

// ---------------------------------------------------------------------------
// Closing

bool TForm1::FormCloseQuery()
{
    // Set on every close attempt, even one refused below because a scan is running.
    TypewriterStop = true;
    if (ScanInProgress) {
        ShowWarningBox(QStringLiteral("Wait! scanning in progress!"));
        return false;
    }
    return true;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A refused query ignores the event, so the window stays open and FormClose does not run.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    SaveSettings();
    // A running shared-folder listing is asked to stop here (and given 2 s)
    // once that listing exists.
}

void TForm1::EndSessionClose()
{
    // The session is ending: a running scan must not hold it up.
    ScanInProgress = false;
    close();
    // An open box (About, a question) would otherwise keep the program alive.
    QApplication::closeAllWindows();
}

void TForm1::SaveSessionState()
{
    SaveSettings();
    // Saves settings and the window position together.
    ZtFormSR1->SavePos();
}

void TForm1::FormDestroy()
{
    // The lists are members and go with the window.
}

bool TForm1::FormKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    // The Escape press is consumed whatever the answer: true is returned for Yes and No alike.
    if (ShowQuestionBox(QStringLiteral("Close Application?")) == QMessageBox::Yes)
        close();
    return true;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The window system ends the application (the session manager's last
    // word at log-off): that is a session end, not a close to be refused.
    if (watched == qApp && event->type() == QEvent::Quit && event->spontaneous()) {
        EndSessionClose();
        return true;
    }
    if (watched == lbRandomMacCnt) {
        // The counter label's own show and hide events drive the corner panel, so the panel
        // appears exactly while the counter does; the event then goes on as normal.
        if (event->type() == QEvent::ShowToParent)
            pnlRandomMac->show();
        else if (event->type() == QEvent::HideToParent)
            pnlRandomMac->hide();
        return QMainWindow::eventFilter(watched, event);
    }

    auto *w = qobject_cast<QWidget *>(watched);
    // From here on only widgets inside this window are handled; events of other windows, such as
    // open dialogs, pass through untouched.
    if (!w || w->window() != this)
        return QMainWindow::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == edIP) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Both Return and the keypad's Enter in the address field go to edIPKeyDown and are
            // consumed, so the line edit does not see them.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                edIPKeyDown(key);
                return true;
            }
        }
        // Auto-repeat is skipped so holding Escape does not open one question box after another.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            return FormKeyDown(Qt::Key_Escape);
        break;
    case QEvent::ToolTip:
        if (!w->toolTip().isEmpty()) {
            auto *he = static_cast<QHelpEvent *>(event);
            // Shows the widget's own hint for HintHidePauseMs (8 s) instead of the default
            // duration; widgets without a hint keep the default handling.
            QToolTip::showText(he->globalPos(), w->toolTip(), w, QRect(), HintHidePauseMs);
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
