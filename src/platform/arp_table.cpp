#include "platform/arp_table.h"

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

bool WriteTo(const QString &path)
{
    QString text = Text();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // A scratch file read back at once: no need to wait for the disk, which
    // on a busy machine took longer than the rest of a run's start.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toLatin1();
    return f.write(bytes) == bytes.size();
}

} // namespace ArpTable
