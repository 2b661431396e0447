// The table layer: key builders, Decimal, the cursor, scratch files, upgrades,
// transactions and the fresh data folder.
#include "platform/catalog.h"
#include "platform/datafolder.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/keys.h"
#include "platform/schema.h"
#include "platform/scratch.h"
#include "platform/table.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace zrm;

namespace {

// A fresh data folder in a temporary directory.
struct Folder {
    // Removes the folder and its files on destruction. Each test declares its Folder before the Db
    // and Table objects, so those close first.
    QTemporaryDir tmp;
    QString data;
    Folder()
    {
        data = tmp.path() + QLatin1String("/data");
        QString err;
        // A QVERIFY here would only leave the constructor and let the test go on without a data
        // folder, so a failure ends the whole run.
        if (!datafolder::create(data, &err))
            qFatal("datafolder::create: %s", qPrintable(err));
    }
};

// The text must be a valid number, because the parse result is unwrapped without a test. The
// QVariant lets a Decimal stand in the value list of an append.
QVariant dec(const char *s) { return QVariant::fromValue(Decimal::parse(QString::fromLatin1(s)).value()); }

} // namespace

// Each test builds its own temporary folder when it needs files, so rows and upgrades of one test
// are not seen by the next and the tests can run singly or in any order.
class TestTables : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with keyBuilders by the _data suffix and runs keyBuilders once for each
    // row added here.
    void keyBuilders_data();
    void keyBuilders();
    void sqlKeysAgree();
    void decimalArithmetic();
    void decimalParseFormat();
    void storedValues();
    void firstRowAndStorageOrder();
    void seekThroughTag();
    void longRunOfEqualKeys();
    void manyScratchTables();
    void copyOfCatalogTable();
    void filterAndLocate();
    void repoeWithOpenConnection();
    void repoeMissingTemplate();
    void templateRefreshAndRebuild();
    void addColumnUpgrade();
    void transactionRollback();
    void freshDataFolder();
    void createRefusesFolderWithData();
};

void TestTables::keyBuilders_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("want");
    // Numbers are right-aligned with spaces so that keys compared as text sort like the numbers: "
    // 7" comes before "   12", while a bare "7" would come after "12".
    QTest::newRow("str") << keys::str(12, 5) << "   12";
    QTest::newRow("str exact width") << keys::str(99999, 5) << "99999";
    // A number that does not fit becomes stars over the full width. The key keeps its length, but
    // it no longer tells which number it came from.
    QTest::newRow("str too wide") << keys::str(123456, 5) << "*****";
    QTest::newRow("str negative") << keys::str(-5, 3) << " -5";
    // The sign takes a place too: -5 fits in three as " -5", while -50 needs three and turns to
    // stars in two.
    QTest::newRow("str negative too wide") << keys::str(-50, 2) << "**";
    QTest::newRow("dtos") << keys::dtos(QDate(2024, 1, 31)) << "20240131";
    // The empty date still fills eight places, so the parts of a longer key stay aligned, and it
    // sorts before any real date.
    QTest::newRow("dtos empty") << keys::dtos(QDate()) << "        ";
    // Two places for the number and three for the code: 5 and "AB" give " 5" + "AB ".
    QTest::newRow("clube") << keys::chave_clube(5, "AB") << " 5AB ";
    // The code is cut at three characters, so codes that differ only from the fourth on share one
    // key.
    QTest::newRow("clube long code") << keys::chave_clube(12, "ABCD") << "12ABC";
    // The part after the slash goes in front, so the keys sort by it first: "1234567/24" becomes
    // "24" + "1234567". Blank text gives nine spaces, the same width.
    QTest::newRow("anilha") << keys::chave_anilha("1234567/24") << "241234567";
    QTest::newRow("anilha blank") << keys::chave_anilha("") << "         ";
    QTest::newRow("concurso") << keys::chave_concurso(2012, 7) << "2012  7";
    // Widths 2, 3 and 5: " 7" + "ABC" + "   42", ten characters in all.
    QTest::newRow("concorrente") << keys::chave_concorrente(7, "ABC", 42) << " 7ABC   42";
    QTest::newRow("pad") << keys::pad("ab", 4) << "ab  ";
    QTest::newRow("pad cut") << keys::pad("abcdef", 4) << "abcd";
}

void TestTables::keyBuilders()
{
    QFETCH(QString, got);
    QFETCH(QString, want);
    QCOMPARE(got, want);
}

