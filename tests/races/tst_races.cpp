// The race form: key entry and editing, entry checks, time and coordinate
// rewriting, zone release times, final check and save, classification
// options, deletion guards and the list of races.
#include "forms/races/concurso.h"
#include "forms/races/race_rules.h"
#include "platform/db.h"
#include "platform/store.h"
#include "platform/table.h"
#include "support/formdriver.h"
#include "ui/form.h"
#include "ui/mainwindow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace zrm;

namespace {

// The values go into settings shared by the whole run, and each test that changes them does so
// before it opens the form. Zones "S" disables the single release time and opens the zone page,
// "N" does the reverse. Coordinates "G" show the degree fields, "C" the xmeridiana kind. The
// season is the year the final check compares with the race's year.
void settings(const QString &zones, const QString &coord, qint64 season)
{
    setPub(QStringLiteral("tconfig_temzonas"), zones);
    setPub(QStringLiteral("tconfig_coord"), coord);
    setPub(QStringLiteral("tconfig_ano_epoca"), season);
}

// A stored race of 2012 number 7.
void storedRace(FormDriver &d, const QString &oficial = QStringLiteral("S"), const QString &grupo = {})
{
    // Both kinds of coordinates are filled, so the same row serves either setting. The noc value
    // "X" is neither "S" nor "N" and lets lookUp() show how such a value is read. No second or
    // third dead time is given.
    addRow(d, QStringLiteral("concurso"),
           {{"ano", 2012}, {"numero", 7}, {"nome", "Badajoz"}, {"data", QDate(2012, 5, 12)}, {"tipo", "M"},
            {"oficial", oficial}, {"grupo", grupo}, {"nop", "S"}, {"noc", "X"}, {"premios", "N"},
            {"horasolta", "07:30:00"}, {"tempomorto", "09:00:00"}, {"grau1", "038"}, {"min1", "52"},
            {"seg1", "10.5"}, {"grau2", "-07"}, {"min2", "05"}, {"seg2", "00.0"}, {"n_concorr", 42},
            {"meridiana", 1234567}, {"perpendic", 7654321}});
}

// Types a key and leaves the number field for the name: look-up, then entry.
void enterKey(FormDriver &d, int ano, int numero)
{
    // The form must be in its key state: while a race is being edited xano is disabled. A QVERIFY
    // that fails in this helper returns from the helper only; the test is marked as failed but its
    // next lines still run.
    QVERIFY(d.focus("xano"));
    QVERIFY(d.replace("xano", QString::number(ano)));
    QVERIFY(d.tab());
    QVERIFY(d.replace("xnumero", QString::number(numero)));
    // Leaving the number field starts the look-up. With a good key the focus lands on the name and
    // the form enters the editing state; with a refused key it stays on the field at fault, so
    // callers that expect a refusal check the focus themselves.
    QVERIFY(d.tab());
}

// Reads one value straight from the database and not from the form, so a test can tell what was
// stored from what is merely shown. Text such as the race name may carry trailing blanks, which
// the callers trim.
QString live(FormDriver &d, const QString &sql)
{
    return d.scalar(sql).toString();
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data only
// supplies the rows for the slot of the same name. The first group calls the race rules directly,
// without a form; from opening() on, every test builds its own FormDriver, adds its rows, opens
// the form and then acts on it as a user would.
class TestRaces : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and again before every data row, so a test may change the settings
    // without restoring them for the next one. A setting added to a test but not reset here would
    // carry over.
    void init()
    {
        settings(QStringLiteral("N"), QStringLiteral("G"), 2012);
        // The race-list pages of every save go here.
        setPub(QStringLiteral("tconfig_nxro"), site_.path());
    }

    void timeRewrite_data();
    void timeRewrite();
    void timeTest();
    void coordinateRewrite_data();
    void coordinateRewrite();
    void chain_data();
    void chain();
    void zoneTimes();

    void opening();
    void lookUp();
    void keyCheck_data();
    void keyCheck();
    void entryChecks();
    void deadTimes();
    void saveNew();
    void finalRefusals();
    void seasonRefusal();
    void zones();
    void zoneTimeWithChain_data();
    void zoneTimeWithChain();
    void classification();
    void placePicker();
    void undoAndDelete();
    void deleteGuards();
    void browseAndPrint();
    void freshExitAndSecondCopy();
    void yearLeftLooksUp();
    void zoneGridTyping();
    void sitePages();
    void pagesNotWritten_data();
    void pagesNotWritten();
    void shot();

private:
    // One folder for the whole run, removed with the test object. Pages written by one test are
    // therefore still there in the next, which is why the tests that look for page files set a
    // folder of their own.
    QTemporaryDir site_;
};

// ---- plain computations ----

void TestRaces::timeRewrite_data()
{
    // The typed texts are what the time mask can leave behind: blanks where no digit was given, on
    // either side of a digit, with the colons in place.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rewritten");
    // Each part is padded by itself: "7 " gives 07, "5 " gives 05 and "3 " gives 03. The digit
    // counts as units wherever the blank stands, so "7 " never becomes 70.
    QTest::newRow("first places only") << "7 :5 :3 " << "07:05:03";
    QTest::newRow("minutes short") << "12:5 :30" << "12:05:30";
    QTest::newRow("hour after a blank") << " 9:45:00" << "09:45:00";
    QTest::newRow("full") << "12:34:56" << "12:34:56";
    // Rewriting only fixes the form of a time. Values such as 25 hours pass through unchanged, so
    // that the later test can refuse them and the user still sees what was typed.
    QTest::newRow("out of range stays") << "25:61:99" << "25:61:99";
    // An untouched mask and an empty text both become midnight. This is why a time field that is
    // merely passed through ends up holding 00:00:00 and not an empty value.
    QTest::newRow("empty template") << "  :  :" << "00:00:00";
    QTest::newRow("empty") << "" << "00:00:00";
    QTest::newRow("minutes 75 stay") << "1 :75:00" << "01:75:00";
}

// The second comparison checks that a rewritten time is left alone when rewritten again. The form
// rewrites a field whenever it is left, so a result that kept changing would alter a race just by
// moving through it.
void TestRaces::timeRewrite()
{
    QFETCH(QString, typed);
    QFETCH(QString, rewritten);
    QCOMPARE(races::rewriteTime(typed), rewritten);
    QCOMPARE(races::rewriteTime(rewritten), rewritten);
}

void TestRaces::timeTest()
{
    // The limits are tested on both sides: 23:59:59 is the last time accepted, and one part at a
    // time is then pushed just past its range. An empty time counts as valid, since a dead time
    // may be missing.
    QVERIFY(races::timeValid("23:59:59"));
    QVERIFY(races::timeValid(""));
    QVERIFY(!races::timeValid("24:00:00"));
    QVERIFY(!races::timeValid("12:60:00"));
    QVERIFY(!races::timeValid("12:00:60"));
    // Out-of-range parts are added up, not refused: 12 × 3600 is 43200, plus 75 × 60 or 4500,
    // makes 47700 seconds.
    QCOMPARE(races::timeSeconds("12:75:00"), 12 * 3600.0 + 75 * 60);
}

void TestRaces::coordinateRewrite_data()
{
    // The kind picks the function under test: "g" for degrees, "m" for minutes, and anything else
    // for seconds.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rewritten");
    // Degrees always take three characters: three digits without a sign, or a minus and two
    // digits. So 8 becomes 008, while -8 becomes -08.
    QTest::newRow("deg 8") << "g" << "8" << "008";
    QTest::newRow("deg blank 8") << "g" << " 8" << "008";
    QTest::newRow("deg 38") << "g" << "38" << "038";
    QTest::newRow("deg 038") << "g" << "038" << "038";
    QTest::newRow("deg -8") << "g" << "-8" << "-08";
    QTest::newRow("deg -08") << "g" << "-08" << "-08";
    QTest::newRow("deg -38") << "g" << "-38" << "-38";
    QTest::newRow("deg 0") << "g" << "0" << "000";
    // The minus survives on zero. A place at 0 degrees 30 minutes on the negative side has its
    // sign only in the degrees, so turning "-0" into "000" would move it to the other side.
    QTest::newRow("deg -0") << "g" << "-0" << "-00";
    QTest::newRow("deg lone minus") << "g" << "-" << "-00";
    QTest::newRow("deg empty") << "g" << "" << "000";
    QTest::newRow("deg 120") << "g" << "120" << "120";
    QTest::newRow("deg 95") << "g" << "95" << "095";
    QTest::newRow("min 5") << "m" << "5" << "05";
    QTest::newRow("min 05") << "m" << "05" << "05";
    QTest::newRow("min 45") << "m" << "45" << "45";
    // As with times, a value out of range is only brought to its width. The refusal of 75 minutes
    // belongs to checkRace().
    QTest::newRow("min 75") << "m" << "75" << "75";
    QTest::newRow("min empty") << "m" << "" << "00";
    QTest::newRow("sec blank 5.3") << "s" << " 5.3" << "05.3";
    // The blank inside the number is dropped before padding: "5 .3" leaves 5 and 3, which give
    // 05.3. A missing tenth becomes 0, so "45. " gives 45.0.
    QTest::newRow("sec 5 blank .3") << "s" << "5 .3" << "05.3";
    QTest::newRow("sec 05.3") << "s" << "05.3" << "05.3";
    QTest::newRow("sec 45 no tenth") << "s" << "45. " << "45.0";
    QTest::newRow("sec 45.6") << "s" << "45.6" << "45.6";
    QTest::newRow("sec 12 point") << "s" << "12." << "12.0";
    QTest::newRow("sec empty") << "s" << "" << "00.0";
    QTest::newRow("sec template") << "s" << "  ." << "00.0";
    QTest::newRow("sec 75.0") << "s" << "75.0" << "75.0";
}

void TestRaces::coordinateRewrite()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, rewritten);
    // The three functions take and return the same types, so one variable can hold whichever the
    // row asks for.
    auto f = kind == "g" ? races::rewriteDegrees : kind == "m" ? races::rewriteMinutes : races::rewriteSeconds;
    QCOMPARE(f(typed), rewritten);
    // A stored coordinate comes back in its rewritten form, so rewriting it once more has to give
    // the same text.
    QCOMPARE(f(rewritten), rewritten);
}

