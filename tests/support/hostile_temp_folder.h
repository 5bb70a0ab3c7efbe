#pragma once
// Another local user has taken this user's private folder name in the shared
// temp folder (a folder anyone may write to), and no runtime folder is set:
// the environment of a test that the program must not fall for. The private
// folder is expected in `Cache()` instead. The environment is restored when
// the fixture goes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

class THostileSharedTempFolder {
public:
    THostileSharedTempFolder()
    {
        ::chmod(QFile::encodeName(m_cache.path()).constData(), 0700);
        m_shared = QFile::encodeName(m_tmp.path() + QStringLiteral("/dovevezover-") + QString::number(::getuid()));
        m_ok = m_tmp.isValid() && m_cache.isValid() && ::mkdir(m_shared.constData(), 0777) == 0
               && ::chmod(m_shared.constData(), 0777) == 0;
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    }
    ~THostileSharedTempFolder()
    {
        Restore("XDG_RUNTIME_DIR", m_oldRuntime);
        Restore("TMPDIR", m_oldTmp);
        Restore("XDG_CACHE_HOME", m_oldCache);
    }
    THostileSharedTempFolder(const THostileSharedTempFolder &) = delete;
    THostileSharedTempFolder &operator=(const THostileSharedTempFolder &) = delete;

    bool IsReady() const { return m_ok; }
    // The other user's folder.
    QString Shared() const { return QFile::decodeName(m_shared); }
    // The user's cache folder, where the private folder goes instead.
    QString Cache() const { return m_cache.path(); }

private:
    struct TSaved {
        bool Set;
        QByteArray Value;
    };
    static TSaved Save(const char *name) { return {qEnvironmentVariableIsSet(name), qgetenv(name)}; }
    static void Restore(const char *name, const TSaved &saved)
    {
        if (saved.Set)
            qputenv(name, saved.Value);
        else
            qunsetenv(name);
    }

    TSaved m_oldRuntime = Save("XDG_RUNTIME_DIR");
    TSaved m_oldTmp = Save("TMPDIR");
    TSaved m_oldCache = Save("XDG_CACHE_HOME");
    QTemporaryDir m_tmp;
    QTemporaryDir m_cache;
    QByteArray m_shared;
    bool m_ok = false;
};
