#include "results/arp_harvest.h"

#include "base/text_file.h"
#include "platform/arp_table.h"
#include "platform/temp_dir.h"

#include <QFile>
#include <QFileInfo>

bool TakeArpSnapshot(QStringList &arpSnapshot)
{
    const QString dir = UserTempDir();
    if (dir.isEmpty())
        return false;
    const QString path = dir + QLatin1String("arplist.txt");
    ArpTable::WriteTo(path);
    if (!QFileInfo::exists(path))
        return false;
    return ReadTextLines(path, arpSnapshot);
}

void HarvestArpHosts(THostList &list, const QString &interfaceText)
{
    const QString dir = UserTempDir();
    if (dir.isEmpty())
        return;
    const QString path = dir + QLatin1String("arp_out.txt");
    ArpTable::WriteTo(path);
    if (!QFileInfo::exists(path))
        return;
    QStringList lines;
    const bool read = ReadTextLines(path, lines);
    QFile::remove(path);
    if (read)
        HarvestArpLines(list, lines, interfaceText);
}

QString HarvestPrefix(const QString &interfaceText)
{
    const QStringList parts = interfaceText.split(u'.');
    QString prefix;
    for (int i = 0; i < 3; ++i)
        prefix += (i < parts.size() ? parts[i].trimmed() : QString()) + u'.';
    return prefix;
}

void HarvestArpLines(THostList &list, const QStringList &lines, const QString &interfaceText)
{
    const QString prefix = HarvestPrefix(interfaceText);
    const QString broadcast = prefix + QLatin1String("255");
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Substring tests on purpose: they also drop the header lines, and
        // other networks' entries whose text does not hold the prefix.
        if (line.contains(broadcast))
            continue;
        if (!line.contains(prefix))
            continue;
        if (line.toLower().contains(QLatin1String("interface")))
            continue;
        const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
        if (pieces.size() < 2)
            continue;
        const QString address = pieces[0];
        QString mac = pieces[1].toUpper();
        mac.replace(u'-', u':');

        bool known = false;
        for (const THostRow &r : list) {
            // A row of one column has no Tab after its address: it names no host.
            if (r.ColumnCount() > 1 && r.IP().compare(address, Qt::CaseInsensitive) == 0) {
                known = true;
                break;
            }
        }
        if (known)
            continue;
        list.append(THostRow::Make(address, QStringLiteral("no host name [ARP]"), false, mac, true));
    }
}
