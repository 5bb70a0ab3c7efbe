/*
 * Tests how ComposeHostLog turns stored host rows into numbered, styled log lines. Each test
 * builds rows from tab-separated text (address, name, HA flag, MAC, a flag that is True for hosts
 * that did not answer, and an optional vendor column). The rows go through the shared vendor table
 * and TRenderOptions, and the test checks the plain text, individual segments, hidden-row counts
 * and any vendor columns written back into the rows. ComposeHostLog takes the rows by reference
 * and may append a vendor column, so each check that needs untouched input builds a fresh list.
 */
#include "results/host_line.h"
#include "results/vendor_table.h"

#include <QtTest>

// Registers TLogSegment with Qt's meta-type system so QTest can handle it as a value type.
Q_DECLARE_METATYPE(TLogSegment)

class TstHostLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void plainLines();
    void segmentFormats_data();
    void segmentFormats();
    void hiddenRandomized();
    void vendorColumn();
    void emptyList();
    void memoryMarks();

private:
    TMacVendorTable m_vendors;
};

// Pairs each text with the key IpToHostKey computes from its first tab-separated field, so every
// row carries the same address key the merge code would store.
static THostList Rows(const QStringList &texts)
{
    THostList l;
    for (const QString &t : texts)
        l.append({t, IpToHostKey(t.section(u'\t', 0, 0))});
    return l;
}

// PC 192.168.1.10 (own MAC 001a2b3c4d5e, also serves HTTP and HA).
static TRenderOptions Options(bool showMacs, bool hideRandomized)
{
    // ShowMacs removes only the MAC segments. HideRandomized drops rows whose randomized MAC has
    // no table entry, as hiddenRandomized checks.
    TRenderOptions o;
    o.ShowMacs = showMacs;
    o.HideRandomized = hideRandomized;
    o.PcIP = "192.168.1.10";
    o.PcMAC = "001a2b3c4d5e";
    return o;
}

// Covers one case per row: an AS_HOST with a randomized MAC, the PC itself with no stored MAC, a
// plain HTTP host, an HA host that did not answer, an HA host with a known prefix, and a phantom
// ARP-only host whose prefix is not in the table.
static QStringList Fixture()
{
    return {
        "192.168.1.7\t192.168.1.7 AS_HOST\tFalse\t02:11:22:33:44:55\tFalse",
        "192.168.1.10\tmypc [HTTP]\tTrue\t\tFalse",
        "192.168.1.20\tnas [HTTP]\tFalse\t00:11:32:AA:BB:CC\tFalse",
        "192.168.1.50\tno host name\tTrue\t\tTrue",
        "192.168.1.51\thomeassistant\tTrue\t00:11:32:00:00:51\tFalse",
        "192.168.1.70\tno host name [ARP]\tFalse\t00:11:22:33:44:55\tTrue",
    };
}

void TstHostLine::initTestCase()
{
    // The first line has the same shape as the embedded file's header. One prefix serves the NAS
    // and HA rows, the other the PC's own MAC.
    m_vendors.SetLines({"MAC (OUI)\tProducent\tUrządzenie prawdopodobne",
                        "00:11:32\tSynology Incorporated\tNAS, kamera IP",
                        "00:1A:2B\tAyecom Technology Co., Ltd.\t"});
}

