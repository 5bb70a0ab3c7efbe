/*
 * Replaces control characters with "?", then round-trips the text through code page 1250; an empty
 * encoding result gives the error text.
 */
#include "base/host_name.h"

#include "base/code_page_1250.h"

QString CleanHostName(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QString s = text;
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        if (u < 32 || (u >= 127 && u <= 159))
            c = u'?';
    }
    const QByteArray bytes = CodePage1250::Encode(s);
    if (bytes.isEmpty())
        return QStringLiteral("error#1001");
    return CodePage1250::Decode(bytes);
}
