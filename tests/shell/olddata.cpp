/*
 * Puts a data folder back into an older shape, so that tests can start from tables lacking
 * columns, tags or whole files. Lasting tables are rebuilt inside the main database with their
 * rows kept, while bklcp is made anew, empty, together with its template copy under bk. Both ways
 * start from the catalog's present definition and take columns out of it. The remaining functions
 * add old movements or read back which columns and tags exist. Most of them open a Db of their own
 * for the length of the call, and failures come back as false with a text.
 */
#include "olddata.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/schema.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

using namespace zrm;

namespace olddata {

namespace {

// The catalog's definition without some columns and without the tags over them.
catalog::TableDef without(const QString &table, const QStringList &cols)
{
    // Works on a copy, so the catalog itself stays whole. The table must be one the catalog knows,
    // as the result of find is dereferenced directly.
    catalog::TableDef def = *catalog::find(table);
    def.columns.erase(std::remove_if(def.columns.begin(), def.columns.end(),
                                     [&](const catalog::Column &c) { return cols.contains(c.name); }),
                      def.columns.end());
    def.tags.erase(std::remove_if(def.tags.begin(), def.tags.end(),
                                  [&](const catalog::Tag &t) {
                                      // The name is looked for anywhere in the tag's key, so a
                                      // longer name containing it matches too: dropping "doc" also
                                      // takes out a tag over "doc_pag".
                                      for (const QString &c : cols)
                                          if (t.key.sql.contains(QLatin1Char('"') + c + QLatin1Char('"'))
                                              || t.key.sql.contains(c))
                                              return true;
                                      return false;
                                  }),
                   def.tags.end());
    return def;
}

// Always gives false, so callers can write "return fail(...)" or "ok || fail(...)". A null error
// is allowed and just loses the text.
bool fail(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

// Rebuilds a lasting table with fewer columns, keeping the rows' common columns.
bool rebuild(const QString &dataDir, const QString &table, const QStringList &drop, QString *error)
{
    Db db(dataDir);
    const catalog::TableDef def = without(table, drop);
    QStringList keep;
    for (const catalog::Column &c : def.columns)
        keep << QLatin1Char('"') + c.name + QLatin1Char('"');
    // Added by hand to the copied columns, so that rows marked as deleted stay marked.
    keep << QStringLiteral("_deleted");
    bool ok = true;
    // CREATE TABLE AS does not carry over the rowids, so they are saved in a column of their own,
    // r.
    db.exec(QStringLiteral("CREATE TABLE main.old_rows AS SELECT rowid AS r, %1 FROM main.%2").arg(keep.join(u','), table), {}, &ok);
    // The table is dropped only after the copy succeeded; otherwise its rows would be lost.
    if (ok)
        db.exec(QStringLiteral("DROP TABLE main.%1").arg(table), {}, &ok);
    if (!ok)
        return fail(error, db.lastError());
    QString why;
    if (!schema::createTable(db, def, &why))
        return fail(error, why);
    // Rows go back under their former rowids: 1 and 3 stay 1 and 3, even where a gap was left
    // between them.
    db.exec(QStringLiteral("INSERT INTO main.%1 (rowid, %2) SELECT r, %2 FROM main.old_rows ORDER BY r")
                .arg(table, keep.join(u',')),
            {}, &ok);
    if (ok)
        db.exec(QStringLiteral("DROP TABLE main.old_rows"), {}, &ok);
    return ok || fail(error, db.lastError());
}

// Reads the column names over a separate connection with a unique name, so it does not meet other
// open ones. An unknown table gives an empty list.
QStringList fileColumns(const QString &file, const QString &table)
{
    QStringList out;
    const QString conn = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
            while (q.next())
                out << q.value(1).toString().toLower();
        }
        db.close();
    }
    // Qt wants no database or query object left on a connection when it is removed; the inner
    // block has ended both by now.
    QSqlDatabase::removeDatabase(conn);
    return out;
}

} // namespace

