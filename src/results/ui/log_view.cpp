/*
 * Draws into the log in two ways. Composed host lines are appended in one edit step, with icons
 * inserted as embedded pictures. The IP help is typed one character at a time behind a "_" mark.
 * SegmentFormat lays each text segment's format over whatever is in effect at the cursor, so text
 * after an icon inherits the snippet's attributes but never its image properties.
 * TypewriterDisplay pauses in a local event loop, so it watches the edit through a QPointer and
 * reads the caller's stop flag before each character.
 */
#include "results/ui/log_view.h"

#include "results/ui/rtf_insert.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

QTextCharFormat SegmentFormat(const TLogSegment &segment, const QTextCharFormat &base)
{
    QTextCharFormat f = base;
    // A format taken after a picture is an image format; text must not inherit that.
    f.clearProperty(QTextFormat::ImageName);
    f.clearProperty(QTextFormat::ImageWidth);
    f.clearProperty(QTextFormat::ImageHeight);
    f.setObjectType(QTextFormat::NoObject);
    f.setForeground(QColor(QRgb(segment.Rgb)));
    // A size of 0 or less keeps the base size, for example the snippet's 9 pt right after an icon.
    if (segment.PointSize > 0)
        f.setFontPointSize(segment.PointSize);
    f.setFontItalic(segment.Italic);
    f.setFontUnderline(segment.Underline);
    return f;
}

void AppendLogLines(QTextEdit *log, const QList<TLogLine> &lines, bool breakFirst)
{
    if (!log || lines.isEmpty())
        return;
    QTextCursor c(log->document());
    c.movePosition(QTextCursor::End);
    // One edit step: the document is laid out once, not after every piece.
    c.beginEditBlock();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first line continues the current last block unless breakFirst is set. Three lines
        // therefore give two breaks, or three with breakFirst.
        if (i > 0 || breakFirst)
            c.insertBlock();
        for (const TLogSegment &s : lines[i].Segments) {
            if (s.Kind == TLogSegment::TKind::Icon) {
                // The snippet leaves its text attributes in effect after it.
                InsertEmbeddedSnippetAt(log, c, s.Icon);
                continue;
            }
            // Plain text only: a host name is never read as markup.
            c.insertText(s.Text, SegmentFormat(s, c.charFormat()));
        }
    }
    c.endEditBlock();
}

void AppendLogBreak(QTextEdit *log)
{
    if (!log)
        return;
    QTextCursor c(log->document());
    c.movePosition(QTextCursor::End);
    c.insertBlock();
}

void DrawComposedLog(QTextEdit *log, const TComposedLog &composed)
{
    if (!log)
        return;
    AppendLogLines(log, composed.Lines, false);
    if (composed.EndsWithBreak)
        AppendLogBreak(log);
    QTextCursor c(log->document());
    c.movePosition(QTextCursor::End);
    log->setTextCursor(c);
}

