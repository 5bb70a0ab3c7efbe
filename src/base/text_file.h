#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files as the program reads and writes them: lines ending in CR LF
// (the last line too), read back with byte-order-mark detection and any of
// CR LF, LF or CR as the line break. Without a byte-order mark the bytes are
// the system's own text encoding, which is UTF-8 here.

enum class TTextEncoding {
    System,  // UTF-8 without a byte-order mark
    Utf8Bom, // UTF-8 with a byte-order mark (reports; any text survives)
};

// Decodes file bytes: UTF-8/16/32 by their byte-order mark (which is not
// part of the text), else as the system's encoding.
QString DecodeTextBytes(const QByteArray &bytes);

// The lines of a whole file; false (and `lines` untouched) when it cannot be
// read or is larger than `maxBytes`.
bool ReadTextLines(const QString &path, QStringList &lines, qint64 maxBytes = 64 * 1024 * 1024);

// The bytes WriteTextLines writes.
QByteArray EncodeTextLines(const QStringList &lines, TTextEncoding encoding);

// Replaces the file as a whole (a reader never sees half of it); false when
// it cannot be written.
bool WriteTextLines(const QString &path, const QStringList &lines, TTextEncoding encoding);
