#include "platform/table.h"
#include "platform/db.h"

namespace zrm {

Table::Table(Db &db, const QString &table, const QString &order) : db_(db), name_(table.toLower()), order_(order) {}
Table::~Table() = default;
bool Table::hasColumn(const QString &) const { return false; }
const catalog::Column *Table::column(const QString &) const { return nullptr; }
bool Table::setOrder(const QString &) { return false; }
void Table::setFilter(const QString &, const QVariantList &) {}
bool Table::first() { return false; }
bool Table::last() { return false; }
bool Table::next() { return false; }
bool Table::prev() { return false; }
bool Table::skip(int) { return false; }
bool Table::goTo(qint64) { return false; }
bool Table::seek(const QString &, bool) { return false; }
bool Table::seekPrefix(const QString &, bool) { return false; }
QString Table::key() const { return {}; }
bool Table::locate(const QString &, const QVariantList &) { return false; }
bool Table::exists(const QString &, const QVariantList &) const { return false; }
qint64 Table::count() const { return 0; }
QVariant Table::value(const QString &) const { return {}; }
QString Table::str(const QString &) const { return {}; }
QString Table::text(const QString &) const { return {}; }
qint64 Table::num(const QString &) const { return 0; }
Decimal Table::dec(const QString &) const { return {}; }
QDate Table::date(const QString &) const { return {}; }
bool Table::logical(const QString &) const { return false; }
QByteArray Table::blob(const QString &) const { return {}; }
QHash<QString, QVariant> Table::record() const { return {}; }
bool Table::set(const QString &, const QVariant &) { return false; }
bool Table::replace(const Values &) { return false; }
bool Table::appendBlank() { return false; }
bool Table::append(const Values &) { return false; }
bool Table::remove() { return false; }
bool Table::recall() { return false; }
bool Table::refresh() { return false; }

} // namespace zrm
