#include "platform/db.h"

namespace zrm {

Db::Db(const QString &dataDir) : dataDir_(dataDir) {}
Db::~Db() = default;
bool Db::isOpen() const { return false; }
QString Db::ref(const QString &) { return {}; }
bool Db::use(const QString &) { return false; }
bool Db::exists(const QString &) { return false; }
QSqlQuery Db::exec(const QString &, const QVariantList &, bool *ok)
{
    if (ok)
        *ok = false;
    return QSqlQuery();
}
QVariant Db::scalar(const QString &, const QVariantList &) { return {}; }
QString Db::scratchFile(const QString &t) const { return dataDir_ + "/" + t.toLower() + ".db"; }
QString Db::templateFile(const QString &t) const { return dataDir_ + "/bk/" + t.toLower() + ".db"; }
QString Db::mainFile() const { return dataDir_ + "/tlw.db"; }
QList<Db *> Db::live() { return {}; }
bool Db::detachScratch() { return false; }
bool Db::attach(const QString &) { return false; }
void Db::pin(const QString &) {}
void Db::unpin(const QString &) {}
void Db::fail(const QString &m) { error_ = m; }

Transaction::Transaction(Db &db) : db_(db) {}
Transaction::~Transaction() = default;
bool Transaction::commit() { return false; }
void Transaction::rollback() {}

} // namespace zrm
