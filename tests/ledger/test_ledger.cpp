// The club's money: general movements, the merge behind every listing and map,
// totals by code, the Modelo 22 boxes, the treasury map, the ring search and
// the list of rings sold.
#include "forms/accounts/con_anilha.h"
#include "forms/ledger/money.h"
#include "forms/ledger/selection.h"
#include "ui/list.h"
#include "platform/db.h"
#include "platform/store.h"
#include "platform/table.h"
#include "reports/fonts.h"
#include "reports/paint.h"
#include "support/formdriver.h"
#include "ui/fields.h"
#include "ui/form.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zrm;
using ledger::Line;
using ledger::Selection;

namespace {

// Checks the club's accounts from two sides: by calling the ledger functions on a database, and by
// driving the forms through FormDriver and looking at the report they hand over. Each test fills a
// data folder of its own with small helpers (chart, geral, socioMov, member, add), lets the code
// under test fill the work tables bklcp, bal_tes or bk_c_p, and reads those or the stored rows
// back. Values read by plain SQL are whole hundredths, so -21.00 appears as -2100, while Table and
// report values are Decimal. The rows must be in place before the form opens or the function runs.
Decimal dec(const char *s) { return Decimal::parse(QString::fromLatin1(s), 2).value(); }
// Table::Values takes QVariant, so the two-decimal value is wrapped. "15" is stored as 1500.
QVariant money(const char *s) { return QVariant::fromValue(dec(s)); }

// Opens and closes its own database for a single row, so the tests need no open connection to
// prepare data. A failed check here leaves this helper alone: the calling test goes on, but is
// reported as failed.
void add(const QString &dataDir, const QString &table, const Table::Values &v, bool deleted = false)
{
    Db db(dataDir);
    Table t(db, table);
    QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
    QVERIFY2(t.append(v), qPrintable(t.lastError()));
    // Removing marks the row in _deleted and keeps it in the table. It acts on the row just
    // appended.
    if (deleted)
        QVERIFY(t.remove());
}

// A few codes beside the internal ones of the initial data.
void chart(const QString &dir)
{
    add(dir, "cus_pro", {{"codigo", 130}, {"designacao", "Subsídios"}, {"tipo", "P"}, {"mov", "S"},
                         {"modelo22", "A1"}, {"num_bal", 106}});
    // A cost alone in its box, which shows the sign a box of costs gets.
    add(dir, "cus_pro", {{"codigo", 200}, {"designacao", "Compras"}, {"tipo", "C"}, {"mov", "S"},
                         {"modelo22", "B2"}, {"num_bal", 203}});
    // Shares box A1 with code 130 but is a cost, so the two net against each other in the Modelo
    // 22 map.
    add(dir, "cus_pro", {{"codigo", 205}, {"designacao", "Transportes"}, {"tipo", "C"}, {"mov", "S"},
                         {"modelo22", "A1"}, {"num_bal", 205}});
    // A heading code: mov "N" forbids movements, and the entry form must refuse it.
    add(dir, "cus_pro", {{"codigo", 190}, {"designacao", "Custos"}, {"tipo", ""}, {"mov", "N"}});
}

// An invalid date stores an undated movement. The amounts are given as text to keep them exact
// decimals.
void geral(const QString &dir, const QDate &d, qint64 codigo, const char *q, const char *p, const QString &nome = "mov",
           bool deleted = false)
{
    // tipo and total deliberately stale: every listing refreshes them.
    add(dir, "cp_geral", {{"data", d}, {"codigo", codigo}, {"tipo", "X"}, {"nome_cp", nome}, {"quant", money(q)},
                          {"preco_un", money(p)}, {"total", money("0")}}, deleted);
}

// The type is "P" whatever the code, and the total fits that type. A movement on a cost code such
// as 200 is therefore wrong until a refresh turns it to "C" and negates the total.
void socioMov(const QString &dir, qint64 socio, const QDate &d, qint64 codigo, const char *q, const char *p,
              const QString &a1 = {}, const QString &a2 = {}, qint64 doc = 1, bool deleted = false)
{
    // Rounded to two decimals like the stored column: 10 times 0.55 gives 5.50.
    const Decimal t = Decimal::mul(dec(q), dec(p), 2);
    add(dir, "cp_socio", {{"socio", socio}, {"data", d}, {"codigo", codigo}, {"tipo", "P"}, {"nome_cp", "Anilhas"},
                          {"quant", money(q)}, {"preco_un", money(p)}, {"total", QVariant::fromValue(t)},
                          {"anilha1", a1}, {"anilha2", a2}, {"doc", doc}}, deleted);
}

// Association and club together point to the club's row in colect, which the ring search looks up
// for the club name.
void member(const QString &dir, qint64 n, const QString &nome, qint64 assoc = 0, const QString &club = {}, qint64 fed = 0)
{
    add(dir, "tconcorr", {{"numero", n}, {"nome", nome}, {"associacao", assoc}, {"colectivid", club}, {"fed", fed},
                          {"activo", "S"}});
}

// The tag decides the order of the rows: "bklcp" by code, "bklcpp" by movement date, "bklcpm" by
// Modelo 22 box and then code. The rows are copied out, so they outlive the database opened here.
QList<Line> bklcp(const QString &dir, const QString &tag)
{
    Db db(dir);
    Table t(db, "bklcp", tag);
    QList<Line> out;
    for (t.first(); !t.eof(); t.next()) {
        Line l;
        l.codigo = t.num("codigo");
        l.nome_cp = t.text("nome_cp");
        l.tipo = t.text("tipo");
        l.mov = t.text("mov");
        l.quant = t.dec("quant");
        l.preco_un = t.dec("preco_un");
        l.total = t.dec("total");
        // An undated row gives an empty text rather than a formatted invalid date, so tests can
        // compare it with QString().
        l.data = t.date("data").isValid() ? t.date("data").toString(Qt::ISODate) : QString();
        l.desc_cp = t.text("desc_cp");
        l.anilha1 = t.text("anilha1");
        l.anilha2 = t.text("anilha2");
        l.modelo22 = t.text("modelo22");
        l.totmod = t.dec("totmod");
        out << l;
    }
    return out;
}

// Returns the first row of the code in list order, or null when there is none. The pointer goes
// into the list passed in: keep that list alive, or use the result within the same expression when
// passing a temporary.
const Line *byCode(const QList<Line> &rows, qint64 c)
{
    for (const Line &l : rows)
        if (l.codigo == c)
            return &l;
    return nullptr;
}

QDate D(int y, int m, int d) { return QDate(y, m, d); }

} // namespace

// Qt Test runs the slots in this order; one with a _data twin runs once for each row the twin
// adds. No slot depends on data left by another.
class TestLedger : public QObject {
    Q_OBJECT
private slots:
    void refresh();
    void refreshEveryRow_data();
    void refreshEveryRow();
    void mergeSources_data();
    void mergeSources();
    void mergeRows();
    void totalsByCode();
    void modelo22();
    void treasury();
    void treasuryOlder();
    void movementForm();
    void movementChange();
    void movementNegativeRefused();
    void movementBrowseFields();
    void listingForm();
    void mapForms();
    void treasuryNoFirstDay();
    void largeAmountsPrintWhole_data();
    void largeAmountsPrintWhole();
    void headerNamesOfCodesPrinted_data();
    void headerNamesOfCodesPrinted();
    void longestTitlesFit();
    void ringSearch();
    void ringSearchHalfRange();
    void ringsSold();
    void screenshot();
};

// The refresh takes the type from the chart and works the total out again from quantity and price,
// whatever the row held before.
void TestLedger::refresh()
{
    FormDriver d;
    chart(d.dataDir());
    geral(d.dataDir(), D(2012, 1, 5), 200, "2", "10.50");      // cost
    geral(d.dataDir(), D(2012, 1, 5), 130, "2", "10.50");      // income
    geral(d.dataDir(), D(2012, 1, 5), 777, "3", "1.25");       // code gone from the chart
    // A deleted movement on a good code: its type "X" must still be there afterwards.
    geral(d.dataDir(), D(2012, 1, 5), 200, "1", "1", "x", true);
    Db db(d.dataDir());
    {
        // The caller owns the transaction: the refresh runs inside it and the caller commits. The
        // block ends it before the rows are read.
        Transaction tx(db);
        QVERIFY(ledger::recalcula_totais(db));
        QVERIFY(tx.commit());
    }
    // Row order is insertion order, so the indexes below follow the four geral calls above.
    const auto rows = readRows(d.dataDir(), "SELECT tipo, total, _deleted FROM cp_geral ORDER BY rowid");
    QCOMPARE(rows[0]["tipo"].toString(), "C");
    // 2 times 10.50 is 21.00, negative because the code is a cost.
    QCOMPARE(rows[0]["total"].toLongLong(), -2100);
    QCOMPARE(rows[1]["tipo"].toString(), "P");
    QCOMPARE(rows[1]["total"].toLongLong(), 2100);
    // A code missing from the chart gets a single blank as its type, not an empty text, and its
    // total keeps the positive sign: 3 times 1.25 is 375 cents.
    QCOMPARE(rows[2]["tipo"].toString(), " ");
    QCOMPARE(rows[2]["total"].toLongLong(), 375);
    QCOMPARE(rows[3]["tipo"].toString(), "X");      // a deleted row is left alone
    // The same refresh serves the member accounts.
    socioMov(d.dataDir(), 7, D(2012, 1, 5), 200, "2", "10.50");
    {
        Transaction tx(db);
        // Without a table name the refresh works on cp_geral; cp_socio must be named.
        QVERIFY(ledger::recalcula_totais(db, "cp_socio"));
        QVERIFY(tx.commit());
    }
    const auto socio = readRows(d.dataDir(), "SELECT tipo, total FROM cp_socio");
    // socioMov stored "P" and plus 21.00, so both columns had to change.
    QCOMPARE(socio[0]["tipo"].toString(), "C");
    QCOMPARE(socio[0]["total"].toLongLong(), -2100);
    // A code that changes its type turns its movements over at the next
    // refresh; a half cent rounds away from zero either way.
    geral(d.dataDir(), D(2012, 1, 6), 200, "1.5", "0.33");
    {
        Transaction tx(db);
        QVERIFY(ledger::recalcula_totais(db));
        QVERIFY(tx.commit());
    }
    // 1.5 times 0.33 is 0.495, which becomes 0.50 and then -0.50 for a cost. This is the fifth
    // row, as the deleted one still holds its place.
    QCOMPARE(readRows(d.dataDir(), "SELECT total FROM cp_geral WHERE rowid = 5")[0]["total"].toLongLong(), -50);
    // Changes the chart behind the movements' backs; their stored type and total are now out of
    // date.
    QVERIFY(db.exec("UPDATE cus_pro SET tipo = 'P' WHERE codigo = 200").isActive());
    {
        Transaction tx(db);
        QVERIFY(ledger::recalcula_totais(db));
        QVERIFY(tx.commit());
    }
    const auto turned = readRows(d.dataDir(), "SELECT tipo, total FROM cp_geral WHERE codigo = 200 AND _deleted = 0 ORDER BY rowid");
    QCOMPARE(turned[0]["tipo"].toString(), "P");
    // The same amounts with the sign turned: 21.00 and 0.50.
    QCOMPARE(turned[0]["total"].toLongLong(), 2100);
    QCOMPARE(turned[1]["total"].toLongLong(), 50);
}