void TestRaces::chain_data()
{
    QTest::addColumn<int>("ano");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("grau1");
    QTest::addColumn<QString>("grau2");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("seg");
    QTest::addColumn<QString>("grupo");
    // The number of the refusing test in checkRace(), with 0 for a race that passes. The chain
    // stops at its first refusal, so a row with two bad values would show only the earlier one.
    QTest::addColumn<int>("test");
    const QDate d(2012, 5, 1);
    // Every value sits on its upper limit: latitude 90, longitude 180, 59 minutes and 59.9 seconds
    // are all still accepted.
    QTest::newRow("passes") << 2012 << d << "090" << "180" << "59" << "59.9" << "" << 0;
    // The other end of the ranges: a latitude of -90 passes, and a longitude of -99 is the lowest
    // the three characters can hold.
    QTest::newRow("lat -90") << 2012 << d << "-90" << "-99" << "00" << "00.0" << "" << 0;
    QTest::newRow("other season") << 2011 << QDate(2011, 5, 1) << "" << "" << "" << "" << "" << 1;
    // The race's year equals the season here, so the refusal comes from the lowest year alone. The
    // rows for 2027 and 2045 show that later years have no such limit.
    QTest::newRow("year 1989") << 1989 << QDate(1989, 5, 1) << "" << "" << "" << "" << "" << 1;
    QTest::newRow("season 2027") << 2027 << QDate(2027, 5, 1) << "" << "" << "" << "" << "" << 0;
    QTest::newRow("season 2045") << 2045 << QDate(2045, 5, 1) << "" << "" << "" << "" << "" << 0;
    QTest::newRow("empty date") << 2012 << QDate() << "" << "" << "" << "" << "" << 2;
    QTest::newRow("lat 91") << 2012 << d << "091" << "" << "" << "" << "" << 3;
    // Both coordinates hold 120, but only the latitude is refused, because 120 is within the 180
    // allowed for a longitude.
    QTest::newRow("lat 120") << 2012 << d << "120" << "120" << "" << "" << "" << 3;
    QTest::newRow("lon 181") << 2012 << d << "" << "181" << "" << "" << "" << 4;
    QTest::newRow("min 60") << 2012 << d << "" << "" << "60" << "" << "" << 5;
    QTest::newRow("sec 60.0") << 2012 << d << "" << "" << "" << "60.0" << "" << 7;
    // The group column carries two facts. Empty means an official race, "-" a non-official race
    // with no group, and any other text a non-official race with that code.
    QTest::newRow("no group") << 2012 << d << "" << "" << "" << "" << "-" << 9;
    QTest::newRow("unknown group") << 2012 << d << "" << "" << "" << "" << "Z" << 9;
    QTest::newRow("known group") << 2012 << d << "" << "" << "" << "" << "A" << 0;
}

void TestRaces::chain()
{
    QFETCH(int, ano);
    QFETCH(QDate, data);
    QFETCH(QString, grau1);
    QFETCH(QString, grau2);
    QFETCH(QString, min);
    QFETCH(QString, seg);
    QFETCH(QString, grupo);
    QFETCH(int, test);
    races::RaceInput in;
    in.ano = ano;
    // The season year is the race's own, but for the row of another season.
    in.seasonYear = ano == 2011 ? 2012 : ano;
    in.data = data;
    in.grau1 = grau1;
    in.grau2 = grau2;
    // Only the first minutes and seconds are filled, those of the latitude. The longitude's
    // minutes are covered through the form in finalRefusals().
    in.min1 = min;
    in.seg1 = seg;
    in.oficial = grupo.isEmpty();
    in.grupo = grupo == "-" ? QString() : grupo;
    // The second argument answers whether a group code exists. Here only "A" does, so the rule can
    // be tested without a grupos table, and "Z" is refused just like a missing code.
    const auto r = races::checkRace(in, [](const QString &c) { return c == "A"; });
    QCOMPARE(r ? r->test : 0, test);
    if (test == 3)
        QCOMPARE(r->message, QString("Os graus da latitude não podem ser inferiores a -90 nem superiores a 90."));
    // The refusal also names the control that is to take the focus, which the form tests see as
    // the focused field.
    if (test == 9)
        QCOMPARE(r->control, QString("xGRUPO"));
}

void TestRaces::zoneTimes()
{
    // Zone times are judged by their total, not part by part: 12:75:00 is 47700 seconds, less than
    // the 86400 of a day, and passes here, although timeValid() refuses 60 minutes. An empty time
    // also passes.
    QCOMPARE(races::zoneTimeRefusal({{"G ", "23:59:59"}, {"N", ""}, {"S ", "12:75:00"}}), QString());
    // The code becomes part of a table name: "N " is trimmed and put in lower case to give tmovn.
    // "G " has no table of its own.
    QCOMPARE(races::zoneMovementTable("N "), QString("tmovn"));
    QCOMPARE(races::zoneMovementTable("G "), QString());
    // A code that could not form a plain table name gives an empty name, so no text from a zone
    // record can slip other characters into an SQL statement.
    QCOMPARE(races::zoneMovementTable("1;"), QString());
    QCOMPARE(races::zoneMovementTable("a b"), QString());
    // N and S are both wrong, but only the first in order is reported. The two blanks after N in
    // the message are one from the two-character zone code and one from the sentence.
    QCOMPARE(races::zoneTimeRefusal({{"G ", "10:00:00"}, {"N ", "24:00:00"}, {"S ", "99:00:00"}}),
             QString("A hora introduzida na zona N  está incorrecta."));
}

