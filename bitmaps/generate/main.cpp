// Draws the program's button pictures, form icons, logo and blank picture.
//
// Usage: zrm_bitmaps_gen <output folder>
//
// Button and toolbar pictures are .bmp on the background kBackground (BMP keeps
// no transparency; the forms toolkit may take that colour, the top-left pixel,
// as transparent). Icons are .ico with a transparent background. Every drawing
// is made in a 32 x 32 design grid and scaled to its size.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <functional>

namespace {

// Colours given as numbers need no QGuiApplication, so these constants can be built before main()
// creates one.
const QColor kBackground(240, 240, 240);
const QColor kInk(40, 40, 48);
const QColor kPaper(255, 255, 255);
const QColor kBlue(38, 92, 170);
const QColor kLightBlue(120, 170, 225);
const QColor kRed(200, 40, 40);
const QColor kGreen(40, 150, 60);
const QColor kYellow(245, 200, 40);
const QColor kGrey(150, 150, 158);
const QColor kBrown(150, 95, 50);

using Drawing = std::function<void(QPainter &)>;

// The width is in units of the 32-unit grid and shrinks with the picture: 1.2 becomes 0.6 pixels
// at size 16. Round joins keep sharp corners from growing spikes.
QPen pen(const QColor &c, qreal w = 1.2)
{
    QPen p(c, w);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// Gives a drawing a fresh painter over a filled square. A drawing can therefore count on having no
// brush at the start and need not restore what it changes.
QImage render(int size, bool transparent, const Drawing &draw)
{
    QImage img(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be filled before anything is drawn.
    img.fill(transparent ? QColor(Qt::transparent) : kBackground);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the design grid to the real size: the factor is 0.5 for a 16-pixel picture and 0.75 for
    // 24, so a point at 20 lands on pixel 10 or 15. Drawings should keep their coordinates between
    // 0 and 32.
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    // Ends the painting before the image is handed back.
    p.end();
    return img;
}

// Writes one picture and prints its path. A failure is reported and returned, not fatal, so main()
// can go on with the rest.
bool save(const QString &dir, const QString &name, const QImage &img, const char *format)
{
    QImage out = img;
    // The alpha channel is dropped for BMP. The pictures sent here as BMP are already filled with
    // an opaque colour, so they look the same afterwards.
    if (qstrcmp(format, "BMP") == 0)
        out = img.convertToFormat(QImage::Format_RGB32);
    const QString path = QDir(dir).filePath(name);
    if (!out.save(path, format)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// ---- shapes shared by several pictures -------------------------------------

// A sheet of paper with a folded top-right corner.
void page(QPainter &p, const QRectF &r, bool lines)
{
    // The fold takes 30% of the width: 6 units on a sheet 20 wide. The outline below skips the
    // corner, and the darker triangle then fills the turned-down part.
    const qreal fold = r.width() * 0.3;
    QPolygonF sheet;
    sheet << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold)
          << r.bottomRight() << r.bottomLeft();
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawPolygon(sheet);
    QPolygonF corner;
    corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
           << QPointF(r.right(), r.top() + fold);
    p.setBrush(QColor(215, 215, 222));
    p.drawPolygon(corner);
    if (lines) {
        p.setPen(pen(kGrey, 1.0));
        // Lines start 3 units under the fold and stop short of the bottom edge. For the sheet in
        // delete32, from 3 to 26 with a fold of 5.1, they fall at 11.1, 14.6, 18.1 and 21.6.
        for (qreal y = r.top() + fold + 3; y < r.bottom() - 2; y += 3.5)
            p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

// Painted from back to front: the blank sheet, the body over its lower end, the dark slot, then
// the printed sheet coming out of the slot. Changing the order would put the paper in front of the
// body or hide the printout.
void printer(QPainter &p)
{
    page(p, QRectF(9, 3, 14, 11), false);
    p.setPen(pen(kInk));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
    p.setBrush(QColor(95, 95, 102));
    p.drawRect(QRectF(8, 20, 16, 3));
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 22, 14, 7));
    p.setPen(pen(kGrey, 1.0));
    p.drawLine(QPointF(11, 25), QPointF(21, 25));
    p.drawLine(QPointF(11, 27), QPointF(19, 27));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(24.5, 15.5), 1.3, 1.3);
}

// Centres the sign on `c`. The box is twice `size` in each direction, which leaves room around the
// glyph.
void euro(QPainter &p, const QPointF &c, qreal size, const QColor &color)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The pixel size counts in the painter's units, so the sign scales with the rest of the
    // picture. The cast drops any fraction.
    f.setPixelSize(int(size));
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    QRectF box(c.x() - size, c.y() - size, 2 * size, 2 * size);
    p.drawText(box, Qt::AlignCenter, QString(QChar(0x20AC)));
}

// Drawn for the 32-unit icon and again, enlarged, in logo(). The parts overlap on purpose, each
// covering the joint with the one before. It leaves the pen and brush changed, so a caller that
// draws on must set its own or wrap the call in save() and restore().
void pigeon(QPainter &p)
{
    // Tail
    QPolygonF tail;
    tail << QPointF(6, 17) << QPointF(1, 14) << QPointF(2, 21) << QPointF(8, 21);
    p.setPen(pen(kInk, 1.0));
    p.setBrush(QColor(90, 100, 125));
    p.drawPolygon(tail);
    // Body
    QPainterPath body;
    // Three curves lead from (6, 19) back to the same point, so the outline closes without an
    // extra line.
    body.moveTo(6, 19);
    body.cubicTo(8, 12, 17, 10, 22, 13);
    body.cubicTo(25, 17, 22, 24, 15, 25);
    body.cubicTo(10, 25, 6, 23, 6, 19);
    // Gradient points are grid coordinates, not fractions of the shape; 10 to 26 covers the height
    // of the body.
    QLinearGradient g(0, 10, 0, 26);
    g.setColorAt(0, QColor(165, 175, 195));
    g.setColorAt(1, QColor(115, 125, 150));
    p.setBrush(g);
    p.drawPath(body);
    // Neck with its sheen, and head
    p.setBrush(QColor(70, 130, 120));
    p.drawEllipse(QRectF(18, 9, 7, 7));
    p.setBrush(QColor(120, 130, 155));
    p.drawEllipse(QRectF(20, 5, 7, 6.5));
    // Beak and eye
    QPolygonF beak;
    beak << QPointF(26.5, 7.2) << QPointF(30.5, 8.6) << QPointF(26.5, 9.6);
    p.setBrush(QColor(235, 160, 60));
    p.drawPolygon(beak);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 80, 30));
    p.drawEllipse(QPointF(24.2, 7.6), 1.1, 1.1);
    p.setBrush(Qt::black);
    // The pupil shares its centre with the coloured ring drawn just before, so it has to come
    // second.
    p.drawEllipse(QPointF(24.2, 7.6), 0.5, 0.5);
    // Wing with two bars
    QPainterPath wing;
    wing.moveTo(9, 17);
    wing.cubicTo(12, 13, 18, 13, 21, 16);
    wing.cubicTo(18, 20, 13, 21, 9, 17);
    p.setPen(pen(kInk, 0.9));
    p.setBrush(QColor(140, 150, 172));
    p.drawPath(wing);
    p.setPen(pen(QColor(50, 50, 60), 1.1));
    p.drawLine(QPointF(12, 18), QPointF(17, 16.5));
    p.drawLine(QPointF(13.5, 19.5), QPointF(18.5, 18));
    // Legs
    p.setPen(pen(QColor(200, 90, 80), 1.2));
    p.drawLine(QPointF(14, 25), QPointF(13, 29));
    p.drawLine(QPointF(17, 25), QPointF(18, 29));
}

