#include "platform/arp_table.h"

#include "platform/adapters.h"
#include "platform/neighbour_table.h"

#include <QSaveFile>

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
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toLatin1());
    return f.commit();
}

} // namespace ArpTable
