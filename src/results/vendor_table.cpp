#include "results/vendor_table.h"

#include "results/embedded_store.h"
#include "base/code_page_1250.h"
#include "base/diagnostics.h"
#include "base/text.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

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
        const int v = HexDigitValue(p[i]);
        if (v < 0)
            return false;
        k = k << 4 | quint32(v);
    }
    key = k;
    return true;
}

std::shared_ptr<const TMacVendorTable::TIndex> BuildIndex(const QByteArray &bytes, bool utf8)
{
    auto index = std::make_shared<TMacVendorTable::TIndex>();
    index->Data = bytes;
    index->Utf8 = utf8;
    std::vector<TMacVendorTable::TEntry> &prefixes = index->Prefixes;

    const char *d = index->Data.constData();
    const qsizetype n = index->Data.size();
    // One entry per line, nearly: growing the vector would cost more than counting.
    prefixes.reserve(size_t(std::count(d, d + n, '\n')) + 1);
    qsizetype pos = 0;
    while (pos < n) {
        // One line; CR LF, LF and a lone CR each end one.
        const char *lf = static_cast<const char *>(std::memchr(d + pos, '\n', size_t(n - pos)));
        qsizetype end = lf ? lf - d : n;
        if (const void *cr = std::memchr(d + pos, '\r', size_t(end - pos)))
            end = static_cast<const char *>(cr) - d;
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
            TMacVendorTable::TEntry entry;
            entry.Offset = quint32(tb);
            entry.Length = quint32(te - tb);
            if (PrefixKey(d + b, tab - b, entry.Key)) {
                prefixes.push_back(entry);
            } else {
                QString key = utf8 ? QString::fromUtf8(d + b, tab - b)
                                   : CodePage1250::Decode(QByteArray::fromRawData(d + b, tab - b));
                key = IndexKey(key.replace(QLatin1Char('-'), QLatin1Char(':')).toUpper());
                if (!index->OtherKeys.contains(key))
                    index->OtherKeys.insert(key, entry);
            }
        }
        pos = next;
    }
    // The first line of a key wins: a stable sort keeps the lines' order
    // among equal keys, and only the first of them stays.
    const auto byKey = [](const TMacVendorTable::TEntry &a, const TMacVendorTable::TEntry &b) {
        return a.Key < b.Key;
    };
    // The embedded table comes sorted.
    if (!std::is_sorted(prefixes.begin(), prefixes.end(), byKey))
        std::stable_sort(prefixes.begin(), prefixes.end(), byKey);
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end(),
                               [](const TMacVendorTable::TEntry &a, const TMacVendorTable::TEntry &b) {
                                   return a.Key == b.Key;
                               }),
                   prefixes.end());
    return index;
}

// CPU time of the calling thread in nanoseconds (0 where unknown).
qint64 ThreadCpuNs()
{
#ifdef Q_OS_UNIX
    timespec t {};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
#endif
    return 0;
}

std::shared_ptr<const TMacVendorTable::TIndex> BuildEmbeddedIndex()
{
    QElapsedTimer clock;
    clock.start();
    const qint64 cpu = ThreadCpuNs();
    const QByteArray data = ReadEmbeddedItem(QStringLiteral("mac_lookup_table.txt"));
    // The table is Windows-1250 unless it says otherwise by a byte-order mark.
    auto index = data.startsWith("\xEF\xBB\xBF") ? BuildIndex(data.mid(3), true)
                                                   : BuildIndex(data, false);
    qCDebug(lcScan, "vendor table: %d prefixes indexed in %.1f ms (%.1f ms CPU)",
            int(index->Prefixes.size()), double(clock.nsecsElapsed()) / 1e6,
            double(ThreadCpuNs() - cpu) / 1e6);
    return index;
}

// The embedded item never changes: its index is built once, by whichever
// thread asks first (the others wait for it).
std::shared_ptr<const TMacVendorTable::TIndex> EmbeddedIndex()
{
    static const std::shared_ptr<const TMacVendorTable::TIndex> index = BuildEmbeddedIndex();
    return index;
}

} // namespace

void TMacVendorTable::LoadEmbedded()
{
    m_index = EmbeddedIndex();
}

void TMacVendorTable::PrepareEmbedded()
{
    static std::atomic<bool> asked {false};
    if (asked.exchange(true))
        return;
    // The global pool is waited for when the application ends.
    QThreadPool::globalInstance()->start([] { EmbeddedIndex(); });
}

void TMacVendorTable::SetLines(const QStringList &lines)
{
    QByteArray data;
    for (const QString &line : lines)
        data += line.toUtf8() + '\n';
    m_index = BuildIndex(data, true);
}

QStringList TMacVendorTable::MacVendorList() const
{
    if (!m_index)
        return {};
    return SplitLines(m_index->Utf8 ? QString::fromUtf8(m_index->Data)
                                    : CodePage1250::Decode(m_index->Data));
}

QString TMacVendorTable::Text(const TEntry &entry) const
{
    const QByteArray bytes =
        QByteArray::fromRawData(m_index->Data.constData() + entry.Offset, entry.Length);
    return ShortenVendorText(m_index->Utf8 ? QString::fromUtf8(bytes) : CodePage1250::Decode(bytes));
}

QString TMacVendorTable::LookupVendor(const QString &mac) const
{
    if (mac.size() < 8 || !m_index)
        return {};
    QString prefix = mac;
    prefix.replace(QLatin1Char('-'), QLatin1Char(':'));
    prefix = prefix.left(8).toUpper();
    const QByteArray latin = prefix.toLatin1();
    quint32 key = 0;
    if (prefix.size() == 8 && PrefixKey(latin.constData(), latin.size(), key)
        && QString::fromLatin1(latin) == prefix) {
        const std::vector<TEntry> &prefixes = m_index->Prefixes;
        const auto it = std::lower_bound(prefixes.begin(), prefixes.end(), key,
                                         [](const TEntry &e, quint32 k) { return e.Key < k; });
        return it != prefixes.end() && it->Key == key ? Text(*it) : QString();
    }
    const auto other = m_index->OtherKeys.constFind(IndexKey(prefix));
    return other != m_index->OtherKeys.constEnd() ? Text(*other) : QString();
}
