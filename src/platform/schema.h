#pragma once
// Schema operations for the start-up upgrades and the rebuild. Each takes the
// connection it works on; run them inside a zrm::Transaction where several must
// land together (pack and vacuum cannot run inside one).
//
//   if (!zrm::schema::hasColumn(db, "cp_socio", "vpago")) {
//       zrm::Transaction tx(db);
//       schema::addColumn(db, "cp_socio", *catalog::find("cp_socio")->column("vpago"));
//       ...
//       tx.commit();
//   }
#include "platform/catalog.h"
#include <QList>
#include <QString>

namespace zrm {
class Db;
}

namespace zrm::schema {

bool tableExists(Db &db, const QString &table);
// The stored columns of a table (without the hidden flag), from its declared types.
QList<catalog::Column> columns(Db &db, const QString &table);
bool hasColumn(Db &db, const QString &table, const QString &column);
// Adds a column; rows that exist get its blank (spaces, 0, empty date, false).
bool addColumn(Db &db, const QString &table, const catalog::Column &column, QString *error = nullptr);

// Creates a table with the catalog's columns and tags, under def.name or under
// asName (a copy of the structure, e.g. a zone's own movement table). A scratch
// name makes (or reuses) its file data/<name>.db. Fails when it already exists.
bool createTable(Db &db, const catalog::TableDef &def, QString *error = nullptr,
                 const QString &asName = {});
// Creates the catalog's table when it is missing (true when it exists afterwards).
bool ensureTable(Db &db, const QString &table, QString *error = nullptr);

// Builds (or rebuilds) a tag's index; the tag of the catalog by name, or given.
bool buildTag(Db &db, const QString &table, const QString &tag, QString *error = nullptr);
bool buildTag(Db &db, const QString &table, const catalog::Tag &tag, QString *error = nullptr);
bool hasTag(Db &db, const QString &table, const QString &tag);

// Removes the deleted rows (storage order of the rest unchanged) and compacts the file.
bool pack(Db &db, const QString &table, QString *error = nullptr);
// Compacts the file that holds the table (tlw.db, or the scratch file).
bool vacuum(Db &db, const QString &table, QString *error = nullptr);

} // namespace zrm::schema
