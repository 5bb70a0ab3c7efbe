#include "platform/arp_table.h"

#include "base/text.h"
#include "base/text_file.h"

#include "platform/adapters.h"
#include "platform/neighbour_table.h"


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
    if (!WriteTextLines(path, lines, TTextEncoding::System))
        return false;
    if (written)
        *written = lines;
    return true;
}

} // namespace ArpTable