bool oldBklcp(const QString &dataDir, bool keepAnilhas, QString *error)
{
    QStringList drop = {QStringLiteral("modelo22"), QStringLiteral("totmod")};
    if (!keepAnilhas)
        drop << QStringLiteral("anilha1") << QStringLiteral("anilha2");
    const catalog::TableDef def = without(QStringLiteral("bklcp"), drop);
    // Both files go first: the table is then created afresh, and QFile::copy refuses to overwrite
    // an existing target.
    QFile::remove(dataDir + QStringLiteral("/bklcp.db"));
    QFile::remove(dataDir + QStringLiteral("/bk/bklcp.db"));
    {
        Db db(dataDir);
        QString why;
        if (!schema::createTable(db, def, &why))
            return fail(error, why);
        // The scratch files are released and the Db closed at the end of this block, before the
        // file is copied.
        db.detachScratch();
    }
    if (!QFile::copy(dataDir + QStringLiteral("/bklcp.db"), dataDir + QStringLiteral("/bk/bklcp.db")))
        return fail(error, QStringLiteral("copy of bklcp's template"));
    return true;
}

bool oldCpSocio(const QString &dataDir, QString *error)
{
    return rebuild(dataDir, QStringLiteral("cp_socio"), {QStringLiteral("vpago"), QStringLiteral("doc")}, error);
}

bool oldCusPro(const QString &dataDir, QString *error)
{
    return rebuild(dataDir, QStringLiteral("cus_pro"), {QStringLiteral("modelo22")}, error);
}

bool dropCpPag(const QString &dataDir, QString *error)
{
    Db db(dataDir);
    bool ok = true;
    db.exec(QStringLiteral("DROP TABLE IF EXISTS main.cp_pag"), {}, &ok);
    return ok || fail(error, db.lastError());
}

// A file that was already missing counts as success. The result depends on the working file alone,
// not on the template under bk.
bool dropBkpag(const QString &dataDir, QString *)
{
    QFile::remove(dataDir + QStringLiteral("/bkpag.db"));
    QFile::remove(dataDir + QStringLiteral("/bk/bkpag.db"));
    return !QFile::exists(dataDir + QStringLiteral("/bkpag.db"));
}

bool addOldMovements(const QString &dataDir, const QList<OldMovement> &rows, QString *error)
{
    Db db(dataDir);
    for (const OldMovement &m : rows) {
        bool ok = true;
        // The columns vpago and doc are not named, so the insert also works after oldCpSocio has
        // removed them.
        db.exec(QStringLiteral("INSERT INTO main.cp_socio (socio, data, codigo, tipo, nome_cp, quant, preco_un, total, "
                               "doc_pag, data_pag, pago, _deleted) VALUES (?, ?, ?, 'P', ?, 100, ?, ?, ?, ?, ?, ?)"),
                {m.socio, m.data, m.codigo, m.nome_cp.leftJustified(30, u' ', true), m.totalCents, m.totalCents,
                 m.doc_pag, m.data_pag, m.doc_pag > 0 ? QStringLiteral("S") : QStringLiteral("N"), m.deleted ? 1 : 0},
                &ok);
        if (!ok)
            return fail(error, db.lastError());
    }
    return true;
}

QStringList columns(const QString &dataDir, const QString &table)
{
    // A scratch table has a file of its own name; the lasting ones share tlw.db.
    const QString file = catalog::isScratch(table) ? QStringLiteral("%1/%2.db").arg(dataDir, table)
                                                   : dataDir + QStringLiteral("/tlw.db");
    return fileColumns(file, table);
}

QStringList templateColumns(const QString &dataDir, const QString &table)
{
    return fileColumns(QStringLiteral("%1/bk/%2.db").arg(dataDir, table), table);
}

bool hasTag(const QString &dataDir, const QString &table, const QString &tag)
{
    Db db(dataDir);
    // The answer is taken before detachScratch, while the table's file is still attached.
    const bool has = schema::hasTag(db, table, tag);
    db.detachScratch();
    return has;
}

} // namespace olddata
