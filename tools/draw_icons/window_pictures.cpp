// The window's pictures (program icon, maker logo, network cards, buttons and
// the log menu's pictures). Drawn here once and committed as PNG files, so the
// program only loads them.

#include "window_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <utility>

namespace {

QFont Font(const char *family, int pixelSize, bool bold = true)
{
    // Pixel size rather than point size keeps the letters the same number of pixels whatever the
    // screen's density; the text is bold unless asked otherwise.
    QFont f(QString::fromLatin1(family));
    f.setBold(bold);
    f.setPixelSize(pixelSize);
    return f;
}

// A filled disc with one white letter in it (the About, help and info pictures).
void LetterDisc(QPainter &p, const QRectF &disc, const QPen &rim, const QColor &fill, const QFont &font,
                const QString &letter)
{
    // The rim pen outlines the disc, and the pen is then switched to white for the letter, centred
    // in the disc's bounding rectangle; a rim of Qt::NoPen leaves the disc without an outline.
    p.setPen(rim);
    p.setBrush(fill);
    p.drawEllipse(disc);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(disc, Qt::AlignCenter, letter);
}

// A sheet of paper with its top right corner folded over.
void Page(QPainter &p, const QRectF &r, qreal fold, const QColor &edge)
{
    // The outline cuts the top-right corner diagonally; e.g. fold 3 on QRectF(1.5, 0.5, 10, 14)
    // runs from (8.5, 0.5) to (11.5, 3.5).
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    // The triangle is drawn grey with the edge pen still set, so the folded flap has its own
    // outline.
    p.setBrush(QColor(0xDC, 0xDC, 0xDC));
    p.drawPath(corner);
}

// A blue globe with a light grid; `grid` is the pen width of its lines.
void Globe(QPainter &p, const QRectF &r, qreal grid)
{
    // The gradient's centre sits 20% of the size up and left of the middle, with a radius of 0.75
    // of the width, so the globe is lit from the upper left.
    QRadialGradient sea(r.center() - QPointF(r.width() * 0.2, r.height() * 0.2), r.width() * 0.75);
    sea.setColorAt(0, QColor(0x8C, 0xC8, 0xFF));
    sea.setColorAt(1, QColor(0x1E, 0x6C, 0xD0));
    p.setPen(QPen(QColor(0x12, 0x4A, 0x9A), 1));
    p.setBrush(sea);
    p.drawEllipse(r);
    p.save();
    QPainterPath inside;
    inside.addEllipse(r);
    // The clip keeps the grid inside the ball; save and restore drop the clip and pen afterwards.
    p.setClipPath(inside);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xF4, 0xFA, 0xFF), grid));
    // The meridian ellipse has a margin of 0.28 of the width on each side, so it is 0.44 of the
    // width; e.g. a 13 wide globe gives a 5.72 wide ellipse.
    const qreal mx = r.width() * 0.28;
    p.drawEllipse(r.adjusted(mx, 0, -mx, 0));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.restore();
}

// A filled arrowhead at angle `deg` (counter-clockwise from three o'clock) of
// the circle round `c`, pointing along the circle counter-clockwise.
void ArcArrowHead(QPainter &p, const QPointF &c, qreal radius, qreal deg, qreal size)
{
    const qreal a = qDegreesToRadians(deg);
    // Screen y grows downward, hence the minus on the sine; ahead is out turned 90 degrees
    // counter-clockwise on screen. E.g. at 0 degrees, out is (1, 0) and ahead is (0, -1), straight
    // up.
    const QPointF out(qCos(a), -qSin(a));   // away from the centre
    const QPointF ahead(-qSin(a), -qCos(a)); // direction of travel
    const QPointF at = c + out * radius;
    const QPointF tip = at + ahead * size;
    // The tip lies size ahead along the circle, and the base spans size on either side of the
    // circle along the radius.
    p.drawPolygon(QPolygonF{tip, at + out * size, at - out * size});
}

