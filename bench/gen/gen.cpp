// zrm_bench_gen [--scale N] <data-folder>: a large club's data folder for the
// benchmarks: 500 members, 20 years of monthly dues, yearly federation dues and
// insurance, 40 account movements per member and year with their payments, 200
// general movements a year. --scale N makes a club N times as large (N × 500
// members, N × 200 general movements a year, the same history per member), so a
// bench can show how a figure grows with the tables. Deterministic (fixed seed),
// so runs compare.
#include "platform/catalog.h"
#include "platform/datafolder.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/keys.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

using namespace zrm;

namespace {

// Other benches rely on these values: the forms bench types member 250 and expects 20 × 40 = 800
// movements, and the ledger bench lists 2024, the last of the 20 years from 2005. At scale 1 they
// give 120,000 monthly dues and 400,000 account movements.
constexpr int kMembersPerScale = 500;
constexpr int kYears = 20;
constexpr int kFirstYear = 2005;
constexpr int kMovementsPerYear = 40;
constexpr int kGeneralPerYearPerScale = 200;

// One prepared INSERT over chosen columns, values converted as the Table does.
class Inserter {
public:
    // Columns, marks and later the values correspond by position. The table and each column must
    // be in the catalogue, as the looked-up pointers are dereferenced directly.
    Inserter(Db &db, const QString &table, const QStringList &cols) : q_(db.sql())
    {
        const catalog::TableDef *def = catalog::find(table);
        QStringList marks, quoted;
        for (const QString &c : cols) {
            cols_ << *def->column(c);
            marks << QStringLiteral("?");
            quoted << QLatin1Char('"') + c + QLatin1Char('"');
        }
        if (!q_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(db.ref(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
            qFatal("prepare %s: %s", qPrintable(table), qPrintable(q_.lastError().text()));
    }
    // `values` needs one entry per column, in the constructor's order. Every position is bound
    // anew on each call, so nothing carries over from the previous row. A refused value or a
    // failed insert ends the program, which is before main's only commit.
    void add(const QVariantList &values)
    {
        for (int i = 0; i < cols_.size(); ++i) {
            QString err;
            const QVariant v = catalog::toStorage(cols_[i], values[i], &err);
            if (!v.isValid())
                qFatal("%s", qPrintable(err));
            q_.bindValue(i, v);
        }
        if (!q_.exec())
            qFatal("insert: %s", qPrintable(q_.lastError().text()));
        ++rows_;
    }
    qint64 rows() const { return rows_; }

private:
    QSqlQuery q_;
    QList<catalog::Column> cols_;
    qint64 rows_ = 0;
};

// Takes hundredths: 1500 becomes 15.00. Quantities go through it too, so money(100) is a quantity
// of 1.00.
QVariant money(qint64 cents) { return QVariant::fromValue(Decimal::fromUnits(cents, 2)); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int scale = 1;
    QString dir;
    bool ok = true;
    // Accepts one folder and --scale with a number, in either order. A --scale without a value
    // falls through to the last branch, as do a second folder and unknown options; a number that
    // does not parse clears `ok` through toInt.
    for (int i = 0; i < args.size() && ok; ++i) {
        if (args[i] == QLatin1String("--scale") && i + 1 < args.size())
            scale = args[++i].toInt(&ok);
        else if (dir.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            dir = args[i];
        else
            ok = false;
    }
    if (!ok || dir.isEmpty() || scale < 1) {
        std::fprintf(stderr, "usage: zrm_bench_gen [--scale N] <data-folder>\n");
        return 2;
    }
    const int kMembers = kMembersPerScale * scale;
    const int kGeneralPerYear = kGeneralPerYearPerScale * scale;
    QElapsedTimer timer;
    timer.start();
    QString err;
    if (!datafolder::create(dir, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    // The data depends on the order of the draws as well as on the seed. Adding, removing or
    // moving one bounded() call shifts every later value, and figures no longer compare with those
    // of earlier runs.
    QRandomGenerator rnd(20240131);
    Db db(dir);
    if (!db.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
        return 1;
    }
    // One transaction for all the rows; committing each insert separately would make SQLite sync
    // to disk row by row.
    Transaction tx(db);

    Inserter associ(db, "associ", {"codigo", "nome"});
    for (int a = 1; a <= 3; ++a)
        associ.add({a, QStringLiteral("Associação %1").arg(a)});
    Inserter colect(db, "colect", {"associ", "codigo", "nome"});
    for (int a = 1; a <= 3; ++a)
        for (int c = 1; c <= 4; ++c)
            colect.add({a, QString::number(c), QStringLiteral("Clube %1/%2").arg(a).arg(c)});
    Inserter socio(db, "socio", {"codigo", "nome", "imp_i"});
    socio.add({1, QStringLiteral("Clube Columbófilo de Ensaio"), QStringLiteral("S")});

    Inserter member(db, "tconcorr", {"numero", "nome", "morada_1", "localidade", "associacao", "colectivid", "categ",
                                     "data_adm", "quota", "quotaf", "seguro", "fed", "activo"});
    // The remainders by 3 and by 4 spread the members over all 12 clubs inserted above: member 5
    // gets association 3, club 2.
    for (int n = 1; n <= kMembers; ++n)
        member.add({n, QStringLiteral("Sócio número %1 da Silva").arg(n), QStringLiteral("Rua %1").arg(n),
                    QStringLiteral("Lisboa"), 1 + n % 3, QString::number(1 + n % 4), 1,
                    QDate(kFirstYear, 1, 1).addDays(n), money(1500), money(2500), money(1000), 10000 + n,
                    QStringLiteral("S")});

    Inserter quotas(db, "quotas", {"socio", "ano", "mes", "valor", "doc_pag", "data_pag"});
    Inserter quotasf(db, "quotasf", {"socio", "nome", "ano", "valor", "doc_pag", "data_pag"});
    Inserter quotass(db, "quotass", {"socio", "nome", "ano", "valor", "doc_pag", "data_pag"});
    // Each kind of dues numbers its own documents, and only paid rows take a number. Unpaid rows
    // carry document 0 and an empty date.
    int docQ = 0, docF = 0, docS = 0;
    for (int y = kFirstYear; y < kFirstYear + kYears; ++y)
        for (int n = 1; n <= kMembers; ++n) {
            for (int mth = 1; mth <= 12; ++mth) {
                // Eight draws in ten pay, on the 10th of the month due; the yearly dues below are
                // paid in nine of ten.
                const bool paid = rnd.bounded(10) < 8;
                quotas.add({n, y, mth, money(1500), paid ? ++docQ : 0, paid ? QDate(y, mth, 10) : QDate()});
            }
            // These two tables store the name as well, so the text has to match the one given to
            // tconcorr.
            const QString nome = QStringLiteral("Sócio número %1 da Silva").arg(n);
            const bool pf = rnd.bounded(10) < 9, ps = rnd.bounded(10) < 9;
            quotasf.add({n, nome, y, money(2500), pf ? ++docF : 0, pf ? QDate(y, 3, 1) : QDate()});
            quotass.add({n, nome, y, money(1000), ps ? ++docS : 0, ps ? QDate(y, 3, 1) : QDate()});
        }

    Inserter mov(db, "cp_socio", {"socio", "data", "codigo", "tipo", "nome_cp", "quant", "preco_un", "total", "anilha1",
                                  "anilha2", "vpago", "doc"});
    Inserter pag(db, "cp_pag", {"data_s", "codigo_s", "desc_s", "total_s", "doc_pag", "data_pag", "valor", "descricao",
                                "socio", "doc_s"});
    // `doc` is unique to each account movement, while `docPag` advances once per member and year,
    // so all payments of that member's year share one payment document.
    qint64 doc = 0, docPag = 0;
    for (int y = kFirstYear; y < kFirstYear + kYears; ++y)
        for (int n = 1; n <= kMembers; ++n) {
            ++docPag;
            for (int k = 0; k < kMovementsPerYear; ++k) {
                // Days stop at 28, so the date is valid in every month: k = 30 gives 3 July.
                const QDate data(y, 1 + k % 12, 1 + k % 28);
                const bool rings = k % 8 == 0;
                // Both are in hundredths: quantities of 1.00 to 20.00 and prices of 0.50 to 5.49.
                const qint64 quant = 100 * (1 + rnd.bounded(20)), preco = 50 + rnd.bounded(500);
                // Multiplying two amounts in hundredths needs one division by 100: 300 × 250 / 100
                // = 750, that is 3.00 × 2.50 = 7.50. The quantity is a multiple of 100, so nothing
                // is lost to rounding.
                const qint64 total = quant * preco / 100;
                const int code = rings ? 111 : 112;
                // k stays below 100, so no two ring numbers of a year coincide: member 250 with k
                // = 8 in 2024 gets 0025008/24.
                const QString ring1 = rings ? QStringLiteral("%1/%2").arg(n * 100 + k, 7, 10, QLatin1Char('0')).arg(y % 100, 2, 10, QLatin1Char('0')) : QString();
                const bool paid = rnd.bounded(10) < 7;
                ++doc;
                mov.add({n, data, code, QStringLiteral("P"), QStringLiteral("Movimento %1").arg(k), money(quant),
                         money(preco), money(total), ring1, ring1, money(paid ? total : 0), doc});
                // The payment points back to its movement by member and `doc`, and repeats the
                // total that the movement holds as vpago.
                if (paid)
                    pag.add({data, code, QStringLiteral("Movimento %1").arg(k), money(total), docPag, data.addDays(5),
                             money(total), QString(), n, doc});
            }
        }

    Inserter geral(db, "cp_geral", {"data", "codigo", "tipo", "nome_cp", "quant", "preco_un", "total"});
    for (int y = kFirstYear; y < kFirstYear + kYears; ++y)
        for (int k = 0; k < kGeneralPerYear; ++k) {
            // Every third movement is a cost, with code 142, type C and a negative amount; the
            // others are 112, type P and positive. The quantity is 1.00, so price and total are
            // equal.
            const bool cost = k % 3 == 0;
            const qint64 preco = 100 + rnd.bounded(10000);
            geral.add({QDate(y, 1 + k % 12, 1 + k % 28), cost ? 142 : 112, cost ? QStringLiteral("C") : QStringLiteral("P"),
                       QStringLiteral("Geral %1").arg(k), money(100), money(preco), money(cost ? -preco : preco)});
        }
    if (!tx.commit()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
        return 1;
    }
    QTextStream out(stdout);
    out << "data folder " << dir << " in " << timer.elapsed() << " ms\n"
        << "tconcorr " << member.rows() << ", quotas " << quotas.rows() << ", quotasf " << quotasf.rows()
        << ", quotass " << quotass.rows() << ", cp_socio " << mov.rows() << ", cp_pag " << pag.rows()
        << ", cp_geral " << geral.rows() << "\n";
    return 0;
}
