// Results files of a publication run: small seasons of races and movements
// built here; every file read back byte by byte (widths, "|", CR LF).
#include "forms/publish/results_files.h"
#include "forms/publish/results_lists.h"
#include "platform/catalog.h"
#include "platform/schema.h"
#include "platform/datafolder.h"
#include "platform/db.h"
#include "platform/fixedtext.h"
#include "platform/store.h"
#include "platform/table.h"
#include "support/formdriver.h"
#include "support/ftpserver.h"
#include "ui/form.h"
#include "ui/fields.h"
#include "ui/mainwindow.h"
#include <QAbstractButton>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include "platform/dbf.h"
#include "platform/paths.h"
#include <QSpinBox>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zrm;

// Checks the building and delivery of results files at two levels. The first tests put races,
// members and movements into a fresh database through add() and its wrappers, run the results
// functions on it, and compare the text files in out_ or the line tables field by field. The form
// tests use a separate FormDriver folder filled by formWith(), and drive the alojarc form from its
// opening checks to the copied files. Both kinds need their rows stored before the builder or form
// runs, and the program-wide Store must be reset between form tests.
class TestPublish : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so it is also destroyed before it: the database closes before its
    // folder is deleted.
    std::unique_ptr<Db> db_;
    QString out_;

    // Valid only between init() and cleanup(), while db_ holds an object.
    Db &db() { return *db_; }

    // Appends one row through a short-lived Table. A failing QVERIFY2 returns from this helper
    // only: the test is marked as failed, but its remaining lines still run.
    void add(const QString &table, const Table::Values &v)
    {
        Table t(db(), table);
        QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
        QVERIFY2(t.append(v), qPrintable(t.lastError()));
    }
    // Every race gets 4 May of its year and the same times and coordinates, so raceList() can
    // spell out a whole line of concurc.txt. By default a race is official, with noc and nop both
    // "N".
    void race(int ano, int numero, const QString &tipo, const QString &oficial = "S", const QString &noc = "N",
              const QString &nop = "N", const QString &nome = "CORUCHE")
    {
        add("concurso", {{"ano", ano}, {"numero", numero}, {"nome", nome}, {"data", QDate(ano, 5, 4)},
                         {"tipo", tipo}, {"oficial", oficial}, {"noc", noc}, {"nop", nop}, {"horasolta", "07:30:00"},
                         {"tempomorto", "21:00:00"}, {"meridiana", 123456}, {"perpendic", -4321}, {"grau1", "038"},
                         {"min1", "05"}, {"seg1", "05.3"}, {"grau2", "-08"}, {"min2", "44"}, {"seg2", "12.0"},
                         {"n_concorr", 17}});
    }
    // Uses the same association 7 and club "ABC" that mov() writes, so that movements find their
    // member's name.
    void member(int numero, const QString &nome) { add("tconcorr", {{"numero", numero}, {"nome", nome}, {"associacao", 7}, {"colectivid", "ABC"}}); }
    // One movement as the tests vary it. The tests fill it by position, as in {2024, 1, 2,
    // "2222222/23", "6"}, so the order of the fields matters and a new one belongs at the end with
    // a default.
    struct M {
        int ano, numero, socio;
        QString ring;
        QString p;           // points in the column under test
        QString media = "1200.5";
        QString oficial = "S";
        // Stored as lgpombo, the place that pc24.txt shows when zero points are included.
        int lg = 0;
        QString tipo7 = "N";
    };
    // Writes m.p into the column the caller names and leaves the other points columns out, so each
    // test decides which file its movement can reach. No member is created: names appear only
    // after member().
    void mov(const M &m, const QString &column)
    {
        add("tmov", {{"ano", m.ano}, {"numero", m.numero}, {"associacao", 7}, {"colectivid", "ABC"},
                     {"concorre", m.socio}, {"anilha", m.ring}, {"oficial", m.oficial}, {"tipo1", "S"},
                     {"tipo2", "N"}, {"tipo3", "S"}, {"tipo7", m.tipo7}, {"horacheg", "10:11:12"}, {"av_at", 3},
                     {"distancia", "123456.789"}, {"media", m.media}, {"lgpombo", m.lg}, {column, m.p}});
    }
    // The base options: race 2024/3 is chosen, although no test creates a race with that number.
    // It shows up as "2024|  3" at the end of the totals lines. A best of 99 is far above the few
    // members used here, so it cuts nobody off.
    results::Options opts()
    {
        results::Options o;
        o.folder = out_;
        o.chosenYear = 2024;
        o.chosenNumber = 3;
        o.clubName = "CLUBE COLUMBOFILO";
        o.clubCode = "ABC";
        o.coord = "G";
        o.borSep = "N";
        o.best = 99;
        return o;
    }
    // The raw lines of a file: each must end with CR LF and be `width` long.
    QStringList lines(const QString &file, int width)
    {
        QFile f(out_ + "/" + file);
        // The helper returns a value, so it cannot use QVERIFY. It reports a problem as a line of
        // text instead, which then appears in the caller's failed comparison.
        if (!f.open(QIODevice::ReadOnly))
            return {"<missing " + file + ">"};
        const QByteArray all = f.readAll();
        QStringList out;
        // An empty file is a valid result and gives an empty list, unlike a missing one.
        if (all.isEmpty())
            return out;
        if (!all.endsWith("\r\n"))
            return {"<no CR LF at end>"};
        // When the two counts are equal, every LF belongs to a CR LF pair.
        if (all.count('\n') != all.count("\r\n"))
            return {"<bare LF>"};
        // Without cutting the final CR LF, split() would add an empty line at the end and the
        // width check would reject it.
        QByteArray body = all.left(all.size() - 2);
        for (const QByteArray &line : body.split('\n')) {
            QByteArray l = line;
            // Every line but the last still carries its CR, because the split was at LF alone.
            if (l.endsWith('\r'))
                l.chop(1);
            // The width is counted in bytes, without CR LF. Latin-1 has one byte per character, so
            // accented letters do not shift the columns.
            if (l.size() != width)
                return {QString("<width %1 not %2: %3>").arg(l.size()).arg(width).arg(QString::fromLatin1(l))};
            QString s = QString::fromLatin1(l);
            // The blanks go only after the width has been checked, so that expected lines can be
            // written short: a tc32.txt line is 110 bytes in the file but compares as 80
            // characters.
            while (s.endsWith(' '))
                s.chop(1);
            out << s;
        }
        return out;
    }
    // Takes one column of the lines, counted from 0 and trimmed. In " 7|G|2024|  1|    2|ABC"
    // index 4 gives "2". An index past the end gives an empty string, so a missing column looks
    // like a blank one.
    QStringList field(const QStringList &ls, int index)
    {
        QStringList out;
        for (const QString &l : ls)
            out << l.split('|').value(index).trimmed();
        return out;
    }

