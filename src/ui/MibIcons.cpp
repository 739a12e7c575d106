// The program's pictures, drawn with QPainter on a 16-unit grid and scaled to the size asked for.
#include "MibIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// Renders one square pixmap. It starts transparent, so anything the paint function leaves
// untouched stays see-through. The painter is scaled by size/16, so every shape function draws in
// 16 by 16 units. For size 32 the factor is 2, and a point at (8, 8) lands on pixel (16, 16).
QPixmap Draw(int size, const std::function<void(QPainter&)>& paint)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    paint(p);
    return pixmap;
}

// Draws the same shape at 16, 24, 32 and 48 pixels and adds each as its own pixmap, so Qt can pick
// an exact size instead of stretching one bitmap. Every call paints all four sizes again.
QIcon IconOf(const std::function<void(QPainter&)>& paint)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(Draw(size, paint));
    return icon;
}

// The back panel with its tab is filled first and the slanted front flap over it, so the order of
// the two paths decides which one covers the other.
void OpenFolder(QPainter& p)
{
    p.setPen(QPen(QColor(0x9a, 0x6b, 0x12), 0.8));
    p.setBrush(QColor(0xe8, 0xb8, 0x4a));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(13.5, 5);
    back.lineTo(13.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(0xf8, 0xd8, 0x78));
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(4, 7.5);
    front.lineTo(15, 7.5);
    front.lineTo(12.5, 13.5);
    front.closeSubpath();
    p.drawPath(front);
}

// The cut from (9.5, 1.5) to (12.5, 4.5) makes the folded corner. The lens brush has alpha 200 of
// 255, so the text lines stay faintly visible through it, and its handle runs out toward the
// bottom right corner.
void PageWithLens(QPainter& p)
{
    p.setPen(QPen(QColor(0x55, 0x66, 0x77), 0.8));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(2.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(2.5, 14.5);
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(QPen(QColor(0x99, 0xaa, 0xbb), 0.7));
    for (double y : {5.0, 7.0, 9.0})
        p.drawLine(QPointF(4, y), QPointF(10, y));
    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 1.3));
    p.setBrush(QColor(0xc8, 0xe0, 0xff, 200));
    p.drawEllipse(QPointF(9.5, 10), 2.8, 2.8);
    p.drawLine(QPointF(11.6, 12.1), QPointF(14.8, 15.2));
}

// The gradient centre (7, 5) sits up and left of the bulb's centre (8, 6), which puts the
// highlight off-centre. The base rectangle starts at y 10.5 and the circle reaches y 11, so the
// base covers the joint.
void LightBulb(QPainter& p)
{
    QRadialGradient glass(QPointF(7, 5), 6);
    glass.setColorAt(0, QColor(0xff, 0xff, 0xd0));
    glass.setColorAt(1, QColor(0xf0, 0xc8, 0x20));
    p.setPen(QPen(QColor(0x8a, 0x6a, 0x00), 0.8));
    p.setBrush(glass);
    QPainterPath bulb;
    bulb.addEllipse(QPointF(8, 6), 5, 5);
    p.drawPath(bulb);
    p.setBrush(QColor(0xa0, 0xa0, 0xa8));
    p.setPen(QPen(QColor(0x50, 0x50, 0x58), 0.7));
    p.drawRect(QRectF(5.5, 10.5, 5, 3.5));
    p.drawLine(QPointF(5.5, 12.2), QPointF(10.5, 12.2));
    p.drawRect(QRectF(6.8, 14, 2.4, 1.2));
}

