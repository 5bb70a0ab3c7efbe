#pragma once

#include <QByteArray>

// A PNG picture carried in a small RTF document (an icon snippet of the log).
struct TRtfPicture {
    QByteArray png;       // the PNG file's bytes
    int widthPx = 0;      // \picw
    int heightPx = 0;     // \pich
    int widthTwips = 0;   // \picwgoal: the size to show it at (15 twips per pixel at 96 dpi)
    int heightTwips = 0;  // \pichgoal
    bool isNull() const;
};

// Finds the first \pict group holding \pngblip and decodes its hex data.
// Whitespace and line breaks inside the hex are allowed; anything malformed
// (no picture, odd or invalid hex, missing size, not a PNG, unclosed group)
// gives a null picture.
TRtfPicture ParseRtfSnippet(const QByteArray &rtf);

// The seven-line snippet document (CR LF after every line) for a PNG of the
// given pixel size, shown at that size on a screen of the given dots per inch.
QByteArray MakeRtfSnippet(const QByteArray &png, int widthPx, int heightPx, int dpi = 96);
