#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QTextCursor;
class QTextEdit;

// Inserts an icon snippet (a small RTF document holding one PNG picture) at
// the caret of `edit`, replacing the selection, and leaves the caret after
// it with the snippet's own text attributes (Consolas 9 pt, #80FF80) in
// effect. The picture is shown at its stated size (twips / 15 pixels).
// Returns false and inserts nothing when the document holds no picture.
bool InsertRtfSnippet(QTextEdit *edit, const QByteArray &rtf);
// The same, reading the whole device from its start.
bool InsertRtfSnippet(QTextEdit *edit, QIODevice *stream);
// The same for an item of the embedded file store ("web.rtf").
bool InsertEmbeddedSnippet(QTextEdit *edit, const QString &itemName);
// The same at `cursor` in `edit`'s document rather than at the caret; the
// cursor ends after the picture with the snippet's text attributes. For
// drawing many lines in one edit step.
bool InsertEmbeddedSnippetAt(const QTextEdit *edit, QTextCursor &cursor, const QString &itemName);
