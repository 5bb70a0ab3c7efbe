#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// The lab's hosts (tests/lab/README.md): every one answers ARP, and its MAC
// is its vendor prefix followed by the host number in decimal digits
// (.20 -> 00:11:32:00:00:20, .100 -> 00:50:F2:00:01:00).
struct TLabHost {
    int Host;
    const char *Prefix;
    QString Ip() const { return QStringLiteral("198.18.0.") + QString::number(Host); }
    QString Mac() const
    {
        const QString digits = QStringLiteral("%1").arg(Host, 6, 10, QLatin1Char('0'));
        return QString::fromLatin1(Prefix) + u':' + digits.mid(0, 2) + u':' + digits.mid(2, 2) + u':'
            + digits.mid(4, 2);
    }
};

inline const std::vector<TLabHost> &LabHosts()
{
    static const std::vector<TLabHost> hosts{
        {1, "E8:9C:25"},   {7, "5A:11:22"},   {20, "00:11:32"},  {25, "00:26:B9"}, {26, "00:24:E8"},
        {27, "00:25:64"},  {30, "00:1B:21"},  {40, "00:0C:29"},  {50, "DC:A6:32"}, {60, "00:17:88"},
        {70, "00:14:22"},  {80, "00:1D:BA"},  {90, "00:0D:B9"},  {100, "00:50:F2"}, {110, "00:0D:4B"},
        {111, "00:11:50"}, {120, "00:16:3E"},
    };
    return hosts;
}

// The scanner namespace's neighbour table: "address lladdr MAC STATE" lines
// of `ip -4 neigh show` (the kernel's own view, not the program's).
inline QString NeighbourTable()
{
    QProcess p;
    p.start(QStringLiteral("ip"), {QStringLiteral("-4"), QStringLiteral("neigh"), QStringLiteral("show")});
    if (!p.waitForFinished(5000))
        return {};
    return QString::fromLatin1(p.readAllStandardOutput());
}

// Empties it, as a fresh boot does; false when that failed.
inline bool FlushNeighbourTable()
{
    QProcess p;
    p.start(QStringLiteral("ip"), {QStringLiteral("-4"), QStringLiteral("neigh"), QStringLiteral("flush"),
                                   QStringLiteral("all")});
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

// The address's resolved MAC in such a table (upper case); empty when none.
inline QString NeighbourMac(const QString &table, const QString &ip)
{
    for (const QString &line : table.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        const qsizetype at = f.indexOf(QStringLiteral("lladdr"));
        if (!f.isEmpty() && f.first() == ip && at >= 0 && at + 1 < f.size())
            return f.at(at + 1).toUpper();
    }
    return {};
}
