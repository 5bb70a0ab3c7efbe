// Draws every picture of the program once; the program only loads the files.
// - The log's small pictures: assets/icons/<name>.png plus the RTF snippet
//   assets/snippets/<name>.rtf that the log inserts.
// - The window's pictures (window_pictures.cpp): assets/pictures/<name>.png and
//   <name>@2x.png at twice the size, which Qt takes on high-density screens.
// Built on its own, not part of the program (see CMakeLists.txt):
//   cmake -S tools/draw_icons -B /tmp/draw_icons -G Ninja && cmake --build /tmp/draw_icons
//   /tmp/draw_icons/draw_icons [assets-folder]   (default: the repository's assets/)
// Commit what it writes.

#include "results/rtf_snippet.h"
#include "window_pictures.h"

#include <QBuffer>
#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// ARGB32 premultiplied is a format QPainter draws into directly. A new QImage's pixels are not
// initialised, so the fill keeps every area no shape covers transparent in the PNG.
QImage NewCanvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A computer monitor with a light blue screen, 14 x 17.
void DrawMonitor(QPainter &p)
{
    // stand
    QLinearGradient standGrad(0, 12, 0, 17);
    standGrad.setColorAt(0, QColor(0xB4, 0xBC, 0xC6));
    standGrad.setColorAt(1, QColor(0x78, 0x80, 0x8C));
    p.setPen(Qt::NoPen);
    p.setBrush(standGrad);
    // The neck spans x 5.5 to 8.5, centred on the 14 wide canvas (5.5 + 1.5 = 7); the foot below
    // spans 2.5 to 11.5 and ends at 16.5, inside the 17 high canvas.
    p.drawRect(QRectF(5.5, 11.5, 3, 3));
    p.drawRoundedRect(QRectF(2.5, 14.2, 9, 2.3), 1.1, 1.1);

    // bezel
    QLinearGradient bezel(0, 1, 0, 12);
    bezel.setColorAt(0, QColor(0x8A, 0x93, 0x9E));
    bezel.setColorAt(1, QColor(0x4A, 0x51, 0x5A));
    p.setBrush(bezel);
    // The pen is only set now, so the stand drawn above has no outline.
    p.setPen(QPen(QColor(0x2A, 0x2F, 0x36), 0.8));
    // The bezel runs down to y 12 and is drawn after the stand, so it covers the top of the neck
    // that starts at 11.5.
    p.drawRoundedRect(QRectF(0.5, 1.5, 13, 10.5), 1.6, 1.6);

    // screen
    QLinearGradient screen(2, 3, 11, 10);
    screen.setColorAt(0, QColor(0xD8, 0xF1, 0xFF));
    screen.setColorAt(0.55, QColor(0x8C, 0xD2, 0xFF));
    screen.setColorAt(1, QColor(0x55, 0xB0, 0xF0));
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    // The screen is inset 1.3 from the bezel on every side, leaving a dark border round it.
    p.drawRect(QRectF(1.8, 2.8, 10.4, 7.9));

    // glare
    QPainterPath glare;
    // A four-sided shape along the screen's left edge, wide at the top (1.8 to 7.5) and narrow at
    // the bottom (1.8 to 3.5), so the glare slants across the screen.
    glare.moveTo(1.8, 2.8);
    glare.lineTo(7.5, 2.8);
    glare.lineTo(3.5, 10.7);
    glare.lineTo(1.8, 10.7);
    glare.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawPath(glare);
}

// Builds the heart from four cubic curves in fractions of r, so it fits any box. It starts at the
// notch (0.5w, 0.28h), goes over the left lobe to its widest point at 0.02w, then down to the tip
// at the bottom centre, and mirrors back up the right side. Control points at y - 0.02h reach
// slightly above the box's top.
QPainterPath HeartPath(const QRectF &r)
{
    const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
    QPainterPath path;
    path.moveTo(x + w * 0.5, y + h * 0.28);
    path.cubicTo(x + w * 0.5, y + h * 0.05, x + w * 0.02, y - h * 0.02, x + w * 0.02, y + h * 0.33);
    path.cubicTo(x + w * 0.02, y + h * 0.60, x + w * 0.35, y + h * 0.78, x + w * 0.5, y + h);
    path.cubicTo(x + w * 0.65, y + h * 0.78, x + w * 0.98, y + h * 0.60, x + w * 0.98, y + h * 0.33);
    path.cubicTo(x + w * 0.98, y - h * 0.02, x + w * 0.5, y + h * 0.05, x + w * 0.5, y + h * 0.28);
    path.closeSubpath();
    return path;
}

