/*
 * Keeps the scan session's options in step with the option widgets and moves them to and from
 * stored settings. The constructor wires the check boxes, sweep-rate box and speed radios to
 * handlers that push what the widgets show to the session. ReadSettings fills the widgets with
 * their signals blocked and then pushes everything once; SaveSettings writes them back. The ping
 * time-out lives in m_pingTimeout: ReadSpeedPreset takes it from the checked radio, and
 * ApplySpeedPreset goes the other way, from a time-out to a radio and the tab caption.
 */
#include "scan/ui/scan_options_controller.h"

#include "scan/scan_session.h"
#include "widgets/form_settings.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <vector>

namespace {

// The option check boxes and their settings, in the order the window
// writes them (and, read back, the order the start-up reads them).
struct TOptionKey {
    const char *Key;
    // A pointer to member, so one table serves any widget set: m_w.*(o.Box) picks the box out of
    // this controller's own widgets.
    QCheckBox *TScanOptionWidgets::*Box;
};
const TOptionKey SavedOptions[] = {
    {"full_scan", &TScanOptionWidgets::cbxExtendedScan1},
    {"show_macs", &TScanOptionWidgets::cbxShowMACs},
    {"hide_hosts_arp2", &TScanOptionWidgets::cbxHidePhantomHostsARP},
    {"disable_upnp", &TScanOptionWidgets::cbxDisableUPnP},
    {"hide_randomized_macs", &TScanOptionWidgets::cbxRandomMacDisable},
    {"clear_datascan_on_start", &TScanOptionWidgets::cbxClearScanDataOnStart},
};
const TOptionKey ReadOptions[] = {
    {"hide_hosts_arp2", &TScanOptionWidgets::cbxHidePhantomHostsARP},
    {"clear_datascan_on_start", &TScanOptionWidgets::cbxClearScanDataOnStart},
    {"hide_randomized_macs", &TScanOptionWidgets::cbxRandomMacDisable},
    {"disable_upnp", &TScanOptionWidgets::cbxDisableUPnP},
    {"full_scan", &TScanOptionWidgets::cbxExtendedScan1},
    // Restored as well: a user who ticks it expects it to stay.
    {"show_macs", &TScanOptionWidgets::cbxShowMACs},
};
constexpr const char *PingTimeoutKey = "ping_timeout";
constexpr const char *SweepRateKey = "sweep_rate";

} // namespace

TScanOptionsController::TScanOptionsController(TScanSession *session, TZtFormSR *settings,
                                               const TScanOptionWidgets &widgets, QObject *parent)
    : QObject(parent), m_session(session), m_settings(settings), m_w(widgets)
{
    setObjectName(QStringLiteral("ScanOptions"));
    // "Full scan" and the speed presets have their handlers; the others act
    // on the next run, so the session always sees them as shown.
    connect(m_w.cbxExtendedScan1, &QCheckBox::toggled, this, &TScanOptionsController::cbxExtendedScan1Click);
    // Show MACs and the randomized-MAC box get no handler here; only these three boxes and the
    // sweep rate feed TScanOptions.
    for (QCheckBox *box : {m_w.cbxClearScanDataOnStart, m_w.cbxDisableUPnP, m_w.cbxHidePhantomHostsARP})
        connect(box, &QCheckBox::toggled, this, &TScanOptionsController::SyncScanOptions);
    connect(m_w.seSweepRate, qOverload<int>(&QSpinBox::valueChanged), this, &TScanOptionsController::SyncScanOptions);
    for (QRadioButton *rb : m_w.SpeedRadios)
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for the button going off as well as the one going on; reacting only to
            // `on` runs the handler once per change of preset.
            if (on)
                rbFastScanClick();
        });
}

