#include "platform/arp_table.h"

#include "base/text.h"
#include "base/text_file.h"

#include "platform/adapters.h"
#include "platform/neighbour_table.h"

#include <QFile>

namespace ArpTable {

QString Text()
{
    QMap<int, QString> ifAddresses;
    const TAdapterList adapters = ReadAdapters();
    for (const TAdapterInfo &a : adapters.Adapters) {
        if (a.IP != QLatin1String("0.0.0.0"))
            ifAddresses.insert(a.Index, a.IP);
    }
    return FormatArpText(ReadNeighbours(), ifAddresses);
}

bool WriteTo(const QString &path, QStringList *written)
{
    const QStringList lines = SplitLines(Text());
    // A scratch file, never read back (the caller keeps the lines): no need
    // to wait for the disk, which on a busy machine took longer than the
    // rest of a run's start.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = EncodeTextLines(lines, TTextEncoding::System);
    if (f.write(bytes) != bytes.size())
        return false;
    if (written)
        *written = lines;
    return true;
}

} // namespace ArpTable