namespace {

// What a refresh must leave in every row, worked out from the chart and the
// row alone: type of the code's first row not deleted (blank when gone), total
// rounded half away from zero and negated for "C"; deleted rows as they were.
void checkRefreshed(const QString &dir, const QString &table)
{
    // The first live row of a code decides. In refreshEveryRow code 130 has a "P" row and later a
    // "C" row, so "P" is expected.
    QHash<qint64, QString> tipoOf;
    for (const QVariantMap &c : readRows(dir, "SELECT codigo, tipo FROM cus_pro WHERE _deleted = 0 ORDER BY rowid"))
        if (!tipoOf.contains(c["codigo"].toLongLong()))
            tipoOf.insert(c["codigo"].toLongLong(), c["tipo"].toString());
    const auto rows = readRows(dir, QString("SELECT rowid, codigo, tipo, quant, preco_un, total, _deleted, nome_cp FROM %1 "
                                            "ORDER BY rowid").arg(table));
    // Guards against a loop over hardly any rows, which would pass without proving much.
    QVERIFY(rows.size() > 100);
    for (const QVariantMap &r : rows) {
        const QString row = QString("%1 row %2").arg(table, r["rowid"].toString());
        if (r["_deleted"].toInt() != 0) {
            // writeRaw put the original type and total at the start of the description, for
            // example "P999" or "C-50". If the refresh had touched a deleted row, its columns
            // would no longer agree with that text.
            QVERIFY2(r["nome_cp"].toString().startsWith(r["tipo"].toString() + QString::number(r["total"].toLongLong())),
                     qPrintable(row));
            continue;
        }
        // The default is the single blank that the refresh writes for a code without a live chart
        // row.
        const QString tipo = tipoOf.value(r["codigo"].toLongLong(), " ");
        const qint64 prod = r["quant"].toLongLong() * r["preco_un"].toLongLong();
        // Quantity and price are both in hundredths, so the product is in ten-thousandths. Adding
        // 50 with the product's sign before the truncating division rounds halves away from zero:
        // 4950 gives 50 and -4950 gives -50.
        const qint64 cents = (prod + (prod < 0 ? -50 : 50)) / 100;
        QVERIFY2(r["tipo"].toString() == tipo, qPrintable(row));
        QVERIFY2(r["total"].toLongLong() == (tipo == "C" ? -cents : cents), qPrintable(row));
    }
}

void writeRaw(Db &db, const QString &table, qint64 codigo, const QString &tipo, qint64 quant, qint64 preco, qint64 total,
              bool deleted)
{
    // As an older program left them: straight into the table, the deleted
    // ones remembering their type and total in the description.
    const bool member = table == "cp_socio";
    // cp_socio has a member column that cp_geral lacks, so its name and the fixed member 7 are
    // slipped in front. The seven bound values stay the same for both tables.
    const QString sql = QString("INSERT INTO %1 (%2codigo, tipo, quant, preco_un, total, _deleted, nome_cp, data) "
                                "VALUES (%3?, ?, ?, ?, ?, ?, ?, '2020-02-02')")
                            .arg(table, member ? "socio, " : "", member ? "7, " : "");
    // The values go in exactly as given, including a type or total that contradicts the chart.
    QVERIFY2(db.exec(sql, {codigo, tipo, quant, preco, total, deleted ? 1 : 0, tipo + QString::number(total)}).isActive(),
             qPrintable(db.lastError()));
}

// Commits before returning, so that checkRefreshed, which opens the folder by its path, compares
// what was really stored.
void refreshOnce(Db &db, const QString &table)
{
    Transaction tx(db);
    QVERIFY(ledger::recalcula_totais(db, table));
    QVERIFY(tx.commit());
}

} // namespace

void TestLedger::refreshEveryRow_data()
{
    // Both tables go through the same body, so a rule that held for one of them alone would show.
    QTest::addColumn<QString>("table");
    QTest::newRow("general movements") << "cp_geral";
    QTest::newRow("member movements") << "cp_socio";
}

void TestLedger::refreshEveryRow()
{
    QFETCH(QString, table);
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    add(dir, "cus_pro", {{"codigo", 130}, {"tipo", "C"}, {"mov", "S"}});                // a second row of a code
    // Deleted in the chart, so code 206 must give a blank type just like 777, which was not added
    // at all.
    add(dir, "cus_pro", {{"codigo", 206}, {"tipo", "C"}, {"mov", "S"}}, true);          // a code removed
    Db db(dir);
    // Every mix of code, stored type, amounts (a half cent, a negative one) and
    // right or stale total, removed or not.
    const QList<std::pair<qint64, qint64>> amounts{{150, 33}, {-150, 33}, {100, 1050}};
    // Four codes, four stored types, three amounts, right or stale, deleted or not: 192 rows.
    for (qint64 codigo : {130, 200, 206, 777})
        for (const char *tipo : {"P", "C", " ", "X"})
            for (const auto &[q, p] : amounts)
                for (bool right : {true, false})
                    for (bool deleted : {false, true}) {
                        const qint64 prod = q * p, cents = (prod + (prod < 0 ? -50 : 50)) / 100;
                        // The "right" total fits the stored type, not the chart. A row of code 200
                        // stored as "P" with 50 is consistent in itself and must still become -50.
                        // The stale 999 equals none of the computed totals, which are 50, -50 and
                        // 1050.
                        writeRaw(db, table, codigo, tipo, q, p, right ? (QString(tipo) == "C" ? -cents : cents) : 999, deleted);
                    }
    refreshOnce(db, table);
    checkRefreshed(dir, table);
    // Then the chart changes and rows are written behind the refresh's back:
    // the next one still finds every row that differs.
    QVERIFY(db.exec("UPDATE cus_pro SET tipo = 'C' WHERE rowid = (SELECT min(rowid) FROM cus_pro WHERE codigo = 130)").isActive());
    // The only row of code 200 goes, so its movements lose their type and their totals turn
    // positive.
    QVERIFY(db.exec("UPDATE cus_pro SET _deleted = 1 WHERE codigo = 200").isActive());
    // Code 206 comes back as a cost, so its movements go from blank to "C" and are negated.
    QVERIFY(db.exec("UPDATE cus_pro SET _deleted = 0 WHERE codigo = 206").isActive());
    // One more unit in every fifth live row leaves type and code alone, so a refresh that compared
    // only types would miss these.
    QVERIFY(db.exec(QString("UPDATE %1 SET quant = quant + 100 WHERE rowid % 5 = 0 AND _deleted = 0").arg(table)).isActive());
    // Wrong in both columns: code 205 is a cost, and 2.00 times 1.25 is 2.50, so "C" and -250 are
    // expected.
    writeRaw(db, table, 205, "P", 200, 125, 1, false);
    // Already right, and must come through the refresh unchanged.
    writeRaw(db, table, 205, "C", 200, 125, -250, false);
    refreshOnce(db, table);
    checkRefreshed(dir, table);
}

// Each row switches the sources on or off and gives a code range, then names the codes that must
// appear. The order of the names is free, as the test sorts them.
void TestLedger::mergeSources_data()
{
    QTest::addColumn<bool>("contas");
    QTest::addColumn<bool>("quotas");
    QTest::addColumn<bool>("fed");
    QTest::addColumn<qint64>("c1");
    QTest::addColumn<qint64>("c2");
    QTest::addColumn<QStringList>("codes");
    // Federation dues are off by default, so 141 to 144 are missing although paid dues lie in the
    // period.
    QTest::newRow("defaults") << true << true << false << qint64(100) << qint64(999)
                              << QStringList{"200", "111", "121"};
    QTest::newRow("all") << true << true << true << qint64(100) << qint64(999)
                         << QStringList{"200", "111", "121", "141", "142", "143", "144"};
    // With the member sources off, code 111 and the club dues 121 disappear even though the range
    // takes them in.
    QTest::newRow("general only") << false << false << false << qint64(100) << qint64(999) << QStringList{"200"};
    // The range shuts out 200, 111 and 121 but not 141 to 144: the federation lines obey their own
    // switch and not the code range.
    QTest::newRow("range without 121") << true << true << true << qint64(130) << qint64(139)
                                       << QStringList{"141", "142", "143", "144"};
    // A range turned round selects no code and is no error, and the federation lines again appear
    // regardless.
    QTest::newRow("first code above last") << true << true << true << qint64(300) << qint64(100)
                                           << QStringList{"141", "142", "143", "144"};
}

