#include "results/arp_harvest.h"

#include "platform/arp_table.h"
#include "platform/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

bool ReadTextLines(const QString &path, QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QStringConverter::Encoding enc = QStringConverter::Utf8;
    if (auto bom = QStringConverter::encodingForData(bytes))
        enc = *bom;
    QStringDecoder decode(enc);
    QString text = decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList out = text.split(u'\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast(); // the break after the last line ends it, it starts none
    lines = out;
    return true;
}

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

        const QString head = address + u'\t';
        bool known = false;
        for (const THostRow &r : list) {
            if (r.Text.startsWith(head, Qt::CaseInsensitive)) {
                known = true;
                break;
            }
        }
        if (known)
            continue;
        const QStringList cols{address, QStringLiteral("no host name [ARP]"),
                               QStringLiteral("False"), mac, QStringLiteral("True")};
        list.append({cols.join(u'\t'), IpToHostKey(address)});
    }
}
