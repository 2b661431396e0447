/*
 * Drives the settings, groups and file-copy forms by control name through FormDriver, then
 * compares what the user sees with the rows left in the database, the public settings in Store and
 * the external copies started. Rows and public settings that a form reads on opening have to be in
 * place before open is called. Messages pile up in the driver until they are taken or cleared, so
 * a check on the whole list depends on what ran before it. The copy tests share CopyFixture, which
 * adds a results folder and a recorder of launches, while copyScripts calls the launcher without
 * that recorder.
 */
#include "test_races2.h"

#include "forms/races/cop_fic.h"
#include "platform/db.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "platform/table.h"
#include "reports/document.h"
#include "support/formdriver.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/mainwindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTest>

using namespace zrm;

namespace {

// Gives the first row of tconfig not marked deleted. With no such row the map is empty, and its
// values then read as blank text or 0.
QVariantMap config(FormDriver &d)
{
    const auto rows = d.rows(QStringLiteral("SELECT * FROM tconfig WHERE _deleted = 0"));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// Reads a setting from the shared Store as text, so numbers are compared as strings, such as "100"
// for tconfig_pm_perc.
QString pubText(const char *name) { return Store::instance().text(QLatin1String(name)); }

// Stores one race. Without a group it is official, with 'S' and a single blank as group; with one
// it gets 'N' and that code. The date stays 2009-05-02 whatever year is passed, so race 5 of 2010
// carries it too. A QVERIFY that fails here leaves this helper only: the failure is recorded, but
// the calling test goes on.
void race(FormDriver &d, int ano, int numero, const QString &grupo = {}, bool deleted = false)
{
    // The five bound values follow the question marks: year, number, official flag, group, deleted
    // flag. The degrees, minutes and seconds are stored as text, keeping the leading zeros and the
    // sign that the copy form displays.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO concurso (ano, numero, nome, data, tipo, oficial, grupo, grau1, min1, seg1,"
                                  " grau2, min2, seg2, meridiana, perpendic, _deleted)"
                                  " VALUES (?, ?, 'Faro', '2009-05-02', 'M', ?, ?, '038', '05', '05.3', '-08', '10',"
                                  " '01.0', 123, 456, ?)"),
                   {ano, numero, grupo.isEmpty() ? QStringLiteral("S") : QStringLiteral("N"),
                    grupo.isEmpty() ? QStringLiteral(" ") : grupo, deleted ? 1 : 0}));
}

} // namespace

// ---- the settings form ----

void TestRaces2::settingsEmptyTable()
{
    FormDriver d;
    // The movement serves two checks: its presence locks the coordinate kind, and its 'S' and
    // three amounts must be reset by saving without a fourth championship. It has to exist before
    // the form opens.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO tmov (ano, numero, tipo4, p_tipo4g, p_tipo4z, p_tipo4t) VALUES (2024, 1, 'S', 5000, 6000, 7000)")));
    // Starts at 'N' so that the change to 'T' made by saving can be seen.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO tconcorr (numero, nome, participa) VALUES (1, 'Ana', 'N')")));
    QVERIFY(d.open(QStringLiteral("configur")));
    QCOMPARE(d.form()->caption(), QStringLiteral("Configuração da Aplicação"));
    // Counted before "guardar" is clicked, so the row comes from opening the form on an empty
    // table, not from saving.
    QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM tconfig")).toInt(), 1);
    QCOMPARE(d.value(QStringLiteral("nometipo5")).toString(), QStringLiteral("3"));
    QCOMPARE(d.value(QStringLiteral("temzonas")).toString(), QStringLiteral("N"));
    // Level "3" in nometipo5 is the club level, which rules out zones: the value is "N" and the
    // "S" choice is locked.
    QVERIFY(!d.isEnabled(QStringLiteral("temzonas_s")));
    QCOMPARE(d.value(QStringLiteral("nometipo4")).toString(), QStringLiteral("1"));
    QCOMPARE(d.value(QStringLiteral("des_sep")).toString(), QStringLiteral("S"));
    QCOMPARE(d.value(QStringLiteral("bor_sep")).toString(), QStringLiteral("S"));
    QCOMPARE(d.value(QStringLiteral("premios")).toString(), QStringLiteral("D"));
    QCOMPARE(d.value(QStringLiteral("coord")).toString(), QStringLiteral("C"));
    QCOMPARE(d.value(QStringLiteral("order")).toString(), QStringLiteral("1"));
    // The name can be entered only while the fourth championship is switched on, and here it
    // starts switched off.
    QVERIFY(!d.isEnabled(QStringLiteral("xnome_tipo4")));
    // A movement exists: the coordinate kind is locked.
    QVERIFY(!d.isEnabled(QStringLiteral("coord_g")));

    QVERIFY(d.click(QStringLiteral("guardar")));
    QCOMPARE(d.messages(), QStringList());
    // Read again from the database, so the checks below cover what was written and not what the
    // controls show.
    const QVariantMap c = config(d);
    QCOMPARE(c.value("des_sep").toString(), QStringLiteral("S"));
    QCOMPARE(c.value("premios").toString(), QStringLiteral("D"));
    QCOMPARE(c.value("nometipo4").toString(), QStringLiteral("1"));
    QCOMPARE(c.value("nometipo5").toString(), QStringLiteral("3"));
    QCOMPARE(c.value("temzonas").toString(), QStringLiteral("N"));
    QCOMPARE(c.value("nometipo7").toString(), QStringLiteral("S"));
    QCOMPARE(c.value("bor_sep").toString(), QStringLiteral("S"));
    QCOMPARE(c.value("tem_tipo4").toString(), QStringLiteral("N"));
    QCOMPARE(c.value("nome_tipo4").toString().trimmed(), QString());
    QCOMPARE(c.value("nometipo6").toString(), QStringLiteral("N"));
    QCOMPARE(c.value("coord").toString(), QStringLiteral("C"));
    QCOMPARE(c.value("sexo").toString(), QStringLiteral("N"));
    QCOMPARE(c.value("zeropontos").toString(), QStringLiteral("N"));
    QCOMPARE(c.value("order").toInt(), 1);
    QCOMPARE(c.value("pm_perc").toInt(), 0);
    QCOMPARE(c.value("anoepoca").toInt(), 0);
    const auto mov = d.rows(QStringLiteral("SELECT tipo4, p_tipo4g, p_tipo4z, p_tipo4t FROM tmov"));
    QCOMPARE(mov.first().value("tipo4").toString(), QStringLiteral("N"));
    // The three amounts summed to 18000 before the save (5000 + 6000 + 7000) and must now sum to
    // 0.
    QCOMPARE(mov.first().value("p_tipo4g").toInt() + mov.first().value("p_tipo4z").toInt() + mov.first().value("p_tipo4t").toInt(), 0);
    QCOMPARE(d.scalar(QStringLiteral("SELECT participa FROM tconcorr")).toString(), QStringLiteral("T"));
    // The public settings, one character where the setting is a first letter.
    QCOMPARE(pubText("tconfig_temzonas"), QStringLiteral("N"));
    // Public names do not always match the columns: tconfig_col_ass carries nometipo5, here "3",
    // and tconfig_inter carries nometipo4, here "1". The copy form reads the first of them to tell
    // a club.
    QCOMPARE(pubText("tconfig_col_ass"), QStringLiteral("3"));
    QCOMPARE(pubText("tconfig_inter"), QStringLiteral("1"));
    QCOMPARE(pubText("tconfig_td_tipo5"), QStringLiteral("S"));
    QCOMPARE(pubText("tconfig_tem_tipo4"), QStringLiteral("N"));
    QCOMPARE(pubText("tconfig_e_virtual"), QStringLiteral("N"));
    QCOMPARE(pubText("tconfig_coord"), QStringLiteral("C"));
    QCOMPARE(pubText("tconfig_nome_tipo4"), QString());
    QCOMPARE(pubText("tconfig_order"), QStringLiteral("1"));
    QCOMPARE(d.focused(), QStringLiteral("xq_tipo3"));
}

