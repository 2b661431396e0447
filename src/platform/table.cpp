/*
 * Gives a cursor over one table: a current row held in memory, moved by single-row queries and
 * written back by rowid. Each move builds a WHERE and ORDER BY tail, and fetchFirst() runs it
 * through a cached statement and loads the row, its rowid and its key. The next move starts from
 * that rowid and key, so no result set stays open between calls. The order set by setOrder() and
 * the filter set by setFilter() shape the moves that follow. Without a current row the readers
 * return blanks and the writers refuse, except append(), which makes its own row.
 */
#include "platform/table.h"
#include "platform/db.h"
#include "platform/db_access.h"
#include "platform/keys.h"
#include "platform/schema.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

#include <functional>

namespace zrm {

namespace {

// Quotes an identifier for SQL without escaping quotes inside it, so it is meant for names already
// checked or taken from the table's own structure.
QString quoted(const QString &ident) { return QLatin1Char('"') + ident + QLatin1Char('"'); }

// The key expression of a tag for a table the catalog does not name (a zone's
// copy of a catalog table): read back from the index that carries it.
QString indexExpression(Db &db, const QString &table, const QString &tag)
{
    // sqlite_master exists once per attached file: a scratch table's index is listed in the schema
    // named after the table, the others in main.
    const QString schema = catalog::isScratch(table) ? quoted(table) : QStringLiteral("\"main\"");
    const QString sql = db.scalar(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'index' AND name = ?")
                                      .arg(schema),
                                  {table + QLatin1String("__") + tag.toLower()})
                            .toString();
    // SQLite keeps the text of the CREATE INDEX statement. From one ending in ON "x"(upper(nome))
    // the part between the opening bracket and the last character is taken, giving upper(nome).
    const QString on = QStringLiteral(" ON ") + quoted(table) + QLatin1Char('(');
    const int at = sql.indexOf(on);
    if (at < 0 || !sql.endsWith(QLatin1Char(')')))
        return {};
    const int from = at + int(on.size());
    return sql.mid(from, sql.size() - from - 1);
}

} // namespace

// Each check that fails stores its message and returns, leaving the table unopened. A table that
// opens stands on its first row in the order asked for.
Table::Table(Db &db, const QString &table, const QString &order) : db_(db), name_(table.toLower())
{
    if (!catalog::validName(name_)) {
        fail(QStringLiteral("Nome de tabela inválido: %1").arg(table));
        return;
    }
    // Tested before use(), because SQLite creates a missing database file when it attaches one.
    if (catalog::isScratch(name_) && !QFileInfo::exists(db_.scratchFile(name_))) {
        fail(QStringLiteral("Não existe a tabela %1.").arg(name_));
        return;
    }
    if (!db_.use(name_)) {
        fail(db_.lastError());
        return;
    }
    if (!db_.exists(name_)) {
        fail(QStringLiteral("Não existe a tabela %1.").arg(name_));
        return;
    }
    ref_ = db_.ref(name_);
    // The pin lasts as long as this object. pinned_ records that it was taken, so the destructor
    // does not release one after a constructor that stopped earlier.
    if (catalog::isScratch(name_)) {
        db_.pin(name_);
        pinned_ = true;
    }
    cols_ = schema::columns(db_, name_);
    if (cols_.isEmpty()) {
        fail(QStringLiteral("Não foi possível ler a estrutura da tabela %1.").arg(name_));
        return;
    }
    // rowid must stay first: loadRow() reads by position, and fetchFirst() cuts exactly this
    // prefix off to put the key after it.
    QStringList list{QStringLiteral("rowid")};
    for (int i = 0; i < cols_.size(); ++i) {
        index_.insert(cols_[i].name, i);
        list << quoted(cols_[i].name);
    }
    selectList_ = list.join(QLatin1String(", "));
    // Set before setOrder(), which may re-read the current row, and before first(), since
    // fetchFirst() refuses a table that is not open. An unknown order closes it again.
    open_ = true;
    if (!order.isEmpty() && !setOrder(order))
        open_ = false;
    else
        first();
}

Table::~Table()
{
    if (pinned_)
        db_.unpin(name_);
}

bool Table::fail(const QString &m) const
{
    error_ = m;
    return false;
}

int Table::colIndex(const QString &column) const
{
    // The name is tried as given first, so a lower-cased copy is made only when that misses.
    auto it = index_.constFind(column);
    if (it != index_.constEnd())
        return it.value();
    it = index_.constFind(column.toLower());
    return it != index_.constEnd() ? it.value() : -1;
}

bool Table::hasColumn(const QString &column) const { return colIndex(column) >= 0; }

const catalog::Column *Table::column(const QString &column) const
{
    const int i = colIndex(column);
    return i < 0 ? nullptr : &cols_[i];
}

// An empty tag goes back to rowid order and keeps the current row. An unknown tag fails before
// anything is assigned, so the former order stays in force.
bool Table::setOrder(const QString &tag)
{
    if (tag.isEmpty()) {
        order_.clear();
        keySql_.clear();
        keyWidth_ = 0;
        key_.clear();
        return true;
    }
    QString sql;
    int width = 0;
    bool known = false;
    if (const catalog::TableDef *def = catalog::find(name_)) {
        if (const catalog::Tag *t = def->tag(tag)) {
            sql = t->key.sql;
            width = t->key.width;
            known = true;
        }
    }
    if (!known && catalog::validName(tag)) {
        // A copy of a catalog table under another name keeps the tags it was made with.
        sql = indexExpression(db_, name_, tag);
        known = !sql.isEmpty();
        if (known) {
            // The index text does not say how wide its key is, so the width is measured on one
            // stored row.
            const QVariant w = db_.scalar(QStringLiteral("SELECT length(%1) FROM %2 LIMIT 1").arg(sql, ref_));
            width = w.isValid() ? w.toInt() : 0;
        }
    }
    if (!known)
        return fail(QStringLiteral("A tabela %1 não tem a ordem %2.").arg(name_, tag));
    order_ = tag.toLower();
    keySql_ = sql;
    keyWidth_ = width;
    // Re-reads the same row so that key_ holds its key in the new order; otherwise next() would
    // compare a key of the old order with the new expression.
    if (!eof_)
        refresh();
    return true;
}

// Does not move: the current row stays even when it does not meet the new filter, which applies
// from the next move, search or count. The binds must be in the order of the marks in where.
void Table::setFilter(const QString &where, const QVariantList &binds)
{
    filter_ = where;
    filterBinds_ = binds;
}

QString Table::whereBase() const
{
    // The filter is bracketed so that an OR inside it cannot escape the deleted test: a = 1 OR b =
    // 2 would otherwise let in deleted rows with b = 2.
    QString w = QStringLiteral("\"_deleted\" = 0");
    if (!filter_.isEmpty())
        w += QLatin1String(" AND (") + filter_ + QLatin1Char(')');
    return w;
}

// These come first in each bind list, since whereBase() stands at the front of the WHERE and
// values are bound by position.
QVariantList Table::baseBinds() const { return filterBinds_; }

// The tag's order written with its own expression, so that SQLite walks the index.
QString Table::orderAsc() const
{
    // rowid settles ties between equal keys, which gives every row a definite place; next() and
    // prev() depend on that to neither repeat nor miss a row.
    return keySql_.isEmpty() ? QStringLiteral("rowid") : QLatin1Char('(') + keySql_ + QLatin1String("), rowid");
}

QString Table::orderDesc() const
{
    return keySql_.isEmpty() ? QStringLiteral("rowid DESC")
                             : QLatin1Char('(') + keySql_ + QLatin1String(") DESC, rowid DESC");
}

// With row_ empty, value() answers with the blank of each column. The caller chooses eof_, while
// bof_ is left alone.
void Table::clearRow(bool eof)
{
    row_.clear();
    rowid_ = 0;
    key_.clear();
    eof_ = eof;
}

bool Table::loadRow(QSqlQuery &q)
{
    // Positions follow the select list: rowid at 0, then the columns from 1, or with an order the
    // key at 1 and the columns from 2.
    rowid_ = q.value(0).toLongLong();
    int k = 1;
    if (!keySql_.isEmpty()) {
        key_ = q.value(1).toString();
        k = 2;
    } else {
        key_.clear();
    }
    row_.resize(cols_.size());
    for (int i = 0; i < cols_.size(); ++i)
        row_[i] = q.value(k + i);
    eof_ = false;
    return true;
}

// Runs "SELECT rowid[, key], cols FROM t <tail>" and makes its first row current.
// Returns whether a row came; on no row the position is left to the caller.
bool Table::fetchOne(const QString &tail, const QVariantList &binds)
{
    return fetchFirst(tail, binds, nullptr);
}

// As fetchOne, taking the first row that `accept` (given rowid and key) takes.
bool Table::fetchFirst(const QString &tail, const QVariantList &binds,
                       const std::function<bool(qint64, const QString &)> &accept)
{
    if (!open_)
        return false;
    // With an order, the key expression goes between rowid and the columns, so each loaded row
    // brings along the key that later moves start from.
    const QString sel = keySql_.isEmpty() ? selectList_
                                          : QStringLiteral("rowid, (%1) AS _k, ").arg(keySql_) +
                                                selectList_.mid(int(QStringLiteral("rowid, ").size()));
    const QString sql = QStringLiteral("SELECT ") + sel + QLatin1String(" FROM ") + ref_ + QLatin1Char(' ') + tail;
    // Prepared once per shape of query and reused: preparing costs more than running.
    auto it = cache_.find(sql);
    // The SQL text is the cache key, so only texts with marks are worth reusing: moving through a
    // thousand rows binds new values to the same few statements.
    if (it == cache_.end()) {
        auto q = std::make_unique<QSqlQuery>(db_.sql());
        q->setForwardOnly(true);
        if (!q->prepare(sql)) {
            fail(errorText(q->lastError(), name_));
            return false;
        }
        it = cache_.insert(sql, std::shared_ptr<QSqlQuery>(std::move(q)));
    }
    QSqlQuery &q = *it.value();
    // The values left from the previous use of a cached statement are overwritten by position, so
    // binds must cover every mark in the text.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec()) {
        fail(errorText(q.lastError(), name_));
        return false;
    }
    bool got = false;
    while (q.next()) {
        if (accept && !accept(q.value(0).toLongLong(), keySql_.isEmpty() ? QString() : q.value(1).toString()))
            continue;
        loadRow(q);
        got = true;
        break;
    }
    // Ends the read so that SQLite holds no open cursor on the table; the statement itself stays
    // prepared for the next call.
    q.finish();
    return got;
}