void TstHostLine::plainLines()
{
    // Not const, because ComposeHostLog may append a vendor column to rows that have a MAC and
    // only five columns.
    THostList rows = Rows(Fixture());
    const TComposedLog log = ComposeHostLog(rows, m_vendors, Options(true, false));
    QStringList plain;
    for (const TLogLine &l : log.Lines)
        plain << l.PlainText();
    // Shown for the 02: MAC, which has the local bit set and whose prefix the table lacks.
    const QString rnd = RandomizedMacText;
    // Addresses are padded to 15 characters and icons add nothing to PlainText, which explains the
    // runs of blanks. Row .10 has an empty MAC column yet shows the options' PcMAC in colon form,
    // and its vendor is the table text after shortening. Row .70's prefix is missing from the
    // table, so it has no vendor part.
    QCOMPARE(plain, (QStringList{
        "[001] 192.168.1.7     no host name [02:11:22:33:44:55]  [" + rnd + "]",
        "[002] 192.168.1.10    mypc [HTTP] [00:1A:2B:3C:4D:5E]  [Ayecom Technology.]",
        "[003] 192.168.1.20    nas [HTTP] [00:11:32:AA:BB:CC]  [Synology Incorporated NAS, kamera IP]",
        "[004] 192.168.1.50    no host name",
        "[005] 192.168.1.51    homeassistant [00:11:32:00:00:51]  [Synology Incorporated NAS, kamera IP]",
        "[006] 192.168.1.70    no host name [ARP] [00:11:22:33:44:55]",
    }));
    QCOMPARE(log.HiddenRandomCount, 0);
    QVERIFY(!log.EndsWithBreak);
    // With nothing hidden, line i maps back to row i, and IP is the row's first column.
    for (int i = 0; i < log.Lines.size(); ++i) {
        QCOMPARE(log.Lines[i].RowIndex, i);
        QCOMPARE(log.Lines[i].IP, rows[i].Text().section(u'\t', 0, 0));
    }

    // Without "Show MACs" only the MAC segments go.
    THostList again = Rows(Fixture());
    const TComposedLog noMacs = ComposeHostLog(again, m_vendors, Options(false, false));
    // Only the MAC segment disappears; the two blanks that open the vendor segment remain.
    QCOMPARE(noMacs.Lines[2].PlainText(),
             QStringLiteral("[003] 192.168.1.20    nas [HTTP]  [Synology Incorporated NAS, kamera IP]"));
}

// Segment i of line `line`: kind/icon, text, size, colour, italic, underline.
void TstHostLine::segmentFormats_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("textOrIcon");
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("rgb");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");

    const QString rnd = RandomizedMacText;
    // AS_HOST with a randomized MAC.
    QTest::newRow("number") << 0 << 0 << "[001] " << 9 << 0x12A7B8u << false << false;
    QTest::newRow("address") << 0 << 1 << "192.168.1.7    " << 12 << 0x00FF00u << false << false;
    QTest::newRow("chevron") << 0 << 2 << "icon:control-double2-000-small.rtf" << 0 << 0u << false << false;
    QTest::newRow("blank after icon") << 0 << 3 << " " << 9 << 0x80FF80u << false << false;
    // An AS_HOST name is drawn as "no host name" in grey at the small size 9 instead of the name
    // size 12.
    QTest::newRow("AS_HOST grey") << 0 << 4 << "no host name" << 9 << 0x808080u << false << false;
    QTest::newRow("MAC") << 0 << 5 << " [02:11:22:33:44:55]" << 9 << 0x808000u << false << false;
    QTest::newRow("randomized vendor") << 0 << 6 << "  [" + rnd + "]" << 9 << 0xC0C0C0u << false << false;
    // The PC: monitor even though it serves HTTP and HA; HA name colours.
    QTest::newRow("PC monitor") << 1 << 2 << "icon:monitorek14x14.rtf" << 0 << 0u << false << false;
    // Row .10 has its HA flag set, so its name gets the underlined HA colour even though it also
    // serves HTTP.
    QTest::newRow("HA name underlined") << 1 << 4 << "mypc [HTTP]" << 12 << 0xFF0080u << false << true;
    QTest::newRow("table vendor") << 1 << 6 << "  [Ayecom Technology.]" << 9 << 0x768BDEu << false << false;
    QTest::newRow("web icon") << 2 << 2 << "icon:web.rtf" << 0 << 0u << false << false;
    // A host with neither HA nor PC status gets the web icon and the plain name colour.
    QTest::newRow("plain name") << 2 << 4 << "nas [HTTP]" << 12 << 0x00FFFFu << false << false;
    // HA that did not answer: chevron, no underline, grey italic address.
    QTest::newRow("silent address") << 3 << 1 << "192.168.1.50   " << 12 << 0x808080u << true << false;
    QTest::newRow("silent HA chevron") << 3 << 2 << "icon:control-double2-000-small.rtf" << 0 << 0u << false << false;
    QTest::newRow("silent HA name") << 3 << 4 << "no host name" << 12 << 0x9A3F3Fu << false << false;
    QTest::newRow("heart") << 4 << 2 << "icon:heart2.rtf" << 0 << 0u << false << false;
    // Phantom host: italic MAC, no vendor segment.
    QTest::newRow("phantom name") << 5 << 4 << "no host name [ARP]" << 12 << 0x9A3F3Fu << false << false;
    // The phantom row's MAC is italic at size 9, and no vendor segment follows because its prefix
    // is not in the table.
    QTest::newRow("phantom MAC italic") << 5 << 5 << " [00:11:22:33:44:55]" << 9 << 0x808000u << true << false;
}

