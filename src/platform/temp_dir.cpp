#include "platform/temp_dir.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

bool IsOwnDirectory(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Makes `path` (or accepts it) as a folder only this user can write to.
// Opened without following links, so what is checked is what is used.
bool MakePrivate(const QByteArray &path)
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

// The user's cache folder ($XDG_CACHE_HOME, else ~/.cache), made when
// missing; empty when it is not the user's own or others may write to it.
QString OwnCacheDir()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    QString cache;
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        cache = QDir::cleanPath(xdg);
    } else {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            return {};
        cache = QDir::cleanPath(home) + QStringLiteral("/.cache");
    }
    const QByteArray path = QFile::encodeName(cache);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)))
        return {};
    return cache;
}

} // namespace
#endif

QString UserTempDir()
{
#ifdef Q_OS_UNIX
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QString dir;
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(runtime)) && IsOwnDirectory(runtime))
        dir = QDir::cleanPath(QString::fromLocal8Bit(runtime)) + QStringLiteral("/dovevezover");
    else
        dir = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/dovevezover-") + QString::number(::getuid());
    if (MakePrivate(QFile::encodeName(dir)))
        return dir + QLatin1Char('/');
    // The name in a shared folder may have been taken by another user (a
    // folder others can write to, a link to elsewhere). Such a folder is
    // never used; a private one in the user's cache folder takes its place,
    // so the ARP lists, the single instance and the reports' copies still
    // work.
    const QString cache = OwnCacheDir();
    const QString fallback = cache.isEmpty() ? QString() : cache + QStringLiteral("/dovevezover-tmp");
    const bool usable = !fallback.isEmpty() && MakePrivate(QFile::encodeName(fallback));
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) {
        if (usable)
            std::fprintf(stderr, "dovevezover: the temporary folder %s is not private to this user; using %s instead\n",
                         QFile::encodeName(dir).constData(), QFile::encodeName(fallback).constData());
        else
            std::fprintf(stderr, "dovevezover: the temporary folder %s is not private to this user, and no private folder could be made\n",
                         QFile::encodeName(dir).constData());
    }
    return usable ? fallback + QLatin1Char('/') : QString();
#else
    const QString dir = QDir::cleanPath(QDir::tempPath());
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
#endif
}
