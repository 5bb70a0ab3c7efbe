#pragma once

#include <QString>
#include <QStringList>

// Small text rules shared by every reader of outside text.

// Removes characters up to and including U+0020 (blanks and control
// characters) at both ends.
QString TrimControl(const QString &text);

// The value of a hexadecimal digit (either case), or -1; for the bytes of
// a file as for the characters of a text.
int HexDigitValue(char16_t c);
inline int HexDigitValue(QChar c) { return HexDigitValue(c.unicode()); }
inline int HexDigitValue(char c) { return HexDigitValue(char16_t(static_cast<unsigned char>(c))); }

// Splits at line breaks: CR LF, LF and a lone CR each end a line; a break
// after the last line starts no further line.
QStringList SplitLines(const QString &text);
