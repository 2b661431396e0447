#include "platform/scratch.h"
#include "platform/db.h"

namespace zrm::scratch {

bool repoe_bks(const QString &, QString *) { return false; }
bool refreshTemplate(const QString &, const QString &, QString *) { return false; }
bool refreshAllTemplates(const QString &, QString *) { return false; }
bool copyTemplates(const QString &, QString *) { return false; }
bool limpa_bk(Db &, const QString &, QString *) { return false; }
QStringList workingTables(const QString &) { return {}; }
QStringList templateTables(const QString &) { return {}; }

} // namespace zrm::scratch
