// zrm_bench_tables <data-folder>: opens a form's connection, opens every table
// of the catalog on its first tag and reads its first row, then the look-ups a
// form makes on a large club; prints each timing in milliseconds.
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <vector>

using namespace zrm;

namespace {

// Shared by main() and line(), so all timings go through one stream.
QTextStream out(stdout);

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// Prints the label left-aligned in 48 columns and the time right-aligned in 10. The width goes
// back to 0 before the unit, or " ms" would be padded too. Flushing shows each timing before the
// next step starts.
void line(const QString &what, double millis)
{
    out << qSetFieldWidth(48) << Qt::left << what << qSetFieldWidth(10) << Qt::right << QString::number(millis, 'f', 3)
        << qSetFieldWidth(0) << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zrm_bench_tables <data-folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // Runs from before the connection is opened to the "total" line; `t` is restarted for each
    // step.
    QElapsedTimer all;
    all.start();
    QElapsedTimer t;
    t.start();
    Db db(dir);
    if (!db.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
        return 1;
    }
    line("open connection", ms(t));

    // A form's set of tables: every table, scratch ones included, kept open together
    // as far as the attach limit allows (the rest open and close in turn).
    std::vector<std::unique_ptr<Table>> kept;
    for (const catalog::TableDef &def : catalog::tables()) {
        t.restart();
        // A table without tags is opened with an empty order, shown as "storage" in its line.
        const QString order = def.tags.isEmpty() ? QString() : def.tags.first().name;
        auto table = std::make_unique<Table>(db, def.name, order);
        // A table that cannot be opened is reported and passed over, and the exit code stays 0.
        if (!table->isOpen()) {
            line(def.name + " (cannot open: " + table->lastError() + ")", ms(t));
            continue;
        }
        table->first();
        const QString first = table->eof() ? QStringLiteral("empty") : QStringLiteral("first row");
        line(QStringLiteral("open %1 [%2] + %3").arg(def.name, order.isEmpty() ? "storage" : order, first), ms(t));
        // Ordinary tables are always kept open. A scratch table is kept only while fewer than six
        // are held; otherwise it is destroyed at the end of this pass.
        if (!def.scratch() || kept.size() < 6)
            kept.push_back(std::move(table));
    }

    // These four are opened again over the same connection and left out of the step timings, since
    // `t` is restarted after them.
    Table socios(db, "tconcorr", "tconcorr");
    Table quotas(db, "quotas", "quotas");
    Table mov(db, "cp_socio", "cp_socio");
    Table pag(db, "cp_pag", "cp_pag");

    t.restart();
    int found = 0;
    // The key is the member number in a width of 5, the leading part of the keys used below. The
    // generator numbers members 1 to 500, so its data should give 500 hits.
    for (int n = 1; n <= 500; ++n)
        found += socios.seek(keys::str(n, 5)) ? 1 : 0;
    line(QStringLiteral("500 member seeks (%1 found), each").arg(found), ms(t) / 500);

    t.restart();
    int months = 0;
    // Takes members 1, 11, 21 up to 491, which makes 50. With twelve months each, generated data
    // gives 600 rows.
    for (int n = 1; n <= 500; n += 10) {
        const QString prefix = keys::str(n, 5) + keys::str(2015, 4);
        // Keys sharing a prefix stand together in the tag, so the walk starts at the first match
        // and ends at the first other key or at the end of the table. Without the startsWith test
        // it would run on into the next member's dues.
        for (quotas.seekPrefix(prefix); !quotas.eof() && quotas.key().startsWith(prefix); quotas.next())
            ++months;
    }
    line(QStringLiteral("12 months of 50 members (%1 rows), per member").arg(months), ms(t) / 50);

    t.restart();
    int movs = 0;
    // Member 250 has 20 x 40 = 800 movements in generated data. The same prefix serves the payment
    // lines below.
    const QString prefix = keys::str(250, 5);
    for (mov.seekPrefix(prefix); !mov.eof() && mov.key().startsWith(prefix); mov.next())
        ++movs;
    line(QStringLiteral("all movements of one member (%1 rows)").arg(movs), ms(t));

    t.restart();
    int lines = 0;
    // Only paid movements have a line here, so expect fewer rows than in the walk above.
    for (pag.seekPrefix(prefix); !pag.eof() && pag.key().startsWith(prefix); pag.next())
        ++lines;
    line(QStringLiteral("all payment lines of one member (%1 rows)").arg(lines), ms(t));

    t.restart();
    const bool used = mov.exists("\"codigo\" = ?", {111});
    line(QStringLiteral("code in use by a movement (%1)").arg(used ? "yes" : "no"), ms(t));

    t.restart();
    const bool paid = quotas.exists("\"socio\" = ? AND \"doc_pag\" > 0", {499});
    line(QStringLiteral("paid dues of a member (%1, no index)").arg(paid ? "yes" : "no"), ms(t));

    t.restart();
    const qint64 count = quotas.count();
    line(QStringLiteral("count quotas (%1)").arg(count), ms(t));

    t.restart();
    // On an empty table max() is null, which toLongLong() turns into 0, so the next number is 1.
    const QVariant maxDoc = db.scalar("SELECT max(doc) FROM " + db.ref("cp_socio") + " WHERE \"_deleted\" = 0");
    line(QStringLiteral("next document number, max() (%1)").arg(maxDoc.toLongLong() + 1), ms(t));

    t.restart();
    // Opening the table is part of this timing, while the max() query above ran on the connection
    // already open.
    Table byDoc(db, "cp_socio", "cp_socdoc");
    byDoc.last();
    line(QStringLiteral("next document number, last of tag (%1)").arg(byDoc.num("doc") + 1), ms(t));

    t.restart();
    // Generated members end at 500, so no row matches and the search cannot stop early at a hit.
    const bool none = mov.exists("\"socio\" = ?", {501});
    line(QStringLiteral("movements of a member, plain scan (%1)").arg(none ? "yes" : "no"), ms(t));

    t.restart();
    // Asks about the same missing member as the step above, this time by key, so the two timings
    // compare directly.
    const bool viaTag = mov.seekPrefix(keys::str(501, 5));
    line(QStringLiteral("movements of a member, through the tag (%1)").arg(viaTag ? "yes" : "no"), ms(t));

    t.restart();
    int walked = 0;
    // The order is switched before first(), so the walk starts at the first member of the new tag.
    for (socios.setOrder("tconcora"), socios.first(); !socios.eof(); socios.next())
        ++walked;
    line(QStringLiteral("walk members by name (%1 rows)").arg(walked), ms(t));

    line("total", ms(all));
    return 0;
}