private slots:
    // Qt Test calls this before every test and again for every data row, so no row sees the tables
    // or files of another.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        const QString data = dir_->path() + "/data";
        QString e;
        QVERIFY2(datafolder::create(data, &e), qPrintable(e));
        db_ = std::make_unique<Db>(data);
        // The path is only set here. The folder lies beside the data folder, and the tests read
        // there what the builders have written.
        out_ = dir_->path() + "/NXROUT/NET";
    }
    void cleanup()
    {
        // The database is closed first, since some systems refuse to delete files that are still
        // open.
        db_.reset();
        dir_.reset();
    }

    // share is a percentage in hundredths: 2000 means 20 %, so 25 birds sent give 25 * 2000 /
    // 10000 = 5.
    void toClassify_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("share");
        QTest::addColumn<qint64>("want");
        QTest::newRow("25 at 20") << qint64(25) << qint64(2000) << qint64(5);
        // 25 % of 10 is 2.5 and has to become 3; in the last row 50 % of 7 is 3.5 and becomes 4. A
        // half therefore goes up and is not cut off.
        QTest::newRow("10 at 25") << qint64(10) << qint64(2500) << qint64(3);
        QTest::newRow("none") << qint64(0) << qint64(2500) << qint64(0);
        QTest::newRow("7 at 50") << qint64(7) << qint64(5000) << qint64(4);
    }
    void toClassify()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, share);
        QFETCH(qint64, want);
        QCOMPARE(results::toClassify(sent, share), want);
    }

    void raceList()
    {
        // Race 2 is added before race 1, so the expected order of the lines shows sorting by
        // number.
        race(2024, 2, "V");
        race(2024, 1, "F", "N", "N", "N", "SANTAREM");   // non-official, no movements: listed all the same
        add("tenv", {{"ano", 2024}, {"numero", 2}, {"associacao", 7}, {"colectivid", "ABC"}, {"n_env", 25}, {"n_envb", 4}});
        // Another club's birds in the same race: neither 99 nor 9 may enter the totals, which stay
        // at 25 and 4.
        add("tenv", {{"ano", 2024}, {"numero", 2}, {"associacao", 8}, {"colectivid", "XYZ"}, {"n_env", 99}, {"n_envb", 9}});
        // The share for type V is 20 %, so 25 birds sent give the 5 in the column after the two
        // counts.
        add("tpontosp", {{"tipo", "V"}, {"pepomg", "20"}});
        QString e;
        QVERIFY2(results::buildRaceFiles(db(), opts(), &e), qPrintable(e));
        const QStringList ls = lines("concurc.txt", 254);
        QCOMPARE(ls.size(), 2);
        const QString want2 = "G |G|2024|  2|" + QString("CORUCHE").leftJustified(40) + "|04/05/2024|V|07:30:00|21:00:00|"
                              "        |        | 123456|  -4321|038|05|05.3|-08|44|12.0|    17|     25|      4|      5|" +
                              QString("CLUBE COLUMBOFILO").leftJustified(39) + "|ABC";
        // Race 1 has no tenv row, and its type F has no share, so the three counts are 0 and the
        // line is still written.
        QCOMPARE(ls[0], "G |G|2024|  1|" + QString("SANTAREM").leftJustified(40) +
                            "|04/05/2024|F|07:30:00|21:00:00|        |        | 123456|  -4321|038|05|05.3|-08|44|12.0|"
                            "    17|      0|      0|      0|" + QString("CLUBE COLUMBOFILO").leftJustified(39) + "|ABC");
        QCOMPARE(ls[1], want2);
        // Checks the expected text itself: 218 characters of columns, which the file fills with
        // blanks up to 254.
        QCOMPARE(want2.size(), 218);
    }

    void competitorsOfRaces()
    {
        race(2024, 1, "V");
        race(2024, 2, "V", "N", "N", "S");   // non-official without competitor points
        member(1, "ANA");
        member(2, "BRUNO");
        // Member 2 has two pigeons with 6 and 4 points, which add up to 10. Member 3 has 0 points
        // and gets no line, and the 50 points of race 2 must not reach ANA.
        for (const M &m : QList<M>{{2024, 1, 1, "1111111/23", "10"}, {2024, 1, 2, "2222222/23", "6"},
                                   {2024, 1, 2, "2222223/23", "4"}, {2024, 1, 3, "3333333/23", "0"},
                                   {2024, 2, 1, "1111111/23", "50"}})
            mov(m, "p_tipo2g");
        QString e;
        QVERIFY2(results::buildRaceFiles(db(), opts(), &e), qPrintable(e));
        // Both members have 10 points, yet pc22.txt numbers them 1 and 2. The totals in tc32.txt
        // work differently and give equal members the same place.
        const QStringList ls = lines("pc22.txt", 110);
        QCOMPARE(ls, QStringList({" 7|G|2024|  1|    1|ABC|    1|" + QString("ANA").leftJustified(40) + "|     10",
                                  " 7|G|2024|  1|    2|ABC|    2|" + QString("BRUNO").leftJustified(40) + "|     10"}));
        // The file is created even though none of these movements carries p_tipo1g points.
        QVERIFY(QFile::exists(out_ + "/pc24.txt"));
        // pc23.txt needs the designated option and pc25.txt the juniors option, and opts() leaves
        // both off.
        QVERIFY(!QFile::exists(out_ + "/pc23.txt"));
        QVERIFY(!QFile::exists(out_ + "/pc25.txt"));
    }

    void pigeonsOfRaces_data()
    {
        QTest::addColumn<bool>("zero");
        QTest::addColumn<QStringList>("places");
        // Without zero points the places are counted afresh: 7.5 points give 1, 3 points give 2,
        // and the pigeon with 0 is left out.
        QTest::newRow("Não") << false << QStringList{"1", "2"};
        // With zero points the order still follows the points (7.5, 3, 0), but the place printed
        // is each movement's lgpombo: 4, 9 and 2.
        QTest::newRow("Sim") << true << QStringList{"4", "9", "2"};
    }
    void pigeonsOfRaces()
    {
        QFETCH(bool, zero);
        QFETCH(QStringList, places);
        race(2024, 1, "V");
        member(1, "ANA");
        M a{2024, 1, 1, "1111111/23", "7.5"};
        a.lg = 4;
        M b{2024, 1, 1, "1111112/23", "0"};
        b.lg = 2;
        M c{2024, 1, 2, "2222222/23", "3"};
        c.lg = 9;
        mov(a, "p_tipo1g");
        mov(b, "p_tipo1g");
        mov(c, "p_tipo1g");
        results::Options o = opts();
        o.zeroPoints = zero;
        QString e;
        QVERIFY2(results::buildRaceFiles(db(), o, &e), qPrintable(e));
        const QStringList ls = lines("pc24.txt", 173);
        QCOMPARE(field(ls, 4), places);
        // This line also fixes the rounding: a distance of 123456.789 becomes 123456.8, a speed of
        // 1200.5 gets four decimals, and 7.5 points are shown as 8.
        QCOMPARE(ls[0], " 7|G|2024|  1|    " + places[0] + "|1111111/23|S|N|S|ABC|    1|" +
                            QString("ANA").leftJustified(40) + "|10:11:12|    3|   123456.8|1200.5000|      8");
        QCOMPARE(ls[0].size(), 132);
    }

    void designatedAndYoungBirds()
    {
        race(2024, 1, "V");
        for (const M &m : QList<M>{{2024, 1, 1, "1111111/23", "5"}, {2024, 1, 2, "2222222/22", "6"}}) {
            mov(m, "p_tipo21g");
        }
        Table t(db(), "tmov");
        // Gives each points column its own value, 2, 1 and 3, so the number found in a file tells
        // which column it was read from.
        for (t.first(); !t.eof(); t.next())
            QVERIFY(t.replace({{"p_tipo1g", "2"}, {"p_tipo7g", "1"}, {"p_tipo8g", "3"}}));
        results::Options o = opts();
        o.designated = true;
        o.juniors = true;
        QString e;
        QVERIFY2(results::buildRaceFiles(db(), o, &e), qPrintable(e));
        const QStringList d = lines("pc23.txt", 173);
        QCOMPARE(d.size(), 2);
        QCOMPARE(d[0].size(), 173);   // 133 and the blank club name of 40
        QCOMPARE(field(d, 11), QStringList({"", ""}));
        QCOMPARE(field(d, 12), QStringList({"", ""}));
        QCOMPARE(field(d, 13), QStringList({"10:11:12", "10:11:12"}));
        // The movement with 6 points was added last but comes first: the lines run from most
        // points to fewest.
        QCOMPARE(field(d, 17), QStringList({"6", "5"}));
        // Young birds of a chosen race of 2024: rings of 23 only.
        QCOMPARE(field(lines("pc26.txt", 173), 5), QStringList{"1111111/23"});
        QCOMPARE(field(lines("pc25.txt", 110), 8), QStringList({"1", "1"}));   // p_tipo7g with bor_sep N
        // Classified apart: pc25 only tipo7 "S" movements, pc26 every movement with p_tipo7g.
        QVERIFY(db().exec("UPDATE \"tmov\" SET \"tipo7\" = 'S' WHERE \"concorre\" = 2").isActive());
        o.borSep = "S";
        // The second run has to replace the files of the first and not add to them, as pc25.txt
        // goes from two lines to one.
        QVERIFY2(results::buildRaceFiles(db(), o, &e), qPrintable(e));
        QCOMPARE(field(lines("pc25.txt", 110), 6), QStringList{"2"});
        // The 3 shows that the points now come from p_tipo8g and no longer from p_tipo7g, which
        // holds 1.
        QCOMPARE(field(lines("pc25.txt", 110), 8), QStringList{"3"});
        QCOMPARE(field(lines("pc26.txt", 173), 5), QStringList({"1111111/23", "2222222/22"}));
    }

    void youngBirdsOf2000()
    {
        race(2000, 1, "V");
        // The rings of 99 and 00 test the turn of the century: a young bird of 2000 carries the
        // year before, and 2000 - 1 has to give "99".
        mov({2000, 1, 1, "1111111/99", "5"}, "p_tipo1g");
        mov({2000, 1, 1, "1111112/00", "5"}, "p_tipo1g");
        results::Options o = opts();
        o.juniors = true;
        o.chosenYear = 2000;
        QString e;
        QVERIFY2(results::buildAll(db(), o, &e), qPrintable(e));
        QCOMPARE(field(lines("pc26.txt", 173), 5), QStringList{"1111111/99"});
        QCOMPARE(field(lines("tc35.txt", 110), 4), QStringList({"1111111/99", "1111111/99"}));   // V and T passes
    }

    void totalsPlacesAndLimit_data()
    {
        QTest::addColumn<int>("best");
        QTest::addColumn<QStringList>("members");
        QTest::newRow("all") << 99 << QStringList{"1", "3", "2", "4"};
        // Members 3 and 2 share place 2 with 8 points each, so a limit of 2 keeps three members:
        // it applies to the place and not to the number of lines.
        QTest::newRow("two") << 2 << QStringList{"1", "3", "2"};
        // A limit of 0 keeps nobody, which leaves the file empty in both passes.
        QTest::newRow("none") << 0 << QStringList{};
    }
    void totalsPlacesAndLimit()
    {
        QFETCH(int, best);
        QFETCH(QStringList, members);
        race(2024, 1, "V");
        race(2024, 2, "V");
        race(2024, 5, "V");   // after the chosen race: counts all the same
        for (int i = 1; i <= 4; ++i)
            member(i, QString("SOCIO %1").arg(i));
        M m1{2024, 1, 1, "1000001/23", "10", "900"};
        M m2a{2024, 1, 2, "1000002/23", "8", "1000"};
        // If this speed of 5000 counted, member 2 would pass member 3, who ties on points with
        // 1100. The expected order of 3 before 2 shows that it does not.
        M m2b{2024, 2, 2, "1000002/23", "0", "5000"};   // no points: no speed
        M m3{2024, 5, 3, "1000003/23", "8", "1100"};
        M m4{2024, 1, 4, "1000004/23", "5", "800"};
        for (const M &m : {m1, m2a, m2b, m3, m4})
            mov(m, "p_tipo2g");
        results::Options o = opts();
        o.best = best;
        QString e;
        QVERIFY2(results::buildAll(db(), o, &e), qPrintable(e));
        const QStringList ls = lines("tc32.txt", 110);
        // The V pass, then the T pass with the same lines.
        QStringList want = members + members;
        // Members 3 and 2 are level on points, and the higher speed, 1100 against 1000, puts 3
        // first.
        QCOMPARE(field(ls, 5), want);
        if (best == 99) {
            // After the shared place 2 the count jumps to 4, and the T pass starts again from 1.
            QCOMPARE(field(ls, 3), QStringList({"1", "2", "2", "4", "1", "2", "2", "4"}));
            QCOMPARE(ls[0], " 7|G|V|    1|ABC|    1|" + QString("SOCIO 1").leftJustified(40) + "|     10|2024|  3");
            QCOMPARE(ls[0].size(), 80);
            QCOMPARE(field(ls, 2).last(), "T");
        }
        // The buffers are emptied at the end of the step.
        Table bk2(db(), "bk2");
        QCOMPARE(bk2.count(), 0);
    }

    void totalsOfficialTests()
    {
        race(2024, 1, "M", "N", "S", "N");   // non-official with competitor points
        member(1, "ANA");
        M a{2024, 1, 1, "1000001/23", "4"};
        a.oficial = "N";
        mov(a, "p_tipo2g");
        // The large values would stand out if tc33.txt or tc34.txt took this movement in. The
        // update has to come before the next mov(), or it would change that row too.
        QVERIFY(db().exec("UPDATE \"tmov\" SET \"p_tipo7g\" = 4000, \"p_tipo1g\" = 4000").isActive());
        mov({2030, 9, 1, "1000009/23", "1"}, "p_tipo2g");   // race missing: only the T pass
        results::Options o = opts();
        o.juniors = true;
        QString e;
        QVERIFY2(results::buildAll(db(), o, &e), qPrintable(e));
        const QStringList tc32 = lines("tc32.txt", 110);
        QCOMPARE(field(tc32, 2), QStringList({"M", "T"}));
        // The M pass has only the 4 points of race 1. The T pass adds the 1 point of the race that
        // does not exist, which makes 5.
        QCOMPARE(field(tc32, 7), QStringList({"4", "5"}));
        QCOMPARE(lines("tc34.txt", 110), QStringList());        // only official movements
        QCOMPARE(lines("tc33.txt", 110), QStringList());        // nop is "N" and the movement not official
    }

    void virtualTeams()
    {
        race(2024, 1, "V");
        member(1, "ANA");
        member(2, "BRUNO");
        mov({2024, 1, 1, "1000001/23", "6"}, "p_tipo1g");
        // The movement names member 1, but the pigeon belongs to member 2. Only this difference
        // shows whose name a line carries. The "F" of the line also comes from this row.
        add("tpombos", {{"anilha", "1000001/23"}, {"numero", 2}, {"sexo", "F"}, {"associacao", 7}, {"colectivid", "ABC"}});
        results::Options o = opts();
        QString e;
        QVERIFY2(results::buildAll(db(), o, &e), qPrintable(e));
        QStringList ls = lines("tc33.txt", 110);
        QCOMPARE(ls.value(0), " 7|G|V|    1|1000001/23|F|ABC|    1|" + QString("ANA").leftJustified(40) + "|      6|2024|  3");
        QCOMPARE(ls.value(0).size(), 93);
        // With "S" the points go to the pigeon's owner, so BRUNO takes ANA's place in both the V
        // and the T pass.
        o.eVirtual = "S";
        QVERIFY2(results::buildAll(db(), o, &e), qPrintable(e));
        ls = lines("tc33.txt", 110);
        QCOMPARE(field(ls, 7), QStringList({"2", "2"}));
        QCOMPARE(field(ls, 8), QStringList({"BRUNO", "BRUNO"}));
    }


    // Reads the texto column of a line table in the table's own order, so comparing the result
    // checks the sorting as well as the text.
    QStringList bk(const QString &table)
    {
        QStringList out;
        Table t(db(), table);
        for (t.first(); !t.eof(); t.next())
            out << t.text("texto");
        return out;
    }

    void membersWithPigeons()
    {
        // Member 5 is entered before member 3, and the club of association 12 last with the lowest
        // number, so that each part of the sorting can be seen.
        add("tconcorr", {{"numero", 5}, {"nome", "ZE"}, {"associacao", 7}, {"colectivid", "ABC"}});
        add("tconcorr", {{"numero", 3}, {"nome", "RUI"}, {"associacao", 7}, {"colectivid", "ABC"}});
        add("tconcorr", {{"numero", 4}, {"nome", "SEM POMBOS"}, {"associacao", 7}, {"colectivid", "ABC"}});
        add("tconcorr", {{"numero", 1}, {"nome", "OUTRO CLUBE"}, {"associacao", 12}, {"colectivid", "A"}});
        // The pigeon of member 4 is registered under association 8, while the member belongs to 7.
        // Member, association and club must agree, so "SEM POMBOS" gets no line.
        for (const auto &[ring, num, assoc, club] : QList<std::tuple<QString, int, int, QString>>{
                 {"1/23", 5, 7, "ABC"}, {"2/23", 3, 7, "ABC"}, {"3/23", 1, 12, "A"}, {"4/23", 4, 8, "ABC"}})
            add("tpombos", {{"anilha", ring}, {"numero", num}, {"associacao", assoc}, {"colectivid", club}});
        QString e;
        QVERIFY2(results::passa_conco(db(), &e), qPrintable(e));
        // The order is association, club, then number. Association and number are padded on the
        // left and the club to three characters, which gives "A  ".
        QCOMPARE(bk("bk1"), QStringList({" 7|ABC|    3|RUI", " 7|ABC|    5|ZE", "12|A  |    1|OUTRO CLUBE"}));
    }

    void clubsWithMovements_data()
    {
        QTest::addColumn<QString>("temzonas");
        QTest::addColumn<QStringList>("zones");
        QTest::addColumn<QStringList>("want");
        const QString a = " 7|ABC|CLUBE A", b = " 7|BBB|CLUBE B";
        // Without zones only tmov counts. The zone row N1 is there but ignored, so club B, which
        // has movements only in tmovn1, stays out.
        QTest::newRow("no zones") << "N" << QStringList{"N1"} << QStringList{a};
        // Zone G stands for tmov itself and N1 for tmovn1, so both clubs are found.
        QTest::newRow("zones with G") << "S" << QStringList{"G ", "N1"} << QStringList{a, b};
        // With zones in use and no G row, tmov is not searched, and club A drops out although it
        // has movements.
        QTest::newRow("zones without G") << "S" << QStringList{"N1"} << QStringList{b};
        QTest::newRow("no zone rows") << "S" << QStringList{} << QStringList{};
    }
    void clubsWithMovements()
    {
        QFETCH(QString, temzonas);
        QFETCH(QStringList, zones);
        QFETCH(QStringList, want);
        // Club BBB goes in before ABC, so the expected list of A before B shows that the clubs are
        // sorted by code.
        add("colect", {{"associ", 7}, {"codigo", "BBB"}, {"nome", "CLUBE B"}});
        add("colect", {{"associ", 7}, {"codigo", "ABC"}, {"nome", "CLUBE A"}});
        add("colect", {{"associ", 7}, {"codigo", "CCC"}, {"nome", "SEM MOVIMENTOS"}});
        for (const QString &z : zones)
            add("tzonas", {{"zona", z}, {"nomezona", z}});
        QString e;
        // The zone table is made from the definition of tmov under another name, so the same
        // columns can be filled in the second add() below.
        QVERIFY2(schema::createTable(db(), *catalog::find("tmov"), &e, "tmovn1"), qPrintable(e));
        add("tmov", {{"ano", 2024}, {"numero", 1}, {"associacao", 7}, {"colectivid", "ABC"}, {"concorre", 1}});
        add("tmovn1", {{"ano", 2024}, {"numero", 1}, {"associacao", 7}, {"colectivid", "BBB"}, {"concorre", 2}});
        QVERIFY2(results::passa_colect(db(), temzonas, &e), qPrintable(e));
        QCOMPARE(bk("bk1"), want);
    }

    void filters_data()
    {
        QTest::addColumn<int>("oo4");
        QTest::addColumn<int>("oo8");
        QTest::addColumn<QString>("especialidade");   // "-": apaga
        QTest::addColumn<QStringList>("kept");
        // The parts are association, zone, type and a number that tells the lines apart. oo4
        // governs the V lines and oo8 the T lines.
        const QString gv = " 7|G |V|1", nv = " 7|N1|V|2", gt = " 7|G |T|3", nm = " 7|N1|M|4";
        QTest::newRow("all 1") << 1 << 1 << "-" << QStringList{gv, nv, gt, nm};
        // The value 2 removes the lines of zone G and 3 those of the other zones. Here oo4 = 2
        // takes out " 7|G |V|1" and leaves the G line of type T alone.
        QTest::newRow("V general") << 2 << 1 << "-" << QStringList{nv, gt, nm};
        QTest::newRow("V others") << 3 << 1 << "-" << QStringList{gv, gt, nm};
        QTest::newRow("T general") << 1 << 2 << "-" << QStringList{gv, nv, nm};
        // Values other than 2 and 3 remove nothing, just like 1.
        QTest::newRow("other value") << 7 << 9 << "-" << QStringList{gv, nv, gt, nm};
        // apaga1 looks at the type it is given and not at the one in the line: for "V" with oo4 =
        // 2 every G line goes, the T one included.
        QTest::newRow("apaga1 V general") << 2 << 1 << "V" << QStringList{nv, nm};
        QTest::newRow("apaga1 V others") << 3 << 1 << "V" << QStringList{gv, gt};
        // No setting applies to type M, so everything stays.
        QTest::newRow("apaga1 other type") << 2 << 1 << "M" << QStringList{gv, nv, gt, nm};
        QTest::newRow("apaga1 never T") << 1 << 2 << "V" << QStringList{gv, nv, gt, nm};
    }
    void filters()
    {
        QFETCH(int, oo4);
        QFETCH(int, oo8);
        QFETCH(QString, especialidade);
        QFETCH(QStringList, kept);
        for (const char *l : {" 7|G |V|1", " 7|N1|V|2", " 7|G |T|3", " 7|N1|M|4"})
            add("bk2", {{"texto", l}});
        // One setting is stored as a number and the other as text, so fromStore() has to read both
        // forms.
        setPub("__oo4", oo4);
        setPub("__oo8", QString::number(oo8));
        const results::Filter f = results::Filter::fromStore();
        // The filter has already taken its values, so the settings can go now and do not reach
        // later tests.
        Store::instance().remove("__oo4");
        Store::instance().remove("__oo8");
        QString e;
        // "-" cannot be a race type, so it serves as the sign to call apaga, which takes no type.
        QVERIFY2(especialidade == "-" ? results::apaga(db(), "bk2", f, &e)
                                      : results::apaga1(db(), "bk2", f, especialidade, &e),
                 qPrintable(e));
        QCOMPARE(bk("bk2"), kept);
        QVERIFY(!results::apaga(db(), "tconcorr", f, &e));   // not a line table: nothing done
    }


    // ---- the publication form ----

    // A driver on a fresh folder with a race 2024/1 (movements when asked) and the coordinates kind.
    std::unique_ptr<FormDriver> formWith(bool races, bool movements, bool otherMovements = false)
    {
        // The driver has a data folder of its own, apart from the one behind db(), so rows written
        // with add() are not seen by the form.
        auto d = std::make_unique<FormDriver>();
        Db fdb(d->dataDir());
        auto put = [&](const QString &table, const Table::Values &v) {
            Table t(fdb, table);
            if (!t.append(v))
                qWarning("%s", qPrintable(t.lastError()));
        };
        if (races) {
            // Only race 1 gets a date and coordinates, which formRacePicker() later expects in the
            // fields of the form.
            put("concurso", {{"ano", 2024}, {"numero", 1}, {"nome", "CORUCHE"}, {"tipo", "V"}, {"oficial", "S"},
                             {"data", QDate(2024, 5, 4)}, {"grau1", "038"}, {"min1", "05"}, {"seg1", "05.3"}});
            put("concurso", {{"ano", 2024}, {"numero", 2}, {"nome", "SANTAREM"}, {"tipo", "M"}, {"oficial", "S"}});
        }
        if (movements)
            put("tmov", {{"ano", 2024}, {"numero", 1}, {"associacao", 7}, {"colectivid", "ABC"}, {"concorre", 1}});
        // A movement of race 2 alone separates two cases: race 1 has none, but the table is not
        // empty.
        if (otherMovements)
            put("tmov", {{"ano", 2024}, {"numero", 2}, {"associacao", 7}, {"colectivid", "ABC"}, {"concorre", 1}});
        // The Store is shared by the whole program, so values left by an earlier test would change
        // the form. It must be cleared before "G" is set, and tests that need more settings have
        // to add them after this function returns.
        Store::instance().clear();
        setPub("tconfig_coord", "G");
        return d;
    }

    void formWithoutRacesCloses()
    {
        auto d = formWith(false, false);
        QVERIFY2(d->open("alojarc"), qPrintable(d->error()));
        d->settle();
        QCOMPARE(d->messages(), QStringList{"Ainda não existem concursos registados na aplicação."});
        QCOMPARE(d->boxes().value(0).title, QString("Aviso"));
        // The form closes from the event loop after its message, so the check is repeated until
        // the form list is empty.
        QTRY_VERIFY(d->mainWindow()->forms().isEmpty());
    }

    void formDefaults()
    {
        auto d = formWith(true, true);
        QVERIFY2(d->open("alojarc"), qPrintable(d->error()));
        QCOMPARE(d->messages(), QStringList());
        QCOMPARE(d->form()->windowTitle(), QString("Alojamento de Classificações na internet - Colectividades"));
        QCOMPARE(d->get<QSpinBox>("Spinner1")->value(), 99999);
        QVERIFY(d->get<QAbstractButton>("Check5")->isChecked());
        QVERIFY(!d->isVisible("Check3"));
        QVERIFY(!d->isEnabled("Check1"));
        QCOMPARE(d->value("Optiongroup3").toInt(), 1);
        QCOMPARE(d->value("Optiongroup4").toInt(), 1);
        QVERIFY(!d->isEnabled("xdestino"));
        QVERIFY(!d->isEnabled("confirmar"));
        // The coordinates kind "G" set by formWith() selects the latitude fields, and the meridian
        // field stays hidden.
        QVERIFY(d->isVisible("xlatitude"));
        QVERIFY(!d->isVisible("xmeridiana"));
        QCOMPARE(d->focused(), QString("xano"));
    }

    void formChecks_data()
    {
        QTest::addColumn<bool>("movements");
        QTest::addColumn<bool>("other");
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("folder");       // "": Internet
        QTest::addColumn<QStringList>("want");
        QTest::addColumn<QString>("focus");
        // Race 9 is never created, so the check stops at the first question, before movements,
        // folder or account matter.
        QTest::newRow("no race") << true << false << 9 << "" << QStringList{"Este concurso não existe."} << "xano";
        QTest::newRow("race without movements") << false << true << 1 << ""
                                                << QStringList{"Não existem movimentos nesta prova."} << "xano";
        // When the whole table is empty the second message follows the first. The row above has a
        // movement in race 2 and gets only one.
        QTest::newRow("no movements at all") << false << false << 1 << ""
                                             << QStringList{"Não existem movimentos nesta prova.",
                                                            "Ainda não existem movimentos lançados."} << "xano";
        QTest::newRow("folder missing") << true << false << 1 << "/NAO/EXISTE"
                                        << QStringList{"A localização indicada não existe."} << "xdestino";
        // The single blank means that a folder is chosen but left empty; a truly empty string
        // would keep the default, Internet.
        QTest::newRow("folder empty") << true << false << 1 << " "
                                      << QStringList{"Tem de indicar uma localização."} << "xdestino";
        // formWith() has emptied the Store, so the account values are missing. This check comes
        // last, after race, movements and folder have passed.
        QTest::newRow("account incomplete") << true << false << 1 << ""
                                            << QStringList{"Os parametros de internet não são válidos."} << "seleccionar";
    }
    void formChecks()
    {
        QFETCH(bool, movements);
        QFETCH(bool, other);
        QFETCH(int, numero);
        QFETCH(QString, folder);
        QFETCH(QStringList, want);
        QFETCH(QString, focus);
        auto d = formWith(true, movements, other);
        QVERIFY2(d->open("alojarc"), qPrintable(d->error()));
        QVERIFY(d->replace("xano", "2024"));
        QVERIFY(d->replace("xnumero", QString::number(numero)));
        if (!folder.isEmpty()) {
            // Value 2 chooses a folder as destination, and only then does xdestino accept text.
            d->get<OptionGroup>("Optiongroup3")->setValue(2);
            d->settle();
            QVERIFY(d->isEnabled("xdestino"));
            QVERIFY(d->replace("xdestino", folder.trimmed().isEmpty() ? QString() : folder));
        }
        QVERIFY(d->click("seleccionar"));
        d->settle();
        QCOMPARE(d->messages(), want);
        QCOMPARE(d->focused(), focus);
        if (numero == 1) {
            // The settings were saved whatever the outcome once the race was found.
            QVERIFY(QFile::exists(d->dataDir() + "/alojar.MEM") || QFile::exists(d->dataDir() + "/ALOJAR.MEM"));
            QVERIFY(QFile::exists(d->dataDir() + "/expalo.MEM") || QFile::exists(d->dataDir() + "/EXPALO.MEM"));
            if (movements)
                QCOMPARE(d->text("xnome"), QString("CORUCHE"));
        } else {
            // A race that was not found also clears the year, so the user starts again from xano.
            QCOMPARE(d->value("xano").toLongLong(), 0);
        }
    }

    void formSettingsComeBack()
    {
        auto d = formWith(true, true);
        // Brings the destination to exactly 100 characters: with a home path of 30 the name has
        // 69, and 30 + 1 + 69 = 100. A field or settings file that cuts the text short would fail
        // the comparison below.
        const int room = 100 - int(d->home().size()) - 1;
        if (room < 1)
            QSKIP("temporary folder too long for a 100-character destination");
        const QString far = d->home() + "/" + QString(room, 'P');
        QVERIFY(QDir().mkpath(far));
        QVERIFY2(d->open("alojarc"), qPrintable(d->error()));
        d->get<OptionGroup>("Optiongroup3")->setValue(2);
        d->settle();
        QVERIFY(d->replace("xdestino", far));
        // This box is ticked by default, so finding it empty after reopening proves that the
        // setting was read back.
        d->get<QAbstractButton>("Check5")->setChecked(false);
        QVERIFY(d->replace("xano", "2024"));
        QVERIFY(d->replace("xnumero", "1"));
        QVERIFY(d->click("seleccionar"));
        d->settle();
        // The run stops at the account check, but by then the settings have been saved, which is
        // all that this test needs.
        QCOMPARE(d->messages(), QStringList{"Os parametros de internet não são válidos."});
        d->closeForm();
        d->clearMessages();
        QVERIFY2(d->open("alojarc"), qPrintable(d->error()));
        QCOMPARE(d->value("Optiongroup3").toInt(), 2);
        // The path comes back in capitals and at its full length.
        QCOMPARE(d->value("xdestino").toString(), far.toUpper());
        QVERIFY(!d->get<QAbstractButton>("Check5")->isChecked());
    }


    // The whole run: the club list fetched from a loopback FTP server, a club
    // picked, "Confirmar" building the files and copying them into a folder.
    void formConfirmToFolder()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("res"));
        dbf::File clubs;
        QVERIFY(clubs.create({{"CODIGO", 'C', 10, 0}, {"NOME", 'C', 40, 0}}));
        const qint64 r = clubs.appendBlank();
        QVERIFY(clubs.setValue(r, "codigo", "C123"));
        QVERIFY(clubs.setValue(r, "nome", "CLUBE DO TESTE"));
        QString e;
        QVERIFY2(clubs.save(root.filePath("res/clubes.nxr"), &e), qPrintable(e));
        // The server offers the folder with the club table to one login, and the form gets the
        // same login through the settings below.
        FtpServer server({{root.filePath("res"), "res", "pw-res"}});
        const int port = server.start();
        // The server depends on a Python package, so without it the test is skipped and not
        // failed.
        if (!port)
            QSKIP("the loopback FTP server (python3-pyftpdlib) did not start");

        auto d = formWith(true, true);
        {
            // The inner block closes this database before the form opens the same folder.
            Db fdb(d->dataDir());
            Table tm(fdb, "tmov");
            QVERIFY(tm.first());
            // p_tipo2g provides ANA's line in pc22.txt, the 12 compared at the end, and p_tipo1g
            // provides points for the pigeon files.
            QVERIFY(tm.replace({{"p_tipo2g", "12"}, {"p_tipo1g", "7"}}));
            Table tc(fdb, "tconcorr");
            QVERIFY(tc.append({{"numero", 1}, {"nome", "ANA"}, {"associacao", 7}, {"colectivid", "ABC"}}));
        }
        // These settings have to follow formWith(), which empties the Store.
        setPub("__nxr_user", "res");
        setPub("__nxr_pass", "pw-res");
        setPub("__nxr_prox", "127.0.0.1");
        setPub("__nxr_port", QString::number(port));
        const QString dest = d->home() + "/DEST";
        QVERIFY(QDir().mkpath(dest));
        QVERIFY2(d->open("alojarc"), qPrintable(d->error()));
        d->get<OptionGroup>("Optiongroup3")->setValue(2);
        d->settle();
        QVERIFY(d->replace("xdestino", dest));
        QVERIFY(d->replace("xano", "2024"));
        QVERIFY(d->replace("xnumero", "1"));
        QVERIFY(d->click("seleccionar"));
        d->settle();
        QCOMPARE(d->messages(), QStringList());
        QVERIFY(d->isVisible("lista_clubes"));
        QCOMPARE(d->text("titulo_clubes"), QString("Seleccione o seu Clube"));
        QVERIFY(d->isVisible("titulo_clubes"));
        // The row that holds the race name must not be squeezed when the club list appears.
        QVERIFY(d->widget("xnome")->height() >= d->widget("xnome")->sizeHint().height());
        shoot(*d, "alojarc_clubes");
        QVERIFY(d->doubleClickRow("lista_clubes", 0));
        d->settle();
        QCOMPARE(d->text("nome_clube"), QString("CLUBE DO TESTE"));
        QVERIFY(d->isEnabled("confirmar"));
        QVERIFY(d->focus("xnumero"));   // the number field keeps the pick
        d->settle();
        QVERIFY(d->isEnabled("confirmar"));
        QVERIFY(d->focus("xano"));      // the year field clears it: a new download is needed
        d->settle();
        QVERIFY(!d->isEnabled("confirmar"));
        QCOMPARE(d->text("nome_clube"), QString());
        QVERIFY(!d->isVisible("lista_clubes"));
        // The year field has thrown away the club, so the list is fetched and the pick made a
        // second time before "Confirmar" can be used.
        QVERIFY(d->click("seleccionar"));
        d->settle();
        QVERIFY(d->doubleClickRow("lista_clubes", 0));
        d->settle();
        QVERIFY(d->click("confirmar"));
        d->settle();
        QCOMPARE(d->messages(), QStringList{"Procedimento terminado."});
        // After the final message the form closes by itself, again from the event loop.
        QTRY_VERIFY(d->mainWindow()->forms().isEmpty());
        const QStringList there = QDir(dest).entryList(QDir::Files, QDir::Name);
        QVERIFY2(there.contains("concurc.txt") && there.contains("pc22.txt") && there.contains("tc32.txt"),
                 qPrintable(there.join(',')));
        QFile pc22(dest + "/pc22.txt");
        QVERIFY(pc22.open(QIODevice::ReadOnly));
        // The copy is compared byte for byte: the line filled to 110 characters, then CR LF, with
        // no second line.
        QCOMPARE(pc22.readAll(), (" 7|G|2024|  1|    1|ABC|    1|" + QString("ANA").leftJustified(40) + "|     12")
                                         .leftJustified(110).toLatin1() + "\r\n");
        // Nothing of the run stays in the build folder.
        const QString build = paths::map("C:\\NXROUT\\NET");
        QVERIFY(!QFile::exists(build + "/pc22.txt"));
    }


    void formRacePicker()
    {
        auto d = formWith(true, true);
        QVERIFY2(d->open("alojarc"), qPrintable(d->error()));
        QVERIFY(!d->isVisible("lista_concursos"));
        QVERIFY(d->click("vis_concurso"));
        d->settle();
        QVERIFY(d->isVisible("lista_concursos"));
        auto *list = d->get<QTableWidget>("lista_concursos");
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->item(1, 2)->text(), QString("SANTAREM"));
        // sectionClicked is a signal and can be called directly, which sorts the list without
        // working out where the header must be clicked.
        list->horizontalHeader()->sectionClicked(2);   // "Nome": by name
        QCOMPARE(list->item(0, 2)->text(), QString("CORUCHE"));
        // CORUCHE is first by number and by name, so row 0 is race 1 for the fields checked below.
        QVERIFY(d->doubleClickRow("lista_concursos", 0));
        d->settle();
        QCOMPARE(d->value("xano").toLongLong(), 2024);
        QCOMPARE(d->value("xnumero").toLongLong(), 1);
        QCOMPARE(d->text("xnome"), QString("CORUCHE"));
        QCOMPARE(d->text("xtipo"), QString("VELOCIDADE"));
        QCOMPARE(d->text("xdata"), QString("04/05/2024"));
        // Degrees, minutes and seconds of the race are joined by hyphens, with their leading zeros
        // kept.
        QCOMPARE(d->text("xlatitude"), QString("038-05-05.3"));
        QCOMPARE(d->focused(), QString("xano"));
        QVERIFY(!d->isVisible("lista_concursos"));
        QCOMPARE(d->messages(), QStringList());
    }

    void formPickLists()
    {
        auto d = formWith(true, true);
        QVERIFY2(d->open("alojarc"), qPrintable(d->error()));
        QVERIFY(d->replace("xano", "2024"));
        QVERIFY(d->replace("xnumero", "1"));
        QVERIFY(d->click("seleccionar"));
        d->settle();
        QCOMPARE(d->text("xnome"), QString("CORUCHE"));
        // The list comes under its title, and the race data keep their height.
        QVERIFY(!d->isVisible("titulo_concursos"));
        QVERIFY(d->click("vis_concurso"));
        d->settle();
        QVERIFY(d->isVisible("lista_concursos") && d->isVisible("titulo_concursos"));
        QCOMPARE(d->text("titulo_concursos"), QString("Visualização de tabela de Concursos"));
        for (const char *name : {"xnome", "xdata", "xtipo", "xlatitude", "Spinner1", "seleccionar"}) {
            QWidget *w = d->widget(name);
            // A widget lower than its size hint would be squeezed by the open list; the name in
            // the message tells which one.
            QVERIFY2(w->height() >= w->sizeHint().height(), name);
        }
        auto *list = d->get<QTableWidget>("lista_concursos");
        QVERIFY(list->height() >= list->sizeHint().height());
        shoot(*d, "alojarc_concursos");
        QVERIFY(d->focus("xnumero"));
        QVERIFY(!d->isVisible("titulo_concursos"));

        // "Sim" for zero points stays when the user comes back from another window.
        d->get<OptionGroup>("Optiongroup4")->setValue(2);
        // The pointer is kept because another form is opened next, and the later checks have to
        // look inside this one.
        Form *form = d->form();
        QVERIFY(d->mainWindow()->openForm("grupos"));
        d->settle();
        d->mainWindow()->findChild<QMdiArea *>()->setActiveSubWindow(form->subWindow());
        d->settle();
        // The year returns to 0 when the form is activated again, which may take a moment. Waiting
        // for it ensures that the option below is read after that reset and not before.
        QTRY_COMPARE(form->findChild<NumberEdit *>("xano")->value(), 0);     // activated afresh
        QCOMPARE(form->findChild<OptionGroup *>("Optiongroup4")->value().toInt(), 2);
    }

    void builtFiles()
    {
        results::Options o = opts();
        QCOMPARE(results::builtFiles(o), QStringList({"concurc.txt", "pc22.txt", "pc24.txt", "tc32.txt", "tc33.txt"}));
        o.juniors = true;
        // The juniors option adds pc25.txt, pc26.txt, tc34.txt and tc35.txt to the five names
        // above, which makes nine.
        QCOMPARE(results::builtFiles(o).size(), 9);
        QString e;
        // The database has no rows at all, and still every announced file has to be created, so
        // that the list of builtFiles() matches the folder.
        QVERIFY2(results::buildAll(db(), o, &e), qPrintable(e));
        QStringList there = QDir(out_).entryList(QDir::Files, QDir::Name);
        // An exact match also shows that buildAll() leaves no other file in the output folder.
        QCOMPARE(there, QStringList({"concurc.txt", "pc22.txt", "pc24.txt", "pc25.txt", "pc26.txt", "tc32.txt",
                                     "tc33.txt", "tc34.txt", "tc35.txt"}));
    }
};

QTEST_MAIN(TestPublish)
#include "tst_publish.moc"