// ---- the form ----

void TestRaces::opening()
{
    FormDriver d;
    QVERIFY2(d.open("concurso"), qPrintable(d.error()));
    QCOMPARE(d.form()->caption(), QString("Tabela de Concursos"));
    QCOMPARE(d.focused(), QString("xano"));
    // The key of a blank race is 0 and 0, which the key check refuses, so a race cannot be entered
    // without typing both parts.
    QCOMPARE(d.value("xano").toLongLong(), 0);
    QCOMPARE(d.value("xnumero").toLongLong(), 0);
    QCOMPARE(d.text("estado"), QString());
    // In the key state there is nothing to save or undo yet. Opening, printing, deleting and
    // leaving stay possible until the name gets the focus.
    QVERIFY(!d.isEnabled("guardar") && !d.isEnabled("reverter"));
    QVERIFY(d.isEnabled("novo") && d.isEnabled("imprimir") && d.isEnabled("anular") && d.isEnabled("sair"));
    // The blank race.
    QCOMPARE(d.value("Optiongroup1").toString(), QString("V"));
    QCOMPARE(d.value("Optiongroup2").toString(), QString("S"));
    QCOMPARE(d.value("Optiongroup3").toString(), QString("N"));
    QCOMPARE(d.value("Optiongroup5").toString(), QString("S"));
    QVERIFY(!d.isEnabled("xGRUPO") && !d.isEnabled("VIS_grupo") && !d.isEnabled("nop_sim"));
    // Geographic coordinates shown, rectangular hidden; zones off: one release time.
    QVERIFY(d.isVisible("xgrau1") && !d.isVisible("xmeridiana"));
    QVERIFY(d.isEnabled("xhorasolta"));
    auto *pages = d.get<QTabWidget>("pageframe1");
    QCOMPARE(pages->count(), 3);
    // The third page holds the release times by zone. With zones off there is nothing to enter
    // there, and the single release time is used instead.
    QVERIFY(!pages->isTabEnabled(2));
}

void TestRaces::lookUp()
{
    FormDriver d;
    // A non-official race with a group, so the look-up also has to fetch the group name and enable
    // the controls that an official race keeps disabled.
    storedRace(d, "N", "A");
    addRow(d, "grupos", {{"codigo", "A"}, {"nome", "Grupo A"}});
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 7);
    QCOMPARE(d.text("estado"), QString("Alteração"));
    QCOMPARE(d.text("xnome"), QString("Badajoz"));
    QCOMPARE(d.value("Optiongroup1").toString(), QString("M"));
    QCOMPARE(d.value("Optiongroup2").toString(), QString("N"));
    QCOMPARE(d.value("Optiongroup3").toString(), QString("S"));
    QCOMPARE(d.value("Optiongroup4").toString(), QString("N"));    // anything but "S"
    QCOMPARE(d.value("Optiongroup5").toString(), QString("N"));
    QCOMPARE(d.text("nome_grupo"), QString("Grupo A"));
    QVERIFY(d.isEnabled("xGRUPO") && d.isEnabled("nop_sim"));
    QCOMPARE(d.value("xn_concorr").toLongLong(), 42);
    // The editing state once the name received the focus.
    QCOMPARE(d.focused(), QString("xnome"));
    // The key is locked while its race is edited; otherwise a changed number would save these
    // values under another race.
    QVERIFY(!d.isEnabled("xano") && !d.isEnabled("xnumero") && d.isEnabled("guardar"));
    QVERIFY(!d.isEnabled("novo") && !d.isEnabled("imprimir"));
    QVERIFY(!d.get<QTabWidget>("pageframe1")->isTabEnabled(1));

    // "Desfazer", then a key that is not stored: the blank race, "Novo", empty group name.
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.focused(), QString("xano"));
    // The key of a race that does not exist must clear everything left from the one shown before,
    // the group name included.
    enterKey(d, 2012, 8);
    QCOMPARE(d.text("estado"), QString("Novo"));
    QCOMPARE(d.text("xnome"), QString());
    QCOMPARE(d.text("nome_grupo"), QString());
    QCOMPARE(d.value("Optiongroup2").toString(), QString("S"));
    QCOMPARE(d.messages(), QStringList());
}

void TestRaces::keyCheck_data()
{
    QTest::addColumn<int>("ano");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The first year accepted; 1989 below is the last one refused. The season is 2012 in all rows,
    // so entering a key does not compare the year with the season. That comparison waits for the
    // save, as seasonRefusal() shows.
    QTest::newRow("1990") << 1990 << 1 << "" << "xnome";
    QTest::newRow("2027") << 2027 << 1 << "" << "xnome";
    QTest::newRow("2045") << 2045 << 1 << "" << "xnome";
    QTest::newRow("9999") << 9999 << 1 << "" << "xnome";
    QTest::newRow("1989") << 1989 << 1 << "Preencha correctamente o ano de concurso." << "xano";
    // The year is good here, so the focus goes to the number and not back to the year: each
    // refusal returns to its own field.
    QTest::newRow("number 0") << 2012 << 0 << "Preencha o numero de concurso." << "xnumero";
}

