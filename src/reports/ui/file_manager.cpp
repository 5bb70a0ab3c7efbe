#include "reports/ui/file_manager.h"

#include "base/diagnostics.h"
#include "platform/shell_open.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

namespace {

// A file manager started on demand may take a moment; the answer is awaited
// by the event loop, never by the window.
constexpr int kCallTimeoutMs = 5000;

void OpenFolder(const QString &path, const std::function<void(const QString &)> &onFailure)
{
    QString error;
    if (!ShellOpen::OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()), &error) && onFailure)
        onFailure(error);
}

} // namespace

void ShowInFileManager(const QString &given, std::function<void(const QString &error)> onFailure)
{
    // The file manager has a working folder of its own: it gets the file's
    // absolute path (a relative one is this program's).
    const QString path = QFileInfo(given).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(lcReport) << "no session bus; opening the folder of" << path;
        OpenFolder(path, onFailure);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path, onFailure](QDBusPendingCallWatcher *w) {
                         if (w->isError()) {
                             qCDebug(lcReport) << "FileManager1 did not show" << path << ":"
                                               << w->error().message() << "; opening its folder";
                             OpenFolder(path, onFailure);
                         }
                         w->deleteLater();
                     });
}