// The program icon: a radar sweep over a LAN; line widths follow the size.
void DrawAppIcon(QPainter &p, int size)
{
    const qreal s = size;
    // The disc has a 4% margin on each side of the square.
    const QRectF disc(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QRadialGradient bg(disc.center(), s * 0.5);
    bg.setColorAt(0, QColor(0x12, 0x3A, 0x2E));
    bg.setColorAt(1, QColor(0x06, 0x14, 0x10));
    // The rim pen is size / 24 wide but never under 1 px: 16 gives 1, 256 gives about 10.7.
    p.setPen(QPen(QColor(0x3C, 0xD0, 0x8C), qMax<qreal>(1, s / 24)));
    p.setBrush(bg);
    p.drawEllipse(disc);
    // Range rings.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3C, 0xD0, 0x8C, 110), qMax<qreal>(1, s / 40)));
    // The two rings are 30% and 60% of the disc's diameter.
    for (qreal f : {0.30, 0.60})
        p.drawEllipse(disc.center(), disc.width() * f / 2, disc.height() * f / 2);
    // Sweep.
    QPainterPath sweep;
    sweep.moveTo(disc.center());
    // The wedge starts at 30 degrees and spans 60 counter-clockwise to straight up, on a rectangle
    // inset a further 4% so it stays inside the rim.
    sweep.arcTo(disc.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04), 30, 60);
    sweep.closeSubpath();
    QLinearGradient sg(disc.center(), QPointF(disc.center().x() + s * 0.2, disc.top()));
    sg.setColorAt(0, QColor(0x3C, 0xF0, 0x9C, 40));
    sg.setColorAt(1, QColor(0x3C, 0xF0, 0x9C, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(sg);
    p.drawPath(sweep);
    // Hosts found.
    p.setBrush(QColor(0x9C, 0xFF, 0xC8));
    // A host dot is 9% of the size but at least 2 px, so the 16 px icon still shows them: 16 x
    // 0.09 = 1.44, which gives 2.
    const qreal d = qMax<qreal>(2, s * 0.09);
    p.drawEllipse(QPointF(s * 0.64, s * 0.24), d / 2, d / 2);
    p.drawEllipse(QPointF(s * 0.30, s * 0.64), d / 2, d / 2);
    p.setBrush(QColor(0xFF, 0x40, 0x90));
    p.drawEllipse(QPointF(s * 0.70, s * 0.66), d / 2, d / 2);
}

// The maker's logo in the header.
void DrawMakerLogo(QPainter &p, int height)
{
    // A 1 px margin on every side, with corners rounded at 22% of the height.
    const QRectF r(1, 1, height - 2, height - 2);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0xFF, 0x00, 0x80));
    g.setColorAt(1, QColor(0x6A, 0x3D, 0xE8));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, height * 0.22, height * 0.22);
    // The text is 46% of the height but at least 8 px: int(34 x 0.46) = 15.
    p.setFont(Font("DejaVu Sans", qMax(8, int(height * 0.46))));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("ZD"));
}

// A network card, 24 x 24; grey while the controls are disabled.
void DrawNetworkCard(QPainter &p, bool coloured)
{
    // Both variants share one drawing, and only the colours depend on the flag, so the grey card
    // has the same shape as the coloured one.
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
    // The bracket's left edge is the board's right edge at 19.5, and it stands 2 px above and 4 px
    // below the board.
    p.drawRect(QRectF(19.5, 3.5, 3, 17));
    // RJ45 socket on the bracket.
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(20, 8, 2, 5));
    // Chip and contacts.
    p.setBrush(chip);
    p.drawRect(QRectF(6, 8, 6, 5));
    p.setBrush(gold);
    // Pads at x 3, 5, and so on to 17: eight of them, hanging below the board's bottom edge at
    // 16.5.
    for (int x = 3; x <= 17; x += 2)
        p.drawRect(QRectF(x, 16.5, 1.2, 3));
    // Link light.
    p.setBrush(coloured ? QColor(0x60, 0xFF, 0x60) : QColor(0xB0, 0xB0, 0xB0));
    p.drawEllipse(QPointF(15.5, 9.5), 1.4, 1.4);
}

void DrawAboutButton(QPainter &p)
{
    // A 26 wide disc in the 32 px button leaves 3 px on each side for the 2 px rim.
    LetterDisc(p, QRectF(3, 3, 26, 26), QPen(QColor(0xD0, 0xE4, 0xFF), 2), QColor(0x2B, 0x6C, 0xC4),
               Font("DejaVu Serif", 19), QStringLiteral("i"));
}

void DrawOpenScanData(QPainter &p)
{
    // Open folder with a data sheet.
    p.setPen(QPen(QColor(0xA0, 0x70, 0x10), 1));
    p.setBrush(QColor(0xF2, 0xC2, 0x4A));
    p.drawRoundedRect(QRectF(2.5, 6.5, 19, 14), 1.5, 1.5);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 3.5, 11, 10));
    p.setPen(QPen(QColor(0x2B, 0x6C, 0xC4), 1));
    // Lines at y 6, 8 and 10, offset by 0.5 so each 1 px line covers a single pixel row.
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
}

