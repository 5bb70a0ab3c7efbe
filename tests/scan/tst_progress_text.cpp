#include "scan/progress_text.h"

#include <QtTest>

class TstProgressText : public QObject {
    Q_OBJECT
private slots:
    void label_data();
    void label();
    void elapsed_data();
    void elapsed();
};

void TstProgressText::label_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("half of a /24") << 127 << 254 << 7u << " 50%   (127/254)   0:00:07";
    QTest::newRow("12.5 to even") << 1 << 8 << 0u << " 12%   (1/8)   0:00:00";
    QTest::newRow("37.5 to even") << 3 << 8 << 0u << " 38%   (3/8)   0:00:00";
    QTest::newRow("62.5 to even") << 5 << 8 << 0u << " 62%   (5/8)   0:00:00";
    QTest::newRow("below half rounds down") << 1 << 3 << 0u << " 33%   (1/3)   0:00:00";
    QTest::newRow("above half rounds up") << 2 << 3 << 0u << " 67%   (2/3)   0:00:00";
    QTest::newRow("done") << 254 << 254 << 3725u << "100%   (254/254)   1:02:05";
    QTest::newRow("zero total") << 0 << 0 << 1u << "  0%   (0/0)   0:00:01";
    QTest::newRow("refresh after a run: over 100") << 255 << 254 << 0u << "100%   (255/254)   0:00:00";
    QTest::newRow("day wraps") << 1 << 1 << 86405u << "100%   (1/1)   0:00:05";
}

void TstProgressText::label()
{
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(quint32, seconds);
    QFETCH(QString, text);
    QCOMPARE(ProgressLabelText(done, total, seconds), text);
}

void TstProgressText::elapsed_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0u << "0:00:00";
    QTest::newRow("minute") << 61u << "0:01:01";
    QTest::newRow("ten hours") << 36000u << "10:00:00";
    QTest::newRow("last second of the day") << 86399u << "23:59:59";
    QTest::newRow("a day wraps to 0") << 86400u << "0:00:00";
    QTest::newRow("day and 5 s") << 86405u << "0:00:05";
}

void TstProgressText::elapsed()
{
    QFETCH(quint32, seconds);
    QFETCH(QString, text);
    QCOMPARE(FormatElapsed(seconds), text);
}

QTEST_GUILESS_MAIN(TstProgressText)
#include "tst_progress_text.moc"
