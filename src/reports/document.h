#pragma once
// A laid-out report: pages of plain positioned items, which the painter draws
// on the preview, the printer, a PDF or an image, and which tests read.
// Positions are millimetres from the paper's top left corner.
#include "reports/template.h"

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace zrm::reports {

struct Item {
    enum Kind { Text, Image, Line, Box } kind = Text;
    QRectF rect;                 // text, image, box
    QLineF line;                 // line
    QString text;                // text: as printed (formatted, trailing blanks removed)
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;           // a stretched text: wrapped inside rect
    QString image;               // image: the file name the template gave (MYUDFB's result)
    QByteArray imageData;        // image: or the picture itself (a picture column, e.g. bklogo's)
    double penWidth = 0.2;       // mm
    QColor color = Qt::black;
    QColor fill;                 // box: invalid for none
    QString band;                // "title", "pageheader", "groupheader:<group>", "detail", ...
    QString name;                // the element's name attribute
};

struct Page {
    QList<Item> items;

    QStringList texts() const;                       // every text item's text, in order
    QList<Item> ofBand(const QString &band) const;   // the items a band made
    QList<Item> named(const QString &name) const;    // the items of an element name
    QList<Item> ofKind(Item::Kind kind) const;
};

struct Document {
    QString name;                // the template's name
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF size;                 // paper in mm, as oriented
    QList<Page> pages;
    // Names the expressions read that no row, related row or parameter had
    // (they printed blank): a check for tests and template writers.
    QStringList unknownNames;

    int pageCount() const { return int(pages.size()); }
    QPageLayout pageLayout() const;  // zero margins
};

} // namespace zrm::reports