void DrawOpenReport(QPainter &p)
{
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
    // Two text lines on the page, at y 6 and 9.
    for (int y = 6; y <= 9; y += 3)
        p.drawLine(QPointF(7, y + 0.5), QPointF(14, y + 0.5));
    p.setPen(QPen(QColor(0x1A, 0x5C, 0xB0), 1));
    p.setBrush(QColor(0x4A, 0x9C, 0xF0));
    const QRectF globe(8, 11, 10, 10);
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xE8, 0xF4, 0xFF), 0.8));
    // The meridian ellipse is inset 3 from each side of the 10 wide globe, so it is 4 wide.
    p.drawEllipse(globe.adjusted(3, 0, -3, 0));
    p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
}

void DrawIpHelp(QPainter &p)
{
    LetterDisc(p, QRectF(1, 1, 18, 18), Qt::NoPen, QColor(0x18, 0x9A, 0x6A), Font("DejaVu Sans", 13),
               QStringLiteral("?"));
}

void DrawWebBrowser(QPainter &p)
{
    Globe(p, QRectF(1.5, 1.5, 13, 13), 1);
}

void DrawPingConsole(QPainter &p)
{
    // A console window with a prompt.
    p.setPen(QPen(QColor(0x38, 0x40, 0x48), 1));
    p.setBrush(QColor(0x1C, 0x20, 0x24));
    p.drawRoundedRect(QRectF(0.5, 1.5, 15, 13), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4A, 0x86, 0xD8));
    // A title strip fills the top of the console inside its 1 px border.
    p.drawRect(QRectF(1, 2, 14, 3));
    QPen prompt(QColor(0x50, 0xF0, 0x70), 1.5);
    prompt.setCapStyle(Qt::RoundCap);
    prompt.setJoinStyle(Qt::RoundJoin);
    p.setPen(prompt);
    p.setBrush(Qt::NoBrush);
    // A prompt chevron followed by an underscore cursor on the bottom line.
    p.drawPolyline(QPolygonF{QPointF(3.5, 7), QPointF(6, 9.5), QPointF(3.5, 12)});
    p.drawLine(QPointF(8, 12), QPointF(12, 12));
}

void DrawHtmlReport(QPainter &p)
{
    Page(p, QRectF(1.5, 0.5, 10, 14), 3, QColor(0x70, 0x70, 0x70));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    for (qreal y : {4.5, 6.5, 8.5})
        p.drawLine(QPointF(3.5, y), QPointF(y < 5 ? 7.5 : 9.5, y));
    // The smaller globe overlaps the page's lower-right part and uses a thinner 0.8 grid.
    Globe(p, QRectF(7.5, 7.5, 8, 8), 0.8);
}

void DrawSaveData(QPainter &p)
{
    // A diskette: blue body, metal shutter above, white label below.
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(14.5, 3.5);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    p.setPen(QPen(QColor(0x14, 0x3C, 0x78), 1));
    p.setBrush(QColor(0x2E, 0x6C, 0xC8));
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD8, 0xDE, 0xE6));
    // The shutter sits on top; the small rectangle after it is filled in the body's colour, so it
    // shows as a hole in the shutter.
    p.drawRect(QRectF(4, 2, 8, 5));
    p.setBrush(QColor(0x2E, 0x6C, 0xC8));
    p.drawRect(QRectF(9, 3, 2, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 9, 10, 5));
    p.setPen(QPen(QColor(0xA8, 0xB8, 0xD0), 1));
    p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 11.5));
}

void DrawRefresh(QPainter &p)
{
    // Two arrows chasing each other round a circle.
    const QColor green(0x1E, 0x9A, 0x3C);
    const QPointF c(8, 8);
    const qreal r = 5;
    QPen arc(green, 2);
    arc.setCapStyle(Qt::FlatCap);
    // Arcs start at 25 and 205 degrees and each spans 125, so the two arcs sit 180 degrees apart
    // with 55 degree gaps between them.
    const int span = 125;
    for (int start : {25, 205}) {
        p.setPen(arc);
        p.setBrush(Qt::NoBrush);
        // drawArc takes angles in sixteenths of a degree, hence the factor of 16.
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start * 16, span * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        // The head sits at the end of each arc, 150 and 330 degrees, pointing on counter-clockwise
        // as the arc runs; the flat pen cap keeps the arc from poking past the head.
        ArcArrowHead(p, c, r, start + span, 3.2);
    }
}

