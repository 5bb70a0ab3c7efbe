#include "base/code_page_1250.h"
#include "base/text_file.h"
#include "reports/scan_data_file.h"
#include "support/fifo_guard.h"
#include "support/file_and_rows.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// The rows of the design's example file.
const QStringList kRows{
    "192.168.1.1\trouter [HTTP]\tFalse\tE8:9C:25:01:02:03\tFalse\tASUSTek COMPUTER INC. Router, laptop",
    "192.168.1.7\t192.168.1.7 AS_HOST\tFalse\t5A:11:22:33:44:55\tFalse\t",
    "192.168.1.20\tnas\tFalse\t\tFalse",
    "192.168.1.50\thomeassistant\tTrue\tDC:A6:32:01:02:03\tFalse\tRaspberry Pi Trading Home Assistant Box",
    "192.168.1.80\tSalon – Głośnik ☕ 客厅\tFalse\t00:1D:BA:00:00:80\tFalse\tLab Audio LR-1",
};

THostList Table(const QStringList &rows)
{
    THostList list;
    for (const QString &r : rows)
        list << THostRow(r, 7);
    return list;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Utf16(const QString &text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out += littleEndian ? QByteArray{&lo, 1} + QByteArray{&hi, 1} : QByteArray{&hi, 1} + QByteArray{&lo, 1};
    }
    return out;
}

} // namespace

class TstScanDataFile : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsRowsAndOrder();
    void savedBytes();
    void readsEveryForm_data();
    void readsEveryForm();
    void codePageFileKeepsItsLettersOnResave();
    void emptyTableIsTheMarkAlone();
    void failedLoadLeavesRows();
    void boundsOfWhatAFileMayBecome_data();
    void boundsOfWhatAFileMayBecome();
    void longestRowAScanWritesLoads();
    void failedSaveLeavesTheOldFile();
};

void TstScanDataFile::roundTripKeepsRowsAndOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ScanData.scd"));
    QVERIFY(SaveScanData(path, Table(kRows)));
    THostList back;
    QVERIFY(LoadScanData(path, back));
    QCOMPARE(Texts(back), kRows);
    for (const THostRow &r : back)
        QCOMPARE(r.HostKey, 0u); // keys are not stored
}

// UTF-8 with its mark (names from the network in any script survive), a Tab
// between columns, CR LF after every line; five columns without a MAC, six
// with a MAC and an empty vendor (the line ends with a Tab).
void TstScanDataFile::savedBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ScanData.scd"));
    QVERIFY(SaveScanData(path, Table(kRows.mid(1, 2))));
    QCOMPARE(Bytes(path), QByteArray("\xEF\xBB\xBF"
                                     "192.168.1.7\t192.168.1.7 AS_HOST\tFalse\t5A:11:22:33:44:55\tFalse\t\r\n"
                                     "192.168.1.20\tnas\tFalse\t\tFalse\r\n"));
}

void TstScanDataFile::readsEveryForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    const QString a = QStringLiteral("192.168.1.5\tżółw\tFalse\t\tFalse");
    const QString b = QStringLiteral("192.168.1.6\tb\tTrue\tAA:BB:CC:DD:EE:FF\tFalse\tv");
    const QStringList both{a, b};
    QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + (a + "\r\n" + b + "\r\n").toUtf8() << both;
    QTest::newRow("UTF-16 LE") << Utf16(a + "\r\n" + b + "\r\n", true) << both;
    QTest::newRow("UTF-16 BE") << Utf16(a + "\r\n" + b + "\r\n", false) << both;
    QTest::newRow("no mark: UTF-8") << (a + "\r\n" + b + "\r\n").toUtf8() << both;
    // A file from a Windows machine: its ANSI code page, no mark.
    QTest::newRow("no mark: code page 1250") << CodePage1250::Encode(a + "\r\n" + b + "\r\n") << both;
    QTest::newRow("CR only") << (a + "\r" + b + "\r").toUtf8() << both;
    QTest::newRow("LF only") << (a + "\n" + b).toUtf8() << both;
    QTest::newRow("last line without a break") << (a + "\r\n" + b).toUtf8() << both;
    QTest::newRow("0 bytes") << QByteArray() << QStringList{};
    QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF") << QStringList{};
    // Lines of fewer than five columns (edited by hand) and empty lines are skipped.
    QTest::newRow("short rows skipped") << ("192.168.1.4\tfour\tFalse\t\r\n\r\n" + a + "\r\nnot a row\r\n").toUtf8()
                                        << QStringList{a};
}