// `at` is a point on the chest: the head reaches 12 units above it and the shoulders end 6 below,
// each times `scale`. At (16, 24) with scale 1.25 the figure runs from y = 9 to y = 31.5.
void person(QPainter &p, const QPointF &at, qreal scale, const QColor &shirt)
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    // Dividing by the scale cancels it, so the outline stays one grid unit thick. At scale 0.5 the
    // pen is 2.0 wide and shows as 1.0.
    p.setPen(pen(kInk, 1.0 / scale));
    p.setBrush(QColor(240, 200, 160));
    p.drawEllipse(QRectF(-4, -12, 8, 8));
    QPainterPath torso;
    torso.moveTo(-8, 6);
    torso.cubicTo(-8, -3, 8, -3, 8, 6);
    torso.closeSubpath();
    p.setBrush(shirt);
    p.drawPath(torso);
    // Undoes the shift and scale, so the caller goes on drawing in its own coordinates.
    p.restore();
}

// ---- the pictures ----------------------------------------------------------

void save32(QPainter &p)
{
    p.setPen(pen(kInk));
    p.setBrush(kBlue);
    QPolygonF disk;
    // Five points, not four: the top-right corner is cut off, as on a diskette.
    disk << QPointF(4, 4) << QPointF(25, 4) << QPointF(28, 7) << QPointF(28, 28) << QPointF(4, 28);
    p.drawPolygon(disk);
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(9, 4, 14, 9));
    p.setBrush(kBlue);
    p.drawRect(QRectF(18, 5.5, 3, 6));
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 16, 18, 12));
    p.setPen(pen(kGrey, 1.0));
    p.drawLine(QPointF(9, 20), QPointF(23, 20));
    p.drawLine(QPointF(9, 24), QPointF(23, 24));
}

