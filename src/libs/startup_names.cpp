// The name tags of data folders made before names had an order of their own:
// their indexes compare bytes, so an order by name cannot use them. Each is
// built again, once, with the names' collation.
#include "libs/startup.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/schema.h"

namespace zrm::startup {

int upgradeNameTags(Db &db, QStringList *problems)
{
    const QString collate = QLatin1String("COLLATE ") + QLatin1String(kNameCollation);
    int rebuilt = 0;
    for (const catalog::TableDef &def : catalog::tables()) {
        if (catalog::isScratch(def.name) || !schema::tableExists(db, def.name))
            continue;
        for (const catalog::Tag &tag : def.tags) {
            if (!tag.key.sql.contains(collate))
                continue;
            const QString sql = db.scalar(QStringLiteral("SELECT sql FROM \"main\".sqlite_master WHERE type = 'index' "
                                                         "AND name = ?"),
                                          {tag.indexName(def.name)})
                                    .toString();
            if (sql.contains(collate, Qt::CaseInsensitive))
                continue;
            QString why;
            Transaction tx(db);
            if (schema::buildTag(db, def.name, tag, &why) && tx.commit())
                ++rebuilt;
            else if (problems)
                *problems << QStringLiteral("Não foi possível actualizar a tabela %1.\n%2")
                                 .arg(def.name, why.isEmpty() ? db.lastError() : why);
        }
    }
    return rebuilt;
}

} // namespace zrm::startup
