/*
 * Checks UserTempDir, which hands out a per-user private folder path ending in a slash. Each
 * privateFolder row points XDG_RUNTIME_DIR, TMPDIR and XDG_CACHE_HOME at fresh temporary folders
 * and plants one condition at the expected path. It then checks which of the runtime, temp and
 * cache places is chosen. It also checks that the result is a real directory of mode 0700 and that
 * a second call gives the same path. stderrOf captures what is said on standard error, so it can
 * be counted or kept out of the log.
 */
#include "platform/temp_dir.h"
#include "support/hostile_temp_folder.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// Setup values are the conditions planted at the expected path. privateFolder relies on
// SharedWorldWritable and every value after it being the cases run with XDG_RUNTIME_DIR unset.
class TestTempDir : public QObject {
    Q_OBJECT

    enum Setup { Fresh, Existing0755, GroupWritable, WorldWritable, Symlink, ForeignOwner, NoRuntimeDir,
                 RuntimeMissing, RuntimeForeign, SharedWorldWritable, SharedSymlink, SharedForeign,
                 SharedAndCacheHostile };
    // Which folder the result should land in; Nowhere means an empty string is expected.
    enum Where { Runtime, Tmp, Cache, Nowhere };

    // Everything this process writes to standard error while `run` runs.
    template <typename F>
    static QByteArray stderrOf(F run)
    {
        QTemporaryFile out;
        if (!out.open())
            return "cannot capture";
        std::fflush(stderr);
        // The real standard error is kept as a duplicate so it can be put back after run. Flushing
        // before each swap keeps already-buffered text on the right side of the swap.
        const int saved = ::dup(2);
        ::dup2(out.handle(), 2);
        run();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        out.seek(0);
        return out.readAll();
    }

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return 0;
        // Keeps the permission and special bits only. lstat reports on a link itself, and a path
        // it cannot read gives 0, which matches no expected mode.
        return st.st_mode & 07777;
    }

