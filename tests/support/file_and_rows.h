#pragma once
// Small readers the file tests share: a file's bytes, a host list's texts.
#include "base/host_row.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

inline QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList Texts(const THostList &rows)
{
    QStringList out;
    for (const THostRow &r : rows)
        out << r.Text();
    return out;
}
