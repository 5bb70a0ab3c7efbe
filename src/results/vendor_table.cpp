#include "results/vendor_table.h"

#include "results/embedded_store.h"
#include "base/code_page_1250.h"
#include "base/text.h"

#include <algorithm>

const QString RandomizedMacText =
    QString::fromUtf8("Randomizowany MAC \xE2\x80\x93 brak wpisu w bazie (np Android)");

namespace {

// The vendor text as shown: organisation and hint joined, legal-form
// fragments dropped. Order and case sensitivity matter (see the tests).
QString ShortenVendorText(QString t)
{
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    t.replace(QLatin1String("INC."), QLatin1String(" INC."));
    t.remove(QLatin1String("Co."));
    t.remove(QLatin1String("Ltd"));
    t.remove(QLatin1String("CO."));
    t.remove(QLatin1String("LTD"));
    t.remove(QLatin1String(" , "));
    t.remove(QLatin1String(" ,"));
    while (t.contains(QLatin1String("  ")))
        t.replace(QLatin1String("  "), QLatin1String(" "));
    return t;
}

// Keys compare without regard to case; folding both sides gives the hash
// the same equality as a case-insensitive compare.
QString IndexKey(const QString &upperKey)
{
    return upperKey.toCaseFolded();
}

} // namespace

bool IsRandomizedMac(const QString &mac)
{
    const QString head = mac.left(2);
    if (head.isEmpty())
        return false;
    for (const QChar c : head) {
        if (HexDigitValue(c) < 0)
            return false;
    }
    return (head.toInt(nullptr, 16) & 0x02) != 0;
}

namespace {

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

int HexValue(char c)
{
    return HexDigitValue(QChar(QLatin1Char(c)));
}

// "XX:XX:XX" (any case; "-" stands for ":") as a number.
bool PrefixKey(const char *p, qsizetype length, quint32 &key)
{
    if (length != 8)
        return false;
    quint32 k = 0;
    for (int i = 0; i < 8; ++i) {
        if (i % 3 == 2) {
            if (p[i] != ':' && p[i] != '-')
                return false;
            continue;
        }
        const int v = HexValue(p[i]);
        if (v < 0)
            return false;
        k = k << 4 | quint32(v);
    }
    key = k;
    return true;
}

} // namespace

void TMacVendorTable::LoadEmbedded()
{
    const QByteArray data = ReadEmbeddedItem(QStringLiteral("mac_lookup_table.txt"));
    // The table is Windows-1250 unless it says otherwise by a byte-order mark.
    if (data.startsWith("\xEF\xBB\xBF"))
        Index(data.mid(3), true);
    else
        Index(data, false);
}

void TMacVendorTable::SetLines(const QStringList &lines)
{
    QByteArray data;
    for (const QString &line : lines)
        data += line.toUtf8() + '\n';
    Index(data, true);
}

QStringList TMacVendorTable::MacVendorList() const
{
    return SplitLines(m_utf8 ? QString::fromUtf8(m_data) : CodePage1250::Decode(m_data));
}

void TMacVendorTable::Index(const QByteArray &data, bool utf8)
{
    m_data = data;
    m_utf8 = utf8;
    m_prefixes.clear();
    m_otherKeys.clear();

    const char *d = m_data.constData();
    const qsizetype n = m_data.size();
    qsizetype pos = 0;
    while (pos < n) {
        // One line; CR LF, LF and a lone CR each end one.
        qsizetype end = pos;
        while (end < n && d[end] != '\n' && d[end] != '\r')
            ++end;
        qsizetype next = end < n && d[end] == '\r' && end + 1 < n && d[end + 1] == '\n' ? end + 2 : end + 1;

        qsizetype b = pos;
        qsizetype e = end;
        while (b < e && IsBlank(d[b]))
            ++b;
        while (e > b && IsBlank(d[e - 1]))
            --e;
        const qsizetype tab = std::find(d + b, d + e, '\t') - d;
        if (tab < e) {
            qsizetype tb = tab + 1;
            qsizetype te = e;
            while (tb < te && IsBlank(d[tb]))
                ++tb;
            while (te > tb && IsBlank(d[te - 1]))
                --te;
            TEntry entry;
            entry.Offset = quint32(tb);
            entry.Length = quint32(te - tb);
            if (PrefixKey(d + b, tab - b, entry.Key)) {
                m_prefixes.push_back(entry);
            } else {
                QString key = utf8 ? QString::fromUtf8(d + b, tab - b)
                                   : CodePage1250::Decode(QByteArray::fromRawData(d + b, tab - b));
                key = IndexKey(key.replace(QLatin1Char('-'), QLatin1Char(':')).toUpper());
                if (!m_otherKeys.contains(key))
                    m_otherKeys.insert(key, entry);
            }
        }
        pos = next;
    }
    // The first line of a key wins: a stable sort keeps the lines' order
    // among equal keys, and only the first of them stays.
    std::stable_sort(m_prefixes.begin(), m_prefixes.end(),
                     [](const TEntry &a, const TEntry &b) { return a.Key < b.Key; });
    m_prefixes.erase(std::unique(m_prefixes.begin(), m_prefixes.end(),
                                 [](const TEntry &a, const TEntry &b) { return a.Key == b.Key; }),
                     m_prefixes.end());
}

QString TMacVendorTable::Text(const TEntry &entry) const
{
    const QByteArray bytes = QByteArray::fromRawData(m_data.constData() + entry.Offset, entry.Length);
    return ShortenVendorText(m_utf8 ? QString::fromUtf8(bytes) : CodePage1250::Decode(bytes));
}

QString TMacVendorTable::LookupVendor(const QString &mac) const
{
    if (mac.size() < 8)
        return {};
    QString prefix = mac;
    prefix.replace(QLatin1Char('-'), QLatin1Char(':'));
    prefix = prefix.left(8).toUpper();
    const QByteArray latin = prefix.toLatin1();
    quint32 key = 0;
    if (prefix.size() == 8 && PrefixKey(latin.constData(), latin.size(), key)
        && QString::fromLatin1(latin) == prefix) {
        const auto it = std::lower_bound(m_prefixes.begin(), m_prefixes.end(), key,
                                         [](const TEntry &e, quint32 k) { return e.Key < k; });
        return it != m_prefixes.end() && it->Key == key ? Text(*it) : QString();
    }
    const auto other = m_otherKeys.constFind(IndexKey(prefix));
    return other != m_otherKeys.constEnd() ? Text(*other) : QString();
}