void TestLedger::mergeSources()
{
    QFETCH(bool, contas);
    QFETCH(bool, quotas);
    QFETCH(bool, fed);
    QFETCH(qint64, c1);
    QFETCH(qint64, c2);
    QFETCH(QStringList, codes);
    FormDriver d(FormDriver::Folder::Full);
    const QString dir = d.dataDir();
    chart(dir);
    member(dir, 7, "Manuel");
    geral(dir, D(2012, 1, 3), 200, "1", "5");
    geral(dir, D(2011, 12, 31), 200, "1", "5");                 // before the period
    // Dated by the movement itself, with no payment recorded in cp_pag yet.
    socioMov(dir, 7, D(2012, 1, 4), 111, "10", "0.50");         // unpaid: listed too
    // Dues for 2011 paid in January 2012. The payment date puts them in the period, not the month
    // they are for.
    add(dir, "quotas", {{"socio", 7}, {"ano", 2011}, {"mes", 3}, {"valor", money("15")}, {"doc_pag", 1},
                        {"data_pag", D(2012, 1, 10)}});
    // Without a payment date these dues are no money received and must not add a second 121.
    add(dir, "quotas", {{"socio", 7}, {"ano", 2012}, {"mes", 1}, {"valor", money("15")}});   // unpaid
    // One payment gives two lines: 141 as money received from the member and 142 as money passed
    // on.
    add(dir, "quotasf", {{"socio", 7}, {"ano", 2012}, {"valor", money("25")}, {"doc_pag", 1},
                         {"data_pag", D(2012, 1, 12)}});
    // Insurance works the same way, with 143 and 144.
    add(dir, "quotass", {{"socio", 7}, {"ano", 2012}, {"valor", money("10")}, {"doc_pag", 1},
                         {"data_pag", D(2012, 1, 13)}});
    add(dir, "cp_pag", {{"socio", 7}, {"data_s", D(2012, 1, 4)}, {"valor", money("5")}, {"doc_pag", 1},
                        {"data_pag", D(2012, 1, 20)}});   // payment lines never count
    Selection s;
    s.d1 = D(2012, 1, 1);
    s.d2 = D(2012, 1, 31);
    s.c1 = c1;
    s.c2 = c2;
    s.contas = contas;
    s.quotas = quotas;
    s.fed = fed;
    Db db(dir);
    QString err;
    QVERIFY2(ledger::fillListing(db, s, &err), qPrintable(err));
    QStringList got;
    // Only the codes are compared here; mergeRows checks what the lines contain.
    for (const Line &l : bklcp(dir, "bklcp"))
        got << QString::number(l.codigo);
    QStringList want = codes;
    // The codes have three digits, so sorting them as text gives number order. The rows read back
    // are not sorted here, so the comparison also proves the order of the tag.
    std::sort(want.begin(), want.end());
    QCOMPARE(got, want);
}

// Follows one row of each source through the merge and checks the texts, signs and dates it
// arrives with. The stored type "X" and zero total of the general rows must have been refreshed on
// the way.
void TestLedger::mergeRows()
{
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    member(dir, 7, "Manuel");
    geral(dir, D(2012, 1, 3), 200, "2", "10.50", "Compra de anilhas");
    geral(dir, QDate(), 130, "1", "4");                          // undated
    geral(dir, D(2012, 1, 25), 130, "1", "4");                   // merged first, listed last
    socioMov(dir, 7, D(2012, 1, 4), 111, "10", "0.50", "0000001/12", "0000010/12");
    // Member 8 has a movement but no register row; the line must still be listed, without a name.
    socioMov(dir, 8, D(2012, 1, 4), 112, "1", "3");              // member not in the register
    add(dir, "quotas", {{"socio", 7}, {"ano", 2011}, {"mes", 3}, {"valor", money("15")}, {"doc_pag", 1},
                        {"data_pag", D(2012, 1, 10)}});
    add(dir, "quotasf", {{"socio", 7}, {"ano", 2012}, {"valor", money("25")}, {"doc_pag", 1},
                         {"data_pag", D(2012, 1, 12)}});
    add(dir, "quotass", {{"socio", 7}, {"ano", 2012}, {"valor", money("10")}, {"doc_pag", 1},
                         {"data_pag", D(2012, 1, 13)}});
    Db db(dir);
    Selection s;
    s.d1 = D(2012, 1, 1);
    s.d2 = D(2012, 1, 31);
    s.fed = true;
    QList<QHash<QString, QVariant>> shown;
    // The optional list receives the rows for the report, which spares a second read of bklcp.
    QVERIFY(ledger::fillListing(db, s, nullptr, &shown));
    // The preview gets the rows as they were stored, in the tag's order.
    QCOMPARE(shown.size(), 9);
    // Compared with a fresh read in date order: contents and order must both agree.
    QVERIFY(shown == ledger::bklcpRows(db, "bklcpp"));
    const QList<Line> rows = bklcp(dir, "bklcpp");   // movement-date order
    // Two general rows, two member rows, one line of dues, and two lines each for federation dues
    // and insurance. The undated row is out, because a first date is set.
    QCOMPARE(rows.size(), 9);
    QCOMPARE(rows.last().data, "2012-01-25");
    QCOMPARE(rows[0].codigo, 200);
    // The name comes from the chart, while the text typed in the movement goes to the description
    // column.
    QCOMPARE(rows[0].nome_cp, "Compras");
    QCOMPARE(rows[0].desc_cp, "Compra de anilhas");
    QCOMPARE(rows[0].tipo, "C");
    QCOMPARE(rows[0].quant, dec("2"));
    QCOMPARE(rows[0].preco_un, dec("10.50"));
    // The refreshed total, not the zero that geral stored.
    QCOMPARE(rows[0].total, dec("-21.00"));
    QCOMPARE(rows[1].codigo, 111);
    // The member number is padded to five places, so descriptions line up.
    QCOMPARE(rows[1].desc_cp, "    7 - Manuel");
    QCOMPARE(rows[1].anilha1, "0000001/12");
    QCOMPARE(rows[1].anilha2, "0000010/12");
    QCOMPARE(rows[1].total, dec("5"));
    // No name is found for member 8, which leaves the number and the dash; the blank after the
    // dash is gone from the text read back.
    QCOMPARE(rows[2].desc_cp, "    8 -");
    const Line *q = byCode(rows, 121);
    QVERIFY(q);
    // The month takes two places, hence the two blanks before the 3.
    QCOMPARE(q->nome_cp, "Quota de  3/2011");
    // The date shown is the day of payment.
    QCOMPARE(q->data, "2012-01-10");
    QCOMPARE(q->total, dec("15"));
    QCOMPARE(q->tipo, "P");
    const Line *f1 = byCode(rows, 141), *f2 = byCode(rows, 142), *s1 = byCode(rows, 143), *s2 = byCode(rows, 144);
    // Checked before the pointers are used, since byCode returns null for a missing code.
    QVERIFY(f1 && f2 && s1 && s2);
    QCOMPARE(f1->nome_cp, "Quota Fed. de 2012");
    QCOMPARE(f1->preco_un, dec("25"));
    QCOMPARE(f2->tipo, "C");
    // The line passing the dues on has a negative unit price too, unlike a general cost such as
    // code 200, where only the total is negative.
    QCOMPARE(f2->preco_un, dec("-25"));
    QCOMPARE(f2->total, dec("-25"));
    QCOMPARE(s1->nome_cp, "Seguro Desp. 2012");
    // This text has "de" where the income line has none; the two are compared letter by letter, so
    // they must stay different.
    QCOMPARE(s2->nome_cp, "Seguro Desp. de 2012");
    QCOMPARE(s2->total, dec("-10"));

    // An empty first date takes every movement up to the second date, undated ones too.
    s.d1 = QDate();
    s.fed = false;
    QVERIFY(ledger::fillListing(db, s));
    const QList<Line> all = bklcp(dir, "bklcpp");
    // An undated row sorts before every dated one.
    QCOMPARE(all.first().codigo, 130);
    QCOMPARE(all.first().data, QString());
    // A first date after the second selects nothing.
    s.d1 = D(2012, 2, 1);
    QVERIFY(ledger::fillListing(db, s));
    // Also shows that a new fill clears the rows of the one before, even when it has nothing to
    // put in their place.
    QVERIFY(bklcp(dir, "bklcp").isEmpty());
}

// Adds the movements of each code into one row: income goes to the unit price column and costs go,
// as a positive figure, to the quantity column.
void TestLedger::totalsByCode()
{
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    member(dir, 7, "Manuel");
    geral(dir, D(2012, 1, 3), 200, "2", "10.50");    // -21.00
    geral(dir, D(2012, 1, 4), 200, "1", "9");        // -9.00
    geral(dir, D(2012, 1, 4), 112, "1", "3.33");     // income, also used by a member movement
    geral(dir, D(2012, 1, 4), 777, "1", "2");        // code gone: income, blank name
    socioMov(dir, 7, D(2012, 1, 5), 112, "2", "1.10");
    // Two payments of dues, to show that they are added up and not listed singly: 55.00 under 141
    // and again under 142.
    for (const char *v : {"25", "30"})
        add(dir, "quotasf", {{"socio", 7}, {"ano", 2012}, {"valor", money(v)}, {"doc_pag", 1},
                             {"data_pag", D(2012, 1, 12)}});
    for (int i = 0; i < 2; ++i)
        add(dir, "quotass", {{"socio", 7}, {"ano", 2012}, {"valor", money("10")}, {"doc_pag", 1},
                             {"data_pag", D(2012, 1, 12)}});
    // Three months of 15.00 make the 45.00 expected under 121.
    for (int m = 1; m <= 3; ++m)
        add(dir, "quotas", {{"socio", 7}, {"ano", 2012}, {"mes", m}, {"valor", money("15")}, {"doc_pag", m},
                            {"data_pag", D(2012, 1, 20)}});
    Db db(dir);
    Selection s;
    s.d1 = D(2012, 1, 1);
    s.d2 = D(2012, 1, 31);
    s.c1 = 100;
    s.c2 = 999;
    s.fed = true;
    QVERIFY(ledger::fillTotals(db, s));
    const QList<Line> rows = bklcp(dir, "bklcp");
    // Codes 112, 121, 141 to 144, 200 and 777. The general and the member movement of 112 share
    // one row.
    QCOMPARE(rows.size(), 8);
    const Line *c200 = byCode(rows, 200);
    // 21.00 and 9.00 of costs, with the sign dropped because the column already says cost.
    QCOMPARE(c200->quant, dec("30"));
    QCOMPARE(c200->preco_un, dec("0"));
    QCOMPARE(c200->mov, "S");
    const Line *c112 = byCode(rows, 112);
    // The chart's name wins over "Anilhas", the name stored in the member movement.
    QCOMPARE(c112->nome_cp, "Venda de artigos diversos");
    // 3.33 from the general movement plus 2 times 1.10 from the member's.
    QCOMPARE(c112->preco_un, dec("5.53"));
    const Line *c777 = byCode(rows, 777);
    QCOMPARE(c777->nome_cp, QString());
    // The single blank stored as type reads back as an empty text. Such a code counts as income,
    // so its money is in the unit price column.
    QCOMPARE(c777->tipo, QString());
    QCOMPARE(c777->preco_un, dec("2"));
    QCOMPARE(byCode(rows, 121)->nome_cp, "Quotas");
    // Club dues have one row for the whole period, without month or year in the name.
    QCOMPARE(byCode(rows, 121)->preco_un, dec("45"));
    QCOMPARE(byCode(rows, 141)->preco_un, dec("55"));
    QCOMPARE(byCode(rows, 141)->nome_cp, "Quotas Fed.");
    // The cost side of the same 55.00, this time in the quantity column.
    QCOMPARE(byCode(rows, 142)->quant, dec("55"));
    QCOMPARE(byCode(rows, 142)->preco_un, dec("0"));
    QCOMPARE(byCode(rows, 143)->preco_un, dec("20"));
    QCOMPARE(byCode(rows, 144)->quant, dec("20"));
    QCOMPARE(byCode(rows, 144)->nome_cp, "Seguro Desp.");

    // A code used only by member movements is named after the first movement.
    s.c1 = 111;
    // First and last code are the same: both ends of the range are included.
    s.c2 = 111;
    socioMov(dir, 7, D(2012, 1, 5), 111, "1", "1");
    QVERIFY(ledger::fillTotals(db, s));
    // The chart calls 111 "Venda de anilhas", so this name can only have come from the movement.
    QCOMPARE(byCode(bklcp(dir, "bklcp"), 111)->nome_cp, "Anilhas");
    // No money: no rows.
    s.d1 = D(2013, 1, 1);
    s.d2 = D(2013, 12, 31);
    // Federation dues are switched off too, so no source has anything to give.
    s.fed = false;
    QVERIFY(ledger::fillTotals(db, s));
    QVERIFY(bklcp(dir, "bklcp").isEmpty());
}

