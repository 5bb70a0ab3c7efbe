#include "base/text_file.h"

#include "base/text.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QString DecodeTextBytes(const QByteArray &bytes)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    if (const auto bom = QStringConverter::encodingForData(bytes))
        encoding = *bom;
    QStringDecoder decode(encoding);
    QString text = decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool ReadTextLines(const QString &path, QStringList &lines, qint64 maxBytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A file that says it is larger is refused; one that grows while read is cut.
    if (f.size() > maxBytes)
        return false;
    const QByteArray bytes = f.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return false;
    lines = SplitLines(DecodeTextBytes(bytes));
    return true;
}

QByteArray EncodeTextLines(const QStringList &lines, TTextEncoding encoding)
{
    QByteArray out;
    if (encoding == TTextEncoding::Utf8Bom)
        out = QByteArrayLiteral("\xEF\xBB\xBF");
    for (const QString &line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

bool WriteTextLines(const QString &path, const QStringList &lines, TTextEncoding encoding)
{
    const QByteArray bytes = EncodeTextLines(lines, encoding);
    // Another process may replace or remove the file at the same moment;
    // QSaveFile's look at the old file can then fail once, so it is asked
    // again a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            continue;
        if (f.write(bytes) != bytes.size())
            continue;
        if (f.commit())
            return true;
    }
    return false;
}
