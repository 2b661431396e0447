// Championship recomputation and inter-club points of a race: small seasons of
// races, movements and competitors built here, the stored results read back.
#include "platform/catalog.h"
#include "platform/datafolder.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/schema.h"
#include "platform/store.h"
#include "platform/table.h"
#include "progs/champ.h"
#include "progs/interclub.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zrm;

namespace {

// Race types as stored in concurso.tipo. In lower case they end the competitor columns of their
// championship (lugarv, pontosm, finalf); the suffix t belongs to the total over the types.
const QString V = QStringLiteral("V"), M = QStringLiteral("M"), F = QStringLiteral("F"), G = QStringLiteral("G");

// A movement of race 2024/5 for the inter-club points.
struct Pig {
    // Points are given as text, so that a decimal reaches the table exactly as written. The last
    // four fields go to p_tipo1t, p_tipo21t, p_tipo21g and p_tipo2t; the pigeons differ in them so
    // that a result shows which column a method read.
    const char *club;
    int socio;
    int lg;
    const char *tipo1;
    const char *tipo2;
    const char *participa;
    const char *p1t;
    const char *p21t;
    const char *p21g;
    const char *p2t;
};

struct Mov {
    int numero;        // race number of 2024
    int socio;         // member number, club " 1ABC"
    const char *oficial;
    // p2g goes to p_tipo2g and p2t to p_tipo2t. They are equal in the seasons built here;
    // fullZoneRunSettings sets them apart to show which one feeds the total.
    const char *p2g;
    const char *p2t;
    const char *media;
    int lg = 0;
};

} // namespace

// Each test starts from an empty database made by init, fills it with race, member and movs (or
// pigeons for the inter-club points), calls one of the champ or interclub runs and reads the
// stored columns back as text. No test relies on rows left by another, so they can be run singly.
class TestChamp : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_ so that it is destroyed first: the database must be gone before the
    // folder that holds its files is removed.
    std::unique_ptr<Db> db_;

    Db &db() { return *db_; }

    // Appends one row; columns not named keep the table's defaults. A failed QVERIFY2 leaves this
    // helper alone: the test is marked as failed, but its next line still runs.
    void add(const QString &table, const Table::Values &v)
    {
        Table t(db(), table);
        QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
        QVERIFY2(t.append(v), qPrintable(t.lastError()));
    }
    // With noc "S" a race also counts movements that are not official; with "N" it counts only the
    // official ones. ja_movs starts as "S" so that a run that clears the mark can be told from one
    // that leaves it.
    void race(int numero, const QString &tipo, const QString &nome, const QString &noc = QStringLiteral("N"))
    {
        add(QStringLiteral("concurso"), {{"ano", 2024}, {"numero", numero}, {"nome", nome}, {"tipo", tipo},
                                          {"oficial", "S"}, {"noc", noc}, {"ja_movs", "S"}});
    }
    // A competitor row holding just its key: member number, association 1 and club ABC. Its
    // places, points and texts are still at their defaults, which is what the tests compare with
    // when a run must write nothing.
    void member(const QString &table, int numero)
    {
        add(table, {{"numero", numero}, {"associacao", 1}, {"colectivid", "ABC"}});
    }
    void movs(const QString &table, const QList<Mov> &list)
    {
        for (const Mov &m : list)
            add(table, {{"ano", 2024}, {"numero", m.numero}, {"associacao", 1}, {"colectivid", "ABC"},
                        {"concorre", m.socio}, {"oficial", m.oficial}, {"p_tipo2g", m.p2g}, {"p_tipo2t", m.p2t},
                        {"media", m.media}, {"lgpombo", m.lg}});
    }
    // One column of a competitor, as text: numbers unpadded, decimals C-locale.
    QString get(const QString &table, int numero, const QString &col)
    {
        // Finds the row by member number alone, which is enough as the competitors of these tests
        // belong to a single club. A missing row or column comes back as a marker, so it cannot be
        // taken for a 0 or an empty text.
        Table t(db(), table);
        if (!t.locate(QStringLiteral("\"numero\" = ?"), {numero}))
            return QStringLiteral("<none>");
        const catalog::Column *c = t.column(col);
        if (!c)
            return QStringLiteral("<nocol>");
        // A whole-number column reads like "2", a decimal one with its full scale like "17.000",
        // so the expected texts have to carry the trailing zeros.
        if (c->kind == catalog::Kind::N)
            return c->decimals ? t.dec(col).toString() : QString::number(t.num(col));
        return t.text(col);
    }
    QString places(const QString &table, int numero, const QString &suffix)
    {
        QStringList out;
        for (int n : {1, 2, 3, 4, 5})
            out << get(table, n, QStringLiteral("lugar") + suffix);
        Q_UNUSED(numero);
        return out.join(QLatin1Char(','));
    }
    QString best(const QString &table, int numero)
    {
        // The four best places with how often each was reached, as place x count. "1x2 3x1 99999x0
        // 99999x0" is twice first, once third and two slots not used, 99999 being the place of an
        // empty slot.
        QStringList out;
        for (int i = 1; i <= 4; ++i)
            out << get(table, numero, QStringLiteral("lugar%1").arg(i)) + QLatin1Char('x') +
                       get(table, numero, QStringLiteral("nlugar%1").arg(i));
        return out.join(QLatin1Char(' '));
    }
    // The zone N's own tables.
    void zoneTables(bool withCompetitors = true)
    {
        // The two tables take the layouts of tmov and bkconc under the zone's names. Pass false
        // when a test needs tconn to be missing or wants to make it with another layout; making it
        // twice would fail.
        QString e;
        QVERIFY2(schema::createTable(db(), *catalog::find("tmov"), &e, QStringLiteral("tmovn")), qPrintable(e));
        if (withCompetitors)
            QVERIFY2(schema::createTable(db(), *catalog::find("bkconc"), &e, QStringLiteral("tconn")), qPrintable(e));
    }

    // Season shared by several tests: races 1 V, 2 M, 10 F; G without counted movements.
    // Members 1..4 in the competitor table (4 never races); 5 races but has no row.
    void season(const QString &mov, const QString &con)
    {
        // The blanks around the name are there on purpose: the progress text must show it as
        // "Alpha".
        race(1, V, QStringLiteral("  Alpha "));
        race(2, M, QStringLiteral("Beta"));
        race(10, F, QStringLiteral("Gamma"), QStringLiteral("S"));   // non-official race with points
        race(11, G, QStringLiteral("Delta"));                        // its movement is not counted
        for (int n : {1, 2, 3, 4})
            member(con, n);
        // What counts, in points: V gives 5 twenty, 1 and 2 ten each and 3 nothing; M gives 2
        // five; F gives 2 nine and 1 seven. The totals are 24 for 2, 20 for 5 and 17 for 1. The
        // rows that must not count carry large points (50, 70, 80), so that one slipping in would
        // upset every expected order.
        movs(mov, {
                      {1, 1, "S", "10", "10", "1000.5", 3},
                      {1, 2, "S", "10", "10", "900", 5},
                      {1, 5, "S", "20", "20", "1100", 1},
                      {1, 3, "S", "0", "0", "700", 9},
                      {2, 2, "S", "5", "5", "950.25", 1},
                      {10, 1, "N", "7", "7", "800.25", 3},    // counts: the race gives competitor points
                      {10, 2, "N", "9", "9", "800", 2},       // counted too
                      {11, 1, "N", "50", "50", "999", 1},     // not counted: race noc "N", movement not official
                      {99, 1, "S", "80", "80", "999", 1},     // its race is not in concurso: counts for nothing
                      {1, 2, "S", "70", "70", "999", 1},      // deleted below
                  });
        Table t(db(), mov);
        // Decimals are stored as whole thousandths, so 70 points are 70000 in a condition written
        // in SQL.
        QVERIFY(t.locate(QStringLiteral("\"p_tipo2g\" = 70000")));
        QVERIFY(t.remove());
    }