// A red heart, 16 x 18.
void DrawHeart(QPainter &p)
{
    // The box leaves 0.4 on the left and right of the 16 wide canvas (0.4 + 15.2 = 15.6) and spans
    // y 2.2 to 16.4 of 18.
    const QRectF box(0.4, 2.2, 15.2, 14.2);
    // The gradient's centre sits up and left of the middle, so the heart is lightest at the upper
    // left and darkest at the rim.
    QRadialGradient fill(QPointF(5.5, 6.0), 11.0);
    fill.setColorAt(0, QColor(0xFF, 0x6B, 0x78));
    fill.setColorAt(0.5, QColor(0xE8, 0x1E, 0x2E));
    fill.setColorAt(1, QColor(0xA8, 0x0A, 0x18));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x7A, 0x05, 0x10), 0.8));
    p.drawPath(HeartPath(box));

    // highlight on the left lobe
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QRectF(3.0, 4.6, 3.4, 2.4));
}

// A blue globe, 16 x 16.
void DrawGlobe(QPainter &p)
{
    const QPointF c(8, 8);
    // A radius of 7.2 leaves 0.8 to each edge of the 16 px canvas, more than half of the 0.9
    // outline, so the rim is not cut off.
    const qreal r = 7.2;
    QRadialGradient sea(QPointF(5.6, 5.4), 10.5);
    sea.setColorAt(0, QColor(0x9A, 0xDA, 0xFF));
    sea.setColorAt(0.45, QColor(0x3A, 0x9B, 0xF0));
    sea.setColorAt(1, QColor(0x0D, 0x4F, 0xA8));
    p.setBrush(sea);
    p.setPen(QPen(QColor(0x0A, 0x3C, 0x82), 0.9));
    p.drawEllipse(c, r, r);

    // grid clipped to the ball
    QPainterPath ball;
    // The clip is 0.5 smaller than the ball, so the grid lines stop inside the outline instead of
    // crossing it.
    ball.addEllipse(c, r - 0.5, r - 0.5);
    // save and restore limit the clip, pen and brush to the grid; the shine below is drawn
    // unclipped.
    p.save();
    p.setClipPath(ball);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 185), 0.75));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));  // equator
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));  // meridian
    p.drawEllipse(c, r * 0.5, r);                                      // side meridians
    QPainterPath parallels;
    // Both parallels bow one unit downward at their middle control point, the top one toward the
    // equator and the bottom one away from it.
    parallels.moveTo(c.x() - r, c.y() - 3.4);
    parallels.quadTo(c.x(), c.y() - 2.4, c.x() + r, c.y() - 3.4);
    parallels.moveTo(c.x() - r, c.y() + 3.4);
    parallels.quadTo(c.x(), c.y() + 4.4, c.x() + r, c.y() + 3.4);
    p.drawPath(parallels);
    p.restore();

    // shine
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(QRectF(3.2, 2.8, 4.2, 2.8));
}