// Each row carries the total of its whole box in totmod, so the rows of one box repeat the same
// figure.
void TestLedger::modelo22()
{
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);   // 130 box A1 income, 200 box B2 cost, 205 box A1 cost
    // With the 450 of code 205 below, box A1 comes to 300 - 450 = -150 and is shown as 150.
    geral(dir, D(2012, 1, 3), 130, "1", "300");
    geral(dir, D(2012, 1, 3), 205, "1", "450");
    geral(dir, D(2012, 1, 3), 200, "1", "80");
    // Has a chart row without a box, while 777 has no chart row at all; both end up in the blank
    // box.
    geral(dir, D(2012, 1, 3), 112, "1", "7.50");     // no box
    geral(dir, D(2012, 1, 3), 777, "1", "1");        // code gone: blank box
    add(dir, "quotasf", {{"socio", 7}, {"ano", 2012}, {"valor", money("25")}, {"doc_pag", 1},
                         {"data_pag", D(2012, 1, 12)}});
    Db db(dir);
    Selection s;
    s.d1 = D(2012, 1, 1);
    s.d2 = D(2012, 12, 31);
    s.fed = true;   // the map never reads them, whatever is asked
    QVERIFY(ledger::fillModelo22(db, s));
    const QList<Line> rows = bklcp(dir, "bklcpm");
    // One row per code, ordered by box: blank, A1, B2.
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[0].modelo22, QString());
    // Within a box the rows follow the code, so 112 comes before 777.
    QCOMPARE(rows[0].codigo, 112);
    QCOMPARE(rows[1].codigo, 777);
    // 7.50 and 1.00 added: the blank box is totalled like the others.
    QCOMPARE(rows[0].totmod, dec("8.50"));
    QCOMPARE(rows[1].totmod, dec("8.50"));
    QCOMPARE(rows[2].codigo, 130);
    QCOMPARE(rows[3].codigo, 205);
    // The sign of the net result is dropped, so 150 does not say that costs were higher.
    QCOMPARE(rows[2].totmod, dec("150"));
    QCOMPARE(rows[3].totmod, dec("150"));
    QCOMPARE(rows[4].codigo, 200);
    QCOMPARE(rows[4].totmod, dec("80"));      // a box of costs only: positive
    // The paid federation dues lie in the period and were asked for, yet have no row.
    QVERIFY(!byCode(rows, 141));
}

// Each code's money goes to the line given by num_bal and from there up through grupo, a few
// levels at most. The opening balance gathers what came before the first day, and the final
// balance adds the period to it.
void TestLedger::treasury()
{
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    member(dir, 7, "Manuel");
    // A deep chain of lines: 300 -> 301 -> 302 -> 303.
    add(dir, "bal_tes", {{"codigo", 300}, {"descricao", "Folha"}, {"tipo", "P"}, {"grupo", 301}});
    add(dir, "bal_tes", {{"codigo", 301}, {"descricao", "Pai"}, {"tipo", "P"}, {"grupo", 302}});
    add(dir, "bal_tes", {{"codigo", 302}, {"descricao", "Avô"}, {"tipo", "P"}, {"grupo", 303}});
    add(dir, "bal_tes", {{"codigo", 303}, {"descricao", "Bisavô"}, {"tipo", "P"}, {"grupo", 0}});
    // Feeds the bottom of the chain, so 12.34 can be followed from line to line.
    add(dir, "cus_pro", {{"codigo", 150}, {"designacao", "Donativos"}, {"tipo", "P"}, {"mov", "S"}, {"num_bal", 300}});
    add(dir, "cus_pro", {{"codigo", 160}, {"designacao", "Sem linha"}, {"tipo", "P"}, {"mov", "S"}, {"num_bal", 0}});
    // Before the period: 1000.00 of income, a cost of 100.00, undated income 5.00,
    // federation dues (no effect), a code without line (no effect).
    geral(dir, D(2011, 5, 1), 130, "1", "1000");
    // Costs lower the opening balance.
    geral(dir, D(2011, 5, 1), 200, "1", "100");
    // Undated money counts as older than any first day.
    geral(dir, QDate(), 130, "1", "5");
    // A large amount, so that counting this code by mistake would be plain in the opening balance.
    geral(dir, D(2011, 5, 1), 160, "1", "999");
    // 10 times 0.55 adds 5.50 to the opening balance.
    socioMov(dir, 7, D(2011, 6, 1), 111, "10", "0.55");   // unpaid, counts
    add(dir, "quotas", {{"socio", 7}, {"ano", 2011}, {"mes", 1}, {"valor", money("15")}, {"doc_pag", 1},
                        {"data_pag", D(2011, 2, 1)}});
    // Received and passed on, so the 20.00 cancels out.
    add(dir, "quotasf", {{"socio", 7}, {"ano", 2011}, {"valor", money("20")}, {"doc_pag", 1},
                         {"data_pag", D(2011, 3, 1)}});
    // The period.
    geral(dir, D(2012, 2, 1), 200, "1", "300");           // line 203 -> 4 -> 7
    geral(dir, D(2012, 2, 1), 130, "1", "500");           // line 106 -> 3 -> 6
    geral(dir, D(2012, 2, 1), 150, "1", "12.34");         // 300 -> 301 -> 302, not 303
    add(dir, "quotasf", {{"socio", 7}, {"ano", 2012}, {"valor", money("20")}, {"doc_pag", 2},
                         {"data_pag", D(2012, 3, 1)}});
    add(dir, "quotas", {{"socio", 7}, {"ano", 2012}, {"mes", 1}, {"valor", money("15")}, {"doc_pag", 2},
                        {"data_pag", D(2012, 3, 1)}});
    // Stale values of an earlier run.
    {
        // A connection of its own, closed before the map runs.
        Db db(dir);
        db.exec("UPDATE " + db.ref("bal_tes") + " SET valorc = 777, valorp = 888, saldo = 111");
    }
    Db db(dir);
    ledger::Treasury t;
    QString err;
    // The flag asks for the federation dues and insurance; treasuryOlder runs the map without
    // them.
    QVERIFY2(ledger::fillTreasury(db, D(2012, 1, 1), D(2012, 12, 31), true, &t, &err), qPrintable(err));
    QCOMPARE(t.saldoInicial, dec("925.50"));   // 1000 + 5 + 5.50 + 15 - 100
    // value() gives an empty line for a code that is not in the map, so a missing line shows up as
    // a wrong amount rather than a crash.
    auto line = [&](qint64 c) { return t.lines.value(c); };
    QCOMPARE(line(203).valorc, dec("300"));
    // The balance of a line is its income less its costs.
    QCOMPARE(line(203).saldo, dec("-300"));
    QCOMPARE(line(4).saldo, dec("-300"));
    QCOMPARE(line(7).valorc, dec("320"));       // 300 + federation dues paid (line 201 -> 5 -> 7)
    QCOMPARE(line(106).valorp, dec("500"));
    QCOMPARE(line(3).valorp, dec("500"));
    QCOMPARE(line(102).valorp, dec("20"));
    QCOMPARE(line(201).valorc, dec("20"));
    QCOMPARE(line(101).valorp, dec("15"));
    QCOMPARE(line(1).valorp, dec("35"));
    QCOMPARE(line(6).valorp, dec("535"));
    QCOMPARE(line(6).saldo, dec("535"));
    QCOMPARE(line(300).valorp, dec("12.34"));
    QCOMPARE(line(302).valorp, dec("12.34"));
    QCOMPARE(line(303).valorp, dec("0"));       // three levels at most
    QCOMPARE(line(207).saldo, dec("0"));        // reached by nothing: cleared
    QCOMPARE(t.saldoFinal, dec("925.50") + dec("535") - dec("320"));
    // Stored as the map computed them, and a second run gives the same.
    auto stored = readRows(dir, "SELECT codigo, valorc, valorp, saldo FROM bal_tes WHERE codigo IN (7, 207, 303) "
                                "ORDER BY codigo");
    QCOMPARE(stored[0]["valorc"].toLongLong(), 32000);
    QCOMPARE(stored[0]["saldo"].toLongLong(), -32000);
    QCOMPARE(stored[1]["valorp"].toLongLong(), 0);
    QCOMPARE(stored[2]["saldo"].toLongLong(), 0);
    ledger::Treasury again;
    QVERIFY(ledger::fillTreasury(db, D(2012, 1, 1), D(2012, 12, 31), true, &again));
    QCOMPARE(again.saldoFinal, t.saldoFinal);
    QCOMPARE(readRows(dir, "SELECT saldo FROM bal_tes WHERE codigo = 7")[0]["saldo"].toLongLong(), -32000);
    // The per-code rows of the period are left in bklcp, in code order.
    const QList<Line> rows = bklcp(dir, "bklcp");
    QVERIFY(byCode(rows, 160) == nullptr);
    // The map names this code in full, where the totals by code have "Quotas Fed.".
    QCOMPARE(byCode(rows, 141)->nome_cp, "Quotas Federação");
    // A first day after the last: no period money, the final balance is the opening one.
    QVERIFY(ledger::fillTreasury(db, D(2012, 12, 31), D(2012, 1, 1), true, &t));
    QCOMPARE(t.lines.value(6).saldo, dec("0"));
    // The opening balance still depends on the first day, which is now a later one; the comparison
    // is with the same run's own opening figure.
    QCOMPARE(t.saldoFinal, t.saldoInicial);
}