private slots:
    void init()
    {
        // The store is shared by the whole process. Without this, the settings that
        // settingsFromStore and interclubFromStore put there would reach the tests that run after
        // them.
        Store::instance().clear();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        const QString data = dir_->filePath(QStringLiteral("data"));
        QString e;
        // The data folder has to be created before Db opens it.
        QVERIFY2(datafolder::create(data, &e), qPrintable(e));
        db_ = std::make_unique<Db>(data);
        QVERIFY(db_->isOpen());
    }
    void cleanup()
    {
        // Same order as the destruction of the members: first the database, then its folder.
        db_.reset();
        dir_.reset();
    }

    void zoneNames()
    {
        // Blanks around the zone and its case do not matter: "N " gives tmovn and " s" gives
        // tcons. The result is used as a table name, so G, a blank zone and anything beyond a
        // plain letter give an empty name, on which the runs refuse to start.
        QCOMPARE(champ::zoneMovementTable(QStringLiteral("N ")), QStringLiteral("tmovn"));
        QCOMPARE(champ::zoneCompetitorTable(QStringLiteral(" s")), QStringLiteral("tcons"));
        QCOMPARE(champ::zoneMovementTable(QStringLiteral("G ")), QString());
        QCOMPARE(champ::zoneMovementTable(QStringLiteral("  ")), QString());
        QCOMPARE(champ::zoneMovementTable(QStringLiteral("a;")), QString());
    }

    // desempz on a zone: shared place after the scorers, absent members after the last.
    void fullZoneRun()
    {
        zoneTables();
        season(QStringLiteral("tmovn"), QStringLiteral("tconn"));
        // Earlier values that the run must replace.
        {
            // Member 4 never races, so nothing but the run's own reset can change these values:
            // the place 9 goes to 0, the points 3 to 0.000, the text "old" to empty and the speed
            // 1 to 0.0000.
            Table t(db(), QStringLiteral("tconn"));
            QVERIFY(t.locate(QStringLiteral("\"numero\" = 4")));
            QVERIFY(t.replace({{"lugart", 9}, {"pontosv", "3"}, {"finalg", "old"}, {"mediav", "1"}}));
        }
        QString e;
        QVERIFY2(champ::desempz(db(), QStringLiteral("N "), {QString(), QStringLiteral("N")}, &e), qPrintable(e));
        const QString c = QStringLiteral("tconn");
        // V: 5 (no row) 1st, 1 and 2 tie on 10 points -> consecutive 2 and 3 by key; 3 scored 0 -> n+1 = 4; 4 absent -> 5.
        QCOMPARE(places(c, 0, "v"), QStringLiteral("2,3,4,5,<none>"));
        // M: 2 first; 1, 3 and 5 met earlier without points share 2; 4 absent -> 3.
        QCOMPARE(places(c, 0, "m"), QStringLiteral("2,1,2,3,<none>"));
        // F: 2 (9) then 1 (7); 3 shares 3; 4 absent -> 4.
        QCOMPARE(places(c, 0, "f"), QStringLiteral("2,1,3,4,<none>"));
        // G without counted movements: every listed competitor 1, the absent 2.
        QCOMPARE(places(c, 0, "g"), QStringLiteral("1,1,1,2,<none>"));
        // Total: 2 has 24, 5 has 20, 1 has 17, 3 shares n+1 = 4; 4 never met keeps 0.
        QCOMPARE(places(c, 0, "t"), QStringLiteral("3,1,4,0,<none>"));
        // 10 points in V and 7 in F.
        QCOMPARE(get(c, 1, "pontost"), QStringLiteral("17.000"));
        QCOMPARE(get(c, 2, "pontost"), QStringLiteral("24.000"));
        QCOMPARE(get(c, 4, "pontosv"), QStringLiteral("0.000"));
        // The text names the last race that counted for the championship, with the blanks of the
        // name cut off. Member 4 gets it too, as the absent are placed after the last in V.
        QCOMPARE(get(c, 1, "finalv"), QStringLiteral("Até à prova 2024/1 - Alpha"));
        QCOMPARE(get(c, 4, "finalv"), QStringLiteral("Até à prova 2024/1 - Alpha"));
        // Races are ordered by number: 10 comes after 2 here, while a comparison as text would end
        // at 2024/2 - Beta.
        QCOMPARE(get(c, 1, "finalt"), QStringLiteral("Até à prova 2024/10 - Gamma"));
        QCOMPARE(get(c, 4, "finalt"), QString());
        QCOMPARE(get(c, 1, "finalg"), QString());
        // Speed sums: only movements with points.
        QCOMPARE(get(c, 1, "mediav"), QStringLiteral("1000.5000"));
        // Member 3 flew at 700 but without points, so that speed stays out of the sum.
        QCOMPARE(get(c, 3, "mediav"), QStringLiteral("0.0000"));
        // 1000.5 from race 1 and 800.25 from race 10; the 999 of races 11 and 99 is left out.
        QCOMPARE(get(c, 1, "mediat"), QStringLiteral("1800.7500"));
        // 900 + 950.25 + 800.
        QCOMPARE(get(c, 2, "mediat"), QStringLiteral("2650.2500"));
        QCOMPARE(get(c, 4, "mediav"), QStringLiteral("0.0000"));
        // Totals by places and points over V, M, F.
        QCOMPARE(get(c, 1, "totalg"), QStringLiteral("6"));
        // Places V3, M1 and F1 make 5. The place in G is not added under these settings;
        // fullZoneRunSettings, where it is, expects 6.
        QCOMPARE(get(c, 2, "totalg"), QStringLiteral("5"));
        QCOMPARE(get(c, 2, "totalgd"), QStringLiteral("5"));
        // Member 3 does have places (V4, M2, F3), but no points in any type. It therefore gets no
        // sum of places and stays at 99999, behind those who scored.
        QCOMPARE(get(c, 3, "totalg"), QStringLiteral("99999"));
        QCOMPARE(get(c, 4, "totalgd"), QStringLiteral("99999"));
        // Best championship places: 1 has V2 M2 F2; 2 has V3 M1 F1.
        QCOMPARE(best(c, 1), QStringLiteral("2x3 99999x0 99999x0 99999x0"));
        QCOMPARE(best(c, 2), QStringLiteral("1x2 3x1 99999x0 99999x0"));
        // Places V5, M3 and F4, sorted. The place 2 that member 4 has in G is not among them, as G
        // is not summed in this run.
        QCOMPARE(best(c, 4), QStringLiteral("3x1 4x1 5x1 99999x0"));
        // Class numbers: 2, 1, then the unclassified by their best places.
        QCOMPARE(get(c, 2, "classg"), QStringLiteral("1"));
        QCOMPARE(get(c, 1, "classg"), QStringLiteral("2"));
        // Members 3 and 4 are level at 99999; the best place decides, 2 for member 3 against 3 for
        // member 4.
        QCOMPARE(get(c, 3, "classg"), QStringLiteral("3"));
        QCOMPARE(get(c, 4, "classg"), QStringLiteral("4"));
        QCOMPARE(get(c, 4, "classgd"), QStringLiteral("4"));
        // The working list keeps every competitor met, with its five pairs.
        Table w(db(), QStringLiteral("bk_c_p"), QStringLiteral("tconcorr"));
        // Members 1, 2, 3 and 5: member 4 has no movement and never enters the list, while 5
        // enters it without having a competitor row.
        QCOMPARE(w.count(), qint64(4));
        // With no row in tconn, the results of member 5 can be seen only here: 20 points and place
        // 1 in V (p_tipo3g, p_tipo3z), the shared place 2 in M (p_tipo4z) and 20 points in the
        // total (p_tipo7g).
        QVERIFY(w.seek(keys::chave_concorrente(1, QStringLiteral("ABC"), 5)));
        QCOMPARE(w.dec("p_tipo3g").toString(), QStringLiteral("20.000"));
        QCOMPARE(w.dec("p_tipo3z").toString(), QStringLiteral("1.000"));
        QCOMPARE(w.dec("p_tipo4z").toString(), QStringLiteral("2.000"));
        QCOMPARE(w.dec("p_tipo7g").toString(), QStringLiteral("20.000"));
        // The main tables are not touched by a zone run.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE \"lugarv\" <> 0").arg(db().ref("tconcorr"))).toInt(), 0);
    }

    // With Grande Fundo summed and the total on p_tipo2t.
    void fullZoneRunSettings()
    {
        zoneTables();
        season(QStringLiteral("tmovn"), QStringLiteral("tconn"));
        {
            // Sets the two point columns apart for a single movement: p_tipo2g keeps its 5 points,
            // p_tipo2t drops to 0. The championship M must go on reading the first and the total
            // the second.
            Table t(db(), QStringLiteral("tmovn"));
            QVERIFY(t.locate(QStringLiteral("\"numero\" = 2 AND \"concorre\" = 2")));
            QVERIFY(t.replace({{"p_tipo2t", 0}}));   // scores in M, adds nothing to the total
        }
        QString e;
        QVERIFY2(champ::desempz(db(), QStringLiteral("N "), {QStringLiteral("1"), QStringLiteral("S")}, &e),
                 qPrintable(e));
        const QString c = QStringLiteral("tconn");
        QCOMPARE(get(c, 2, "pontosm"), QStringLiteral("5.000"));
        QCOMPARE(get(c, 2, "mediam"), QStringLiteral("950.2500"));
        // 10 from V and 9 from F; the 5 points of M are gone from the total.
        QCOMPARE(get(c, 2, "pontost"), QStringLiteral("19.000"));
        // 900 + 800: the speed of a movement joins the total's sum only if the movement has points
        // in the column that the total reads, so 950.25 is left out here though mediam keeps it.
        QCOMPARE(get(c, 2, "mediat"), QStringLiteral("1700.0000"));
        // Sums of V, M, F and G.
        QCOMPARE(get(c, 2, "totalg"), QStringLiteral("6"));
        // V3, M1, F1 and now G1 as well, which is why place 1 is counted three times.
        QCOMPARE(best(c, 2), QStringLiteral("1x3 3x1 99999x0 99999x0"));
    }

    void zoneRefusals()
    {
        QString e;
        // No tables for the zone: nothing written, a reason given.
        QVERIFY(!champ::desempz(db(), QStringLiteral("N "), {}, &e));
        QVERIFY(!e.isEmpty());
        // From here the movement table exists and the competitor table does not, which alone must
        // be enough for a refusal.
        zoneTables(false);
        QVERIFY(!champ::desempz_t(db(), QStringLiteral("N "), {}, &e));
        QVERIFY(!champ::desempz(db(), QStringLiteral("G "), {}, &e));
        QVERIFY(!champ::desempz(db(), QStringLiteral("x'"), {}, &e));
        // The per-type runs take one of the race types; an unknown letter and an empty text are
        // both refused.
        QVERIFY(!champ::desempa_p(db(), QStringLiteral("X"), {}, &e));
        QVERIFY(!champ::desempa_p_t(db(), QString(), {}, &e));
    }

    // A competitor table without one of the columns: refused before anything is written.
    void missingColumnWritesNothing()
    {
        // Leaves tconn out, because it is made below from a changed copy of the definition. The
        // catalogue's own definition stays as it is, since def is a copy.
        zoneTables(false);
        catalog::TableDef def = *catalog::find("bkconc");
        def.columns.removeIf([](const catalog::Column &c) { return c.name == QLatin1String("finalg"); });
        QString e;
        QVERIFY2(schema::createTable(db(), def, &e, QStringLiteral("tconn")), qPrintable(e));
        season(QStringLiteral("tmovn"), QStringLiteral("tconn"));
        QVERIFY(!champ::desempz(db(), QStringLiteral("n"), {}, &e));
        // Member 1 would get lugar1 = 2 from a complete run, as in fullZoneRun, so the default 0
        // shows that the run stopped before its first write.
        QCOMPARE(get(QStringLiteral("tconn"), 1, "lugar1"), QStringLiteral("0"));
    }

    // A write that fails half-way leaves every row as it was.
    void failureRollsBack()
    {
        // Two runs are tried on separate tables: the championship on tmovn and tconn, the
        // inter-club points on tmov.
        zoneTables();
        season(QStringLiteral("tmovn"), QStringLiteral("tconn"));
        seasonPigeons(QStringLiteral("tmov"));
        // ABORT in SQLite undoes just the statement that failed and leaves the transaction open.
        // Rows updated before member 3 go back to their old values only if the run rolls back its
        // own transaction.
        QVERIFY(db().exec(QStringLiteral("CREATE TRIGGER main.champ_stop BEFORE UPDATE ON \"tconn\" WHEN NEW.\"numero\" = 3 "
                                         "BEGIN SELECT RAISE(ABORT, 'stop'); END")).isActive());
        // 6000 is 6.000 points, which method 1 with N = 2 gives to QQQ/1, the last movement
        // stored. ABC/3 is due 10.000 in the same run, so a half-done run would differ from the
        // text taken before.
        QVERIFY(db().exec(QStringLiteral("CREATE TRIGGER main.inter_stop BEFORE UPDATE ON \"tmov\" WHEN NEW.\"p_tipo6t\" = 6000 "
                                         "BEGIN SELECT RAISE(ABORT, 'stop'); END")).isActive());
        QString e;
        QVERIFY(!champ::desempz(db(), QStringLiteral("N "), {}, &e));
        QCOMPARE(get(QStringLiteral("tconn"), 1, "lugarv"), QStringLiteral("0"));
        QCOMPARE(get(QStringLiteral("tconn"), 1, "lugar1"), QStringLiteral("0"));
        const QString before = inter(QStringLiteral("tmov"));
        QVERIFY(!interclub::calitot(db(), input("1", 2), &e));
        QCOMPARE(inter(QStringLiteral("tmov")), before);
    }

    // A Velocidade championship without counted movements gives every member place 1.
    void noCountedMovements()
    {
        zoneTables();
        race(1, M, QStringLiteral("Beta"));
        for (int n : {1, 2})
            member(QStringLiteral("tconn"), n);
        movs(QStringLiteral("tmovn"), {{1, 1, "S", "4", "4", "10", 1}});
        QString e;
        QVERIFY2(champ::desempz(db(), QStringLiteral("N"), {}, &e), qPrintable(e));
        // Nobody had been met when V was worked out, so nobody counts as absent and both members
        // share place 1. The movement in M then puts member 1 on the working list, and from there
        // on member 2 is the absent one.
        QCOMPARE(places(QStringLiteral("tconn"), 0, "v"), QStringLiteral("1,1,<none>,<none>,<none>"));
        QCOMPARE(get(QStringLiteral("tconn"), 1, "finalv"), QString());
        // M: 1 scores; 2 absent -> 2. F: 1 is listed -> 1, 2 absent -> 2.
        QCOMPARE(places(QStringLiteral("tconn"), 0, "m"), QStringLiteral("1,2,<none>,<none>,<none>"));
        QCOMPARE(places(QStringLiteral("tconn"), 0, "f"), QStringLiteral("1,2,<none>,<none>,<none>"));
    }

    // desempz_t: places for scorers only, absent members unplaced, totals by places.
    void zoneRunScorersOnly()
    {
        zoneTables();
        season(QStringLiteral("tmovn"), QStringLiteral("tconn"));
        QString e;
        QVERIFY2(champ::desempz_t(db(), QStringLiteral("N "), {}, &e), qPrintable(e));
        const QString c = QStringLiteral("tconn");
        // Member 5 is first without a row. Member 3 has no points and member 4 no movement, and
        // both keep 0, where desempz would give them 4 and 5.
        QCOMPARE(places(c, 0, "v"), QStringLiteral("2,3,0,0,<none>"));
        QCOMPARE(places(c, 0, "m"), QStringLiteral("0,1,0,0,<none>"));
        QCOMPARE(get(c, 3, "finalv"), QStringLiteral("Até à prova 2024/1 - Alpha"));   // listed without points
        QCOMPARE(get(c, 4, "finalv"), QString());                                  // never met
        // 1: V2 + M0 + F2 -> totalg 4, not placed everywhere -> totalgd unclassified.
        QCOMPARE(get(c, 1, "totalg"), QStringLiteral("4"));
        QCOMPARE(get(c, 1, "totalgd"), QStringLiteral("99999"));
        // V3 + M1 + F1, placed in each of the three, so totalgd is the same sum as totalg.
        QCOMPARE(get(c, 2, "totalgd"), QStringLiteral("5"));
        QCOMPARE(get(c, 4, "totalg"), QStringLiteral("99999"));
        QCOMPARE(get(c, 4, "classg"), QStringLiteral("4"));
        // Only member 2 has a sum in totalgd. Member 1 is at 99999 there and still gets a number,
        // the one after the last classified.
        QCOMPARE(get(c, 1, "classgd"), QStringLiteral("2"));
    }

    // Best pigeon places: 3, 1, 3, 7 and a pigeon without a place.
    void pigeonPlaces_data()
    {
        // Places of the member's pigeons in the order in which they are stored; 0 is a pigeon
        // without a place. The rows feed the four slots in ways that need a different step each:
        // adding to a count, moving slots down, passing over a worse place and inserting in the
        // middle.
        QTest::addColumn<QList<int>>("lg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("merge") << QList<int>{3, 1, 3, 7, 0} << QStringLiteral("1x1 3x2 7x1 99999x0");
        // Every new place is better than those before, so each one goes in at the front. The fifth
        // pushes 5 out of the four slots.
        QTest::newRow("shift") << QList<int>{5, 4, 3, 2, 1} << QStringLiteral("1x1 2x1 3x1 4x1");
        // 9 comes when the slots are full with 1 to 4 and is worse than all of them; the second 2
        // only raises a count.
        QTest::newRow("ignored") << QList<int>{1, 2, 3, 4, 9, 2} << QStringLiteral("1x1 2x2 3x1 4x1");
        // 15 belongs between 10 and 20, so 20 and 30 move down by one and 40 falls out.
        QTest::newRow("between") << QList<int>{10, 20, 30, 40, 15} << QStringLiteral("10x1 15x1 20x1 30x1");
    }
    void pigeonPlaces()
    {
        QFETCH(QList<int>, lg);
        QFETCH(QString, expected);
        race(1, V, QStringLiteral("A"));
        race(2, F, QStringLiteral("B"));
        race(3, G, QStringLiteral("C"));
        member(QStringLiteral("tconcorr"), 1);
        QList<Mov> list;
        // Runs through races 1, 2, 3 and again 1, so the places are spread over types V, F and G
        // and must still end up in one list.
        int r = 1;
        for (int p : lg) {
            list << Mov{r, 1, "S", "0", "0", "1", p};   // points play no part
            r = r % 3 + 1;
        }
        // Were it offered, its place 1 would change every row: "merge" would start with 1x2
        // instead of 1x1.
        list << Mov{1, 1, "N", "0", "0", "1", 1};       // not counted: never offered
        movs(QStringLiteral("tmov"), list);
        QString e;
        QVERIFY2(champ::desempa_total_old(db(), {}, &e), qPrintable(e));
        QCOMPARE(best(QStringLiteral("tconcorr"), 1), expected);
        // A per-type run gathers them from the movements of every type as well.
        QVERIFY2(champ::desempa_p_lugares_bom(db(), QStringLiteral("M"), {}, &e), qPrintable(e));
        QCOMPARE(best(QStringLiteral("tconcorr"), 1), expected);
        // The zone's own tables alike.
        zoneTables();
        member(QStringLiteral("tconn"), 1);
        // SELECT * copies by column position, which works because zoneTables makes tmovn from the
        // definition of tmov.
        QVERIFY(db().exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(db().ref("tmovn"), db().ref("tmov"))).isActive());
        QVERIFY2(champ::desempz_lugares_bom(db(), QStringLiteral("N "), {}, &e), qPrintable(e));
        QCOMPARE(best(QStringLiteral("tconn"), 1), expected);
    }

    // desempa_p: non-scorers removed, ties by the speed of the working list,
    // other types kept, mediad, ja_movs cleared.
    void perTypeRun()
    {
        season(QStringLiteral("tmov"), QStringLiteral("tconcorr"));
        {
            // Stands for earlier runs of the types M and F. A run for V must keep these places,
            // points and texts and use them in the sums, while lugar1 and classg have to be worked
            // out anew.
            Table t(db(), QStringLiteral("tconcorr"));
            QVERIFY(t.locate(QStringLiteral("\"numero\" = 1")));
            QVERIFY(t.replace({{"lugarm", 7}, {"pontosm", "2"}, {"finalm", "kept"}, {"lugarf", 1}, {"pontosf", "1"},
                               {"lugar1", 1}, {"classg", 55}}));
        }
        QString e;
        // Works out V and the total; the other types are taken from what the competitor rows
        // already hold.
        QVERIFY2(champ::desempa_p(db(), QStringLiteral("V"), {QString(), QStringLiteral("N")}, &e), qPrintable(e));
        const QString c = QStringLiteral("tconcorr");
        // 5 first (no row, gap), 1 before 2 on speed; 3 (0 points) and 4 absent take last + 1.
        QCOMPARE(places(c, 0, "v"), QStringLiteral("2,3,4,4,<none>"));
        QCOMPARE(get(c, 3, "finalv"), QStringLiteral("Até à prova 2024/1 - Alpha"));
        // Total, non-scorers removed and no absent placing: 2 (24), 5 (20), 1 (17).
        QCOMPARE(places(c, 0, "t"), QStringLiteral("3,1,0,0,<none>"));
        QCOMPARE(get(c, 3, "finalt"), QString());
        QCOMPARE(get(c, 1, "lugarm"), QStringLiteral("7"));
        QCOMPARE(get(c, 1, "finalm"), QStringLiteral("kept"));
        // Member 2 does have 5 points in race 2, but a run for V does not look at M, so the place
        // stays 0.
        QCOMPARE(get(c, 2, "lugarm"), QStringLiteral("0"));
        // 1: V2 + M7 + F1 = 10 with points; 2 has V3 only (its M and F were never computed).
        QCOMPARE(get(c, 1, "totalg"), QStringLiteral("10"));
        QCOMPARE(get(c, 1, "totalgd"), QStringLiteral("10"));
        // A type with neither place nor points adds nothing, so 3 is the whole sum and puts member
        // 2 ahead of member 1 with 10.
        QCOMPARE(get(c, 2, "totalg"), QStringLiteral("3"));
        QCOMPARE(best(c, 1), QStringLiteral("1x1 2x1 7x1 99999x0"));
        // mediad is 1000000 less the sum of speeds: 1000000 - 1800.75 = 998199.25. A smaller value
        // thus means a faster competitor, and member 4 without any speed has the full 1000000.
        QCOMPARE(get(c, 1, "mediad"), QStringLiteral("998199.2500"));
        QCOMPARE(get(c, 4, "mediad"), QStringLiteral("1000000.0000"));
        // The sum 3 comes before the sum 10; the 55 that member 1 had before is overwritten.
        QCOMPARE(get(c, 2, "classg"), QStringLiteral("1"));
        QCOMPARE(get(c, 1, "classg"), QStringLiteral("2"));
        // Every race loses its mark, including those of the other types.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE \"ja_movs\" <> ' '").arg(db().ref("concurso"))).toInt(), 0);
        // The working list holds the total's scorers.
        Table w(db(), QStringLiteral("bk_c_p"));
        // Members 1, 2 and 5. Member 3 was met but has no points, so this run removes it, unlike
        // the zone run, which keeps it.
        QCOMPARE(w.count(), qint64(3));
    }

    // desempa_p_t: scorers only, no absent placing, ja_movs untouched; empty season.
    void perTypeScorersOnly()
    {
        season(QStringLiteral("tmov"), QStringLiteral("tconcorr"));
        QString e;
        QVERIFY2(champ::desempa_p_t(db(), QStringLiteral("V"), {}, &e), qPrintable(e));
        const QString c = QStringLiteral("tconcorr");
        // Members 3 and 4 stay at 0, where desempa_p gives both of them place 4.
        QCOMPARE(places(c, 0, "v"), QStringLiteral("2,3,0,0,<none>"));
        QCOMPARE(get(c, 3, "finalv"), QStringLiteral("Até à prova 2024/1 - Alpha"));
        QCOMPARE(get(c, 4, "finalv"), QString());
        // This run does not fill mediad, so the column keeps its default.
        QCOMPARE(get(c, 1, "mediad"), QStringLiteral("0.0000"));
        // The season has four races, and all of them keep the mark that desempa_p would clear.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE \"ja_movs\" = 'S'").arg(db().ref("concurso"))).toInt(), 4);
        // desempa_p with no movement at all: every member place 1 in the type.
        QVERIFY(db().exec(QStringLiteral("DELETE FROM %1").arg(db().ref("tmov"))).isActive());
        QVERIFY2(champ::desempa_p(db(), QStringLiteral("M"), {}, &e), qPrintable(e));
        // The races are still there, but without movements nobody can be absent from a list that
        // is empty.
        QCOMPARE(places(c, 0, "m"), QStringLiteral("1,1,1,1,<none>"));
        QCOMPARE(get(c, 1, "finalm"), QString());
    }

    // Settings come from the public race settings when not given.
    void settingsFromStore()
    {
        setPub(QStringLiteral("tconfig_geral"), QStringLiteral("1"));
        setPub(QStringLiteral("tconfig_pontos_g"), QStringLiteral("S"));
        const champ::Settings s = champ::Settings::fromStore();
        QCOMPARE(s.geral, QStringLiteral("1"));
        QCOMPARE(s.pontosG, QStringLiteral("S"));
        zoneTables();
        season(QStringLiteral("tmovn"), QStringLiteral("tconn"));
        QString e;
        // This overload takes no settings and reads them from the store, where the two values
        // above were put.
        QVERIFY2(champ::desempz(db(), QStringLiteral("N "), &e), qPrintable(e));
        // V3 + M1 + F1 + G1; with pontosG "N" the sum would be 5, as in fullZoneRun.
        QCOMPARE(get(QStringLiteral("tconn"), 2, "totalg"), QStringLiteral("6"));   // G summed
    }

    // No movement is changed by a recomputation (the fourth-championship marks and
    // points stay as the settings left them); inter-club runs write only p_tipo6t.
    void movementsUntouched()
    {
        season(QStringLiteral("tmov"), QStringLiteral("tconcorr"));
        // Gives the columns values other than 0 first, so that a run that cleared or recomputed
        // them would be noticed. The numbers are raw thousandths: 1500 is 1.500.
        QVERIFY(db().exec(QStringLiteral("UPDATE %1 SET \"tipo4\" = 'S', \"p_tipo4g\" = 1500, \"p_tipo4z\" = 2, "
                                         "\"p_tipo4t\" = 3, \"p_tipo6t\" = 4")
                              .arg(db().ref("tmov")))
                      .isActive());
        // All movements in storage order as one text, without the column named in except. An empty
        // name matches no column, so it compares the whole table.
        const auto snapshot = [this](const QString &except) {
            QStringList cols;
            for (const catalog::Column &c : schema::columns(db(), QStringLiteral("tmov")))
                if (c.name != except)
                    cols << QLatin1Char('"') + c.name + QLatin1Char('"');
            QSqlQuery q = db().exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(cols.join(", "), db().ref("tmov")));
            QStringList out;
            while (q.next())
                for (int i = 0; i < cols.size(); ++i)
                    out << q.value(i).toString();
            return out.join(QLatin1Char('|'));
        };
        const QString all = snapshot(QString());
        QString e;
        QVERIFY2(champ::desempa_p(db(), QStringLiteral("F"), {}, &e), qPrintable(e));
        QVERIFY2(champ::desempa_total_old(db(), {}, &e), qPrintable(e));
        QCOMPARE(snapshot(QString()), all);
        const QString but6 = snapshot(QStringLiteral("p_tipo6t"));
        QVERIFY2(interclub::calitot(db(), {2024, 1, "V", "3", 2}, &e), qPrintable(e));
        QCOMPARE(snapshot(QStringLiteral("p_tipo6t")), but6);
        // Shows that calitot did write to p_tipo6t; without this the check above would also pass
        // for a run that did nothing.
        QVERIFY(snapshot(QString()) != all);
    }

    // A season of 500 members, 40 races and 40,000 movements is recomputed at once.
    void largeSeason()
    {
        // The rows are made by recursive queries inside SQLite, with values derived from the
        // counter, so each run of the test works on the same data.
        const QString con = db().ref("tconcorr"), mov = db().ref("tmov"), cs = db().ref("concurso");
        QVERIFY(db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                         "INSERT INTO %1 (\"numero\", \"associacao\", \"colectivid\") SELECT i, 1, 'ABC' FROM n")
                              .arg(con)).isActive());
        QVERIFY(db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                                         "INSERT INTO %1 (\"ano\", \"numero\", \"nome\", \"tipo\", \"noc\") "
                                         "SELECT 2024, i, 'R' || i, substr('VMFG', i % 4 + 1, 1), 'N' FROM n")
                              .arg(cs)).isActive());
        // With i from 0 to 39999, i / 1000 + 1 gives races 1 to 40 with 1000 movements each, and i
        // % 500 + 1 gives every member two movements in each race. The points are raw thousandths
        // below 50 and 40.
        QVERIFY(db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
                                         "INSERT INTO %1 (\"ano\", \"numero\", \"associacao\", \"colectivid\", \"concorre\", "
                                         "\"oficial\", \"p_tipo2g\", \"p_tipo2t\", \"media\", \"lgpombo\") "
                                         "SELECT 2024, i / 1000 + 1, 1, 'ABC', i % 500 + 1, 'S', (i * 7) % 50000, (i * 3) % 40000, "
                                         "10000000 + i, i % 1000 + 1 FROM n")
                              .arg(mov)).isActive());
        // Started after the filling, so the limit covers the two recomputations and not the making
        // of the data.
        QElapsedTimer t;
        t.start();
        QString e;
        QVERIFY2(champ::desempa_total_old(db(), {}, &e), qPrintable(e));
        QVERIFY2(champ::desempa_p(db(), QStringLiteral("V"), {}, &e), qPrintable(e));
        qInfo() << "two runs:" << t.elapsed() << "ms";
        QVERIFY(t.elapsed() < 5000);
        // Every one of the 500 members must have got a class number, so a fast run that skipped
        // rows does not pass.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE \"classg\" = 0").arg(con)).toInt(), 0);
    }

    // A 40-character race name with a three-digit number makes a 63-character progress
    // text, stored whole; a competitor table made with narrower columns is widened.
    void longProgressText_data()
    {
        // Width 0 leaves the columns as the catalogue has them; any other width is given to the
        // final columns before the table is made.
        QTest::addColumn<int>("width");
        QTest::newRow("made now") << 0;
        QTest::newRow("older, 60 wide") << 60;
    }
    void longProgressText()
    {
        QFETCH(int, width);
        QString e;
        QVERIFY2(schema::createTable(db(), *catalog::find("tmov"), &e, QStringLiteral("tmovn")), qPrintable(e));
        catalog::TableDef def = *catalog::find("bkconc");
        for (catalog::Column &c : def.columns)
            if (width && c.name.startsWith(QLatin1String("final")))
                c.width = width;
        QVERIFY2(schema::createTable(db(), def, &e, QStringLiteral("tconn")), qPrintable(e));
        const QString name = QStringLiteral("Grande Prémio Internacional de Barcelona");
        // The test rests on the exact length, so it is checked first: 23 characters up to the dash
        // and blank plus 40 of the name make 63, three more than the narrow column holds.
        QCOMPARE(name.size(), 40);
        race(123, V, name);
        member(QStringLiteral("tconn"), 1);
        member(QStringLiteral("tconn"), 2);
        movs(QStringLiteral("tmovn"), {{123, 1, "S", "10", "10", "1000"}});
        QVERIFY2(champ::desempz(db(), QStringLiteral("N "), {}, &e), qPrintable(e));
        const QString text = QStringLiteral("Até à prova 2024/123 - ") + name;
        QCOMPARE(text.size(), 63);
        QCOMPARE(get(QStringLiteral("tconn"), 1, "finalv"), text);
        QCOMPARE(get(QStringLiteral("tconn"), 2, "finalv"), text);   // absent, placed after the last
        QCOMPARE(get(QStringLiteral("tconn"), 1, "finalt"), text);
        QCOMPARE(places(QStringLiteral("tconn"), 0, "v"), QStringLiteral("1,2,<none>,<none>,<none>"));
    }

    // The runs tell their progress up to the whole work; the results are those of a run without a listener.
    void progressTold()
    {
        season(QStringLiteral("tmov"), QStringLiteral("tconcorr"));
        const QString con = db().ref("tconcorr");
        // Every column of every competitor row, so that a difference anywhere between the run with
        // a listener and the one without shows.
        const auto standing = [&] {
            QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(con));
            QStringList out;
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out << q.value(i).toString();
            return out.join(QLatin1Char('|'));
        };
        QString e;
        // The run without a listener comes first and sets the standard. The later one starts from
        // its results and must arrive at the same again.
        QVERIFY2(champ::desempa_p(db(), QStringLiteral("V"), {}, &e), qPrintable(e));
        const QString quiet = standing();
        QList<std::pair<qint64, qint64>> told;
        const progs::Progress listen = [&](qint64 done, qint64 total) { told << std::pair{done, total}; };
        // Rules for the reports of one run: at least two of them, the same total in each, a done
        // value that never falls or passes the total, and a last one that equals it. The list is
        // emptied at the end so that the next run is judged on its own reports.
        const auto check = [&] {
            QVERIFY(told.size() >= 2);
            for (int i = 0; i < told.size(); ++i) {
                QCOMPARE(told[i].second, told.first().second);
                QVERIFY(told[i].first <= told[i].second);
                if (i > 0)
                    QVERIFY(told[i].first >= told[i - 1].first);
            }
            QCOMPARE(told.last().first, told.last().second);
            told.clear();
        };
        QVERIFY2(champ::desempa_p(db(), QStringLiteral("V"), {}, &e, listen), qPrintable(e));
        check();
        QCOMPARE(standing(), quiet);
        QVERIFY2(interclub::calitot(db(), {2024, 1, "V", "1", 2}, &e, listen), qPrintable(e));
        check();
    }