void TestRaces2::settingsChecks()
{
    FormDriver d;
    QVERIFY(d.open(QStringLiteral("configur")));
    QVERIFY(d.isEnabled(QStringLiteral("coord_g")));        // no movement: the kind may change
    // Switching the fourth championship on unlocks its name and also makes that name compulsory,
    // which the next save relies on.
    QVERIFY(d.click(QStringLiteral("tem_tipo4_s")));
    QVERIFY(d.isEnabled(QStringLiteral("xnome_tipo4")));
    // One above the highest percentage accepted; 100 itself passes further down.
    QVERIFY(d.replace(QStringLiteral("xpm_perc"), QStringLiteral("101")));
    QVERIFY(d.click(QStringLiteral("guardar")));
    // One save reports both errors, in this order, and the focus ends on the field of the last
    // one. Taking the messages empties the list, so the next check sees only what the next save
    // adds.
    QCOMPARE(d.takeMessages(), (QStringList{QStringLiteral("Tem de indicar o nome do 4º campeonato."),
                                            QStringLiteral("Introduza uma percentagem correcta.")}));
    QCOMPARE(d.focused(), QStringLiteral("xpm_perc"));
    // A refused save writes nothing: the stored percentage is still 0, not 101.
    QCOMPARE(config(d).value("pm_perc").toInt(), 0);

    // With the percentage at its upper limit only the missing name is left to report, and the
    // focus moves to that field instead.
    QVERIFY(d.replace(QStringLiteral("xpm_perc"), QStringLiteral("100")));
    QVERIFY(d.click(QStringLiteral("guardar")));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Tem de indicar o nome do 4º campeonato.")});
    QCOMPARE(d.focused(), QStringLiteral("xnome_tipo4"));

    QVERIFY(d.type(QStringLiteral("xnome_tipo4"), QStringLiteral("Taça")));
    QVERIFY(d.replace(QStringLiteral("xq_tipo4"), QStringLiteral("12")));
    // Possible here because this test stores no movement; with one, as in settingsEmptyTable, this
    // choice is locked.
    QVERIFY(d.click(QStringLiteral("coord_g")));
    QVERIFY(d.click(QStringLiteral("guardar")));
    QCOMPARE(d.messages(), QStringList());
    QVariantMap c = config(d);
    QCOMPARE(c.value("pm_perc").toInt(), 100);
    QCOMPARE(c.value("tem_tipo4").toString(), QStringLiteral("S"));
    QCOMPARE(c.value("nome_tipo4").toString().trimmed(), QStringLiteral("Taça"));
    QCOMPARE(c.value("q_tipo4").toInt(), 12);
    QCOMPARE(c.value("coord").toString(), QStringLiteral("G"));
    // Saving must refresh the public settings as well as the row, since other forms read them from
    // Store.
    QCOMPARE(pubText("tconfig_nome_tipo4"), QStringLiteral("Taça"));
    QCOMPARE(pubText("tconfig_pm_perc"), QStringLiteral("100"));
    QCOMPARE(pubText("tconfig_coord"), QStringLiteral("G"));

    // Switched off: name and count stored blank and 0.
    QVERIFY(d.click(QStringLiteral("tem_tipo4_n")));
    QVERIFY(!d.isEnabled(QStringLiteral("xq_tipo4")));
    QVERIFY(d.click(QStringLiteral("guardar")));
    c = config(d);
    QCOMPARE(c.value("nome_tipo4").toString().trimmed(), QString());
    QCOMPARE(c.value("q_tipo4").toInt(), 0);
}

