#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// "Randomizowany MAC – brak wpisu w bazie (np Android)"
extern const QString RandomizedMacText;

// True when the first byte of the MAC has the locally administered bit set.
bool IsRandomizedMac(const QString &mac);

// The MAC vendor table (embedded item "mac_lookup_table.txt", Windows-1250,
// one "XX:XX:XX<Tab>organisation<Tab>hint" line per prefix). The table's
// bytes are kept as they are with an index of where each prefix's text
// starts; a text is decoded and shortened only when it is looked up. The
// index is immutable and shared by copies; the embedded table's is built
// once per process.
class TMacVendorTable {
public:
    // Reads the embedded item; replaces the table.
    void LoadEmbedded();
    // Builds the embedded table's index on a worker thread now (the first
    // call only), so that a later LoadEmbedded() finds it ready; it waits
    // when the build still runs.
    static void PrepareEmbedded();
    // Replaces the table by these lines (already decoded).
    void SetLines(const QStringList &lines);
    // The table's lines, decoded now.
    QStringList MacVendorList() const;
    bool IsEmpty() const { return !m_index || m_index->Data.isEmpty(); }

    // Shortened "organisation hint" for a MAC in any case with ':' or '-'
    // separators; empty when there is no entry. The first line of a key wins.
    QString LookupVendor(const QString &mac) const;

    struct TEntry {
        quint32 Key = 0;    // the prefix as a number (for "XX:XX:XX" keys)
        quint32 Offset = 0; // the line's text (after the key's Tab), trimmed
        quint32 Length = 0;
    };
    struct TIndex {
        QByteArray Data;
        bool Utf8 = false;
        std::vector<TEntry> Prefixes;     // sorted by key, one per key
        QHash<QString, TEntry> OtherKeys; // keys that are no prefix (the header), case-folded
    };

private:
    QString Text(const TEntry &entry) const;

    std::shared_ptr<const TIndex> m_index;
};