void TScanOptionsController::ReadSettings()
{
    // If the stored value matches no preset, ApplySpeedPreset leaves the radios as they are, yet
    // PingTimeout() still returns the stored value until a radio is read.
    m_pingTimeout = m_settings->ReadRegINI(QString::fromLatin1(PingTimeoutKey), DefaultPingTimeout);
    ApplySpeedPreset(m_pingTimeout);
    for (const TOptionKey &o : ReadOptions) {
        QCheckBox *box = m_w.*(o.Box);
        // Blocked so that filling the boxes does not call SyncScanOptions or SetFullScan once per
        // box.
        const QSignalBlocker block(box);
        box->setChecked(m_settings->ReadRegINI(QString::fromLatin1(o.Key), false));
    }
    {
        // The box holds a stored rate out of bounds to the nearest bound.
        const QSignalBlocker block(m_w.seSweepRate);
        m_w.seSweepRate->setValue(m_settings->ReadRegINI(QString::fromLatin1(SweepRateKey), DefaultSweepRate));
    }
    // The signals were blocked during the fill, so these two calls are what hands the values just
    // read to the session.
    cbxExtendedScan1Click();
    SyncScanOptions();
}

void TScanOptionsController::SaveSettings()
{
    for (const TOptionKey &o : SavedOptions)
        m_settings->SaveRegINI(QString::fromLatin1(o.Key), (m_w.*(o.Box))->isChecked());
    // The checked radio's time-out; with no radio checked, the value kept from the last read or
    // choice is saved.
    m_pingTimeout = ReadSpeedPreset();
    m_settings->SaveRegINI(QString::fromLatin1(PingTimeoutKey), m_pingTimeout);
    m_settings->SaveRegINI(QString::fromLatin1(SweepRateKey), m_w.seSweepRate->value());
}

void TScanOptionsController::SyncScanOptions()
{
    TScanOptions options;
    options.ClearOnScanStart = m_w.cbxClearScanDataOnStart->isChecked();
    options.DisableUPnP = m_w.cbxDisableUPnP->isChecked();
    options.HidePhantomHostsARP = m_w.cbxHidePhantomHostsARP->isChecked();
    options.SweepRate = m_w.seSweepRate->value();
    m_session->SetOptions(options);
}

void TScanOptionsController::cbxExtendedScan1Click()
{
    m_session->SetFullScan(m_w.cbxExtendedScan1->isChecked());
}

int TScanOptionsController::ReadSpeedPreset()
{
    // Radio i pairs with preset i. For example, with only the third radio checked,
    // SpeedPresets[2].PingTimeout is kept. The first checked radio wins.
    for (size_t i = 0; i < SpeedPresets.size(); ++i) {
        if (m_w.SpeedRadios[i]->isChecked()) {
            m_pingTimeout = SpeedPresets[i].PingTimeout;
            break;
        }
    }
    return m_pingTimeout;
}

void TScanOptionsController::ApplySpeedPreset(int timeout)
{
    for (size_t i = 0; i < SpeedPresets.size(); ++i) {
        if (SpeedPresets[i].PingTimeout != timeout)
            continue;
        SetRadioSilently(m_w.SpeedRadios[i], true);
        // The tab is found by its page widget, so the caption follows tbScaner wherever that tab
        // sits.
        m_w.PageControl->setTabText(m_w.PageControl->indexOf(m_w.tbScaner),
                                    QString::fromUtf8(SpeedPresets[i].TabCaption));
        return;
    }
}

void TScanOptionsController::SetRadioSilently(QRadioButton *radio, bool checked)
{
    if (!radio)
        return;
    // Checking one button unchecks its siblings; none of them may react.
    std::vector<QSignalBlocker> blockers;
    // Each blocker stays alive until the function returns, so the siblings that auto-exclusivity
    // unchecks emit nothing. Only direct children of the radio's parent are covered.
    if (QWidget *group = radio->parentWidget())
        for (QRadioButton *sibling : group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
            blockers.emplace_back(sibling);
    radio->setChecked(checked);
}

void TScanOptionsController::rbFastScanClick()
{
    // Read, then apply: the new radio's time-out is stored and its caption put on the tab. The
    // apply step re-checks a button that is already checked, without signals.
    m_pingTimeout = ReadSpeedPreset();
    ApplySpeedPreset(m_pingTimeout);
}