void TestRaces2::settingsClubLevelAndReload()
{
    FormDriver d;
    // The row contradicts itself on purpose: club level '3' together with zones 'S'. Opening must
    // show "N" all the same. The column named order is quoted because it is an SQL keyword.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO tconfig (nometipo5, temzonas, anoepoca, associacao, q_tipo3, nometipo4, \"order\")"
                                  " VALUES ('3', 'S', 2024, 7, 5, '4', 3)")));
    QVERIFY(d.open(QStringLiteral("configur")));
    QCOMPARE(d.value(QStringLiteral("temzonas")).toString(), QStringLiteral("N"));
    QVERIFY(!d.isEnabled(QStringLiteral("temzonas_s")));
    QCOMPARE(d.value(QStringLiteral("nometipo4")).toString(), QStringLiteral("4"));
    QCOMPARE(d.value(QStringLiteral("order")).toString(), QStringLiteral("3"));
    QCOMPARE(d.value(QStringLiteral("xq_tipo3")).toInt(), 5);
    // Another entity lets zones be chosen; the club level forces "Não" again.
    QVERIFY(d.click(QStringLiteral("nometipo5_1")));
    QVERIFY(d.isEnabled(QStringLiteral("temzonas_s")));
    QVERIFY(d.click(QStringLiteral("temzonas_s")));
    QVERIFY(d.click(QStringLiteral("nometipo5_3")));
    QCOMPARE(d.value(QStringLiteral("temzonas")).toString(), QStringLiteral("N"));
    // Unsaved edits are dropped when the first field gets the focus again.
    QVERIFY(d.replace(QStringLiteral("xq_tipo7"), QStringLiteral("44")));
    QVERIFY(d.click(QStringLiteral("nometipo5_2")));
    // Entering xq_tipo3 reloads the stored row: 44 falls back to 0 and level 2 back to 3. A test
    // that edits other fields must therefore not pass through this one before saving.
    QVERIFY(d.focus(QStringLiteral("xq_tipo3")));
    QCOMPARE(d.value(QStringLiteral("xq_tipo7")).toInt(), 0);
    QCOMPARE(d.value(QStringLiteral("nometipo5")).toString(), QStringLiteral("3"));
    QVERIFY(d.replace(QStringLiteral("xq_tipo7"), QStringLiteral("44")));
    // The button gives the same reload as the focus did, so the save that follows writes the
    // stored values, not 44.
    QVERIFY(d.click(QStringLiteral("desfazer")));
    QCOMPARE(d.value(QStringLiteral("xq_tipo7")).toInt(), 0);
    QVERIFY(d.click(QStringLiteral("guardar")));
    const QVariantMap c = config(d);
    // The save replaces the contradictory 'S' of the seeded row with "N", while the season year
    // and the association number come through unchanged.
    QCOMPARE(c.value("temzonas").toString(), QStringLiteral("N"));
    QCOMPARE(c.value("anoepoca").toInt(), 2024);
    QCOMPARE(c.value("associacao").toInt(), 7);
    QCOMPARE(pubText("tconfig_inter"), QStringLiteral("4"));
}

// ---- groups ----

