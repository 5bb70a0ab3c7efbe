#include "base/text.h"
#include "base/text_file.h"

#include <QTemporaryDir>
#include <QtTest>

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
    void writeEndsEveryLineWithCrLf();
    void roundTripKeepsAnyText();
    void unreadableOrOversizedFileLeavesLinesAlone();
};

void TstTextFile::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("no break") << "a" << QStringList{"a"};
    QTest::newRow("final break starts no line") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("LF and lone CR") << "a\nb\rc" << QStringList{"a", "b", "c"};
    QTest::newRow("empty lines kept") << "a\r\n\r\n\nb" << QStringList{"a", "", "", "b"};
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
    QCOMPARE(TrimControl(QStringLiteral(" \t\x01 a b \r\n\x1f")), QStringLiteral("a b"));
    QCOMPARE(TrimControl(QStringLiteral("\u00A0x\u00A0")), QStringLiteral("\u00A0x\u00A0")); // above U+0020 stays
    QCOMPARE(TrimControl(QStringLiteral(" \t ")), QString());
    QCOMPARE(HexDigitValue(u'f'), 15);
    QCOMPARE(HexDigitValue(u'A'), 10);
    QCOMPARE(HexDigitValue(u'g'), -1);
    QCOMPARE(HexDigitValue(QChar(0xFF10)), -1); // a full-width digit is no hex digit
}

void TstTextFile::readsEveryEncodingByItsMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("żółw\r\nok\r\n");
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-8 without mark") << text.toUtf8();
    QByteArray le("\xFF\xFE");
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
    QVERIFY(ReadTextLines(path, lines));
    QCOMPARE(lines, (QStringList{QStringLiteral("żółw"), QStringLiteral("ok")}));
}

void TstTextFile::writeEndsEveryLineWithCrLf()
{
    QCOMPARE(EncodeTextLines({"a", "", "b"}, TTextEncoding::System), QByteArray("a\r\n\r\nb\r\n"));
    QCOMPARE(EncodeTextLines({"ą"}, TTextEncoding::Utf8Bom), QByteArray("\xEF\xBB\xBF\xC4\x85\r\n"));
    QCOMPARE(EncodeTextLines({}, TTextEncoding::System), QByteArray());
}

void TstTextFile::roundTripKeepsAnyText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.txt"));
    const QStringList lines{QStringLiteral("192.168.1.5\tnas ⚠ \U0001F7E2\tFalse"), QString(),
                            QStringLiteral("last")};
    for (TTextEncoding e : {TTextEncoding::System, TTextEncoding::Utf8Bom}) {
        QVERIFY(WriteTextLines(path, lines, e));
        QStringList back;
        QVERIFY(ReadTextLines(path, back));
        QCOMPARE(back, lines);
    }
    QVERIFY(!WriteTextLines(dir.filePath(QStringLiteral("no/such/folder.txt")), lines,
                            TTextEncoding::System));
}

void TstTextFile::unreadableOrOversizedFileLeavesLinesAlone()
{
    QTemporaryDir dir;
    QStringList lines{QStringLiteral("kept")};
    QVERIFY(!ReadTextLines(dir.filePath(QStringLiteral("missing")), lines));
    const QString big = dir.filePath(QStringLiteral("big"));
    QVERIFY(WriteTextLines(big, {QString(100, u'x')}, TTextEncoding::System));
    QVERIFY(!ReadTextLines(big, lines, 50));
    QCOMPARE(lines, QStringList{QStringLiteral("kept")});
}

QTEST_GUILESS_MAIN(TstTextFile)
#include "tst_text_file.moc"