void TestRaces::keyCheck()
{
    QFETCH(int, ano);
    QFETCH(int, numero);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FormDriver d;
    QVERIFY(d.open("concurso"));
    enterKey(d, ano, numero);
    // The whole list is compared, so a refusal that was reported twice, or a message on an
    // accepted key, would fail too.
    QCOMPARE(d.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(d.focused(), focus);
    QCOMPARE(d.isEnabled("guardar"), message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(d.boxes().first().title, QString("Aviso"));
}

void TestRaces::entryChecks()
{
    FormDriver d;
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 3);
    // A wrong dead time is reported when the next one is entered, and kept.
    QVERIFY(d.replace("xtempomorto", "256199"));
    QVERIFY(d.focus("xtempomort1"));
    QCOMPARE(d.takeMessages(), QStringList{"A hora está incorrecta."});
    QCOMPARE(d.focused(), QString("xtempomorto"));
    QCOMPARE(d.text("xtempomorto"), QString("25:61:99"));
    // A short time is rewritten when left.
    QVERIFY(d.replace("xtempomorto", "9"));
    QVERIFY(d.focus("xtempomort1"));
    QCOMPARE(d.text("xtempomorto"), QString("09:00:00"));
    QCOMPARE(d.messages(), QStringList());
    // The release time is tested by the first coordinate field.
    QVERIFY(d.replace("xhorasolta", "240000"));
    QVERIFY(d.focus("xgrau1"));
    QCOMPARE(d.takeMessages(), QStringList{"A hora está incorrecta."});
    QCOMPARE(d.focused(), QString("xhorasolta"));
    // The last valid second of the day. It clears the refusal, so the checks that follow are not
    // stopped by the release time.
    QVERIFY(d.replace("xhorasolta", "235959"));
    // Non-official race with a missing group: refused on the first-night dead time.
    QVERIFY(d.click("oficial_nao"));
    QVERIFY(d.isEnabled("xGRUPO") && d.isEnabled("VIS_grupo") && d.isEnabled("noc_sim"));
    // The code is put in upper case while it is typed. No grupos row exists in this test, so Z is
    // an unknown group and is refused in the same way as an empty one.
    QVERIFY(d.replace("xGRUPO", "z"));
    QCOMPARE(d.text("xGRUPO"), QString("Z"));
    QVERIFY(d.focus("xtempomorto"));
    QCOMPARE(d.takeMessages(), QStringList{"Introduza o grupo a que pertence a prova não oficial."});
    QCOMPARE(d.focused(), QString("xGRUPO"));
    QCOMPARE(d.text("nome_grupo"), QString());
    // Back to official: group and points disabled.
    QVERIFY(d.click("oficial_sim"));
    QVERIFY(!d.isEnabled("xGRUPO") && !d.isEnabled("VIS_grupo") && !d.isEnabled("nop_sim"));
    // The date's year is tested by the number of competitors.
    QVERIFY(d.replace("xdata", "01052011"));
    QVERIFY(d.focus("xn_concorr"));
    QCOMPARE(d.takeMessages(), QStringList{"O ano da data tem de ser igual ao ano do concurso."});
    QCOMPARE(d.focused(), QString("xdata"));
}

void TestRaces::deadTimes()
{
    FormDriver d;
    // The dates cross the end of a year on purpose: the three nights of a race are its own date
    // and the two days after it, so 31 December takes its times from 31 December, 1 January and 2
    // January.
    addRow(d, "hmortas", {{"data", QDate(2012, 12, 31)}, {"hora", "10:00:00"}});
    addRow(d, "hmortas", {{"data", QDate(2013, 1, 1)}, {"hora", "10:30:00"}});
    addRow(d, "hmortas", {{"data", QDate(2013, 1, 2)}, {"hora", "11:00:00"}});
    // There is no row for 2 June. A race on 1 June gets its first and third night from the
    // calendar and an empty second one, so a gap must not pull the third time forward.
    addRow(d, "hmortas", {{"data", QDate(2012, 6, 1)}, {"hora", "09:00:00"}});
    addRow(d, "hmortas", {{"data", QDate(2012, 6, 3)}, {"hora", "09:20:00"}});
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 3);
    QVERIFY(d.replace("xdata", "31122012"));
    QVERIFY(d.focus("xtempomorto"));
    QCOMPARE(d.text("xtempomorto"), QString("10:00:00"));
    QCOMPARE(d.text("xtempomort1"), QString("10:30:00"));
    QCOMPARE(d.text("xtempomort2"), QString("11:00:00"));
    // Typed times are replaced when the date is left again; a missing day empties its night.
    QVERIFY(d.replace("xtempomort1", "010203"));
    QVERIFY(d.replace("xdata", "01062012"));
    QVERIFY(d.focus("xtempomorto"));
    QCOMPARE(d.text("xtempomorto"), QString("09:00:00"));
    // An empty time is the bare mask, blanks and colons. Both sides are trimmed because the mask
    // begins with blanks that the field may or may not give back.
    QCOMPARE(d.value("xtempomort1").toString().trimmed(), QString("  :  :").trimmed());
    QCOMPARE(d.text("xtempomort2"), QString("09:20:00"));

    // A stored race keeps its dead times when its date changes.
    d.closeForm();
    FormDriver e;
    storedRace(e);
    // The calendar's time differs from the 09:00:00 stored with the race, so the last comparison
    // can tell which of the two was kept.
    addRow(e, "hmortas", {{"data", QDate(2012, 6, 1)}, {"hora", "05:00:00"}});
    QVERIFY(e.open("concurso"));
    enterKey(e, 2012, 7);
    QVERIFY(e.replace("xdata", "01062012"));
    QVERIFY(e.focus("xtempomorto"));
    QCOMPARE(e.text("xtempomorto"), QString("09:00:00"));   // as stored, not the calendar's
}

void TestRaces::saveNew()
{
    FormDriver d;
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 5);
    QVERIFY(d.replace("xnome", "Mérida"));
    QVERIFY(d.click("tipo_f"));
    QVERIFY(d.replace("xdata", "12052012"));
    // One digit is enough: leaving the field turns 1 into 01:00:00. The focus then passes through
    // the second night, which is filled with zeros, and skips the third, which stays empty.
    QVERIFY(d.replace("xtempomorto", "1"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QString("xtempomort1"));
    QVERIFY(d.focus("xhorasolta"));
    QVERIFY(d.replace("xhorasolta", "0730"));
    QVERIFY(d.replace("xgrau1", "8"));
    QVERIFY(d.replace("xmin1", "5"));
    // Typed without a tenth; leaving the field adds it and gives 53.0.
    QVERIFY(d.replace("xseg1", "53"));
    QVERIFY(d.replace("xgrau2", "-8"));
    // Every coordinate field must have been left before its text is compared, since the rewriting
    // happens on leaving and not while typing.
    QVERIFY(d.focus("xn_concorr"));
    QCOMPARE(d.text("xgrau1"), QString("008"));
    QCOMPARE(d.text("xmin1"), QString("05"));
    QCOMPARE(d.text("xseg1"), QString("53.0"));
    QCOMPARE(d.text("xgrau2"), QString("-08"));
    QVERIFY(d.replace("xn_concorr", "12"));
    QVERIFY(!d.isEnabled("nop_sim"));     // official race
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList());
    // Deleted rows stay in the table with _deleted set to 1, so a count of the races that exist
    // has to filter on it.
    const auto rows = d.rows("SELECT * FROM concurso WHERE _deleted = 0");
    QCOMPARE(rows.size(), 1);
    const QVariantMap r = rows.first();
    QCOMPARE(r["ano"].toInt(), 2012);
    QCOMPARE(r["numero"].toInt(), 5);
    QCOMPARE(r["nome"].toString().trimmed(), QString("Mérida"));
    QCOMPARE(r["data"].toString(), QString("2012-05-12"));
    QCOMPARE(r["tipo"].toString(), QString("F"));
    QCOMPARE(r["oficial"].toString(), QString("S"));
    // An official race stores a blank as its group, not an empty text.
    QCOMPARE(r["grupo"].toString(), QString(" "));
    QCOMPARE(r["nop"].toString(), QString("N"));
    QCOMPARE(r["noc"].toString(), QString("N"));
    QCOMPARE(r["premios"].toString(), QString("S"));
    QCOMPARE(r["tempomorto"].toString(), QString("01:00:00"));
    QCOMPARE(r["tempomort1"].toString(), QString("00:00:00"));      // passed through
    QCOMPARE(r["tempomort2"].toString().trimmed(), QString());      // never entered: empty
    QCOMPARE(r["horasolta"].toString(), QString("07:30:00"));
    QCOMPARE(r["grau1"].toString(), QString("008"));
    QCOMPARE(r["min1"].toString(), QString("05"));
    QCOMPARE(r["seg1"].toString(), QString("53.0"));
    QCOMPARE(r["grau2"].toString(), QString("-08"));
    // The longitude's minutes and seconds were not typed, yet they are stored in their zero form
    // and not as empty text.
    QCOMPARE(r["min2"].toString(), QString("00"));
    QCOMPARE(r["seg2"].toString(), QString("00.0"));
    QCOMPARE(r["n_concorr"].toInt(), 12);
    // No zones in tzonas: no release time rows.
    QCOMPARE(d.scalar("SELECT count(*) FROM horas").toInt(), 0);
    // Back in the key state on the saved race.
    QCOMPARE(d.focused(), QString("xano"));
    QVERIFY(d.isEnabled("xano") && !d.isEnabled("guardar"));
    QCOMPARE(d.value("xnumero").toLongLong(), 5);
    QCOMPARE(d.text("xnome"), QString("Mérida"));

    // Saving the same race again changes nothing.
    enterKey(d, 2012, 5);
    QCOMPARE(d.text("estado"), QString("Alteração"));
    QVERIFY(d.click("guardar"));
    // Deleted rows are counted as well, so a result of 1 shows that the second save changed the
    // row in place instead of replacing it.
    QCOMPARE(d.scalar("SELECT count(*) FROM concurso").toInt(), 1);
    QCOMPARE(live(d, "SELECT seg1 FROM concurso"), QString("53.0"));
}

