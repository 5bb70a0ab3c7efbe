/*
 * Checks the text helpers that every reader of outside text shares, and the file functions built
 * on them. Bytes are decoded by their byte-order mark; without one they are read as UTF-8 only
 * when every sequence is valid, and otherwise as code page 1250. On writing, each line ends in CR
 * LF. ReadTextFile records the encoding it found in TTextFileContent, and EncodeTextLines takes
 * that encoding back to write the same bytes. Failed reads leave the caller's lines untouched.
 * Failed writes leave the old file in place, and their error text names the path and the reason.
 */
#include "base/code_page_1250.h"
#include "base/text.h"
#include "base/text_file.h"
#include "support/fifo_guard.h"

#include <QDir>

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

// The text rules every reader of outside text shares, and the program's
// text files: CR LF after every line, byte-order marks honoured on reading.
class TstTextFile : public QObject {
    Q_OBJECT
private slots:
    void splitLines_data();
    void splitLines();
    void trimControl();
    void readsEveryEncodingByItsMark_data();
    void readsEveryEncodingByItsMark();
    void withoutMarkUtf8OnlyWhenValid_data();
    void withoutMarkUtf8OnlyWhenValid();
    void writeEndsEveryLineWithCrLf();
    void roundTripKeepsAnyText();
    void unreadableOrOversizedFileLeavesLinesAlone();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void encodingIsKeptForWritingBack_data();
    void encodingIsKeptForWritingBack();
    void failuresNameTheFileAndTheReason();
};

void TstTextFile::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // Empty text gives no lines at all.
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("no break") << "a" << QStringList{"a"};
    // A break at the very end closes the last line without opening an empty one.
    QTest::newRow("final break starts no line") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("LF and lone CR") << "a\nb\rc" << QStringList{"a", "b", "c"};
    QTest::newRow("empty lines kept") << "a\r\n\r\n\nb" << QStringList{"a", "", "", "b"};
    // Only CR directly before LF is one break; LF then CR counts as two, with an empty line
    // between them.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
}

void TstTextFile::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitLines(text), lines);
}

void TstTextFile::trimControl()
{
    // Every character up to U+0020 is cut from both ends, spaces, tabs, CR, LF and other control
    // codes alike, while those inside stay.
    QCOMPARE(TrimControl(QStringLiteral(" \t\x01 a b \r\n\x1f")), QStringLiteral("a b"));
    QCOMPARE(TrimControl(QStringLiteral("\u00A0x\u00A0")), QStringLiteral("\u00A0x\u00A0")); // above U+0020 stays
    // Text made only of such characters trims to an empty string.
    QCOMPARE(TrimControl(QStringLiteral(" \t ")), QString());
    // Both letter cases count; any other character gives -1.
    QCOMPARE(HexDigitValue(u'f'), 15);
    QCOMPARE(HexDigitValue(u'A'), 10);
    QCOMPARE(HexDigitValue(u'g'), -1);
    QCOMPARE(HexDigitValue(QChar(0xFF10)), -1); // a full-width digit is no hex digit
}

void TstTextFile::readsEveryEncodingByItsMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Letters outside ASCII make each encoding's bytes differ, so a wrong guess would show in the
    // result.
    const QString text = QStringLiteral("żółw\r\nok\r\n");
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-8 without mark") << text.toUtf8();
    // Without a mark these bytes are not valid UTF-8, so the reader must fall back to code page
    // 1250.
    QTest::newRow("code page 1250 without mark") << CodePage1250::Encode(text);
    QByteArray le("\xFF\xFE");
    // size() counts 16-bit units, so two bytes each give the byte length.
    le.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 LE with mark") << le;
}

void TstTextFile::readsEveryEncodingByItsMark()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QStringList lines;
    // The final CR LF opens no line, so exactly two lines come back.
    QVERIFY(ReadTextLines(path, lines));
    QCOMPARE(lines, (QStringList{QStringLiteral("żółw"), QStringLiteral("ok")}));
}

