/*
 * Validates version texts and parses the control file: UTF-8 "key: value" lines, skipping blank
 * lines and lines starting with "#". version, package and sha256 must each appear once, notes may
 * repeat and are joined by newlines, and unknown keys are ignored. The first bad line stops
 * parsing, with its number in the error, and result stays default.
 */
#include "net/update_control_file.h"

#include <QList>
#include <QStringList>

namespace {

constexpr int kMaxNoteLines = 200;
constexpr int kMaxNoteChars = 500;

bool VersionNumbers(const QString &text, QList<int> &numbers)
{
    numbers.clear();
    const QStringList parts = text.split(u'.');
    // A version has one to four dot-separated parts; an empty text splits into one empty part and
    // fails in the loop.
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    for (const QString &p : parts) {
        // Each part is 1 to 5 ASCII digits with a value up to 65535, so "1.02.3" gives 1,2,3 while
        // "1..2", "+1" and "70000" fail.
        if (p.isEmpty() || p.size() > 5)
            return false;
        for (QChar c : p)
            if (c < u'0' || c > u'9')
                return false;
        const int n = p.toInt();
        if (n > 65535)
            return false;
        numbers.append(n);
    }
    return true;
}

bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool IsVersionText(const QString &text)
{
    QList<int> n;
    return VersionNumbers(text, n);
}

int CompareVersions(const QString &a, const QString &b)
{
    QList<int> x, y;
    const bool okA = VersionNumbers(a, x);
    const bool okB = VersionNumbers(b, y);
    // If one side is not version text, the valid side counts as greater, and two invalid texts
    // compare equal.
    if (!okA || !okB)
        return int(okA) - int(okB);
    for (int i = 0; i < 4; ++i) {
        const int l = i < x.size() ? x[i] : 0;
        const int r = i < y.size() ? y[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool ParseUpdateControlFile(const QByteArray &text, TUpdateControlFile &result, QString *error)
{
    result = TUpdateControlFile();
    TUpdateControlFile out;
    if (text.size() > kMaxControlFileBytes)
        return Fail(error, QStringLiteral("the control file is larger than %1 bytes").arg(kMaxControlFileBytes));
    const QString all = QString::fromUtf8(text);
    // fromUtf8 turns invalid bytes into U+FFFD, so any replacement character, even one written
    // literally, is taken as not UTF-8.
    if (all.contains(QChar::ReplacementCharacter) || all.contains(QChar::Null))
        return Fail(error, QStringLiteral("the control file is not UTF-8 text"));
    bool haveVersion = false, havePackage = false, haveSha = false;
    QStringList notes;
    const QStringList lines = all.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A byte-order mark is dropped only at the start of the first line.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // The key ends at the first colon, so a value such as an https address keeps its own
        // colons; a colon at position 0 means an empty key and fails.
        const int colon = line.indexOf(u':');
        const QString where = QStringLiteral("line %1").arg(i + 1);
        if (colon <= 0)
            return Fail(error, where + QStringLiteral(": no \"key: value\""));
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("version")) {
            if (haveVersion)
                return Fail(error, where + QStringLiteral(": version given twice"));
            if (!IsVersionText(value))
                return Fail(error, where + QStringLiteral(": version is not numbers joined by dots"));
            out.Version = value;
            haveVersion = true;
        } else if (key == QLatin1String("package")) {
            if (havePackage)
                return Fail(error, where + QStringLiteral(": package given twice"));
            const QUrl url(value, QUrl::StrictMode);
            if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()
                || !url.userInfo().isEmpty())
                return Fail(error, where + QStringLiteral(": package is no https address"));
            out.Package = url;
            havePackage = true;
        } else if (key == QLatin1String("sha256")) {
            if (haveSha)
                return Fail(error, where + QStringLiteral(": sha256 given twice"));
            // Both upper- and lower-case hex digits are accepted, and the 64 digits become 32 raw
            // bytes.
            bool hex = value.size() == 64;
            for (QChar c : value)
                hex = hex && ((c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f'));
            if (!hex)
                return Fail(error, where + QStringLiteral(": sha256 is not 64 hexadecimal digits"));
            out.Sha256 = QByteArray::fromHex(value.toLatin1());
            haveSha = true;
        } else if (key == QLatin1String("notes")) {
            // Notes beyond 200 lines are dropped, and each note is cut to 500 characters rather
            // than refused.
            if (notes.size() < kMaxNoteLines)
                notes.append(value.left(kMaxNoteChars));
        }
    }
    // Only the first missing key is named, checked in the order version, package, sha256.
    if (!haveVersion || !havePackage || !haveSha)
        return Fail(error, QStringLiteral("the control file lacks %1").arg(
                               !haveVersion ? QStringLiteral("version")
                               : !havePackage ? QStringLiteral("package") : QStringLiteral("sha256")));
    out.Notes = notes.join(u'\n');
    result = out;
    return true;
}