bool Table::first()
{
    bof_ = false;
    // The arg() with several values substitutes in one pass, so a filter containing LIKE '%1%' is
    // not itself taken for a place to fill in.
    if (fetchOne(QStringLiteral("WHERE %1 ORDER BY %2 LIMIT 1").arg(whereBase(), orderAsc()), baseBinds()))
        return true;
    clearRow(true);
    // With no row to show, both ends are reported at once: bof_ and eof_ are true together.
    bof_ = true;
    return false;
}

bool Table::last()
{
    bof_ = false;
    if (fetchOne(QStringLiteral("WHERE %1 ORDER BY %2 LIMIT 1").arg(whereBase(), orderDesc()), baseBinds()))
        return true;
    clearRow(true);
    bof_ = true;
    return false;
}

bool Table::next()
{
    if (eof_)
        return false;
    bof_ = false;
    const QVariantList base = baseBinds();
    if (keySql_.isEmpty()) {
        if (fetchOne(QStringLiteral("WHERE %1 AND rowid > ? ORDER BY rowid LIMIT 1").arg(whereBase()),
                     base + QVariantList{rowid_}))
            return true;
    } else {
        // Copied because loading a row overwrites key_ and rowid_, while the lambda and the later
        // queries need the place the move started from.
        const QString key = key_;
        const qint64 rid = rowid_;
        // One indexed look-up from the current key, passing over the few rows of
        // the same key already seen; a long run of equal keys takes two.
        auto after = [&](qint64 r, const QString &k) { return k != key || r > rid; };
        // Rows of the same key come in rowid order. With ten rows of key A, rowids 1 to 10, and
        // the cursor on 3, rows 1 to 3 are passed over and 4 is taken. From 9 the eight rows read
        // are all refused; the next query then finds 10, and from 10 the last one goes on to the
        // first key above A.
        if (fetchFirst(QStringLiteral("WHERE %1 AND (%2) >= ? ORDER BY %3 LIMIT 8").arg(whereBase(), keySql_, orderAsc()),
                       base + QVariantList{key}, after))
            return true;
        if (fetchOne(QStringLiteral("WHERE %1 AND (%2) = ? AND rowid > ? ORDER BY rowid LIMIT 1").arg(whereBase(), keySql_),
                     base + QVariantList{key, rid}))
            return true;
        if (fetchOne(QStringLiteral("WHERE %1 AND (%2) > ? ORDER BY %3 LIMIT 1").arg(whereBase(), keySql_, orderAsc()),
                     base + QVariantList{key}))
            return true;
    }
    clearRow(true);
    return false;
}

