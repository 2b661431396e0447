// The export line lists and their filters on the command-line caller
// (libs/cli.h): the lists rebuild bk1, the filters soft-delete lines of the
// line table named by --ficheiro by the publication's settings __oo4..__oo8
// (data\alojar.MEM, as the publication form keeps them).
#include "libs/cli.h"

#include "forms/publish/results_lists.h"
#include "platform/db.h"
#include "platform/memfile.h"
#include "platform/paths.h"
#include "platform/store.h"

#include <QFileInfo>

namespace zrm::cli {

namespace {

// The only names --ficheiro may take. The name goes on into the SQL text of lines() and into the
// filters, so a table missing here cannot be reached through filter(). Entries must be in lower
// case, because filter() lowers the option before looking it up: " BK1 " is found as "bk1".
const QStringList kLineTables = {QStringLiteral("bkexp"), QStringLiteral("bk1"), QStringLiteral("bk2"),
                                 QStringLiteral("bk3"), QStringLiteral("bk4"), QStringLiteral("bk5")};

// Counts the rows not soft-deleted, so a filter's effect shows as the difference of two calls.
qint64 lines(Db &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE \"_deleted\" = 0").arg(db.ref(table))).toLongLong();
}

// The operation is chosen by comparing `name`: "passa_conco" runs that one, any other text runs
// passa_colect. The row count is taken only after the rebuild succeeded.
bool list(Run &r, const char *name, QString *summary, QString *error)
{
    r.progress(QStringLiteral("%1: a refazer a lista bk1…").arg(QLatin1String(name)));
    const bool ok = QLatin1String(name) == QLatin1String("passa_conco")
        ? results::passa_conco(r.db, error)
        : results::passa_colect(r.db, Store::instance().text(QStringLiteral("tconfig_temzonas")), error);
    if (!ok)
        return false;
    *summary = QStringLiteral("%1: %2 linhas em bk1.").arg(QLatin1String(name)).arg(lines(r.db, QStringLiteral("bk1")));
    return true;
}

bool filter(Run &r, bool byRaceType, QString *summary, QString *error)
{
    const QString table = r.value(QStringLiteral("ficheiro")).trimmed().toLower();
    if (!kLineTables.contains(table)) {
        *error = QStringLiteral("A tabela de linhas é uma de %1: \"%2\".")
                     .arg(kLineTables.join(QStringLiteral(", ")), r.value(QStringLiteral("ficheiro")));
        return false;
    }
    // Stays empty for apaga, which is not given a type.
    QString tipo;
    if (byRaceType && !raceType(r, &tipo, error))
        return false;
    // The publication form's settings, when it has kept them.
    const QString mem = paths::map(QStringLiteral("DATA\\alojar.MEM"));
    // A missing file is no error: the filter then works with what the store already holds. A file
    // that is there but does not load ends the run before any line is deleted. This must come
    // before Filter::fromStore(), which reads the settings.
    if (QFileInfo(mem).isFile() && !memfile::load(mem, error))
        return false;
    // Taken before the deletion, for the summary: 120 before and 90 after give 30 deleted, 90
    // left.
    const qint64 before = lines(r.db, table);
    const results::Filter f = results::Filter::fromStore();
    r.progress(QStringLiteral("%1: a apagar linhas de %2…").arg(byRaceType ? "apaga1" : "apaga", table));
    if (!(byRaceType ? results::apaga1(r.db, table, f, tipo, error) : results::apaga(r.db, table, f, error)))
        return false;
    const qint64 after = lines(r.db, table);
    *summary = QStringLiteral("%1 (%2): %3 linhas apagadas, %4 ficam.")
                   .arg(byRaceType ? QStringLiteral("apaga1") : QStringLiteral("apaga"), table)
                   .arg(before - after)
                   .arg(after);
    return true;
}

// Nothing reads this variable; it exists so that its initialiser registers the operations during
// static initialisation.
[[maybe_unused]] const bool registered = [] {
    addOption({QStringLiteral("ficheiro"), QStringLiteral("TABELA"),
               QStringLiteral("a tabela de linhas: bkexp, bk1, bk2, bk3, bk4 ou bk5")});
    add({QStringLiteral("passa_conco"), QStringLiteral("a lista bk1 dos sócios que têm pombos"), {},
         [](Run &r, QString *summary, QString *error) { return list(r, "passa_conco", summary, error); }});
    add({QStringLiteral("passa_colect"), QStringLiteral("a lista bk1 das colectividades com movimentos"), {},
         [](Run &r, QString *summary, QString *error) { return list(r, "passa_colect", summary, error); }});
    add({QStringLiteral("apaga"), QStringLiteral("apaga linhas de uma tabela de linhas por zona e tipo (__oo4 a __oo8)"),
         {QStringLiteral("ficheiro")},
         [](Run &r, QString *summary, QString *error) { return filter(r, false, summary, error); }});
    add({QStringLiteral("apaga1"), QStringLiteral("como apaga, o tipo sendo o da prova (--tipo)"),
         {QStringLiteral("ficheiro"), QStringLiteral("tipo")},
         [](Run &r, QString *summary, QString *error) { return filter(r, true, summary, error); }});
    return true;
}();

} // namespace

} // namespace zrm::cli
