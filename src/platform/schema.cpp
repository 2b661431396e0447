/*
 * Reads and changes the structure of SQLite tables, with the catalog's definitions as the model.
 * Identifiers cannot be bound as parameters, so they are put into the SQL text in quotes, and
 * checkName() comes before the statements that create or alter something. A scratch table lives in
 * an attached database that bears its own name, while the others live in "main"; schemaOf() makes
 * that choice. Statements that change something go through run(), and failures return false with
 * the text in *error.
 */
#include "platform/schema.h"
#include "platform/db.h"
#include "platform/db_access.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace zrm::schema {

namespace {

// A quote inside ident is not doubled, so the name must have been checked before it gets here.
QString quoted(const QString &ident) { return QLatin1Char('"') + ident + QLatin1Char('"'); }

// The result is already quoted and goes straight before the dot: "main" for an ordinary table, the
// lower-case table name for a scratch one.
QString schemaOf(const QString &table)
{
    return catalog::isScratch(table) ? quoted(table.toLower()) : QStringLiteral("\"main\"");
}

bool fail(Db &db, QString *error, const QString &m)
{
    DbAccess::fail(db, m);
    if (error)
        *error = m;
    return false;
}

bool run(Db &db, const QString &sql, const QVariantList &binds, QString *error)
{
    bool ok = false;
    QSqlQuery q = db.exec(sql, binds, &ok);
    // Ends the statement at once; one left open could keep a lock that blocks the next change of
    // structure.
    q.finish();
    if (!ok && error)
        *error = db.lastError();
    return ok;
}

bool checkName(Db &db, const QString &name, QString *error)
{
    if (!catalog::validName(name))
        return fail(db, error, QStringLiteral("Nome inválido: %1").arg(name));
    return true;
}

} // namespace

bool tableExists(Db &db, const QString &table) { return db.exists(table); }

// An invalid name or a table that cannot be opened gives an empty list, the same as no columns, so
// hasColumn() answers false for it.
QList<catalog::Column> columns(Db &db, const QString &table)
{
    QList<catalog::Column> cols;
    if (!catalog::validName(table) || !db.use(table))
        return cols;
    const QString name = table.toLower();
    bool ok = false;
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schemaOf(name), quoted(name)), {}, &ok);
    while (ok && q.next()) {
        // In a table_info row, field 1 is the column's name and field 2 its declared type.
        const QString col = q.value(1).toString();
        if (col == QLatin1String("_deleted"))
            continue;
        cols << catalog::Column::fromSql(col, q.value(2).toString());
    }
    q.finish();
    return cols;
}