// The SQL form of every builder yields the C++ key over stored values.
void TestTables::sqlKeysAgree()
{
    Folder f;
    Db db(f.data);
    QVERIFY(db.isOpen());
    // Pairs the SQL expression of a key with the text that the C++ builder gives for the same
    // values. The two must agree, since a tag is ordered by the SQL form while callers seek with
    // the C++ form.
    struct Case {
        keys::sql::Expr expr;
        QString want;
    };
    const QList<Case> cases = {
        {keys::sql::str("n", 5), keys::str(12, 5)},
        {keys::sql::str("big", 5), keys::str(123456, 5)},
        {keys::sql::str("neg", 3), keys::str(-5, 3)},
        {keys::sql::dtos("d"), keys::dtos(QDate(2024, 1, 31))},
        {keys::sql::dtos("e"), keys::dtos(QDate())},
        {keys::sql::chave_clube("n2", "c"), keys::chave_clube(5, "AB")},
        {keys::sql::chave_anilha("r"), keys::chave_anilha("1234567/24")},
        {keys::sql::chave_concurso("y", "n2"), keys::chave_concurso(2012, 5)},
        {keys::sql::chave_concorrente("n2", "c", "n"), keys::chave_concorrente(5, "AB", 12)},
    };
    for (const Case &c : cases) {
        // The inner SELECT makes one row shaped like stored data: an ISO text date, '' for the
        // empty date and a code padded to three. The expressions refer to its columns by name.
        const QString sql = QStringLiteral("SELECT %1 FROM (SELECT 12 AS n, 123456 AS big, -5 AS neg, '2024-01-31' AS d, "
                                           "'' AS e, 5 AS n2, 'AB ' AS c, '1234567/24' AS r, 2012 AS y)")
                                .arg(c.expr.sql);
        QCOMPARE(db.scalar(sql).toString(), c.want);
        // The declared width matters as well as the text, because a seek pads a short key up to
        // it.
        QCOMPARE(c.expr.width, int(c.want.size()));
    }
}

void TestTables::decimalArithmetic()
{
    // Takes decimal text rather than a double, so the operands are exact before any rounding is
    // tested.
    auto d = [](const char *s) { return Decimal::parse(QString::fromLatin1(s)).value(); };
    // Half away from zero, both signs.
    QCOMPARE(Decimal::mul(d("0.5"), d("0.05"), 2).toString(), QStringLiteral("0.03"));   // 0.025
    // The exact product is -0.025; rounding halves upwards would give -0.02 here.
    QCOMPARE(Decimal::mul(d("-0.5"), d("0.05"), 2).toString(), QStringLiteral("-0.03"));
    QCOMPARE(Decimal::mul(d("3"), d("0.333"), 2).toString(), QStringLiteral("1.00"));   // 0.999
    QCOMPARE((d("2.50") * d("3.10")).toString(), QStringLiteral("7.75"));
    // The operator keeps two decimals for two operands of two decimals, whereas mul() is told the
    // scale of its result.
    QCOMPARE((d("1.25") * d("1.25")).toString(), QStringLiteral("1.56"));                // 1.5625
    QCOMPARE((d("-1.25") * d("1.25")).toString(), QStringLiteral("-1.56"));
    // 1.005 is an exact half only in decimal. The nearest double lies slightly below it and would
    // round to 1.00.
    QCOMPARE(d("1.005").rescaled(2).toString(), QStringLiteral("1.01"));
    QCOMPARE(d("-1.005").rescaled(2).toString(), QStringLiteral("-1.01"));
    QCOMPARE(d("1.004").rescaled(2).toString(), QStringLiteral("1.00"));
    QCOMPARE((d("10") - d("0.01")).toString(), QStringLiteral("9.99"));
    // The whole part of the result is zero, so the minus sign has to come from the value itself
    // and not from its whole part.
    QCOMPARE((d("0.10") - d("0.25")).toString(), QStringLiteral("-0.15"));
    // Sums: exact at the widest scale, rounded once.
    QCOMPARE(Decimal::sum({d("0.1"), d("0.2"), d("0.3")}).toString(), QStringLiteral("0.6"));
    // Rounding each term first would give 0.00 + 0.00; the exact sum 0.008 rounds to 0.01.
    QCOMPARE(Decimal::sum({d("0.004"), d("0.004")}, 2).toString(), QStringLiteral("0.01"));
    QCOMPARE(Decimal::sum({d("99999.99"), d("-99999.99")}, 2).toString(), QStringLiteral("0.00"));
    // With no terms the sum is still a proper zero at the scale asked for.
    QCOMPARE(Decimal::sum({}, 2).toString(), QStringLiteral("0.00"));
    // 12 months of 15.35 from 500 members: 92100.00 exactly.
    QList<Decimal> many(500 * 12, d("15.35"));
    QCOMPARE(Decimal::sum(many, 2).toString(), QStringLiteral("92100.00"));
    // Comparison ignores the scale.
    QVERIFY(d("1.5") == d("1.50"));
    QVERIFY(d("-0.01") < Decimal());
    QVERIFY(d("2") > d("1.99"));
    // rounded() goes away from zero on a half and truncated() drops the fraction towards zero. A
    // floor would give -8 for both.
    QCOMPARE(d("-7.5").rounded(), qint64(-8));
    QCOMPARE(d("-7.5").truncated(), qint64(-7));
    // Large amounts do not overflow in a product.
    QCOMPARE(Decimal::mul(d("99999999999.99"), d("99.99"), 2).toString(), QStringLiteral("9998999999999.00"));
}

