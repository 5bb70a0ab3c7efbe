/*
 * Opens a terminal emulator running "ping -4 <ip>". BuildCommand tries $TERMINAL and then a fixed
 * list of known terminals through an injected lookup, and returns the first one found with
 * arguments in that terminal's own option style. Start checks the address, does the lookup with
 * QStandardPaths and launches the terminal detached, filling in an error text when it cannot.
 */
#include "platform/console_ping.h"

#include "base/ipv4.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ConsolePing {

QString WindowTitle()
{
    const QString circle = QString::fromUcs4(U"\U0001F7E2");
    return circle + QStringLiteral(" Do VE Vezover ") + circle;
}

namespace {

// How a terminal is told its title and the command to run.
enum class Style { DashE, DoubleDash, DashX, Kitty, Konsole };

struct TKnownTerminal {
    const char *name;
    Style style;
};

// x-terminal-emulator (Debian's alternative) promises -T and -e.
constexpr TKnownTerminal KnownTerminals[] = {
    {"x-terminal-emulator", Style::DashE}, {"gnome-terminal", Style::DoubleDash},
    {"konsole", Style::Konsole},           {"xfce4-terminal", Style::DashX},
    {"mate-terminal", Style::DashX},       {"kitty", Style::Kitty},
    {"alacritty", Style::DashE},           {"foot", Style::Kitty},
    {"xterm", Style::DashE},
};

// Only the file name is compared, so "/usr/bin/konsole" matches too. Unknown programs, including
// whatever $TERMINAL names, get "-T title -e command".
Style StyleFor(const QString &program)
{
    const QString base = QFileInfo(program).fileName();
    for (const TKnownTerminal &t : KnownTerminals)
        if (base == QLatin1String(t.name))
            return t.style;
    return Style::DashE;
}

QStringList ArgumentsFor(Style style, const QString &title, const QStringList &command)
{
    switch (style) {
    case Style::DoubleDash:
        return QStringList{QStringLiteral("--title=") + title, QStringLiteral("--")} + command;
    case Style::DashX:
        return QStringList{QStringLiteral("-T"), title, QStringLiteral("-x")} + command;
    case Style::Kitty:
        return QStringList{QStringLiteral("--title"), title} + command;
    case Style::Konsole:
        return QStringList{QStringLiteral("-p"), QStringLiteral("tabtitle=") + title,
                           QStringLiteral("-e")} + command;
    case Style::DashE:
        break;
    }
    return QStringList{QStringLiteral("-T"), title, QStringLiteral("-e")} + command;
}

} // namespace

TTerminalCommand BuildCommand(const QString &ip, const QString &terminalEnv,
                              const FindExecutable &find)
{
    // No count is passed, so ping keeps running while the terminal stays open; -4 keeps it on
    // IPv4.
    const QStringList ping{QStringLiteral("ping"), QStringLiteral("-4"), ip};

    QStringList candidates;
    // A blank $TERMINAL is ignored; if it names a listed terminal, the first lookup of that name
    // is the one that succeeds.
    if (!terminalEnv.trimmed().isEmpty())
        candidates << terminalEnv.trimmed();
    for (const TKnownTerminal &t : KnownTerminals)
        candidates << QString::fromLatin1(t.name);

    for (const QString &candidate : candidates) {
        // The first candidate with a non-empty path wins, and its style comes from the candidate's
        // name, not from the resolved path.
        const QString path = find(candidate);
        if (!path.isEmpty())
            return {path, ArgumentsFor(StyleFor(candidate), WindowTitle(), ping)};
    }
    return {};
}

bool Start(const QString &ip, QString *error)
{
    if (!IsValidIPv4(ip))
        return false;
    const TTerminalCommand cmd =
        BuildCommand(ip, qEnvironmentVariable("TERMINAL"),
                     [](const QString &name) { return QStandardPaths::findExecutable(name); });
    if (cmd.program.isEmpty()) {
        if (error) {
            // The message lists every known name so the user can install one or set TERMINAL.
            QStringList names;
            for (const TKnownTerminal &t : KnownTerminals)
                names << QString::fromLatin1(t.name);
            *error = QStringLiteral("Cannot ping %1 in a console: no terminal program is installed "
                                    "(looked for %2; set TERMINAL to the one you use).")
                         .arg(ip, names.join(QStringLiteral(", ")));
        }
        return false;
    }
    QProcess terminal;
    terminal.setProgram(cmd.program);
    terminal.setArguments(cmd.arguments);
    // The detached terminal gets the null device as stdin instead of this process's input.
    terminal.setStandardInputFile(QProcess::nullDevice());
    // errorString of the QProcess explains why the start failed.
    if (!terminal.startDetached()) {
        if (error)
            *error = QStringLiteral("Cannot ping %1 in a console: %2 did not start (%3).")
                         .arg(ip, cmd.program, terminal.errorString());
        return false;
    }
    return true;
}

} // namespace ConsolePing