// A white body with a filled header strip 3 units tall over its top. Two vertical lines split the
// part below the header into three columns and two horizontal lines split it into three rows.
void TableGrid(QPainter& p)
{
    p.setPen(QPen(QColor(0x2f, 0x4f, 0x7f), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(QColor(0x5f, 0x8f, 0xcf));
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    for (double x : {5.8, 10.2})
        p.drawLine(QPointF(x, 5.5), QPointF(x, 13.5));
    for (double y : {8.2, 10.9})
        p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
}

void WrenchAndScrewdriver(QPainter& p)
{
    // Screwdriver from top left to bottom right, wrench crossing it the other way.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc0, 0x30, 0x30));
    // Each tool is drawn between save and restore, so its translate and rotate do not carry over.
    // Without the restore, the wrench's -45 degrees would add to the screwdriver's +45. Rotating
    // about (8, 8) lets both tools be laid out along a horizontal axis centred on the origin.
    p.save();
    p.translate(8, 8);
    p.rotate(45);
    // Handle, shaft and tip follow each other along the rotated x axis, from -7 to 7.2.
    p.drawRoundedRect(QRectF(-7, -1.6, 5.5, 3.2), 1, 1);
    p.setBrush(QColor(0x90, 0x90, 0x98));
    p.drawRect(QRectF(-1.5, -0.7, 7.5, 1.4));
    p.drawRect(QRectF(6, -0.4, 1.2, 0.8));
    p.restore();
    p.save();
    p.translate(8, 8);
    p.rotate(-45);
    p.setBrush(QColor(0x70, 0x78, 0x88));
    p.drawRect(QRectF(-5, -0.9, 9, 1.8));
    QPainterPath jaw;
    jaw.addEllipse(QPointF(5, 0), 2.6, 2.6);
    QPainterPath gap;
    gap.addRect(QRectF(5, -0.9, 3, 1.8));
    // The gap rectangle starts at the disc's centre and reaches past its rim, so subtracting it
    // leaves a jaw open toward the outer end.
    p.drawPath(jaw.subtracted(gap));
    QPainterPath ring;
    ring.addEllipse(QPointF(-5.5, 0), 2, 2);
    QPainterPath hole;
    hole.addEllipse(QPointF(-5.5, 0), 0.9, 0.9);
    // A disc minus a smaller disc with the same centre leaves a ring, so whatever lies behind the
    // hole shows through.
    p.drawPath(ring.subtracted(hole));
    p.restore();
}

void ErrorSign(QPainter& p)
{
    p.setPen(QPen(QColor(0x80, 0x10, 0x10), 0.6));
    QRadialGradient red(QPointF(6.5, 6), 8);
    red.setColorAt(0, QColor(0xff, 0x70, 0x60));
    red.setColorAt(1, QColor(0xc0, 0x10, 0x10));
    p.setBrush(red);
    // Circle of radius 7 around the centre. The round-capped strokes of the cross run between
    // points 2.7 units from the centre along each axis.
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
    p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
}

void Database(QPainter& p)
{
    p.setPen(QPen(QColor(0x30, 0x48, 0x68), 0.6));
    // A horizontal gradient that is lighter in the middle shades the body. The lighter top ellipse
    // is drawn last, so it covers the rectangle's top edge.
    QLinearGradient body(0, 0, 16, 0);
    body.setColorAt(0, QColor(0x70, 0x98, 0xc8));
    body.setColorAt(0.5, QColor(0xb0, 0xd0, 0xf0));
    body.setColorAt(1, QColor(0x60, 0x88, 0xb8));
    p.setBrush(body);
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
    p.drawEllipse(QRectF(2.5, 10.5, 11, 4));
    p.setBrush(QColor(0xd8, 0xe8, 0xf8));
    p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
}

} // namespace

QIcon MibTreeIcon(int index)
{
    // The four icons are built once, on the first call, in the order of the TMibIcon values
    // (miFolder 0 to miTable 3). Any index outside 0 to 3 returns a null icon instead of reading
    // past the array.
    static const QIcon icons[] = {IconOf(OpenFolder), IconOf(PageWithLens), IconOf(LightBulb), IconOf(TableGrid)};
    return index >= 0 && index < 4 ? icons[index] : QIcon();
}

QIcon ToolsIcon()
{
    // Built anew, at all four sizes, on every call, unlike the tree icons.
    return IconOf(WrenchAndScrewdriver);
}

QPixmap ErrorPicture(int size)
{
    return Draw(size, ErrorSign);
}

QPixmap DatabasePicture(int size)
{
    return Draw(size, Database);
}

QIcon ApplicationIcon()
{
    // The page and lens are shifted 4 units and scaled to 0.75 over the table grid. The page's x
    // range of 2.5 to 12.5 becomes 4 + 2.5 × 0.75 = 5.875 to 4 + 12.5 × 0.75 = 13.375.
    return IconOf([](QPainter& p) {
        TableGrid(p);
        p.save();
        p.translate(4, 4);
        p.scale(0.75, 0.75);
        PageWithLens(p);
        p.restore();
    });
}

QPixmap AboutBanner(int width, int height)
{
    // The pixmap is not cleared first, because the gradient fill over its whole rect covers every
    // pixel.
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(0x1c, 0x3c, 0x6c));
    sky.setColorAt(1, QColor(0x3c, 0x8c, 0xbc));
    p.fillRect(pixmap.rect(), sky);
    // A faint tree of dots and links: the MIB the program browses.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1.2));
    // Level L has 2^L dots (1, 2, 4 and 8) at x = 0.55w + L × 0.11w, spread evenly down the
    // height. Dot i links to dots 2i and 2i+1 of the next level. For a 400 by 160 banner, level 1
    // dot 0 sits at (264, 40) and links to (308, 20) and (308, 60).
    const int levels = 4;
    for (int level = 0; level < levels; ++level) {
        const int count = 1 << level;
        for (int i = 0; i < count; ++i) {
            const QPointF at(width * 0.55 + level * width * 0.11, height * (i + 0.5) / count);
            if (level + 1 < levels)
                for (int k = 0; k < 2; ++k)
                    p.drawLine(at, QPointF(width * 0.55 + (level + 1) * width * 0.11,
                                           height * (2 * i + k + 0.5) / (2 * count)));
            // Each dot is drawn after its links, so it sits on top of the line ends.
            p.setBrush(QColor(255, 255, 255, 90));
            p.drawEllipse(at, 4, 4);
        }
    }
    p.setPen(Qt::white);
    QFont title = p.font();
    // The title is 2.4 times the painter's default size. The subtitle divides that by 2.2, which
    // comes to about 1.09 times the default. The title is bottom-aligned in the top 62 percent of
    // the height; the subtitle starts at 64 percent.
    title.setPointSizeF(title.pointSizeF() * 2.4);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(24, 0, width, height * 0.62), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Vandrel DUD Avezuro"));
    QFont subtitle = p.font();
    subtitle.setPointSizeF(subtitle.pointSizeF() / 2.2);
    subtitle.setBold(false);
    p.setFont(subtitle);
    p.drawText(QRectF(26, height * 0.64, width, height * 0.3), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("SNMP MIB browser"));
    return pixmap;
}
