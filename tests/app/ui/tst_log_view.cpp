// The drawing of host lines into the log, the caret after a "Show MACs"
// redraw, and the typed IP help.
#include "app/ui/main_window.h"
#include "support/loopback_interface.h"
#include "results/ui/host_actions.h"
#include "scan/ui/log_controller.h"
#include "results/ui/log_view.h"
#include "reports/scan_data_file.h"
#include "reports/ui/scan_data_files.h"
#include "support/file_and_rows.h"
#include "support/find_widget.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QtTest>

#include <memory>

namespace {

// Shorthand for a text segment. rgb is written as 0xRRGGBB, as the expected QColor values in
// drawSegments show.
TLogSegment Text(const QString &text, int size, quint32 rgb, bool italic = false, bool underline = false)
{
    return TLogSegment::MakeText(text, size, rgb, italic, underline);
}

// Shorthand for a picture segment, named by a Latin-1 string.
TLogSegment Icon(const char *name)
{
    return TLogSegment::MakeIcon(QString::fromLatin1(name));
}

// One drawn piece: an image (its name) or a text run with its format.
struct TPiece {
    // True when the fragment is an inline image. In that case text holds the single object
    // replacement character.
    bool image = false;
    QString text;
    QTextCharFormat format;
};

// Splits the document into one list per block, with one piece per fragment. A fragment is a run of
// characters sharing one format, so neighbouring segments with identical formats would come back
// as a single piece. An empty block gives an empty list.
QList<QList<TPiece>> Pieces(const QTextDocument *doc)
{
    QList<QList<TPiece>> out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QList<TPiece> line;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            TPiece p;
            p.image = f.charFormat().isImageFormat();
            p.text = f.text();
            p.format = f.charFormat();
            line << p;
        }
        out << line;
    }
    return out;
}

// `count` rows as a /16 scan writes them: named hosts with a MAC and a
// vendor, nameless ones, ARP-only ones.
QStringList ScanRows(int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i) {
        const QString ip = QStringLiteral("10.0.%1.%2").arg(i >> 8).arg(i & 0xFF);
        // The last three MAC bytes are i in uppercase hex, so i = 300 gives 00:1A:2B:00:01:2C.
        const QString mac = QStringLiteral("00:1A:2B:%1:%2:%3")
                                .arg(i >> 16, 2, 16, QLatin1Char('0'))
                                .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
                                .toUpper();
        // Rows cycle on i % 3. At 0 the row is a named host with a MAC and a vendor. At 1 the name
        // is the address plus " AS_HOST", with no MAC. At 2 it is an ARP-only row with a MAC and
        // the fifth field set to True. Fields are tab separated.
        switch (i % 3) {
        case 0:
            rows << ip + QStringLiteral("\thost-%1.lan\tFalse\t").arg(i) + mac + QStringLiteral("\tFalse\tLab Vendor Inc.");
            break;
        case 1:
            rows << ip + u'\t' + ip + QStringLiteral(" AS_HOST\tFalse\t\tFalse");
            break;
        default:
            rows << ip + QStringLiteral("\tno host name [ARP]\tFalse\t") + mac + QStringLiteral("\tTrue\t");
        }
    }
    return rows;
}

// A timer that must keep ticking: the longest time between two of its ticks
// is the longest the UI thread was held.
class TUiProbe {
public:
    // The timer starts in the constructor, so measuring begins as soon as the probe exists. Ticks
    // arrive only while the event loop runs, so any stretch that blocks the loop shows up as a
    // long gap.
    TUiProbe()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            // m_last starts at 0, so the first gap is counted from the clock's start.
            Longest = qMax(Longest, now - m_last);
            m_last = now;
            ++Ticks;
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 Longest = 0;
    int Ticks = 0;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

} // namespace

class TestLogView : public QObject {
    Q_OBJECT
private slots:
    void drawSegments_data();
    void drawSegments();
    void hostTextIsNeverMarkup();
    void caretBackAfterShowMacs();
    void ipHelpText();
    void typewriterOutlivesItsEdit();
    void partsDrawWhatOneDrawingDraws_data();
    void partsDrawWhatOneDrawingDraws();
    void largeTableIsDrawnInParts();
    void newerLogEndsAPendingDrawing();
};