void TestRaces::finalRefusals()
{
    FormDriver d;
    addRow(d, "grupos", {{"codigo", "A"}, {"nome", "Grupo A"}});
    QVERIFY(d.open("concurso"));
    // One edit runs through all the refusals below. Each refused save must leave the form in its
    // editing state with the other fields intact, or the next step would start from a different
    // race.
    enterKey(d, 2012, 5);
    // Empty date.
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"O ano da data tem de ser igual ao ano do concurso."});
    QCOMPARE(d.focused(), QString("xdata"));
    QVERIFY(d.replace("xdata", "12052012"));
    // Latitude 91: emptied, then shown in its zero form after the normal form.
    QVERIFY(d.replace("xgrau1", "91"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(),
             QStringList{"Os graus da latitude não podem ser inferiores a -90 nem superiores a 90."});
    QCOMPARE(d.focused(), QString("xgrau1"));
    // The refused 91 is gone from the field, so the user has to type the latitude again and cannot
    // save the wrong one by pressing the button twice.
    QCOMPARE(d.text("xgrau1"), QString("000"));
    // Minutes 60 of the longitude.
    QVERIFY(d.replace("xmin2", "60"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"Os minutos não podem ser superiores a 59."});
    QCOMPARE(d.focused(), QString("xmin2"));
    // Seconds 60.0.
    QVERIFY(d.replace("xseg1", "600"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"Os segundos só podem ser inferiores a 60."});
    // Non-official without a group, then with one.
    QVERIFY(d.click("oficial_nao"));
    QVERIFY(d.click("noc_sim"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"Introduza o grupo a que pertence a prova não oficial."});
    QCOMPARE(d.focused(), QString("xGRUPO"));
    // None of the five refusals above may have written anything, not even a row that was deleted
    // afterwards.
    QCOMPARE(d.scalar("SELECT count(*) FROM concurso").toInt(), 0);
    QVERIFY(d.replace("xGRUPO", "a"));
    QVERIFY(d.focus("xnome"));
    QCOMPARE(d.text("nome_grupo"), QString("Grupo A"));
    // The minutes and seconds refused earlier were never typed again. The save can pass only
    // because both wrong values were cleared from their fields when they were refused.
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList());
    const auto r = d.rows("SELECT oficial, grupo, nop, noc FROM concurso").value(0);
    QCOMPARE(r["oficial"].toString(), QString("N"));
    QCOMPARE(r["grupo"].toString(), QString("A"));
    QCOMPARE(r["nop"].toString(), QString("N"));
    QCOMPARE(r["noc"].toString(), QString("S"));
}

void TestRaces::seasonRefusal()
{
    FormDriver d;
    storedRace(d);
    // The stored race is of 2012 and the season is 2013. Such a race can still be looked up and
    // shown, but not saved.
    settings("N", "C", 2013);
    QVERIFY(d.open("concurso"));
    // Cartographic coordinates: the geographic fields are hidden.
    QVERIFY(d.isVisible("xmeridiana") && !d.isVisible("xgrau1"));
    enterKey(d, 2012, 7);
    QCOMPARE(d.value("xmeridiana").toLongLong(), 1234567);
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"Preencha correctamente o ano de concurso."});
    QCOMPARE(d.focused(), QString("xano"));
    // Unlike the other refusals, this one ends the edit: no correction of the body could help, so
    // the key goes back to 0 and 0 and the form returns to its key state.
    QCOMPARE(d.value("xano").toLongLong(), 0);
    QCOMPARE(d.value("xnumero").toLongLong(), 0);
    QVERIFY(d.isEnabled("xano") && !d.isEnabled("guardar") && d.isEnabled("sair"));
    QCOMPARE(live(d, "SELECT nome FROM concurso").trimmed(), QString("Badajoz"));
}

void TestRaces::zones()
{
    FormDriver d;
    settings("S", "G", 2012);
    addRow(d, "tzonas", {{"zona", "G "}, {"nomezona", "Geral"}});
    addRow(d, "tzonas", {{"zona", "N"}, {"nomezona", "Norte"}});
    addRow(d, "tzonas", {{"zona", "S"}, {"nomezona", "Sul"}});
    storedRace(d);
    addRow(d, "horas", {{"ano", 2012}, {"numero", 7}, {"zona", "G "}, {"nome", "Geral"}, {"hora", "07:00:00"}});
    // Zone X is not among the zones in tzonas. The grid is built from tzonas, so this old row is
    // not shown and does not survive the save.
    addRow(d, "horas", {{"ano", 2012}, {"numero", 7}, {"zona", "X"}, {"nome", "Velha"}, {"hora", "08:00:00"}});
    QVERIFY(d.open("concurso"));
    QVERIFY(!d.isEnabled("xhorasolta"));
    enterKey(d, 2012, 7);
    auto *pages = d.get<QTabWidget>("pageframe1");
    QVERIFY(pages->isTabEnabled(2));
    QVERIFY(d.selectPage("pageframe1", "Horas de Solta"));
    auto *grid = d.get<QTableWidget>("Grid2");
    QCOMPARE(grid->rowCount(), 3);
    // The working rows join both tables: G keeps its stored time, while N has no stored time and
    // starts empty.
    QCOMPARE(grid->item(0, 2)->text(), QString("07:00:00"));
    QCOMPARE(grid->item(1, 1)->text(), QString("Norte"));
    QCOMPARE(grid->item(1, 2)->text(), QString());
    QCOMPARE(d.focused(), QString("Grid2"));
    // A wrong zone time is refused by the final check.
    grid->item(1, 2)->setText("24:00:00");
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    // The time is changed in the grid itself, so the test goes back to the first page and a normal
    // field before saving, as a user would.
    QVERIFY(d.focus("xnome"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"A hora introduzida na zona N  está incorrecta."});
    // The refusal brings the zone page back to the front, so the wrong time is visible although
    // the save was started from another page.
    QCOMPARE(pages->currentIndex(), 2);
    grid->item(1, 2)->setText("06:30:00");
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QVERIFY(d.focus("xnome"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList());
    // Three rows replace the two stored ones: G with its old time, N with the new one and S with
    // an empty time, since S was never entered. The code N comes back as "N ", padded to two
    // characters.
    const auto rows = d.rows("SELECT zona, nome, hora FROM horas WHERE _deleted = 0 ORDER BY zona");
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0]["hora"].toString(), QString("07:00:00"));
    QCOMPARE(rows[1]["zona"].toString(), QString("N "));
    QCOMPARE(rows[1]["hora"].toString(), QString("06:30:00"));
    QCOMPARE(rows[2]["hora"].toString().trimmed(), QString());
    // The replaced rows stay stored as deleted; the working copy is empty.
    QCOMPARE(d.scalar("SELECT count(*) FROM horas WHERE _deleted = 1").toInt(), 2);
    QCOMPARE(d.scalar("SELECT count(*) FROM horast").toInt(), 0);
}