void TstTextFile::withoutMarkUtf8OnlyWhenValid_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("nas\t1") << QStringLiteral("nas\t1");
    QTest::newRow("valid UTF-8") << QByteArray("\xC5\x82\xC4\x85ka") << QStringLiteral("łąka");
    // These bytes are not valid UTF-8, so they are read as code page 1250.
    QTest::newRow("code page 1250") << QByteArray("\xB3\xB9ka \xAF\xD3\xA3W") << QStringLiteral("łąka ŻÓŁW");
    // One bad sequence anywhere makes the whole file code page 1250.
    QTest::newRow("UTF-8 and one stray byte") << QByteArray("\xC5\x82 \x9A") << QStringLiteral("Ĺ‚ š");
    // A sequence cut off by the end of the bytes is invalid too, so this whole text is also read
    // as code page 1250.
    QTest::newRow("UTF-8 cut at the end") << QByteArray("ok\xC5") << QStringLiteral("okĹ");
}

void TstTextFile::withoutMarkUtf8OnlyWhenValid()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeTextBytes(bytes), text);
    // With no mark the detected encoding is System, whether the bytes were decoded as UTF-8 or as
    // code page 1250.
    QCOMPARE(DetectTextEncoding(bytes), TTextEncoding::System);
}

void TstTextFile::writeEndsEveryLineWithCrLf()
{
    // The last line gets CR LF as well, and an empty line becomes a bare CR LF.
    QCOMPARE(EncodeTextLines({"a", "", "b"}, TTextEncoding::System), QByteArray("a\r\n\r\nb\r\n"));
    // Utf8Bom puts the three-byte mark before the first line.
    QCOMPARE(EncodeTextLines({"ą"}, TTextEncoding::Utf8Bom), QByteArray("\xEF\xBB\xBF\xC4\x85\r\n"));
    // With System, no lines give no bytes at all.
    QCOMPARE(EncodeTextLines({}, TTextEncoding::System), QByteArray());
}

void TstTextFile::roundTripKeepsAnyText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.txt"));
    // The first line holds a Tab and a character outside the Basic Multilingual Plane, and an
    // empty line sits in the middle; both must survive either encoding.
    const QStringList lines{QStringLiteral("192.168.1.5\tnas ⚠ \U0001F7E2\tFalse"), QString(),
                            QStringLiteral("last")};
    // Each pass writes over the same path, so the second write replaces the first file.
    for (TTextEncoding e : {TTextEncoding::System, TTextEncoding::Utf8Bom}) {
        QVERIFY(WriteTextLines(path, lines, e));
        QStringList back;
        QVERIFY(ReadTextLines(path, back));
        QCOMPARE(back, lines);
    }
    // A missing parent folder is not made; the write just fails.
    QVERIFY(!WriteTextLines(dir.filePath(QStringLiteral("no/such/folder.txt")), lines,
                            TTextEncoding::System));
}

void TstTextFile::unreadableOrOversizedFileLeavesLinesAlone()
{
    QTemporaryDir dir;
    QStringList lines{QStringLiteral("kept")};
    // A missing file fails the read, and the caller's lines stay as they were.
    QVERIFY(!ReadTextLines(dir.filePath(QStringLiteral("missing")), lines));
    const QString big = dir.filePath(QStringLiteral("big"));
    // 100 characters plus CR LF make 102 bytes, above the 50-byte limit passed as the third
    // argument below.
    QVERIFY(WriteTextLines(big, {QString(100, u'x')}, TTextEncoding::System));
    // An oversized file fails the read just as a missing one does.
    QVERIFY(!ReadTextLines(big, lines, 50));
    QCOMPARE(lines, QStringList{QStringLiteral("kept")});
}

void TstTextFile::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    // A FIFO with no writer would block an open for reading.
    QTest::newRow("FIFO without a writer") << QStringLiteral("fifo");
    QTest::newRow("endless device") << QStringLiteral("/dev/zero");
    QTest::newRow("folder") << QStringLiteral("folder");
}

