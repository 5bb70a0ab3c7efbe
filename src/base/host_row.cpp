/*
 * Converts host table rows between Tab-joined text and columns. Make builds a five-column row and
 * derives its sort key from the address, while the text constructor keeps whatever key it is
 * given. The vendor setters keep the vendor in the sixth column.
 */
#include "base/host_row.h"

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

} // namespace

QString BoolText(bool value)
{
    return value ? kTrue : kFalse;
}

bool IsTrueText(const QString &text)
{
    return text.compare(kTrue, Qt::CaseInsensitive) == 0;
}

quint32 IpToHostKey(const QString &ip)
{
    const QStringList parts = ip.split(u'.');
    if (parts.size() != 4)
        return 0;
    quint32 key = 0;
    for (const QString &p : parts) {
        bool ok = false;
        int v = p.trimmed().toInt(&ok, 10);
        if (!ok)
            v = -1;
        if (v < 0 || v > 255)
            return 0;
        key = (key << 8) | quint32(v);
    }
    return key;
}

THostRow::THostRow(const QString &text, quint32 key)
    : HostKey(key), m_columns(text.split(u'\t'))
{
}

THostRow THostRow::Make(const QString &ip, const QString &hostName, bool isHA, const QString &mac,
                        bool noReply)
{
    THostRow row;
    row.m_columns = QStringList{ip, hostName, BoolText(isHA), mac, BoolText(noReply)};
    row.HostKey = IpToHostKey(ip);
    return row;
}

QString THostRow::Text() const
{
    return m_columns.join(u'\t');
}

QString THostRow::Column(THostColumn column) const
{
    return m_columns.value(int(column));
}

void THostRow::AppendVendor(const QString &vendor)
{
    if (ColumnCount() == kHostRowColumns)
        m_columns.append(vendor);
}

void THostRow::SetVendor(const QString &vendor)
{
    if (!IsComplete())
        return;
    // Columns past NoReply are dropped first, so a row of eight columns ends with six and the
    // vendor lands in the sixth.
    m_columns = m_columns.mid(0, kHostRowColumns);
    m_columns.append(vendor);
}

void THostRow::SetHostName(const QString &name)
{
    if (ColumnCount() > int(THostColumn::HostName))
        m_columns[int(THostColumn::HostName)] = name;
}
