#include "results/embedded_store.h"

#include <QFile>
#include <QResource>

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
    const QString path = ResourcePath(name);
    // An item stored uncompressed lives in the program image for good: its
    // bytes are used where they are, not copied.
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
        && resource.data())
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                       qsizetype(resource.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
