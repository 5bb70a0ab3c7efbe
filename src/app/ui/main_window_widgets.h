#pragma once

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QWidget;
class TClickableLabel;
class TLinkLabel;
class TZtGauge;

// The main window's controls, named as the design names them (each also
// carries that name as its objectName). Built once by BuildMainWindow; the
// window and its controllers are handed the ones they work with.
struct TMainWindowWidgets {
    // Header
    TClickableLabel *imgLogo = nullptr;
    TLinkLabel *lbLink = nullptr;
    QLabel *lbVer = nullptr;
    QToolButton *AdvGlowButton1 = nullptr;

    // Top bar
    QPushButton *btnSCAN = nullptr;
    QLineEdit *edIP = nullptr;
    QToolButton *btnIpHelp = nullptr;
    QCheckBox *cbxExtendedScan1 = nullptr;
    QCheckBox *cbxShowMACs = nullptr;
    QCheckBox *cbxClearScanDataOnStart = nullptr;
    QLabel *Image2 = nullptr; // coloured network card, above Image3
    QLabel *Image3 = nullptr; // grey network card
    QComboBox *cbNetInterface = nullptr;
    QLabel *lbVPN = nullptr;
    QToolButton *btnOpenScanData = nullptr;
    QToolButton *btnOpenReport = nullptr;
    TZtGauge *pbar = nullptr;
    QLabel *lbProgress = nullptr;

    // Pages
    QTabWidget *PageControl = nullptr;
    QWidget *tbScaner = nullptr;
    QWidget *tbOptions = nullptr;
    QTextEdit *MemoLog = nullptr;
    QFrame *pnlRandomMac = nullptr; // white panel at the right end of the tab row
    QLabel *lbTrojkat = nullptr;
    QLabel *lbRandomMacCnt = nullptr;
    QCheckBox *cbxRandomMacDisable = nullptr;
    QCheckBox *cbxHidePhantomHostsARP = nullptr;
    QCheckBox *cbxDisableUPnP = nullptr;
    QSpinBox *seSweepRate = nullptr;
    // rbTurboSpeed, rbFastScan, rbMediumScan, rbSlowScan, in SpeedPresets order
    std::array<QRadioButton *, 4> SpeedRadios{};

    // Status bar
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel0 = nullptr;          // the PC's own address
    TClickableLabel *StatusPanel1 = nullptr; // scan range, selection and update state
};

// Builds the window's controls in their design state (no behaviour) and fills `w`.
void BuildMainWindow(QMainWindow *window, TMainWindowWidgets &w);
