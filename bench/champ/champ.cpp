// zrm_bench_champ: the championship recomputations on a season of 600,000
// clockings (500 members, 40 races of 15,000 pigeons) and on one four times as
// large, beside an SQL query with window functions that ranks the same five
// championships on the same file. Prints per run the time, the baseline, their
// ratio, the growth at 4× and the peak memory a clocking; exits 1 when a run
// takes more than 1.2 times the baseline or more than 0.25 KB a clocking.
// zrm_bench_champ --make <data-folder> only makes the smaller season, to profile on.
#include "platform/datafolder.h"
#include "platform/db.h"
#include "platform/schema.h"
#include "platform/catalog.h"
#include "progs/champ.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <malloc.h>

using namespace zrm;

namespace {

// Only the 1× season is held to these limits; the 4× run serves the growth column alone. At
// 600,000 clockings, 0.25 KB each allows a peak rise of 150,000 KB.
constexpr double kRatio = 1.2;
constexpr double kKbPerClocking = 0.25;

// The match is by prefix, so `field` has to include the colon. For "VmRSS:" a line such as "VmRSS:
// 123456 kB" is cut after the colon, trimmed and split at the space, giving 123456. An unreadable
// file or an absent field gives 0.
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of zero, so the content is read in one go rather than by
    // looping until the end of file.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Resets the peak resident size, so the next peak is the run's own.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 sets VmHWM back to the current resident size. Without it the mark would still hold
    // the highest peak of the whole process, including the filling of the season and earlier runs.
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Prints the failing statement with the database's error, so season() can chain its steps with &&
// and stop at the first failure.
bool run(Db &db, const QString &sql)
{
    bool ok = false;
    db.exec(sql, {}, &ok);
    if (!ok)
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(db.lastError()));
    return ok;
}

// 500 × scale members in four clubs; 40 races (V, M, F, G in turn, every tenth
// one non-official with points); 30 pigeons a member in each race. The zone N
// has copies of both tables.
bool season(Db &db, int scale)
{
    // Both grow with the scale, so a member keeps 30 pigeons a race: 15,000 / 500 at 1×, 60,000 /
    // 2,000 at 4×.
    const int members = 500 * scale, perRace = 15000 * scale;
    const QString con = db.ref("tconcorr"), mov = db.ref("tmov"), cs = db.ref("concurso");
    Transaction tx(db);
    QString e;
    // The order matters: the two copies at the end read the tables filled before them. In the
    // movements, i / perRace + 1 is the race and i % perRace the position in it. At 1×, i = 15502
    // is race 2, position 502, member 3 of club ABD, ring 503, with (3000 - 502) * 10 = 24980 and
    // (3750 - 502) * 7 = 22736 points. The club formula must stay equal to the one used for
    // tconcorr, or a member's movements would name another club.
    const bool ok =
        run(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO %2 (\"numero\", \"nome\", \"associacao\", \"colectivid\") "
                               "SELECT i, 'Sócio ' || i, 1, 'AB' || char(65 + i % 4) FROM n")
                    .arg(members).arg(con)) &&
        run(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                               "INSERT INTO %1 (\"ano\", \"numero\", \"nome\", \"tipo\", \"oficial\", \"noc\") "
                               "SELECT 2024, i, 'Prova ' || i, substr('VMFG', (i - 1) % 4 + 1, 1), "
                               "CASE WHEN i % 10 = 0 THEN 'N' ELSE 'S' END, CASE WHEN i % 10 = 0 THEN 'S' ELSE 'N' END FROM n")
                    .arg(cs)) &&
        run(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 * 40 - 1) "
                               "INSERT INTO %2 (\"ano\", \"numero\", \"associacao\", \"colectivid\", \"concorre\", "
                               "\"oficial\", \"p_tipo2g\", \"p_tipo2t\", \"media\", \"lgpombo\") "
                               "SELECT 2024, i / %1 + 1, 1, 'AB' || char(65 + (i % %1 % %3 + 1) % 4), i % %1 % %3 + 1, "
                               "CASE WHEN i % 97 = 0 THEN 'N' ELSE 'S' END, "
                               "max(0, %1 / 5 - i % %1) * 10, max(0, %1 / 4 - i % %1) * 7, "
                               "15000000 - (i % %1) * 300 + i % 7, i % %1 + 1 FROM n")
                    .arg(perRace).arg(mov).arg(members)) &&
        schema::createTable(db, *catalog::find("tmov"), &e, QStringLiteral("tmovn")) &&
        schema::createTable(db, *catalog::find("bkconc"), &e, QStringLiteral("tconn")) &&
        run(db, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(db.ref("tmovn"), mov)) &&
        run(db, QStringLiteral("INSERT INTO %1 (\"numero\", \"associacao\", \"colectivid\") "
                               "SELECT \"numero\", \"associacao\", \"colectivid\" FROM %2")
                    .arg(db.ref("tconn"), con));
    if (!e.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(e));
    // The commit is reached only when every step succeeded.
    return ok && tx.commit();
}

