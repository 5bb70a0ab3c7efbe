/*
 * Runs a single update check per controller. FormShow arms the single-shot Timer3 once, using its
 * "tag" property as the armed mark. Timer3Timer then reads the control file through a
 * TUpdateCheck, or skips the fetch when ControlUrl is empty, and records UpdateAvailable and
 * UpdateVersionInfo. UpdateCheckedMessage and ShowUpdateStatus each act only once, guarded by
 * m_checkedOnce and m_statusShown, so the panel text is set once. An available update turns the
 * panel into a blinking rich-text button, and a click on the panel opens the update wizard
 * modally.
 */
#include "net/ui/update_controller.h"

#include "widgets/link_label.h"
#include "net/ui/update_wizard.h"

#include <QTimer>

namespace {

const QString kRed = QStringLiteral("#ff0044");
const QString kDim = QStringLiteral("#5a1020");

// Strips a leading "ver:" and surrounding spaces, so "ver: 2.0.14" becomes "2.0.14", the form
// CompareVersions accepts.
QString VersionNumber(const QString &appVersionText)
{
    QString v = appVersionText;
    if (v.startsWith(QLatin1String("ver:")))
        v = v.mid(4);
    return v.trimmed();
}

} // namespace

QString NoUpdateServerText(const QString &appVersionText)
{
    return QStringLiteral("No update server set: update check off (Do VE Vezover ") + appVersionText
           + QLatin1Char(')');
}

TUpdateController::TUpdateController(TClickableLabel *statusPanel1, const QString &appVersionText,
                                     QObject *parent)
    : QObject(parent), m_panel(statusPanel1), m_appVersion(appVersionText), Timer3(new QTimer(this))
{
    setObjectName(QStringLiteral("UpdateController"));
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(100);
    Timer3->setSingleShot(true);
    Timer3->setProperty("tag", 0);
    connect(Timer3, &QTimer::timeout, this, &TUpdateController::Timer3Timer);
    connect(m_panel, &TClickableLabel::clicked, this, &TUpdateController::StatusBar1PanelClick);
    m_panel->setText(QStringLiteral("Automatic updates ENABLED"));
}

QUrl TUpdateController::ControlUrl() const
{
    // A URL given by SetControlUrl wins even when it is empty; otherwise the setting or build
    // value is read anew on each call.
    return m_urlSet ? m_url : UpdateControlUrl();
}

void TUpdateController::FormShow()
{
    if (Timer3->property("tag").toInt() != 0)
        return;
    Timer3->setProperty("tag", 1);
    Timer3->start();
}

void TUpdateController::Timer3Timer()
{
    Timer3->stop();
    const QUrl url = ControlUrl();
    if (url.isEmpty()) {
        // Nobody to ask: nothing is sent, and the panel says so.
        UpdateAvailable = false;
        UpdateVersionInfo.clear();
        UpdateCheckedMessage();
        return;
    }
    auto *check = new TUpdateCheck(this);
    check->SetExtraAuthorities(m_authorities);
    m_check = check;
    connect(check, &TUpdateCheck::finished, this, [this, check](const TUpdateCheck::TResult &r) {
        UpdateVersionInfo = r.Read ? r.File.Version : QString();
        // A failed read leaves the version empty and reports no update; otherwise the offered
        // version must be strictly greater, so an equal version gives no update.
        UpdateAvailable = r.Read && CompareVersions(r.File.Version, VersionNumber(m_appVersion)) > 0;
        // Deleted later rather than here, because this lambda runs inside the check's own finished
        // signal.
        check->deleteLater();
        UpdateCheckedMessage();
    });
    check->Start(url);
}

void TUpdateController::UpdateCheckedMessage()
{
    if (m_checkedOnce)
        return;
    m_checkedOnce = true;
    ShowUpdateStatus();
    emit updateChecked();
}

void TUpdateController::ShowUpdateStatus()
{
    if (m_statusShown)
        return;
    m_statusShown = true;
    if (ControlUrl().isEmpty()) {
        m_panel->setTextFormat(Qt::PlainText);
        m_panel->setText(NoUpdateServerText(m_appVersion));
        return;
    }
    if (UpdateAvailable) {
        // The dark button style stays; later texts of the panel are plain.
        m_panel->setStyleSheet(QStringLiteral(
            "#StatusPanel1 { background: #1E232A; color: #E8EDF2; border: 1px solid #3A424C;"
            " border-radius: 3px; padding: 0 6px; }"
            "#StatusPanel1:hover { background: #2A313A; }"));
        m_panel->setCursor(Qt::PointingHandCursor);
        m_panel->setTextFormat(Qt::RichText);
        // The version passed the control file's digits-and-dots check; escaped all the same.
        const QString version = UpdateVersionInfo.toHtmlEscaped();
        const auto show = [this, version](const QString &colour) {
            m_shownUpdateText = QStringLiteral("<span style=\"font-family: Consolas, 'DejaVu Sans Mono', monospace;"
                                            " font-size: 14px; color: %1\"><b>Click &amp;&amp; get update: ver.%2</b></span>")
                                 .arg(colour, version);
            m_panel->setText(m_shownUpdateText);
        };
        show(kRed);
        m_blink = new QTimer(this);
        m_blink->setInterval(600);
        connect(m_blink, &QTimer::timeout, this, [this, show] {
            // Blinks only while the panel still shows the update text.
            if (m_panel->text() != m_shownUpdateText) {
                m_blink->stop();
                return;
            }
            // Each 600 ms tick swaps between kRed and kDim by looking at which of the two the
            // current text contains.
            show(m_shownUpdateText.contains(kRed) ? kDim : kRed);
        });
        m_blink->start();
        return;
    }
    QString text = QStringLiteral("It's current ver. of Do VE Vezover ") + m_appVersion;
    // An empty version means the read failed, so the current-version text carries the error note
    // instead.
    if (UpdateVersionInfo.isEmpty())
        text += QStringLiteral(" (web check error)");
    m_panel->setTextFormat(Qt::PlainText);
    m_panel->setText(text);
}

void TUpdateController::StatusBar1PanelClick()
{
    // The wizard does its own fresh check against the same address and authorities; exec blocks
    // until the dialog closes.
    TUpdateWizard wizard(ControlUrl(), VersionNumber(m_appVersion), m_authorities, m_panel->window());
    wizard.exec();
}
