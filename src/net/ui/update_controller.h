#pragma once

#include "net/update_check.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTimer;
class TClickableLabel;

// The update check: once per program start, shortly after the window is
// first shown, the update server's control file is read in the background
// and status panel 1 tells the answer; a click on the panel opens the
// update wizard.
class TUpdateController : public QObject {
    Q_OBJECT
public:
    TUpdateController(TClickableLabel *statusPanel1, const QString &appVersionText,
                      QObject *parent = nullptr);

    // Written when the check has ended, read after it.
    bool UpdateAvailable = false;
    QString UpdateVersionInfo;

    // The first showing of the window starts Timer3; later ones do not.
    void FormShow();

    // Tests give the control file's address and the authority of their test
    // server; by default the address comes from UpdateControlUrl().
    void SetControlUrl(const QUrl &url) { m_url = url; m_urlSet = true; }
    void SetExtraAuthorities(const QList<QSslCertificate> &authorities) { m_authorities = authorities; }
    QUrl ControlUrl() const;

public slots:
    void Timer3Timer();
    // The check has ended (the design's message 0x464): acts the first time only.
    void UpdateCheckedMessage();
    void ShowUpdateStatus();
    // Opens the update wizard (panel 1 clicked, whatever it shows).
    void StatusBar1PanelClick();

signals:
    void updateChecked();

private:
    TClickableLabel *m_panel;
    QString m_appVersion; // "ver: 2.0.14"
    QTimer *Timer3;
    QPointer<TUpdateCheck> m_check;
    QUrl m_url;
    bool m_urlSet = false;
    QList<QSslCertificate> m_authorities;
    bool m_checkedOnce = false;
    bool m_statusShown = false;
    QTimer *m_blink = nullptr;
    QString m_shownUpdateText;
};

// The panel text when no update server is set.
QString NoUpdateServerText(const QString &appVersionText);