bool Table::prev()
{
    // Stepping back from the end lands on the last row, so a loop that ran off the end can turn
    // round.
    if (eof_)
        return last();
    const QVariantList base = baseBinds();
    bool got = false;
    // A failed move keeps the current row; fetchOne only changes it on success.
    if (keySql_.isEmpty()) {
        got = fetchOne(QStringLiteral("WHERE %1 AND rowid < ? ORDER BY rowid DESC LIMIT 1").arg(whereBase()),
                       base + QVariantList{rowid_});
    } else {
        const QString key = key_;
        const qint64 rid = rowid_;
        auto before = [&](qint64 r, const QString &k) { return k != key || r < rid; };
        // The mirror of next(): the order is reversed, so the first row accepted is the nearest
        // one before the current. The later queries run only when this one finds nothing.
        got = fetchFirst(QStringLiteral("WHERE %1 AND (%2) <= ? ORDER BY %3 LIMIT 8").arg(whereBase(), keySql_, orderDesc()),
                         base + QVariantList{key}, before) ||
              fetchOne(QStringLiteral("WHERE %1 AND (%2) = ? AND rowid < ? ORDER BY rowid DESC LIMIT 1")
                           .arg(whereBase(), keySql_),
                       base + QVariantList{key, rid}) ||
              fetchOne(QStringLiteral("WHERE %1 AND (%2) < ? ORDER BY %3 LIMIT 1").arg(whereBase(), keySql_, orderDesc()),
                       base + QVariantList{key});
    }
    if (got) {
        bof_ = false;
        return true;
    }
    bof_ = true;
    // Stays on the row it was on, which is the first.
    if (!row_.isEmpty())
        return false;
    first();
    bof_ = true;
    return false;
}