void TestLogView::drawSegments_data()
{
    QTest::addColumn<bool>("endsWithBreak");
    QTest::newRow("last line drawn") << false;
    QTest::newRow("last row hidden") << true;
}

// Draws two composed lines and checks every fragment's text and format in order. The second data
// row sets EndsWithBreak, which must add a third, empty block.
void TestLogView::drawSegments()
{
    QFETCH(bool, endsWithBreak);
    TComposedLog log;
    TLogLine a;
    a.Segments << Text("[001] ", 9, 0x12A7B8) << Text("127.0.0.1      ", 12, 0x00FF00) << Icon(IconMonitor)
               << Text(" ", 9, 0x80FF80) << Text("nas [HTTP]", 12, 0xFF0080, false, true)
               << Text(" [00:1A:2B:3C:4D:5E]", 9, 0x808000) << Text("  [Intel]", 9, 0x768BDE);
    TLogLine b;
    // A size of 0 keeps what the snippet left in effect (9 pt).
    b.Segments << Text("[002] ", 9, 0x12A7B8) << Text("127.0.0.9      ", 12, 0x808080, true)
               << Icon(IconChevron) << Text("no host name", 0, 0x808080, true);
    log.Lines << a << b;
    log.EndsWithBreak = endsWithBreak;

    QTextEdit edit;
    edit.setFont(QFont(QStringLiteral("monospace"), 12));
    DrawComposedLog(&edit, log);
    const auto pieces = Pieces(edit.document());

    // The number of blocks is two, or three when the log ends with a break.
    QCOMPARE(pieces.size(), endsWithBreak ? 3 : 2);
    // In plain text the picture shows up as one object replacement character between the address
    // column and the name.
    QCOMPARE(edit.document()->findBlockByNumber(0).text(),
             QStringLiteral("[001] 127.0.0.1      ") + QChar::ObjectReplacementCharacter
                 + QStringLiteral(" nas [HTTP] [00:1A:2B:3C:4D:5E]  [Intel]"));
    if (endsWithBreak)
        QVERIFY(pieces[2].isEmpty());

    // One expected piece. The pieces are consumed in order within each line, and picture pieces
    // check only the stored resource and its width.
    struct TWant {
        int line;
        bool image;
        QString text;
        QColor colour;
        qreal size;
        bool italic;
        bool underline;
    };
    const QList<TWant> want = {
        {0, false, "[001] ", QColor(0x12, 0xA7, 0xB8), 9, false, false},
        {0, false, "127.0.0.1      ", QColor(0x00, 0xFF, 0x00), 12, false, false},
        {0, true, "", QColor(), 0, false, false},
        {0, false, " ", QColor(0x80, 0xFF, 0x80), 9, false, false},
        {0, false, "nas [HTTP]", QColor(0xFF, 0x00, 0x80), 12, false, true},
        {0, false, " [00:1A:2B:3C:4D:5E]", QColor(0x80, 0x80, 0x00), 9, false, false},
        {0, false, "  [Intel]", QColor(0x76, 0x8B, 0xDE), 9, false, false},
        {1, false, "[002] ", QColor(0x12, 0xA7, 0xB8), 9, false, false},
        {1, false, "127.0.0.9      ", QColor(0x80, 0x80, 0x80), 12, true, false},
        {1, true, "", QColor(), 0, false, false},
        {1, false, "no host name", QColor(0x80, 0x80, 0x80), 9, true, false},
    };
    int index[2] = {0, 0};
    for (const TWant &w : want) {
        const QList<TPiece> &line = pieces[w.line];
        // Fails with the wanted text, instead of indexing past the end, when a line has fewer
        // pieces than expected.
        QVERIFY2(index[w.line] < line.size(), qPrintable(w.text));
        const TPiece &p = line[index[w.line]++];
        QCOMPARE(p.image, w.image);
        if (w.image) {
            const QTextImageFormat img = p.format.toImageFormat();
            // The picture's name must resolve to an image resource held in the document itself.
            QVERIFY(!edit.document()->resource(QTextDocument::ImageResource, QUrl(img.name())).isNull());
            QVERIFY(img.width() > 0);
            continue;
        }
        QCOMPARE(p.text, w.text);
        QCOMPARE(p.format.foreground().color(), w.colour);
        // For the size-0 segment "no host name" the expected size is 9, the size left from the
        // earlier segment.
        QCOMPARE(p.format.fontPointSize(), w.size);
        QCOMPARE(p.format.fontItalic(), w.italic);
        QCOMPARE(p.format.fontUnderline(), w.underline);
    }
    // Every drawn fragment must have been expected, with none left over on either line.
    QCOMPARE(index[0], pieces[0].size());
    QCOMPARE(index[1], pieces[1].size());
    // Two different pictures, each stored once.
    QVERIFY(pieces[0][2].format.toImageFormat().name() != pieces[1][2].format.toImageFormat().name());
}