void undo32(QPainter &p)
{
    QPainterPath arc;
    arc.moveTo(9, 13);
    arc.cubicTo(14, 6, 27, 8, 26, 18);
    arc.cubicTo(25, 25, 17, 27, 12, 24);
    p.setPen(pen(kBlue, 3.6));
    // A brush would fill the open curve as if its ends were joined.
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    QPolygonF head;
    // The head is drawn over the start of the curve at (9, 13), which hides the thick round end.
    head << QPointF(3, 9) << QPointF(13, 6) << QPointF(11, 17);
    p.setPen(pen(kBlue, 1.0));
    p.setBrush(kBlue);
    p.drawPolygon(head);
}

void delete32(QPainter &p)
{
    page(p, QRectF(5, 3, 17, 23), true);
    // The cross lies low on the right and runs past the sheet's edge, so most of the page stays
    // visible.
    p.setPen(pen(kRed, 4.2));
    p.drawLine(QPointF(14, 14), QPointF(27, 27));
    p.drawLine(QPointF(27, 14), QPointF(14, 27));
}

void new32(QPainter &p)
{
    page(p, QRectF(6, 4, 19, 25), false);
    // A star at the top-left corner: something new.
    QPolygonF star;
    // Ten points 36 degrees apart alternate between radius 6.5 and 2.6, giving five tips. The
    // angle starts at -90 degrees, which points up because y grows downwards: the first tip is (8,
    // 1.5).
    for (int i = 0; i < 10; ++i) {
        const qreal a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const qreal r = (i % 2) ? 2.6 : 6.5;
        star << QPointF(8 + r * std::cos(a), 8 + r * std::sin(a));
    }
    p.setPen(pen(QColor(180, 120, 0), 1.0));
    p.setBrush(kYellow);
    p.drawPolygon(star);
}

void print32(QPainter &p) { printer(p); }

void close32(QPainter &p)
{
    // An open door and an arrow leaving through it.
    p.setPen(pen(kInk));
    p.setBrush(QColor(110, 70, 40));
    p.drawRect(QRectF(4, 3, 16, 26));
    QPolygonF door;
    // The free edge at x = 13 sits lower than the hinge side at x = 4, by 3 units at the top and 2
    // at the bottom, which makes the door look swung open in front of the dark doorway.
    door << QPointF(4, 3) << QPointF(13, 6) << QPointF(13, 31) << QPointF(4, 29);
    p.setBrush(kBrown);
    p.drawPolygon(door);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(11, 18), 1.1, 1.1);
    p.setPen(pen(kGreen, 3.2));
    p.drawLine(QPointF(15, 16), QPointF(25, 16));
    QPolygonF head;
    head << QPointF(23, 10) << QPointF(31, 16) << QPointF(23, 22);
    p.setPen(pen(kGreen, 1.0));
    p.setBrush(kGreen);
    p.drawPolygon(head);
}

void locate32(QPainter &p)
{
    // The handle comes first so that the lens covers its upper end. It is stroked twice, 4.5 wide
    // in ink and then 3.5 in brown, which leaves a dark rim of half a unit.
    p.setPen(pen(kInk, 4.5));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(pen(QColor(90, 60, 30), 3.5));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    // The gradient is centred up and left of the lens centre at (13, 13), so the glass looks lit
    // from that side.
    QRadialGradient g(QPointF(10, 10), 12);
    g.setColorAt(0, QColor(235, 245, 255));
    g.setColorAt(1, kLightBlue);
    p.setPen(pen(kInk, 2.2));
    p.setBrush(g);
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(pen(kPaper, 1.5));
    // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock. The arc goes
    // from 100 to 170 degrees, the upper left of the lens.
    p.drawArc(QRectF(8, 8, 10, 10), 100 * 16, 70 * 16);
}

