#include "platform/temp_dir.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

bool isOwnDirectory(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Makes `path` (or accepts it) as a folder only this user can write to.
// Opened without following links, so what is checked is what is used.
bool makePrivate(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && !(st.st_mode & (S_IWGRP | S_IWOTH));
    // Ours and writable by us alone: also keep others from reading it.
    if (ok && (st.st_mode & 0777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

} // namespace
#endif

QString UserTempDir()
{
#ifdef Q_OS_UNIX
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QString dir;
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(runtime)) && isOwnDirectory(runtime))
        dir = QDir::cleanPath(QString::fromLocal8Bit(runtime)) + QStringLiteral("/dovevezover");
    else
        dir = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/dovevezover-") + QString::number(::getuid());
    if (!makePrivate(QFile::encodeName(dir)))
        return QString();
    return dir + QLatin1Char('/');
#else
    const QString dir = QDir::cleanPath(QDir::tempPath());
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
#endif
}