// A small blue double chevron pointing right, 16 x 16.
void DrawDoubleChevron(QPainter &p)
{
    // Each chevron is an open path from (x, 4.2) to its tip (x + 4.2, 8) and back to (x, 11.8);
    // with x 3.0 and 8.2 the tips fall at 7.2 and 12.4.
    auto chevron = [](qreal x) {
        QPainterPath path;
        path.moveTo(x, 4.2);
        path.lineTo(x + 4.2, 8);
        path.lineTo(x, 11.8);
        return path;
    };
    // soft dark edge so the shape reads on black and on white
    p.setBrush(Qt::NoBrush);
    // The same paths are drawn twice: first this 3.4 px dark pen, then a 2.0 px gradient pen on
    // top, which leaves (3.4 - 2) / 2 = 0.7 px of dark edge on each side.
    p.setPen(QPen(QColor(0x0B, 0x3D, 0x8A), 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron(3.0));
    p.drawPath(chevron(8.2));
    // The gradient runs vertically from y 4 to 12, covering the chevrons' full height of 4.2 to
    // 11.8.
    QLinearGradient g(0, 4, 0, 12);
    g.setColorAt(0, QColor(0x7F, 0xC4, 0xFF));
    g.setColorAt(1, QColor(0x1F, 0x7A, 0xE6));
    p.setPen(QPen(QBrush(g), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron(3.0));
    p.drawPath(chevron(8.2));
}

// A yellow starburst with an orange rim, 16 x 16: a device seen on this
// network for the first time. The word beside it is the log's text.
void DrawNewBurst(QPainter &p)
{
    const QPointF c(8, 8);
    constexpr int kPoints = 8;
    QPainterPath burst;
    // Builds 16 vertices 22.5 degrees apart, alternating between radius 7.6 for the points and 4.0
    // for the notches. The start angle of -90 degrees is straight up in Qt's downward y axis, so
    // the first point is (8, 8 - 7.6) = (8, 0.4).
    for (int i = 0; i < 2 * kPoints; ++i) {
        const qreal a = M_PI * i / kPoints - M_PI / 2;
        const qreal r = i % 2 == 0 ? 7.6 : 4.0;
        const QPointF at(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            burst.moveTo(at);
        else
            burst.lineTo(at);
    }
    burst.closeSubpath();
    QRadialGradient fill(QPointF(6.2, 5.8), 9.0);
    fill.setColorAt(0, QColor(0xFF, 0xF8, 0xB0));
    fill.setColorAt(0.5, QColor(0xFF, 0xD8, 0x2A));
    fill.setColorAt(1, QColor(0xF2, 0x8C, 0x10));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0xA8, 0x4A, 0x06), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(burst);

    // a bright core so the shape reads on the log's black
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QRectF(5.0, 4.6, 3.6, 2.6));
}

// A computer mouse with its right button highlighted, 23 x 32.
void DrawMouse(QPainter &p)
{
    // The body spans x 2.5 to 20.5 and y 4.5 to 31 of the 23 x 32 canvas; a corner radius of 9 is
    // half its 18 width, so the top and bottom are fully round.
    const QRectF body(2.5, 4.5, 18, 26.5);
    QPainterPath shell;
    shell.addRoundedRect(body, 9, 10);

    // cable
    p.setBrush(Qt::NoBrush);
    // The cable is drawn before the body, and its start at y 4.8 lies inside the body's top at
    // 4.5, so the shell covers the join.
    p.setPen(QPen(QColor(0x50, 0x58, 0x62), 1.2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath cable;
    cable.moveTo(11.5, 4.8);
    cable.cubicTo(11.5, 2.0, 14.5, 2.6, 15.5, 0.6);
    p.drawPath(cable);

    // body
    QLinearGradient shellGrad(body.left(), 0, body.right(), 0);
    shellGrad.setColorAt(0, QColor(0xF4, 0xF6, 0xF8));
    shellGrad.setColorAt(1, QColor(0xBC, 0xC3, 0xCC));
    p.setBrush(shellGrad);
    p.setPen(QPen(QColor(0x3C, 0x43, 0x4C), 1.0));
    p.drawPath(shell);

    // right button, highlighted
    const qreal split = 14.5;
    QPainterPath right;
    // The rectangle covers the body from the seam at x 11.5 to its right side, and from the top
    // down to the split at 14.5. Intersecting it with the shell makes the highlight follow the
    // shell's rounded corner.
    right.addRect(QRectF(11.5, body.top(), body.right() - 11.5, split - body.top()));
    right = right.intersected(shell);
    QLinearGradient hot(0, body.top(), 0, split);
    hot.setColorAt(0, QColor(0xFF, 0xB0, 0x4A));
    hot.setColorAt(1, QColor(0xF2, 0x5C, 0x1A));
    p.setPen(Qt::NoPen);
    p.setBrush(hot);
    p.drawPath(right);

    // seams
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3C, 0x43, 0x4C), 1.0));
    // The seams are inset 0.3 from the shell's edge, so their ends stay inside the outline.
    p.drawLine(QPointF(body.left() + 0.3, split), QPointF(body.right() - 0.3, split));
    p.drawLine(QPointF(11.5, body.top() + 0.3), QPointF(11.5, split));

    // wheel
    p.setBrush(QColor(0x4A, 0x52, 0x5C));
    p.setPen(Qt::NoPen);
    // The wheel is centred on the vertical seam: 10.3 + 1.2 = 11.5.
    p.drawRoundedRect(QRectF(10.3, 7.0, 2.4, 5.0), 1.2, 1.2);

    // outline again so the highlight keeps a crisp edge
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3C, 0x43, 0x4C), 1.0));
    p.drawPath(shell);
}

