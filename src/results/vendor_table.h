#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// "Randomizowany MAC – brak wpisu w bazie (np Android)"
extern const QString RandomizedMacText;

// True when the first byte of the MAC has the locally administered bit set.
bool IsRandomizedMac(const QString &mac);

// The MAC vendor table (embedded item "mac_lookup_table.txt", Windows-1250,
// one "XX:XX:XX<Tab>organisation<Tab>hint" line per prefix).
class TMacVendorTable {
public:
    // Reads the embedded item; replaces the lines and rebuilds the index.
    void LoadEmbedded();
    // Replaces the lines (already decoded) and rebuilds the index.
    void SetLines(const QStringList &lines);
    const QStringList &MacVendorList() const { return m_lines; }

    // Shortened "organisation hint" for a MAC in any case with ':' or '-'
    // separators; empty when there is no entry.
    QString LookupVendor(const QString &mac) const;

private:
    QStringList m_lines;
    QHash<QString, QString> m_index; // "XX:XX:XX" -> shortened text of the first line with that key
};
