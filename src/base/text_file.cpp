#include "base/text_file.h"

#include "base/code_page_1250.h"
#include "base/text.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString Shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString TooLarge(const QString &path, qint64 maxBytes)
{
    return QStringLiteral("Cannot open file \"%1\". It is larger than %2 bytes.").arg(Shown(path)).arg(maxBytes);
}

// Opens `path` for reading only when it is a regular file of at most
// `maxBytes`. The open does not wait (a FIFO without a writer, a device),
// and the checks look at what was opened, so a name swapped after an
// earlier look cannot slip in something else.
bool OpenRegularFile(const QString &path, QFile &f, qint64 maxBytes, QString *error)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        SetError(error, QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(Shown(path), QString::fromLocal8Bit(std::strerror(err))));
        return false;
    }
    struct stat st {};
    QString refusal;
    if (::fstat(fd, &st) != 0)
        refusal = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        refusal = QStringLiteral("It is not a regular file.");
    if (!refusal.isEmpty()) {
        ::close(fd);
        SetError(error, QStringLiteral("Cannot open file \"%1\". %2").arg(Shown(path), refusal));
        return false;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        SetError(error, TooLarge(path, maxBytes));
        return false;
    }
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        SetError(error, QStringLiteral("Cannot open file \"%1\". %2").arg(Shown(path), f.errorString()));
        return false;
    }
    return true;
#else
    f.setFileName(path);
    if (!f.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("Cannot open file \"%1\". %2").arg(Shown(path), f.errorString()));
        return false;
    }
    if (f.size() > maxBytes) {
        SetError(error, TooLarge(path, maxBytes));
        return false;
    }
    return true;
#endif
}

// Why `text` breaks `limits` (counting lines as SplitLines does), or empty.
// One pass over the text, nothing allocated.
QString LimitBreach(const QString &text, const TTextLimits &limits)
{
    const qsizetype n = text.size();
    qsizetype lines = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n;
        if (!end && text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        if (end && start == n)
            break; // a break after the last line starts no further line
        ++lines;
        if (limits.MaxLines > 0 && lines > limits.MaxLines)
            return QStringLiteral("It has more than %1 lines.").arg(limits.MaxLines);
        if (limits.MaxLineChars > 0 && i - start > limits.MaxLineChars)
            return QStringLiteral("Line %1 is longer than %2 characters.").arg(lines).arg(limits.MaxLineChars);
        if (!end && text.at(i) == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    return QString();
}

} // namespace

QString DecodeTextBytes(const QByteArray &bytes)
{
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decode(*bom);
        QString text = decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    // Without a mark: UTF-8 when every byte sequence is valid UTF-8 (a file
    // written here, or plain ASCII), else the Central European code page
    // that files from Windows machines of this program's users are in.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return CodePage1250::Decode(bytes);
}

TTextEncoding DetectTextEncoding(const QByteArray &bytes)
{
    const auto bom = QStringConverter::encodingForData(bytes);
    if (!bom)
        return TTextEncoding::System;
    switch (*bom) {
    case QStringConverter::Utf16LE:
        return TTextEncoding::Utf16LeBom;
    case QStringConverter::Utf16BE:
        return TTextEncoding::Utf16BeBom;
    default:
        return TTextEncoding::Utf8Bom;
    }
}

bool ReadTextFile(const QString &path, TTextFileContent &content, QString *error, qint64 maxBytes,
                  const TTextLimits &limits)
{
    // A file that says it is larger is refused; one that grows while read is cut.
    QFile f;
    if (!OpenRegularFile(path, f, maxBytes, error))
        return false;
    const QByteArray bytes = f.read(maxBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("Cannot read file \"%1\". %2").arg(Shown(path), f.errorString()));
        return false;
    }
    if (bytes.size() > maxBytes) {
        SetError(error, TooLarge(path, maxBytes));
        return false;
    }
    const QString text = DecodeTextBytes(bytes);
    const QString breach = LimitBreach(text, limits);
    if (!breach.isEmpty()) {
        SetError(error, QStringLiteral("Cannot open file \"%1\". %2").arg(Shown(path), breach));
        return false;
    }
    content.Lines = SplitLines(text);
    content.Encoding = DetectTextEncoding(bytes);
    return true;
}

bool ReadTextLines(const QString &path, QStringList &lines, qint64 maxBytes)
{
    TTextFileContent content;
    if (!ReadTextFile(path, content, nullptr, maxBytes))
        return false;
    lines = content.Lines;
    return true;
}

QByteArray EncodeTextLines(const QStringList &lines, TTextEncoding encoding)
{
    QStringConverter::Encoding to = QStringConverter::Utf8;
    bool mark = true;
    switch (encoding) {
    case TTextEncoding::System:
        mark = false;
        break;
    case TTextEncoding::Utf8Bom:
        break;
    case TTextEncoding::Utf16LeBom:
        to = QStringConverter::Utf16LE;
        break;
    case TTextEncoding::Utf16BeBom:
        to = QStringConverter::Utf16BE;
        break;
    }
    QStringEncoder encode(to);
    QByteArray out;
    if (mark)
        out = encode(QString(QChar(0xFEFF)));
    const QByteArray lineEnd = encode(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        out += encode(line);
        out += lineEnd;
    }
    return out;
}

bool WriteTextLines(const QString &path, const QStringList &lines, TTextEncoding encoding, QString *error)
{
    const QByteArray bytes = EncodeTextLines(lines, encoding);
    // Another process may replace or remove the file at the same moment;
    // QSaveFile's look at the old file can then fail once, so it is asked
    // again a few times.
    QString reason;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            reason = f.errorString();
            continue;
        }
        // commit() alone takes a short write of its buffer (a full disk) for
        // success and would put a cut file in place; the flush tells.
        if (f.write(bytes) != bytes.size() || !f.flush()) {
            reason = f.errorString();
            f.cancelWriting();
            continue;
        }
        if (f.commit())
            return true;
        reason = f.errorString();
    }
    SetError(error, QStringLiteral("Cannot create file \"%1\". %2").arg(Shown(path), reason));
    return false;
}