// The network scan illustration shown while the ARP cache is refreshed, 668 x 384.
void DrawScanning(QPainter &p)
{
    // Coordinates on half pixels put the 1 px frame pen on whole pixels, which keeps the border
    // sharp.
    const QRectF frame(0.5, 0.5, 667, 383);
    QLinearGradient bg(0, 0, 0, 384);
    bg.setColorAt(0, QColor(0x0C, 0x1B, 0x2A));
    bg.setColorAt(1, QColor(0x05, 0x0B, 0x13));
    p.setPen(QPen(QColor(0x1F, 0x3A, 0x52), 1));
    p.setBrush(bg);
    p.drawRoundedRect(frame, 14, 14);

    // faint grid
    p.setPen(QPen(QColor(0x2B, 0xD9, 0x6B, 18), 1));
    // Grid lines every 32 px, offset by 0.5 so each 1 px line covers one pixel column or row;
    // alpha 18 keeps them faint.
    for (int x = 24; x < 668; x += 32)
        p.drawLine(QPointF(x + 0.5, 10), QPointF(x + 0.5, 374));
    for (int y = 16; y < 384; y += 32)
        p.drawLine(QPointF(10, y + 0.5), QPointF(658, y + 0.5));

    // The centre is half of 668 x 384, and R = 168 leaves 192 - 168 = 24 px above and below the
    // disc.
    const QPointF c(334, 192);
    const qreal R = 168;
    QPainterPath disc;
    disc.addEllipse(c, R, R);

    // radar face
    QRadialGradient face(c, R);
    face.setColorAt(0, QColor(0x0F, 0x3A, 0x2A));
    face.setColorAt(1, QColor(0x06, 0x1A, 0x14));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawPath(disc);

    // sweep: a fading wedge behind the beam
    const qreal beamDeg = 35; // counter-clockwise from 3 o'clock
    p.save();
    p.setClipPath(disc);
    // A conical gradient runs counter-clockwise from its start angle, so it is brightest at the
    // beam's 35 degrees. It fades by 0.16 x 360 = 57.6 degrees past the beam and is clear from 108
    // degrees on.
    QConicalGradient sweep(c, beamDeg);
    sweep.setColorAt(0, QColor(0x4D, 0xFF, 0x8F, 170));
    sweep.setColorAt(0.16, QColor(0x2B, 0xD9, 0x6B, 30));
    sweep.setColorAt(0.30, QColor(0x2B, 0xD9, 0x6B, 0));
    sweep.setColorAt(1, QColor(0x2B, 0xD9, 0x6B, 0));
    p.setBrush(sweep);
    p.drawEllipse(c, R, R);
    p.restore();

    // rings and cross hair
    p.setBrush(Qt::NoBrush);
    // Four rings at R / 4 steps, i.e. radii 42, 84, 126 and 168; only the outer one is brighter
    // and 2 px wide.
    for (int i = 1; i <= 4; ++i) {
        p.setPen(QPen(QColor(0x2B, 0xD9, 0x6B, i == 4 ? 200 : 80), i == 4 ? 2.0 : 1.0));
        p.drawEllipse(c, R * i / 4, R * i / 4);
    }
    p.setPen(QPen(QColor(0x2B, 0xD9, 0x6B, 70), 1.0));
    p.drawLine(QPointF(c.x() - R, c.y()), QPointF(c.x() + R, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - R), QPointF(c.x(), c.y() + R));
    p.setPen(QPen(QColor(0x2B, 0xD9, 0x6B, 35), 1.0, Qt::DashLine));
    // d = R / sqrt(2), about 118.8, puts the dashed diagonals' ends on the circle at 45 degrees.
    const qreal d = R / std::sqrt(2.0);
    p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
    p.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));

    // tick marks on the rim
    for (int deg = 0; deg < 360; deg += 10) {
        const qreal a = qDegreesToRadians(qreal(deg));
        // Every third tick, one per 30 degrees, is 10 long; the others are 5.
        const qreal inner = R - (deg % 30 == 0 ? 10 : 5);
        p.setPen(QPen(QColor(0x2B, 0xD9, 0x6B, 150), 1.2));
        // y subtracts the sine because screen y grows downward, so angles turn counter-clockwise,
        // the same as the beam and the hosts.
        p.drawLine(QPointF(c.x() + inner * std::cos(a), c.y() - inner * std::sin(a)),
                   QPointF(c.x() + R * std::cos(a), c.y() - R * std::sin(a)));
    }

    // beam
    const qreal ba = qDegreesToRadians(beamDeg);
    QLinearGradient beamGrad(c, QPointF(c.x() + R * std::cos(ba), c.y() - R * std::sin(ba)));
    beamGrad.setColorAt(0, QColor(0xB8, 0xFF, 0xD0, 255));
    beamGrad.setColorAt(1, QColor(0x4D, 0xFF, 0x8F, 200));
    p.setPen(QPen(QBrush(beamGrad), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x() + R * std::cos(ba), c.y() - R * std::sin(ba)));

    // hosts: polar position (degrees, fraction of the radius) and brightness;
    // the ones just passed by the beam glow brightest
    struct THost { qreal deg; qreal dist; int alpha; };
    // For example {52, 0.62} sits 0.62 x 168, about 104 px, from the centre, just
    // counter-clockwise of the beam, and is drawn with the highest alpha.
    const THost hosts[] = {
        {52, 0.62, 255}, {72, 0.36, 235}, {96, 0.82, 205}, {128, 0.55, 160},
        {168, 0.76, 120}, {-150, 0.44, 95}, {-112, 0.72, 75}, {-62, 0.50, 60},
        {-18, 0.84, 50}, {16, 0.30, 42},
    };
    for (const THost &h : hosts) {
        const qreal a = qDegreesToRadians(h.deg);
        const QPointF at(c.x() + R * h.dist * std::cos(a), c.y() - R * h.dist * std::sin(a));
        QRadialGradient glow(at, 13);
        // The halo starts at two thirds of the dot's alpha, e.g. 255 gives 170, and fades to
        // nothing at radius 13.
        glow.setColorAt(0, QColor(0x7C, 0xFF, 0xA8, h.alpha * 2 / 3));
        glow.setColorAt(1, QColor(0x7C, 0xFF, 0xA8, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(at, 13, 13);
        p.setBrush(QColor(0xD8, 0xFF, 0xE6, h.alpha));
        p.drawEllipse(at, 3.2, 3.2);
    }

    // centre: this PC
    QRadialGradient hub(c, 9);
    hub.setColorAt(0, QColor(0xE8, 0xFF, 0xF0));
    hub.setColorAt(1, QColor(0x2B, 0xD9, 0x6B, 0));
    p.setBrush(hub);
    p.drawEllipse(c, 9, 9);

    // side panels: a few signal bars left and right, like a level meter
    const int bars[] = {7, 11, 5, 14, 9, 12, 6, 10};
    for (int side = 0; side < 2; ++side) {
        const qreal x0 = side == 0 ? 44 : 540;
        for (int i = 0; i < 8; ++i) {
            // The right panel reads the table three entries later, so its rows differ from the
            // left's; e.g. its first row uses bars[3] = 14 and fills the whole track.
            const qreal len = bars[(i + side * 3) % 8] * 6.0;
            // Eight rows 22 px apart, from y 110 to 264, each 8 high.
            const qreal y = 110 + i * 22;
            QLinearGradient g(x0, 0, x0 + 84, 0);
            g.setColorAt(0, QColor(0x2B, 0xD9, 0x6B, 150));
            g.setColorAt(1, QColor(0x3A, 0x9B, 0xF0, 150));
            p.setBrush(QColor(0x2B, 0xD9, 0x6B, 22));
            p.drawRoundedRect(QRectF(x0, y, 84, 8), 4, 4);
            p.setBrush(g);
            p.drawRoundedRect(QRectF(x0, y, len, 8), 4, 4);
        }
    }
}

// name is the base file name under icons/ and snippets/. width and height are the canvas in
// pixels, which draw's coordinates assume because these icons are drawn without scaling.
struct TIcon {
    const char *name;
    int width;
    int height;
    std::function<void(QPainter &)> draw;
};

bool WriteFile(const QString &path, const QByteArray &data)
{
    // Truncate makes a shorter new file leave none of the old one's bytes; success means every
    // byte was written.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

// Straight (not premultiplied) alpha, as PNG stores it; empty on failure.
QByteArray EncodePng(const QImage &img)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    // The image is converted to plain ARGB32 before saving; an empty result tells callers the
    // encoding failed.
    if (!img.convertToFormat(QImage::Format_ARGB32).save(&buf, "PNG", 9))
        return {};
    return png;
}

// A window picture at `scale` device pixels per drawing unit.
QImage RenderWindowPicture(const TWindowPicture &pic, int scale)
{
    // The canvas is scale times larger in pixels, and p.scale maps one drawing unit onto scale
    // pixels, so the same drawing gives e.g. 16 x 16 units as 32 x 32 pixels at scale 2.
    QImage img = NewCanvas(pic.width * scale, pic.height * scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    pic.draw(p);
    // The painter is still active on img until end() is called, so it is ended before the image is
    // returned.
    p.end();
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the tool draw without a display; a platform the user has already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication is required before painting, and the window pictures draw text, which
    // needs fonts.
    QGuiApplication app(argc, argv);

    // Without an argument, the folder is VV_ASSETS_DIR, a name defined at build time; an argument
    // is read in the local 8-bit encoding.
    const QString assets = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VV_ASSETS_DIR);
    QDir dir(assets);
    // mkpath also succeeds when the folder already exists, so running again is fine; the first
    // failure ends the run with status 1.
    if (!dir.mkpath(QStringLiteral("icons")) || !dir.mkpath(QStringLiteral("snippets"))
        || !dir.mkpath(QStringLiteral("pictures"))) {
        std::fprintf(stderr, "cannot create folders under %s\n", qPrintable(assets));
        return 1;
    }

    const TIcon icons[] = {
        {"monitorek14x14", 14, 17, DrawMonitor},
        {"heart2", 16, 18, DrawHeart},
        {"web", 16, 16, DrawGlobe},
        {"control-double2-000-small", 16, 16, DrawDoubleChevron},
        {"new_device", 16, 16, DrawNewBurst},
        {"PPM_32x", 23, 32, DrawMouse},
        {"scanning_04", 668, 384, DrawScanning},
    };

    // Each log icon is drawn once at 1x, with no @2x file.
    for (const TIcon &icon : icons) {
        QImage img = NewCanvas(icon.width, icon.height);
        {
            // The painter lives in its own block, so it is destroyed, and painting ends, before
            // the image is encoded.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            icon.draw(p);
        }
        const QByteArray png = EncodePng(img);
        if (png.isEmpty()) {
            std::fprintf(stderr, "cannot encode %s\n", icon.name);
            return 1;
        }
        // The same base name gives the PNG in icons/ and the RTF in snippets/.
        const QString base = QString::fromLatin1(icon.name);
        const QString pngPath = dir.filePath(QStringLiteral("icons/") + base + QStringLiteral(".png"));
        const QString rtfPath = dir.filePath(QStringLiteral("snippets/") + base + QStringLiteral(".rtf"));
        // With the short-circuit, the RTF snippet is not written if the PNG fails; the snippet is
        // built from the same PNG bytes and pixel size.
        if (!WriteFile(pngPath, png)
            || !WriteFile(rtfPath, MakeRtfSnippet(png, icon.width, icon.height))) {
            std::fprintf(stderr, "cannot write %s\n", icon.name);
            return 1;
        }
        // The size is cast to long long so it matches %lld whatever width QByteArray's size type
        // has.
        std::printf("%s: %dx%d, %lld PNG bytes\n", icon.name, icon.width, icon.height,
                    static_cast<long long>(png.size()));
    }

    for (const TWindowPicture &pic : WindowPictures()) {
        for (int scale : {1, 2}) {
            // Scale 1 writes pictures/<name>.png and scale 2 writes pictures/<name>@2x.png.
            const QString file = QStringLiteral("pictures/") + pic.name
                                 + (scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale)) + QStringLiteral(".png");
            const QByteArray png = EncodePng(RenderWindowPicture(pic, scale));
            // The first failure stops the run with status 1; files written before it stay on disk.
            if (png.isEmpty() || !WriteFile(dir.filePath(file), png)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s: %dx%d, %lld PNG bytes\n", qPrintable(file), pic.width * scale, pic.height * scale,
                        static_cast<long long>(png.size()));
        }
    }
    return 0;
}