void TestTables::decimalParseFormat()
{
    QCOMPARE(Decimal::parse(u"1234.5", 2)->toString(), QStringLiteral("1234.50"));
    // Blanks around the number are ignored and a comma is accepted as the decimal mark, though
    // output has a point.
    QCOMPARE(Decimal::parse(u" 12,30 ", 2)->toString(), QStringLiteral("12.30"));
    // The digits before the point may be missing. Without a scale argument the number keeps the
    // decimals it was written with.
    QCOMPARE(Decimal::parse(u"-.5")->toString(), QStringLiteral("-0.5"));
    // Empty text counts as zero, not as a failure. A lone "-" or a second point does fail.
    QCOMPARE(Decimal::parse(u"", 2)->toString(), QStringLiteral("0.00"));
    QVERIFY(!Decimal::parse(u"12a"));
    QVERIFY(!Decimal::parse(u"1.2.3"));
    QVERIFY(!Decimal::parse(u"-"));
    // parseOr turns a failed parse into zero at the given scale, so the caller cannot tell bad
    // text from a real zero.
    QCOMPARE(Decimal::parseOr(u"x", 2).toString(), QStringLiteral("0.00"));
    // The picture's length is the width of the result: nine characters, point included, so 1234.50
    // gets two leading spaces.
    QCOMPARE(Decimal::parse(u"1234.5")->format("999999.99"), QStringLiteral("  1234.50"));
    QCOMPARE(Decimal::parse(u"-5")->format("999999.99"), QStringLiteral("    -5.00"));
    // 1234567.50 needs ten characters and the picture has nine, so stars are shown instead of a
    // cut amount.
    QCOMPARE(Decimal::parse(u"1234567.5")->format("999999.99"), QStringLiteral("*********"));
    QCOMPARE(Decimal::parse(u"0.005")->format(6, 2), QStringLiteral("  0.01"));
    // Never the locale's comma (this suite also runs under pt_PT).
    QCOMPARE(Decimal::fromUnits(-123456, 2).toString(), QStringLiteral("-1234.56"));
}

void TestTables::storedValues()
{
    Folder f;
    Db db(f.data);
    Table t(db, "tconcorr", "tconcorr");
    QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
    // The cursor stands on the new row after an append, which is why the reads below need no move.
    QVERIFY(t.append({{"numero", 7}, {"nome", QStringLiteral("João")}, {"quota", dec("12.5")},
                      {"data_adm", QDate(2020, 2, 29)}, {"activo", QStringLiteral("S")}}));
    // str() gives the text as stored, padded to the column's width; text() gives it without the
    // padding.
    QCOMPARE(t.str("nome"), keys::pad(QStringLiteral("João"), 40));
    QCOMPARE(t.text("nome"), QStringLiteral("João"));
    QCOMPARE(t.num("numero"), qint64(7));
    QCOMPARE(t.dec("quota").toString(), QStringLiteral("12.50"));
    QCOMPARE(t.date("data_adm"), QDate(2020, 2, 29));
    // data_per was not given in the append. It is stored as the empty date and reads back as an
    // invalid QDate, so callers test isValid().
    QVERIFY(!t.date("data_per").isValid());
    // What is stored: padded text, cents, ISO dates, '' for the empty date.
    QCOMPARE(db.scalar("SELECT quota FROM tconcorr").toLongLong(), qint64(1250));
    // SQLite's length() counts characters of a text, not bytes, so the "ã" counts once and the
    // padding has to be counted the same way.
    QCOMPARE(db.scalar("SELECT length(nome) FROM tconcorr").toInt(), 40);
    QCOMPARE(db.scalar("SELECT data_adm || '|' || data_per FROM tconcorr").toString(), QStringLiteral("2020-02-29|"));
    // Bad values are refused and change nothing.
    QVERIFY(!t.set("quota", 1.5));                    // doubles never hold money
    QVERIFY(!t.set("quota", QStringLiteral("abc")));
    QVERIFY(!t.set("data_adm", QStringLiteral("31/02/2020")));
    QVERIFY(!t.set("nao_existe", 1));
    QCOMPARE(t.dec("quota").toString(), QStringLiteral("12.50"));
    // Extra decimals are rounded to the column's scale and the write succeeds, unlike text that is
    // no number.
    QVERIFY(t.set("quota", QStringLiteral("3.333")));
    QCOMPARE(t.dec("quota").toString(), QStringLiteral("3.33"));
    QVERIFY(t.hasColumn("QUOTA"));
    QVERIFY(!t.hasColumn("vpago"));
    // Reading a column the table lacks gives an invalid QVariant, so a table of an older shape can
    // be read without failing.
    QVERIFY(!t.value("vpago").isValid());
}

