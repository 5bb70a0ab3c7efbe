#pragma once

#include <QString>
#include <QUrl>

// Opens an address with the desktop's default application (a web page in
// the default browser, a folder in the file manager), as the shell's "open"
// does. The program that opens it is started detached and is never waited
// for; what can be known beforehand is checked, so a desktop without a
// browser gets an answer instead of silence.
namespace ShellOpen {

// False with `error` saying what could not be started and why.
bool OpenUrl(const QUrl &url, QString *error = nullptr);

} // namespace ShellOpen