// The older map has no federation or insurance lines and works out no final balance, but treats
// ordinary codes as the full one does.
void TestLedger::treasuryOlder()
{
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    geral(dir, D(2012, 2, 1), 130, "1", "500");
    add(dir, "quotasf", {{"socio", 7}, {"ano", 2012}, {"valor", money("20")}, {"doc_pag", 2},
                         {"data_pag", D(2012, 3, 1)}});
    add(dir, "quotass", {{"socio", 7}, {"ano", 2012}, {"valor", money("10")}, {"doc_pag", 2},
                         {"data_pag", D(2012, 3, 1)}});
    Db db(dir);
    ledger::Treasury full, older;
    QVERIFY(ledger::fillTreasury(db, D(2012, 1, 1), D(2012, 12, 31), true, &full));
    QVERIFY(ledger::fillTreasury(db, D(2012, 1, 1), D(2012, 12, 31), false, &older));
    QCOMPARE(older.lines.value(102).valorp, dec("0"));
    QCOMPARE(older.lines.value(201).valorc, dec("0"));
    // No ordinary cost lies in the period, so without the dues the cost side is empty.
    QCOMPARE(older.lines.value(7).saldo, dec("0"));
    // 20.00 of dues and 10.00 of insurance passed on.
    QCOMPARE(full.lines.value(7).valorc, dec("30"));
    QCOMPARE(older.lines.value(106).valorp, full.lines.value(106).valorp);
    // Stays zero although 500.00 came in, because this map does not carry balances.
    QCOMPARE(older.saldoFinal, dec("0"));
    // The second run replaced the 30.00 that the full map had stored in the same row.
    QCOMPARE(readRows(dir, "SELECT valorc FROM bal_tes WHERE codigo = 7")[0]["valorc"].toLongLong(), 0);
}

// Walks through a first entry: the codes refused at the field, the picker, the codes refused on
// saving, and then a good movement.
void TestLedger::movementForm()
{
    FormDriver d;
    chart(d.dataDir());
    QVERIFY2(d.open("cp_geral"), qPrintable(d.error()));
    // An empty table: straight into a new movement dated today.
    QCOMPARE(d.focused(), "xdata");
    QCOMPARE(d.value("xdata").toDate(), QDate::currentDate());
    // During an entry the grid and "Novo" are shut, so the movement cannot be left half done by
    // moving to another row.
    QVERIFY(!d.isEnabled("grid"));
    QVERIFY(!d.isEnabled("novo"));

    struct Case {
        QString code, message;
    };
    // 111 and 121 belong to other forms; 190 is the heading code from chart().
    const QList<Case> refused = {
        {"111", "Este código está reservado para venda de anilhas em Conta Corrente de Sócios."},
        {"121", "Este código está reservado para registo de pagamento de quotas do clube."},
        {"190", "O código é de não movimento."},
    };
    for (const Case &c : refused) {
        d.replace("xcodigo", c.code);
        d.tab();
        // Takes the message off the list, so the next round sees only its own.
        QCOMPARE(d.takeMessages(), QStringList{c.message});
        // A refused code is wiped and the entry goes back to its first field.
        QCOMPARE(d.value("xcodigo").toLongLong(), 0);
        QCOMPARE(d.focused(), "xdata");
    }
    // An unknown code opens the picker without a message; a double click fills the fields.
    d.replace("xcodigo", "999");
    d.tab();
    QVERIFY(d.messages().isEmpty());
    QVERIFY(d.isVisible("cp_list"));
    auto *list = d.get<QueryList>("cp_list");
    const int row = list->find("codigo", 200);
    // find gives a negative number when the code is not in the list, and that must not reach the
    // double click.
    QVERIFY(row >= 0);
    QVERIFY(d.doubleClickRow("cp_list", row));
    QCOMPARE(d.value("xcodigo").toLongLong(), 200);
    QCOMPARE(d.text("xtipo"), "C");
    // The picker also fills the description, which stays open to changes before saving.
    QCOMPARE(d.value("xnome_cp").toString(), "Compras");
    QCOMPARE(d.focused(), "xcodigo");

    // 141 to 144 pass the code field and are refused at "Guardar".
    for (const char *code : {"141", "142", "143", "144"}) {
        d.replace("xcodigo", code);
        d.tab();
        QVERIFY(d.messages().isEmpty());
        d.replace("xquant", "2");
        d.replace("xpreco_un", "10.50");
        d.click("guardar");
        QCOMPARE(d.takeMessages(), QStringList{"Não pode efectuar lançamento neste código interno."});
        // Unlike a code refused at its field, this one stays on screen and gets the focus for
        // correction.
        QCOMPARE(d.value("xcodigo").toLongLong(), QString::fromLatin1(code).toLongLong());
        QCOMPARE(d.focused(), "xcodigo");
    }
    // None of the refusals above left a row behind, not even a deleted one.
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_geral").toLongLong(), 0);

    // A zero total is refused.
    d.replace("xcodigo", "200");
    d.tab();
    d.replace("xquant", "0");
    d.click("guardar");
    QCOMPARE(d.takeMessages(), QStringList{"Tem de introduzir uma quantidade e valor."});
    QCOMPARE(d.focused(), "xquant");

    // 2 × 10.50 on a cost code: -21.00.
    d.replace("xdata", "05032012");
    d.replace("xquant", "2");
    d.replace("xpreco_un", "10.50");
    d.tab();
    // The sign is already applied on screen, before anything is saved.
    QCOMPARE(d.value("xtotal").value<Decimal>(), dec("-21"));
    QVERIFY(d.click("guardar"));
    QVERIFY2(d.messages().isEmpty(), qPrintable(d.messages().join("|")));
    auto rows = d.rows("SELECT data, codigo, tipo, nome_cp, quant, preco_un, total FROM cp_geral WHERE _deleted = 0");
    QCOMPARE(rows.size(), 1);
    // The date was typed as day, month and year without separators.
    QCOMPARE(rows[0]["data"].toString(), "2012-03-05");
    QCOMPARE(rows[0]["tipo"].toString(), "C");
    QCOMPARE(rows[0]["total"].toLongLong(), -2100);
    // Trimmed because the stored description may carry trailing blanks.
    QCOMPARE(rows[0]["nome_cp"].toString().trimmed(), "Compras");
    // Browse state; "Novo" offers the saved movement's date.
    QVERIFY(d.isEnabled("grid"));
    // After saving, the form is back in browse, with the grid open and the entry fields shut.
    QVERIFY(!d.isEnabled("guardar"));
    QVERIFY(!d.isEnabled("xdata"));
    QVERIFY(d.click("novo"));
    QCOMPARE(d.value("xdata").toDate(), QDate(2012, 3, 5));
    // "Sair" in the middle of an entry writes nothing.
    d.replace("xcodigo", "130");
    d.tab();
    QVERIFY(d.click("sair"));
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_geral").toLongLong(), 1);
}

// A change does not overwrite the movement: the old row is marked deleted and a new one is added,
// so both stay in the table.
void TestLedger::movementChange()
{
    FormDriver d;
    chart(d.dataDir());
    geral(d.dataDir(), D(2012, 1, 1), 130, "1", "5", "Primeiro");
    geral(d.dataDir(), D(2012, 2, 1), 200, "1", "7", "Segundo");
    QVERIFY2(d.open("cp_geral"), qPrintable(d.error()));
    // Opening refreshes the stored type and total, and shows the last row in browse.
    QCOMPARE(d.scalar("SELECT total FROM cp_geral WHERE nome_cp LIKE 'Segundo%'").toLongLong(), -700);
    QCOMPARE(d.focused(), "grid");
    QVERIFY(!d.isEnabled("xdata"));
    // Rows count from 0, so 1 is the second and last movement.
    QCOMPARE(d.get<QueryList>("grid")->currentRow(), 1);

    // Enter on the grid starts a new movement, as "Novo" does; "Desfazer" goes back.
    QVERIFY(d.key(Qt::Key_Return));
    QCOMPARE(d.focused(), "xdata");
    // Nothing has been saved since the form opened, so the date offered is today's and not that of
    // the last row.
    QCOMPARE(d.value("xdata").toDate(), QDate::currentDate());
    QVERIFY(!d.isEnabled("novo"));
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.focused(), "grid");
    // Giving up the entry left no row, deleted or otherwise.
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_geral").toLongLong(), 2);

    // Set before the click, because the question comes up and is answered while the click is being
    // handled.
    d.answer(true);
    QVERIFY(d.click("ALTERAR"));
    QCOMPARE(d.value("xnome_cp").toString(), "Segundo");
    QCOMPARE(d.value("xcodigo").toLongLong(), 200);
    // Another code keeps the old description and type on screen.
    d.replace("xcodigo", "130");
    d.tab();
    QCOMPARE(d.value("xnome_cp").toString(), "Segundo");
    QCOMPARE(d.text("xtipo"), "C");
    d.replace("xquant", "3");
    QVERIFY(d.click("guardar"));
    QVERIFY2(d.messages() == QStringList{"Deseja alterar Lançamento ?"}, qPrintable(d.messages().join("|")));
    auto rows = d.rows("SELECT codigo, tipo, total, _deleted FROM cp_geral ORDER BY rowid");
    // Two original rows and the changed copy.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1]["_deleted"].toInt(), 1);
    QCOMPARE(rows[2]["codigo"].toLongLong(), 130);
    QCOMPARE(rows[2]["tipo"].toString(), "C");          // the old type until the next refresh
    // 3 times 7.00 with the cost sign of the old type, although 130 is an income code.
    QCOMPARE(rows[2]["total"].toLongLong(), -2100);
    d.clearMessages();

    d.answer(false);
    QVERIFY(d.click("anular"));
    // Answering no leaves both live movements in place.
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_geral WHERE _deleted = 0").toLongLong(), 2);
    d.answer(true);
    QVERIFY(d.click("anular"));
    // One question per click. The list was cleared before, so the question about the change is not
    // in it.
    QCOMPARE(d.messages(), (QStringList{"Deseja anular Lançamento ?", "Deseja anular Lançamento ?"}));
    // The changed movement or the first one goes, and the older deleted row is not counted.
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_geral WHERE _deleted = 0").toLongLong(), 1);
    QCOMPARE(d.focused(), "grid");
}

