/*
 * Reads a listing with a single SQL statement built from the catalog and turns each result row
 * into a reports::Row. The catalog supplies the sort expression and the column types, and the club
 * and category names are joined in on request. Values are fetched by position, so the select list
 * and the reading loop must stay in the same order. An empty result may mean no rows or a failure,
 * and only the error text tells them apart.
 */
#include "forms/members/listing_rows.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace zrm::memprint {

namespace {

namespace K = keys::sql;

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The first row of each key of a look-up table: its name under `as`.
QString firstNames(Db &db, const QString &table, const QString &as)
{
    // The table must be in the catalog and have a tag of its own name; neither is tested here.
    const catalog::Tag *tag = catalog::find(table)->tag(table);
    // In SQLite, plain columns beside a single min() come from the row holding the minimum. That
    // makes "nome" the name in the lowest live row of each key, and the grouping keeps the join
    // from repeating members.
    return QStringLiteral("(SELECT %1 AS \"_k\", \"nome\" AS %2, min(rowid) FROM %3 WHERE \"_deleted\" = 0 GROUP BY 1)")
        .arg(tag->key.sql, quoted(as), db.ref(table));
}

bool fail(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

} // namespace

QList<reports::Row> listingRows(Db &db, const Listing &l, QString *error)
{
    QList<reports::Row> rows;
    const catalog::TableDef *def = catalog::find(l.table);
    const catalog::Tag *tag = def ? def->tag(l.order) : nullptr;
    const QList<catalog::Column> cols = schema::columns(db, l.table);
    if (!tag || cols.isEmpty()) {
        fail(error, QStringLiteral("A tabela %1 não pode ser lida na ordem %2.").arg(l.table, l.order));
        return rows;
    }
    QStringList sel;
    // The table's own columns come first, and the joined names follow in the order they are added
    // to related.
    for (const catalog::Column &c : cols)
        sel << QStringLiteral("t.") + quoted(c.name);
    QString joins;
    QList<catalog::Column> related;
    QStringList relatedNames;
    if (l.club) {
        sel << QStringLiteral("cl.\"_club\"");
        joins += QStringLiteral(" LEFT JOIN %1 AS cl ON cl.\"_k\" = %2")
                     .arg(firstNames(db, QStringLiteral("colect"), QStringLiteral("_club")),
                          K::chave_clube(QStringLiteral("associacao"), QStringLiteral("colectivid")).sql);
        related << *catalog::find("colect")->column(QStringLiteral("nome"));
        relatedNames << QStringLiteral("colect.nome");
    }
    if (l.category) {
        sel << QStringLiteral("cg.\"_categ\"");
        joins += QStringLiteral(" LEFT JOIN %1 AS cg ON cg.\"_k\" = %2")
                     .arg(firstNames(db, QStringLiteral("categ"), QStringLiteral("_categ")),
                          K::str(QStringLiteral("categ"), 3).sql);
        related << *catalog::find("categ")->column(QStringLiteral("nome"));
        relatedNames << QStringLiteral("categ.nome");
    }
    // The parentheses keep an OR in the caller's condition from reaching past the test for deleted
    // rows.
    const QString where = l.where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(l.where);
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // The caller's condition sits in the inner query, where only the table's own columns are
    // visible. The row number settles ties in the order.
    const QString sql = QStringLiteral("SELECT %1 FROM (SELECT rowid AS \"_rid\", * FROM %2 WHERE \"_deleted\" = 0%3) AS t"
                                       "%4 ORDER BY %5, t.\"_rid\"")
                            .arg(sel.join(QLatin1String(", ")), db.ref(l.table), where, joins, tag->key.sql);
    // The comma expression records the error and then returns the still empty list.
    if (!q.prepare(sql))
        return fail(error, errorText(q.lastError(), l.table)), rows;
    for (int i = 0; i < l.binds.size(); ++i)
        q.bindValue(i, l.binds[i]);
    if (!q.exec())
        return fail(error, errorText(q.lastError(), l.table)), rows;
    while (q.next()) {
        reports::Row r;
        r.reserve(cols.size() + related.size());
        for (int i = 0; i < cols.size(); ++i)
            r.insert(cols[i].name, catalog::fromStorage(cols[i], q.value(i)));
        // No related row: no key, so the row reads as the form's look-up gives it.
        for (int i = 0; i < related.size(); ++i)
            if (const QVariant v = q.value(cols.size() + i); !v.isNull())
                r.insert(relatedNames[i], catalog::fromStorage(related[i], v));
        rows << r;
    }
    // next() also returns false on an error, so this test separates a broken read from the end of
    // the data. Rows read so far are dropped rather than passed off as a full listing.
    if (q.lastError().isValid())
        return fail(error, errorText(q.lastError(), l.table)), QList<reports::Row>();
    return rows;
}

} // namespace zrm::memprint