// Tags, an entity and an img element must come out literally, which shows that segment text is
// inserted as plain text.
void TestLogView::hostTextIsNeverMarkup()
{
    TComposedLog log;
    TLogLine a;
    a.Segments << Text("<b>x</b> &amp; <img src=y>", 12, 0x00FFFF);
    log.Lines << a;
    QTextEdit edit;
    DrawComposedLog(&edit, log);
    QCOMPARE(edit.toPlainText(), QStringLiteral("<b>x</b> &amp; <img src=y>"));
}

void TestLogView::caretBackAfterShowMacs()
{
    TForm1 form(nullptr, LoopbackInterface());
    // Set first, so only the four rows below are drawn.
    W<QCheckBox>(&form, "cbxHidePhantomHostsARP")->setChecked(true); // no rows from the ARP table
    THostList rows;
    for (const char *row : {"127.0.0.2\tone\tFalse\t00:11:32:00:00:20\tFalse",
                            "127.0.0.3\ttwo\tFalse\t00:1B:21:00:00:30\tFalse",
                            "127.0.0.4\tthree\tFalse\t\tFalse",
                            "127.0.0.5\tfour [HTTP]\tFalse\t00:0C:29:00:00:40\tFalse"}) {
        const QString text = QString::fromLatin1(row);
        // The host key comes from the first tab-separated field, the address.
        rows << THostRow(text, IpToHostKey(text.section(u'\t', 0, 0)));
    }
    Child<TScanSession>(&form)->ReplaceHostList(rows);
    QVERIFY(!W<QCheckBox>(&form, "cbxShowMACs")->isChecked());
    Child<TLogController>(&form)->RenderHostLog();
    QTextDocument *doc = W<QTextEdit>(&form, "MemoLog")->document();
    QCOMPARE(doc->blockCount(), 4);
    QVERIFY(!doc->toPlainText().contains(QStringLiteral("[00:1B:21:00:00:30]")));
    QVERIFY(Child<TLogController>(&form)->LogMenuAttached());

    // The caret goes four characters into the third line, and the Show MACs toggle below redraws
    // the log.
    QTextCursor c(doc->findBlockByNumber(2));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
    W<QTextEdit>(&form, "MemoLog")->setTextCursor(c);
    W<QCheckBox>(&form, "cbxShowMACs")->setChecked(true);
    QCOMPARE(Child<TLogController>(&form)->SavedCaretLine, 2);
    QCOMPARE(W<QTextEdit>(&form, "MemoLog")->textCursor().blockNumber(), 2);
    QCOMPARE(W<QTextEdit>(&form, "MemoLog")->textCursor().positionInBlock(), 0);
    QVERIFY(W<QTextEdit>(&form, "MemoLog")->updatesEnabled());
    QVERIFY(doc->findBlockByNumber(1).text().contains(QStringLiteral(" [00:1B:21:00:00:30]")));
    // The address column is 15 wide whatever the address.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(doc->findBlockByNumber(i).text().mid(6, 16).size(), 16);
    QCOMPARE(doc->findBlockByNumber(0).text().mid(6, 15), QStringLiteral("127.0.0.2      "));

    W<QCheckBox>(&form, "cbxShowMACs")->setChecked(false);
    QCOMPARE(W<QTextEdit>(&form, "MemoLog")->textCursor().blockNumber(), 2);
    QVERIFY(!doc->toPlainText().contains(QStringLiteral("[00:1B:21:00:00:30]")));

    // An empty table: Show MACs draws nothing.
    Child<TScanSession>(&form)->ReplaceHostList({});
    // With no rows, the redraw leaves the four old lines in place.
    W<QCheckBox>(&form, "cbxShowMACs")->setChecked(true);
    QCOMPARE(doc->blockCount(), 4);
}

