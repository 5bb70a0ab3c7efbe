#pragma once

#include <QByteArray>
#include <QString>

// Windows code page 1250 (Central European), the single-byte code page that
// host names are shown and sent in. A fixed table, so the result does not
// depend on which codecs the Qt build carries.
namespace CodePage1250 {

// One byte per character (per code point for surrogate pairs); characters the
// code page lacks become '?'.
QByteArray Encode(const QString &text);
QString Decode(const QByteArray &bytes);

} // namespace CodePage1250