void TestRaces2::groupsSaveAndChecks()
{
    FormDriver d;
    QVERIFY(d.open(QStringLiteral("grupos")));
    QCOMPARE(d.form()->caption(), QStringLiteral("Manutenção de Grupos para Concursos não Oficiais"));
    QCOMPARE(d.text(QStringLiteral("xcodigo")), QString());
    // A blank key is refused on entering the name.
    QVERIFY(d.click(QStringLiteral("xnome")));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Preencha o código de Grupo.")});
    QCOMPARE(d.focused(), QStringLiteral("xcodigo"));

    // Typed in lower case; the form stores codes in upper case, as the query further down shows
    // for "a".
    QVERIFY(d.type(QStringLiteral("xcodigo"), QStringLiteral("b")));
    QVERIFY(d.tab());
    QCOMPARE(d.text(QStringLiteral("estado")), QStringLiteral("Novo"));
    QVERIFY(d.focus(QStringLiteral("xnome")));
    QVERIFY(d.isEnabled(QStringLiteral("guardar")));
    QVERIFY(d.click(QStringLiteral("guardar")));             // blank designation accepted
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(d.focused(), QStringLiteral("xcodigo"));
    // After a save the form goes back to waiting for a key, so saving is locked until another code
    // has been entered.
    QVERIFY(!d.isEnabled(QStringLiteral("guardar")));

    QVERIFY(d.replace(QStringLiteral("xcodigo"), QStringLiteral("a")));
    QVERIFY(d.tab());
    QVERIFY(d.type(QStringLiteral("xnome"), QStringLiteral("Taça Primavera")));
    QVERIFY(d.click(QStringLiteral("guardar")));
    // Sorted by code, so A comes first although B was saved before it.
    auto rows = d.rows(QStringLiteral("SELECT codigo, nome FROM grupos WHERE _deleted = 0 ORDER BY codigo"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value("codigo").toString(), QStringLiteral("A"));
    QCOMPARE(rows.at(0).value("nome").toString().trimmed(), QStringLiteral("Taça Primavera"));
    QCOMPARE(rows.at(1).value("nome").toString().trimmed(), QString());

    // A stored code in lower case finds its row.
    QVERIFY(d.replace(QStringLiteral("xcodigo"), QStringLiteral("a")));
    QVERIFY(d.tab());
    QCOMPARE(d.text(QStringLiteral("estado")), QStringLiteral("Alteração"));
    QCOMPARE(d.text(QStringLiteral("xnome")).trimmed(), QStringLiteral("Taça Primavera"));

    // "Desfazer" after a new key brings back the first group's code.
    QVERIFY(d.focus(QStringLiteral("xnome")));
    QVERIFY(d.click(QStringLiteral("reverter")));
    QVERIFY(d.replace(QStringLiteral("xcodigo"), QStringLiteral("z")));
    QVERIFY(d.tab());
    QVERIFY(d.type(QStringLiteral("xnome"), QStringLiteral("X")));
    QVERIFY(d.click(QStringLiteral("reverter")));
    // "z" was typed but not saved, so the key returns to A and the table still holds two rows.
    QCOMPARE(d.text(QStringLiteral("xcodigo")), QStringLiteral("A"));
    QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM grupos")).toInt(), 2);
}

void TestRaces2::groupsDeleteGuardAndPrint()
{
    FormDriver d;
    // C is stored before A, so stored order and code order differ. The form opens on A, the first
    // by code.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO grupos (codigo, nome) VALUES ('C', 'Fundo'), ('A', 'Velocidade')")));
    QVERIFY(d.exec(QStringLiteral("INSERT INTO socio (nome) VALUES ('Clube Columbófilo')")));
    // A is named by a live race and C only by a deleted one, which gives one group that must be
    // kept and one that may go.
    race(d, 2024, 1, QStringLiteral("A"));
    race(d, 2024, 2, QStringLiteral("C"), /*deleted=*/true);
    QVERIFY(d.open(QStringLiteral("grupos")));
    QCOMPARE(d.text(QStringLiteral("xcodigo")), QStringLiteral("A"));

    QVERIFY(d.click(QStringLiteral("imprimir")));
    QCOMPARE(d.reports().count(), 1);
    QCOMPARE(d.reports().last().templateName, QStringLiteral("lgrupos"));
    QCOMPARE(d.reports().last().rows.size(), 2);
    // The heading comes from the socio row inserted above, not from the groups.
    QCOMPARE(d.reports().last().param("nome_socio").toString().trimmed(), QStringLiteral("Clube Columbófilo"));
    QVERIFY(d.reports().last().error.isEmpty());
    QVERIFY(d.reports().last().document);
    // Looks at the texts laid out on the first page, so it covers the finished document as well as
    // the rows and parameters handed to the report.
    const QStringList texts = d.reports().last().document->pages.at(0).texts();
    QVERIFY(texts.contains(QStringLiteral("Velocidade")));
    QVERIFY(texts.contains(QStringLiteral("Clube Columbófilo")));

    // Named by a race: refused.
    d.answer(true);
    // The answer is set before the click because the question comes up while the click is being
    // handled. The reference to a race is reported only after the user has said yes, hence two
    // messages in this order.
    QVERIFY(d.click(QStringLiteral("anular")));
    QCOMPARE(d.takeMessages(), (QStringList{QStringLiteral("Deseja anular grupo ?"),
                                            QStringLiteral("Este grupo não pode ser anulado porque está referenciado no Concursos.")}));
    QCOMPARE(d.boxes().isEmpty(), true);
    QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM grupos WHERE _deleted = 0")).toInt(), 2);
    // "No" deletes nothing.
    QVERIFY(d.replace(QStringLiteral("xcodigo"), QStringLiteral("c")));
    QVERIFY(d.tab());
    // C could be deleted, since its race is marked deleted, so the count staying at 2 is due to
    // the answer alone.
    d.answer(false);
    QVERIFY(d.click(QStringLiteral("anular")));
    QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM grupos WHERE _deleted = 0")).toInt(), 2);
    // Named only by a deleted race: deleted; the key shows the first group left in stored order.
    d.clearMessages();
    d.answer(true);
    QVERIFY(d.click(QStringLiteral("anular")));
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Deseja anular grupo ?")});
    // Counts the rows with _deleted = 0, so a group that is merely marked as deleted is taken as
    // gone.
    QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM grupos WHERE _deleted = 0")).toInt(), 1);
    QCOMPARE(d.text(QStringLiteral("xcodigo")), QStringLiteral("A"));

    // The only group left goes once its race is gone: the key is left blank.
    QVERIFY(d.exec(QStringLiteral("UPDATE concurso SET _deleted = 1")));
    d.clearMessages();
    d.answer(true);
    QVERIFY(d.click(QStringLiteral("anular")));
    QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM grupos WHERE _deleted = 0")).toInt(), 0);
    QCOMPARE(d.text(QStringLiteral("xcodigo")), QString());
    QCOMPARE(d.focused(), QStringLiteral("xcodigo"));
}

// Rows for groupKeys, which Qt Test runs once for each. The stored column doubles as the expected
// outcome: blank means that the code is refused.
void TestRaces2::groupKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");     // "" when refused
    QTest::newRow("letter") << "q" << "Q";
    QTest::newRow("digit") << "7" << "7";
    QTest::newRow("hyphen") << "-" << "";
    QTest::newRow("dot") << "." << "";
    // A letter in Unicode, but outside A to Z, so a general test for letters would wrongly let it
    // through.
    QTest::newRow("accented") << "é" << "";
    QTest::newRow("slash") << "/" << "";
}