private slots:
    // Another user took the folder's name in the shared temp folder: the
    // private folder moves to the user's cache folder, said once.
    void hostileSharedFolderIsReplacedAndToldOnce()
    {
        THostileSharedTempFolder hostile;
        QVERIFY(hostile.IsReady());
        const QString shared = hostile.Shared();

        // The expected fallback lives in the cache folder that the hostile fixture provides.
        const QString fallback = hostile.Cache() + QStringLiteral("/dovevezover-tmp/");
        QStringList dirs;
        const QByteArray told = stderrOf([&] {
            for (int i = 0; i < 3; ++i)
                dirs << UserTempDir();
        });
        QCOMPARE(dirs, QStringList(3, fallback));
        // Three calls must give a single line on standard error, naming both the taken shared
        // folder and the fallback without its trailing slash.
        QCOMPARE(told.count('\n'), 1);
        QVERIFY2(told.contains(QFile::encodeName(shared)) && told.contains(QFile::encodeName(fallback.chopped(1))),
                 told.constData());
        QCOMPARE(modeOf(shared), mode_t(0777)); // the other user's folder is left alone
    }

    void privateFolder_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("where");
        QTest::newRow("fresh") << int(Fresh) << int(Runtime);
        QTest::newRow("existing 0755 is tightened") << int(Existing0755) << int(Runtime);
        QTest::newRow("group-writable: cache instead") << int(GroupWritable) << int(Cache);
        QTest::newRow("world-writable: cache instead") << int(WorldWritable) << int(Cache);
        QTest::newRow("symlink: cache instead") << int(Symlink) << int(Cache);
        QTest::newRow("no runtime dir") << int(NoRuntimeDir) << int(Tmp);
        QTest::newRow("runtime dir missing") << int(RuntimeMissing) << int(Tmp);
        QTest::newRow("shared temp, world-writable: cache instead") << int(SharedWorldWritable) << int(Cache);
        QTest::newRow("shared temp, symlink: cache instead") << int(SharedSymlink) << int(Cache);
        QTest::newRow("shared temp and cache not private") << int(SharedAndCacheHostile) << int(Nowhere);
        // Handing a folder to another owner with chown needs root, so these rows exist only when
        // the test runs as uid 0.
        if (::getuid() == 0) {
            QTest::newRow("other owner: cache instead") << int(ForeignOwner) << int(Cache);
            QTest::newRow("runtime dir of another user") << int(RuntimeForeign) << int(Tmp);
            QTest::newRow("shared temp, other owner: cache instead") << int(SharedForeign) << int(Cache);
        }
    }
    void privateFolder()
    {
        QFETCH(int, setup);
        QFETCH(int, where);

        QTemporaryDir runtime, tmp, elsewhere, cache;
        QVERIFY(runtime.isValid() && tmp.isValid() && elsewhere.isValid() && cache.isValid());
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        ::chmod(QFile::encodeName(cache.path()).constData(), 0700);
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldTmp = qgetenv("TMPDIR");
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // The cache home points at a folder that does not exist yet, so the cache cases also check
        // that it is created with mode 0700.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path() + QStringLiteral("/made")));
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
            qputenv("TMPDIR", oldTmp);
            qputenv("XDG_CACHE_HOME", oldCache);
        });

        // Without a usable runtime folder, the expected place is in TMPDIR with the uid in its
        // name; uid 1000, for example, expects TMPDIR/dovevezover-1000.
        const bool shared = setup >= SharedWorldWritable || setup == NoRuntimeDir || setup == RuntimeMissing
            || setup == RuntimeForeign;
        if (setup >= SharedWorldWritable)
            qunsetenv("XDG_RUNTIME_DIR");
        const QString expected = shared
            ? tmp.path() + QStringLiteral("/dovevezover-") + QString::number(::getuid())
            : runtime.path() + QStringLiteral("/dovevezover");
        const QByteArray t = QFile::encodeName(expected);
        switch (Setup(setup)) {
        case Fresh:
            break;
        case Existing0755:
            QVERIFY(::mkdir(t.constData(), 0755) == 0);
            break;
        case GroupWritable:
        case WorldWritable:
        case SharedWorldWritable:
        case SharedAndCacheHostile:
            QVERIFY(::mkdir(t.constData(), 0700) == 0);
            // GroupWritable gets 0770, WorldWritable gets 0707, and the shared cases get 0777.
            QVERIFY(::chmod(t.constData(), setup == GroupWritable ? 0770 : setup == WorldWritable ? 0707 : 0777) == 0);
            break;
        case Symlink:
        case SharedSymlink:
            QVERIFY(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700) == 0);
            // The link points at a private folder of the same user, so only the link itself makes
            // the place unacceptable.
            QVERIFY(QFile::link(elsewhere.path(), expected));
            break;
        case ForeignOwner:
        case SharedForeign:
            QVERIFY(::mkdir(t.constData(), 0700) == 0);
            QVERIFY(::chown(t.constData(), 65534, 65534) == 0);
            break;
        case NoRuntimeDir:
            qunsetenv("XDG_RUNTIME_DIR");
            break;
        case RuntimeMissing:
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path() + QStringLiteral("/gone")));
            break;
        case RuntimeForeign:
            // A runtime folder owned by someone else sends the result to TMPDIR.
            QVERIFY(::chown(QFile::encodeName(runtime.path()).constData(), 65534, 65534) == 0);
            break;
        }
        if (setup == SharedAndCacheHostile) {
            // The cache folder itself is made world-writable and named directly as the cache home.
            // The fallback then has no private place either, and the result is empty.
            QVERIFY(::chmod(QFile::encodeName(cache.path()).constData(), 0777) == 0);
            qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        }

        QString dir;
        // The output is captured only to keep it out of the test log.
        stderrOf([&] { dir = UserTempDir(); }); // told once per process: not checked here
        if (where == Nowhere) {
            QCOMPARE(dir, QString());
            return;
        }
        const QString target = where == Cache ? cache.path() + QStringLiteral("/made/dovevezover-tmp") : expected;
        QCOMPARE(dir, target + QLatin1Char('/'));
        QCOMPARE(modeOf(target), mode_t(0700));
        // lstat does not follow links, so this check also fails if the result is a symlink to a
        // directory.
        QVERIFY(S_ISDIR([&] { struct stat st {}; ::lstat(QFile::encodeName(target).constData(), &st); return st.st_mode; }()));
        if (where == Cache)
            QCOMPARE(modeOf(cache.path() + QStringLiteral("/made")), mode_t(0700)); // made private when missing
        QString again;
        stderrOf([&] { again = UserTempDir(); });
        QCOMPARE(again, dir); // stable on the second call
    }
};

QTEST_GUILESS_MAIN(TestTempDir)
#include "tst_temp_dir.moc"