void check32(QPainter &p)
{
    QPainterPath tick;
    tick.moveTo(4, 17);
    tick.lineTo(12, 25);
    tick.lineTo(28, 7);
    // The same path is stroked dark at 6.0 and green at 3.6, which leaves a border of 1.2 units
    // around the tick. No brush is set, so the open path is not filled.
    p.setPen(pen(QColor(20, 100, 35), 6.0));
    p.drawPath(tick);
    p.setPen(pen(kGreen, 3.6));
    p.drawPath(tick);
}

void list32(QPainter &p)
{
    // A member's card: photo and lines.
    p.setPen(pen(kInk));
    p.setBrush(QColor(255, 250, 225));
    p.drawRoundedRect(QRectF(2, 6, 28, 20), 2, 2);
    p.setBrush(QColor(200, 220, 240));
    p.drawRect(QRectF(5, 9, 9, 11));
    // At half scale the head and shoulders are 8 units wide at most, which fits the 9-unit photo.
    person(p, QPointF(9.5, 18.5), 0.5, kBlue);
    p.setPen(pen(kGrey, 1.3));
    for (qreal y : {11.0, 15.0, 19.0})
        p.drawLine(QPointF(17, y), QPointF(27, y));
    p.drawLine(QPointF(5, 23), QPointF(27, 23));
}

void ledger32(QPainter &p)
{
    // A page of an account with a euro sign.
    page(p, QRectF(5, 2, 20, 27), true);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    // The coin is filled here without an outline and ringed below with no brush, so the ring does
    // not paint over the fill.
    p.drawEllipse(QPointF(22, 23), 8, 8);
    p.setPen(pen(QColor(170, 120, 0), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(22, 23), 8, 8);
    euro(p, QPointF(22, 23), 12, QColor(120, 80, 0));
}

void dues32(QPainter &p)
{
    // A calendar page: the monthly and yearly dues.
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 6, 26, 23));
    p.setBrush(kRed);
    p.drawRect(QRectF(3, 6, 26, 7));
    p.setPen(pen(kInk, 2.0));
    p.drawLine(QPointF(9, 3), QPointF(9, 9));
    p.drawLine(QPointF(23, 3), QPointF(23, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    // Cells are 4.6 units apart across and 4.3 down. The last one ends at x = 26.9 and y = 26.7,
    // inside the page's edges at 29.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            p.drawRect(QRectF(5.5 + c * 4.6, 15.5 + r * 4.3, 3, 2.6));
    p.setBrush(kGreen);
    // Repaints the middle cell, third column of the second row, so it must come after the grid.
    p.drawRect(QRectF(5.5 + 2 * 4.6, 15.5 + 4.3, 3, 2.6));
}

void banknote32(QPainter &p)
{
    // "Pagar": a banknote.
    p.setPen(pen(QColor(30, 90, 40)));
    p.setBrush(QColor(150, 205, 150));
    p.drawRoundedRect(QRectF(1, 8, 30, 17), 2, 2);
    p.setBrush(QColor(200, 235, 200));
    p.drawEllipse(QPointF(16, 16.5), 6, 6);
    // The sign is 11 units high, just under the 12 of the oval behind it.
    euro(p, QPointF(16, 16.5), 11, QColor(20, 80, 30));
    p.setPen(pen(QColor(30, 90, 40), 1.0));
    p.drawLine(QPointF(4, 12), QPointF(7, 12));
    p.drawLine(QPointF(25, 21), QPointF(28, 21));
}

void note32(QPainter &p)
{
    // The results site's note picture: a pinned note.
    p.setPen(pen(kInk));
    p.setBrush(QColor(255, 240, 140));
    QPolygonF sheet;
    // The lower right corner is left out of the sheet; the darker triangle below fills part of the
    // gap as the turned-up corner.
    sheet << QPointF(5, 5) << QPointF(27, 5) << QPointF(27, 21) << QPointF(21, 27) << QPointF(5, 27);
    p.drawPolygon(sheet);
    p.setBrush(QColor(230, 205, 90));
    QPolygonF curl;
    curl << QPointF(27, 21) << QPointF(21, 21) << QPointF(21, 27);
    p.drawPolygon(curl);
    p.setPen(pen(QColor(160, 130, 40), 1.2));
    // The last line is at 19, above the curl, which starts at 21.
    for (qreal y : {11.0, 15.0, 19.0})
        p.drawLine(QPointF(8, y), QPointF(24, y));
    p.setPen(pen(kInk, 1.0));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(16, 6), 2.2, 2.2);
}

