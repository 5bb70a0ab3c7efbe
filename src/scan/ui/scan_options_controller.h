#pragma once

#include "scan/speed_preset.h"

#include <QObject>

#include <array>

class QCheckBox;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TScanSession;
class TZtFormSR;

// The widgets of the scan options: the check boxes of both tabs, the speed
// presets and the tab whose caption names the chosen preset.
struct TScanOptionWidgets {
    QCheckBox *cbxExtendedScan1 = nullptr;
    QCheckBox *cbxShowMACs = nullptr;
    QCheckBox *cbxHidePhantomHostsARP = nullptr;
    QCheckBox *cbxDisableUPnP = nullptr;
    QCheckBox *cbxRandomMacDisable = nullptr;
    QCheckBox *cbxClearScanDataOnStart = nullptr;
    QSpinBox *seSweepRate = nullptr;
    // In SpeedPresets order.
    std::array<QRadioButton *, 4> SpeedRadios{};
    QTabWidget *PageControl = nullptr;
    QWidget *tbScaner = nullptr;
};

// The options that act on a scan: keeps the session in step with the check
// boxes and the sweep rate, the speed preset with its radio buttons and tab caption, and reads
// and saves them all as settings.
class TScanOptionsController : public QObject {
    Q_OBJECT
public:
    TScanOptionsController(TScanSession *session, TZtFormSR *settings, const TScanOptionWidgets &widgets,
                           QObject *parent = nullptr);

    void ReadSettings();
    void SaveSettings();

    // Ping time-out in seconds of the preset last read or chosen.
    int PingTimeout() const { return m_pingTimeout; }
    // Time-out of the first checked speed button (TURBO, Fast, Medium, Slow),
    // kept as PingTimeout; unchanged when none is checked.
    int ReadSpeedPreset();
    // Checks the preset's button and sets the tab caption; other values
    // change nothing.
    void ApplySpeedPreset(int timeout);
    // Checks a radio button without running its handler.
    static void SetRadioSilently(QRadioButton *radio, bool checked);

private:
    // Shared handler of the four speed radio buttons.
    void rbFastScanClick();
    void cbxExtendedScan1Click();
    // The options that act on a run, as the check boxes show them now.
    void SyncScanOptions();

    TScanSession *m_session;
    TZtFormSR *m_settings;
    TScanOptionWidgets m_w;
    int m_pingTimeout = DefaultPingTimeout;
};
