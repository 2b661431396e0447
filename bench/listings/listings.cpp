// zrm_bench_listings: the member-based listings run through their forms on a
// club of 500 members with 20 years of dues and 40 account movements a member
// and year, and on one four times as large; the member list also on 8,000
// members. Each figure is the click on the print button up to the preview (the
// rows gathered, marks and scratch rows written), beside the SQL that gives the
// same rows on the same file, run in the same process. Prints the figure, the
// baseline, their ratio and the growth at 4×; exits 1 when a ratio passes 3.
#include "../../tests/support/formdriver.h"

#include "platform/db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A ratio of exactly 3 still passes, because the check in main uses a strict comparison.
constexpr double kRatio = 3.0;
// kYear has to lie inside the filled years, which run from 2005 to 2005 + 20 - 1 = 2024. Outside
// them the paid listings would find no dues and count as failed runs.
constexpr int kYears = 20, kFirstYear = 2005, kYear = 2024;

// Takes the list by value, so sorting leaves the caller's order alone. Five values give index 2,
// the true middle; an even count would give the upper of the two middle ones. The list must not be
// empty.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of five runs of `work`, each after `setUp` (untimed).
double timed(const std::function<bool()> &work, const std::function<bool()> &setUp = [] { return true; })
{
    // The first failure ends the measurement with 1e9 ms instead of a time, so no median is taken
    // from fewer than five runs. The timer starts after setUp has returned, which keeps the typing
    // into the fields out of the figure.
    QList<double> ms;
    for (int i = 0; i < 5; ++i) {
        if (!setUp()) {
            std::fprintf(stderr, "set-up failed\n");
            return 1e9;
        }
        QElapsedTimer t;
        t.start();
        if (!work()) {
            std::fprintf(stderr, "run failed\n");
            return 1e9;
        }
        ms << t.nsecsElapsed() / 1e6;
    }
    return median(ms);
}

// Fills the tables from a recursive counter, so the same member count gives the same rows. The 12
// clubs are the pairs of 3 associations and 4 codes, and each member's pair is among them: member
// 7 gets association 1 + 7 % 3 = 2 and code ABD, which is the club row with i = 10. Members whose
// number divides by ten are inactive, 50 of 500.
bool fill(FormDriver &d, int members, bool history)
{
    // The space in "i % 3" matters: QString::arg would take "%3" for a placeholder. In "i % %2"
    // the first sign is SQL's modulo and the second is the placeholder for the member count.
    const QString seq = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    QStringList sql{
        QStringLiteral("INSERT INTO colect (associ, codigo, nome) SELECT 1 + i % 3, 'AB' || char(65 + i / 3), "
                       "'Clube ' || i FROM (%1 SELECT i - 1 AS i FROM n)")
            .arg(seq.arg(12)),
        QStringLiteral("INSERT INTO categ (codigo, nome, paga) SELECT i, 'Categoria ' || i, 'S' FROM (%1 SELECT i FROM n)")
            .arg(seq.arg(3)),
        QStringLiteral("INSERT INTO tconcorr (numero, nome, morada_1, localidade, associacao, colectivid, categ, "
                       "quota, quotaf, seguro, activo) SELECT i, 'Sócio número ' || i || ' da Silva', 'Rua ' || i, "
                       "'Lisboa', 1 + i % 3, 'AB' || char(65 + i % 4), 1 + i % 3, 1500, 2500, 1000, "
                       "CASE WHEN i % 10 = 0 THEN 'N' ELSE 'S' END FROM (%1 SELECT i FROM n)")
            .arg(seq.arg(members))};
    // The counter runs through all members before the period moves on. With 500 members, i =
    // 115,000 to 115,499 is period 230, so year 2005 + 230 / 12 = 2024 and month 230 % 12 + 1 = 3.
    // Movements work alike with 40 to a year, and their day stays within 1 to 28, so each date
    // exists in any month. Without history these four tables get no rows, which is enough for the
    // member list.
    if (history)
        sql << QStringLiteral("INSERT INTO quotas (socio, ano, mes, valor, doc_pag) SELECT i % %2 + 1, %3 + i / %2 / 12, "
                              "i / %2 % 12 + 1, 1500, CASE WHEN i % 5 = 0 THEN 0 ELSE i END FROM (%1 SELECT i - 1 AS i FROM n)")
                   .arg(seq.arg(members * 12 * kYears)).arg(members).arg(kFirstYear)
            << QStringLiteral("INSERT INTO quotasf (socio, ano, valor, doc_pag) SELECT i % %2 + 1, %3 + i / %2, 2500, "
                              "CASE WHEN i % 7 = 0 THEN 0 ELSE i END FROM (%1 SELECT i - 1 AS i FROM n)")
                   .arg(seq.arg(members * kYears)).arg(members).arg(kFirstYear)
            << QStringLiteral("INSERT INTO quotass (socio, ano, valor, doc_pag) SELECT i % %2 + 1, %3 + i / %2, 1000, "
                              "CASE WHEN i % 9 = 0 THEN 0 ELSE i END FROM (%1 SELECT i - 1 AS i FROM n)")
                   .arg(seq.arg(members * kYears)).arg(members).arg(kFirstYear)
            << QStringLiteral("INSERT INTO cp_socio (socio, data, codigo, tipo, nome_cp, quant, preco_un, total, vpago, doc) "
                              "SELECT i % %2 + 1, (%3 + i / %2 / 40) || '-' || substr('0' || (i / %2 % 12 + 1), -2) || '-' || "
                              "substr('0' || (i / %2 % 28 + 1), -2), "
                              "112, 'P', 'Movimento ' || (i / %2 % 40), 100, 500, 500, CASE WHEN i % 3 = 0 THEN 0 ELSE 500 END, i "
                              "FROM (%1 SELECT i - 1 AS i FROM n)")
                   .arg(seq.arg(members * 40 * kYears)).arg(members).arg(kFirstYear);
    // One transaction around the inserts spares a commit for each statement. A failed statement
    // returns before COMMIT, and main then ends with status 2.
    d.exec(QStringLiteral("BEGIN"));
    for (const QString &s : sql)
        if (!d.exec(s)) {
            std::fprintf(stderr, "%s\n", qPrintable(s));
            return false;
        }
    return d.exec(QStringLiteral("COMMIT"));
}