void TestRaces::zoneTimeWithChain_data()
{
    QTest::addColumn<int>("season");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("chainMessage");
    QTest::addColumn<QString>("focus");
    // The race's year fits the season, so the chain stops at the date. In the second row the date
    // is good and the year is what it refuses.
    QTest::newRow("date of another year") << 2012 << "01052011" << "O ano da data tem de ser igual ao ano do concurso."
                                          << "xdata";
    QTest::newRow("another season") << 2013 << "12052012" << "Preencha correctamente o ano de concurso." << "xano";
}

void TestRaces::zoneTimeWithChain()
{
    QFETCH(int, season);
    QFETCH(QString, date);
    QFETCH(QString, chainMessage);
    QFETCH(QString, focus);
    FormDriver d;
    settings("S", "G", season);
    addRow(d, "tzonas", {{"zona", "N"}, {"nomezona", "Norte"}});
    storedRace(d);
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 7);
    QVERIFY(d.selectPage("pageframe1", "Horas de Solta"));
    d.get<QTableWidget>("Grid2")->item(0, 2)->setText("24:00:00");
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QVERIFY(d.replace("xdata", date));
    QVERIFY(d.focus("xnome"));
    // Leaving the changed date for another field may report it already. Those messages are
    // dropped, so the comparison below sees only what the save reports.
    d.clearMessages();
    QVERIFY(d.click("guardar"));
    // The zone times are tested whatever the chain gave.
    QCOMPARE(d.takeMessages(), (QStringList{chainMessage, "A hora introduzida na zona N  está incorrecta."}));
    // Two refusals are shown, but the focus follows the first: it goes to the field the chain
    // named and not to the grid.
    QCOMPARE(d.focused(), focus);
    QCOMPARE(d.scalar("SELECT count(*) FROM horas").toInt(), 0);
    QCOMPARE(live(d, "SELECT data FROM concurso"), QString("2012-05-12"));
}

void TestRaces::classification()
{
    FormDriver d;
    addRow(d, "grupos", {{"codigo", "B"}, {"nome", "Grupo B"}});
    // The names are ordered the other way round from the codes. By code the list is A, B and row 1
    // is B; by name it would be "Grupo B", "Grupo Z" and row 1 would be A. This is how the test
    // sees the order.
    addRow(d, "grupos", {{"codigo", "A"}, {"nome", "Grupo Z"}});
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 9);
    QVERIFY(d.replace("xdata", "12052012"));
    QVERIFY(d.click("oficial_nao"));
    QVERIFY(d.click("nop_sim"));
    QVERIFY(d.click("premios_nao"));
    // The group picker: code order, a double click fills the code and name.
    QVERIFY(d.click("VIS_grupo"));
    QVERIFY(d.isVisible("G_LIST") && d.isVisible("G_TITULO"));
    QCOMPARE(d.text("G_TITULO"), QString("Visualização de Grupos"));
    QCOMPARE(d.focused(), QString("G_LIST"));
    QVERIFY(d.doubleClickRow("G_LIST", 1));
    QCOMPARE(d.text("xGRUPO"), QString("B"));
    QCOMPARE(d.text("nome_grupo"), QString("Grupo B"));
    QCOMPARE(d.focused(), QString("xGRUPO"));
    QVERIFY(!d.isVisible("G_LIST"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList());
    auto r = d.rows("SELECT oficial, grupo, nop, noc, premios FROM concurso").value(0);
    // The five letters are official N, group B, points S, the noc choice N and prizes N, joined so
    // that one comparison covers them all.
    QCOMPARE(r["oficial"].toString() + r["grupo"].toString() + r["nop"].toString() + r["noc"].toString()
                 + r["premios"].toString(),
             QString("NBSNN"));
    // Back to official: the points choices shown are not stored.
    enterKey(d, 2012, 9);
    QVERIFY(d.click("oficial_sim"));
    QCOMPARE(d.text("nome_grupo"), QString());
    QVERIFY(d.click("guardar"));
    r = d.rows("SELECT oficial, grupo, nop, noc FROM concurso").value(0);
    // The group is stored as a blank again and the points choice as N, although S had been saved
    // before. An official race must not keep values that belong to a non-official one.
    QCOMPARE(r["oficial"].toString() + r["grupo"].toString() + r["nop"].toString() + r["noc"].toString(),
             QString("S NN"));

    // With no group at all the picker opens nothing and returns to the group field.
    d.closeForm();
    FormDriver e;
    QVERIFY(e.open("concurso"));
    enterKey(e, 2012, 9);
    QVERIFY(e.click("oficial_nao"));
    QVERIFY(e.click("VIS_grupo"));
    QVERIFY(!e.isVisible("G_LIST"));
    QCOMPARE(e.focused(), QString("xGRUPO"));
    QCOMPARE(e.messages(), QStringList());
}

void TestRaces::placePicker()
{
    FormDriver d;
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 4);
    QVERIFY(d.click("vis_locals"));
    // The empty list of places is reported, whereas the empty list of groups in classification()
    // returns without a message.
    QCOMPARE(d.takeMessages(), QStringList{"A tabela de locais de solta está vazia."});
    QCOMPARE(d.focused(), QString("xnome"));
    d.closeForm();

    FormDriver e;
    // The place has both kinds of coordinates, with values that differ from those on the form, so
    // it is clear which kind the picker copies.
    addRow(e, "locals", {{"codigo", "BAD"}, {"nome", "Badajoz"}, {"grau1", "038"}, {"min1", "52"},
                         {"seg1", "10.5"}, {"grau2", "-06"}, {"min2", "58"}, {"seg2", "01.0"},
                         {"meridiana", 111}, {"perpendic", 222}});
    QVERIFY(e.open("concurso"));
    enterKey(e, 2012, 4);
    QVERIFY(e.replace("xnome", "Typed"));
    QVERIFY(e.click("vis_locals"));
    QVERIFY(e.isVisible("l_list"));
    QCOMPARE(e.text("l_titulo"), QString("Visualização de Locais de Solta"));
    // Escape closes the list without choosing, so the typed name must stay as it was.
    QVERIFY(e.key(Qt::Key_Escape));
    QCOMPARE(e.focused(), QString("xnome"));
    QCOMPARE(e.text("xnome"), QString("Typed"));
    QVERIFY(e.click("vis_locals"));
    QVERIFY(e.doubleClickRow("l_list", 0));
    QCOMPARE(e.text("xnome"), QString("Badajoz"));
    QCOMPARE(e.text("xgrau2"), QString("-06"));
    QCOMPARE(e.text("xseg1"), QString("10.5"));
    QCOMPARE(e.value("xmeridiana").toLongLong(), 0);     // the other kind untouched
    QCOMPARE(e.focused(), QString("xnome"));
    QVERIFY(!e.isVisible("l_list"));
}