bool hasColumn(Db &db, const QString &table, const QString &column)
{
    for (const catalog::Column &c : columns(db, table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool addColumn(Db &db, const QString &table, const catalog::Column &column, QString *error)
{
    if (!checkName(db, table, error) || !checkName(db, column.name, error))
        return false;
    const QString ref = db.ref(table);
    if (ref.isEmpty())
        return fail(db, error, db.lastError());
    // The comparison ignores case, as SQLite does for column names, so "VPAGO" is refused when
    // "vpago" exists.
    if (hasColumn(db, table, column.name))
        return fail(db, error, QStringLiteral("A tabela %1 já tem a coluna %2.").arg(table, column.name));
    // SQLite accepts a new NOT NULL column only with a default that is not null; that default is
    // also what existing rows show.
    return run(db,
               QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 NOT NULL DEFAULT %4")
                   .arg(ref, quoted(column.name.toLower()), column.sqlType(), column.sqlDefault()),
               {}, error);
}

// Nothing is undone here: when a tag fails, the table and the earlier indexes remain unless the
// caller rolls back a transaction around the call.
bool createTable(Db &db, const catalog::TableDef &def, QString *error, const QString &asName)
{
    const QString name = (asName.isEmpty() ? def.name : asName).toLower();
    if (!checkName(db, name, error))
        return false;
    for (const catalog::Column &c : def.columns)
        if (!checkName(db, c.name, error))
            return false;
    // Must come before the CREATE below, which names the attached database as its schema.
    if (catalog::isScratch(name)) {
        // The scratch table's own file, made when missing.
        if (!DbAccess::attach(db, name, true))
            return fail(db, error, db.lastError());
    }
    if (db.exists(name))
        return fail(db, error, QStringLiteral("A tabela %1 já existe.").arg(name));
    QStringList cols;
    for (const catalog::Column &c : def.columns)
        cols << QStringLiteral("%1 %2 NOT NULL DEFAULT %3").arg(quoted(c.name), c.sqlType(), c.sqlDefault());
    // Not part of the catalog's definition: columns() hides it, 0 marks a live row, and pack()
    // removes the rows where it is not 0.
    cols << QStringLiteral("\"_deleted\" INTEGER NOT NULL DEFAULT 0");
    if (!run(db, QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(schemaOf(name), quoted(name), cols.join(QLatin1String(", "))),
             {}, error))
        return false;
    // Passes the tag itself and not its name, because a table made under asName need not be in the
    // catalog for the other overload to look up.
    for (const catalog::Tag &t : def.tags)
        if (!buildTag(db, name, t, error))
            return false;
    return true;
}

bool ensureTable(Db &db, const QString &table, QString *error)
{
    if (db.exists(table))
        return true;
    const catalog::TableDef *def = catalog::find(table);
    if (!def)
        return fail(db, error, QStringLiteral("Tabela desconhecida: %1").arg(table));
    return createTable(db, *def, error);
}

bool buildTag(Db &db, const QString &table, const QString &tag, QString *error)
{
    const catalog::TableDef *def = catalog::find(table);
    const catalog::Tag *t = def ? def->tag(tag) : nullptr;
    if (!t)
        return fail(db, error, QStringLiteral("A tabela %1 não tem a ordem %2 no catálogo.").arg(table, tag));
    return buildTag(db, table, *t, error);
}

bool buildTag(Db &db, const QString &table, const catalog::Tag &tag, QString *error)
{
    const QString name = table.toLower();
    if (!checkName(db, name, error) || !checkName(db, tag.name, error))
        return false;
    if (tag.key.sql.isEmpty())
        return true;   // storage order needs no index
    if (!db.use(name))
        return fail(db, error, db.lastError());
    const QString idx = quoted(tag.indexName(name));
    // Dropping first makes one call serve for both building and rebuilding. In SQLite the schema
    // stands before the index name, and the table after ON must be given without one.
    return run(db, QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(schemaOf(name), idx), {}, error) &&
           run(db, QStringLiteral("CREATE INDEX %1.%2 ON %3(%4)").arg(schemaOf(name), idx, quoted(name), tag.key.sql), {},
               error);
}

bool hasTag(Db &db, const QString &table, const QString &tag)
{
    if (!catalog::validName(table) || !catalog::validName(tag) || !db.use(table))
        return false;
    const QString name = table.toLower();
    // Has to give the same name as indexName() in buildTag(): table "cp_socio" with tag "Nome" is
    // looked up as "cp_socio__nome".
    const QString idx = name + QLatin1String("__") + tag.toLower();
    return db.scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'index' AND name = ?").arg(schemaOf(name)),
                     {idx})
        .isValid();
}

// Within a transaction, success means only that the flagged rows are deleted; the file keeps its
// size.
bool pack(Db &db, const QString &table, QString *error)
{
    const QString ref = db.ref(table);
    if (ref.isEmpty())
        return fail(db, error, db.lastError());
    if (!run(db, QStringLiteral("DELETE FROM %1 WHERE \"_deleted\" <> 0").arg(ref), {}, error))
        return false;
    // Compacting needs autocommit; inside a transaction the space is reused later.
    if (db.inTransaction())
        return true;
    return vacuum(db, table, error);
}

bool vacuum(Db &db, const QString &table, QString *error)
{
    if (!checkName(db, table, error) || !db.use(table))
        return fail(db, error, db.lastError());
    // SQLite refuses VACUUM inside a transaction; testing first gives the user a clear message.
    if (db.inTransaction())
        return fail(db, error, QStringLiteral("Não é possível compactar dentro de uma transacção."));
    // Works on a whole database, so for an ordinary table it rewrites everything in "main". The
    // tables made here have no INTEGER PRIMARY KEY, so SQLite may renumber their rowids; do not
    // keep a rowid across this call.
    return run(db, QStringLiteral("VACUUM %1").arg(schemaOf(table)), {}, error);
}

} // namespace zrm::schema
