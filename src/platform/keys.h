#pragma once
// The key builders, each written once, in two forms that always agree:
//  - C++ functions that build the key of a value (for seek(), comparisons);
//  - keys::sql builders that give the same key as a deterministic SQL
//    expression over columns, for the catalog's tag expressions (and indexes).
//
//   t.seek(keys::str(numero, 5));                          // tag on str(numero,5)
//   t.seekPrefix(keys::str(socio, 5) + keys::str(ano, 4));  // every month of a year
//   Tag{"cp_pag", sql::str("socio", 5) + sql::dtos("data_s")}
//
// Rules shared by both forms:
//  - str(n, w): n right-aligned in w characters; a number too wide for w gives
//    w asterisks (as the old STR did), so it never collides with a real key.
//  - dtos(d): YYYYMMDD; the empty date gives 8 spaces (sorts before every date).
//  - text columns are stored padded to their width; keys over them use the
//    padded text (pad() pads or cuts to the width).
#include <QDate>
#include <QString>

namespace zrm::keys {

QString pad(const QString &text, int width);            // pads with spaces / cuts to width
QString str(qint64 n, int width);                       // "   12"; "*****" when too wide
QString dtos(const QDate &date);                        // "20240131"; null date -> 8 spaces
// Association right-aligned in 2, then the club code padded to 3: " 5ABC".
QString chave_clube(qint64 associacao, const QString &club);
// Ring "1234567/24": the year (characters 9-10) then the number (1-7): "241234567".
QString chave_anilha(const QString &ring);
// Year right-aligned in 4, then the race number right-aligned in 3: "2024  7".
QString chave_concurso(qint64 ano, qint64 numero);
// chave_clube followed by the member number right-aligned in 5.
QString chave_concorrente(qint64 associacao, const QString &club, qint64 numero);

namespace sql {

// A key expression in SQL and the width of the key it yields.
struct Expr {
    QString sql;
    int width = 0;
    Expr operator+(const Expr &o) const { return {sql + " || " + o.sql, width + o.width}; }
};

// Column names must be plain identifiers (checked; a bad one throws std::invalid_argument,
// since these are written by the programmer).
Expr col(const QString &textColumn, int width);        // a C(width) column as stored (padded)
Expr upper(const QString &textColumn, int width);       // upper case of a C column (ASCII letters)
Expr name(const QString &textColumn, int width);        // a C column in the order of names (zrm::compareNames)
Expr str(const QString &numColumn, int width);
Expr dtos(const QString &dateColumn);
Expr chave_clube(const QString &assocColumn, const QString &clubColumn);
Expr chave_anilha(const QString &ringColumn);
Expr chave_concurso(const QString &anoColumn, const QString &numeroColumn);
Expr chave_concorrente(const QString &assocColumn, const QString &clubColumn,
                       const QString &numeroColumn);

} // namespace sql
} // namespace zrm::keys
