// zrm_bench_ledger [data-folder]: the movement listing (merge into bklcp and
// the rows read back for the preview), the totals by code and the treasury map
// of the last year on a large club's data folder made by zrm_bench_gen (500
// members, 20 years). Without an argument a temporary folder is made. Exits 1
// when the median run of any of them takes a second or more.
#include "forms/ledger/money.h"
#include "platform/db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace zrm;

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double measure(const char *what, const std::function<bool()> &run, QTextStream &out)
{
    QList<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        if (!run()) {
            std::fprintf(stderr, "%s failed\n", what);
            return 1e9;
        }
        ms << t.nsecsElapsed() / 1e6;
    }
    out << what << ": median " << median(ms) << " ms\n";
    out.flush();
    return median(ms);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir tmp;
    QString dir;
    if (argc > 1) {
        dir = QString::fromLocal8Bit(argv[1]);
    } else {
        dir = tmp.path() + QStringLiteral("/data");
        QProcess gen;
        gen.setProcessChannelMode(QProcess::ForwardedChannels);
        gen.start(QStringLiteral(ZRM_BENCH_GEN), {dir});
        if (!gen.waitForFinished(600000) || gen.exitCode() != 0) {
            std::fprintf(stderr, "zrm_bench_gen failed\n");
            return 1;
        }
    }
    Db db(dir);
    if (!db.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
        return 1;
    }
    ledger::Selection s;
    s.d1 = QDate(2024, 1, 1);
    s.d2 = QDate(2024, 12, 31);
    s.c1 = 100;
    s.c2 = 999;
    QString err;
    qsizetype rows = 0;
    const double listing = measure("movement listing (merge + rows for the preview)", [&] {
        if (!ledger::fillListing(db, s, &err))
            return false;
        rows = ledger::bklcpRows(db, QStringLiteral("bklcpp")).size();
        return true;
    }, out);
    out << "  " << rows << " rows\n";
    measure("  of which the merge into bklcp", [&] { return ledger::fillListing(db, s, &err); }, out);
    measure("  of which the rows read back", [&] { return !ledger::bklcpRows(db, QStringLiteral("bklcpp")).isEmpty(); }, out);
    const double totals = measure("totals by code", [&] { return ledger::fillTotals(db, s, &err); }, out);
    ledger::Treasury t;
    const double map = measure("treasury map (opening balance over 19 years + the year)", [&] {
        return ledger::fillTreasury(db, s.d1, s.d2, true, &t, &err);
    }, out);
    out << "  opening balance " << t.saldoInicial.toString() << ", final " << t.saldoFinal.toString() << "\n";
    if (!err.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(err));
    return std::max({listing, totals, map}) < 1000 ? 0 : 1;
}