// Refused at once, by what was opened: nothing waits for a writer or reads
// a device without end.
void TstTextFile::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = kind;
    std::unique_ptr<TFifoGuard> fifo;
    if (kind == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("fifo.scd"));
        fifo = std::make_unique<TFifoGuard>(path);
        QVERIFY(fifo->Made());
    } else if (kind == QLatin1String("folder")) {
        path = dir.filePath(QStringLiteral("folder.scd"));
        QVERIFY(QDir().mkdir(path));
    } else if (!QFile::exists(path)) {
        // Where no such device exists the row is skipped, not failed.
        QSKIP("no such device here");
    }
    TTextFileContent content;
    content.Lines = QStringList{QStringLiteral("kept")};
    QString error;
    const bool read = ReadTextFile(path, content, &error);
    QVERIFY(!read);
    // The error names both the path and the reason.
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("not a regular file")), qPrintable(error));
    QCOMPARE(content.Lines, QStringList{QStringLiteral("kept")});
    if (fifo)
        QVERIFY(!fifo->Unblocked());
}

void TstTextFile::encodingIsKeptForWritingBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TTextEncoding>("encoding");
    const QStringList lines{QStringLiteral("żółw"), QStringLiteral("ok")};
    // Each row's bytes come from EncodeTextLines itself, so reading and encoding are checked to
    // agree both ways.
    QTest::newRow("no mark") << EncodeTextLines(lines, TTextEncoding::System) << TTextEncoding::System;
    QTest::newRow("UTF-8") << EncodeTextLines(lines, TTextEncoding::Utf8Bom) << TTextEncoding::Utf8Bom;
    QTest::newRow("UTF-16 LE") << EncodeTextLines(lines, TTextEncoding::Utf16LeBom) << TTextEncoding::Utf16LeBom;
    QTest::newRow("UTF-16 BE") << EncodeTextLines(lines, TTextEncoding::Utf16BeBom) << TTextEncoding::Utf16BeBom;
}

// What was read in an encoding is written back in it, byte for byte.
void TstTextFile::encodingIsKeptForWritingBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TTextEncoding, encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TTextFileContent content;
    // ReadTextFile fills in both the lines and the encoding it found, which EncodeTextLines then
    // uses to rebuild the bytes.
    QVERIFY(ReadTextFile(path, content));
    QCOMPARE(content.Lines, (QStringList{QStringLiteral("żółw"), QStringLiteral("ok")}));
    QCOMPARE(content.Encoding, encoding);
    QCOMPARE(EncodeTextLines(content.Lines, content.Encoding), bytes);
    QCOMPARE(DetectTextEncoding(bytes), encoding);
}

void TstTextFile::failuresNameTheFileAndTheReason()
{
    QTemporaryDir dir;
    QString error;
    TTextFileContent content;
    const QString missing = dir.filePath(QStringLiteral("missing.scd"));
    QVERIFY(!ReadTextFile(missing, content, &error));
    // The error carries the system's reason along with the path.
    QVERIFY2(error.contains(missing) && error.contains(QStringLiteral("No such file")), qPrintable(error));

    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/x.htmx"));
    QVERIFY(!WriteTextLines(nowhere, {QStringLiteral("a")}, TTextEncoding::Utf8Bom, &error));
    QVERIFY2(error.contains(nowhere) && error.contains(QStringLiteral("No such file")), qPrintable(error));

    // A failed replace (here: the file size limit stops the write) leaves
    // the old file as it was, and nothing beside it.
    const QString kept = dir.filePath(QStringLiteral("kept.txt"));
    QVERIFY(WriteTextLines(kept, {QStringLiteral("old")}, TTextEncoding::System));
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignored, it
    // leaves a failed write instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The soft limit drops to 16 bytes for this process, and the hard limit is kept so the old
    // limit can be set again.
    const rlimit small{16, limit.rlim_max};
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 102 bytes are needed, past the 16-byte limit, so the write stops partway.
    const bool written = WriteTextLines(kept, {QString(100, u'n')}, TTextEncoding::System, &error);
    // The limit is set back before any check, so a failing check cannot leave later tests limited.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QVERIFY(!written);
    QVERIFY2(error.contains(kept), qPrintable(error));
    QStringList lines;
    QVERIFY(ReadTextLines(kept, lines));
    QCOMPARE(lines, QStringList{QStringLiteral("old")});
    // Only files are listed, so a stray file beside kept.txt would show here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});
}

QTEST_GUILESS_MAIN(TstTextFile)
#include "tst_text_file.moc"
