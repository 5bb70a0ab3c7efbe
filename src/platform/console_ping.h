#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Opens the user's terminal running a continuous IPv4 ping of one address.
namespace ConsolePing {

// "🟢 Do VE Vezover 🟢"
QString WindowTitle();

struct TTerminalCommand {
    QString program;       // empty when no terminal was found
    QStringList arguments; // passed as a list, never through a shell
};

// Maps a program name to its full path (empty when not installed).
using FindExecutable = std::function<QString(const QString &)>;

// The terminal to use: $TERMINAL first, then x-terminal-emulator, then common
// terminals; each gets its own way of naming the title and the command.
TTerminalCommand BuildCommand(const QString &ip, const QString &terminalEnv,
                              const FindExecutable &find);

// Starts the terminal detached; false when `ip` is no dotted quad or no
// terminal could be started, with `error` saying why (for the user).
bool Start(const QString &ip, QString *error = nullptr);

} // namespace ConsolePing
