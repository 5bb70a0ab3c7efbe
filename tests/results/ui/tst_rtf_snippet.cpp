/*
 * Tests RTF picture snippets. Each embedded snippet file must keep a fixed seven-line layout, and
 * ParseRtfSnippet must extract its PNG bytes with pixel and twip sizes. The tests also check that
 * parsing inverts MakeRtfSnippet, tolerates other layouts, and returns a null picture with no PNG
 * bytes for every malformed case.
 */
#include "results/embedded_store.h"
#include "results/rtf_snippet.h"

#include <QImage>
#include <QtTest>

namespace {

// The first four lines every embedded snippet must match byte for byte, without their CR LF.
const QByteArray kLine1 =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\nouicompat\\deflang1045{\\fonttbl{\\f0\\fnil\\fcharset238 Consolas;}}";
const QByteArray kLine2 = "{\\colortbl ;\\red128\\green255\\blue128;}";
const QByteArray kLine3 = "{\\*\\generator Riched20 10.0.22621}\\viewkind4\\uc1 ";
const QByteArray kLine4 =
    "\\pard\\cf1\\f0\\fs18{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv Image}}{\\sp{\\sn posv}{\\sv 1}}";

// A tiny valid PNG to build malformed documents around.
QByteArray SmallPng()
{
    // A 3 by 2 red ARGB image saved as PNG into an in-memory buffer.
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

} // namespace

class TstRtfSnippet : public QObject {
    Q_OBJECT
private slots:
    void embeddedSnippets_data();
    void embeddedSnippets();
    void roundTrip();
    void lenientLayout();
    void malformed_data();
    void malformed();
};

void TstRtfSnippet::embeddedSnippets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Expected pixel width and height of each embedded snippet's picture.
    QTest::newRow("monitor") << "monitorek14x14.rtf" << 14 << 17;
    QTest::newRow("heart") << "heart2.rtf" << 16 << 18;
    QTest::newRow("globe") << "web.rtf" << 16 << 16;
    QTest::newRow("chevron") << "control-double2-000-small.rtf" << 16 << 16;
    QTest::newRow("mouse") << "PPM_32x.rtf" << 23 << 32;
    QTest::newRow("scanning") << "scanning_04.rtf" << 668 << 384;
}

void TstRtfSnippet::embeddedSnippets()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);

    const QByteArray rtf = ReadEmbeddedItem(name);
    QVERIFY2(!rtf.isEmpty(), qPrintable(name));

    // Seven lines, each ended by CR LF, nothing after the last.
    QVERIFY(rtf.endsWith("\r\n"));
    // Text ending in CR LF splits on '\n' into seven lines plus an empty eighth. Each line then
    // loses its one CR.
    QList<QByteArray> lines = rtf.split('\n');
    QCOMPARE(lines.size(), 8);
    QVERIFY(lines.takeLast().isEmpty());
    for (QByteArray &line : lines) {
        QVERIFY(line.endsWith('\r'));
        line.chop(1);
        QVERIFY(!line.contains('\r'));
    }
    QCOMPARE(lines[0], kLine1);
    QCOMPARE(lines[1], kLine2);
    QCOMPARE(lines[2], kLine3);
    QCOMPARE(lines[3], kLine4);
    // The size line. The goals are pixels times 15 twips, so the 14 by 17 monitor gives 210 and
    // 255.
    QCOMPARE(lines[4], QByteArray("}\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 ")
                           .replace("%1", QByteArray::number(width))
                           .replace("%2", QByteArray::number(height))
                           .replace("%3", QByteArray::number(width * 15))
                           .replace("%4", QByteArray::number(height * 15)));
    // The data line is an even number of upper-case hex digits.
    QVERIFY(!lines[5].isEmpty() && lines[5].size() % 2 == 0);
    for (const char c : std::as_const(lines[5]))
        QVERIFY((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    QCOMPARE(lines[6], QByteArray("}}"));

    const TRtfPicture pic = ParseRtfSnippet(rtf);
    QVERIFY(!pic.isNull());
    QCOMPARE(pic.widthPx, width);
    QCOMPARE(pic.heightPx, height);
    QCOMPARE(pic.widthTwips, width * 15);
    QCOMPARE(pic.heightTwips, height * 15);
    // The parsed PNG is exactly the decoded data line.
    QCOMPARE(pic.png, QByteArray::fromHex(lines[5]));

    const QImage img = QImage::fromData(pic.png, "PNG");
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(width, height));
    QVERIFY(img.hasAlphaChannel());

    // The picture file beside the snippet is the same PNG.
    QCOMPARE(ReadEmbeddedItem(name.chopped(4) + ".png"), pic.png);
}

