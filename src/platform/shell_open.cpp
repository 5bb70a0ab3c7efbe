/*
 * Opens a URL through the desktop's xdg-open, checking first what can be checked so the caller
 * gets a readable reason on failure. OpenUrl validates the URL and finds xdg-open. For http and
 * https only, it asks DefaultHandler and HasFallbackBrowser whether any browser could take the
 * URL, then starts the opener detached.
 */
#include "platform/shell_open.h"

#include <QProcess>
#include <QStandardPaths>

namespace ShellOpen {

namespace {

constexpr int kQueryTimeoutMs = 3000;

// The error text is optional: a null pointer discards it.
void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The desktop entry registered for a URL scheme; empty when there is none.
QString DefaultHandler(const QString &scheme)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.setProgram(xdgMime);
    query.setArguments({QStringLiteral("query"), QStringLiteral("default"),
                        QStringLiteral("x-scheme-handler/") + scheme});
    query.setStandardInputFile(QProcess::nullDevice());
    query.setStandardErrorFile(QProcess::nullDevice());
    query.start();
    // A query that hangs past three seconds is killed and reaped with a short wait, and counts as
    // no handler.
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    // Output is capped at 4096 bytes and trimmed of its newline.
    return QString::fromLocal8Bit(query.readAllStandardOutput().left(4096)).trimmed();
}

// xdg-open falls back to these when no handler is registered.
bool HasFallbackBrowser()
{
    // A non-blank BROWSER variable counts regardless of the program it names.
    if (!qEnvironmentVariable("BROWSER").trimmed().isEmpty())
        return true;
    for (const char *name : {"x-www-browser", "www-browser", "sensible-browser", "firefox",
                             "firefox-esr", "chromium", "google-chrome"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return true;
    return false;
}

} // namespace

bool OpenUrl(const QUrl &url, QString *error)
{
    const QString shown = url.toDisplayString();
    if (!url.isValid()) {
        SetError(error, QStringLiteral("Cannot open \"%1\": it is no valid address.").arg(shown));
        return false;
    }
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        SetError(error, QStringLiteral("Cannot open %1: the desktop's opener (xdg-open, Debian package "
                                       "xdg-utils) is not installed.")
                            .arg(shown));
        return false;
    }
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // Other schemes, such as mailto, go to xdg-open unchecked.
    if (web && DefaultHandler(url.scheme()).isEmpty() && !HasFallbackBrowser()) {
        SetError(error, QStringLiteral("Cannot open %1: no web browser is installed or chosen as the "
                                       "default one.")
                            .arg(shown));
        return false;
    }
    QProcess open;
    open.setProgram(xdgOpen);
    // The opener gets the percent-encoded form, while the messages show the readable one.
    open.setArguments({url.toString(QUrl::FullyEncoded)});
    open.setStandardInputFile(QProcess::nullDevice());
    // A detached start returns once the opener runs; whether it then finds a handler is not seen,
    // so true means only that it started.
    if (!open.startDetached()) {
        SetError(error, QStringLiteral("Cannot open %1: %2 did not start (%3).")
                            .arg(shown, xdgOpen, open.errorString()));
        return false;
    }
    return true;
}

} // namespace ShellOpen