// Quantity and unit price take a typed minus, which the checks then refuse.
void TestLedger::movementNegativeRefused()
{
    FormDriver d;
    chart(d.dataDir());
    QVERIFY2(d.open("cp_geral"), qPrintable(d.error()));
    d.replace("xcodigo", "200");
    d.tab();
    d.replace("xquant", "-2");
    d.tab();     // entering the unit price tests the quantity
    QCOMPARE(d.takeMessages(), QStringList{"A quantidade introduzida tem de ser positiva."});
    QCOMPARE(d.focused(), "xquant");
    // The refused quantity is set to zero, so the next check cannot trip over the same value.
    QCOMPARE(d.value("xquant").value<Decimal>(), dec("0"));
    d.replace("xquant", "2");
    d.replace("xpreco_un", "-5");
    // The minus is accepted while typing; it is saving that brings the check on.
    QCOMPARE(d.value("xpreco_un").value<Decimal>(), dec("-5"));
    d.click("guardar");
    QVERIFY(!d.messages().isEmpty());
    // The message may come from more than one check, so its count is left open, but no other text
    // is allowed.
    for (const QString &m : d.messages())
        QCOMPARE(m, "O preço unitário introduzido tem de ser positivo.");
    QCOMPARE(d.focused(), "xpreco_un");
    QCOMPARE(d.value("xpreco_un").value<Decimal>(), dec("0"));
    // Neither refusal saved anything.
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_geral").toLongLong(), 0);
}

// In browse the derived type and total are shut like the other entry fields.
void TestLedger::movementBrowseFields()
{
    FormDriver d;
    chart(d.dataDir());
    geral(d.dataDir(), D(2012, 1, 1), 130, "1", "5");
    QVERIFY2(d.open("cp_geral"), qPrintable(d.error()));
    QCOMPARE(d.focused(), "grid");
    const QStringList fields{"xdata", "xcodigo", "xnome_cp", "xtipo", "xquant", "xpreco_un", "xtotal"};
    for (const QString &f : fields)
        QVERIFY2(!d.isEnabled(f), qPrintable(f));
    // The same seven fields must open together for a new movement.
    QVERIFY(d.click("novo"));
    for (const QString &f : fields)
        QVERIFY2(d.isEnabled(f), qPrintable(f));
    // Enabled but not to be typed in: type and total follow from the code, quantity and price.
    QVERIFY(d.get<QLineEdit>("xtipo")->isReadOnly() && d.get<QLineEdit>("xtotal")->isReadOnly());
}

// Uses today's date throughout, because the form proposes the period from 1 January of this year
// to today.
void TestLedger::listingForm()
{
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    member(dir, 7, "Manuel");
    const QDate today = QDate::currentDate();
    geral(dir, today, 200, "1", "4");
    socioMov(dir, 7, today, 111, "1", "2");
    add(dir, "quotasf", {{"socio", 7}, {"ano", today.year()}, {"valor", money("25")}, {"doc_pag", 1},
                         {"data_pag", today}});
    add(dir, "socio", {{"codigo", 1}, {"nome", "Clube Columbófilo"}, {"imagem", "/nada/logo.bmp"}, {"imp_i", "N"}});
    // lcp_g lists single movements, while lcp_c, opened further down, gives totals by code.
    QVERIFY2(d.open("lcp_g"), qPrintable(d.error()));
    QCOMPARE(d.focused(), "xcp1");
    QCOMPARE(d.value("xcp1").toLongLong(), 110);
    QCOMPARE(d.value("xcp2").toLongLong(), 205);
    // The names beside the code fields are looked up in the chart.
    QCOMPARE(d.text("nome_cp1"), "Vendas");
    QCOMPARE(d.text("nome_cp2"), "Transportes");
    QCOMPARE(d.value("xDATA1").toDate(), QDate(today.year(), 1, 1));
    QCOMPARE(d.value("xdata2").toDate(), today);

    // Changed selection: the other code's name appears when the next field is entered.
    d.replace("xcp1", "111");
    d.tab();
    QCOMPARE(d.text("nome_cp1"), "Venda de anilhas");
    // Turns the club dues off, while the next click turns the federation dues on.
    d.click("Optiongroup2_Option2");
    d.click("Optiongroup4_Option1");
    d.click("Command1");
    QVERIFY(d.messages().isEmpty());
    QCOMPARE(d.reports().count(), 1);
    // A copy, so it stays good when later prints are added to the list.
    auto call = d.reports().last();
    QCOMPARE(call.templateName, "lcp_pg");
    // The parameters alone would not show that the template could be laid out; a document proves
    // that it was.
    QVERIFY2(call.document.has_value(), qPrintable(call.error));
    // The words in brackets name the member sources included, here the accounts without the dues.
    QCOMPARE(call.param("titulo").toString(), "Listagem de Movimentos  (com conta corrente de sócios)");
    QCOMPARE(call.param("seleccao1").toString(), "Do código  111-Venda de anilhas ao código 205-Transportes");
    QCOMPARE(call.param("seleccao2").toString(), "Da data de lançamento 01/01/" + QString::number(today.year())
                                                     + " à data " + today.toString("dd/MM/yyyy"));
    QCOMPARE(call.param("nome_socio").toString().trimmed(), "Clube Columbófilo");
    QCOMPARE(call.param("nome_imagem").toString(), "gg");
    QCOMPARE(call.param("seleccao3").toString(), QString());
    // One general movement, one member movement and the two sides of the federation dues.
    QCOMPARE(call.rows.size(), 4);    // 200, 111, 141, 142: no club dues asked
    // Back at the defaults after the preview.
    QCOMPARE(d.focused(), "xcp1");
    QCOMPARE(d.value("xcp1").toLongLong(), 110);
    // The choices made for one print do not carry over to the next.
    QCOMPARE(d.get<OptionGroup>("Optiongroup2")->value().toInt(), ledger::kSim);
    QCOMPARE(d.get<OptionGroup>("Optiongroup4")->value().toInt(), ledger::kNao);
    // Without values: lcp_pgv.
    d.click("Optiongroup3_Option2");
    d.click("Command1");
    // The choice without values changes the template; the title shows that the sources are back at
    // their defaults.
    QCOMPARE(d.reports().last().templateName, "lcp_pgv");
    QCOMPARE(d.reports().last().param("titulo").toString(),
             "Listagem de Movimentos  (com quotas e conta corrente de sócios)");
    QVERIFY(d.reports().last().document.has_value());

    // Totals by code.
    d.closeForm();
    QVERIFY(d.open("lcp_c"));
    // A list of totals has no use for the choice with or without values, so lcp_c lacks that
    // group.
    QVERIFY(!d.widget("Optiongroup3"));
    d.click("Optiongroup1_Option2");
    // With both member sources off, the cost of 4.00 on code 200 is the single row left.
    d.click("Optiongroup2_Option2");
    d.click("Command1");
    call = d.reports().last();
    QCOMPARE(call.templateName, "lcp_pc");
    QVERIFY2(call.document.has_value(), qPrintable(call.error));
    QCOMPARE(call.param("titulo").toString(), "Listagem de Movimentos ");
    QCOMPARE(call.rows.size(), 1);
    // A cost, so the total stands in the quantity column.
    QCOMPARE(call.rows[0]["quant"].value<Decimal>(), dec("4"));
}

// One set of movements serves the three maps. The income of last year must appear only as an
// opening balance.
void TestLedger::mapForms()
{
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    const QDate today = QDate::currentDate();
    geral(dir, today, 130, "1", "300");
    geral(dir, today, 205, "1", "450");
    geral(dir, D(today.year() - 1, 6, 1), 130, "1", "1000");
    add(dir, "quotasf", {{"socio", 7}, {"ano", today.year()}, {"valor", money("20")}, {"doc_pag", 1},
                         {"data_pag", today}});

    QVERIFY2(d.open("lmod22"), qPrintable(d.error()));
    QCOMPARE(d.focused(), "xcp1");
    // Turns the member accounts off, which leaves the dues in the title.
    d.click("Optiongroup1_Option2");
    d.click("Command1");
    auto call = d.reports().last();
    QCOMPARE(call.templateName, "lmod22");
    QVERIFY2(call.document.has_value(), qPrintable(call.error));
    QCOMPARE(call.param("titulo").toString(), "Mapa de apoio ao preenchimento ao Modelo 22 (com quotas de sócios)");
    // Codes 130 and 205, both in box A1. Last year's income is outside the period, and the
    // federation dues are not read by this map.
    QCOMPARE(call.rows.size(), 2);
    // 300 - 450, shown without its sign.
    QCOMPARE(call.rows[0]["totmod"].value<Decimal>(), dec("150"));
    d.closeForm();

    QVERIFY(d.open("anexo2"));
    QCOMPARE(d.focused(), "xDATA1");
    // The treasury map takes the whole chart, so there are no code fields to fill in.
    QVERIFY(!d.widget("xcp1"));
    d.click("Command1");
    call = d.reports().last();
    QCOMPARE(call.templateName, "lanexo2");
    QVERIFY2(call.document.has_value(), qPrintable(call.error));
    QCOMPARE(call.param("titulo").toString(), "Mapa de Tesouraria - Anexo II");
    // The header still names the range, from the first to the last code.
    QCOMPARE(call.param("seleccao1").toString(), "Do código  110-Vendas ao código 205-Transportes");
    QCOMPARE(call.param("__data2").toString(), today.toString("dd/MM/yyyy"));
    QCOMPARE(call.param("__saldo_inicial").value<Decimal>(), dec("1000"));
    QCOMPARE(call.param("__VALOR205").value<Decimal>(), dec("450"));
    // 300.00 of income plus the 20.00 of federation dues received.
    QCOMPARE(call.param("__VALOR6").value<Decimal>(), dec("320"));
    // 450.00 of costs plus the same 20.00 passed on.
    QCOMPARE(call.param("__VALOR7").value<Decimal>(), dec("470"));
    // A line without money is handed over as zero, so the template finds a value for it.
    QCOMPARE(call.param("__VALOR207").value<Decimal>(), dec("0"));
    // 1000 + 320 - 470.
    QCOMPARE(call.param("__saldo_final").value<Decimal>(), dec("850"));
    QVERIFY(!Store::instance().contains("__saldo_inicial"));   // only while the print runs
    // The final balance, unlike the opening one, stays published after the print.
    QCOMPARE(pub("__saldo_final").value<Decimal>(), dec("850"));
    QVERIFY(call.document->pages[0].texts().contains("Saldo final"));
    QCOMPARE(d.focused(), "xDATA1");
    d.closeForm();

    QVERIFY(d.open("anexo2_seg"));
    QCOMPARE(d.form()->caption(), "Emissão Anexo 2");
    d.click("Command1");
    call = d.reports().last();
    // Missing altogether rather than zero, which lets the template tell that there is nothing to
    // show.
    QVERIFY(!call.hasParam("__saldo_inicial"));
    // The final balance published by the map before is still around, so the two checks on the page
    // texts show that it does not leak into this one.
    QCOMPARE(call.param("__VALOR7").value<Decimal>(), dec("450"));   // without the federation dues
    QCOMPARE(call.param("__VALOR102").value<Decimal>(), dec("0"));
    // No balances of its own: the template leaves both out rather than show the last map's.
    QVERIFY(!call.document->pages[0].texts().contains("Saldo final"));
    QVERIFY(!call.document->pages[0].texts().contains("Saldo inicial"));
}