void TestTables::firstRowAndStorageOrder()
{
    Folder f;
    Db db(f.data);
    Table t(db, "quotas");
    // The member number falls from 9 to 5 while the month rises from 1 to 5, so an order by member
    // could not pass for storage order.
    for (int i = 1; i <= 5; ++i)
        QVERIFY(t.append({{"socio", 10 - i}, {"ano", 2024}, {"mes", i}}));
    QVERIFY(t.first());
    QCOMPARE(t.num("mes"), qint64(1));
    // remove() acts on the current row and only marks it as deleted. Here that is rowid 1, and
    // rowid 3 follows below.
    QVERIFY(t.remove());
    QVERIFY(t.goTo(3));
    QVERIFY(t.remove());
    // Deleted rows are hidden from every move; the first row is the lowest rowid left.
    Table u(db, "quotas");
    QVERIFY(u.first());
    QCOMPARE(u.recno(), qint64(2));
    QList<qint64> seen;
    for (u.first(); !u.eof(); u.next())
        seen << u.num("mes");
    QCOMPARE(seen, (QList<qint64>{2, 4, 5}));
    QCOMPARE(u.count(), qint64(3));
    // Going straight to a deleted row fails like going to a missing one and leaves the cursor at
    // eof.
    QVERIFY(!u.goTo(3));
    QVERIFY(u.eof());
    QCOMPARE(u.num("mes"), qint64(0));   // blank at eof
    // prev() before the first row: bof, still on the first row.
    QVERIFY(u.first());
    QVERIFY(!u.prev());
    QVERIFY(u.bof());
    QCOMPARE(u.num("mes"), qint64(2));
    // Pack removes the deleted rows and keeps the order of the rest.
    QString err;
    QVERIFY2(schema::pack(db, "quotas", &err), qPrintable(err));
    // Plain SQL also counts rows that are merely marked as deleted, so 3 shows that pack took the
    // other two out of the table.
    QCOMPARE(db.scalar("SELECT count(*) FROM quotas").toInt(), 3);
    seen.clear();
    // The cursor was opened before the pack; first() places it anew, so it need not be reopened.
    for (u.first(); !u.eof(); u.next())
        seen << u.num("mes");
    QCOMPARE(seen, (QList<qint64>{2, 4, 5}));
    // An empty table: eof and bof.
    Table e(db, "cp_geral");
    QVERIFY(!e.first());
    QVERIFY(e.eof() && e.bof());
}

void TestTables::seekThroughTag()
{
    Folder f;
    Db db(f.data);
    Table q(db, "quotas", "quotas");
    QVERIFY(q.isOpen());
    // Appended out of order; two rows with the same key keep their storage order.
    const QList<std::array<int, 3>> rows = {{12, 2024, 3}, {7, 2023, 12}, {7, 2024, 1}, {12, 2024, 1}, {7, 2024, 2}, {7, 2024, 1}};
    // The rows get recnos 1 to 6 in list order. The tag orders them by member, year and month: 2,
    // 3, 6, 5, 4, 1.
    for (const auto &r : rows)
        QVERIFY(q.append({{"socio", r[0]}, {"ano", r[1]}, {"mes", r[2]}}));
    // The key must be built with the tag's own widths, 5, 4 and 2. Of the two rows with this key
    // the one first in storage is found.
    QVERIFY(q.seek(keys::str(7, 5) + keys::str(2024, 4) + keys::str(1, 2)));
    QCOMPARE(q.recno(), qint64(3));
    QVERIFY(q.next());
    QCOMPARE(q.recno(), qint64(6));   // the duplicate key, later in storage
    QVERIFY(!q.seek(keys::str(7, 5) + keys::str(2024, 4) + keys::str(5, 2)));
    QVERIFY(q.eof());
    // Soft seek: the nearest key above.
    QVERIFY(!q.seek(keys::str(7, 5) + keys::str(2024, 4) + keys::str(5, 2), true));
    // A soft seek also returns false without an exact match, so the caller has to ask eof() to
    // learn whether it landed on a row. Above 7/2024/5 the next key is 12/2024/1.
    QVERIFY(!q.eof());
    QCOMPARE(q.num("socio"), qint64(12));
    QCOMPARE(q.num("mes"), qint64(1));
    // Prefix: every month of one member and year, in month order.
    QVERIFY(q.seekPrefix(keys::str(7, 5) + keys::str(2024, 4)));
    QList<qint64> months;
    const QString prefix = keys::str(7, 5) + keys::str(2024, 4);
    // seekPrefix() only places the cursor and sets no limit on next(). Without the test on the key
    // the loop would run on into member 12.
    for (; !q.eof() && q.key().startsWith(prefix); q.next())
        months << q.num("mes");
    QCOMPARE(months, (QList<qint64>{1, 1, 2}));
    QVERIFY(!q.seekPrefix(keys::str(8, 5)));
    QVERIFY(q.seekPrefix(keys::str(8, 5), true) == false && q.num("socio") == 12);
    // Backwards through the tag.
    QVERIFY(q.last());
    QCOMPARE(q.num("mes"), qint64(3));
    QVERIFY(q.prev());
    QCOMPARE(q.num("socio"), qint64(12));
    QCOMPARE(q.num("mes"), qint64(1));
    // A deleted row is never found; a row whose key changes moves in the order.
    QVERIFY(q.seek(keys::str(7, 5) + keys::str(2023, 4) + keys::str(12, 2)));
    QVERIFY(q.remove());
    QVERIFY(!q.seek(keys::str(7, 5) + keys::str(2023, 4) + keys::str(12, 2)));
    // The removed row had the lowest key, the only one of 2023, so the walk now starts at
    // 7/2024/1.
    QVERIFY(q.first());
    QCOMPARE(q.num("ano"), qint64(2024));
    // Text keys compare padded: a short key is padded to the key's width.
    Table c(db, "colect", "colect");
    QVERIFY(c.append({{"associ", 5}, {"codigo", QStringLiteral("AB")}, {"nome", QStringLiteral("Clube")}}));
    QVERIFY(c.seek(keys::chave_clube(5, "AB")));
    // Padded to five places this is " 5AB ", the stored key. " 5A" pads to " 5A  " and matches
    // nothing, so a partial code needs seekPrefix().
    QVERIFY(c.seek(" 5AB"));
    QVERIFY(!c.seek(" 5A"));
    QVERIFY(c.seekPrefix(" 5A"));
    // The query walks the tag's index.
    const QString plan = db.scalar("EXPLAIN QUERY PLAN SELECT rowid FROM quotas WHERE \"_deleted\" = 0 AND (" +
                                   catalog::find("quotas")->tag("quotas")->key.sql + ") = ? ORDER BY rowid LIMIT 1",
                                   {QStringLiteral("x")})
                             .toString();
    Q_UNUSED(plan);
    bool ok = false;
    // SQLite uses an index on an expression only when the query holds the same expression, so the
    // condition is taken from the catalog's tag and not written out by hand.
    QSqlQuery p = db.exec("EXPLAIN QUERY PLAN SELECT rowid FROM quotas WHERE \"_deleted\" = 0 AND (" +
                              catalog::find("quotas")->tag("quotas")->key.sql + ") = ? ORDER BY rowid LIMIT 1",
                          {QStringLiteral("x")}, &ok);
    QVERIFY(ok);
    QString detail;
    // Column 3 of a query plan row is SQLite's description of the step, which names the index
    // used.
    while (p.next())
        detail += p.value(3).toString() + ';';
    QVERIFY2(detail.contains("quotas__quotas"), qPrintable(detail));
}

