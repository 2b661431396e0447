#include "platform/schema.h"
#include "platform/db.h"

namespace zrm::schema {

bool tableExists(Db &, const QString &) { return false; }
QList<catalog::Column> columns(Db &, const QString &) { return {}; }
bool hasColumn(Db &, const QString &, const QString &) { return false; }
bool addColumn(Db &, const QString &, const catalog::Column &, QString *) { return false; }
bool createTable(Db &, const catalog::TableDef &, QString *, const QString &) { return false; }
bool ensureTable(Db &, const QString &, QString *) { return false; }
bool buildTag(Db &, const QString &, const QString &, QString *) { return false; }
bool buildTag(Db &, const QString &, const catalog::Tag &, QString *) { return false; }
bool hasTag(Db &, const QString &, const QString &) { return false; }
bool pack(Db &, const QString &, QString *) { return false; }
bool vacuum(Db &, const QString &, QString *) { return false; }

} // namespace zrm::schema
