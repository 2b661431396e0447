#pragma once
// The rows of a member-based listing read in one query, the names of each
// member's club and category joined in, instead of a cursor walk with a seek
// per row and relation:
//
//   memprint::Listing l{"tconcorr", "tconcora", "\"activo\" <> ?", {"N"}};
//   l.club = true;                      // "colect.nome" of each row
//   const auto rows = memprint::listingRows(db, l, &error);
//
// Each row is what Table::record() gives for it; a joined name is the first row
// of its key, as a seek finds it. A row whose club or category does not exist
// has no such key, and the template asks the form's look-up as before.
#include "reports/data.h"

#include <QString>
#include <QVariantList>

namespace zrm {
class Db;
}

namespace zrm::memprint {

struct Listing {
    QString table;          // a catalog table
    QString order;          // one of its tags: the rows come in its order, then by row number
    QString where;          // on the table's own columns; empty for every row
    QVariantList binds;
    bool club = false;      // "colect.nome" by associacao and colectivid
    bool category = false;  // "categ.nome" by categ
};

QList<reports::Row> listingRows(Db &db, const Listing &listing, QString *error = nullptr);

} // namespace zrm::memprint