// More rows of one key than one look-up passes over: still every row, in storage order.
void TestTables::longRunOfEqualKeys()
{
    Folder f;
    Db db(f.data);
    Table t(db, "bklcp", "bklcp");
    QVERIFY(t.append({{"codigo", 1}}));
    // Twenty equal keys between 1 and 9 make a run in which the key alone cannot tell the next
    // row; the storage order has to decide.
    for (int i = 0; i < 20; ++i)
        QVERIFY(t.append({{"codigo", 5}, {"quant", dec("1")}}));
    QVERIFY(t.append({{"codigo", 9}}));
    QList<qint64> fwd, back;
    for (t.first(); !t.eof(); t.next())
        fwd << t.recno();
    // prev() on the first row sets bof and stays on that row, so each row is taken once.
    // Prepending turns the backward walk into ascending order for the comparison.
    for (t.last(); !t.bof(); t.prev())
        back.prepend(t.recno());
    QList<qint64> want;
    for (int i = 1; i <= 22; ++i)
        want << i;
    QCOMPARE(fwd, want);
    QCOMPARE(back, want);
}

// SQLite attaches at most 10 files to a connection: the ones no Table uses make room.
void TestTables::manyScratchTables()
{
    Folder f;
    Db db(f.data);
    const QStringList names = scratch::workingTables(f.data);
    // The test reaches up to names[11], so at least twelve scratch tables are needed.
    QVERIFY(names.size() > 11);
    for (const QString &n : names)
        QVERIFY2(!db.ref(n).isEmpty(), qPrintable(db.lastError()));   // one after another: always room
    std::vector<std::unique_ptr<Table>> open;
    // Each live Table keeps its file attached, so ten of them take all the places and the eleventh
    // cannot open.
    for (int i = 0; i < 10; ++i) {
        open.push_back(std::make_unique<Table>(db, names[i]));
        QVERIFY2(open.back()->isOpen(), qPrintable(open.back()->lastError()));
    }
    Table eleventh(db, names[10]);
    QVERIFY(!eleventh.isOpen());
    // Destroying one Table frees its file's place, and the table refused before can now be opened.
    open.erase(open.begin());
    Table again(db, names[10]);
    QVERIFY2(again.isOpen(), qPrintable(again.lastError()));
    QVERIFY(open.back()->appendBlank());
    // Attaching inside a transaction is refused with a message, not a crash.
    Transaction tx(db);
    Table late(db, names[11]);
    QVERIFY(!late.isOpen());
    QVERIFY(!late.lastError().isEmpty());
}

// A zone's own movement table: the structure and tags of tmov under another name.
void TestTables::copyOfCatalogTable()
{
    Folder f;
    Db db(f.data);
    QString err;
    QVERIFY2(schema::createTable(db, *catalog::find("tmov"), &err, "tmova"), qPrintable(err));
    // The name is taken now, so a second creation must fail rather than replace the table.
    QVERIFY(!schema::createTable(db, *catalog::find("tmov"), &err, "tmova"));
    Table z(db, "tmova", "tmov_lg");
    QVERIFY2(z.isOpen(), qPrintable(z.lastError()));
    // Appended out of order, so that storage order, which starts with 3 and ends with 2, cannot
    // pass for the tag's order.
    for (int place : {3, 0, 1, 2})
        QVERIFY(z.append({{"ano", 2024}, {"numero", 1}, {"associacao", 5}, {"colectivid", QStringLiteral("AB")},
                          {"lgpombo", place}}));
    QVERIFY(z.last());
    QCOMPARE(z.num("lgpombo"), qint64(1));   // best place last
    QVERIFY(z.first());
    QCOMPARE(z.num("lgpombo"), qint64(0));   // no place first
    // The order of an open cursor can be changed between the table's tags; an unknown tag name
    // returns false.
    QVERIFY(z.setOrder("tmov"));
    QVERIFY(z.seekPrefix(keys::chave_concurso(2024, 1)));
    QVERIFY(!z.setOrder("nao_ha"));
}