void club32(QPainter &p)
{
    // A club: its house with a flag.
    p.setPen(pen(kInk));
    p.setBrush(QColor(230, 215, 185));
    p.drawRect(QRectF(5, 15, 22, 14));
    QPolygonF roof;
    // The roof's base lies at 16, one unit below the top of the walls, so drawing it afterwards
    // hides the wall's upper edge.
    roof << QPointF(2, 16) << QPointF(16, 6) << QPointF(30, 16);
    p.setBrush(kRed);
    p.drawPolygon(roof);
    p.setBrush(kBrown);
    p.drawRect(QRectF(13, 20, 6, 9));
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(7, 18, 4, 4));
    p.drawRect(QRectF(21, 18, 4, 4));
    p.setPen(pen(kInk, 1.0));
    p.drawLine(QPointF(16, 6), QPointF(16, 0.5));
    p.setBrush(kGreen);
    QPolygonF flag;
    flag << QPointF(16, 0.5) << QPointF(23, 2.2) << QPointF(16, 4);
    p.drawPolygon(flag);
}

void association32(QPainter &p)
{
    // A district association: a building with columns.
    p.setPen(pen(kInk));
    p.setBrush(QColor(225, 225, 232));
    QPolygonF pediment;
    pediment << QPointF(2, 11) << QPointF(16, 3) << QPointF(30, 11);
    p.drawPolygon(pediment);
    p.drawRect(QRectF(3, 11, 26, 3));
    // The columns start at 5.5, 11.5, 17.5 and 23.5 and are 3 wide, which leaves 2.5 units free at
    // both ends of the beam above.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(5.5 + i * 6, 14, 3, 11));
    p.drawRect(QRectF(2, 25, 28, 3));
    p.drawRect(QRectF(1, 28, 30, 2.5));
}

void employee32(QPainter &p) { person(p, QPointF(16, 24), 1.25, kBlue); }

void card32(QPainter &p)
{
    // A record card with a tab.
    p.setPen(pen(kInk));
    p.setBrush(QColor(240, 210, 120));
    p.drawRect(QRectF(4, 5, 11, 5));
    // The card starts at 8 and covers the lower two units of the tab, which ends at 10, so the tab
    // seems to stand up from behind it.
    p.drawRect(QRectF(2, 8, 28, 20));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 11, 24, 15));
    p.setPen(pen(kGrey, 1.2));
    for (qreal y : {14.5, 18.0, 21.5})
        p.drawLine(QPointF(7, y), QPointF(25, y));
}

void listing32(QPainter &p)
{
    page(p, QRectF(5, 2, 22, 28), false);
    // Rows lie at 10, 14, 18, 22 and 26. Each pass sets both pens again, because the dot has no
    // outline and the line needs one.
    for (int i = 0; i < 5; ++i) {
        const qreal y = 10 + i * 4;
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(9.5, y), 1.3, 1.3);
        p.setPen(pen(kGrey, 1.2));
        p.drawLine(QPointF(12.5, y), QPointF(23, y));
    }
}

void mail32(QPainter &p)
{
    p.setPen(pen(kInk));
    p.setBrush(QColor(250, 245, 230));
    p.drawRect(QRectF(2, 7, 28, 19));
    QPolygonF flap;
    flap << QPointF(2, 7) << QPointF(16, 18) << QPointF(30, 7);
    p.setBrush(QColor(235, 228, 205));
    p.drawPolygon(flap);
    p.setPen(pen(kInk, 1.0));
    // The two lower seams stop near the edge of the flap and do not cross it.
    p.drawLine(QPointF(2, 26), QPointF(12.5, 16));
    p.drawLine(QPointF(30, 26), QPointF(19.5, 16));
    p.setBrush(kRed);
    p.drawRect(QRectF(24, 9, 4, 4));
}

void situation32(QPainter &p)
{
    // A bar chart: the members' categories, the state of things.
    p.setPen(pen(kInk, 1.4));
    p.drawLine(QPointF(3, 3), QPointF(3, 29));
    p.drawLine(QPointF(3, 29), QPointF(30, 29));
    const QColor colors[] = {kBlue, kGreen, kYellow, kRed};
    const qreal heights[] = {12, 20, 8, 16};
    // Bars stand on the axis at y = 29, so a height of 20 starts at 9. Colours and heights are
    // matched by position; a fifth bar needs an entry in both arrays and a higher loop limit.
    for (int i = 0; i < 4; ++i) {
        p.setPen(pen(kInk, 1.0));
        p.setBrush(colors[i]);
        p.drawRect(QRectF(6 + i * 6, 29 - heights[i], 4.5, heights[i]));
    }
}