// Every value of every row, as a reader of the rows would take them.
bool readAll(zrm::Db &db, const QString &sql, const QVariantList &binds = {})
{
    // Forward-only keeps Qt from caching rows already passed, so the baseline pays for reading and
    // not for storing.
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec())
        return false;
    const int n = q.record().count();
    qint64 rows = 0;
    // Each value is fetched although it is dropped, since stepping through the rows alone would
    // leave out the cost of turning columns into QVariants.
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            q.value(i);
        ++rows;
    }
    // An empty result counts as failure, so a baseline whose conditions match nothing can't pass
    // as a very fast one.
    return rows > 0;
}

// One listing: how to bring its form to the click, and the plain SQL it is measured against.
// Values typed by setUp and values fixed in baseline must select the same rows, or the ratio
// compares different work.
struct Case {
    const char *name;
    const char *form;
    std::function<bool(FormDriver &)> setUp;   // the form open, the fields filled
    const char *button;
    std::function<bool(zrm::Db &)> baseline;
};

// The _deleted tests on colect and categ stand in the join conditions, not in WHERE, so a member
// whose club or category is removed stays in the list with an empty name. With 500 members it
// gives 450 rows.
const QString kMembersSql = QStringLiteral(
    "SELECT t.*, c.nome, g.nome FROM tconcorr t "
    "LEFT JOIN colect c ON c._deleted = 0 AND c.associ = t.associacao AND c.codigo = t.colectivid "
    "LEFT JOIN categ g ON g._deleted = 0 AND g.codigo = t.categ "
    "WHERE t._deleted = 0 AND t.activo <> 'N' ORDER BY t.numero");