void TestRaces::undoAndDelete()
{
    FormDriver d;
    storedRace(d);
    addRow(d, "concurso", {{"ano", 2012}, {"numero", 9}, {"nome", "Outra"}, {"data", QDate(2012, 6, 1)}});
    addRow(d, "horas", {{"ano", 2012}, {"numero", 7}, {"zona", "G "}, {"hora", "07:00:00"}});
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 7);
    QVERIFY(d.replace("xnome", "Mudado"));
    // No: back to the key state, the change dropped.
    d.answer(false);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.boxes().first().text, QString("Deseja anular Concurso ?"));
    QCOMPARE(d.boxes().first().title, QString("Anulação de Concursos"));
    QCOMPARE(d.focused(), QString("xano"));
    // Refusing the deletion also ends the edit: the form shows the stored race again and the
    // unsaved name is lost.
    QCOMPARE(d.text("xnome"), QString("Badajoz"));
    d.clearMessages();
    // Yes: the race and its zone times go; the first race is shown.
    enterKey(d, 2012, 7);
    d.answer(true);
    QVERIFY(d.click("anular"));
    // Only the other race is left. Its number, 9, is then shown as the first race of the table.
    QCOMPARE(d.scalar("SELECT count(*) FROM concurso WHERE _deleted = 0").toInt(), 1);
    QCOMPARE(d.scalar("SELECT count(*) FROM horas WHERE _deleted = 0").toInt(), 0);
    QCOMPARE(d.value("xnumero").toLongLong(), 9);
    // A new race never saved: nothing deleted.
    enterKey(d, 2012, 11);
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.scalar("SELECT count(*) FROM concurso WHERE _deleted = 0").toInt(), 1);
    // The last race deleted: the key shows 0 and 0.
    enterKey(d, 2012, 9);
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.value("xano").toLongLong(), 0);
    QCOMPARE(d.value("xnumero").toLongLong(), 0);
    // The same key can be created again.
    enterKey(d, 2012, 7);
    // The look-up must ignore deleted rows; otherwise number 7 would come back as an existing
    // race.
    QCOMPARE(d.text("estado"), QString("Novo"));
}

void TestRaces::deleteGuards()
{
    FormDriver d;
    storedRace(d);
    // The draw table names its key ano4 and numero4, unlike the other tables.
    addRow(d, "tsorteio", {{"ano4", 2012}, {"numero4", 7}});
    addRow(d, "concurso", {{"ano", 2012}, {"numero", 8}, {"nome", "Envio"}});
    addRow(d, "tenv", {{"ano", 2012}, {"numero", 8}, {"associacao", 1}, {"colectivid", "ABC"}, {"n_env", 3}});
    // Race 8 has rows both here and in tenv. The expected message is the one for tenv, which fixes
    // the order of the guards: birds sent are tested before movements.
    addRow(d, "tmov", {{"ano", 2012}, {"numero", 8}, {"concorre", 1}});
    addRow(d, "concurso", {{"ano", 2012}, {"numero", 9}, {"nome", "Movida"}});
    addRow(d, "tmov", {{"ano", 2012}, {"numero", 9}, {"concorre", 1}});
    QVERIFY(d.open("concurso"));
    struct Case {
        int numero;
        QString message;
    };
    for (const Case &c : {Case{7, "Este concurso não pode ser anulado porque existe na tabela de sorteios."},
                          Case{8, "Este concurso não pode ser anulado porque existe na tabela de pombos enviados."},
                          Case{9, "Este concurso não pode ser anulado porque já tem movimentos registados."}}) {
        enterKey(d, 2012, c.numero);
        QVERIFY(d.replace("xnome", "Por gravar"));
        d.clearMessages();
        d.answer(true);
        QVERIFY(d.click("anular"));
        // The first message is the question itself and the second is the refusal, so the list has
        // to be cleared before the click. value() gives an empty text if there is no second one,
        // and the comparison then fails without a crash.
        QCOMPARE(d.messages().value(1), c.message);
        // The form keeps its state: the edit goes on with the change.
        QVERIFY(!d.isEnabled("xano"));
        QCOMPARE(d.text("xnome"), QString("Por gravar"));
        // A refused deletion leaves the form editing, with the key disabled. The edit has to be
        // undone before the next case can enter its key.
        QVERIFY(d.click("reverter"));
    }
    QCOMPARE(d.scalar("SELECT count(*) FROM concurso WHERE _deleted = 0").toInt(), 3);
}

void TestRaces::browseAndPrint()
{
    FormDriver d;
    storedRace(d);
    addRow(d, "concurso", {{"ano", 2012}, {"numero", 3}, {"nome", "Zamora"}, {"data", QDate(2012, 4, 1)}});
    addRow(d, "socio", {{"nome", "Clube Columbófilo"}});
    QVERIFY(d.open("concurso"));
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    QCOMPARE(d.focused(), QString("List1"));
    QVERIFY(d.click("ordem_nome"));
    // By name the rows are Badajoz and Zamora, so row 1 is Zamora with number 3. By number Zamora
    // would be row 0, so the row chosen here proves that the order was changed.
    QVERIFY(d.clickRow("List1", 1));
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    // The race selected in the list becomes the current one when the first page is shown again.
    QCOMPARE(d.value("xnumero").toLongLong(), 3);
    QCOMPARE(d.text("xnome"), QString("Zamora"));
    QVERIFY(d.click("imprimir"));
    QCOMPARE(d.reports().count(), 1);
    const auto &call = d.reports().last();
    QCOMPARE(call.templateName, QString("lconcurs"));
    QCOMPARE(call.rows.size(), 2);
    // Number 3 comes before 7 in the report, although Badajoz comes first by name: the order
    // chosen in the list is not carried over to the printout.
    QCOMPARE(call.rows[0]["numero"].toInt(), 3);
    QCOMPARE(call.param("nome_socio").toString().trimmed(), QString("Clube Columbófilo"));
    // The document is used just below, so a report that failed to lay out must stop the test here,
    // with its own error text.
    QVERIFY2(call.document, qPrintable(call.error));
    const QStringList texts = call.document->pages[0].texts();
    QVERIFY(texts.contains("Badajoz"));
    // The type is stored as the letter M and printed in words.
    QVERIFY(texts.contains("Meio Fundo"));
    QCOMPARE(d.focused(), QString("xano"));
}

void TestRaces::freshExitAndSecondCopy()
{
    FormDriver d;
    storedRace(d);
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 7);
    QVERIFY(d.click("reverter"));
    // "Novo": the blank race with the key 0 and 0.
    QVERIFY(d.click("novo"));
    QCOMPARE(d.focused(), QString("xano"));
    QCOMPARE(d.value("xano").toLongLong(), 0);
    QCOMPARE(d.value("xnumero").toLongLong(), 0);
    QCOMPARE(d.text("xnome"), QString());
    // A second copy is refused while this one holds the working copy.
    enterKey(d, 2012, 7);
    QVERIFY(d.replace("xnome", "Nunca gravado"));
    d.mainWindow()->openForm("concurso");
    d.settle();
    QCOMPARE(d.takeMessages(), QStringList{"A Tabela de Concursos já está aberta noutra janela."});
    // The refused copy must not stay open as an empty window.
    QCOMPARE(d.mainWindow()->forms().size(), 1);
    d.form()->activateWindow();
    // Trying to open the second copy may have moved the activation away, so the first window is
    // activated again before a field can take the focus.
    QVERIFY(d.focus("xnome"));
    // "Sair" in the editing state closes without saving.
    QVERIFY(d.click("sair"));
    QCOMPARE(live(d, "SELECT nome FROM concurso").trimmed(), QString("Badajoz"));
}

void TestRaces::yearLeftLooksUp()
{
    FormDriver d;
    storedRace(d);
    QVERIFY(d.open("concurso"));
    // The key is typed by hand, not with enterKey(), because the number must be left backwards,
    // towards the year.
    QVERIFY(d.replace("xano", "2012"));
    QVERIFY(d.tab());
    QVERIFY(d.replace("xnumero", "7"));
    QVERIFY(d.backtab());
    // Back in the year: the stored race shown again, the status text empty.
    QCOMPARE(d.text("estado"), QString());
    QCOMPARE(d.text("xnome"), QString("Badajoz"));
    // The year changed and left straight for the body: that key is looked up.
    QVERIFY(d.replace("xano", "2013"));
    QVERIFY(d.focus("xnome"));
    QCOMPARE(d.text("estado"), QString("Novo"));
    QCOMPARE(d.text("xnome"), QString());
    // The cast is valid because the form opened under this name is the race form; isNewRace() is
    // not part of the general form type.
    QVERIFY(static_cast<zrm::ConcursoForm *>(d.form())->isNewRace());
}