// With "Da data :" left empty the undated movements are the opening balance,
// and the period does not count them again.
void TestLedger::treasuryNoFirstDay()
{
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    const QDate today = QDate::currentDate();
    geral(dir, QDate(), 130, "1", "4.05");
    geral(dir, D(2011, 5, 1), 130, "1", "1000");
    geral(dir, today, 200, "1", "348.26");
    QVERIFY2(d.open("anexo2"), qPrintable(d.error()));
    // Emptied through the widget itself; tabbing on then makes the form take the empty value.
    d.get<DateEdit>("xDATA1")->setValue(QDate());
    d.tab();
    QCOMPARE(d.focused(), "xdata2");
    d.click("Command1");
    const auto call = d.reports().last();
    // An empty date is printed as its bare separators.
    QCOMPARE(call.param("__data1").toString().trimmed(), "/  /");
    QCOMPARE(call.param("__saldo_inicial").value<Decimal>(), dec("4.05"));
    // The movement of 2011 belongs to the period here, since there is no first day to shut it out;
    // only the undated 4.05 is left for the opening balance.
    QCOMPARE(call.param("__VALOR6").value<Decimal>(), dec("1000"));
    // geral stored totals of zero, so this sum is right only because the map refreshed the rows
    // before it was read.
    const Decimal sum = Decimal::fromUnits(d.scalar("SELECT sum(total) FROM cp_geral WHERE _deleted = 0").toLongLong(), 2);
    QCOMPARE(sum, dec("655.79"));
    // 4.05 + 1000.00 - 348.26 = 655.79: the balance equals the sum of all movements, so none was
    // counted twice or left out.
    QCOMPARE(call.param("__saldo_final").value<Decimal>(), sum);
}

// Amounts of ten million and more, and negative ones from a million, print
// whole with their sign, in the preview and in the PDF.
void TestLedger::largeAmountsPrintWhole_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("amounts");
    // The single movements with their signs, and their sum: 13400000 - 28400000.
    QTest::newRow("lcp_g") << "lcp_g" << QStringList{"13400000.00", "-28400000.00", "-15000000.00"};
    // Costs are positive in their own column, but the balance keeps its minus.
    QTest::newRow("lcp_c") << "lcp_c" << QStringList{"13400000.00", "28400000.00", "-15000000.00"};
    // The box total has no sign, so 15000000 is positive here.
    QTest::newRow("lmod22") << "lmod22" << QStringList{"13400000.00", "28400000.00", "15000000.00"};
    // The opening 13400000 plus 13400000 less 28400000 leaves -1600000.
    QTest::newRow("anexo2") << "anexo2" << QStringList{"13400000.00", "28400000.00", "-1600000.00"};
}