// The paid list: every member's mark (a paying category, the period's row paid)
// written, then the active members marked as paid read with their club's name.
bool paidBaseline(zrm::Db &db, const QString &dues, bool monthly)
{
    // The marks are cleared first because each later UPDATE touches just the members it finds a
    // match for; marks from the run before would otherwise survive. For March 2024 and 500
    // members, member 1 has i = 115,000, which divides by 5, so doc_pag is 0, var_n stays 0 and
    // the member is left out. Member 2 has doc_pag 115,001, gets var_n 1500 and is listed. The
    // yearly tables are filled without a month, so %4 is then empty.
    const QString t = db.ref(QStringLiteral("tconcorr"));
    bool ok = true;
    for (const QString &s :
         {QStringLiteral("BEGIN"), QStringLiteral("UPDATE %1 SET var_c = ' ', var_n = 0").arg(t),
          QStringLiteral("UPDATE %1 AS t SET var_c = g.paga FROM categ g WHERE g._deleted = 0 AND g.codigo = t.categ").arg(t),
          QStringLiteral("UPDATE %1 AS t SET var_n = q.valor FROM %2 q WHERE q._deleted = 0 AND q.socio = t.numero "
                         "AND q.ano = %3 %4 AND q.doc_pag > 0")
              .arg(t, dues)
              .arg(kYear)
              .arg(monthly ? QStringLiteral("AND q.mes = 3") : QString()),
          QStringLiteral("COMMIT")})
        if (ok)
            db.exec(s, {}, &ok);
    return ok && readAll(db, QStringLiteral("SELECT t.*, c.nome FROM tconcorr t LEFT JOIN colect c ON c._deleted = 0 "
                                            "AND c.associ = t.associacao AND c.codigo = t.colectivid "
                                            "WHERE t._deleted = 0 AND t.activo = 'S' AND t.var_c = 'S' AND t.var_n > 0 "
                                            "ORDER BY t.numero"));
}

bool dues(FormDriver &d, bool monthly)
{
    // The range 1 to 99999 covers the largest club filled here. Month 3 and kYear are the same
    // values paidBaseline has in its SQL, so a change here needs the same change there.
    return d.replace("xlocal1", "1") && d.replace("xlocal2", "99999") && (!monthly || d.replace("xmes", "3")) &&
           d.replace("xano", QString::number(kYear));
}