void TstHostLine::segmentFormats()
{
    QFETCH(int, line);
    QFETCH(int, index);
    QFETCH(QString, textOrIcon);
    QFETCH(int, size);
    QFETCH(quint32, rgb);
    QFETCH(bool, italic);
    QFETCH(bool, underline);

    THostList rows = Rows(Fixture());
    const TComposedLog log = ComposeHostLog(rows, m_vendors, Options(true, false));
    // Guards the indexing below, so a short line fails the test instead of reading out of range.
    QVERIFY(line < log.Lines.size());
    const QList<TLogSegment> &segs = log.Lines[line].Segments;
    QVERIFY(index < segs.size());
    const TLogSegment &s = segs[index];
    // Icon segments carry only the file name after the "icon:" prefix and no text, so the size,
    // colour and style columns are not checked for them.
    if (textOrIcon.startsWith("icon:")) {
        QCOMPARE(s.Kind, TLogSegment::TKind::Icon);
        QCOMPARE(s.Icon, textOrIcon.mid(5));
        QVERIFY(s.Text.isEmpty());
        return;
    }
    QCOMPARE(s.Kind, TLogSegment::TKind::Text);
    QCOMPARE(s.Text, textOrIcon);
    QCOMPARE(s.PointSize, size);
    QCOMPARE(s.Rgb, rgb);
    QCOMPARE(s.Italic, italic);
    QCOMPARE(s.Underline, underline);
}

void TstHostLine::hiddenRandomized()
{
    // a has a listed prefix, r2 a randomized MAC with no table entry, c no MAC, and r4 an AS_HOST
    // whose first octet 0A also has the local bit set.
    const QString a = "192.168.1.1\trouter\tFalse\t00:11:32:00:00:01\tFalse";
    const QString r2 = "192.168.1.2\tphone\tFalse\t02:11:22:33:44:55\tFalse";
    const QString c = "192.168.1.3\tpc\tFalse\t\tFalse";
    const QString r4 = "192.168.1.4\t192.168.1.4 AS_HOST\tFalse\t0A:00:00:00:00:04\tFalse";

    THostList rows = Rows({a, r2, c});
    TComposedLog log = ComposeHostLog(rows, m_vendors, Options(false, true));
    // Only r2 is hidden. Line numbers count shown lines, so c becomes [002] while its RowIndex
    // stays 2.
    QCOMPARE(log.Lines.size(), 2);
    QCOMPARE(log.HiddenRandomCount, 1);
    QVERIFY(log.Lines[0].PlainText().startsWith("[001] 192.168.1.1 "));
    QVERIFY(log.Lines[1].PlainText().startsWith("[002] 192.168.1.3 "));
    QCOMPARE(log.Lines[1].RowIndex, 2);
    QVERIFY(!log.EndsWithBreak);
    // The label is shown, never stored: the hidden row got an empty vendor column.
    QCOMPARE(rows[1].Text(), r2 + "\t");

    // The last row hidden: the text ends with the previous row's break.
    rows = Rows({a, r2, c, r4});
    // r2 and r4 are both hidden. The last shown line is followed by r4's break, so the text ends
    // with a break.
    log = ComposeHostLog(rows, m_vendors, Options(false, true));
    QCOMPARE(log.Lines.size(), 2);
    QCOMPARE(log.HiddenRandomCount, 2);
    QVERIFY(log.EndsWithBreak);

    // Everything hidden: no text at all.
    rows = Rows({r2});
    // When every row is hidden there are no lines and no trailing break.
    log = ComposeHostLog(rows, m_vendors, Options(false, true));
    QVERIFY(log.Lines.isEmpty());
    QVERIFY(!log.EndsWithBreak);

    // A locally administered MAC that the table lists keeps its table text and is never hidden.
    TMacVendorTable withLocal;
    // The table lists r2's prefix, so r2 gets table text instead of the randomized label.
    withLocal.SetLines({"02:11:22\tLocal Corp\t"});
    rows = Rows({a, r2, c});
    log = ComposeHostLog(rows, withLocal, Options(false, true));
    QCOMPARE(log.Lines.size(), 3);
    QCOMPARE(log.HiddenRandomCount, 0);
}

