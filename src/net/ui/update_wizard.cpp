/*
 * A modal dialog that walks through one update. The constructor builds the widgets and calls Check
 * at once, and Checked decides whether a newer version exists and offers Download. Downloaded
 * either re-enables Download on failure or offers the installer hand-over, and OpenInstaller
 * passes the saved file to the test opener or the desktop. Buttons are only shown or hidden, so
 * the user drives the order of steps. m_file and m_saved carry the check's result and the saved
 * path between steps, and every status goes through SetState into a plain-text label.
 */
#include "net/ui/update_wizard.h"

#include "platform/settings_store.h"
#include "platform/shell_open.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TUpdateWizard::TUpdateWizard(const QUrl &controlUrl, const QString &currentVersion,
                             const QList<QSslCertificate> &extraAuthorities, QWidget *parent)
    : QDialog(parent), m_url(controlUrl), m_current(currentVersion), m_authorities(extraAuthorities)
{
    setObjectName(QStringLiteral("WebUpdateWizard1"));
    setWindowTitle(QStringLiteral(" Do VE Vezover update"));
    setModal(true);
    setMinimumSize(520, 340);
    // When the platform gives no download folder, the home folder is used; SetDownloadFolder can
    // replace either before Download runs.
    m_folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (m_folder.isEmpty())
        m_folder = QDir::homePath();

    auto *column = new QVBoxLayout(this);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lbUpdateState"));
    m_state->setTextFormat(Qt::PlainText); // error texts and versions come from outside
    m_state->setWordWrap(true);
    m_state->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_state);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("mmUpdateNotes"));
    m_notes->setReadOnly(true);
    column->addWidget(m_notes, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbUpdate"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->hide();
    column->addWidget(m_progress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_download = new QPushButton(QStringLiteral("Download"), this);
    m_download->setObjectName(QStringLiteral("btnUpdateDownload"));
    m_install = new QPushButton(QStringLiteral("Open with package installer"), this);
    m_install->setObjectName(QStringLiteral("btnUpdateInstall"));
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("btnUpdateClose"));
    for (QPushButton *b : {m_download, m_install, m_close})
        buttons->addWidget(b);
    m_download->hide();
    m_install->hide();
    column->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_download, &QPushButton::clicked, this, &TUpdateWizard::Download);
    connect(m_install, &QPushButton::clicked, this, &TUpdateWizard::OpenInstaller);

    Check();
}

QString TUpdateWizard::PackageFileName(const QUrl &package)
{
    QString name;
    // Only ASCII letters, ASCII digits and the four punctuation marks survive, so path separators
    // and spaces are dropped: "my pkg (2).deb" becomes "mypkg2.deb".
    for (QChar c : package.fileName()) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += c;
        else if (c == u'.' || c == u'-' || c == u'_' || c == u'+')
            name += c;
    }
    // Leading dots are removed so the name never starts with a dot. The name is then cut to 120
    // characters, and an empty result falls back to a fixed name.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = name.left(120);
    return name.isEmpty() ? QStringLiteral("dovevezover-update") : name;
}

void TUpdateWizard::SetState(const QString &text)
{
    m_state->setText(text);
}

void TUpdateWizard::Check()
{
    m_notes->hide();
    if (m_url.isEmpty()) {
        SetState(QStringLiteral(
                     "No update server is set, so nothing was asked.\n\n"
                     "A package of the program may bring the address of its update control file; "
                     "otherwise set the https address as the value \"update_url\" in the settings "
                     "file %1.")
                     .arg(QDir::toNativeSeparators(TSettingsStore::Location())));
        return;
    }
    SetState(QStringLiteral("Checking %1 ...").arg(m_url.toDisplayString()));
    m_check = new TUpdateCheck(this);
    m_check->SetExtraAuthorities(m_authorities);
    connect(m_check, &TUpdateCheck::finished, this, &TUpdateWizard::Checked);
    m_check->Start(m_url);
}

void TUpdateWizard::Checked(const TUpdateCheck::TResult &result)
{
    // Uses deleteLater because this slot runs inside the check's finished signal; the pointer is
    // cleared since the wizard no longer uses it.
    m_check->deleteLater();
    m_check = nullptr;
    if (!result.Read) {
        SetState(QStringLiteral("The update server could not be read: %1").arg(result.Error));
        return;
    }
    m_file = result.File;
    // If m_current is not version text, CompareVersions returns 1, because the file's version was
    // already validated, so an update is offered.
    if (CompareVersions(m_file.Version, m_current) <= 0) {
        SetState(QStringLiteral("Do VE Vezover ver: %1 is current (the update server offers ver. %2).")
                     .arg(m_current, m_file.Version));
        return;
    }
    SetState(QStringLiteral("New version %1 is available (this is ver: %2).\nPackage: %3")
                 .arg(m_file.Version, m_current, m_file.Package.toDisplayString()));
    m_notes->setPlainText(m_file.Notes);
    m_notes->setVisible(!m_file.Notes.isEmpty());
    m_download->show();
    m_download->setDefault(true);
}

void TUpdateWizard::Download()
{
    m_download->setEnabled(false);
    m_progress->setValue(0);
    m_progress->show();
    // The target is fixed before fetching: the cleaned last part of the package address, placed
    // inside m_folder.
    const QString target = QDir(m_folder).filePath(PackageFileName(m_file.Package));
    SetState(QStringLiteral("Downloading %1 ...").arg(m_file.Package.toDisplayString()));
    m_fetch = new TUpdateDownload(this);
    m_fetch->SetExtraAuthorities(m_authorities);
    connect(m_fetch, &TUpdateDownload::progress, this, [this](qint64 received, qint64 total) {
        // With a known total the bar shows percent, for example 512 of 2048 bytes gives 25. An
        // unknown total (0 or less) sets the range to 0..0, which puts the bar in busy mode.
        if (total > 0) {
            m_progress->setRange(0, 100);
            m_progress->setValue(int(received * 100 / total));
        } else {
            m_progress->setRange(0, 0);
        }
    });
    connect(m_fetch, &TUpdateDownload::finished, this, &TUpdateWizard::Downloaded);
    m_fetch->Start(m_file.Package, m_file.Sha256, target);
}

void TUpdateWizard::Downloaded(bool ok, const QString &message)
{
    // Resets the range because a download of unknown size may have left the bar in busy mode.
    m_progress->setRange(0, 100);
    if (!ok) {
        m_progress->setValue(0);
        SetState(message);
        m_download->setEnabled(true);
        return;
    }
    m_progress->setValue(100);
    // On success the message carries the saved file's path; on failure it carries the error text.
    m_saved = message;
    SetState(QStringLiteral("The package was verified (SHA-256) and saved to:\n%1\n\n"
                            "Install it with your system's package installer.")
                 .arg(QDir::toNativeSeparators(m_saved)));
    m_download->hide();
    m_install->show();
    m_install->setDefault(true);
}

void TUpdateWizard::OpenInstaller()
{
    QString error;
    // The opener set by SetOpener takes precedence over the desktop's file opening.
    const bool opened = m_open ? m_open(m_saved, &error)
                               : ShellOpen::OpenUrl(QUrl::fromLocalFile(m_saved), &error);
    if (!opened)
        SetState(QStringLiteral("The package is saved to:\n%1\n\nIt could not be handed to a package "
                                "installer: %2")
                     .arg(QDir::toNativeSeparators(m_saved), error));
}
