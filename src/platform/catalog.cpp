#include "platform/catalog.h"
#include "platform/decimal.h"

#include <QRegularExpression>

namespace zrm::catalog {

const QList<TableDef> &tables()
{
    static const QList<TableDef> all;
    return all;
}

const TableDef *find(const QString &) { return nullptr; }
bool isScratch(const QString &name) { return name.startsWith(QLatin1String("bk"), Qt::CaseInsensitive); }
bool validName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,39}$"));
    return re.match(name).hasMatch();
}
QString Column::sqlType() const { return {}; }
QString Column::sqlDefault() const { return {}; }
QVariant Column::blank() const { return {}; }
Column Column::fromSql(const QString &name, const QString &) { return Column{name, Kind::M, 0, 0}; }
QString Tag::indexName(const QString &table) const { return table.toLower() + "__" + name.toLower(); }
const Column *TableDef::column(const QString &) const { return nullptr; }
const Tag *TableDef::tag(const QString &) const { return nullptr; }
QVariant toStorage(const Column &, const QVariant &, QString *) { return {}; }
QVariant fromStorage(const Column &, const QVariant &) { return {}; }

} // namespace zrm::catalog
