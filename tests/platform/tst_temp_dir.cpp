#include "platform/temp_dir.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestTempDir : public QObject {
    Q_OBJECT

    enum Setup { Fresh, Existing0755, GroupWritable, WorldWritable, Symlink, ForeignOwner, NoRuntimeDir,
                 RuntimeMissing, RuntimeForeign };

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return 0;
        return st.st_mode & 07777;
    }

private slots:
    void privateFolder_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<bool>("underRuntime"); // else under the temp folder
        QTest::addColumn<bool>("accepted");
        QTest::newRow("fresh") << int(Fresh) << true << true;
        QTest::newRow("existing 0755 is tightened") << int(Existing0755) << true << true;
        QTest::newRow("group-writable refused") << int(GroupWritable) << true << false;
        QTest::newRow("world-writable refused") << int(WorldWritable) << true << false;
        QTest::newRow("symlink refused") << int(Symlink) << true << false;
        QTest::newRow("no runtime dir") << int(NoRuntimeDir) << false << true;
        QTest::newRow("runtime dir missing") << int(RuntimeMissing) << false << true;
        if (::getuid() == 0) {
            QTest::newRow("other owner refused") << int(ForeignOwner) << true << false;
            QTest::newRow("runtime dir of another user") << int(RuntimeForeign) << false << true;
        }
    }
    void privateFolder()
    {
        QFETCH(int, setup);
        QFETCH(bool, underRuntime);
        QFETCH(bool, accepted);

        QTemporaryDir runtime, tmp, elsewhere;
        QVERIFY(runtime.isValid() && tmp.isValid() && elsewhere.isValid());
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
            qputenv("TMPDIR", oldTmp);
        });

        const QString target = underRuntime
            ? runtime.path() + QStringLiteral("/dovevezover")
            : tmp.path() + QStringLiteral("/dovevezover-") + QString::number(::getuid());
        const QByteArray t = QFile::encodeName(target);
        switch (Setup(setup)) {
        case Fresh:
            break;
        case Existing0755:
            QVERIFY(::mkdir(t.constData(), 0755) == 0);
            break;
        case GroupWritable:
        case WorldWritable:
            QVERIFY(::mkdir(t.constData(), 0700) == 0);
            QVERIFY(::chmod(t.constData(), setup == GroupWritable ? 0770 : 0707) == 0);
            break;
        case Symlink:
            QVERIFY(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700) == 0);
            QVERIFY(QFile::link(elsewhere.path(), target));
            break;
        case ForeignOwner:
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
            QVERIFY(::chown(QFile::encodeName(runtime.path()).constData(), 65534, 65534) == 0);
            break;
        }

        const QString dir = UserTempDir();
        if (!accepted) {
            QCOMPARE(dir, QString());
            return;
        }
        QCOMPARE(dir, target + QLatin1Char('/'));
        QCOMPARE(modeOf(target), mode_t(0700));
        QVERIFY(S_ISDIR([&] { struct stat st {}; ::lstat(t.constData(), &st); return st.st_mode; }()));
        QCOMPARE(UserTempDir(), dir); // stable on the second call
    }
};

QTEST_GUILESS_MAIN(TestTempDir)
#include "tst_temp_dir.moc"
