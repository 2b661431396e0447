/*
 * Copies a table's records into memory by walking its cursor through them.
 */
#include "reports/data.h"

#include "platform/table.h"

namespace zrm::reports {

QList<Row> rowsOf(Table &t)
{
    QList<Row> rows;
    for (t.first(); !t.eof(); t.next())
        rows << t.record();
    return rows;
}

} // namespace zrm::reports