// Stops at the first step that fails. With two rows left, skip(3) ends past the last row and
// returns false; skip(0) changes nothing and returns true.
bool Table::skip(int n)
{
    bool ok = true;
    for (; n > 0 && ok; --n)
        ok = next();
    for (; n < 0 && ok; ++n)
        ok = prev();
    return ok;
}

// Goes by rowid and leaves the filter out, but not the deleted test. The key is loaded too, so
// next() carries on from here in the current order.
bool Table::goTo(qint64 recno)
{
    bof_ = false;
    if (fetchOne(QStringLiteral("WHERE rowid = ? AND \"_deleted\" = 0"), {recno}))
        return true;
    clearRow(true);
    return false;
}

bool Table::seek(const QString &key, bool soft)
{
    found_ = false;
    bof_ = false;
    if (keySql_.isEmpty())
        return fail(QStringLiteral("A tabela %1 não tem ordem de índice.").arg(name_));
    // Keys are compared whole, so a shorter one is first brought to the key width; one already as
    // long or longer is used as given.
    const QString k = key.size() < keyWidth_ ? keys::pad(key, keyWidth_) : key;
    if (fetchOne(QStringLiteral("WHERE %1 AND (%2) = ? ORDER BY rowid LIMIT 1").arg(whereBase(), keySql_),
                 baseBinds() + QVariantList{k})) {
        found_ = true;
        return true;
    }
    // A soft search stops on the first greater key and still returns false. The caller tells this
    // from a plain miss by the row being current instead of at the end.
    if (soft && fetchOne(QStringLiteral("WHERE %1 AND (%2) >= ? ORDER BY %3 LIMIT 1").arg(whereBase(), keySql_, orderAsc()),
                         baseBinds() + QVariantList{k}))
        return false;
    clearRow(true);
    return false;
}

