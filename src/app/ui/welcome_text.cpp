/*
 * Fills the log with the start-up hints. ShowWelcomeText clears the log, puts a few blank lines at
 * the top, then appends hint text through Write and icon snippets through Icon. Both helpers move
 * to the end of the document before adding anything, so the pieces land in call order. Write gives
 * each text run a fresh 9 pt format with its own colour and italic setting. The log is made
 * writable only for the duration of this work.
 */
#include "app/ui/welcome_text.h"

#include "results/ui/rtf_insert.h"

#include <QColor>
#include <QTextCursor>
#include <QTextEdit>

namespace {

void Write(QTextEdit *log, const QString &text, const QColor &color, bool italic)
{
    // A new QTextCharFormat on each call means that colour and italic from one run never carry
    // into the next. The cursor is handed back so the log's own cursor ends after the inserted
    // text.
    QTextCursor c = log->textCursor();
    c.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setForeground(color);
    f.setFontItalic(italic);
    f.setFontPointSize(9);
    c.insertText(text, f);
    log->setTextCursor(c);
}

void Icon(QTextEdit *log, const char *item)
{
    // The log's own cursor is moved to the end before the snippet call, because that call is given
    // the log and not a cursor.
    QTextCursor c = log->textCursor();
    c.movePosition(QTextCursor::End);
    log->setTextCursor(c);
    InsertEmbeddedSnippet(log, QString::fromLatin1(item));
}

} // namespace

void ShowWelcomeText(QTextEdit *MemoLog)
{
    // A null log does nothing and leaves no state changed.
    if (!MemoLog)
        return;
    const QColor grey(0x80, 0x80, 0x80);
    const QColor blue(0x58, 0x8F, 0xD3);

    MemoLog->setReadOnly(false);
    MemoLog->clear();
    // An empty line, two lines of one blank, then a line break.
    {
        // After clear() the cursor is at the start of the document, and these line breaks take the
        // cursor's current format, not Write's 9 pt one.
        QTextCursor c = MemoLog->textCursor();
        c.insertText(QStringLiteral("\n \n \n\n"));
        MemoLog->setTextCursor(c);
    }

    Write(MemoLog,
          QStringLiteral(" Dodatkowe opcje dostępne po skanowaniu – kliknij prawym przyciskiem myszy  "),
          grey, true);
    Icon(MemoLog, "PPM_32x.rtf");
    // The line breaks go through Write as well, so they carry the same size and colour as the hint
    // before them.
    Write(MemoLog, QStringLiteral("\n\n"), grey, true);

    Write(MemoLog, QStringLiteral(" Podwójne kliknięcie pozycji z ikonką "), grey, true);
    Icon(MemoLog, "web.rtf");
    Write(MemoLog, QStringLiteral(" otwiera stronę wybranego urządzenia w przeglądarce "), grey, true);
    Write(MemoLog, QStringLiteral("\n\n"), grey, true);

    Write(MemoLog, QStringLiteral(" Program automatycznie wykrywa interfejsy i podsieci VPN"), blue, false);
    Write(MemoLog, QStringLiteral("\n"), blue, false);
    Write(MemoLog, QStringLiteral(" Umożliwia zdalne skanowanie sieci i uruchamianie wykrytych urządzeń."), blue,
          false);
    Write(MemoLog, QStringLiteral("\n\n"), blue, false);
    MemoLog->setReadOnly(true);
}
