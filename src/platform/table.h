#pragma once
// zrm::Table — a cursor over one table of a zrm::Db, the shape the forms are
// written in. Deleted rows are always hidden. Every write goes to the database
// at once (wrap a user action in a zrm::Transaction).
//
//   zrm::Table t(db, "tconcorr", "tconcorr");        // order by tag; "" = storage order
//   if (!t.isOpen()) { ... t.lastError() ... }
//   if (t.seek(keys::str(numero, 5))) name = t.text("nome");
//   for (t.first(); !t.eof(); t.next()) total += t.dec("quota");
//   t.seekPrefix(keys::str(socio, 5) + keys::str(ano, 4));   // first month of that year
//   t.append({{"socio", socio}, {"ano", ano}, {"mes", 1}, {"valor", quota}});
//   t.replace({{"doc_pag", doc}, {"data_pag", QDate::currentDate()}});
//   t.remove();                                       // soft delete
//   if (t.locate("codigo = ?", {codigo})) ...         // first such row, in the current order
//   bool used = t.exists("codigo = ? AND socio = ?", {c, s});   // cursor does not move
//
// Position rules: first()/last() on an empty table give eof() and bof().
// next() past the last row gives eof() (no current row; every column reads blank).
// prev() before the first row gives bof() and stays on the first row. A failed
// seek() leaves eof(), unless soft: then the nearest row with a key >= the key
// sought (or eof() when none). recno() is the row's rowid (its storage position).
// Column reads by name are case-insensitive; reading a column the table does not
// have returns a blank QVariant — test hasColumn() first where it may be missing.
// A `where` text is the programmer's SQL over the table's columns (quote names:
// "socio" = ?); values always go as bound `?` parameters.
// Speed: moves and seeks through a tag use its index (well under a millisecond);
// exists()/locate()/count() with a plain column condition scan the table — on the
// big tables (cp_socio, cp_pag, quotas) look a member up through the tag instead
// (seekPrefix(keys::str(socio, 5))). The highest document number is last() on a
// tag over it (cp_socio's `cp_socdoc`, cp_pag's `cp_pagdoc`).
#include "platform/catalog.h"
#include "platform/decimal.h"
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

namespace zrm {

class Db;

class Table {
public:
    using Values = QList<std::pair<QString, QVariant>>;

    Table(Db &db, const QString &table, const QString &order = {});
    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    bool isOpen() const { return open_; }
    QString name() const { return name_; }
    QString lastError() const { return error_; }
    Db &db() const { return db_; }

    // The stored columns (in order, without the hidden flag).
    const QList<catalog::Column> &columns() const { return cols_; }
    bool hasColumn(const QString &column) const;
    const catalog::Column *column(const QString &column) const;

    // Order by a tag of the catalog (any case), or "" for storage order. The
    // current row stays current. False when the table has no such tag.
    bool setOrder(const QString &tag);
    QString order() const { return order_; }
    // An extra condition every move and count obeys ("" removes it).
    void setFilter(const QString &where, const QVariantList &binds = {});

    bool first();
    bool last();
    bool next();                 // skip 1
    bool prev();                 // skip -1
    bool skip(int n);
    bool goTo(qint64 recno);     // a row that exists and is not deleted; eof() otherwise
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    qint64 recno() const { return eof_ ? 0 : rowid_; }
    bool found() const { return found_; }   // result of the last seek/locate

    // Exact seek on the tag's key (a shorter key is padded with spaces to the key's width).
    bool seek(const QString &key, bool soft = false);
    // The first row whose key begins with prefix.
    bool seekPrefix(const QString &prefix, bool soft = false);
    // The current row's key under the current tag ("" without a tag).
    QString key() const;

    // Moves to the first row in the current order with `where` true.
    bool locate(const QString &where, const QVariantList &binds = {});
    // Whether a row not deleted (and within the filter) has `where` true; no move.
    bool exists(const QString &where, const QVariantList &binds = {}) const;
    qint64 count() const;        // rows not deleted (within the filter)

    // Reads of the current row (blank at eof()).
    QVariant value(const QString &column) const;   // as catalog::fromStorage gives it
    QString str(const QString &column) const;      // text as stored (C padded); numbers as text
    QString text(const QString &column) const;     // str() without trailing spaces
    qint64 num(const QString &column) const;       // N(n), L; N(n,d) truncated
    Decimal dec(const QString &column) const;      // N(n,d) at d decimals; N(n) at 0
    QDate date(const QString &column) const;       // null for the empty date
    bool logical(const QString &column) const;
    QByteArray blob(const QString &column) const;
    // Every column of the current row by name (for a form's buffer).
    QHash<QString, QVariant> record() const;

    // Writes on the current row (false at eof() or on a bad value / unknown column).
    bool set(const QString &column, const QVariant &value);
    bool replace(const Values &values);            // many columns, one UPDATE
    bool appendBlank();                            // a blank row, made current
    bool append(const Values &values);             // blank row with these values, made current
    bool remove();                                 // soft delete; the row stays current until a move
    bool recall();                                 // undelete the current row
    // Re-reads the current row (after another cursor or SQL wrote to it).
    bool refresh();

    // The rows of a catalog table whose key under `tag` begins with `prefix`,
    // as a condition the tag's index serves, for a list's own query over one
    // member's rows: "(key) >= ? AND (key) < ?" and its two binds. An empty
    // condition when the catalog has no such tag.
    struct KeyRange {
        QString where;
        QVariantList binds;
    };
    static KeyRange prefixRange(const QString &table, const QString &tag, const QString &prefix);

private:
    bool fetchOne(const QString &sqlTail, const QVariantList &binds);
    bool fetchFirst(const QString &sqlTail, const QVariantList &binds,
                    const std::function<bool(qint64, const QString &)> &accept);
    bool loadRow(QSqlQuery &q);
    void clearRow(bool eof);
    int colIndex(const QString &column) const;
    QString whereBase() const;
    QVariantList baseBinds() const;
    QString orderAsc() const;
    QString orderDesc() const;
    bool fail(const QString &m) const;

    Db &db_;
    QString name_;
    QString ref_;
    bool open_ = false;
    bool pinned_ = false;
    mutable QString error_;
    QList<catalog::Column> cols_;
    QHash<QString, int> index_;
    QString order_;
    QString keySql_;
    int keyWidth_ = 0;
    QString filter_;
    QVariantList filterBinds_;
    QString selectList_;

    QHash<QString, std::shared_ptr<QSqlQuery>> cache_;

    qint64 rowid_ = 0;
    QString key_;
    QList<QVariant> row_;          // stored values of the current row
    bool eof_ = true;
    bool bof_ = true;
    bool found_ = false;
};

} // namespace zrm