void TstRtfSnippet::roundTrip()
{
    const QByteArray png = SmallPng();
    // The last argument sets the twip scale: twips = pixels * 1440 / 120.
    const QByteArray doc = MakeRtfSnippet(png, 3, 2, 120);
    const TRtfPicture pic = ParseRtfSnippet(doc);
    QVERIFY(!pic.isNull());
    QCOMPARE(pic.png, png);
    QCOMPARE(pic.widthPx, 3);
    QCOMPARE(pic.heightPx, 2);
    QCOMPARE(pic.widthTwips, 36);  // 3 * 1440 / 120
    QCOMPARE(pic.heightTwips, 24);
}

void TstRtfSnippet::lenientLayout()
{
    // Hex broken over lines, lower case, control words in another order,
    // an earlier non-PNG picture and trailing text: still the PNG picture.
    const QByteArray hex = SmallPng().toHex();
    QByteArray spread;
    // Seven hex digits per chunk. Since i steps by 7, offsets 0, 14, … are followed by " \t" and
    // offsets 7, 21, … by CR LF.
    for (qsizetype i = 0; i < hex.size(); i += 7)
        spread += hex.mid(i, 7) + (i % 2 ? "\r\n" : " \t");
    // The parser must skip the earlier metafile picture and the \*\blipuid group, and accept goals
    // written before \pngblip.
    const QByteArray doc = "{\\rtf1{\\pict\\wmetafile8\\picw5\\pich5 0102}"
                           "{\\pict\\picwgoal45\\pichgoal30{\\*\\blipuid 00ff}\\pngblip\\picw3\\pich2\n"
                           + spread + "}trailing}";
    const TRtfPicture pic = ParseRtfSnippet(doc);
    QVERIFY(!pic.isNull());
    QCOMPARE(pic.png, SmallPng());
    // The goals are taken from the document as written, not recomputed from the pixels.
    QCOMPARE(pic.widthTwips, 45);
    QCOMPARE(pic.heightTwips, 30);
}

void TstRtfSnippet::malformed_data()
{
    const QByteArray hex = SmallPng().toHex().toUpper();
    // Carries every control word a valid picture needs, so each row below breaks one thing.
    const QByteArray head = "{\\rtf1{\\pict\\pngblip\\picw3\\pich2\\picwgoal45\\pichgoal30 ";
    QTest::addColumn<QByteArray>("doc");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("hello");
    QTest::newRow("no picture") << QByteArray("{\\rtf1 text}");
    QTest::newRow("not png") << QByteArray("{\\rtf1{\\pict\\jpegblip\\picw3\\pich2\\picwgoal45\\pichgoal30 ")
            + hex + "}}";
    QTest::newRow("odd hex") << head + hex.chopped(1) + "}}";
    // Two non-hex characters replace digits 10 and 11.
    QTest::newRow("invalid hex") << head + hex.left(10) + "ZZ" + hex.mid(12) + "}}";
    QTest::newRow("no data") << head + "}}";
    QTest::newRow("unclosed") << head + hex;
    // Only four bytes of the PNG.
    QTest::newRow("truncated png") << head + hex.left(8) + "}}";
    QTest::newRow("bytes not png") << head + QByteArray("0011223344556677") + "}}";
    QTest::newRow("no width") << QByteArray("{\\rtf1{\\pict\\pngblip\\pich2\\picwgoal45\\pichgoal30 ")
            + hex + "}}";
    QTest::newRow("no goal") << QByteArray("{\\rtf1{\\pict\\pngblip\\picw3\\pich2 ") + hex + "}}";
    QTest::newRow("zero size") << QByteArray("{\\rtf1{\\pict\\pngblip\\picw0\\pich2\\picwgoal45\\pichgoal30 ")
            + hex + "}}";
    // A width far beyond int range.
    QTest::newRow("huge number") << QByteArray("{\\rtf1{\\pict\\pngblip\\picw99999999999\\pich2 ") + hex + "}}";
    // Binary picture data given with \bin instead of hex.
    QTest::newRow("binary data") << QByteArray("{\\rtf1{\\pict\\pngblip\\picw3\\pich2\\bin4 abcd}}");
    QTest::newRow("stray close") << QByteArray("}{\\pict\\pngblip ") + hex + "}";
    QTest::newRow("backslash at end") << head + hex.left(4) + "\\";
    QTest::newRow("pngblip outside pict") << QByteArray("{\\rtf1\\pngblip\\picw3\\pich2 ") + hex + "}";
}

void TstRtfSnippet::malformed()
{
    QFETCH(QByteArray, doc);
    const TRtfPicture pic = ParseRtfSnippet(doc);
    // A null picture must also carry no PNG bytes.
    QVERIFY(pic.isNull());
    QVERIFY(pic.png.isEmpty());
}

QTEST_MAIN(TstRtfSnippet)
#include "tst_rtf_snippet.moc"