void TestRaces::zoneGridTyping()
{
    FormDriver d;
    settings("S", "G", 2012);
    addRow(d, "tzonas", {{"zona", "G "}, {"nomezona", "Geral"}});
    addRow(d, "tzonas", {{"zona", "N"}, {"nomezona", "Norte"}});
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 3);
    // The release time is disabled: the first coordinate tests the third night.
    QVERIFY(d.replace("xtempomort2", "250000"));
    QVERIFY(d.focus("xgrau1"));
    QCOMPARE(d.takeMessages(), QStringList{"A hora está incorrecta."});
    QCOMPARE(d.focused(), QString("xtempomort2"));
    QVERIFY(d.selectPage("pageframe1", "Horas de Solta"));
    auto *grid = d.get<QTableWidget>("Grid2");
    // The grid opens on the first zone with the cursor in the time column, so typing can start at
    // once.
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(grid->currentColumn(), 2);
    // Typed through the time mask, rewritten in two-digit parts.
    QVERIFY(d.typeKeys("7"));
    QVERIFY(d.key(Qt::Key_Return));
    QCOMPARE(grid->item(0, 2)->text(), QString("07:00:00"));
    // A cell passed through becomes 00:00:00.
    grid->setCurrentCell(1, 2);
    grid->setCurrentCell(0, 2);
    QCOMPARE(grid->item(1, 2)->text(), QString("00:00:00"));
    // The times are read from the working copy, horast, before any save: leaving a cell writes it
    // there, and horas is only filled by "Guardar".
    const auto rows = d.rows("SELECT zona, hora FROM horast ORDER BY zona");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]["hora"].toString(), QString("07:00:00"));
    QCOMPARE(rows[1]["hora"].toString(), QString("00:00:00"));
}

void TestRaces::sitePages()
{
    FormDriver d;
    const QString site = d.home() + "/site";
    QVERIFY(QDir().mkpath(site));
    setPub("tconfig_nxro", site);
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 5);
    QVERIFY(d.replace("xdata", "12052012"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList());
    // Without zones the save writes the race-list pages.
    QVERIFY(QFile::exists(site + "/provas.htm"));
    QVERIFY(QFile::exists(site + "/conc1.htm"));
    d.closeForm();

    // With zones: the index on every "Guardar", the zones' lists on "Sair".
    FormDriver z;
    // The second half needs a folder of its own: the first half has written conc1.htm, which would
    // match the pattern searched for below and hide the difference between saving and leaving.
    const QString zsite = z.home() + "/site";
    QVERIFY(QDir().mkpath(zsite));
    setPub("tconfig_nxro", zsite);
    settings("S", "G", 2012);
    addRow(z, "tzonas", {{"zona", "N"}, {"nomezona", "Norte"}});
    QVERIFY(z.open("concurso"));
    enterKey(z, 2012, 5);
    QVERIFY(z.replace("xdata", "12052012"));
    QVERIFY(z.click("guardar"));
    QCOMPARE(z.messages(), QStringList());
    QVERIFY(QFile::exists(zsite + "/provas.htm"));
    // After the save only the index exists. The lists of the zones are still missing and appear
    // once the form is left.
    QVERIFY(!QDir(zsite).entryList({"conc1*.htm"}).size());
    QVERIFY(z.click("sair"));
    QVERIFY(QDir(zsite).entryList({"conc1*.htm"}).size() > 0);
    // The setting outlives the driver and would go on naming its folder. init() sets it again
    // before the next test.
    setPub("tconfig_nxro", QString());
}

void TestRaces::pagesNotWritten_data()
{
    // folder: "" unset, "file" a file where the folder should be, "page" a
    // folder whose provas.htm is a folder. %1 in the reason: the folder.
    QTest::addColumn<QString>("zones");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no folder") << "N" << "" << "A pasta das páginas não está definida.";
    QTest::newRow("not a folder") << "N" << "file" << "A pasta das páginas %1 não existe.";
    QTest::newRow("page not writable") << "N" << "page" << "Não foi possível gravar %1/provas.htm";
    QTest::newRow("zones, no folder") << "S" << "" << "A pasta das páginas não está definida.";
}

void TestRaces::pagesNotWritten()
{
    QFETCH(QString, zones);
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    FormDriver d;
    settings(zones, "G", 2012);
    QString path;
    if (!folder.isEmpty()) {
        path = d.home() + "/site";
        if (folder == "file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            // mkpath() creates the site folder together with a folder named provas.htm. The page
            // then cannot be opened for writing, while the folder test before it passes.
            QVERIFY(QDir().mkpath(path + "/provas.htm"));
        }
        // Only the rows with a folder have a %1 to fill in.
        reason = reason.arg(path);
    }
    setPub("tconfig_nxro", path);
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 5);
    QVERIFY(d.replace("xdata", "12052012"));
    QVERIFY(d.click("guardar"));
    // The race is stored, and the save says that its pages are not.
    const QStringList shown = d.takeMessages();
    QCOMPARE(shown.size(), 1);
    // Only the start is compared: what follows the reason is left open.
    QVERIFY2(shown.first().startsWith("O concurso foi gravado, mas as páginas dos concursos não foram escritas. " + reason),
             qPrintable(shown.first()));
    QCOMPARE(d.scalar("SELECT count(*) FROM concurso WHERE _deleted = 0").toInt(), 1);
    // The race itself was saved, so the form goes back to its key state just as after a complete
    // save.
    QVERIFY(d.isEnabled("xano") && !d.isEnabled("guardar"));
    if (zones == "S") {
        QVERIFY(d.click("sair"));
        // The message on leaving may come only after the click has returned, so the comparison is
        // repeated while events are processed, until it holds or the time runs out.
        QTRY_COMPARE(d.messages().size(), 1);
        QCOMPARE(d.messages().first(), "As listas de concursos das zonas não foram escritas. " + reason);
    }
}

void TestRaces::shot()
{
    // Takes pictures of the form in three states: a race being edited, the group list open, and
    // the zone times with the other kind of coordinates. The checks here only make sure that each
    // state is reached.
    FormDriver d;
    storedRace(d);
    addRow(d, "grupos", {{"codigo", "A"}, {"nome", "Grupo A"}});
    QVERIFY(d.open("concurso"));
    enterKey(d, 2012, 7);
    shoot(d, "concurso");
    QVERIFY(d.click("oficial_nao"));
    QVERIFY(d.click("VIS_grupo"));
    shoot(d, "concurso_grupos");
    d.closeForm();

    FormDriver z;
    settings("S", "C", 2012);
    addRow(z, "tzonas", {{"zona", "G "}, {"nomezona", "Geral"}});
    addRow(z, "tzonas", {{"zona", "N"}, {"nomezona", "Norte"}});
    QVERIFY(z.open("concurso"));
    enterKey(z, 2012, 7);
    QVERIFY(z.selectPage("pageframe1", "Horas de Solta"));
    shoot(z, "concurso_horas");
}

// Supplies main() with a QApplication, which the forms need, and runs the slots of the class.
// Because the class with Q_OBJECT is defined in a source file and not in a header, its moc code
// has to be included after it.
QTEST_MAIN(TestRaces)
#include "tst_races.moc"
