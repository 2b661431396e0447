// zrm_bench_ledger [data-folder]: the movement listing of one year as lcp_g
// makes it (the merge into bklcp and the rows read back for the preview), the
// totals by code and the treasury map, on a large club's data folder made by
// zrm_bench_gen (500 members, 20 years) and on one four times as large. The
// listing is compared with the sqlite3 shell gathering the same rows from the
// same file. Prints figure, baseline, ratio at 1× and growth at 4×; exits 1
// when a figure misses its target: the listing under 0.3 s and at most 3× the
// shell, the totals and the map under a second.
// With a data folder, measures that folder alone.
#include "../common/benchfolder.h"
#include "../common/scaled.h"
#include "forms/ledger/money.h"
#include "platform/db.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace zrm;

namespace {

const QDate kFrom(2024, 1, 1), kTo(2024, 12, 31);

// The listing's rows gathered by the shell: general movements with their code's
// name and type, member movements with the member's label and the paid club
// dues of the period, codes 100 to 999, in the listing's order (date, code,
// then as merged).
QString baselineSql()
{
    return QStringLiteral(
               "WITH chart AS (SELECT codigo, designacao, tipo FROM cus_pro WHERE rowid IN "
               "  (SELECT min(rowid) FROM cus_pro WHERE _deleted = 0 GROUP BY codigo)),\n"
               " names AS (SELECT numero, rtrim(nome) AS nome FROM tconcorr WHERE rowid IN "
               "  (SELECT min(rowid) FROM tconcorr WHERE _deleted = 0 GROUP BY numero))\n"
               "SELECT codigo, nome_cp, tipo, quant, preco_un, total, data, desc_cp, anilha1, anilha2 FROM (\n"
               " SELECT g.codigo, rtrim(k.designacao) AS nome_cp, rtrim(k.tipo) AS tipo, g.quant, g.preco_un, g.total,"
               "  g.data, rtrim(g.nome_cp) AS desc_cp, '' AS anilha1, '' AS anilha2, 0 AS src, g.rowid AS k1, 0 AS k2,"
               "  0 AS k3, 0 AS k4\n"
               " FROM cp_geral g LEFT JOIN chart k ON k.codigo = g.codigo\n"
               " WHERE g._deleted = 0 AND g.data >= '%1' AND g.data <= '%2' AND g.codigo BETWEEN 100 AND 999\n"
               " UNION ALL\n"
               " SELECT s.codigo, rtrim(s.nome_cp), rtrim(s.tipo), s.quant, s.preco_un, s.total, s.data,"
               "  printf('%5d - %s', s.socio, coalesce(n.nome, '')), s.anilha1, s.anilha2, 1, s.socio, s.data, s.doc, s.rowid\n"
               " FROM cp_socio s LEFT JOIN names n ON n.numero = s.socio\n"
               " WHERE s._deleted = 0 AND s.data >= '%1' AND s.data <= '%2' AND s.codigo BETWEEN 100 AND 999\n"
               " UNION ALL\n"
               " SELECT 121, 'Quota de ' || printf('%02d', q.mes) || '/' || printf('%04d', q.ano), 'P', 100, q.valor,"
               "  q.valor, q.data_pag, printf('%5d - %s', q.socio, coalesce(n.nome, '')), '', '', 2, q.socio, q.ano,"
               "  q.mes, q.rowid\n"
               " FROM quotas q LEFT JOIN names n ON n.numero = q.socio\n"
               " WHERE q._deleted = 0 AND q.data_pag <> '' AND q.data_pag >= '%1' AND q.data_pag <= '%2'\n"
               ") ORDER BY data, codigo, src, k1, k2, k3, k4;\n")
        .arg(kFrom.toString(Qt::ISODate), kTo.toString(Qt::ISODate));
}

int measure(const QString &dir)
{
    Db db(dir);
    if (!db.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
        return 1;
    }
    ledger::Selection s;
    s.d1 = kFrom;
    s.d2 = kTo;
    s.c1 = 100;
    s.c2 = 999;
    QString err;
    qsizetype rows = 0;
    bench::report(QStringLiteral("listing"), bench::timeMs([&] {
        QList<QHash<QString, QVariant>> shown;
        if (!ledger::fillListing(db, s, &err, &shown))
            return false;
        rows = shown.size();
        return true;
    }));
    bench::report(QStringLiteral("listing.peak"), bench::peakMb());
    bench::report(QStringLiteral("listing.rows"), double(rows));
    bench::report(QStringLiteral("listing.shell"), bench::shellMs(db.mainFile(), baselineSql()));
    bench::report(QStringLiteral("totals"), bench::timeMs([&] { return ledger::fillTotals(db, s, &err); }));
    ledger::Treasury t;
    bench::report(QStringLiteral("treasury"),
                  bench::timeMs([&] { return ledger::fillTreasury(db, s.d1, s.d2, true, &t, &err); }));
    if (!err.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(err));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--measure"))
        return measure(args[1]);

    QTemporaryDir tmp;
    QMap<QString, double> at1, at4;
    const auto make = [](int scale, const QString &dir) { return makeBenchData(dir, QStringLiteral(ZRM_BENCH_GEN), scale); };
    if (!bench::atScales(app.applicationFilePath(), args, tmp.path(), make, &at1, &at4))
        return 2;
    auto v = [](const QMap<QString, double> &m, const char *k) { return m.value(QString::fromLatin1(k), -1); };
    bench::header();
    bool miss = false;
    bench::Row listing{QStringLiteral("lcp_g, one year (%1 rows; %2 at 4x)").arg(v(at1, "listing.rows")).arg(v(at4, "listing.rows"))};
    listing.at1 = v(at1, "listing");
    listing.baseline = v(at1, "listing.shell");
    listing.at4 = v(at4, "listing");
    listing.baseline4 = v(at4, "listing.shell");
    listing.limit = 300;
    listing.ratioLimit = 3;
    listing.target = QStringLiteral("< 300 ms, <= 3x the sqlite3 shell");
    miss |= bench::print(listing);
    bench::Row peak{QStringLiteral("  peak memory of the run")};
    peak.unit = QStringLiteral("MB");
    peak.at1 = v(at1, "listing.peak");
    peak.at4 = v(at4, "listing.peak");
    peak.target = QStringLiteral("grows with the rows, no more");
    bench::print(peak);
    bench::Row totals{QStringLiteral("lcp_c, totals by code")};
    totals.at1 = v(at1, "totals");
    totals.at4 = v(at4, "totals");
    totals.limit = 1000;
    totals.target = QStringLiteral("< 1 s");
    miss |= bench::print(totals);
    bench::Row map{QStringLiteral("treasury map (19 years' balance + the year)")};
    map.at1 = v(at1, "treasury");
    map.at4 = v(at4, "treasury");
    map.limit = 1000;
    map.target = QStringLiteral("< 1 s");
    miss |= bench::print(map);
    return miss ? 1 : 0;
}
