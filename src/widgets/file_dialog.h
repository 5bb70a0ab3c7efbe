#pragma once

#include <QString>

#include <functional>

class QWidget;
class TZtFormSR;

// One kind of file the window saves and opens.
struct TFileKind {
    QString Description;   // shown as the dialog's filter: "(Scan Data  Files *.scd)"
    QString Pattern;       // "*.scd"
    QString Suffix;        // "scd": appended to a name typed without one
    QString ProposedName;  // "ScanData.scd"
};

// Everything a file dialog is asked; handed to the hook instead of opening a window.
struct TFileDialogRequest {
    bool Save = false;
    QString Directory;
    QString FileName;
    QString Filter;        // Qt's form: "(Scan Data  Files *.scd) (*.scd)"
    QString DefaultSuffix;
};

// While a hook is set, dialogs call it instead of showing a window and take
// its answer (empty: cancelled). Tests choose files this way; an empty
// function restores the real dialogs.
using TFileDialogHook = std::function<QString(const TFileDialogRequest &)>;
void SetFileDialogHook(TFileDialogHook hook);

// Runs the dialog: the chosen path, or empty when the user cancels. An
// existing file is replaced without a question, and the open dialog takes a
// name that does not exist (opening it then tells why it failed).
QString RunFileDialog(QWidget *parent, const TFileDialogRequest &request);

// What the four file commands share: the dialog opens in the folder last used
// for this command (setting `folderKey`; the user's home at first) with the
// kind's proposed name; the chosen name's folder (with its trailing
// separator) becomes the setting, and a name without an extension gets the
// kind's. Empty when cancelled; then no setting changes.
QString ChooseFile(QWidget *parent, TZtFormSR *settings, const QString &folderKey, bool save,
                   const TFileKind &kind);