// The standing of the five championships straight from the definitions: the
// counted movements, their points and speeds summed a competitor, ranked by
// points and speed.
QString baselineSql(Db &db)
{
    // Each counted movement enters twice: by g under its race's type, and by tt under 'T', which
    // gives the fifth championship. Speed is added only where the points are above zero. A
    // movement marked 'N' still counts in races 10, 20, 30 and 40, whose noc is 'S'. Association,
    // club and number close the ordering, so equal points and speeds still get distinct,
    // repeatable places.
    return QStringLiteral(
               "WITH m AS (SELECT t.\"associacao\" a, t.\"colectivid\" c, t.\"concorre\" n, trim(r.\"tipo\") k, "
               "  t.\"p_tipo2g\" g, t.\"p_tipo2t\" tt, t.\"media\" md "
               "  FROM %1 t JOIN %2 r ON r.\"ano\" = t.\"ano\" AND r.\"numero\" = t.\"numero\" AND r.\"_deleted\" = 0 "
               "  WHERE t.\"_deleted\" = 0 AND (trim(t.\"oficial\") = 'S' OR trim(r.\"noc\") = 'S')), "
               "s AS (SELECT a, c, n, k, sum(g) p, sum(CASE WHEN g > 0 THEN md ELSE 0 END) v FROM m GROUP BY a, c, n, k "
               "  UNION ALL SELECT a, c, n, 'T', sum(tt), sum(CASE WHEN tt > 0 THEN md ELSE 0 END) FROM m GROUP BY a, c, n) "
               "SELECT k, a, c, n, p, v, row_number() OVER (PARTITION BY k ORDER BY p DESC, v DESC, a, c, n) FROM s")
        .arg(db.ref("tmov"), db.ref("concurso"));
}

// Median time, and the largest rise in resident memory over the level at the start of a
// repetition.
struct Figure {
    double ms = 0;
    double kbPeak = 0;
};

// `reps` must be at least 1, because the middle element is read without a check: index 1 of three
// sorted times, index 0 of one.
Figure measure(int reps, const std::function<bool()> &work)
{
    QList<double> times;
    qint64 peak = 0;
    for (int i = 0; i < reps; ++i) {
        // Hands freed heap pages back to the kernel before the starting level is read. Otherwise a
        // run could reuse pages kept from the previous one and show too small a rise. The peak is
        // reset after that, and the clock starts last so none of this is timed.
        malloc_trim(0);
        const qint64 before = statusKb("VmRSS:");
        resetPeak();
        QElapsedTimer t;
        t.start();
        if (!work()) {
            std::fprintf(stderr, "run failed\n");
            // Large enough to break both limits when a recomputation fails at 1×: 1e12 KB over
            // 600,000 clockings is over a million KB each.
            return {1e12, 1e12};
        }
        times << t.nsecsElapsed() / 1e6;
        peak = std::max(peak, statusKb("VmHWM:") - before);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], double(peak)};
}