// The statement: the member's movements written into bkrec and read back.
bool statementBaseline(zrm::Db &db)
{
    // bkrec is emptied on each run; otherwise five runs would pile up 4,000 rows instead of 800.
    // Member 7 is also the number the lcc case types into xlocal1, and the form's start date of
    // 2000 lies before the first movement in 2005, so both sides cover all 800.
    const QString bk = db.ref(QStringLiteral("bkrec"));
    bool ok = true;
    for (const QString &s : {QStringLiteral("BEGIN"), QStringLiteral("DELETE FROM %1").arg(bk),
                             QStringLiteral("INSERT INTO %1 (socio, data, codigo, tipo, nome_cp, quant, preco_un, total, "
                                            "pago, descricao, anilha1, anilha2, divida, nome) "
                                            "SELECT m.socio, m.data, m.codigo, m.tipo, m.nome_cp, m.quant, m.preco_un, "
                                            "m.total, m.pago, m.descricao, m.anilha1, m.anilha2, m.total - m.vpago, t.nome "
                                            "FROM cp_socio m JOIN tconcorr t ON t.numero = m.socio AND t._deleted = 0 "
                                            "WHERE m._deleted = 0 AND m.socio = 7 ORDER BY m.data, m.doc")
                                 .arg(bk),
                             QStringLiteral("COMMIT")})
        if (ok)
            db.exec(s, {}, &ok);
    return ok && readAll(db, QStringLiteral("SELECT * FROM %1 WHERE _deleted = 0 ORDER BY socio, data").arg(bk));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The member list must stay first: the third scale stops after index 0, and the last printed
    // line reads figs[0].
    const QList<Case> cases = {
        {"member list (lconcorr)", "lconcorr", [](FormDriver &) { return true; }, "imprimir",
         [](zrm::Db &db) { return readAll(db, kMembersSql); }},
        {"statement (lcc), 800 movements", "lcc",
         [](FormDriver &d) { return d.replace("xlocal1", "7") && d.tab() && d.replace("xdata1", "01/01/2000"); },
         "Command1", statementBaseline},
        {"paid monthly dues (lpag_sn)", "lpag_sn", [](FormDriver &d) { return dues(d, true); }, "Command1",
         [](zrm::Db &db) { return paidBaseline(db, QStringLiteral("quotas"), true); }},
        {"paid federation dues (lpag_snf)", "lpag_snf", [](FormDriver &d) { return dues(d, false); }, "Command1",
         [](zrm::Db &db) { return paidBaseline(db, QStringLiteral("quotasf"), false); }},
        {"paid insurance (lpag_sns)", "lpag_sns", [](FormDriver &d) { return dues(d, false); }, "Command1",
         [](zrm::Db &db) { return paidBaseline(db, QStringLiteral("quotass"), false); }},
    };
    // Scales: the club, four times the club, and the member list on 8,000 members.
    struct Figures {
        // Indexed by scale. Listings that are skipped at 8,000 members keep 0 in the third place,
        // and those zeros are not printed.
        double ms[3] = {0, 0, 0}, base[3] = {0, 0, 0};
    };
    QList<Figures> figs(cases.size());
    for (int s = 0; s < 3; ++s) {
        const int members = s == 0 ? 500 : s == 1 ? 2000 : 8000;
        // Each scale gets its own driver, and fill numbers the members from 1 again.
        FormDriver d;
        if (!fill(d, members, s < 2))
            return 2;
        // The baselines go through a separate Db object on the driver's data folder, so both sides
        // work on the same file.
        zrm::Db db(d.dataDir());
        for (int c = 0; c < cases.size(); ++c) {
            const Case &k = cases[c];
            if (s == 2 && c > 0)
                break;
            // The form is opened once, outside the timing, and the five clicks go to the same open
            // form; setUp types the fields anew before each of them.
            if (!d.open(QString::fromLatin1(k.form))) {
                std::fprintf(stderr, "%s: %s\n", k.name, qPrintable(d.error()));
                return 2;
            }
            d.reports().setLayOut(false);
            figs[c].ms[s] = timed([&] {
                // The reports are cleared before each click so that a count of 1 proves this click
                // made exactly one. A report without rows is a failed run, as in readAll.
                d.reports().clear();
                const bool ok = d.click(QString::fromLatin1(k.button)) && d.reports().count() == 1 &&
                                !d.reports().last().rows.isEmpty();
                if (!ok)
                    std::fprintf(stderr, "%s: %s %s\n", k.name, qPrintable(d.error()),
                                 qPrintable(d.takeMessages().join(QLatin1String(" / "))));
                return ok;
            }, [&] { return k.setUp(d); });
            // Messages still waiting after the runs are printed but don't change the exit status.
            if (!d.messages().isEmpty())
                std::fprintf(stderr, "%s: %s\n", k.name, qPrintable(d.messages().join(" / ")));
            // The form is closed before the baseline runs, as some baselines rewrite tconcorr and
            // bkrec in the same folder.
            d.closeForm();
            figs[c].base[s] = timed([&] { return k.baseline(db); });
        }
    }
    std::printf("%-34s %9s %9s %7s %9s\n", "listing", "ms", "sqlite3", "ratio", "growth 4×");
    bool over = false;
    // Prints one row and remembers in `over` whether any printed ratio was too high. A growth of 0
    // means not measured and leaves the column blank.
    auto line = [&](const QString &name, double ms, double base, double growth) {
        const double ratio = ms / base;
        over = over || ratio > kRatio;
        std::printf("%-34s %9.1f %9.1f %7.2f %9s%s\n", qPrintable(name), ms, base, ratio,
                    growth > 0 ? qPrintable(QString::number(growth, 'f', 2)) : "", ratio > kRatio ? "  OVER" : "");
    };
    // The ratio shown is that of the 500-member club; the larger one serves for the growth. Work
    // in step with the club gives about 4, while the statement covers one member with 800
    // movements at both scales. Growth has no limit and doesn't affect the exit status.
    for (int c = 0; c < cases.size(); ++c)
        line(QString::fromUtf8(cases[c].name), figs[c].ms[0], figs[c].base[0], figs[c].ms[1] / figs[c].ms[0]);
    line(QStringLiteral("member list, 8,000 members"), figs[0].ms[2], figs[0].base[2], 0);
    return over ? 1 : 0;
}
