/*
 * Checks THostRow against its Tab-joined text. A row is built from text, with a host key passed
 * in, or by Make, which joins the five named columns and works out the key from the address. The
 * checks require Text to give back the text unchanged, ColumnCount to count Tab-separated fields
 * and each accessor to read a fixed field. A vendor column is added only to a row of exactly five
 * fields.
 */
#include "base/host_row.h"

#include <QtTest>

// The host row reads and writes the table's Tab-joined text unchanged,
// whatever its length, and names its columns in one place.
class TstHostRow : public QObject {
    Q_OBJECT
private slots:
    void textRoundTrip_data();
    void textRoundTrip();
    void columnsOfACompleteRow();
    void vendorColumnRules();
    void booleans();
};

void TstHostRow::textRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    // An empty text still holds one empty field, so it counts as one column, not zero.
    QTest::newRow("empty") << "" << 1;
    // A trailing Tab opens a further empty field: three Tabs give four columns.
    QTest::newRow("short") << "192.168.1.5\tx\tFalse\t" << 4;
    QTest::newRow("five") << "192.168.1.5\tnas\tFalse\t00:11:32:00:00:05\tFalse" << 5;
    QTest::newRow("six, empty vendor") << "192.168.1.5\tnas\tFalse\t\tFalse\t" << 6;
    QTest::newRow("seven") << "a\tb\tc\td\te\tf\tg" << 7;
}

void TstHostRow::textRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    // The second argument is taken as the host key as it stands, not worked out from the address.
    const THostRow row(text, 7);
    QCOMPARE(row.Text(), text);
    QCOMPARE(row.ColumnCount(), columns);
    QCOMPARE(row.HostKey, 7u);
    // Five fields or more make a row complete, so the first two rows here are not.
    QCOMPARE(row.IsComplete(), columns >= 5);
}

void TstHostRow::columnsOfACompleteRow()
{
    const THostRow row = THostRow::Make("192.168.1.50", "homeassistant", true, "DC:A6:32:00:00:50", false);
    QCOMPARE(row.Text(), QStringLiteral("192.168.1.50\thomeassistant\tTrue\tDC:A6:32:00:00:50\tFalse"));
    QCOMPARE(row.HostKey, 0xC0A80132u);
    QCOMPARE(row.IP(), QStringLiteral("192.168.1.50"));
    QCOMPARE(row.HostName(), QStringLiteral("homeassistant"));
    QVERIFY(row.IsHA());
    QCOMPARE(row.MAC(), QStringLiteral("DC:A6:32:00:00:50"));
    QVERIFY(!row.NoReply());
    // Five fields, so no vendor column yet.
    QVERIFY(!row.HasVendorColumn());
    QCOMPARE(THostRow("1.2.3.4\tx").MAC(), QString()); // absent columns read empty
}

void TstHostRow::vendorColumnRules()
{
    THostRow five("1.2.3.4\tx\tFalse\t00:11:32:00:00:01\tFalse");
    five.AppendVendor("Synology");
    five.AppendVendor("again"); // a row that has its vendor keeps it
    QCOMPARE(five.Text(), QStringLiteral("1.2.3.4\tx\tFalse\t00:11:32:00:00:01\tFalse\tSynology"));

    THostRow shortRow("1.2.3.4\tx\tFalse\t00:11:32:00:00:01");
    shortRow.AppendVendor("Synology");
    // Neither call adds a fifth or sixth field to a four-field row.
    shortRow.SetVendor("Synology");
    QCOMPARE(shortRow.ColumnCount(), 4);

    THostRow seven("a\tb\tFalse\td\tTrue\tf\tg");
    seven.SetVendor("v");
    seven.SetHostName("n");
    // On a seven-field row the vendor replaces the sixth field and the seventh is dropped, leaving
    // six.
    QCOMPARE(seven.Text(), QStringLiteral("a\tn\tFalse\td\tTrue\tv"));
}

void TstHostRow::booleans()
{
    QCOMPARE(BoolText(true), QStringLiteral("True"));
    QCOMPARE(BoolText(false), QStringLiteral("False"));
    // Only the word true, in any letter case, counts; a leading space or another word reads as
    // false.
    QVERIFY(IsTrueText("TRUE") && IsTrueText("true") && !IsTrueText("yes") && !IsTrueText(" True"));
    // The third and fifth fields go through the same case-blind test.
    QVERIFY(THostRow("1.2.3.4\tx\ttrue\t\tTRUE").IsHA());
    QVERIFY(THostRow("1.2.3.4\tx\ttrue\t\tTRUE").NoReply());
}

QTEST_GUILESS_MAIN(TstHostRow)
#include "tst_host_row.moc"
