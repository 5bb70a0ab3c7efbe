#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One row of the host table, kept as the text columns that the table, the
// scan data file and the report all share: joined by a Tab, no quoting,
// Booleans as "True"/"False". Rows written by the program have five columns;
// the vendor column is optional, and a hand-edited file may hold rows of any
// length, which read back exactly as they were.
enum class THostColumn : int { IP = 0, HostName, IsHA, MAC, NoReply, Vendor };

// The columns every complete row has (the vendor column not counted).
inline constexpr int kHostRowColumns = 5;

// "True" / "False".
QString BoolText(bool value);
// True for "True" in any letter case.
bool IsTrueText(const QString &text);

// a.b.c.d as a number (each part trimmed, read as a decimal integer, 0..255);
// 0 for any other text.
quint32 IpToHostKey(const QString &ip);

class THostRow {
public:
    THostRow() = default;
    // A row as stored (Tab-joined) with its sort key; the key is not derived.
    THostRow(const QString &text, quint32 key = 0);
    // A five-column row; the key comes from the address.
    static THostRow Make(const QString &ip, const QString &hostName, bool isHA,
                         const QString &mac, bool noReply);

    QString Text() const;
    int ColumnCount() const { return int(m_columns.size()); }
    // At least IP, HostName, IsHA, MAC and NoReply.
    bool IsComplete() const { return ColumnCount() >= kHostRowColumns; }

    // Empty when the row has no such column.
    QString Column(THostColumn column) const;
    QString IP() const { return Column(THostColumn::IP); }
    QString HostName() const { return Column(THostColumn::HostName); }
    bool IsHA() const { return IsTrueText(Column(THostColumn::IsHA)); }
    QString MAC() const { return Column(THostColumn::MAC); }
    bool NoReply() const { return IsTrueText(Column(THostColumn::NoReply)); }
    bool HasVendorColumn() const { return ColumnCount() > int(THostColumn::Vendor); }
    QString Vendor() const { return Column(THostColumn::Vendor); }

    // Appends the vendor column to a row of exactly five columns; other rows
    // are left as they are (on a short row it would land in the wrong place).
    void AppendVendor(const QString &vendor);
    // The same row with six columns and this vendor (only for complete rows).
    void SetVendor(const QString &vendor);
    void SetHostName(const QString &name);

    quint32 HostKey = 0;

private:
    QStringList m_columns{QString()};
};

using THostList = QList<THostRow>;
