#include "results/ui/rtf_insert.h"

#include "results/embedded_store.h"
#include "results/rtf_snippet.h"

#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QIODevice>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>

namespace {

constexpr int TwipsPerPixel = 15; // the snippets were made at 96 dpi

// What every snippet declares around its picture: Consolas, 9 pt, colour 1.
QTextCharFormat SnippetTextFormat(const QTextEdit *edit)
{
    QTextCharFormat f;
    QFont font = edit->font();
    font.setFamilies(QStringList{QStringLiteral("Consolas")} + edit->font().families());
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(9);
    f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    f.setFontPointSize(9);
    f.setForeground(QColor(128, 255, 128));
    return f;
}

} // namespace

bool InsertRtfSnippet(QTextEdit *edit, const QByteArray &rtf)
{
    if (!edit)
        return false;
    const TRtfPicture pic = ParseRtfSnippet(rtf);
    if (pic.isNull())
        return false;
    QImage image;
    if (!image.loadFromData(pic.png, "PNG"))
        return false;

    // One resource per distinct picture, named by its content.
    const QByteArray digest = QCryptographicHash::hash(pic.png, QCryptographicHash::Sha1).toHex();
    const QUrl name(QStringLiteral("vvsnippet://") + QString::fromLatin1(digest));
    QTextDocument *doc = edit->document();
    if (doc->resource(QTextDocument::ImageResource, name).isNull())
        doc->addResource(QTextDocument::ImageResource, name, image);

    const QTextCharFormat text = SnippetTextFormat(edit);
    QTextImageFormat fmt;
    fmt.merge(text);
    fmt.setName(name.toString());
    const int wTw = pic.widthTwips > 0 ? pic.widthTwips : pic.widthPx * TwipsPerPixel;
    const int hTw = pic.heightTwips > 0 ? pic.heightTwips : pic.heightPx * TwipsPerPixel;
    fmt.setWidth(double(wTw) / TwipsPerPixel);
    fmt.setHeight(double(hTw) / TwipsPerPixel);
    fmt.setVerticalAlignment(QTextCharFormat::AlignMiddle);

    QTextCursor c = edit->textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    c.insertImage(fmt);
    c.setCharFormat(text);
    c.endEditBlock();
    edit->setTextCursor(c);
    edit->setCurrentCharFormat(text);
    return true;
}

bool InsertRtfSnippet(QTextEdit *edit, QIODevice *stream)
{
    if (!stream)
        return false;
    if (!stream->isOpen() && !stream->open(QIODevice::ReadOnly))
        return false;
    if (!stream->isSequential())
        stream->seek(0);
    return InsertRtfSnippet(edit, stream->readAll());
}

bool InsertEmbeddedSnippet(QTextEdit *edit, const QString &itemName)
{
    return InsertRtfSnippet(edit, ReadEmbeddedItem(itemName));
}