void DrawWakeOnLan(QPainter &p)
{
    // The power sign.
    QPen pen(QColor(0x1E, 0x9A, 0x3C), 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The arc runs from 125 degrees through 290 to 415, which is 55, leaving a gap from 55 to 125
    // centred straight up, where the line at x 8 stands.
    p.drawArc(QRectF(2.5, 3, 11, 11), 125 * 16, 290 * 16);
    p.drawLine(QPointF(8, 1.5), QPointF(8, 7.5));
}

void DrawCopy(QPainter &p)
{
    // Two sheets, one laid over the other.
    const QColor edge(0x70, 0x70, 0x70);
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(0xEE, 0xEE, 0xEE));
    p.drawRect(QRectF(1.5, 0.5, 8, 10));
    // The front page is drawn after the back sheet, so it covers the sheet's lower-right part.
    Page(p, QRectF(5.5, 4.5, 9, 11), 2.5, edge);
    p.setPen(QPen(QColor(0x2B, 0x6C, 0xC4), 1));
    for (qreal y : {8.5, 10.5, 12.5})
        p.drawLine(QPointF(7.5, y), QPointF(12.5, y));
}

void DrawSharedFolders(QPainter &p)
{
    // A folder on a network line.
    const QColor edge(0xA0, 0x70, 0x10);
    QPainterPath back;
    // The back panel's top has a tab between x 1.5 and 6 that steps up to y 2.5; the front
    // rectangle covers everything below y 5.5.
    back.moveTo(1.5, 11.5);
    back.lineTo(1.5, 2.5);
    back.lineTo(6, 2.5);
    back.lineTo(7.5, 4);
    back.lineTo(14.5, 4);
    back.lineTo(14.5, 11.5);
    back.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(0xE8, 0xB0, 0x30));
    p.drawPath(back);
    p.setBrush(QColor(0xF8, 0xD8, 0x78));
    p.drawRect(QRectF(1.5, 5.5, 13, 6));
    p.setPen(QPen(QColor(0x2B, 0x6C, 0xC4), 1));
    // A short stem from the folder down to a base line along the bottom, like a network cable.
    p.drawLine(QPointF(8, 12), QPointF(8, 13.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
}

void DrawInfo(QPainter &p)
{
    LetterDisc(p, QRectF(1, 1, 14, 14), Qt::NoPen, QColor(0x2B, 0x6C, 0xC4), Font("DejaVu Serif", 11),
               QStringLiteral("i"));
}
// The device memory's menu entries.
void DrawNameDevice(QPainter &p)
{
    // A yellow tag on its string.
    QPainterPath tag;
    tag.moveTo(5.5, 2.5);
    tag.lineTo(14.5, 2.5);
    tag.lineTo(14.5, 13.5);
    tag.lineTo(5.5, 13.5);
    // The tag narrows to a point at (1.5, 8), and its hole is at (5.5, 8), where the straight
    // sides begin.
    tag.lineTo(1.5, 8);
    tag.closeSubpath();
    p.setPen(QPen(QColor(0xA8, 0x70, 0x08), 1));
    p.setBrush(QColor(0xF8, 0xD0, 0x48));
    p.drawPath(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(5.5, 8), 1.3, 1.3);
    p.setPen(QPen(QColor(0x70, 0x48, 0x08), 1));
    for (qreal y : {6.5, 9.5})
        p.drawLine(QPointF(8.5, y), QPointF(12.5, y));
}

// A small grey device: a box with a green light.
void DeviceBox(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(0x50, 0x58, 0x62), 1));
    p.setBrush(QColor(0xD8, 0xDE, 0xE6));
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2B, 0xB0, 0x4A));
    // The light sits 2.5 in from both the left and bottom edges.
    p.drawEllipse(QPointF(r.left() + 2.5, r.bottom() - 2.5), 1.1, 1.1);
}

void DrawForgetDevice(QPainter &p)
{
    DeviceBox(p, QRectF(0.5, 4.5, 11, 8));
    // A red cross over its corner.
    QPen cross(QColor(0xD0, 0x20, 0x20), 2.2);
    cross.setCapStyle(Qt::RoundCap);
    p.setPen(cross);
    // The cross spans x 9 to 14.5, so it overlaps the box's right edge at 11.5.
    p.drawLine(QPointF(9, 7), QPointF(14.5, 12.5));
    p.drawLine(QPointF(14.5, 7), QPointF(9, 12.5));
}