bool Table::seekPrefix(const QString &prefix, bool soft)
{
    found_ = false;
    bof_ = false;
    if (keySql_.isEmpty())
        return fail(QStringLiteral("A tabela %1 não tem ordem de índice.").arg(name_));
    // No padding here. If any key begins with the prefix, the first one not below it does: among
    // AB1 and AC2, the prefix AC finds AC2. The prefix ABZ also lands on AC2, which fails the test
    // below and stays current only when soft.
    if (fetchOne(QStringLiteral("WHERE %1 AND (%2) >= ? ORDER BY %3 LIMIT 1").arg(whereBase(), keySql_, orderAsc()),
                 baseBinds() + QVariantList{prefix})) {
        if (key_.startsWith(prefix)) {
            found_ = true;
            return true;
        }
        if (soft)
            return false;
    }
    clearRow(true);
    return false;
}

QString Table::key() const { return key_; }

Table::KeyRange Table::prefixRange(const QString &table, const QString &tag, const QString &prefix)
{
    // Looks in the catalog only, without an open table, so an unknown tag or a copy under another
    // name gives an empty range that the caller has to handle.
    const catalog::TableDef *def = catalog::find(table);
    const catalog::Tag *t = def ? def->tag(tag) : nullptr;
    if (!t || t->key.sql.isEmpty())
        return {};
    // Above every key that begins with the prefix: the highest character there is.
    const char32_t top = 0x10FFFF;
    // Both %1 are filled by the one expression, written as the index has it. The prefix AB gives a
    // range from AB up to, but not including, AB followed by that top character.
    return {QStringLiteral("(%1) >= ? AND (%1) < ?").arg(t->key.sql), {prefix, prefix + QString::fromUcs4(&top, 1)}};
}

// Searches from the top in the current order, not from the current row, and within the filter. A
// miss leaves the cursor at the end.
bool Table::locate(const QString &where, const QVariantList &binds)
{
    bof_ = false;
    found_ = fetchOne(QStringLiteral("WHERE %1 AND (%2) ORDER BY %3 LIMIT 1").arg(whereBase(), where, orderAsc()),
                      baseBinds() + binds);
    if (!found_)
        clearRow(true);
    return found_;
}

bool Table::exists(const QString &where, const QVariantList &binds) const
{
    if (!open_)
        return false;
    // Asked through a separate query, so the current row and found_ stay as they are. The value 1
    // is valid exactly when some row matched.
    return db_.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND (%3) LIMIT 1").arg(ref_, whereBase(), where),
                      baseBinds() + binds)
        .isValid();
}