// Works in its own 480 x 360 pixels and does not go through render(), so its coordinates are
// pixels, except for the pigeon.
QImage logo()
{
    // The program's logo on the main window: a pigeon over the sky and the name.
    const int w = 480, h = 360;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(70, 120, 190));
    sky.setColorAt(0.65, QColor(175, 205, 235));
    sky.setColorAt(1, QColor(235, 240, 245));
    // Covers the whole image, which has undefined pixels until then.
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QRectF(30, 40, 120, 36));
    p.drawEllipse(QRectF(80, 28, 90, 36));
    p.drawEllipse(QRectF(330, 70, 110, 30));
    p.save();
    // A grid point (x, y) lands on (120 + 7.5x, 22 + 7.5y). The 32-unit drawing thus spans 120 to
    // 360, the middle of the 480 pixels, and the feet at 29 end at 239.5, above the name's box at
    // 250.
    p.translate(120, 22);
    p.scale(7.5, 7.5);
    pigeon(p);
    p.restore();
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(96);
    p.setFont(f);
    QRectF name(0, 250, w, 100);
    // The half-transparent copy, 3 pixels right and down, is the shadow, so it must be painted
    // before the name itself.
    p.setPen(QColor(20, 40, 80, 120));
    p.drawText(name.translated(3, 3), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("ZRM"));
    p.setPen(QColor(20, 50, 110));
    p.drawText(name, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("ZRM"));
    p.end();
    return img;
}

} // namespace

// Draws each picture from the two tables below, then the logo and the blank one. Exits with 2 on
// wrong usage and 1 when the folder or a picture could not be written.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // Must be set before QGuiApplication is constructed. It replaces any other setting, so the
    // program runs without a display; the application object is needed for the text in the
    // pictures.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    // mkpath() also succeeds when the folder is already there, so the program can be run again
    // over earlier output.
    if (!QDir().mkpath(out))
        return 1;

    // One row is one file. A drawing may appear under several names and sizes, as print32 does at
    // 32 and 24 pixels.
    struct Picture {
        const char *name;
        int size;
        Drawing draw;
    };
    // Form buttons (picture above the caption) and the toolbar's small pictures.
    const Picture bmps[] = {
        {"wzsave.bmp", 32, save32},       {"wzundo.bmp", 32, undo32},
        {"wzdelete.bmp", 32, delete32},   {"wznew.bmp", 32, new32},
        {"wzprint.bmp", 32, print32},     {"wzclose.bmp", 32, close32},
        {"wzlocate.bmp", 16, locate32},   {"pushb.bmp", 32, check32},
        {"webdoc.bmp", 32, banknote32},   {"imp_peq.bmp", 24, print32},
        {"list_peq.bmp", 24, list32},     {"sit_peq.bmp", 24, ledger32},
        {"quotas_peq.bmp", 24, dues32},   {"nota.bmp", 32, note32},
    };
    const Picture icons[] = {
        {"pombo.ico", 32, pigeon},      {"colec.ico", 32, club32},    {"assoc.ico", 32, association32},
        {"emply.ico", 32, employee32},  {"ficha.ico", 32, card32},    {"lista.ico", 32, listing32},
        {"mail03.ico", 32, mail32},     {"situac.ico", 32, situation32},
    };
    bool ok = true;
    // save() stands before `&& ok`, so it is still called after an earlier failure and the
    // remaining pictures get written. The other way round, the first failure would skip them all.
    for (const Picture &b : bmps)
        ok = save(out, QString::fromLatin1(b.name), render(b.size, false, b.draw), "BMP") && ok;
    // Unlike the button pictures, the icons are rendered on a transparent ground.
    for (const Picture &i : icons)
        ok = save(out, QString::fromLatin1(i.name), render(i.size, true, i.draw), "ICO") && ok;

    ok = save(out, QStringLiteral("tlw.bmp"), logo(), "BMP") && ok;
    QImage blank(32, 32, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ok = save(out, QStringLiteral("_vazio.bmp"), blank, "BMP") && ok;
    return ok ? 0 : 1;
}
