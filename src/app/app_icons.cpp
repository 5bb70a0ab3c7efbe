/*
 * Draws every icon and picture of the window with QPainter on transparent pixmaps at run time, so
 * no image files are read. Each function starts from Blank and Smooth, paints in its own fixed
 * coordinates and returns the pixmap or wraps it in a QIcon. AppIconPixmap scales all of its
 * geometry by the requested size, and AppIcon gathers it at seven sizes. MakerLogoPixmap follows
 * the given height. The other pictures are drawn at one fixed size. The functions share no state
 * and can be called in any order.
 */
#include "app/app_icons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Filled with transparency because a new QPixmap's contents are uninitialised; without this, the
// corners outside each rounded or round shape would show leftover memory.
QPixmap Blank(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// Both hints are set: Antialiasing smooths the ellipses, arcs and paths, and TextAntialiasing
// smooths the letters in the logo and the button icons.
void Smooth(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

} // namespace

// Every coordinate is a fraction of size, so one drawing serves 16 to 256 pixels. The pen widths
// have a floor of 1 pixel so the outline and rings do not vanish when small. At 16 the outline's
// s/24 of about 0.67 becomes 1; at 256 it is about 10.7.
QPixmap AppIconPixmap(int size)
{
    QPixmap pm = Blank(size, size);
    QPainter p(&pm);
    Smooth(p);
    const qreal s = size;
    // Inset by 4% on each side because the outline pen is centred on the ellipse's edge; a disc
    // filling the pixmap would have half its outline clipped.
    const QRectF disc(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QRadialGradient bg(disc.center(), s * 0.5);
    bg.setColorAt(0, QColor(0x12, 0x3A, 0x2E));
    bg.setColorAt(1, QColor(0x06, 0x14, 0x10));
    p.setPen(QPen(QColor(0x3C, 0xD0, 0x8C), qMax<qreal>(1, s / 24)));
    p.setBrush(bg);
    p.drawEllipse(disc);
    // Range rings.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3C, 0xD0, 0x8C, 110), qMax<qreal>(1, s / 40)));
    // The rings sit at 30% and 60% of the disc's diameter, both centred on it. The brush was
    // cleared just before, so they draw as outlines over the gradient.
    for (qreal f : {0.30, 0.60})
        p.drawEllipse(disc.center(), disc.width() * f / 2, disc.height() * f / 2);
    // Sweep.
    QPainterPath sweep;
    sweep.moveTo(disc.center());
    // A wedge from the centre to a 60-degree arc starting at 30 degrees. Qt counts
    // counter-clockwise from three o'clock, so the wedge spans 30 to 90 degrees. It is inset once
    // more so it stays inside the outline.
    sweep.arcTo(disc.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04), 30, 60);
    sweep.closeSubpath();
    // The gradient runs from the centre toward the top edge, so the wedge goes from alpha 40 near
    // the centre to 190 at its rim.
    QLinearGradient sg(disc.center(), QPointF(disc.center().x() + s * 0.2, disc.top()));
    sg.setColorAt(0, QColor(0x3C, 0xF0, 0x9C, 40));
    sg.setColorAt(1, QColor(0x3C, 0xF0, 0x9C, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(sg);
    p.drawPath(sweep);
    // Hosts found.
    p.setBrush(QColor(0x9C, 0xFF, 0xC8));
    // The dot diameter is 9% of size but at least 2 pixels: at 16 the dots are 2 pixels instead of
    // 1.44, at 256 they are about 23.
    const qreal d = qMax<qreal>(2, s * 0.09);
    p.drawEllipse(QPointF(s * 0.64, s * 0.24), d / 2, d / 2);
    p.drawEllipse(QPointF(s * 0.30, s * 0.64), d / 2, d / 2);
    p.setBrush(QColor(0xFF, 0x40, 0x90));
    p.drawEllipse(QPointF(s * 0.70, s * 0.66), d / 2, d / 2);
    return pm;
}

// Seven sizes from 16 to 256 go into one QIcon, so Qt can choose a drawn pixmap near the size it
// needs instead of scaling a single one.
QIcon AppIcon()
{
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(AppIconPixmap(s));
    return icon;
}

// The logo is square, since its width equals its height. The 1-pixel inset keeps the rounded
// rect's antialiased edge inside the pixmap. The letters are 46% of the height, with a floor of 8
// pixels.
QPixmap MakerLogoPixmap(int height)
{
    const int w = height;
    QPixmap pm = Blank(w, height);
    QPainter p(&pm);
    Smooth(p);
    const QRectF r(1, 1, w - 2, height - 2);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0xFF, 0x00, 0x80));
    g.setColorAt(1, QColor(0x6A, 0x3D, 0xE8));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, height * 0.22, height * 0.22);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(qMax(8, int(height * 0.46)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("ZD"));
    return pm;
}

// Drawn on a fixed 24 by 24 grid. Coordinates ending in .5 put the 1-pixel outlines on pixel
// centres so they stay crisp. The flag only swaps the colour set; the shapes stay the same.
QPixmap NetworkCardPixmap(bool coloured)
{
    QPixmap pm = Blank(24, 24);
    QPainter p(&pm);
    Smooth(p);
    const QColor board = coloured ? QColor(0x1F, 0x8A, 0x4C) : QColor(0x9A, 0x9A, 0x9A);
    const QColor edge = coloured ? QColor(0x0E, 0x52, 0x2C) : QColor(0x6E, 0x6E, 0x6E);
    const QColor gold = coloured ? QColor(0xE8, 0xB8, 0x30) : QColor(0xC4, 0xC4, 0xC4);
    const QColor chip = coloured ? QColor(0x22, 0x22, 0x22) : QColor(0x60, 0x60, 0x60);
    const QColor port = coloured ? QColor(0xC8, 0xD0, 0xD8) : QColor(0xD8, 0xD8, 0xD8);
    // Board with bracket on the right.
    p.setPen(QPen(edge, 1));
    p.setBrush(board);
    p.drawRoundedRect(QRectF(1.5, 5.5, 18, 11), 1.5, 1.5);
    p.setBrush(port);
    p.drawRect(QRectF(19.5, 3.5, 3, 17));
    // RJ45 socket on the bracket.
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(20, 8, 2, 5));
    // Chip and contacts.
    p.setBrush(chip);
    p.drawRect(QRectF(6, 8, 6, 5));
    p.setBrush(gold);
    // Eight contacts, at x = 3, 5, ..., 17, each 1.2 wide and 3 tall, below the board's lower
    // edge.
    for (int x = 3; x <= 17; x += 2)
        p.drawRect(QRectF(x, 16.5, 1.2, 3));
    // Link light.
    p.setBrush(coloured ? QColor(0x60, 0xFF, 0x60) : QColor(0xB0, 0xB0, 0xB0));
    p.drawEllipse(QPointF(15.5, 9.5), 1.4, 1.4);
    return pm;
}