qint64 Table::count() const
{
    if (!open_)
        return 0;
    return db_.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(ref_, whereBase()), baseBinds()).toLongLong();
}

// An unknown column gives an invalid QVariant, while a known one without a current row gives its
// typed blank, so callers may read at the end without testing for it.
QVariant Table::value(const QString &column) const
{
    const int i = colIndex(column);
    if (i < 0)
        return {};
    if (eof_ || i >= row_.size())
        return cols_[i].blank();
    return catalog::fromStorage(cols_[i], row_[i]);
}

QString Table::str(const QString &column) const
{
    const int i = colIndex(column);
    if (i < 0)
        return {};
    const catalog::Column &c = cols_[i];
    const QVariant v = value(column);
    switch (c.kind) {
    case catalog::Kind::C:
    case catalog::Kind::M: return v.toString();
    // Only numbers with decimals are held as Decimal; the rest are plain integers and are written
    // without a decimal point.
    case catalog::Kind::N: return c.decimals > 0 ? v.value<Decimal>().toString() : QString::number(v.toLongLong());
    case catalog::Kind::D: return v.toDate().isValid() ? v.toDate().toString(Qt::ISODate) : QString();
    case catalog::Kind::L: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case catalog::Kind::G: return {};
    }
    return {};
}

// Drops trailing blanks only: leading blanks and other white space stay, and a field of blanks
// becomes an empty text.
QString Table::text(const QString &column) const
{
    QString s = str(column);
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

qint64 Table::num(const QString &column) const
{
    const catalog::Column *c = this->column(column);
    if (!c)
        return 0;
    const QVariant v = value(column);
    // Decimals are cut off, not rounded: 12.90 gives 12. Other kinds than numbers and logicals,
    // texts with digits included, give 0.
    if (c->kind == catalog::Kind::N)
        return c->decimals > 0 ? v.value<Decimal>().truncated() : v.toLongLong();
    if (c->kind == catalog::Kind::L)
        return v.toBool() ? 1 : 0;
    return 0;
}

Decimal Table::dec(const QString &column) const
{
    const catalog::Column *c = this->column(column);
    if (!c || c->kind != catalog::Kind::N)
        return {};
    const QVariant v = value(column);
    // A whole number is wrapped as a Decimal here, because value() delivers it as an integer.
    return c->decimals > 0 ? v.value<Decimal>() : Decimal(v.toLongLong(), 0);
}

QDate Table::date(const QString &column) const
{
    const catalog::Column *c = this->column(column);
    if (!c || c->kind != catalog::Kind::D)
        return {};
    return value(column).toDate();
}

bool Table::logical(const QString &column) const
{
    const catalog::Column *c = this->column(column);
    if (!c || c->kind != catalog::Kind::L)
        return false;
    return value(column).toBool();
}

QByteArray Table::blob(const QString &column) const
{
    const catalog::Column *c = this->column(column);
    if (!c || c->kind != catalog::Kind::G)
        return {};
    return value(column).toByteArray();
}

QHash<QString, QVariant> Table::record() const
{
    // Taken through value(), so without a current row the result still has every column, each with
    // its blank.
    QHash<QString, QVariant> r;
    for (const catalog::Column &c : cols_)
        r.insert(c.name, value(c.name));
    return r;
}

bool Table::set(const QString &column, const QVariant &value) { return replace({{column, value}}); }

bool Table::replace(const Values &values)
{
    if (!open_)
        return fail(QStringLiteral("A tabela %1 não está aberta.").arg(name_));
    if (eof_)
        return fail(QStringLiteral("Não há registo corrente em %1.").arg(name_));
    if (values.isEmpty())
        return true;
    QStringList sets;
    QVariantList binds;
    // All names and values are checked before the UPDATE runs, so one bad entry leaves the whole
    // row unwritten.
    for (const auto &[col, v] : values) {
        const int i = colIndex(col);
        if (i < 0)
            return fail(QStringLiteral("A tabela %1 não tem a coluna %2.").arg(name_, col));
        QString err;
        const QVariant s = catalog::toStorage(cols_[i], v, &err);
        if (!s.isValid())
            return fail(err);
        sets << quoted(cols_[i].name) + QLatin1String(" = ?");
        binds << s;
    }
    // The rowid is bound last because its mark comes after the SET list.
    binds << rowid_;
    bool ok = false;
    QSqlQuery q = db_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(ref_, sets.join(QLatin1String(", "))),
                           binds, &ok);
    q.finish();
    if (!ok)
        return fail(db_.lastErrorOn(name_));
    // Reads the row back so that row_ and key_ match what was stored. If the key went from B to X,
    // next() continues after X.
    return refresh();
}

