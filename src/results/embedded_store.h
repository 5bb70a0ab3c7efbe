#pragma once

#include <QByteArray>
#include <QString>

// The embedded file store: the vendor table, the icon snippets and their
// pictures, carried in the program's Qt resources. Items are read by their
// plain names ("mac_lookup_table.txt", "web.rtf", "scanning_04.rtf",
// "heart2.png"); the result is empty when there is no such item.
QByteArray ReadEmbeddedItem(const QString &name);
