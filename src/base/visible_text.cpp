/*
 * Escapes C0 and C1 control characters and DEL as \xHH; text with none of them is returned
 * unchanged.
 */
#include "base/visible_text.h"

namespace {

bool IsControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString WithVisibleControls(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && !IsControl(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text;
    // The clean prefix is copied once, and escaping starts at the first control character; U+001B
    // becomes "\x1B".
    QString out = text.left(i);
    out.reserve(text.size() + 8);
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (IsControl(c)) {
            static const char kHex[] = "0123456789ABCDEF";
            out += QLatin1String("\\x");
            out += QLatin1Char(kHex[c >> 4]);
            out += QLatin1Char(kHex[c & 0xF]);
        } else {
            out += text.at(i);
        }
    }
    return out;
}