private:
    // --- Inter-club points ---

    void pigeons(const QString &table, const QList<Pig> &list)
    {
        // Every pigeon starts with 99 points in p_tipo6t. A movement that a run fails to write
        // then reads 99.000 and cannot be mistaken for one that was set to 0.
        for (const Pig &p : list)
            add(table, {{"ano", 2024}, {"numero", 5}, {"associacao", 1}, {"colectivid", p.club},
                        {"concorre", p.socio}, {"lgpombo", p.lg}, {"tipo1", p.tipo1}, {"tipo2", p.tipo2},
                        {"participa", p.participa}, {"p_tipo1t", p.p1t}, {"p_tipo21t", p.p21t},
                        {"p_tipo21g", p.p21g}, {"p_tipo2t", p.p2t}, {"p_tipo6t", "99"}});
    }
    // p_tipo6t of race 5's movements in storage order, "club/place=points".
    QString inter(const QString &table)
    {
        // Storage order is the order in which seasonPigeons adds them, so the ABC list begins with
        // place 3 and not with place 1.
        Table t(db(), table);
        t.setFilter(QStringLiteral("\"numero\" = 5"));
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.text("colectivid") + QLatin1Char('/') + QString::number(t.num("lgpombo")) + QLatin1Char('=') +
                       t.dec("p_tipo6t").toString();
        return out.join(QLatin1Char(' '));
    }
    void clubsAndOtherRace(const QString &table)
    {
        // Only ABC and QQQ are registered clubs; XYZ is left out on purpose. The movement of race
        // 6 has 55 points, which must outlast every run for race 5.
        add(QStringLiteral("colect"), {{"associ", 1}, {"codigo", "ABC"}, {"nome", "Clube A"}});
        add(QStringLiteral("colect"), {{"associ", 1}, {"codigo", "QQQ"}, {"nome", "Clube Q"}});
        add(table, {{"ano", 2024}, {"numero", 6}, {"associacao", 1}, {"colectivid", "ABC"}, {"concorre", 1},
                    {"lgpombo", 1}, {"tipo1", "S"}, {"p_tipo1t", "5"}, {"p_tipo6t", "55"}});
    }
    void seasonPigeons(const QString &table)
    {
        // The order of the rows matters: method 3 puts a club's points on its first movement,
        // which is a "T" for ABC and a "Z" for QQQ. The places do not follow that order, so a
        // method that goes by place has to sort.
        clubsAndOtherRace(table);
        pigeons(table, {
                           {"ABC", 1, 3, "S", "S", "T", "10", "4", "0", "3"},
                           {"ABC", 1, 1, "S", "S", "T", "0", "0", "2", "4"},
                           {"ABC", 2, 2, "N", "S", "T", "8", "8", "8", "5"},
                           {"ABC", 3, 4, "S", "S", "Z", "9", "9", "9", "9"},
                           {"ABC", 2, 5, "S", "N", "G", "7", "6", "6", "1"},
                           {"XYZ", 9, 1, "S", "S", "T", "3", "3", "3", "2"},    // a club not in colect
                           {"QQQ", 1, 2, "S", "N", "Z", "4", "4", "4", "0"},
                           {"QQQ", 2, 1, "S", "S", "T", "6", "6", "6", "5"},
                       });
    }
    interclub::Input input(const char *metodo, int n, const char *tipo = "V")
    {
        return {2024, 5, QString::fromLatin1(tipo), QString::fromLatin1(metodo), n};
    }

