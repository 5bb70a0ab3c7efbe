/*
 * Tests the update checker's pieces: parsing of the key/value control file, numeric ordering of
 * versions, the HTTPS fetch of the control file and the checked download of the package. The
 * parsing, version, check and download tests are table driven: each _data slot builds rows and the
 * slot of the same name fetches their columns and compares. The network tests start a local HTTPS
 * test server whose Answers map a path to a status, a body and extra header lines. The client
 * accepts that server's certificate only after SetExtraAuthorities(TestAuthority()). Results
 * arrive through the finished signal, so each network test waits on a QSignalSpy before it reads
 * the signal's arguments.
 */
#include "net/update_check.h"
#include "net/update_control_file.h"
#include "net/update_download.h"
#include "support/https_test_server.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The package is one line repeated 1000 times, so it is far larger than the 1000-byte limit used
// by the "too large" download row.
const QByteArray kPackage = QByteArray("Do VE Vezover test package\n").repeated(1000);

// Returns the hex form, 64 lowercase digits, as a control file's sha256 line carries it; the
// download rows turn it back into raw bytes with fromHex.
QByteArray Sha(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray Control(const QByteArray &version, const QByteArray &package, const QByteArray &sha)
{
    return "# test\nversion: " + version + "\npackage: " + package + "\nsha256: " + sha
           + "\nnotes: first line\nnotes: second <b>line</b>\n";
}

} // namespace

// Lets the TResult carried by finished be read back from the spy's QVariant arguments with
// value<>().
Q_DECLARE_METATYPE(TUpdateCheck::TResult)

class TstUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every network test needs TLS, so without a backend the whole test case is skipped
        // instead of failing.
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
    }

    void controlFile_data()
    {
        // Sixty-four 'a' characters make a well-formed digest; rows shorten it or swap it for
        // non-hex characters to reach the digest checks.
        const QByteArray sha(64, 'a');
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("error");
        QTest::newRow("complete") << Control("2.1.0", "https://u.example/p.deb", sha) << "2.1.0" << "";
        // The parser is expected to drop the byte-order mark, the CR before each LF and blank
        // lines, to allow blanks around the colon, to ignore the unknown key and to accept
        // upper-case hex.
        QTest::newRow("CR LF, byte-order mark, blanks, unknown key")
            << QByteArray("\xEF\xBB\xBF" "version : 2.1\r\n\r\nchannel: beta\r\npackage: https://u.example/p.deb\r\nsha256:" + sha.toUpper() + "\r\n")
            << "2.1" << "";
        QTest::newRow("no version") << QByteArray("package: https://u.example/p\nsha256: " + sha) << "" << "the control file lacks version";
        QTest::newRow("no package") << QByteArray("version: 2\nsha256: " + sha) << "" << "the control file lacks package";
        QTest::newRow("no digest") << QByteArray("version: 2\npackage: https://u.example/p") << "" << "the control file lacks sha256";
        QTest::newRow("plain http package") << Control("2.1.0", "http://u.example/p.deb", sha) << "" << "line 3: package is no https address";
        QTest::newRow("user info in package") << Control("2.1.0", "https://me:pw@u.example/p.deb", sha) << "" << "line 3: package is no https address";
        QTest::newRow("short digest") << Control("2.1.0", "https://u.example/p", sha.left(63)) << "" << "line 4: sha256 is not 64 hexadecimal digits";
        QTest::newRow("digest not hex") << Control("2.1.0", "https://u.example/p", QByteArray(64, 'g')) << "" << "line 4: sha256 is not 64 hexadecimal digits";
        QTest::newRow("version with a word") << Control("2.1.0-beta", "https://u.example/p", sha) << "" << "line 2: version is not numbers joined by dots";
        QTest::newRow("version markup") << Control("<b>9</b>", "https://u.example/p", sha) << "" << "line 2: version is not numbers joined by dots";
        QTest::newRow("five numbers") << Control("1.2.3.4.5", "https://u.example/p", sha) << "" << "line 2: version is not numbers joined by dots";
        QTest::newRow("version twice") << QByteArray("version: 1\n" + Control("2", "https://u.example/p", sha)) << "" << "line 3: version given twice";
        QTest::newRow("line without key") << QByteArray("hello\n") << "" << "line 1: no \"key: value\"";
        // One byte over the limit; since the message names 65536, this row also ties
        // kMaxControlFileBytes to that value.
        QTest::newRow("too large") << QByteArray(kMaxControlFileBytes + 1, '#') << "" << "the control file is larger than 65536 bytes";
        // The byte 0xff can never occur in UTF-8, so the text must be rejected as a whole.
        QTest::newRow("not UTF-8") << QByteArray("version: 2\xff\n") << "" << "the control file is not UTF-8 text";
    }
    void controlFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, version);
        QFETCH(QString, error);
        TUpdateControlFile f;
        QString why;
        // The parse must return true exactly when the row expects no error, and why must then stay
        // empty.
        QCOMPARE(ParseUpdateControlFile(text, f, &why), error.isEmpty());
        QCOMPARE(why, error);
        // Failing rows expect an empty Version, so a failed parse must leave no version behind,
        // even in the row where a version was read before the error.
        QCOMPARE(f.Version, version);
        if (error.isEmpty()) {
            // The digest is kept decoded: 64 hex digits give 32 bytes.
            QCOMPARE(f.Sha256.size(), 32);
            QCOMPARE(f.Package.host(), QStringLiteral("u.example"));
        }
    }

    void notes()
    {
        TUpdateControlFile f;
        QVERIFY(ParseUpdateControlFile(Control("2.1.0", "https://u.example/p", QByteArray(64, '0')), f));
        // Notes lines are joined with a newline in file order, and markup stays as plain text.
        QCOMPARE(f.Notes, QStringLiteral("first line\nsecond <b>line</b>"));
        // On top of Control's two notes come one 600-character note and 300 short ones; the test
        // expects at most 200 lines, each at most 500 characters, so the long note, third in
        // order, is cut to 500.
        QByteArray many = Control("2", "https://u.example/p", QByteArray(64, '0'));
        many += "notes: " + QByteArray(600, 'n') + "\n";
        for (int i = 0; i < 300; ++i)
            many += "notes: n\n";
        QVERIFY(ParseUpdateControlFile(many, f));
        const QStringList lines = f.Notes.split(u'\n');
        QCOMPARE(lines.size(), 200);
        QCOMPARE(lines.at(2).size(), 500);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("newer minor") << "2.1.0" << "2.0.14" << 1;
        // As text "9" sorts after "14"; compared as numbers, 9 is less than 14.
        QTest::newRow("numbers, not text") << "2.0.9" << "2.0.14" << -1;
        QTest::newRow("equal") << "2.0.14" << "2.0.14" << 0;
        QTest::newRow("missing counts as 0") << "2.1" << "2.1.0" << 0;
        QTest::newRow("fourth number") << "2.0.14.1" << "2.0.14" << 1;
        QTest::newRow("major wins") << "10.0" << "9.99.99" << 1;
        QTest::newRow("leading zeros") << "2.01" << "2.1" << 0;
        // A version that does not parse sorts below any valid one, and two invalid versions
        // compare equal.
        QTest::newRow("invalid below valid") << "abc" << "0.0.1" << -1;
        QTest::newRow("valid above invalid") << "0" << "" << 1;
        QTest::newRow("both invalid") << "x" << "y" << 0;
        // "70000" is expected to rank as invalid, so it sorts below "1".
        QTest::newRow("too large a number") << "70000" << "1" << -1;
    }
    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const int c = CompareVersions(a, b);
        // CompareVersions may return any magnitude, so its sign is reduced to -1, 0 or 1 before
        // comparing.
        QCOMPARE((c > 0) - (c < 0), order);
    }

    void check_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("read") << "/update.txt" << true << true << "";
        // Without the extra authority the TLS handshake must fail; the empty errorPart accepts any
        // error text.
        QTest::newRow("untrusted certificate") << "/update.txt" << false << false << "";
        // The 302 answer must not be followed, and the error must name the status.
        QTest::newRow("redirect not followed") << "/moved.txt" << true << false << "HTTP 302";
        // The server has no Answers entry for this path.
        QTest::newRow("not found") << "/none.txt" << true << false << "";
        QTest::newRow("too large") << "/big.txt" << true << false << "larger than";
    }
    void check()
    {
        QFETCH(QString, path);
        QFETCH(bool, trusted);
        QFETCH(bool, read);
        QFETCH(QString, errorPart);
        THttpsTestServer server;
        QVERIFY(server.Listening());
        // The control file points at the package on the same server and carries its real digest.
        server.Answers[QStringLiteral("/update.txt")] = {200, Control("2.1.0", server.Url("/p.deb").toLatin1(), Sha(kPackage)), {}};
        server.Answers[QStringLiteral("/moved.txt")] = {302, {}, "Location: " + server.Url("/update.txt").toLatin1() + "\r\n"};
        // Ten bytes over the control file limit.
        server.Answers[QStringLiteral("/big.txt")] = {200, QByteArray(kMaxControlFileBytes + 10, '#'), {}};
        TUpdateCheck check;
        if (trusted)
            check.SetExtraAuthorities(TestAuthority());
        QSignalSpy done(&check, &TUpdateCheck::finished);
        check.Start(QUrl(server.Url(path)));
        // After the first finished, 50 ms more pass so that a second emission would show in the
        // count.
        QVERIFY(done.wait(10000));
        QTest::qWait(50);
        QCOMPARE(done.count(), 1);
        const auto r = done.at(0).at(0).value<TUpdateCheck::TResult>();
        QCOMPARE(r.Read, read);
        // contains("") is true, so rows with an empty errorPart accept any message.
        QVERIFY2(r.Error.contains(errorPart), qPrintable(r.Error));
        if (read)
            QCOMPARE(r.File.Version, QStringLiteral("2.1.0"));
        else
            QVERIFY(!r.Error.isEmpty());
        // One request in all proves the Location header of the 302 was never fetched.
        if (path == QLatin1String("/moved.txt"))
            QCOMPARE(server.Requests, 1);
    }

    void checkRefusesBeforeSending_data()
    {
        QTest::addColumn<QString>("url");
        // Each address must be refused before any connection is made; nothing needs to listen on
        // port 9.
        QTest::newRow("plain http") << "http://127.0.0.1:9/update.txt";
        QTest::newRow("no address") << "";
        QTest::newRow("file") << "file:///etc/passwd";
    }
    void checkRefusesBeforeSending()
    {
        QFETCH(QString, url);
        TUpdateCheck check;
        QSignalSpy done(&check, &TUpdateCheck::finished);
        check.Start(QUrl(url));
        // Even a refusal arrives through finished, so a caller waiting on the signal still sees
        // it.
        QVERIFY(done.wait(5000));
        QCOMPARE(done.at(0).at(0).value<TUpdateCheck::TResult>().Error,
                 QStringLiteral("the update address is no https address"));
    }

    void unreachable()
    {
        // Listening and then destroying the server at the end of this scope yields a port on which
        // nothing listens.
        quint16 port = 0;
        {
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost));
            port = s.serverPort();
        }
        TUpdateCheck check;
        QSignalSpy done(&check, &TUpdateCheck::finished);
        check.Start(QUrl(QStringLiteral("https://127.0.0.1:%1/update.txt").arg(port)));
        // A longer wait than the other tests allow, since the failed connection decides when
        // finished comes.
        QVERIFY(done.wait(20000));
        const auto r = done.at(0).at(0).value<TUpdateCheck::TResult>();
        QVERIFY(!r.Read);
        QVERIFY(!r.Error.isEmpty());
    }

    void download_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("targetName");
        QTest::addColumn<QByteArray>("sha");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("verified") << "/p.deb" << "p.deb" << Sha(kPackage) << kMaxPackageBytes << true << "";
        // A new account has no Downloads folder yet.
        QTest::newRow("folder made") << "/p.deb" << "Downloads/p.deb" << Sha(kPackage) << kMaxPackageBytes << true
                                     << "";
        QTest::newRow("digest mismatch refused") << "/p.deb" << "p.deb" << Sha("other") << kMaxPackageBytes << false
                                                 << "does not match the SHA-256 checksum";
        // A limit of 1000 bytes is far below the package's size.
        QTest::newRow("too large") << "/p.deb" << "p.deb" << Sha(kPackage) << qint64(1000) << false << "larger than";
        QTest::newRow("missing") << "/gone.deb" << "p.deb" << Sha(kPackage) << kMaxPackageBytes << false << "HTTP 404";
    }
    void download()
    {
        QFETCH(QString, path);
        QFETCH(QString, targetName);
        QFETCH(QByteArray, sha);
        QFETCH(qint64, limit);
        QFETCH(bool, ok);
        QFETCH(QString, messagePart);
        THttpsTestServer server;
        server.Answers[QStringLiteral("/p.deb")] = {200, kPackage, {}};
        QTemporaryDir dir;
        const QString target = dir.filePath(targetName);
        TUpdateDownload d;
        d.SetExtraAuthorities(TestAuthority());
        QSignalSpy done(&d, &TUpdateDownload::finished);
        // The digest goes in as raw bytes, and limit caps how many bytes are accepted.
        d.Start(QUrl(server.Url(path)), QByteArray::fromHex(sha), target, limit);
        QVERIFY(done.wait(10000));
        QCOMPARE(done.at(0).at(0).toBool(), ok);
        const QString message = done.at(0).at(1).toString();
        QVERIFY2(message.contains(messagePart), qPrintable(message));
        // The target exists only on success, and in no case may a file named like the target plus
        // ".part" remain.
        QCOMPARE(QFile::exists(target), ok);
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        if (ok) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), kPackage);
            // On success the message carries the target path.
            QCOMPARE(message, target);
        }
    }
};

// Runs the tests on a QCoreApplication event loop; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstUpdateCheck)
#include "tst_update_check.moc"
