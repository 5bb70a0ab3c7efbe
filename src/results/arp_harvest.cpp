#include "results/arp_harvest.h"

#include "base/diagnostics.h"
#include "platform/arp_table.h"
#include "platform/temp_dir.h"

#include <QFile>
#include <QSet>

// Both files keep their names, but a run reads only what it wrote itself:
// another run of the same user (the window and a console scan) may rewrite
// or remove them at any moment.

bool TakeArpSnapshot(QStringList &arpSnapshot)
{
    const QString dir = UserTempDir();
    if (dir.isEmpty())
        return false;
    const QString path = dir + QLatin1String("arplist.txt");
    QStringList lines;
    if (!ArpTable::WriteTo(path, &lines)) {
        qCDebug(lcArp, "no ARP snapshot: %s could not be written", qPrintable(path));
        return false;
    }
    arpSnapshot = lines;
    qCDebug(lcArp, "ARP snapshot: %d lines in %s", int(arpSnapshot.size()), qPrintable(path));
    return true;
}

void HarvestArpHosts(THostList &list, const QString &interfaceText)
{
    const QString dir = UserTempDir();
    if (dir.isEmpty())
        return;
    const QString path = dir + QLatin1String("arp_out.txt");
    QStringList lines;
    const bool written = ArpTable::WriteTo(path, &lines);
    QFile::remove(path);
    if (!written)
        return;
    const qsizetype before = list.size();
    HarvestArpLines(list, lines, interfaceText);
    qCDebug(lcArp, "harvest of %s: %d lines read, %d hosts known only from the ARP table",
            qPrintable(HarvestPrefix(interfaceText)), int(lines.size()), int(list.size() - before));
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
    // The addresses the table already names (a row of one column has no Tab
    // after its address: it names no host), so each line is one lookup.
    QSet<QString> known;
    for (const THostRow &r : std::as_const(list)) {
        if (r.ColumnCount() > 1)
            known.insert(r.IP().toCaseFolded());
    }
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

        if (known.contains(address.toCaseFolded()))
            continue;
        known.insert(address.toCaseFolded());
        list.append(THostRow::Make(address, QStringLiteral("no host name [ARP]"), false, mac, true));
    }
}
