#pragma once
// Draws laid-out pages on any paint device whose origin is the paper's top
// left corner: a QPdfWriter or QPrinter with zero margins in full-page mode
// (their origin is otherwise inside the margins), a QImage.
//
//   QString error;
//   zrm::reports::writePdf(*doc, "/tmp/lassoci.pdf", &error);
//   QImage first = zrm::reports::renderPage(*doc, 0, 96);
//
// Pictures keep their own aspect ratio, centred in their box; a picture that
// cannot be read draws nothing and says nothing. A text that does not fit its
// box is cut at the box's right edge (stretched texts wrap instead).
#include "reports/document.h"

#include <QHash>
#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

namespace zrm::reports {

class PagePainter {
public:
    explicit PagePainter(const Document &doc) : doc_(doc) {}
    // Draws one page; the painter must be active on the device.
    void paint(QPainter &p, int page);

private:
    const QImage &image(const Item &item);
    const Document &doc_;
    QHash<QString, QImage> images_;
    QHash<QByteArray, QImage> pictures_;
};

// Writes every page to a PDF file (written whole or not at all).
bool writePdf(const Document &doc, const QString &file, QString *error = nullptr);
// Prints on printer (its page range is obeyed; full-page mode is set).
bool print(const Document &doc, QPrinter *printer, QString *error = nullptr);
// One page as a picture at dpi dots per inch, on white.
QImage renderPage(const Document &doc, int page, int dpi = 96);

// The file a picture name stands for (Windows-style and relative names
// mapped, case ignored); "" when no file has that name.
QString pictureFile(const QString &name);

} // namespace zrm::reports
