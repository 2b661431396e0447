/*
 * Selects items from a page by scanning its whole list in order and returning copies, an empty
 * list when nothing matches, and turns a document's paper fields into a Qt page layout.
 */
#include "reports/document.h"

namespace zrm::reports {

QStringList Page::texts() const
{
    QStringList out;
    for (const Item &i : items)
        if (i.kind == Item::Text)
            out << i.text;
    return out;
}

// The match is exact and case-sensitive: "Detail" finds no "detail" item.
QList<Item> Page::ofBand(const QString &band) const
{
    QList<Item> out;
    for (const Item &i : items)
        if (i.band == band)
            out << i;
    return out;
}

QList<Item> Page::named(const QString &name) const
{
    QList<Item> out;
    for (const Item &i : items)
        if (i.name == name)
            out << i;
    return out;
}

QList<Item> Page::ofKind(Item::Kind kind) const
{
    QList<Item> out;
    for (const Item &i : items)
        if (i.kind == kind)
            out << i;
    return out;
}

QPageLayout Document::pageLayout() const
{
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace zrm::reports