void TestRaces2::groupKeys()
{
    // The code names the group's pages: a letter or a digit only.
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    FormDriver d;
    QVERIFY(d.open(QStringLiteral("grupos")));
    QVERIFY(d.type(QStringLiteral("xcodigo"), typed));
    QVERIFY(d.tab());
    // Refusal happens on leaving the key field: the message appears, the focus returns to the key,
    // and the click on the locked button reports false.
    if (stored.isEmpty()) {
        QCOMPARE(d.takeMessages(),
                 QStringList{QStringLiteral("O código de Grupo só pode ser uma letra (A a Z) ou um algarismo.")});
        QCOMPARE(d.focused(), QStringLiteral("xcodigo"));
        QVERIFY(!d.click(QStringLiteral("guardar")));        // never unlocked
    } else {
        QVERIFY(d.type(QStringLiteral("xnome"), QStringLiteral("Grupo")));
        QVERIFY(d.click(QStringLiteral("guardar")));
        QCOMPARE(d.messages(), QStringList());
    }
    // Over an empty table group_concat gives NULL, which reads as blank text and so matches the
    // refused rows. For an accepted code the single row gives just that code, such as "Q".
    QCOMPARE(d.scalar(QStringLiteral("SELECT group_concat(codigo) FROM grupos")).toString(), stored);
}

// ---- copy of classification files ----

namespace {

// The members are built in the order declared, so the driver, and with it the home folder, is
// ready when the constructor works out the results folder. Tests read the recorded launches from
// rec and set the exit code there.
struct CopyFixture {
    FormDriver d;
    QString results;
    launcher::Recorder rec;
    CopyFixture()
    {
        results = QDir(d.home()).filePath(QStringLiteral("nxr"));
        QDir().mkpath(results);
        // Written straight to Store in place of a pass through the settings form. Entity "1" is
        // not a club, so the club folder is not needed. A test that wants other values must set
        // them after building the fixture and before opening the form.
        setPub(QStringLiteral("tconfig_col_ass"), QStringLiteral("1"));
        setPub(QStringLiteral("tconfig_nxro"), results);
        setPub(QStringLiteral("tconfig_temzonas"), QStringLiteral("N"));
        setPub(QStringLiteral("tconfig_coord"), QStringLiteral("G"));
    }
    // Takes a bare file name and looks in the results folder, which is the source of the copy, not
    // its destination.
    bool has(const QString &n) const { return QFile::exists(QDir(results).filePath(n)); }
};

} // namespace

void TestRaces2::copyNoRaces()
{
    FormDriver d;
    QVERIFY(d.open(QStringLiteral("cop_fic")));
    // Retried because the message and the closing may come only after events have been processed.
    // The form counts as closed both when it is gone and when it is still on its way out.
    QTRY_COMPARE(d.messages(), QStringList{QStringLiteral("Ainda não existem concursos registados na aplicação.")});
    QTRY_VERIFY(d.form() == nullptr || d.form()->isClosing());
}

