/*
 * Draws laid-out pages through one routine, PagePainter::paint, whatever the device. Writing a
 * PDF, printing and rendering an image differ only in how they prepare the device and move from
 * page to page. Positions go from mm to the layout's units, and the painter's scale takes them to
 * the device's resolution. Pictures are cached in the PagePainter, so one painter serves all pages
 * of a PDF or print run.
 */
#include "reports/paint.h"

#include "platform/paths.h"
#include "reports/fonts.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace zrm::reports {

using fonts::kUnitsPerMm;

// Gives an empty string for a blank name, for one that maps to nothing and for a path that is not
// an existing file; callers then draw nothing.
QString pictureFile(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return {};
    const QString local = paths::map(n);
    if (local.isEmpty())
        return {};
    const QString file = paths::resolve(local);
    return QFileInfo(file).isFile() ? file : QString();
}

// Embedded pictures are cached by their bytes, named ones by name. Failures are cached too, as
// null images, so a missing file is not looked for again on every label. Use the returned
// reference before the next call, which may insert into the cache.
const QImage &PagePainter::image(const Item &item)
{
    if (!item.imageData.isEmpty()) {
        auto pic = pictures_.find(item.imageData);
        if (pic == pictures_.end())
            pic = pictures_.insert(item.imageData, QImage::fromData(item.imageData));
        return pic.value();
    }
    const QString &name = item.image;
    auto it = images_.find(name);
    if (it == images_.end()) {
        QImage img;
        const QString file = pictureFile(name);
        if (!file.isEmpty()) {
            QImageReader r(file);
            r.setAutoTransform(true);
            img = r.read();   // null when unreadable: nothing is drawn
        }
        it = images_.insert(name, img);
    }
    return it.value();
}

static QRectF units(const QRectF &mm)
{
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
}