bool Table::appendBlank() { return append({}); }

bool Table::append(const Values &values)
{
    if (!open_)
        return fail(QStringLiteral("A tabela %1 não está aberta.").arg(name_));
    QStringList names, marks;
    QVariantList binds;
    for (const auto &[col, v] : values) {
        const int i = colIndex(col);
        if (i < 0)
            return fail(QStringLiteral("A tabela %1 não tem a coluna %2.").arg(name_, col));
        QString err;
        const QVariant s = catalog::toStorage(cols_[i], v, &err);
        if (!s.isValid())
            return fail(err);
        names << quoted(cols_[i].name);
        marks << QStringLiteral("?");
        binds << s;
    }
    // SQLite has no INSERT with an empty column list, so a row without values needs DEFAULT
    // VALUES.
    const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(ref_)
                                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(ref_, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    bool ok = false;
    QSqlQuery q = db_.exec(sql, binds, &ok);
    if (!ok)
        return fail(db_.lastErrorOn(name_));
    // Taken before finish() and before any other statement runs on the connection.
    const qint64 rid = q.lastInsertId().toLongLong();
    q.finish();
    bof_ = false;
    // Found by rowid alone, so the new row becomes current even when the filter would hide it.
    if (!fetchOne(QStringLiteral("WHERE rowid = ?"), {rid}))
        return fail(QStringLiteral("O registo acrescentado a %1 não foi lido.").arg(name_));
    return true;
}

bool Table::remove()
{
    if (!open_ || eof_)
        return fail(QStringLiteral("Não há registo corrente em %1.").arg(name_));
    bool ok = false;
    // Only marks the row. It stays current, so next() still moves on from its place and recall()
    // can undo the mark; later moves no longer stop on it.
    QSqlQuery q = db_.exec(QStringLiteral("UPDATE %1 SET \"_deleted\" = 1 WHERE rowid = ?").arg(ref_), {rowid_}, &ok);
    q.finish();
    return ok ? true : fail(db_.lastErrorOn(name_));
}

// Works on the current row, so it has to be called before moving away: goTo() does not find a row
// that is marked deleted.
bool Table::recall()
{
    if (!open_ || eof_)
        return fail(QStringLiteral("Não há registo corrente em %1.").arg(name_));
    bool ok = false;
    QSqlQuery q = db_.exec(QStringLiteral("UPDATE %1 SET \"_deleted\" = 0 WHERE rowid = ?").arg(ref_), {rowid_}, &ok);
    q.finish();
    return ok ? true : fail(db_.lastErrorOn(name_));
}

bool Table::refresh()
{
    if (!open_ || eof_)
        return false;
    const qint64 rid = rowid_;
    // Neither the filter nor the deleted mark is tested, so a row just changed or marked stays
    // current. Only a row that can no longer be read sends the cursor to the end.
    if (fetchOne(QStringLiteral("WHERE rowid = ?"), {rid}))
        return true;
    clearRow(true);
    return false;
}

} // namespace zrm