void TstScanDataFile::readsEveryForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.scd"));
    Write(path, bytes);
    THostList back;
    QVERIFY(LoadScanData(path, back));
    QCOMPARE(Texts(back), rows);
}

// Polish letters of a file without a mark survive the load and a save.
void TstScanDataFile::codePageFileKeepsItsLettersOnResave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ansi.scd"));
    const QString row = QStringLiteral("192.168.1.9\tDrukarka łąka ŻÓŁW\tFalse\t\tFalse");
    const QByteArray bytes = CodePage1250::Encode(row + QStringLiteral("\r\n"));
    QCOMPARE(bytes, QByteArray("192.168.1.9\tDrukarka \xB3\xB9ka \xAF\xD3\xA3W\tFalse\t\tFalse\r\n"));
    Write(path, bytes);
    THostList rows;
    QVERIFY(LoadScanData(path, rows));
    QCOMPARE(Texts(rows), QStringList{row});
    QVERIFY(SaveScanData(path, rows));
    THostList again;
    QVERIFY(LoadScanData(path, again));
    QCOMPARE(Texts(again), QStringList{row});
}

void TstScanDataFile::emptyTableIsTheMarkAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.scd"));
    QVERIFY(SaveScanData(path, {}));
    QVERIFY(QFile::exists(path));
    // The mark alone, so that the desktop does not type it as text.
    QCOMPARE(Bytes(path), QByteArray("\xEF\xBB\xBF"));
    THostList back = Table(kRows);
    QVERIFY(LoadScanData(path, back));
    QCOMPARE(back.size(), 0);
}

void TstScanDataFile::failedLoadLeavesRows()
{
    QTemporaryDir dir;
    THostList rows = Table(kRows);
    QString error;
    const QString missing = dir.filePath(QStringLiteral("gone.scd"));
    QVERIFY(!LoadScanData(missing, rows, &error));
    QVERIFY2(error.contains(missing) && error.contains(QStringLiteral("No such file")), qPrintable(error));
    QVERIFY(!LoadScanData(dir.path(), rows, &error)); // a folder
    QVERIFY2(error.contains(dir.path()), qPrintable(error));
    // A FIFO (--load-scd fifo.scd) is refused at once, not waited on.
    const QString fifoPath = dir.filePath(QStringLiteral("fifo.scd"));
    TFifoGuard fifo(fifoPath);
    QVERIFY(fifo.Made());
    QVERIFY(!LoadScanData(fifoPath, rows, &error));
    QVERIFY2(error.contains(fifoPath) && error.contains(QStringLiteral("not a regular file")), qPrintable(error));
    QVERIFY(!fifo.Unblocked());
    QCOMPARE(Texts(rows), kRows);
}

