#include "results/vendor_table.h"

#include "results/embedded_store.h"
#include "base/code_page_1250.h"
#include "base/text.h"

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

void TMacVendorTable::LoadEmbedded()
{
    const QByteArray data = ReadEmbeddedItem(QStringLiteral("mac_lookup_table.txt"));
    // The table is Windows-1250 unless it says otherwise by a byte-order mark.
    const QString text = data.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(data.mid(3))
                                                           : CodePage1250::Decode(data);
    const QStringList lines = SplitLines(text);
    SetLines(lines);
}

void TMacVendorTable::SetLines(const QStringList &lines)
{
    m_lines = lines;
    m_index.clear();
    m_index.reserve(lines.size());
    for (const QString &raw : lines) {
        const QString line = TrimControl(raw);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (line.isEmpty() || tab < 0)
            continue;
        QString key = line.left(tab);
        key.replace(QLatin1Char('-'), QLatin1Char(':'));
        const QString hashKey = IndexKey(key.toUpper());
        if (m_index.contains(hashKey))
            continue; // the first line with a key wins
        m_index.insert(hashKey, ShortenVendorText(TrimControl(line.mid(tab + 1))));
    }
}

QString TMacVendorTable::LookupVendor(const QString &mac) const
{
    if (mac.size() < 8)
        return {};
    QString prefix = mac;
    prefix.replace(QLatin1Char('-'), QLatin1Char(':'));
    prefix = prefix.left(8).toUpper();
    return m_index.value(IndexKey(prefix));
}
