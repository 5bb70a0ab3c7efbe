#include "results/embedded_store.h"

#include <QFile>

namespace {

// Where an item lives inside the resource tree, by its kind.
QString ResourcePath(const QString &name)
{
    if (name.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        return QStringLiteral(":/snippets/") + name;
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return QStringLiteral(":/icons/") + name;
    return QStringLiteral(":/") + name;
}

} // namespace

QByteArray ReadEmbeddedItem(const QString &name)
{
    // Item names are flat; anything path-like is not an item.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    QFile file(ResourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
