#pragma once
// The data model, declared once: every table with its columns and tags.
// The data folder, the scratch templates, the upgrades and the tests are made
// from it.
//
//   const catalog::TableDef *t = catalog::find("tconcorr");
//   const catalog::Column *c = t->column("quota");        // N(8,2)
//   catalog::isScratch("bklcp")                           // true: its own file data/bklcp.db
//
// Storage (SQLite): C(n) text padded to n; N(n) integer; N(n,d) integer count of
// 10^-d; D 'YYYY-MM-DD' or '' (empty date); L 0/1; M text; G blob. Every column is
// NOT NULL with the blank default. Each stored table also has the hidden column
// `_deleted` (0/1, soft deletion). The declared SQL type records kind and width
// (CHAR(n), INTEGER(n), INTEGER(n,d), DATETEXT, BOOLINT, MEMOTEXT, PICTUREBLOB),
// so a stored table describes itself even when it predates the catalog.
#include "platform/keys.h"
#include <QList>
#include <QString>
#include <QVariant>

namespace zrm::catalog {

enum class Kind { C, N, D, L, M, G };

struct Column {
    QString name;
    Kind kind = Kind::C;
    int width = 0;      // C: characters; N: digits (entry width); others: 0
    int decimals = 0;   // N(n,d) only

    QString sqlType() const;            // "CHAR(40)", "INTEGER(8,2)", ...
    QString sqlDefault() const;         // "'   '", "0", "''", "X''"
    QVariant blank() const;             // the value a blank row holds, as read (see toRead)
    // Parses a declared type back ("CHAR(40)" -> C, 40). Unknown types read as M.
    static Column fromSql(const QString &name, const QString &declaredType);
};

struct Tag {
    QString name;       // matched without regard to case ("BKpag" == "bkpag")
    keys::sql::Expr key;
    QString indexName(const QString &table) const;   // "<table>__<tag>"
};

struct TableDef {
    QString name;       // lower case
    QList<Column> columns;
    QList<Tag> tags;

    bool scratch() const { return name.startsWith(QLatin1String("bk")); }
    const Column *column(const QString &name) const;  // nullptr when absent
    const Tag *tag(const QString &name) const;        // nullptr when absent
};

// Every table of the system (lasting ones and scratch ones).
const QList<TableDef> &tables();
// The table named so (any case), or nullptr.
const TableDef *find(const QString &name);
// A scratch table: its name begins with "bk" (any case).
bool isScratch(const QString &name);
// A name safe to put into SQL and file names: [a-z_][a-z0-9_]* up to 40, any case.
bool validName(const QString &name);

// Value conversions between C++ and storage, by column:
//  C: QString padded/cut to width; N(n): qint64; N(n,d): units of zrm::Decimal
//  (accepts Decimal, integers, or a C-locale QString); D: QDate (null = empty),
//  or "YYYY-MM-DD"/"" text; L: bool; M: QString; G: QByteArray.
// toStorage returns an invalid QVariant (and sets *error) when the value does not fit the kind.
QVariant toStorage(const Column &c, const QVariant &value, QString *error = nullptr);
// From the stored value to the C++ value: C/M QString (C padded), N(n) qint64,
// N(n,d) zrm::Decimal, D QDate (null when empty), L bool, G QByteArray.
QVariant fromStorage(const Column &c, const QVariant &stored);

} // namespace zrm::catalog
