#pragma once

#include <QString>
#include <QStringList>

// Small text rules shared by every reader of outside text.

// Removes characters up to and including U+0020 (blanks and control
// characters) at both ends.
QString TrimControl(const QString &text);

// The value of a hexadecimal digit (either case), or -1.
int HexDigitValue(QChar c);

// Splits at line breaks: CR LF, LF and a lone CR each end a line; a break
// after the last line starts no further line.
QStringList SplitLines(const QString &text);