void TstHostLine::vendorColumn()
{
    // Six columns with a blank vendor: looked up again, not extended twice.
    THostList rows = Rows({"192.168.1.20\tnas\tFalse\t00:11:32:AA:BB:CC\tFalse\t  ",
                           "192.168.1.21\tx\tFalse\t00:11:32:AA:BB:CD\tFalse",
                           "192.168.1.22\ty\tFalse\t\tFalse",
                           "192.168.1.80\tTV\tFalse\t00:11:32:00:00:80\tFalse\tTV / LG / OLED"});
    // Snapshot taken before composing, so any column the call appends shows up as a difference.
    const QStringList before{rows[0].Text(), rows[1].Text(), rows[2].Text(), rows[3].Text()};
    TComposedLog log = ComposeHostLog(rows, m_vendors, Options(false, false));
    QCOMPARE(rows[0].Text(), before[0]);
    // Only a five-column row with a MAC gains a sixth column, holding the shortened table text.
    QCOMPARE(rows[1].Text(), before[1] + "\tSynology Incorporated NAS, kamera IP");
    QCOMPARE(rows[2].Text(), before[2]); // no MAC: no vendor column
    QCOMPARE(rows[3].Text(), before[3]);
    // Row 0's blank sixth column is not shown as is: the vendor is looked up again for display.
    QVERIFY(log.Lines[0].PlainText().endsWith("  [Synology Incorporated NAS, kamera IP]"));
    QVERIFY(log.Lines[3].PlainText().endsWith("TV  [TV / LG / OLED]"));

    const QStringList once{rows[0].Text(), rows[1].Text(), rows[2].Text(), rows[3].Text()};
    // A second pass finds rows[1] already at six columns and leaves every row unchanged.
    ComposeHostLog(rows, m_vendors, Options(false, false));
    QCOMPARE((QStringList{rows[0].Text(), rows[1].Text(), rows[2].Text(), rows[3].Text()}), once);

    // A hand-edited four-column row is drawn but never extended.
    rows = Rows({"192.168.1.23\tz\tFalse\t00:11:32:AA:BB:CE"});
    log = ComposeHostLog(rows, m_vendors, Options(false, false));
    QCOMPARE(rows[0].Text(), QStringLiteral("192.168.1.23\tz\tFalse\t00:11:32:AA:BB:CE"));
    // Four columns are too few to extend, but the MAC still gets its vendor looked up for display.
    QVERIFY(log.Lines[0].PlainText().endsWith("z  [Synology Incorporated NAS, kamera IP]"));

    // A vendor column without a MAC is not shown.
    rows = Rows({"192.168.1.80\tTV\tFalse\t\tTrue\tTV / LG / OLED"});
    log = ComposeHostLog(rows, m_vendors, Options(true, false));
    // Even with ShowMacs set, an empty MAC suppresses both the MAC and the stored vendor column.
    QCOMPARE(log.Lines[0].PlainText(), QStringLiteral("[001] 192.168.1.80    TV"));
}

