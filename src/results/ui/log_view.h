#pragma once

#include "results/host_line.h"

#include <QColor>
#include <QFlags>
#include <QString>
#include <QTextCharFormat>

class QTextEdit;

// Font style set of the typewriter output.
enum class TFontStyle { Bold = 0x1, Italic = 0x2 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// The character format of one text segment, laid over `base` (what is in
// effect at the caret): colour, point size when given, italic, underline.
QTextCharFormat SegmentFormat(const TLogSegment &segment, const QTextCharFormat &base);

// Appends a composed host log at the end of `log`: one block per line, icons
// as embedded snippets, texts always as plain text. A line break follows
// every line but the last, and the last too when the log ends with one.
// The caret goes to the end.
void DrawComposedLog(QTextEdit *log, const TComposedLog &composed);

// Appends `lines` at the end of `log` as one edit step, as DrawComposedLog
// draws them, with a line break between two lines and, when `breakFirst` is
// set, before the first; the caret stays where it is. A large log is drawn
// a part at a time this way (see TLogController).
void AppendLogLines(QTextEdit *log, const QList<TLogLine> &lines, bool breakFirst);
// Appends a line break (after the last line, when the last row was hidden).
void AppendLogBreak(QTextEdit *log);

// Types `Msg` into `myMemo` character by character behind a "_" cursor,
// handling pending events and pausing `DelayMS` between characters (the
// window stays responsive). Ends early once `stopFlag` is raised.
void TypewriterDisplay(QTextEdit *myMemo, const QString &Msg, QColor Color, QColor cursorColor,
                       TFontStyles Styl, const QString &FontName, int FontSize, int DelayMS,
                       const bool &stopFlag);

// Scrolls to the last line.
void ScrollLogToEnd(QTextEdit *log);

// One row of the IP help.
struct TIpHelpRow {
    const char *Msg; // UTF-8
    quint32 Color;
    quint32 CursorColor;
    TFontStyles Styl;
    bool TwoEmptyLinesFirst;
};
// The IP help, in the order it is typed.
extern const TIpHelpRow IpHelpRows[15];