void TestLedger::largeAmountsPrintWhole()
{
    QFETCH(QString, form);
    QFETCH(QStringList, amounts);
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    const QDate today = QDate::currentDate();
    geral(dir, D(today.year() - 1, 6, 1), 130, "1000", "13400");    // the opening balance of the map
    geral(dir, today, 130, "1000", "13400");
    // 1000 times 28400 gives an amount of eight digits before the decimal point; with its minus it
    // is the widest text here.
    geral(dir, today, 205, "1000", "28400");
    QVERIFY2(d.open(form), qPrintable(d.error()));
    d.click("Command1");
    const auto call = d.reports().last();
    QVERIFY2(call.document.has_value(), qPrintable(call.error));
    QStringList shown;
    // Gathers the texts of the laid-out pages, trimmed, since amounts may be padded to their
    // column.
    for (const auto &page : call.document->pages)
        for (const QString &t : page.texts())
            shown << t.trimmed();
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("map.pdf");
    QString error;
    QVERIFY2(reports::writePdf(*call.document, pdf, &error), qPrintable(error));
    QProcess p;
    // "-layout" keeps the columns apart with blanks, and the final "-" sends the text to standard
    // output, where it is read below.
    p.start(pdftotext, {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(10000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Each amount as often in the PDF as in the preview: none was cut at its box's edge.
    for (const QString &a : amounts) {
        QVERIFY2(shown.contains(a), qPrintable(a + " not in " + shown.join('|')));
        // An amount counts only between blanks or line ends, so "15000000.00" is not found inside
        // "-15000000.00" and a cut number does not match. The right side is a lookahead: it leaves
        // the blank for the next match, so two neighbouring equal amounts are both counted.
        const QRegularExpression whole("(^|\\s)" + QRegularExpression::escape(a) + "(?=\\s|$)",
                                       QRegularExpression::MultilineOption);
        int inPdf = 0;
        for (auto it = whole.globalMatch(text); it.hasNext(); it.next())
            ++inPdf;
        // Equal counts catch a single copy that was cut, even when the same amount prints whole
        // elsewhere.
        QVERIFY2(inPdf == shown.count(a), qPrintable(a + " not whole in\n" + text));
    }
    QVERIFY(!text.contains('*'));
}

// The names in the header are those of the codes printed, also when
// "Imprimir" is clicked straight from a code field.
void TestLedger::headerNamesOfCodesPrinted_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("header");
    // Three forms with two fields each: six rows, named after the form and the field.
    for (const char *form : {"lcp_g", "lcp_c", "lmod22"}) {
        QTest::addRow("%s first", form) << form << "xcp1" << "121"
                                       << "Do código  121-Quotas de sócios ao código 205-Transportes";
        // Changes the last code alone, so the first must keep its default name.
        QTest::addRow("%s last", form) << form << "xcp2" << "200" << "Do código  110-Vendas ao código 200-Compras";
    }
}

void TestLedger::headerNamesOfCodesPrinted()
{
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(QString, code);
    QFETCH(QString, header);
    FormDriver d;
    chart(d.dataDir());
    QVERIFY2(d.open(form), qPrintable(d.error()));
    QVERIFY(d.replace(field, code));
    // No Tab before the click: the name must be looked up on the way out of the field, or the
    // header would pair the new code with the old name.
    QVERIFY(d.click("Command1"));
    QCOMPARE(d.reports().last().param("seleccao1").toString(), header);
}

// The longest title each listing and map can have prints whole: a text that
// does not fit its box is cut at the box's right edge.
void TestLedger::longestTitlesFit()
{
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    // One movement, so that there is something to print.
    geral(dir, QDate::currentDate(), 130, "1", "300");
    for (const char *form : {"lcp_g", "lcp_c", "lmod22"}) {
        QVERIFY2(d.open(form), qPrintable(d.error()));
        d.click("Command1");   // the defaults: both member sources, the longest suffix
        const auto call = d.reports().last();
        QVERIFY2(call.document.has_value(), qPrintable(call.error));
        const auto items = call.document->pages[0].named("titulo");
        // The title must stand once on the page, otherwise measuring the first item would not be
        // enough.
        QCOMPARE(items.size(), 1);
        const reports::Item &t = items[0];
        // The item keeps the full text even when it is cut in drawing, so this comparison cannot
        // replace the measurement below.
        QCOMPARE(t.text, call.param("titulo").toString().trimmed());
        // The font metrics count in units of which kUnitsPerMm make a millimetre; dividing brings
        // the width to the scale of the item's box.
        const double widthMm = reports::fonts::metrics(t.font).horizontalAdvance(t.text) / reports::fonts::kUnitsPerMm;
        QVERIFY2(widthMm <= t.rect.width(),
                 qPrintable(QString("%1: %2 mm in %3 mm").arg(form).arg(widthMm).arg(t.rect.width())));
        // Closed so that the same driver can open the next form.
        d.closeForm();
    }
}

// A ring is a seven-place number, a slash and a two-digit year. Ranges are compared with the year
// first, so a range can run over the end of a year.
void TestLedger::ringSearch()
{
    FormDriver d;
    const QString dir = d.dataDir();
    // Association 5 and club "ABC" match member 7 below, which is how the club name is found.
    add(dir, "colect", {{"associ", 5}, {"codigo", "ABC"}, {"nome", "Os Voadores"}});
    member(dir, 7, "Manuel", 5, "ABC", 4321);
    socioMov(dir, 7, D(2012, 1, 1), 111, "10", "1", "0000100/12", "0000199/12", 1);
    socioMov(dir, 9, D(2012, 1, 2), 111, "10", "1", "0000150/12", "0000160/12", 2);   // member gone
    // Covers the rings of year 12 from 900 up, and those of year 13 up to 50: "0000999/12" and
    // "0000001/13" are inside, "0000051/13" is not.
    socioMov(dir, 7, D(2012, 1, 3), 111, "10", "1", "0000900/12", "0000050/13", 3);   // across two years
    socioMov(dir, 7, D(2012, 1, 4), 111, "10", "1", "0000500/12", "0000600/12", 4, true);   // cancelled
    socioMov(dir, 7, D(2012, 1, 5), 112, "1", "1");                                         // no range
    Db db(dir);
    struct Case {
        const char *ring;
        QList<qint64> members;
    };
    const QList<Case> cases = {
        {"0000100/12", {7}}, {"0000199/12", {7}}, {"0000099/12", {}}, {"0000200/12", {}},
        {"0000155/12", {7, 9}}, {"0000155/11", {}}, {"0000550/12", {}}, {"0000999/12", {7}},
        {"0000001/13", {7}}, {"0000051/13", {}}, {"          ", {}},
        // Typed without leading zeros: "12150    " is above every "120000..." key of year 12,
        // so only the range that runs into year 13 covers it.
        {"150    /12", {7}},
    };
    for (const Case &c : cases) {
        QString err;
        // The result is negative on failure; finding no ring is no failure.
        const int n = accounts::searchRing(db, c.ring, &err);
        QVERIFY2(n >= 0, qPrintable(err));
        QList<qint64> got;
        Table bk(db, "bk_c_p");
        for (bk.first(); !bk.eof(); bk.next())
            got << bk.num("numero");
        // Compares the order as well as the members: for "0000155/12", member 7 comes before 9.
        QVERIFY2(got == c.members, c.ring);
    }
    // Searches again because bk_c_p holds only the result of the last search, and the last case
    // was another ring.
    accounts::searchRing(db, "0000155/12");
    Table bk(db, "bk_c_p");
    bk.first();
    QCOMPARE(bk.num("associacao"), 5);
    QCOMPARE(bk.text("colectivid"), "ABC");
    QCOMPARE(bk.text("nome_colec"), "Os Voadores");
    QCOMPARE(bk.text("nome_conco"), "Manuel");
    QCOMPARE(bk.num("fed"), 4321);
    bk.next();
    QCOMPARE(bk.num("numero"), 9);
    // Member 9 is not in the register: the number is kept from the movement, while the rest stays
    // empty.
    QCOMPARE(bk.num("associacao"), 0);
    QCOMPARE(bk.text("nome_conco"), QString());

    // The form.
    QVERIFY2(d.open("con_anilha"), qPrintable(d.error()));
    QCOMPARE(d.focused(), "anilha");
    d.type("anilha", "0000155");
    // Typed in two pieces; the field supplies the slash between them.
    d.type("anilha", "12");
    QCOMPARE(d.value("anilha").toString(), "0000155/12");
    d.click("confirmar");
    QVERIFY(d.messages().isEmpty());
    // Finding the ring opens the preview straight away, without a message.
    QCOMPARE(d.reports().count(), 1);
    QCOMPARE(d.reports().last().templateName, "lcon_ani");
    QVERIFY2(d.reports().last().document.has_value(), qPrintable(d.reports().last().error));
    QCOMPARE(d.reports().last().rows.size(), 2);
    QCOMPARE(d.reports().last().param("titulo").toString(), "Pesquisa de anilha.");
    QCOMPARE(d.focused(), "anilha");
    QCOMPARE(d.value("anilha").toString().remove('/').trimmed(), QString());   // activated again after the preview
    d.type("anilha", "0000099/12");
    d.click("confirmar");
    QCOMPARE(d.messages(), QStringList{"Esta anilha não está registada."});
    QCOMPARE(d.boxes().last().title, "Aviso");
    // Still the one report from before: a ring that is not found prints nothing.
    QCOMPARE(d.reports().count(), 1);
    QCOMPARE(d.focused(), "anilha");
}

// A movement with one end of its range blank is no range; a blank ring is refused.
void TestLedger::ringSearchHalfRange()
{
    FormDriver d;
    const QString dir = d.dataDir();
    member(dir, 7, "Manuel");
    member(dir, 8, "Rui");
    member(dir, 9, "Ana");
    socioMov(dir, 7, D(2012, 1, 1), 111, "10", "1", "0000100/12", "0000199/12", 1);
    // With a blank start taken as the lowest ring, this would cover everything up to 300,
    // including 150 and 250.
    socioMov(dir, 8, D(2012, 1, 2), 111, "10", "1", "", "0000300/12", 2);   // saved with its last ring only
    // With a blank end taken as open, this would cover 450.
    socioMov(dir, 9, D(2012, 1, 3), 111, "10", "1", "0000400/12", "", 3);
    QVERIFY2(d.open("con_anilha"), qPrintable(d.error()));
    struct Case {
        const char *ring;
        QList<qint64> members;
    };
    // 150 falls in the one complete range. "0000300/12" is the very ring stored for member 8, and
    // is still not found.
    const QList<Case> cases = {
        {"0000150/12", {7}}, {"0000250/12", {}}, {"0000150/11", {}}, {"0000300/12", {}}, {"0000450/12", {}},
    };
    for (const Case &c : cases) {
        // Both lists are emptied, so each search is judged by its own report or message.
        d.reports().clear();
        d.clearMessages();
        d.type("anilha", c.ring);
        d.click("confirmar");
        QList<qint64> got;
        if (c.members.isEmpty()) {
            QCOMPARE(d.messages(), QStringList{"Esta anilha não está registada."});
        } else {
            // Checked before last() is called, which needs at least one report.
            QCOMPARE(d.reports().count(), 1);
            for (const auto &r : d.reports().last().rows)
                got << r["numero"].toLongLong();
        }
        QVERIFY2(got == c.members, c.ring);
    }
    d.reports().clear();
    d.clearMessages();
    d.replace("anilha", "");
    // Delete after the empty replacement makes sure the field is blank; the next line allows for
    // the slash that stays in it.
    d.key(Qt::Key_Delete);
    QCOMPARE(d.value("anilha").toString().remove('/').trimmed(), QString());
    d.click("confirmar");
    QCOMPARE(d.messages(), QStringList{"Tem de introduzir o número da anilha."});
    // A blank ring is stopped before the search, with a message of its own instead of "not
    // registered".
    QCOMPARE(d.reports().count(), 0);
    QCOMPARE(d.focused(), "anilha");
}

// The list takes ring sales, code 111, from both the general and the member movements, and can be
// ordered by date or by ring.
void TestLedger::ringsSold()
{
    FormDriver d;
    const QString dir = d.dataDir();
    chart(dir);
    member(dir, 7, "Manuel");
    const QDate today = QDate::currentDate();
    const QDate jan1(today.year(), 1, 1);
    // Lowest number but year 99, so ordering by number alone would put it first.
    socioMov(dir, 7, today, 111, "10", "1", "0000100/99", "0000109/99", 1);
    socioMov(dir, 7, jan1, 111, "10", "1", "0000300/09", "0000309/09", 2);
    // Same day as the movement before it and a lower ring, so the two orders differ.
    socioMov(dir, 7, jan1, 111, "10", "1", "0000200/09", "0000400/09", 3);
    socioMov(dir, 7, jan1.addDays(-1), 111, "10", "1", "0000001/09", "0000002/09", 4);   // before the period
    socioMov(dir, 7, jan1, 112, "1", "1");                                               // another code
    geral(dir, jan1.addDays(1), 111, "1", "1");         // general ring sales still merge, without rings
    // Paid today, but dues are no ring sale and must stay out.
    add(dir, "quotas", {{"socio", 7}, {"ano", today.year()}, {"mes", 1}, {"valor", money("15")}, {"doc_pag", 1},
                        {"data_pag", today}});
    QVERIFY2(d.open("lcp_gv"), qPrintable(d.error()));
    QCOMPARE(d.focused(), "xDATA1");
    QCOMPARE(d.value("xDATA1").toDate(), jan1);
    d.click("imprimir");
    auto call = d.reports().last();
    // The template of the listing without values is used again here, so it is the title that tells
    // the two prints apart.
    QCOMPARE(call.templateName, "lcp_pgv");
    QVERIFY2(call.document.has_value(), qPrintable(call.error));
    QCOMPARE(call.param("titulo").toString(), "Listagem de Anilhas vendidas");
    QCOMPARE(call.param("seleccao1").toString(),
             "Da data de lançamento " + jan1.toString("dd/MM/yyyy") + " à data " + today.toString("dd/MM/yyyy"));
    // The first ring of each row is enough to tell the rows apart; the general sale shows up as an
    // empty text.
    QStringList rings;
    for (const auto &r : call.rows)
        rings << r["anilha1"].toString().trimmed();
    QCOMPARE(rings, (QStringList{"0000300/09", "0000200/09", "", "0000100/99"}));   // by date
    // The member's number and name, as in the general listing.
    QCOMPARE(call.rows[0]["desc_cp"].toString().trimmed(), "7 - Manuel");
    // The second option orders by ring: no ring first, then year 09 by number, then year 99.
    d.click("Optiongroup1_Option2");
    d.click("imprimir");
    // Emptied, or the rows of the first print would still be in front.
    rings.clear();
    for (const auto &r : d.reports().last().rows)
        rings << r["anilha1"].toString().trimmed();
    QCOMPARE(rings, (QStringList{"", "0000200/09", "0000300/09", "0000100/99"}));   // by ring, 99 after 09
    QCOMPARE(d.get<OptionGroup>("Optiongroup1")->value().toInt(), 1);   // back at its default
}

// Saves pictures of the forms and of the first report page in the current folder for looking at.
// The test itself checks only that they could be made and written.
void TestLedger::screenshot()
{
    FormDriver d;
    chart(d.dataDir());
    // Amounts in both an older year and the current one give the treasury map an opening balance
    // as well as a period.
    geral(d.dataDir(), D(2012, 1, 1), 130, "1", "5", "Subsídio da câmara");
    geral(d.dataDir(), D(2012, 2, 1), 200, "2", "10.50", "Compra de anilhas");
    const QDate today = QDate::currentDate();
    geral(d.dataDir(), today, 130, "1", "250", "Subsídio");
    geral(d.dataDir(), today, 205, "1", "80.40", "Transporte para a solta");
    member(d.dataDir(), 7, "Manuel Sousa");
    socioMov(d.dataDir(), 7, today, 111, "10", "0.75", "0000100/26", "0000109/26");
    add(d.dataDir(), "quotas", {{"socio", 7}, {"ano", today.year()}, {"mes", 1}, {"valor", money("15")},
                                {"doc_pag", 1}, {"data_pag", today}});
    for (const char *name : {"cp_geral", "lcp_g", "anexo2"}) {
        QVERIFY2(d.open(name), qPrintable(d.error()));
        // Lets the window finish laying out and painting before it is grabbed.
        d.settle();
        const QPixmap shot = d.form()->window()->grab();
        QVERIFY(!shot.isNull());
        // The platform name is part of the file name, so runs on different Qt platforms do not
        // overwrite each other's pictures.
        const QString file = QDir::current().absoluteFilePath(QStringLiteral("ledger_%1_%2.png")
                                                                  .arg(QString::fromLatin1(name),
                                                                       QGuiApplication::platformName()));
        QVERIFY(shot.save(file));
        if (QString::fromLatin1(name) == QLatin1String("cp_geral")) {
            // The code picker, as an unknown code opens it.
            QVERIFY(d.click("novo"));
            // "Novo" came first because the table has rows: the form opens in browse, with the
            // code field shut.
            d.replace("xcodigo", "999");
            d.tab();
            QVERIFY(d.isVisible("cp_list"));
            QVERIFY(d.form()->window()->grab().save(QDir::current().absoluteFilePath(
                QStringLiteral("ledger_cp_geral_picker_%1.png").arg(QGuiApplication::platformName()))));
        } else {
            // The other two forms are report forms, so the printed page is pictured too, under the
            // name of its template.
            d.click("Command1");
            const auto &call = d.reports().last();
            QVERIFY2(call.document.has_value(), qPrintable(call.error));
            const QImage page = reports::renderPage(*call.document, 0, 80);
            QVERIFY(page.save(QDir::current().absoluteFilePath(
                QStringLiteral("ledger_%1_%2.png").arg(call.templateName, QGuiApplication::platformName()))));
        }
        // Also ends the entry left open by the picker picture before the next form opens.
        d.closeForm();
    }
}

// Supplies main with the QApplication that the forms need. The generated moc code is included
// below because the test class is declared in a source file.
QTEST_MAIN(TestLedger)
#include "test_ledger.moc"
