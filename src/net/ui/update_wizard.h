#pragma once

#include "net/update_check.h"
#include "net/update_download.h"

#include <QDialog>
#include <QUrl>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The update wizard: checks the update server as soon as it opens, shows
// the new version and its notes, downloads the package (size-limited, with
// a progress bar), verifies its SHA-256 and hands the verified package to
// the desktop's package installer, or shows where it was saved. It never
// runs anything it downloaded.
class TUpdateWizard : public QDialog {
    Q_OBJECT
public:
    TUpdateWizard(const QUrl &controlUrl, const QString &currentVersion,
                  const QList<QSslCertificate> &extraAuthorities, QWidget *parent = nullptr);

    // Where the package is saved (default: the user's download folder).
    void SetDownloadFolder(const QString &folder) { m_folder = folder; }
    // Tests answer the installer hand-over themselves; by default the
    // desktop opens the file.
    using TOpener = std::function<bool(const QString &file, QString *error)>;
    void SetOpener(TOpener opener) { m_open = std::move(opener); }

    // A file name for the package from the last part of its address: letters,
    // digits, ".", "-", "_" and "+" only; never empty, never hidden.
    static QString PackageFileName(const QUrl &package);

private:
    void Check();
    void Checked(const TUpdateCheck::TResult &result);
    void Download();
    void Downloaded(bool ok, const QString &message);
    void OpenInstaller();
    void SetState(const QString &text);

    QUrl m_url;
    QString m_current;
    QList<QSslCertificate> m_authorities;
    QString m_folder;
    TOpener m_open;
    TUpdateControlFile m_file;
    QString m_saved;

    QLabel *m_state;
    QPlainTextEdit *m_notes;
    QProgressBar *m_progress;
    QPushButton *m_download;
    QPushButton *m_install;
    QPushButton *m_close;
    TUpdateCheck *m_check = nullptr;
    TUpdateDownload *m_fetch = nullptr;
};