void TestLogView::ipHelpText()
{
    TForm1 form(nullptr, LoopbackInterface());
    // A delay of 0 makes typing quick. btnIpHelpClick returns only after the whole text is typed,
    // so the checks below see the end state.
    Child<TLogController>(&form)->TypewriterDelayMS = 0;
    // Attaching the menu first shows that the help text detaches it.
    Child<TLogController>(&form)->AttachLogMenu(true); // results were on show
    bool enabledWhileTyping = true;
    bool menuWhileTyping = true;
    // The first character's pause lets this look at the controls.
    QTimer::singleShot(0, &form, [&] {
        enabledWhileTyping = W<QPushButton>(&form, "btnSCAN")->isEnabled();
        menuWhileTyping = Child<THostActions>(&form)->MenuAttached();
    });
    Child<TLogController>(&form)->btnIpHelpClick();
    // The scan button was disabled while typing, and is enabled again once the call returns.
    QVERIFY(!enabledWhileTyping);
    QVERIFY(W<QPushButton>(&form, "btnSCAN")->isEnabled());
    // No host actions on help text, neither while typing nor after.
    QVERIFY(!menuWhileTyping);
    QVERIFY(!Child<TLogController>(&form)->LogMenuAttached());

    // The expected text is rebuilt from IpHelpRows: two newlines before each flagged row, and CRLF
    // turned into LF.
    QString want;
    for (const TIpHelpRow &row : IpHelpRows) {
        if (row.TwoEmptyLinesFirst)
            want += QStringLiteral("\n\n");
        want += QString::fromUtf8(row.Msg).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    QCOMPARE(W<QTextEdit>(&form, "MemoLog")->toPlainText(), want);
    QVERIFY(want.contains(QStringLiteral("Pełna dowolność \u2013 program")));
    QCOMPARE(want.count(QChar(0x279C)), 12);
    QVERIFY(want.endsWith(QStringLiteral("\n                   można stosować spacje i tak są pomijane.")));

    // Colours and styles of a few rows, and the cursor is gone.
    QTextDocument *doc = W<QTextEdit>(&form, "MemoLog")->document();
    // find selects the first match, and charFormat then reports the format of its last character.
    auto formatAt = [doc](const QString &needle) {
        const QTextCursor found = doc->find(needle);
        return found.charFormat();
    };
    QTextCharFormat title = formatAt(QStringLiteral("Sposoby"));
    QCOMPARE(title.foreground().color(), QColor(0xA0, 0xA0, 0xFF));
    QCOMPARE(title.fontWeight(), int(QFont::Bold));
    QTextCharFormat last = formatAt(QStringLiteral("pomijane"));
    QCOMPARE(last.foreground().color(), QColor(0xFF, 0xA0, 0xA0));
    QVERIFY(last.fontItalic());
    QCOMPARE(last.fontPointSize(), 12.0);
    // No underscore remains, so the typing cursor is removed at the end.
    QVERIFY(!W<QTextEdit>(&form, "MemoLog")->toPlainText().contains(u'_'));

    // A close request stops the typing after the current character.
    Child<TLogController>(&form)->TypewriterDelayMS = 1;
    // After 30 ms at 1 ms per character the stop flag is set. The text must end short and without
    // the underscore, and the button must be enabled again.
    QTimer::singleShot(30, &form, [&] { Child<TLogController>(&form)->TypewriterStop = true; });
    Child<TLogController>(&form)->btnIpHelpClick();
    QVERIFY(W<QTextEdit>(&form, "MemoLog")->toPlainText().size() < want.size());
    QVERIFY(!W<QTextEdit>(&form, "MemoLog")->toPlainText().endsWith(u'_'));
    QVERIFY(W<QPushButton>(&form, "btnSCAN")->isEnabled());
}

void TestLogView::typewriterOutlivesItsEdit()
{
    auto *edit = new QTextEdit;
    bool stop = false;
    // The edit is deleted from the event loop about 20 ms into typing, while TypewriterDisplay is
    // still running.
    QTimer::singleShot(20, this, [edit] { delete edit; });
    TypewriterDisplay(edit, QStringLiteral("a long enough text to be typed"), Qt::green, Qt::red, {},
                      QStringLiteral("Consolas"), 12, 5, stop);
    // Reaching this line is the test: the edit went away between characters.
}

void TestLogView::partsDrawWhatOneDrawingDraws_data()
{
    QTest::addColumn<bool>("hideLast");
    QTest::newRow("last line drawn") << false;
    QTest::newRow("last row hidden") << true;
}

// Lines appended a few at a time make the very document one drawing makes.
void TestLogView::partsDrawWhatOneDrawingDraws()
{
    QFETCH(bool, hideLast);
    THostList rows;
    // 40 generated rows plus two more. The last of these is the one HideRandomized may hide.
    for (const QString &r : ScanRows(40))
        rows << THostRow(r);
    rows << THostRow(QStringLiteral("10.0.1.1\tha\tTrue\tDC:A6:32:00:00:50\tFalse\t"))
         << THostRow(QStringLiteral("10.0.1.2\tweb [HTTP]\tFalse\t5A:11:22:33:44:55\tFalse"));
    TRenderOptions options;
    options.ShowMacs = true;
    options.HideRandomized = hideLast; // the last row's MAC is a randomized one
    options.PcIP = QStringLiteral("10.0.0.7");
    options.PcMAC = QStringLiteral("020000000010");
    const TMacVendorTable vendors;
    // Each path gets its own copy of the rows. Afterwards both copies must hold the same texts, so
    // any change that composing makes to the rows must be the same either way.
    THostList once = rows;
    const TComposedLog composed = ComposeHostLog(once, vendors, options);
    QCOMPARE(composed.EndsWithBreak, hideLast);
    QTextEdit whole;
    DrawComposedLog(&whole, composed);

    QTextEdit parts;
    THostList inParts = rows;
    THostLogComposer composer(vendors, options);
    // drawn counts the lines appended so far. AppendLogLines is told whether any came before,
    // which is false only for the first part. last is the index of the last row that was drawn.
    qsizetype drawn = 0;
    qsizetype last = -1;
    // Parts of three rows each, so the 42 rows take 14 parts.
    for (qsizetype from = 0; from < inParts.size(); from += 3) {
        QList<TLogLine> lines;
        for (qsizetype j = from; j < qMin(from + 3, inParts.size()); ++j) {
            TLogLine line;
            // ComposeLine returns false for a row that is not drawn, such as a hidden one.
            if (composer.ComposeLine(inParts, j, line)) {
                lines << line;
                last = j;
            }
        }
        AppendLogLines(&parts, lines, drawn > 0);
        drawn += lines.size();
    }
    // When the final row was not drawn, the break that the single drawing records in EndsWithBreak
    // is appended by hand.
    if (last != inParts.size() - 1)
        AppendLogBreak(&parts);
    QCOMPARE(composer.HiddenRandomCount, composed.HiddenRandomCount);
    QCOMPARE(Texts(inParts), Texts(once));
    QCOMPARE(parts.document()->blockCount(), whole.document()->blockCount());
    // The HTML must match exactly, formats included, and not only the text.
    QCOMPARE(parts.toHtml(), whole.toHtml());
}

// A table far larger than one network's is drawn a part per turn of the
// event loop: the window answers in between, every line arrives, in order,
// and the caret stays on the first line. VV_LOG_SCD_FILE names a file to
// load instead (the benchmark's 65,534 rows); the longest UI stall is printed.
void TestLogView::largeTableIsDrawnInParts()
{
    TForm1 form(nullptr, LoopbackInterface());
    W<QCheckBox>(&form, "cbxHidePhantomHostsARP")->setChecked(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTemporaryDir dir;
    // When VV_LOG_SCD_FILE is unset, a file of 10,000 generated rows is written in the temporary
    // directory.
    QString file = qEnvironmentVariable("VV_LOG_SCD_FILE");
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("large.scd"));
        THostList rows;
        for (const QString &r : ScanRows(10000))
            rows << THostRow(r);
        QVERIFY(SaveScanData(file, rows));
    }
    auto *log = Child<TLogController>(&form);
    QTextDocument *doc = W<QTextEdit>(&form, "MemoLog")->document();
    QSignalSpy finished(log, &TLogController::drawingFinished);

    TUiProbe probe;
    // Lets the probe tick before loading, so its gap measure starts from a running loop.
    QTest::qWait(20);
    QElapsedTimer clock;
    clock.start();
    bool loaded = false;
    int blocksAtReturn = 0;
    bool pendingAtReturn = false;
    // Loaded from the event loop, as the button and the start-up timer do.
    QTimer::singleShot(0, &form, [&] {
        loaded = Child<TScanDataFiles>(&form)->LoadScanDataFile(file);
        // Read as soon as LoadScanDataFile returns. The first part is expected to be in the
        // document already, with the rest still pending.
        blocksAtReturn = doc->blockCount();
        pendingAtReturn = log->DrawingPending();
    });
    // Up to 240 seconds for drawingFinished.
    QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 240000));
    const qint64 drawnMs = clock.elapsed();
    QTest::qWait(50); // the last part's layout and paint
    const int rowCount = int(Child<TScanSession>(&form)->HostList().size());
    qInfo("%d rows drawn in %lld ms, longest UI gap %lld ms", rowCount, drawnMs, probe.Longest);

    QVERIFY(loaded);
    QVERIFY(rowCount > TLogController::kFirstPartRows);
    QVERIFY(pendingAtReturn);
    QVERIFY2(blocksAtReturn < rowCount, qPrintable(QString::number(blocksAtReturn)));
    // At least kFirstPartRows lines are drawn before the call returns, but fewer than all of them.
    QVERIFY(blocksAtReturn >= TLogController::kFirstPartRows);
    QVERIFY(!log->DrawingPending());
    QCOMPARE(doc->blockCount(), rowCount);
    int n = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        ++n;
        // %.3d pads to three digits and grows beyond them: row 1 is "[001] " and row 1000 is
        // "[1000] ".
        const QString number = QString::asprintf("[%.3d] ", n);
        QVERIFY2(b.text().startsWith(number), qPrintable(b.text()));
        QVERIFY2(b.text().mid(number.size()).startsWith(Child<TScanSession>(&form)->HostList().at(n - 1).IP()),
                 qPrintable(b.text()));
    }
    // The caret stays on the first line after all the parts are drawn.
    QCOMPARE(W<QTextEdit>(&form, "MemoLog")->textCursor().blockNumber(), 0);
    QVERIFY(log->LogMenuAttached());
}