void TestRaces2::copyFloppyOneRace()
{
    // The last digit of the year is followed by the race number in three digits: 2009 and 7 give
    // 9007, 2010 and 5 give 0005. The pages of a race begin with this code, as in 900721.htm.
    QCOMPARE(cop_fic::raceCode(2009, 7), QStringLiteral("9007"));
    QCOMPARE(cop_fic::raceCode(2010, 5), QStringLiteral("0005"));
    CopyFixture f;
    FormDriver &d = f.d;
    race(d, 2009, 7);
    QVERIFY(d.exec(QStringLiteral("INSERT INTO grupos (codigo, nome) VALUES ('B', 'Fundo')")));
    {
        // A page with real content, put there before the copy to show that creating placeholders
        // does not overwrite it. The inner block closes the file, so the bytes are on disk before
        // the form runs.
        QFile page(QDir(f.results).filePath(QStringLiteral("900721.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("RESULTS");
    }
    QVERIFY(d.open(QStringLiteral("cop_fic")));
    QCOMPARE(d.form()->caption(), QStringLiteral("Cópia de ficheiros de Classificações Gerais"));
    QCOMPARE(d.focused(), QStringLiteral("uma"));
    // The label follows tconfig_coord, which the fixture sets to "G".
    QCOMPARE(d.text(QStringLiteral("lcoord1")), QStringLiteral("Latitude :"));
    QVERIFY(!d.isEnabled(QStringLiteral("xlocal")));
    QCOMPARE(d.value(QStringLiteral("ficheiros")).toString(), QStringLiteral("T"));

    // The picker fills the race and its displays.
    QVERIFY(d.click(QStringLiteral("vis_con")));
    // The list holds the single race inserted above, so row 0 must fill in 2009 and 7.
    QVERIFY(d.doubleClickRow(QStringLiteral("C_LIST"), 0));
    QCOMPARE(d.value(QStringLiteral("xano")).toInt(), 2009);
    QCOMPARE(d.value(QStringLiteral("xnumero")).toInt(), 7);
    // The stored values are turned into display text: 'M' becomes the full name, the date goes day
    // first, and the coordinate parts are joined with hyphens. The hyphen that opens the second
    // coordinate is the sign of its degrees, '-08'.
    QCOMPARE(d.text(QStringLiteral("xtipo")), QStringLiteral("MEIO-FUNDO"));
    QCOMPARE(d.text(QStringLiteral("xdata")), QStringLiteral("02/05/2009"));
    QCOMPARE(d.text(QStringLiteral("xcoord1")), QStringLiteral("038-05-05.3"));
    QCOMPARE(d.text(QStringLiteral("xcoord2")), QStringLiteral("-08-10-01.0"));
    QCOMPARE(d.focused(), QStringLiteral("xano"));

    // A race that is not stored.
    QVERIFY(d.replace(QStringLiteral("xano"), QStringLiteral("2009")));
    QVERIFY(d.replace(QStringLiteral("xnumero"), QStringLiteral("8")));
    QVERIFY(d.click(QStringLiteral("confirmar")));
    // An unknown race empties the year and takes the focus back to it, so the year has to be
    // entered again before the next try.
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Este concurso não existe.")});
    QCOMPARE(d.value(QStringLiteral("xano")).toInt(), 0);
    QCOMPARE(d.focused(), QStringLiteral("xano"));
    QVERIFY(f.rec.launches.isEmpty());

    QVERIFY(d.replace(QStringLiteral("xano"), QStringLiteral("2009")));
    QVERIFY(d.replace(QStringLiteral("xnumero"), QStringLiteral("7")));
    // This choice of files selects the script cop_ficp; "totais" leads to copfict in the folder
    // test.
    QVERIFY(d.click(QStringLiteral("prova")));
    QVERIFY(d.click(QStringLiteral("confirmar")));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Procedimento Terminado")});
    QCOMPARE(d.boxes().isEmpty(), true);
    QCOMPARE(f.rec.launches.size(), 1);
    QCOMPARE(f.rec.launches.at(0).baseName, QStringLiteral("cop_ficp"));
    // The arguments are the race code, the source folder and the destination. The destination must
    // end in a slash, as it does in every call made in copyScripts.
    QCOMPARE(f.rec.launches.at(0).arguments.size(), 3);
    QCOMPARE(f.rec.launches.at(0).arguments.at(0), QStringLiteral("9007"));
    QCOMPARE(f.rec.launches.at(0).arguments.at(1), f.results);
    QVERIFY(f.rec.launches.at(0).arguments.at(2).endsWith(QLatin1Char('/')));
    // Waited for: its outcome is what the message tells.
    QVERIFY(!f.rec.launches.at(0).detached);
    // Displays cleared except the name; focus to the year.
    QCOMPARE(d.text(QStringLiteral("xtipo")), QString());
    QCOMPARE(d.text(QStringLiteral("xnome")).trimmed(), QStringLiteral("Faro"));
    QCOMPARE(d.focused(), QStringLiteral("xano"));
    // Placeholders and nota.bmp; the page with results is kept.
    QVERIFY(f.has(QStringLiteral("nota.bmp")));
    // The names cover the race's own pages, which start with 9007, and the general ones. QVERIFY2
    // prints the name of the page that is missing.
    for (const char *p : {"900722.htm", "900726.htm", "prova31g.htm", "prova36w.htm", "provocb.htm", "provo5b.htm"})
        QVERIFY2(f.has(QLatin1String(p)), p);
    QFile kept(QDir(f.results).filePath(QStringLiteral("900721.htm")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("RESULTS"));
    // A floppy copy remembers nothing.
    QVERIFY(!QFile::exists(paths::map(QStringLiteral("data\\expmem.mem"))));
}

void TestRaces2::copyFolderChecksAndMemory()
{
    CopyFixture f;
    FormDriver &d = f.d;
    race(d, 2010, 5);
    QVERIFY(d.open(QStringLiteral("cop_fic")));
    // Choosing another destination unlocks the location, which is then compulsory.
    QVERIFY(d.click(QStringLiteral("outra")));
    QVERIFY(d.isEnabled(QStringLiteral("xlocal")));
    QVERIFY(d.replace(QStringLiteral("xano"), QStringLiteral("2010")));
    QVERIFY(d.replace(QStringLiteral("xnumero"), QStringLiteral("5")));
    QVERIFY(d.click(QStringLiteral("confirmar")));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Tem de indicar a localização.")});
    QCOMPARE(d.focused(), QStringLiteral("xlocal"));

    QVERIFY(d.type(QStringLiteral("xlocal"), QStringLiteral("c:\\destino")));
    QCOMPARE(d.text(QStringLiteral("xlocal")), QStringLiteral("C:\\DESTINO"));
    QVERIFY(d.click(QStringLiteral("confirmar")));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("A localização indicada não existe.")});
    // The public name already holds the typed folder although the copy was refused. The memory
    // file must not be written yet, as checked below.
    QCOMPARE(pubText("__local_pasta"), QStringLiteral("C:\\DESTINO"));
    QVERIFY(f.rec.launches.isEmpty());
    QVERIFY(!QFile::exists(paths::map(QStringLiteral("data\\expmem.mem"))));

    // Drive C: is mapped to an ordinary folder. The directory is made in lower case while the
    // field holds "C:\DESTINO", so the form has to find it without regard to case and pass on the
    // name as it is on disk.
    const QString dest = QDir(paths::driveFolder(QLatin1Char('C'))).filePath(QStringLiteral("destino"));
    QVERIFY(QDir().mkpath(dest));
    QVERIFY(d.click(QStringLiteral("totais")));
    QVERIFY(d.click(QStringLiteral("confirmar")));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Procedimento Terminado")});
    QCOMPARE(f.rec.launches.size(), 1);
    QCOMPARE(f.rec.launches.at(0).baseName, QStringLiteral("copfict"));
    // The expected path is the real one behind the drive letter, cleaned and ended with a slash,
    // not the text from the field.
    QCOMPARE(f.rec.launches.at(0).arguments,
             (QStringList{QStringLiteral("0005"), f.results, QDir::cleanPath(dest) + QLatin1Char('/')}));
    QCOMPARE(pubText("__expcfic"), QStringLiteral("C:\\DESTINO"));
    d.closeForm();

    // Offered again the next time, from data\expmem.mem.
    Store::instance().remove(QStringLiteral("__expcfic"));
    QVERIFY(d.open(QStringLiteral("cop_fic")));
    QCOMPARE(d.text(QStringLiteral("xlocal")), QStringLiteral("C:\\DESTINO"));
    // The remembered folder is shown but locked, because the form opens with the other destination
    // unselected.
    QVERIFY(!d.isEnabled(QStringLiteral("xlocal")));
}

void TestRaces2::copyStartsAfreshOnActivation()
{
    CopyFixture f;
    FormDriver &d = f.d;
    race(d, 2009, 7);
    QVERIFY(d.open(QStringLiteral("cop_fic")));
    // Kept because another form is opened next and the checks at the end must look at this one.
    Form *copy = d.form();
    QVERIFY(d.click(QStringLiteral("outra")));
    QVERIFY(d.replace(QStringLiteral("xano"), QStringLiteral("2009")));
    Form *other = d.mainWindow()->openForm(QStringLiteral("grupos"));
    QVERIFY(other);
    d.settle();
    // Going back to the first window is what triggers the reset: the year returns to 0 and the
    // destination to "D", undoing both changes made above.
    copy->subWindow()->setFocus();
    d.mainWindow()->findChild<QMdiArea *>()->setActiveSubWindow(copy->subWindow());
    d.settle();
    QTRY_COMPARE(copy->findChild<NumberEdit *>(QStringLiteral("xano"))->value(), 0);
    QCOMPARE(copy->findChild<OptionGroup *>(QStringLiteral("destino"))->value().toString(), QStringLiteral("D"));
}

void TestRaces2::copyAllRacesAndZones()
{
    CopyFixture f;
    FormDriver &d = f.d;
    // Overrides the fixture's "N", and must come before the form opens.
    setPub(QStringLiteral("tconfig_temzonas"), QStringLiteral("S"));
    race(d, 2010, 5);
    QVERIFY(d.open(QStringLiteral("cop_fic")));
    QVERIFY(d.click(QStringLiteral("todas")));
    // With all races chosen, neither a year nor the kind of files can be picked.
    QVERIFY(!d.isEnabled(QStringLiteral("xano")));
    QVERIFY(!d.isEnabled(QStringLiteral("totais")));
    QVERIFY(d.click(QStringLiteral("confirmar")));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Procedimento Terminado")});
    QCOMPARE(f.rec.launches.size(), 1);
    QCOMPARE(f.rec.launches.at(0).baseName, QStringLiteral("cot_fict"));
    // Two arguments, the source and the destination: with all races there is no race code to pass.
    QCOMPARE(f.rec.launches.at(0).arguments.size(), 2);
    QCOMPARE(f.rec.launches.at(0).arguments.at(0), f.results);
    // With zones only nota.bmp is ensured.
    QCOMPARE(QDir(f.results).entryList(QDir::Files), QStringList{QStringLiteral("nota.bmp")});
}

void TestRaces2::copyRefusedOrFailed_data()
{
    // entity "1" or "3" (club level); nxro/nxrco: "ok" the fixture's folder,
    // "" unset, "gone" a folder that is not there; exit code of the script.
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("nxro");
    QTest::addColumn<QString>("nxrco");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("started");
    // The marker is filled here with the name of the missing setting. The "gone" row keeps its own
    // marker, since that path is known only once the test has a home folder.
    const QString unset = QStringLiteral("A pasta das classificações não está definida (%1, na secção [racing] do zrm.ini).");
    QTest::newRow("copy failed") << "1" << "ok" << "" << 1 << "Os ficheiros de classificações não foram copiados." << true;
    // The club folder is set here, yet the copy is refused: it does not stand in for the results
    // folder. A club needs both, as the last two rows show.
    QTest::newRow("no results folder") << "1" << "" << "ok" << 0 << unset.arg("results_folder") << false;
    QTest::newRow("results folder gone") << "1" << "gone" << "" << 0 << "A pasta das classificações %1 não existe." << false;
    QTest::newRow("club: no club folder") << "3" << "ok" << "" << 0 << unset.arg("club_results_folder") << false;
    QTest::newRow("club: both folders") << "3" << "ok" << "ok" << 0 << "Procedimento Terminado" << true;
}

void TestRaces2::copyRefusedOrFailed()
{
    QFETCH(QString, entity);
    QFETCH(QString, nxro);
    QFETCH(QString, nxrco);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, started);
    CopyFixture f;
    FormDriver &d = f.d;
    // A path inside the home folder that is not created, so it is set but missing.
    const QString gone = QDir(d.home()).filePath(QStringLiteral("nao_existe"));
    auto folder = [&](const QString &kind) { return kind == "ok" ? f.results : kind == "gone" ? gone : QString(); };
    // These replace the fixture's settings before the form opens. An unset folder is stored as
    // blank text.
    setPub(QStringLiteral("tconfig_col_ass"), entity);
    setPub(QStringLiteral("tconfig_nxro"), folder(nxro));
    setPub(QStringLiteral("tconfig_nxrco"), folder(nxrco));
    // Makes the recorded launch report this result. With 1 the copy counts as started but failed,
    // and the message must say so.
    f.rec.exitCode = exitCode;
    race(d, 2009, 7);
    QVERIFY(d.open(QStringLiteral("cop_fic")));
    QVERIFY(d.replace(QStringLiteral("xano"), QStringLiteral("2009")));
    QVERIFY(d.replace(QStringLiteral("xnumero"), QStringLiteral("7")));
    QVERIFY(d.click(QStringLiteral("confirmar")));
    QCOMPARE(d.takeMessages(), QStringList{message.contains("%1") ? message.arg(gone) : message});
    // A script that fails was still launched, so "copy failed" expects one launch and the refused
    // rows expect none.
    QCOMPARE(f.rec.launches.size(), started ? 1 : 0);
    // Refused before anything: no page made.
    QCOMPARE(f.has(QStringLiteral("nota.bmp")), started);
    QCOMPARE(d.focused(), QStringLiteral("xano"));
}

void TestRaces2::copyScripts()
{
    // No CopyFixture and so no recorder here: launcher::run is called directly and the files that
    // reach the destination are examined.
    FormDriver d;
    const QString src = QDir(d.home()).filePath(QStringLiteral("nxr"));
    const QString dst = QDir(d.home()).filePath(QStringLiteral("dest"));
    QVERIFY(QDir().mkpath(src) && QDir().mkpath(dst));
    // Pages of two races, 1005 and 2005, along with the shared pages, the picture and a text file
    // that no script may copy.
    for (const char *n : {"100521.htm", "100526G.htm", "200521.htm", "provas.htm", "conc1.htm", "prova31g.htm",
                          "provoca.htm", "nota.bmp", "outro.txt"}) {
        QFile f(QDir(src).filePath(QLatin1String(n)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(n);
    }
    struct Case { const char *script; QStringList args; QStringList expected; };
    // The first script copies the pages of race 1005, the second the totals, the third both sets.
    // The last takes no race code and therefore also brings 200521.htm. The lists are in name
    // order, to match the listing they are compared with.
    const QList<Case> cases = {
        {"copficp", {QStringLiteral("1005")}, {"100521.htm", "100526G.htm", "conc1.htm", "nota.bmp", "provas.htm"}},
        {"copfict", {QStringLiteral("1005")}, {"nota.bmp", "prova31g.htm", "provas.htm", "provoca.htm"}},
        {"cop_ficc", {QStringLiteral("1005")}, {"100521.htm", "100526G.htm", "conc1.htm", "nota.bmp", "prova31g.htm", "provas.htm", "provoca.htm"}},
        {"cotfict", {}, {"100521.htm", "100526G.htm", "200521.htm", "conc1.htm", "nota.bmp", "prova31g.htm", "provas.htm", "provoca.htm"}},
    };
    for (const Case &c : cases) {
        // The destination is shared by the cases and must be emptied, or files from the previous
        // script would show up in the next comparison.
        for (const QString &f : QDir(dst).entryList(QDir::Files))
            QFile::remove(QDir(dst).filePath(f));
        QString error;
        // The script's own arguments come first, then source and destination, so the script
        // without a race code simply starts with the source.
        const int rc = launcher::run(QLatin1String(c.script), c.args + QStringList{src, dst + QLatin1Char('/')}, &error, 10000);
        QVERIFY2(rc == 0, qPrintable(QLatin1String(c.script) + QLatin1Char(' ') + error));
        QStringList got = QDir(dst).entryList(QDir::Files, QDir::Name);
        QCOMPARE(got, c.expected);
    }
    // A bad race code copies nothing.
    QString error;
    // As long as 1005 but with a semicolon among the digits: the script must end with a result
    // other than 0.
    QVERIFY(launcher::run(QStringLiteral("cop_ficc"), {QStringLiteral("1;05"), src, dst + QLatin1Char('/')}, &error, 10000) != 0);
}

void TestRaces2::screenshots()
{
    // The output folder comes from a macro that must be defined as a string literal when this is
    // compiled.
    const QString out = QDir(QStringLiteral(ZRM_RACES2_SHOTS)).absolutePath();
    QDir().mkpath(out);
    for (const char *name : {"configur", "grupos", "cop_fic"}) {
        // A new fixture for each form keeps their data apart. The race is needed by cop_fic, which
        // closes itself when none is stored.
        CopyFixture f;
        race(f.d, 2009, 7);
        QVERIFY(f.d.open(QLatin1String(name)));
        const QPixmap shot = f.d.form()->window()->grab();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QDir(out).filePath(QLatin1String(name) + QStringLiteral(".png"))));
        f.d.closeForm();
    }
}