private slots:
    void interclubQuota_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("q");
        for (const char *t : {"V", "M"}) {
            // V and M allow 3 %, rounded to a tenth of a pigeon and then up: 1 sent gives 0.03, so
            // 0; 2 give 0.06, so 0.1 and 1 pigeon; 34 give 1.02, so 1; 35 give 1.05, so 1.1 and 2
            // pigeons.
            for (auto [s, q] : QList<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {34, 1}, {35, 2}})
                QTest::addRow("%s %d", t, s) << QString::fromLatin1(t) << s << q;
        }
        for (const char *t : {"F", "G"}) {
            // F and G allow 6 %: 1 sent gives 0.06 and already one pigeon, 50 give exactly 3, and
            // 51 give 3.06, which goes up to 4.
            for (auto [s, q] : QList<std::pair<int, int>>{{0, 0}, {1, 1}, {50, 3}, {51, 4}})
                QTest::addRow("%s %d", t, s) << QString::fromLatin1(t) << s << q;
        }
    }
    void interclubQuota()
    {
        QFETCH(QString, tipo);
        QFETCH(int, sent);
        QFETCH(int, q);
        QCOMPARE(interclub::quota(sent, tipo), qint64(q));
    }

    // Method 1 traced for ABC with N = 2: place 1 counts with 0 points, place 2 is passed over for
    // its tipo1 "N", place 3 takes 10 and the quota is used up, so place 5 gets nothing. Method 4
    // works alike but takes N from the pigeons sent: its rows pass 0 and 9, and neither changes
    // the result.
    void interclubMethods_data()
    {
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("expected");
        // Method 1: best first; a zero-point pigeon counts towards N; tipo1 "N" and "Z" passed over.
        QTest::newRow("1, N=2") << "1" << 2 << "V"
                                << "ABC/3=10.000 ABC/1=0.000 ABC/2=0.000 ABC/4=0.000 ABC/5=0.000 XYZ/1=0.000 "
                                   "QQQ/2=0.000 QQQ/1=6.000";
        // Nobody may score, yet the 99 that each pigeon starts with must still be replaced by 0.
        QTest::newRow("1, N=0") << "1" << 0 << "V"
                                << "ABC/3=0.000 ABC/1=0.000 ABC/2=0.000 ABC/4=0.000 ABC/5=0.000 XYZ/1=0.000 "
                                   "QQQ/2=0.000 QQQ/1=0.000";
        // Method 2: the best pigeon without designated points is passed over.
        QTest::newRow("2, N=2") << "2" << 2 << "V"
                                << "ABC/3=4.000 ABC/1=0.000 ABC/2=0.000 ABC/4=0.000 ABC/5=6.000 XYZ/1=0.000 "
                                   "QQQ/2=0.000 QQQ/1=6.000";
        // Method 4: ABC sent 20 + 15 = 35 (2 pigeons at 3 %); QQQ sent nothing.
        QTest::newRow("4, V") << "4" << 0 << "V"
                              << "ABC/3=10.000 ABC/1=0.000 ABC/2=0.000 ABC/4=0.000 ABC/5=0.000 XYZ/1=0.000 "
                                 "QQQ/2=0.000 QQQ/1=0.000";
        // At 6 %: 35 gives 2.10, a tenth of a pigeon more: 3.
        QTest::newRow("4, F") << "4" << 9 << "F"
                              << "ABC/3=10.000 ABC/1=0.000 ABC/2=0.000 ABC/4=0.000 ABC/5=7.000 XYZ/1=0.000 "
                                 "QQQ/2=0.000 QQQ/1=0.000";
        // Method 3: ABC's best two competitors 1 (3+4) and 2 (5), not 3 (Z), on its first movement;
        // XYZ scores though not in colect; QQQ's first movement is "Z": nothing.
        QTest::newRow("3, N=2") << "3" << 2 << "V"
                                << "ABC/3=12.000 ABC/1=0.000 ABC/2=0.000 ABC/4=0.000 ABC/5=0.000 XYZ/1=2.000 "
                                   "QQQ/2=0.000 QQQ/1=0.000";
        // Only competitor 1 is left, with 3 + 4 = 7. With N = 2 competitor 2 adds 5, which is its
        // pigeon with tipo2 "S"; the point of its other pigeon, with tipo2 "N", is not counted.
        QTest::newRow("3, N=1") << "3" << 1 << "V"
                                << "ABC/3=7.000 ABC/1=0.000 ABC/2=0.000 ABC/4=0.000 ABC/5=0.000 XYZ/1=2.000 "
                                   "QQQ/2=0.000 QQQ/1=0.000";
    }
    void interclubMethods()
    {
        QFETCH(QString, metodo);
        QFETCH(int, n);
        QFETCH(QString, tipo);
        QFETCH(QString, expected);
        seasonPigeons(QStringLiteral("tmov"));
        // Two entries of the same club and race, which must be added up: 20 alone would allow one
        // pigeon in V, 35 allow two.
        add(QStringLiteral("tenv"), {{"ano", 2024}, {"numero", 5}, {"associacao", 1}, {"colectivid", "ABC"}, {"n_env", 20}});
        add(QStringLiteral("tenv"), {{"ano", 2024}, {"numero", 5}, {"associacao", 1}, {"colectivid", "ABC"}, {"n_env", 15}});
        // Belongs to race 6; if it were counted for race 5, QQQ would get a quota and its place 1
        // would score in method 4.
        add(QStringLiteral("tenv"), {{"ano", 2024}, {"numero", 6}, {"associacao", 1}, {"colectivid", "QQQ"}, {"n_env", 90}});
        QString e;
        QVERIFY2(interclub::calitot(db(), {2024, 5, tipo, metodo, n}, &e), qPrintable(e));
        QCOMPARE(inter(QStringLiteral("tmov")), expected);
        // Another race is never touched; a repeated run gives the same points.
        QCOMPARE(db().scalar(QStringLiteral("SELECT \"p_tipo6t\" FROM %1 WHERE \"numero\" = 6").arg(db().ref("tmov"))).toInt(), 55000);
        // The first run has already overwritten p_tipo6t, so equal results show that the points do
        // not depend on what that column held.
        QVERIFY2(interclub::calitot(db(), {2024, 5, tipo, metodo, n}, &e), qPrintable(e));
        QCOMPARE(inter(QStringLiteral("tmov")), expected);
    }

    void interclubBkcal()
    {
        seasonPigeons(QStringLiteral("tmov"));
        QString e;
        QVERIFY2(interclub::calitot(db(), input("3", 2), &e), qPrintable(e));
        Table t(db(), QStringLiteral("bkcal"));
        QStringList rows;
        for (t.first(); !t.eof(); t.next())
            rows << t.text("colectivid") + QLatin1Char(':') + t.dec("p_tipo21g").toString() + QLatin1Char('/') +
                        t.dec("p_tipo2g").toString() + QLatin1Char('/') + QString::number(t.num("concorre"));
        // Method 3 leaves one row per competitor with points, by club and then best first.
        // Competitor 3 of ABC and competitor 1 of QQQ have only "Z" pigeons and are missing. QQQ
        // is listed with 5 although it gets nothing on its movements.
        QCOMPARE(rows.join(QLatin1Char(' ')),
                 QStringLiteral("ABC:7.000/7.000/0 ABC:5.000/5.000/0 QQQ:5.000/5.000/0 XYZ:2.000/2.000/0"));
    }

    // Zone twin: "G" is left out and "Z" counts; method 2 tests p_tipo21g.
    void interclubZone()
    {
        zoneTables(false);
        seasonPigeons(QStringLiteral("tmovn"));
        QString e;
        // For ABC the three are place 1 with 0, place 3 with 10 and the "Z" at place 4 with 9.
        // Place 2 is passed over for its tipo1 "N" and place 5 for its "G".
        QVERIFY2(interclub::calitotz(db(), QStringLiteral("N "), input("1", 3), &e), qPrintable(e));
        QCOMPARE(inter(QStringLiteral("tmovn")),
                 QStringLiteral("ABC/3=10.000 ABC/1=0.000 ABC/2=0.000 ABC/4=9.000 ABC/5=0.000 XYZ/1=0.000 "
                                "QQQ/2=4.000 QQQ/1=6.000"));
        // The test is on p_tipo21g but the points come from p_tipo21t. Place 1 has 2 in the first
        // and 0 in the second, so it uses up one of the two pigeons and gets 0; place 3 has 0 in
        // the first and is passed over; place 4 takes 9.
        QVERIFY2(interclub::calitotz(db(), QStringLiteral("N "), input("2", 2), &e), qPrintable(e));
        QCOMPARE(inter(QStringLiteral("tmovn")),
                 QStringLiteral("ABC/3=0.000 ABC/1=0.000 ABC/2=0.000 ABC/4=9.000 ABC/5=0.000 XYZ/1=0.000 "
                                "QQQ/2=4.000 QQQ/1=6.000"));
        // tmov itself untouched.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db().ref("tmov"))).toInt(), 0);
    }

    void interclubRefusals()
    {
        seasonPigeons(QStringLiteral("tmov"));
        QString e;
        const QString before = inter(QStringLiteral("tmov"));
        // Methods are the single digits 1 to 4. "12" must not be taken for method 1 by its first
        // character.
        for (const char *m : {"5", "", "12", "x"})
            QVERIFY(!interclub::calitot(db(), input(m, 2), &e));
        QCOMPARE(inter(QStringLiteral("tmov")), before);
        QVERIFY(!interclub::calitotz(db(), QStringLiteral("N "), input("1", 2), &e));   // no zone table
        QVERIFY(!interclub::calitotz(db(), QStringLiteral("G "), input("1", 2), &e));
        // A race without movements writes nothing.
        QVERIFY2(interclub::calitot(db(), {2024, 77, "V", "1", 2}, &e), qPrintable(e));
        QCOMPARE(inter(QStringLiteral("tmov")), before);
    }

    void interclubFromStore()
    {
        // The year is put in as text and must come back as a number, while the race number is a
        // number from the start.
        setPub(QStringLiteral("xyzano"), QStringLiteral("2024"));
        setPub(QStringLiteral("xyznumero"), qint64(5));
        setPub(QStringLiteral("ztipoprova"), QStringLiteral("F"));
        setPub(QStringLiteral("tconfig_inter"), QStringLiteral("4"));
        setPub(QStringLiteral("tconfig_q_tipo6"), qint64(7));
        const interclub::Input in = interclub::Input::fromStore();
        QCOMPARE(in.ano, qint64(2024));
        QCOMPARE(in.numero, qint64(5));
        QCOMPARE(in.tipoProva, QStringLiteral("F"));
        QCOMPARE(in.metodo, QStringLiteral("4"));
        QCOMPARE(in.quantidade, qint64(7));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestChamp)
#include "tst_champ.moc"