// What else changes the log ends a drawing still under way: a newer drawing
// shows only its own lines, a run's clearing stays clear.
void TestLogView::newerLogEndsAPendingDrawing()
{
    TForm1 form(nullptr, LoopbackInterface());
    W<QCheckBox>(&form, "cbxHidePhantomHostsARP")->setChecked(true);
    auto *log = Child<TLogController>(&form);
    QTextDocument *doc = W<QTextEdit>(&form, "MemoLog")->document();
    const auto table = [](const QStringList &texts) {
        THostList rows;
        for (const QString &r : texts)
            rows << THostRow(r);
        return rows;
    };

    // 20,000 rows, so the drawing is still pending when RenderHostLog returns.
    Child<TScanSession>(&form)->ReplaceHostList(table(ScanRows(20000)));
    log->RenderHostLog();
    QVERIFY(log->DrawingPending());
    Child<TScanSession>(&form)->ReplaceHostList(table(ScanRows(2)));
    // A newer drawing of two rows ends the pending one at once. After 50 ms of event loop only its
    // two blocks exist.
    log->RenderHostLog();
    QVERIFY(!log->DrawingPending());
    QTest::qWait(50);
    QCOMPARE(doc->blockCount(), 2);

    Child<TScanSession>(&form)->ReplaceHostList(table(ScanRows(20000)));
    log->RenderHostLog();
    QVERIFY(log->DrawingPending());
    // Starting a run with clearing, then cancelling it, ends the drawing. The document stays empty
    // afterwards.
    log->BeginRun(true);
    log->CancelRun();
    QTest::qWait(50);
    QVERIFY(!log->DrawingPending());
    QVERIFY(doc->isEmpty());

    // Anything else that rewrites the log (the welcome text) ends it too.
    log->RenderHostLog();
    QVERIFY(log->DrawingPending());
    W<QTextEdit>(&form, "MemoLog")->setPlainText(QStringLiteral("welcome"));
    QTest::qWait(50);
    QVERIFY(!log->DrawingPending());
    QCOMPARE(doc->toPlainText(), QStringLiteral("welcome"));
}

QTEST_MAIN(TestLogView)
#include "tst_log_view.moc"
