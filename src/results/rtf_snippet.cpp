/*
 * Reads and writes the small RTF documents that carry a PNG icon. ParseRtfSnippet scans the bytes
 * once. It keeps a stack of open groups and spots the first group whose first control word is
 * \pict. It then collects that group's size words and hex digits and, at its closing brace, either
 * stops (PNG) or resets and keeps looking. The hex is then decoded and checked against the PNG
 * signature and the sizes. MakeRtfSnippet writes a document in the same layout, with the picture
 * group directly holding \pngblip, the size words and the hex.
 */
#include "results/rtf_snippet.h"

#include "base/text.h"

#include <QVector>

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1A\n";

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsRtfSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// State of one open group while scanning.
struct TGroup {
    // Any control word, control symbol or nested group clears this flag, so \pict counts only when
    // it is the first of these in its group.
    bool firstToken = true; // a group's first control word names its destination
};

struct TPictState {
    bool png = false;
    bool bad = false;
    int picw = -1, pich = -1, goalw = -1, goalh = -1;
    QByteArray hex;
};

} // namespace

bool TRtfPicture::isNull() const
{
    return png.isEmpty() || widthPx <= 0 || heightPx <= 0 || widthTwips <= 0 || heightTwips <= 0;
}

TRtfPicture ParseRtfSnippet(const QByteArray &rtf)
{
    QVector<TGroup> stack;
    TPictState pict;
    qsizetype pictDepth = -1; // stack size while inside the picture group, else -1
    const qsizetype n = rtf.size();
    qsizetype i = 0;

    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            // An opening brace is itself a token of the enclosing group, so a \pict that comes
            // later there is no longer first.
            if (!stack.isEmpty())
                stack.last().firstToken = false;
            stack.append(TGroup{});
            ++i;
            continue;
        }
        if (c == '}') {
            // A closing brace with no open group makes the whole snippet malformed.
            if (stack.isEmpty())
                return {};
            // This must be computed before the pop, because pictDepth is the stack size while
            // inside the picture group.
            const bool closingPict = stack.size() == pictDepth;
            stack.removeLast();
            ++i;
            if (closingPict) {
                if (pict.png)
                    break; // done: the first PNG picture
                pict = TPictState{}; // another kind of picture: keep looking
                pictDepth = -1;
            }
            continue;
        }
        // This is true only directly inside the picture group. Nested groups such as {\*\picprop
        // ...} are deeper, so their words and text are ignored.
        const bool atPictLevel = pictDepth >= 0 && stack.size() == pictDepth;
        if (c == '\\') {
            if (i + 1 >= n)
                return {};
            if (!IsLetter(rtf[i + 1])) { // control symbol such as \* or \'hh
                if (!stack.isEmpty())
                    stack.last().firstToken = false;
                // \'hh skips four bytes (backslash, quote, two hex digits); any other symbol skips
                // two.
                i += rtf[i + 1] == '\'' ? 4 : 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && IsLetter(rtf[j]))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            bool hasNum = false;
            long long num = 0;
            bool neg = false;
            if (j < n && rtf[j] == '-') {
                neg = true;
                ++j;
            }
            while (j < n && IsDigit(rtf[j])) {
                hasNum = true;
                num = num * 10 + (rtf[j] - '0');
                // The cap also keeps the later int(num) casts within int range.
                if (num > 1000000000)
                    return {}; // no sane picture is this large
                ++j;
            }
            if (neg && !hasNum)
                return {};
            if (j < n && rtf[j] == ' ')
                ++j; // the delimiting blank belongs to the control word
            if (neg)
                num = -num;

            if (word == "bin") {
                // Outside the picture, \bin4 skips the four raw bytes that follow its delimiter.
                // Inside the picture, or with a count past the end, the result is null.
                if (atPictLevel || num < 0 || num > n - j)
                    return {}; // binary picture data is not supported
                j += num;
            } else if (!stack.isEmpty() && stack.last().firstToken && word == "pict" && pictDepth < 0) {
                pictDepth = stack.size();
            } else if (atPictLevel) {
                if (word == "pngblip")
                    pict.png = true;
                else if (word == "picw" && hasNum)
                    pict.picw = int(num);
                else if (word == "pich" && hasNum)
                    pict.pich = int(num);
                else if (word == "picwgoal" && hasNum)
                    pict.goalw = int(num);
                else if (word == "pichgoal" && hasNum)
                    pict.goalh = int(num);
            }
            if (!stack.isEmpty())
                stack.last().firstToken = false;
            i = j;
            continue;
        }
        // Text in the picture group is hex data. A non-hex character marks the picture bad, but
        // scanning goes on to its closing brace.
        if (atPictLevel && !IsRtfSpace(c)) {
            if (HexDigitValue(c) < 0)
                pict.bad = true;
            else
                pict.hex.append(c);
        }
        ++i;
    }

    // After the break the stack is one below pictDepth; a size of pictDepth or more means the
    // picture group is still open.
    if (pictDepth < 0 || stack.size() >= pictDepth)
        return {}; // no picture, or its group never closed
    // An odd count such as three digits cannot form whole bytes.
    if (!pict.png || pict.bad || pict.hex.isEmpty() || pict.hex.size() % 2 != 0)
        return {};

    TRtfPicture out;
    out.png.resize(pict.hex.size() / 2);
    // Two hex digits make one byte: "8" and "9" give 8*16+9 = 137.
    for (qsizetype k = 0; k < out.png.size(); ++k)
        out.png[k] = char(HexDigitValue(pict.hex[2 * k]) * 16 + HexDigitValue(pict.hex[2 * k + 1]));
    // Only the signature's eight bytes are compared; the literal's terminating NUL is left out.
    if (!out.png.startsWith(QByteArray::fromRawData(kPngSignature, 8)))
        return {};
    out.widthPx = pict.picw;
    out.heightPx = pict.pich;
    out.widthTwips = pict.goalw;
    out.heightTwips = pict.goalh;
    // Any size word that is missing (-1) or not positive makes the picture null.
    if (out.isNull())
        return {};
    return out;
}

QByteArray MakeRtfSnippet(const QByteArray &png, int widthPx, int heightPx, int dpi)
{
    if (dpi <= 0)
        dpi = 96;
    // Twips are 1440 per inch: a 16 px icon at 96 dpi gives 16*1440/96 = 240. Integer division
    // truncates, so 1 px at 97 dpi gives 14.
    const int goalW = widthPx * 1440 / dpi;
    const int goalH = heightPx * 1440 / dpi;
    QByteArray out;
    out += "{\\rtf1\\ansi\\ansicpg1250\\deff0\\nouicompat\\deflang1045"
           "{\\fonttbl{\\f0\\fnil\\fcharset238 Consolas;}}\r\n";
    out += "{\\colortbl ;\\red128\\green255\\blue128;}\r\n";
    out += "{\\*\\generator Riched20 10.0.22621}\\viewkind4\\uc1 \r\n";
    out += "\\pard\\cf1\\f0\\fs18{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv Image}}"
           "{\\sp{\\sn posv}{\\sv 1}}\r\n";
    out += "}\\pngblip\\picw" + QByteArray::number(widthPx) + "\\pich" + QByteArray::number(heightPx)
        + "\\picwgoal" + QByteArray::number(goalW) + "\\pichgoal" + QByteArray::number(goalH) + " \r\n";
    // The PNG bytes go out as one line of upper-case hex, two digits per byte, inside the picture
    // group.
    out += png.toHex().toUpper() + "\r\n";
    out += "}}\r\n";
    return out;
}
