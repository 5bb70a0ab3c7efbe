/*
 * Turns a file kind and the folder remembered for a command into a dialog request, answers it
 * through the test hook when one is set or a real QFileDialog otherwise, then remembers the chosen
 * folder. ChooseFile builds the request and adjusts the answer, while RunFileDialog only asks.
 */
#include "widgets/file_dialog.h"

#include "widgets/form_settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

TFileDialogHook &Hook()
{
    // One hook for the whole process, built on first use; an empty function means the real dialog
    // is shown.
    static TFileDialogHook hook;
    return hook;
}

} // namespace

void SetFileDialogHook(TFileDialogHook hook)
{
    Hook() = std::move(hook);
}

QString RunFileDialog(QWidget *parent, const TFileDialogRequest &request)
{
    if (Hook())
        return Hook()(request);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The filter reads as the design words it; the pattern in brackets stays hidden.
    dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(request.Filter);
    dialog.setDefaultSuffix(request.DefaultSuffix);
    dialog.setDirectory(request.Directory);
    dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString ChooseFile(QWidget *parent, TZtFormSR *settings, const QString &folderKey, bool save,
                   const TFileKind &kind)
{
    const QString home = QDir::homePath() + QLatin1Char('/');
    TFileDialogRequest request;
    request.Save = save;
    request.Directory = settings ? settings->ReadRegINI(folderKey, home) : home;
    request.FileName = kind.ProposedName;
    request.Filter = kind.Description + QStringLiteral(" (") + kind.Pattern + QLatin1Char(')');
    request.DefaultSuffix = kind.Suffix;
    QString chosen = RunFileDialog(parent, request);
    if (chosen.isEmpty())
        return QString();
    // The folder is kept with its trailing slash, so "/home/u/a.scd" stores "/home/u/"; a name
    // with no slash leaves the setting unchanged.
    const int slash = chosen.lastIndexOf(QLatin1Char('/'));
    if (settings && slash >= 0)
        settings->SaveRegINI(folderKey, chosen.left(slash + 1));
    // A hook's answer never passes through the dialog's default suffix, so the kind's suffix is
    // added here as well.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + kind.Suffix;
    return chosen;
}