QIcon AboutButtonIcon()
{
    QPixmap pm = Blank(32, 32);
    QPainter p(&pm);
    Smooth(p);
    p.setPen(QPen(QColor(0xD0, 0xE4, 0xFF), 2));
    p.setBrush(QColor(0x2B, 0x6C, 0xC4));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    f.setPixelSize(19);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("i"));
    return QIcon(pm);
}

// The order of drawing matters: the folder's back, then the sheet with its three lines at y 6, 8
// and 10, then the front flap last, so the flap covers the sheet's lower part.
QIcon OpenScanDataIcon()
{
    QPixmap pm = Blank(24, 24);
    QPainter p(&pm);
    Smooth(p);
    // Open folder with a data sheet.
    p.setPen(QPen(QColor(0xA0, 0x70, 0x10), 1));
    p.setBrush(QColor(0xF2, 0xC2, 0x4A));
    p.drawRoundedRect(QRectF(2.5, 6.5, 19, 14), 1.5, 1.5);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 3.5, 11, 10));
    p.setPen(QPen(QColor(0x2B, 0x6C, 0xC4), 1));
    for (int y = 6; y <= 11; y += 2)
        p.drawLine(QPointF(8.5, y + 0.5), QPointF(15.5, y + 0.5));
    p.setPen(QPen(QColor(0xA0, 0x70, 0x10), 1));
    p.setBrush(QColor(0xF8, 0xD8, 0x78));
    QPainterPath front;
    front.moveTo(2.5, 20.5);
    front.lineTo(5.5, 11.5);
    front.lineTo(23, 11.5);
    front.lineTo(20.5, 20.5);
    front.closeSubpath();
    p.drawPath(front);
    return QIcon(pm);
}

// The page path cuts off the top-right corner between (15.5, 1.5) and (19.5, 5.5). The globe gets
// a narrower ellipse, inset 3 on each side, and one horizontal line through its centre.
QIcon OpenReportIcon()
{
    QPixmap pm = Blank(24, 24);
    QPainter p(&pm);
    Smooth(p);
    // A page with a globe: the HTML report.
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(4.5, 1.5);
    page.lineTo(15.5, 1.5);
    page.lineTo(19.5, 5.5);
    page.lineTo(19.5, 22.5);
    page.lineTo(4.5, 22.5);
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1));
    for (int y = 6; y <= 9; y += 3)
        p.drawLine(QPointF(7, y + 0.5), QPointF(14, y + 0.5));
    p.setPen(QPen(QColor(0x1A, 0x5C, 0xB0), 1));
    p.setBrush(QColor(0x4A, 0x9C, 0xF0));
    const QRectF globe(8, 11, 10, 10);
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xE8, 0xF4, 0xFF), 0.8));
    p.drawEllipse(globe.adjusted(3, 0, -3, 0));
    p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    return QIcon(pm);
}

QIcon IpHelpIcon()
{
    QPixmap pm = Blank(20, 20);
    QPainter p(&pm);
    Smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x18, 0x9A, 0x6A));
    p.drawEllipse(QRectF(1, 1, 18, 18));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
    return QIcon(pm);
}