void TstHostLine::emptyList()
{
    THostList rows;
    // Both options are on, and there is still nothing to hide or count.
    const TComposedLog log = ComposeHostLog(rows, m_vendors, Options(true, true));
    QVERIFY(log.Lines.isEmpty());
    QCOMPARE(log.HiddenRandomCount, 0);
    QVERIFY(!log.EndsWithBreak);
}

// The memory's marks follow the name: label, NEW picture and word, the
// earlier address; a line without a mark is the line drawn without them.
void TstHostLine::memoryMarks()
{
    // Marks are keyed by address text. .7 is new; .20 moved from .23 and has a two-line label; .50
    // moved from another network.
    TRenderOptions options = Options(true, false);
    TLineMark fresh;
    fresh.New = true;
    TLineMark moved;
    moved.PreviousAddress = QStringLiteral("192.168.1.23");
    moved.Label = QStringLiteral("Printer\nupstairs");
    TLineMark elsewhere;
    elsewhere.PreviousAddress = QStringLiteral("10.0.0.9");
    options.Marks.insert(QStringLiteral("192.168.1.7"), fresh);
    options.Marks.insert(QStringLiteral("192.168.1.20"), moved);
    options.Marks.insert(QStringLiteral("192.168.1.50"), elsewhere);
    THostList rows = Rows(Fixture());
    const TComposedLog log = ComposeHostLog(rows, m_vendors, options);
    THostList plainRows = Rows(Fixture());
    const TComposedLog plain = ComposeHostLog(plainRows, m_vendors, Options(true, false));
    const QString rnd = RandomizedMacText;
    // NEW adds "   NEW" after the name, and its picture adds no text. The plain text shows this
    // before the MAC and vendor.
    QCOMPARE(log.Lines[0].PlainText(), "[001] 192.168.1.7     no host name   NEW [02:11:22:33:44:55]  [" + rnd + "]");
    // The NEW picture takes index 6, after the name and its spacing, so later segments shift
    // compared with the unmarked line.
    QCOMPARE(log.Lines[0].Segments[6].Kind, TLogSegment::TKind::Icon);
    QCOMPARE(log.Lines[0].Segments[6].Icon, QString::fromLatin1(IconNew));
    // The line keeps a copy of its mark, so callers can read it back without the options.
    QCOMPARE(log.Lines[0].Mark, fresh);
    // A label's line break is shown, never made a line of its own.
    QCOMPARE(log.Lines[2].PlainText(), QStringLiteral("[003] 192.168.1.20    nas [HTTP]  \u201CPrinter\\x0Aupstairs\u201D"
                                                      "  (was .23) [00:11:32:AA:BB:CC]  [Synology Incorporated NAS, kamera IP]"));
    // .50 has no label, so only the earlier address follows the name. It is written in full
    // because it lies on another network.
    QCOMPARE(log.Lines[3].PlainText(), QStringLiteral("[004] 192.168.1.50    no host name  (was 10.0.0.9)"));
    // Lines with no entry in Marks must match the unmarked rendering in text and in segment count,
    // and carry an empty mark.
    for (int i : {1, 4, 5}) {
        QCOMPARE(log.Lines[i].PlainText(), plain.Lines[i].PlainText());
        QCOMPARE(log.Lines[i].Segments.size(), plain.Lines[i].Segments.size());
        QVERIFY(log.Lines[i].Mark.IsEmpty());
    }
    // When the first three parts of the two addresses match, only the last part is shown after a
    // dot. Otherwise the whole earlier address is shown.
    QCOMPARE(WasAddressText(QStringLiteral("192.168.1.5"), QStringLiteral("192.168.1.23")), QStringLiteral("was .23"));
    QCOMPARE(WasAddressText(QStringLiteral("192.168.2.5"), QStringLiteral("192.168.1.23")),
             QStringLiteral("was 192.168.1.23"));
}

// Generates a main() that runs the test object under QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstHostLine)
#include "tst_host_line.moc"