struct Op {
    const char *name;
    std::function<bool(Db &, QString *)> run;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--make") == 0) {   // only the 1× season, kept for profiling
        const QString dir = QString::fromLocal8Bit(argv[2]);
        QString e;
        if (!datafolder::create(dir, &e))
            return 2;
        Db db(dir);
        return db.isOpen() && season(db, 1) ? 0 : 2;
    }
    const champ::Settings settings{QStringLiteral("1"), QStringLiteral("S")};
    // The position in this list ties a name to its figures: figs[s][i] belongs to ops[i]. The
    // lambdas hold `settings` by reference, which outlives them in main.
    const QList<Op> ops = {
        {"desempz", [&](Db &db, QString *e) { return champ::desempz(db, QStringLiteral("N "), settings, e); }},
        {"desempa_total_old", [&](Db &db, QString *e) { return champ::desempa_total_old(db, settings, e); }},
        {"desempa_p V", [&](Db &db, QString *e) { return champ::desempa_p(db, QStringLiteral("V"), settings, e); }},
        {"desempa_p_lugares_bom V",
         [&](Db &db, QString *e) { return champ::desempa_p_lugares_bom(db, QStringLiteral("V"), settings, e); }},
    };
    QList<Figure> base[2], figs[2];
    double baseMs[2] = {0, 0};
    qint64 clockings[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        const int scale = s == 0 ? 1 : 4;
        // Declared inside the loop and before the database, so at the end of each pass the
        // database closes first and the folder is then deleted.
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QString e;
        if (!datafolder::create(dir, &e)) {
            std::fprintf(stderr, "%s\n", qPrintable(e));
            return 2;
        }
        Db db(dir);
        if (!db.isOpen() || !season(db, scale))
            return 2;
        clockings[s] = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db.ref("tmov"))).toLongLong();
        const QString sql = baselineSql(db);
        baseMs[s] = measure(3, [&] {
                        QSqlQuery q(db.sql());
                        // Keeps Qt from caching the rows already passed, which would add to the
                        // baseline's time.
                        q.setForwardOnly(true);
                        if (!q.exec(sql))
                            return false;
                        qint64 rows = 0;
                        // SQLite produces rows as they are stepped, so the query is only fully
                        // paid for once all are fetched. Column 6 is the place, which starts at 1,
                        // so `rows` ends as the row count and an empty result counts as a failure.
                        while (q.next())
                            rows += q.value(6).toLongLong() > 0;
                        return rows > 0;
                    }).ms;
        // Three repetitions at 1×, where the limits apply, and one at 4×, which only feeds the
        // growth.
        for (const Op &op : ops)
            figs[s] << measure(s == 0 ? 3 : 1, [&] {
                QString why;
                const bool ok = op.run(db, &why);
                if (!ok)
                    std::fprintf(stderr, "%s: %s\n", op.name, qPrintable(why));
                return ok;
            });
    }
    std::printf("%lld clockings (4×: %lld); window-function query %.0f ms (4×: %.0f ms)\n", clockings[0],
                clockings[1], baseMs[0], baseMs[1]);
    std::printf("%-24s %9s %9s %7s %9s %11s\n", "run", "ms", "baseline", "ratio", "growth 4×", "KB/clocking");
    bool over = false;
    for (int i = 0; i < ops.size(); ++i) {
        const Figure &f = figs[0][i];
        const double ratio = f.ms / baseMs[0], kb = f.kbPeak / clockings[0];
        // Both comparisons are strict, so a ratio of exactly 1.2 passes.
        const bool bad = ratio > kRatio || kb > kKbPerClocking;
        over = over || bad;
        std::printf("%-24s %9.0f %9.0f %7.2f %9.2f %11.3f%s\n", ops[i].name, f.ms, baseMs[0], ratio,
                    figs[1][i].ms / f.ms, kb, bad ? "  OVER" : "");
    }
    // 1 means a limit was passed; 2 is kept for a season that could not be made.
    return over ? 1 : 0;
}