void PagePainter::paint(QPainter &p, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= doc_.pages.size())
        return;
    const QPaintDevice *dev = p.device();
    p.save();
    // Makes one painter unit 1/720 inch: at 1200 dpi the factor is about 1.67, at 96 dpi about
    // 0.13.
    p.scale(dev->logicalDpiX() / fonts::kUnitsPerInch, dev->logicalDpiY() / fonts::kUnitsPerInch);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The font and pen colour last set, to avoid setting them again for each text. An invalid pen
    // colour means that a line or box has changed the pen, so the next text must set its own.
    const FontSpec *current = nullptr;
    QColor pen;
    for (const Item &it : doc_.pages.at(pageIndex).items) {
        switch (it.kind) {
        case Item::Text: {
            if (it.text.isEmpty())
                break;
            if (!current || !(*current == it.font)) {
                p.setFont(fonts::font(it.font));
                current = &it.font;
            }
            if (pen != it.color || p.pen().style() == Qt::NoPen) {
                p.setPen(QPen(it.color));
                pen = it.color;
            }
            const QRectF r = units(it.rect);
            if (it.wrap) {
                // Wraps with the same flag and font as wrappedHeightMm(), so the lines fill the
                // height the layout reserved.
                p.drawText(r, int(it.align | Qt::TextWordWrap), it.text);
                break;
            }
            const QFontMetricsF &fm = fonts::metrics(it.font);
            QString text = it.text;
            double w = fm.horizontalAdvance(text);
            // Half a unit of slack, so that rounding does not cut the last letter of a text that
            // just fits.
            if (w > r.width() + 0.5) {
                // Everything up to lo fits and the answer is never above hi. mid rounds up, or lo
                // = mid would not advance when the two are one apart. With 10 letters of which 6
                // fit, mid goes 5, 8, 6, 7 and ends at 6.
                qsizetype lo = 0, hi = text.size();
                while (lo < hi) {   // longest beginning that fits
                    const qsizetype mid = (lo + hi + 1) / 2;
                    if (fm.horizontalAdvance(text.left(mid)) <= r.width() + 0.5)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                text.truncate(lo);
                w = fm.horizontalAdvance(text);
            }
            double x = r.left();
            if (it.align & Qt::AlignRight)
                x = r.right() - w;
            else if (it.align & Qt::AlignHCenter)
                x = r.left() + (r.width() - w) / 2;
            // drawText at a point takes the baseline, not the top. Centred in a height of 200 with
            // ascent 90 and descent 30, the baseline lies 40 + 90 = 130 below the top.
            double y = r.top() + fm.ascent();
            if (it.align & Qt::AlignBottom)
                y = r.bottom() - fm.descent();
            else if (it.align & Qt::AlignVCenter)
                y = r.top() + (r.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
            p.drawText(QPointF(x, y), text);
            break;
        }
        case Item::Image: {
            const QImage &img = image(it);
            if (img.isNull() || img.width() <= 0 || img.height() <= 0)
                break;
            const QRectF box = units(it.rect);
            // The smaller ratio keeps the whole picture in the box and its proportions intact: 600
            // x 200 in a box of 300 x 200 scales by 0.5 to 300 x 100, with 50 left above and
            // below.
            const double s = qMin(box.width() / img.width(), box.height() / img.height());
            const QSizeF size(img.width() * s, img.height() * s);
            const QRectF target(box.left() + (box.width() - size.width()) / 2,
                                box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
            p.drawImage(target, img);
            break;
        }
        case Item::Line: {
            // A width of 0 still draws, as Qt's thinnest line. For a box, 0 means no border.
            QPen ln(it.color, qMax(0.0, it.penWidth) * kUnitsPerMm);
            ln.setCapStyle(Qt::FlatCap);
            p.setPen(ln);
            pen = QColor();
            p.drawLine(QLineF(it.line.p1() * kUnitsPerMm, it.line.p2() * kUnitsPerMm));
            break;
        }
        case Item::Box: {
            if (it.penWidth > 0) {
                QPen bp(it.color, it.penWidth * kUnitsPerMm);
                bp.setJoinStyle(Qt::MiterJoin);
                p.setPen(bp);
            } else {
                p.setPen(Qt::NoPen);
            }
            pen = QColor();
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            p.drawRect(units(it.rect));
            p.setBrush(Qt::NoBrush);
            break;
        }
        }
    }
    p.restore();
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed run
// leaves an existing file as it was.
bool writePdf(const Document &doc, const QString &file, QString *error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Não foi possível escrever o ficheiro \"%1\": %2").arg(file, out.errorString());
        return false;
    }
    {
        // The inner block ends the painter and the writer before the commit, so that the PDF is
        // completely written by then.
        QPdfWriter w(&out);
        w.setResolution(1200);
        w.setPageLayout(doc.pageLayout());
        w.setTitle(doc.name);
        w.setCreator(QStringLiteral("ZRM"));
        QPainter p;
        if (!p.begin(&w)) {
            if (error)
                *error = QStringLiteral("Não foi possível escrever o ficheiro \"%1\".").arg(file);
            out.cancelWriting();
            return false;
        }
        PagePainter painter(doc);
        for (int i = 0; i < doc.pageCount(); ++i) {
            // begin() already opens the first page; a new one is needed only from the second on.
            if (i > 0)
                w.newPage();
            painter.paint(p, i);
        }
        p.end();
    }
    if (!out.commit()) {
        if (error)
            *error = QStringLiteral("Não foi possível escrever o ficheiro \"%1\": %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

// Page numbers in the range count from 1, both ends included, and are clipped to the document: 4
// to 9 of 5 pages prints 4 and 5. A range wholly outside prints nothing and still counts as
// success.
bool print(const Document &doc, QPrinter *printer, QString *error)
{
    if (doc.pageCount() == 0)
        return true;
    // Item positions already include the margins, so the origin must be the corner of the paper.
    printer->setFullPage(true);
    int from = 1, to = doc.pageCount();
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = qMax(1, printer->fromPage());
        to = qMin(doc.pageCount(), printer->toPage() > 0 ? printer->toPage() : doc.pageCount());
    }
    if (from > to)
        return true;
    QPainter p;
    if (!p.begin(printer)) {
        if (error)
            *error = QStringLiteral("Não foi possível imprimir.");
        return false;
    }
    PagePainter painter(doc);
    for (int i = from - 1; i < to; ++i) {
        if (i > from - 1)
            printer->newPage();
        painter.paint(p, i);
    }
    p.end();
    return true;
}

QImage renderPage(const Document &doc, int page, int dpi)
{
    const QSize px(qMax(1, qRound(doc.size.width() / 25.4 * dpi)), qMax(1, qRound(doc.size.height() / 25.4 * dpi)));
    QImage img(px, QImage::Format_RGB32);
    // Must be set before painting, because paint() takes its scale from the image's resolution. At
    // 96 dpi a width of 210 mm gives 794 pixels.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    // A page index out of range draws nothing, which leaves a white image.
    PagePainter(doc).paint(p, page);
    p.end();
    return img;
}

} // namespace zrm::reports