// A file under the byte cap may still be millions of rows or one huge line:
// it is refused whole, naming the file and the bound, and the rows stay.
void TstScanDataFile::boundsOfWhatAFileMayBecome_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");     // rows loaded, or -1: refused
    QTest::addColumn<QString>("reason");
    const QByteArray minimal = "\t\t\t\t\r\n"; // the smallest complete row
    const qsizetype n = kMaxScanDataRows;
    const QString tooMany = QStringLiteral("It has more than %1 lines.").arg(n);
    QTest::newRow("as many rows as allowed") << minimal.repeated(n) << int(n) << QString();
    QTest::newRow("one row more") << minimal.repeated(n + 1) << -1 << tooMany;
    QTest::newRow("last row without a break") << minimal.repeated(n) + "\t\t\t\t" << -1 << tooMany;
    QTest::newRow("empty lines count") << QByteArray("\n").repeated(n + 1) << -1 << tooMany;
    QTest::newRow("lone CRs count") << QByteArray("\r").repeated(n + 1) << -1 << tooMany;
    QTest::newRow("UTF-16 rows") << Utf16(QString::fromLatin1(minimal.repeated(n + 1)), true) << -1 << tooMany;

    const QString row = QStringLiteral("10.0.0.1\t%1\tFalse\t\tFalse\r\n");
    const qsizetype room = kMaxScanDataLineChars - row.size() + 4; // what the name may take
    const QString tooLong = QStringLiteral("Line 2 is longer than %1 characters.").arg(kMaxScanDataLineChars);
    QTest::newRow("line as long as allowed")
        << (row.arg(u'a') + row.arg(QString(room, u'n'))).toUtf8() << 2 << QString();
    QTest::newRow("one character more")
        << (row.arg(u'a') + row.arg(QString(room + 1, u'n'))).toUtf8() << -1 << tooLong;
    // Characters, not bytes: two-byte letters fill a line no sooner.
    QTest::newRow("characters, not bytes")
        << (row.arg(u'a') + row.arg(QString(room, QChar(0x17C)))).toUtf8() << 2 << QString();
    QTest::newRow("one long line without a break")
        << "10.0.0.1\tx\tFalse\t\tFalse\r\n" + QByteArray(8 * 1024 * 1024, 'x') << -1 << tooLong;
}

void TstScanDataFile::boundsOfWhatAFileMayBecome()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.scd"));
    Write(path, bytes);
    THostList back = Table(kRows);
    QString error;
    const bool loaded = LoadScanData(path, back, &error);
    if (rows >= 0) {
        QVERIFY2(loaded, qPrintable(error));
        QCOMPARE(back.size(), rows);
        return;
    }
    QVERIFY(!loaded);
    QCOMPARE(error, QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    QCOMPARE(Texts(back), kRows);
}

// The bounds leave room: the longest row a scan can write (names cut at
// 256 characters, a UPnP row with three of them and a vendor) loads back.
void TstScanDataFile::longestRowAScanWritesLoads()
{
    const QString name(256, QChar(0x6C49)); // a name in a script of its own
    const QString vendor = QStringLiteral("Beijing National Railway Research & Design Institute of Signal & "
                                          "Communication Group Co..Ltd.");
    const QString longest = QStringList{QStringLiteral("255.255.255.255"), name + QStringLiteral(" [HTTP]"),
                                        QStringLiteral("False"), QStringLiteral("AA:BB:CC:DD:EE:FF"),
                                        QStringLiteral("False"),
                                        QStringList{name, name, name, vendor}.join(QStringLiteral(" / "))}
                                .join(u'\t');
    QVERIFY(longest.size() < kMaxScanDataLineChars / 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.scd"));
    QVERIFY(SaveScanData(path, Table({longest, longest})));
    THostList back;
    QString error;
    QVERIFY2(LoadScanData(path, back, &error), qPrintable(error));
    QCOMPARE(Texts(back), QStringList({longest, longest}));
}

void TstScanDataFile::failedSaveLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ScanData.scd"));
    QVERIFY(SaveScanData(path, Table(kRows.mid(0, 1))));
    const QByteArray before = Bytes(path);
    // The file size limit stops the write half-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{std::max<rlim_t>(before.size() + 10, 64), limit.rlim_max};
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool saved = SaveScanData(path, Table(kRows), &error);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QVERIFY(!saved);
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(Bytes(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ScanData.scd")});
}

QTEST_GUILESS_MAIN(TstScanDataFile)
#include "tst_scan_data_file.moc"