void DrawNotSeen(QPainter &p)
{
    // A device's outline only, dashed: it was not there.
    QPen dashed(QColor(0x60, 0x68, 0x72), 1, Qt::DashLine);
    // A dash pattern counts in pen widths; with width 1, that is 2 px drawn and 1.5 px left blank.
    dashed.setDashPattern({2, 1.5});
    p.setPen(dashed);
    p.setBrush(QColor(0xEE, 0xF0, 0xF4));
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
    p.setPen(QPen(QColor(0x90, 0x98, 0xA2), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
}

void DrawDeviceHistory(QPainter &p)
{
    // A strip of runs: seen (green) and not seen (grey), over a base line.
    const bool seen[] = {true, true, false, true, false, true, true};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        p.setBrush(seen[i] ? QColor(0x2B, 0xB0, 0x4A) : QColor(0xC4, 0xC8, 0xCE));
        // Columns are 2 px apart and 1.6 wide; seen runs are 8 high from y 4, others 4 high from y
        // 8, and both end at y 12, above the base line at 13.5.
        p.drawRect(QRectF(1 + i * 2, seen[i] ? 4 : 8, 1.6, seen[i] ? 8 : 4));
    }
    p.setPen(QPen(QColor(0x2B, 0x6C, 0xC4), 1));
    p.drawLine(QPointF(0.5, 13.5), QPointF(15.5, 13.5));
}

// The viewer's BACK and FORWARD: a blue arrow in a light disc.
void DrawBrowserArrow(QPainter &p, bool back)
{
    p.setPen(QPen(QColor(0x1A, 0x5C, 0xB0), 1));
    p.setBrush(QColor(0xE6, 0xF0, 0xFC));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QPen arrow(QColor(0x1A, 0x5C, 0xB0), 2);
    arrow.setCapStyle(Qt::RoundCap);
    arrow.setJoinStyle(Qt::RoundJoin);
    p.setPen(arrow);
    p.setBrush(Qt::NoBrush);
    // dir flips the arrow: back puts the tip at x 4 and the tail at 12, forward the other way
    // round; the arms end 3.5 behind the tip.
    const qreal dir = back ? -1 : 1;
    const qreal tip = 8 + dir * 4;
    p.drawLine(QPointF(8 - dir * 4, 8), QPointF(tip, 8));
    p.drawPolyline(QPolygonF{QPointF(tip - dir * 3.5, 4.5), QPointF(tip, 8), QPointF(tip - dir * 3.5, 11.5)});
}

} // namespace

std::vector<TWindowPicture> WindowPictures()
{
    std::vector<TWindowPicture> all;
    // The window icon's sizes, the header's 38 and the About window's 72.
    for (int s : {16, 24, 32, 38, 48, 64, 72, 128, 256})
        all.push_back({QStringLiteral("app_icon_%1").arg(s), s, s, [s](QPainter &p) { DrawAppIcon(p, s); }});
    all.push_back({QStringLiteral("maker_logo_34"), 34, 34, [](QPainter &p) { DrawMakerLogo(p, 34); }});
    all.push_back({QStringLiteral("network_card"), 24, 24, [](QPainter &p) { DrawNetworkCard(p, true); }});
    all.push_back({QStringLiteral("network_card_grey"), 24, 24, [](QPainter &p) { DrawNetworkCard(p, false); }});
    all.push_back({QStringLiteral("about_button"), 32, 32, DrawAboutButton});
    all.push_back({QStringLiteral("open_scan_data"), 24, 24, DrawOpenScanData});
    all.push_back({QStringLiteral("open_report"), 24, 24, DrawOpenReport});
    all.push_back({QStringLiteral("ip_help"), 20, 20, DrawIpHelp});
    all.push_back({QStringLiteral("browser_back"), 16, 16, [](QPainter &p) { DrawBrowserArrow(p, true); }});
    all.push_back({QStringLiteral("browser_forward"), 16, 16, [](QPainter &p) { DrawBrowserArrow(p, false); }});
    // Each pair holds a base name and a drawing function; every entry becomes a 16 x 16 picture
    // named menu_<name>.
    const std::pair<const char *, void (*)(QPainter &)> menu[] = {
        {"web_browser", DrawWebBrowser}, {"ping_console", DrawPingConsole},
        {"html_report", DrawHtmlReport}, {"save_data", DrawSaveData},
        {"refresh", DrawRefresh},         {"wake_on_lan", DrawWakeOnLan},
        {"copy", DrawCopy},               {"shared_folders", DrawSharedFolders},
        {"info", DrawInfo},
        {"name_device", DrawNameDevice},  {"forget_device", DrawForgetDevice},
        {"not_seen", DrawNotSeen},        {"device_history", DrawDeviceHistory},
    };
    for (const auto &[name, draw] : menu)
        all.push_back({QStringLiteral("menu_") + QLatin1String(name), 16, 16, draw});
    return all;
}
