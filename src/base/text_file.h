#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files as the program reads and writes them: lines ending in CR LF
// (the last line too), read back with byte-order-mark detection and any of
// CR LF, LF or CR as the line break. Without a byte-order mark the bytes are
// read as UTF-8 when they are valid UTF-8, else as code page 1250 (the ANSI
// code page of the Windows machines such files come from).

enum class TTextEncoding {
    System,     // no byte-order mark (written as UTF-8)
    Utf8Bom,    // UTF-8 with a byte-order mark (reports, scan data; any text survives)
    Utf16LeBom, // UTF-16 little-endian with its mark
    Utf16BeBom, // UTF-16 big-endian with its mark
};

// Largest file the readers take by default.
inline constexpr qint64 kMaxTextFileBytes = 64 * 1024 * 1024;

// Decodes file bytes: UTF-8/16/32 by their byte-order mark (which is not
// part of the text); without one UTF-8 when valid, else code page 1250.
QString DecodeTextBytes(const QByteArray &bytes);

// The encoding the bytes announce by their byte-order mark, as they would be
// written back (UTF-32, which is read too, is written back as UTF-8 with a
// mark); System without a mark.
TTextEncoding DetectTextEncoding(const QByteArray &bytes);

// A whole text file: its lines and the encoding they were read in.
struct TTextFileContent {
    QStringList Lines;
    TTextEncoding Encoding = TTextEncoding::System;
};

// What a file's text may become once split into lines (0: no bound): a file
// under the byte cap could still be millions of empty lines or one line of
// megabytes, far more in memory than the bytes were.
struct TTextLimits {
    qsizetype MaxLines = 0;
    qsizetype MaxLineChars = 0; // UTF-16 code units, the line break not counted
};

// Reads a whole file; false (and `content` untouched) when it cannot be read,
// is not a regular file (a FIFO, a device, a folder: refused without waiting),
// is larger than `maxBytes` or breaks `limits`, with `error` naming the file
// and the reason. The limits are checked before any line is made.
bool ReadTextFile(const QString &path, TTextFileContent &content, QString *error = nullptr,
                  qint64 maxBytes = kMaxTextFileBytes, const TTextLimits &limits = {});

// The lines of a whole file; false (and `lines` untouched) when it cannot be
// read or is larger than `maxBytes`.
bool ReadTextLines(const QString &path, QStringList &lines, qint64 maxBytes = kMaxTextFileBytes);

// The bytes WriteTextLines writes.
QByteArray EncodeTextLines(const QStringList &lines, TTextEncoding encoding);

// Replaces the file as a whole: the lines go to a temporary file in the same
// folder, which then takes the file's name, so a reader never sees half of
// it and a failed write leaves the old file as it was. False when it cannot
// be written, with `error` naming the file and the reason.
bool WriteTextLines(const QString &path, const QStringList &lines, TTextEncoding encoding,
                    QString *error = nullptr);
