#include "results/ui/rtf_insert.h"

#include "results/embedded_store.h"
#include "results/rtf_snippet.h"

#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QHash>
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

// A snippet's picture, decoded, with the name it is stored under in a
// document (by content) and its size in pixels.
struct TSnippetPicture {
    QImage Image;
    QUrl Name;
    double Width = 0;
    double Height = 0;
};

bool DecodeSnippet(const QByteArray &rtf, TSnippetPicture &out)
{
    const TRtfPicture pic = ParseRtfSnippet(rtf);
    if (pic.isNull() || !out.Image.loadFromData(pic.png, "PNG"))
        return false;
    const QByteArray digest = QCryptographicHash::hash(pic.png, QCryptographicHash::Sha1).toHex();
    out.Name = QUrl(QStringLiteral("vvsnippet://") + QString::fromLatin1(digest));
    const int wTw = pic.widthTwips > 0 ? pic.widthTwips : pic.widthPx * TwipsPerPixel;
    const int hTw = pic.heightTwips > 0 ? pic.heightTwips : pic.heightPx * TwipsPerPixel;
    out.Width = double(wTw) / TwipsPerPixel;
    out.Height = double(hTw) / TwipsPerPixel;
    return true;
}

// The embedded items never change, and a log draws the same few pictures
// hundreds of times: each is decoded once (UI thread only).
const TSnippetPicture *EmbeddedPicture(const QString &itemName)
{
    static QHash<QString, TSnippetPicture> cache;
    auto it = cache.find(itemName);
    if (it == cache.end()) {
        TSnippetPicture pic;
        if (!DecodeSnippet(ReadEmbeddedItem(itemName), pic))
            pic = TSnippetPicture();
        it = cache.insert(itemName, pic);
    }
    return it->Image.isNull() ? nullptr : &*it;
}

// Inserts the picture at `c` (replacing its selection) and leaves the
// snippet's text attributes in effect there.
void InsertPicture(const QTextEdit *edit, QTextCursor &c, const TSnippetPicture &pic)
{
    // One resource per distinct picture, named by its content.
    QTextDocument *doc = c.document();
    if (doc->resource(QTextDocument::ImageResource, pic.Name).isNull())
        doc->addResource(QTextDocument::ImageResource, pic.Name, pic.Image);

    const QTextCharFormat text = SnippetTextFormat(edit);
    QTextImageFormat fmt;
    fmt.merge(text);
    fmt.setName(pic.Name.toString());
    fmt.setWidth(pic.Width);
    fmt.setHeight(pic.Height);
    fmt.setVerticalAlignment(QTextCharFormat::AlignMiddle);

    c.removeSelectedText();
    c.insertImage(fmt);
    c.setCharFormat(text);
}

// At the caret of `edit`, as one edit step.
void InsertAtCaret(QTextEdit *edit, const TSnippetPicture &pic)
{
    QTextCursor c = edit->textCursor();
    c.beginEditBlock();
    InsertPicture(edit, c, pic);
    c.endEditBlock();
    edit->setTextCursor(c);
    edit->setCurrentCharFormat(SnippetTextFormat(edit));
}

} // namespace

bool InsertRtfSnippet(QTextEdit *edit, const QByteArray &rtf)
{
    if (!edit)
        return false;
    TSnippetPicture pic;
    if (!DecodeSnippet(rtf, pic))
        return false;
    InsertAtCaret(edit, pic);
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
    const TSnippetPicture *pic = EmbeddedPicture(itemName);
    if (!edit || !pic)
        return false;
    InsertAtCaret(edit, *pic);
    return true;
}

bool InsertEmbeddedSnippetAt(const QTextEdit *edit, QTextCursor &cursor, const QString &itemName)
{
    const TSnippetPicture *pic = EmbeddedPicture(itemName);
    if (!edit || !pic)
        return false;
    InsertPicture(edit, cursor, *pic);
    return true;
}