void TestTables::filterAndLocate()
{
    Folder f;
    Db db(f.data);
    Table m(db, "cp_socio", "cp_socio");
    for (int s : {3, 1, 2, 1})
        QVERIFY(m.append({{"socio", s}, {"codigo", 111}, {"data", QDate(2024, 5, s)}}));
    QVERIFY(m.exists("\"socio\" = ?", {2}));
    QVERIFY(!m.exists("\"socio\" = ?", {9}));
    // Two rows, recnos 2 and 4, have this member; locate() stops on the first of them.
    QVERIFY(m.locate("\"socio\" = ?", {1}));
    QCOMPARE(m.recno(), qint64(2));
    // The condition is SQL with its values bound separately. It narrows count() as well as the
    // moves, until an empty filter lifts it.
    m.setFilter("\"socio\" = ?", {1});
    QCOMPARE(m.count(), qint64(2));
    QList<qint64> recs;
    for (m.first(); !m.eof(); m.next())
        recs << m.recno();
    QCOMPARE(recs, (QList<qint64>{2, 4}));
    m.setFilter({});
    QCOMPARE(m.count(), qint64(4));
    // Outside text in a bound value stays a value.
    QVERIFY(!m.exists("\"nome_cp\" = ?", {QStringLiteral("x' OR 1=1 --")}));
}

void TestTables::repoeWithOpenConnection()
{
    Folder f;
    Db a(f.data);
    Db b(f.data);
    // Two cursors on two connections stay open across the reset below, as when two windows use the
    // same working table.
    Table ra(a, "bkrec");
    QVERIFY2(ra.isOpen(), qPrintable(ra.lastError()));
    QVERIFY(ra.append({{"socio", 1}}));
    QVERIFY(ra.append({{"socio", 2}}));
    Table rb(b, "bkrec");
    QCOMPARE(rb.count(), qint64(2));
    // The template holds one row of its own, so the reset is visible.
    {
        // This connection lives only in this block, so it no longer holds the template when the
        // reset copies it.
        Db t(f.data);
        QSqlQuery q(t.sql());
        QVERIFY(q.exec("ATTACH DATABASE '" + t.templateFile("bkrec") + "' AS tpl"));
        QVERIFY(q.exec("INSERT INTO tpl.bkrec (socio) VALUES (42)"));
        QVERIFY(q.exec("DETACH DATABASE tpl"));
    }
    // A plain file copy takes the permissions along, and a read-only working copy would refuse the
    // appends made further down.
    QFile::setPermissions(b.templateFile("bkrec"), QFileDevice::ReadOwner);   // a read-only template
    QString err;
    QVERIFY2(scratch::repoe_bks(f.data, &err), qPrintable(err));
    // Both connections read the new file and write into it.
    QVERIFY(rb.first());
    QCOMPARE(rb.num("socio"), qint64(42));
    QCOMPARE(rb.count(), qint64(1));
    QVERIFY2(rb.append({{"socio", 43}}), qPrintable(rb.lastError()));
    // Each connection counts the row the other has just appended, so both work on the same new
    // file and neither still holds the replaced one.
    QCOMPARE(ra.count(), qint64(2));
    QVERIFY(ra.append({{"socio", 44}}));
    QCOMPARE(rb.count(), qint64(3));
    QVERIFY(QFile::permissions(b.scratchFile("bkrec")) & QFileDevice::WriteOwner);
    // Refused while a transaction is open, and nothing is replaced.
    {
        Transaction tx(a);
        // The call gets only the folder, so it has to find out by itself that another connection
        // there has a transaction open.
        QVERIFY(!scratch::repoe_bks(f.data, &err));
        QVERIFY(!err.isEmpty());
    }
    QCOMPARE(ra.count(), qint64(3));
    // limpa_bk empties the working copy only.
    QVERIFY(scratch::limpa_bk(a, "bkrec"));
    QCOMPARE(rb.count(), qint64(0));
}

void TestTables::repoeMissingTemplate()
{
    Folder f;
    Db db(f.data);
    QVERIFY(db.exists("bkexp"));
    // The reset drops the working copies and brings back those that have a template, so bkexp is
    // gone after it while bklcp returns.
    QVERIFY(QFile::remove(db.templateFile("bkexp")));
    QFile stray(f.data + "/BKOLD.CDX");   // any bk*.* file goes
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    QString err;
    QVERIFY2(scratch::repoe_bks(f.data, &err), qPrintable(err));
    QVERIFY(!db.exists("bkexp"));
    QVERIFY(!QFile::exists(f.data + "/BKOLD.CDX"));
    Table t(db, "bkexp");
    QVERIFY(!t.isOpen());
    QVERIFY(!t.lastError().isEmpty());
    QVERIFY(db.exists("bklcp"));
    QCOMPARE(scratch::workingTables(f.data), scratch::templateTables(f.data));
}

