#pragma once

#include <QString>

#include <functional>

// Shows a file selected in the desktop's file manager: the freedesktop
// org.freedesktop.FileManager1.ShowItems call on the session bus. Where no
// file manager takes that call (no session bus, no such service, an error
// or no answer within a few seconds) the file's folder is opened with the
// desktop's opener instead. A relative `path` is taken from this program's
// working folder. Returns at once; `onFailure` hears why neither worked.
void ShowInFileManager(const QString &path, std::function<void(const QString &error)> onFailure = {});
