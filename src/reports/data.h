#pragma once
// The rows a report is printed over, as the printing form hands them over.
//
//   zrm::reports::Data d;
//   for (t.first(); !t.eof(); t.next()) d.rows << t.record();        // or rowsOf(t)
//   d.lookup = [&](const QString &relation, const Row &r) -> Row {  // related rows
//       if (relation == "colect" && colect.seek(keys::chave_clube(r["associacao"].toLongLong(),
//                                                                  r["colectivid"].toString())))
//           return colect.record();
//       return {};
//   };
//
// A template reads a column of the current row by its name (`nome`), and a
// column of a related row as `relation.column` (`colect.nome`): first a key
// "colect.nome" of the row itself (a form may join the columns in), else the
// form's lookup, asked once per row and relation. A missing related row reads
// blank. Column names are matched without regard to case.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace zrm {
class Table;
}

namespace zrm::reports {

using Row = QHash<QString, QVariant>;
using Lookup = std::function<Row(const QString &relation, const Row &row)>;

struct Data {
    QList<Row> rows;
    Lookup lookup;

    Data() = default;
    Data(QList<Row> r, Lookup l = {}) : rows(std::move(r)), lookup(std::move(l)) {}
};

// Every row of t from its first in its present order and filter (the cursor
// ends at eof()).
QList<Row> rowsOf(Table &t);

} // namespace zrm::reports