void TestTables::templateRefreshAndRebuild()
{
    Folder f;
    Db db(f.data);
    Table t(db, "bklcp");
    QVERIFY(t.append({{"codigo", 5}}));
    QString err;
    // Copies the working table, with its row 5, over its template. Row 6 comes later and therefore
    // exists only in the working copy.
    QVERIFY2(scratch::refreshTemplate(f.data, "bklcp", &err), qPrintable(err));
    QVERIFY(t.append({{"codigo", 6}}));
    QVERIFY2(scratch::copyTemplates(f.data, &err), qPrintable(err));   // the rebuild
    // The rebuild puts the template's content back: row 5 survives and row 6 is lost. The open
    // cursor follows the replaced file.
    QCOMPARE(t.count(), qint64(1));
    QVERIFY(t.first());
    QCOMPARE(t.num("codigo"), qint64(5));
    // A name that holds a path is refused, since a table name must not lead to another file such
    // as the main database.
    QVERIFY(!scratch::refreshTemplate(f.data, "../tlw", &err));
}

void TestTables::addColumnUpgrade()
{
    Folder f;
    Db db(f.data);
    // A cp_socio of the older model, without vpago and doc.
    QVERIFY(db.exec("DROP TABLE cp_socio").isActive() || db.lastError().isEmpty());
    // A copy of the definition, so the catalog itself keeps the full shape for the upgrade below.
    catalog::TableDef old = *catalog::find("cp_socio");
    old.columns.removeIf([](const catalog::Column &c) { return c.name == "vpago" || c.name == "doc"; });
    // The old table starts without tags, so that buildTag() has one to build.
    old.tags.clear();
    QString err;
    QVERIFY2(schema::createTable(db, old, &err), qPrintable(err));
    {
        Table t(db, "cp_socio");
        QVERIFY(t.append({{"socio", 1}, {"total", dec("10")}}));
        QVERIFY(t.append({{"socio", 2}, {"total", dec("20")}}));
        QVERIFY(!t.hasColumn("vpago"));
    }
    QVERIFY(!schema::hasColumn(db, "cp_socio", "vpago"));
    {
        // Both columns and the tag go in as one step: leaving the block before commit() would undo
        // them together.
        Transaction tx(db);
        const catalog::TableDef *def = catalog::find("cp_socio");
        QVERIFY(schema::addColumn(db, "cp_socio", *def->column("vpago"), &err));
        QVERIFY(schema::addColumn(db, "cp_socio", *def->column("doc"), &err));
        QVERIFY(schema::buildTag(db, "cp_socio", "cp_socio", &err));
        QVERIFY(tx.commit());
    }
    QVERIFY(schema::hasColumn(db, "cp_socio", "vpago"));
    QVERIFY(schema::hasTag(db, "cp_socio", "cp_socio"));
    // Adding a column that is already there fails, so an upgrade that may run twice has to ask
    // hasColumn() first.
    QVERIFY(!schema::addColumn(db, "cp_socio", *catalog::find("cp_socio")->column("doc"), &err));
    // A new cursor is opened because one opened before the upgrade would keep the old shape.
    Table t(db, "cp_socio", "cp_socio");
    QVERIFY(t.hasColumn("vpago"));
    QVERIFY(t.first());
    // Rows written before the upgrade read as zero in the new numeric columns.
    QCOMPARE(t.dec("vpago").toString(), QStringLiteral("0.00"));
    QCOMPARE(t.num("doc"), qint64(0));
    QVERIFY(t.set("doc", 1));
    QCOMPARE(t.num("doc"), qint64(1));
    // A text column added to existing rows reads as spaces.
    QVERIFY(schema::addColumn(db, "cp_socio", catalog::Column{"extra", catalog::Kind::C, 4, 0}, &err));
    QVERIFY(t.refresh());   // the cursor still has the old shape
    Table t2(db, "cp_socio");
    QCOMPARE(t2.str("extra"), QStringLiteral("    "));
    // A scratch table upgraded the same way, in its own file.
    QVERIFY(schema::addColumn(db, "bklcp", catalog::Column{"novo", catalog::Kind::N, 5, 0}, &err));
    // The column is looked for in the scratch table's own file, through the same call as for a
    // table of the main database.
    QVERIFY(schema::hasColumn(db, "bklcp", "novo"));
}