namespace {

QTextCharFormat TypeFormat(const QColor &color, TFontStyles styl, const QString &fontName, int fontSize)
{
    QTextCharFormat f;
    f.setForeground(color);
    f.setFontWeight(styl.testFlag(TFontStyle::Bold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(styl.testFlag(TFontStyle::Italic));
    f.setFontUnderline(false);
    // Where the named face is missing, stay monospaced.
    f.setFontFamilies(QStringList{fontName, QStringLiteral("DejaVu Sans Mono"),
                                  QStringLiteral("Liberation Mono"), QStringLiteral("monospace")});
    f.setFontFixedPitch(true);
    f.setFontPointSize(fontSize);
    return f;
}

// Removes a trailing "_" cursor, if there is one.
void RemoveCursorMark(QTextDocument *doc)
{
    // An empty document has no mark to remove.
    if (doc->isEmpty())
        return;
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    // Each step appends the mark last, so dropping this one character leaves exactly the text
    // typed so far.
    if (c.block().text().endsWith(u'_')) {
        c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

void Pause(int ms)
{
    // Pending events are handled even at a delay of 0, so a zero-delay run still sees a close
    // request.
    QCoreApplication::processEvents();
    if (ms <= 0)
        return;
    // Waiting in an event loop keeps the window painting and answering.
    QEventLoop loop;
    // The timer is parented to the loop and quits it after the delay.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

void TypewriterDisplay(QTextEdit *myMemo, const QString &Msg, QColor Color, QColor cursorColor,
                       TFontStyles Styl, const QString &FontName, int FontSize, int DelayMS,
                       const bool &stopFlag)
{
    // The pauses run the event loop, in which the edit may go away.
    const QPointer<QTextEdit> memo(myMemo);
    if (!memo)
        return;
    QTextDocument *doc = myMemo->document();
    const QTextCharFormat text = TypeFormat(Color, Styl, FontName, FontSize);
    // The cursor mark uses the same face and size but never bold or italic.
    const QTextCharFormat cursor = TypeFormat(cursorColor, {}, FontName, FontSize);
    for (int i = 0; i < Msg.size() && memo && !stopFlag; ++i) {
        RemoveCursorMark(doc);
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        c.setCharFormat(text);
        // Here "\r\n" counts as one break, and so does a lone "\r". For example, "a\r\nb" gives
        // the block "a" and then a new block "b".
        if (Msg[i] == u'\r') {
            if (i + 1 < Msg.size() && Msg[i + 1] == u'\n')
                ++i;
            c.insertBlock(QTextBlockFormat(), text);
        } else if (Msg[i].isHighSurrogate() && i + 1 < Msg.size()) {
            c.insertText(Msg.mid(i, 2), text); // one character, two code units
            ++i;
        } else {
            c.insertText(QString(Msg[i]), text);
        }
        c.movePosition(QTextCursor::End);
        // The mark is shown during the pause and removed at the start of the next step, or after
        // the loop.
        c.insertText(QStringLiteral("_"), cursor);
        myMemo->setTextCursor(c);
        Pause(DelayMS);
    }
    // If the edit was destroyed during a pause, its document is gone as well, so nothing more may
    // touch doc.
    if (!memo)
        return;
    // This also runs when stopFlag ended the typing early, so no "_" is left behind.
    RemoveCursorMark(doc);
    ScrollLogToEnd(myMemo);
}

void ScrollLogToEnd(QTextEdit *log)
{
    if (!log)
        return;
    QTextCursor c = log->textCursor();
    c.movePosition(QTextCursor::End);
    log->setTextCursor(c);
    // The bar is also set to its maximum after the caret move, so the view ends at the bottom.
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

// btnIpHelpClick types these rows in order and puts two empty blocks before a row flagged true. A
// row without a trailing "\r\n" leaves the next unflagged row on the same line, as with the second
// and third rows.
const TIpHelpRow IpHelpRows[15] = {
    {" >> Sposoby wprowadzania adresów IP do skanowania <<", 0xA0A0FF, 0x00FFFF, TFontStyle::Bold, false},
    {" - Pozostaw puste pole", 0x00FF00, 0xFF0000, {}, true},
    {"  \u279C Automatycznie pełny zakres (np. 192.168.1.1-254)", 0xD8FFE8, 0xFF0000, {}, false},
    {" - Pojedynczy IP \u279C np. 192.168.1.100\r\n", 0xB0FFB0, 0x00FF00, {}, true},
    {" - Pojedynczy IP \u279C np. 105 \u279C oznacza 192.168.1.105", 0xFFFFC0, 0x00FF00, {}, false},
    {" - Zakres IP \u279C np. 192.168.1.100-192.168.1.154\r\n", 0x80FFFF, 0xFF0000, {}, true},
    {" - Zakres IP \u279C np. 192.168.1.100 - 192.168.1.154 (spacje)\r\n", 0x80FFFF, 0xFF0000, {}, false},
    {" - Zakres IP \u279C np. 192.168.1.100-154\r\n", 0x80FFFF, 0xFF0000, {}, false},
    {" - Zakres IP \u279C np. 100-154", 0x80FFFF, 0xFF0000, {}, false},
    {" - Lista IP \u279C np. 192.168.1.100,192.168.1.105,192.168.1.100\r\n", 0x80C0FF, 0xFF0000, {}, true},
    {" - Lista IP \u279C np. 100,102,105", 0x80C0FF, 0xFF0000, {}, false},
    {" - Sieć CIDR \u279C np. 10.1.0.0/20 (od /16 do /30)\r\n", 0xFFD0A0, 0xFF0000, {}, true},
    {" - Zakres przez oktety \u279C np. 10.1.0.1-10.1.3.254 (najwyżej /16)", 0xFFD0A0, 0xFF0000, {}, false},
    {" Pełna dowolność \u2013 program sam rozpozna format wejściowy,\r\n", 0xFFA0A0, 0xFF0000, TFontStyle::Italic,
     true},
    {"                   można stosować spacje i tak są pomijane.", 0xFFA0A0, 0xFF0000, TFontStyle::Italic, false},
};