void TestTables::transactionRollback()
{
    Folder f;
    Db db(f.data);
    // A fresh folder already holds one category, code 1 "Efectivo", so the counts below start from
    // 1.
    Table c(db, "categ", "categ");
    Table b(db, "bkrec");   // scratch files take part in the same transaction
    {
        Transaction tx(db);
        QVERIFY(tx.ok());
        QVERIFY(c.append({{"codigo", 2}, {"nome", QStringLiteral("Juvenil")}}));
        QVERIFY(b.append({{"socio", 1}}));
        QVERIFY(c.seek(keys::str(1, 3)));
        QVERIFY(c.set("nome", QStringLiteral("Mudado")));
        {
            Transaction inner(db);   // a nested step undone on its own
            QVERIFY(c.append({{"codigo", 3}}));
        }
        // Codes 1 and 2 remain: the end of the inner block took back code 3 only, and the outer
        // transaction is still open.
        QCOMPARE(c.count(), qint64(2));
        // no commit: everything goes
    }
    QCOMPARE(c.count(), qint64(1));
    // The append to the scratch file is undone along with those to the main database.
    QCOMPARE(b.count(), qint64(0));
    QVERIFY(c.seek(keys::str(1, 3)));
    QCOMPARE(c.text("nome"), QStringLiteral("Efectivo"));
    {
        Transaction tx(db);
        QVERIFY(c.append({{"codigo", 2}}));
        QVERIFY(tx.commit());
    }
    // A second connection sees committed data only, so its count of 2 shows that the commit took
    // effect.
    Db other(f.data);
    QCOMPARE(Table(other, "categ").count(), qint64(2));
}

void TestTables::freshDataFolder()
{
    Folder f;
    QVERIFY(QFile::exists(f.data + "/tlw.db"));
    Db db(f.data);
    // Initial rows.
    Table categ(db, "categ", "categ");
    QCOMPARE(categ.count(), qint64(1));
    QVERIFY(categ.seek(keys::str(1, 3)));
    QCOMPARE(categ.text("nome"), QStringLiteral("Efectivo"));
    QCOMPARE(categ.str("paga"), QStringLiteral("S"));
    Table cus(db, "cus_pro", "cus_pro");
    QCOMPARE(cus.count(), qint64(9));
    QVERIFY(cus.seek(keys::str(120, 3)));
    QCOMPARE(cus.text("designacao"), QStringLiteral("Quotizações"));
    QCOMPARE(cus.str("tipo"), QStringLiteral(" "));
    QVERIFY(cus.seek(keys::str(142, 3)));
    QCOMPARE(cus.str("tipo"), QStringLiteral("C"));
    QCOMPARE(cus.num("num_bal"), qint64(201));
    QCOMPARE(cus.str("modelo22"), QString(10, ' '));
    Table bal(db, "bal_tes", "bal_tes");
    QCOMPARE(bal.count(), qint64(21));
    QVERIFY(bal.seek(keys::str(206, 5)));
    QCOMPARE(bal.text("descricao"), QStringLiteral("Rendas, água e electricidade"));
    QCOMPARE(bal.num("grupo"), qint64(4));
    QCOMPARE(bal.dec("saldo").toString(), QStringLiteral("0.00"));
    Table ip(db, "i_param");
    QCOMPARE(ip.count(), qint64(1));
    QVERIFY(ip.first());
    QCOMPARE(ip.text("nxr_pass"), QString());
    for (const char *empty : {"socio", "user", "tconcorr", "cp_socio", "quotas", "tconfig", "concurso", "tmov"})
        QCOMPARE(Table(db, empty).count(), qint64(0));
    // Every table of the catalog, with its tags; every scratch table with a template.
    for (const catalog::TableDef &t : catalog::tables()) {
        QVERIFY2(db.exists(t.name), qPrintable(t.name));
        // Tags whose key has no SQL are passed over, because only the others have to exist in the
        // database.
        for (const catalog::Tag &g : t.tags)
            if (!g.key.sql.isEmpty())
                QVERIFY2(schema::hasTag(db, t.name, g.name), qPrintable(t.name + "." + g.name));
        if (t.scratch())
            QVERIFY2(QFile::exists(db.templateFile(t.name)), qPrintable(t.name));
    }
    QVERIFY(catalog::find("user")->column("senha")->width >= 128);
    Table logo(db, "bklogo");
    QCOMPARE(logo.count(), qint64(1));
    QVERIFY(logo.first());
    // Raw bytes go in and come back with the same length, without the padding that text columns
    // get.
    QVERIFY(logo.set("logos", QByteArray("BM\x01\x02", 4)));
    QCOMPARE(logo.blob("logos"), QByteArray("BM\x01\x02", 4));
    // Nothing of the build is left beside the folder.
    QCOMPARE(QDir(f.tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"data"});
}

void TestTables::createRefusesFolderWithData()
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/data";
    QVERIFY(QDir().mkpath(data));
    QVERIFY(datafolder::create(data));   // an empty folder is taken
    QString err;
    // The first call has filled the folder, so the second must refuse instead of writing over
    // existing data.
    QVERIFY(!datafolder::create(data, &err));
    QVERIFY(!err.isEmpty());
    // Opening a folder that does not exist does not throw; the caller has to ask isOpen() and
    // finds the reason in lastError().
    Db missing(tmp.path() + "/nowhere");
    QVERIFY(!missing.isOpen());
    QVERIFY(!missing.lastError().isEmpty());
}

// Runs on a QCoreApplication, so this suite needs no display and must not create widgets.
QTEST_GUILESS_MAIN(TestTables)
#include "test_tables.moc"
