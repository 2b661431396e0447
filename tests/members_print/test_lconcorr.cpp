// lconcorr: the member list, as a report or a spreadsheet.
#include "members_print_test.h"

#include "platform/catalog.h"
#include "platform/decimal.h"
#include "platform/paths.h"
#include "ui/fields.h"
#include "forms/members/lconcorr.h"
#include "forms/members/listing_rows.h"
#include "forms/members/print_common.h"
#include "platform/db.h"
#include "ui/form.h"

#include <QDir>
#include <QFile>
#include <QTest>

#ifdef ZRM_HAVE_FREEXL
#include <freexl.h>
#endif

using zrm::reports::RecordingService;
using zrm::reports::ServiceScope;

namespace {
// These texts are compared whole with what the form shows, so a change of one letter, accent or
// full stop in the form's messages has to be made here too.
const QString kClubBelow = QStringLiteral("O código da segunda colectividade tem de ser superior á primeira.");
const QString kClubEmpty = QStringLiteral("Tem de preencher o segundo código de colectividade.");
const QString kCategBelow = QStringLiteral("O código da segunda categoria tem de ser superior á primeira.");
const QString kCategEmpty = QStringLiteral("Tem de preencher o segundo código de categoria.");
const QString kNoFile = QStringLiteral("Tem de indicar o nome de ficheiro.");

// Clubs 1/ABC, 1/XYZ, 12/DEF (and a deleted 13/QQQ); categories 1 (of the fresh data), 2, 5.
void fixture(FormDriver &d, const QString &imp_i = "S")
{
    // Clubs and categories go in out of key order, so the default ranges that checkDefaults()
    // expects must come from the keys and not from the order of writing.
    addClub(d, "Clube Columbófilo da Vila", "/fotos/logo.bmp", imp_i);
    addRow(d, "colect", {{"associ", 12}, {"codigo", "DEF"}, {"nome", "Clube D"}});
    addRow(d, "colect", {{"associ", 1}, {"codigo", "XYZ"}, {"nome", "Clube X"}});
    addRow(d, "colect", {{"associ", 1}, {"codigo", "ABC"}, {"nome", "Clube A"}});
    // Being deleted, 13/QQQ must not become the default upper club; were it counted, the range
    // would end at 13 instead of 12/DEF.
    addRow(d, "colect", {{"associ", 13}, {"codigo", "QQQ"}, {"nome", "Apagado"}}, true);
    addRow(d, "categ", {{"codigo", 5}, {"nome", "Veterano"}});
    addRow(d, "categ", {{"codigo", 2}, {"nome", "Júnior"}});
    // This member carries the values that lcon_spreadsheet() reads back cell by cell; a change
    // here needs the same change there.
    addMember(d, 10, "ANTÓNIO ZACARIAS",
              {{"associacao", 1}, {"colectivid", "ABC"}, {"categ", 1}, {"quota", "2.50"}, {"quotaf", "30.00"},
               {"seguro", "12.75"}, {"data_adm", QDate(2020, 3, 1)}, {"fed", 4411}, {"cod_post1", 4700},
               {"cod_post2", "123"}, {"localidade", "Braga"}, {"obs", "Nota"}});
    addMember(d, 3, "BENTO", {{"associacao", 1}, {"colectivid", "XYZ"}, {"categ", 2}, {"quota", "1.00"}});
    addMember(d, 25, "ALVES", {{"associacao", 12}, {"colectivid", "DEF"}, {"categ", 5}, {"activo", "N"}});
    // A blank `activo` is neither S nor N. The expected lists hold member 8 both among the active
    // and among the not active members.
    addMember(d, 8, "CARLOS", {{"associacao", 1}, {"colectivid", "ABC"}, {"categ", 2}, {"activo", " "}});
    // Member 15 fits the default club and category ranges, so only the deletion keeps DUARTE out
    // of the lists.
    addMember(d, 15, "DUARTE", {{"associacao", 12}, {"colectivid", "DEF"}, {"categ", 1}}, true);
    // Neither club 9/NOP nor category 9 exists. Association 9 lies between 1 and 12, so it is
    // category 9, above the default upper limit of 5, that keeps EVA out until a test widens the
    // range.
    addMember(d, 30, "EVA", {{"associacao", 9}, {"colectivid", "NOP"}, {"categ", 9}});
}

// Steps: "click:name", "type:name=text", "focus:name".
bool run(FormDriver &d, const QStringList &steps)
{
    // Steps run in the order given and stop at the first one that fails. A step that types into
    // "xassocia1" belongs before the others, because coming back to that field resets the form, as
    // lcon_resetByHand() shows.
    for (const QString &s : steps) {
        // Only the first colon splits the step, and below only the first equals sign splits name
        // from text, so the text may hold either sign, or be just spaces to blank a field.
        const QString kind = s.section(':', 0, 0), rest = s.section(':', 1);
        bool ok = true;
        if (kind == "click")
            ok = d.click(rest);
        else if (kind == "focus")
            ok = d.focus(rest);
        else if (kind == "type")
            ok = d.replace(rest.section('=', 0, 0), rest.section('=', 1));
        if (!ok)
            return false;
    }
    return true;
}

// Expects the ranges to run from the lowest to the highest live key of fixture(), and the focus on
// "xassocia1". Call it right after opening, after a finished print or after focusing that field. A
// failed check returns from this function only: Qt Test marks the test as failed, but the caller's
// next lines still run.
void checkDefaults(FormDriver &d)
{
    QCOMPARE(d.value("xassocia1").toLongLong(), 1);
    QCOMPARE(d.value("xcolect1").toString(), QString("ABC"));
    QCOMPARE(d.text("nome_colectividade1"), QString("Clube A"));
    QCOMPARE(d.value("xassocia2").toLongLong(), 12);
    QCOMPARE(d.value("xcolect2").toString(), QString("DEF"));
    QCOMPARE(d.text("nome_colectividade2"), QString("Clube D"));
    QCOMPARE(d.value("xcateg1").toLongLong(), 1);
    QCOMPARE(d.text("nome_categoria1"), QString("Efectivo"));
    QCOMPARE(d.value("xcateg2").toLongLong(), 5);
    QCOMPARE(d.text("nome_categoria2"), QString("Veterano"));
    QCOMPARE(d.value("concorrentes").toString(), QString("S"));
    QCOMPARE(d.value("ordenacao").toInt(), 1);
    QCOMPARE(d.value("tipo").toInt(), 1);
    QCOMPARE(d.value("destino").toInt(), 1);
    QCOMPARE(d.text("xdestino"), QString());
    QVERIFY(!d.isEnabled("xdestino"));
    QVERIFY(!d.isEnabled("nome_colectividade1"));
    QCOMPARE(d.focused(), QString("xassocia1"));
}

// The folder is given as the Windows path the program uses and mapped to a real one by the path
// layer. An empty name yields the folder itself with a closing slash.
QString zrmout(const QString &file) { return zrm::paths::map("C:\\ZRMOUT") + "/" + file; }
} // namespace

// Covers the state on opening, the Tab order and the link between the destination choice and the
// file name field, all in one form without printing.
void MembersPrintTest::lcon_defaults()
{
    FormDriver d;
    fixture(d);
    QVERIFY2(d.open("lconcorr"), qPrintable(d.error()));
    QCOMPARE(d.form()->windowTitle(), QString("Listagem de Sócios"));
    checkDefaults(d);
    // The Tab key: ranges, the first three choices, "Imprimir"; destination skipped.
    QStringList walk;
    for (int i = 0; i < 10; ++i) {
        QVERIFY(d.tab());
        walk << d.focused();
    }
    // Each group of options is a single stop, at its chosen button, and "xdestino" is passed over
    // because it is disabled. The tenth Tab comes round to the first field.
    QCOMPARE(walk, (QStringList{"xcolect1", "xassocia2", "xcolect2", "xcateg1", "xcateg2", "activos", "numerica",
                                "simples", "imprimir", "xassocia1"}));
    QVERIFY(d.messages().isEmpty());
    // "Ficheiro Excel" enables the file name, "Impressora" disables it.
    QVERIFY(d.click("ficheiro_excel"));
    QVERIFY(d.isEnabled("xdestino"));
    QVERIFY(d.type("xdestino", "abc"));
    // The field turns what is typed into capitals, which is why the spreadsheet tests look for
    // capital file names.
    QCOMPARE(d.text("xdestino"), QString("ABC"));
    QVERIFY(d.click("impressora"));
    QVERIFY(!d.isEnabled("xdestino"));
}

// Each row gives the club's `imp_i`, the steps before "Imprimir", and the template, member numbers
// in order and three heading texts that must result.
void MembersPrintTest::lcon_print_data()
{
    QTest::addColumn<QString>("imp_i");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QList<qint64>>("listed");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("seleccao1");
    QTest::addColumn<QString>("seleccao2");
    // The spacing is part of the expected text: the association is padded to two places, and the
    // first category code has one more space before it than the second.
    const QString all1 = "Da colectividade  1/ABC Clube A à colectividade 12/DEF Clube D";
    const QString all2 = "Da categoria   1 Efectivo à categoria  5 Veterano";
    // Of the six members, 25 is not active, 15 is deleted and 30 has category 9, which leaves 3, 8
    // and 10.
    QTest::newRow("defaults: active, by number, plain") << "S" << QStringList{} << "lcon" << QList<qint64>{3, 8, 10}
                                                        << "Sócio activos por ordem numérica." << all1 << all2;
    // By name ALVES (25) comes before CARLOS (8), the reverse of the order by number, so the row
    // shows that the sort choice takes effect. "Com valores" switches the template from "lcon" to
    // "lcon_v".
    QTest::newRow("not active, by name, with values")
        << "N" << QStringList{"click:nao_activos", "click:alfabetica", "click:com_valores"} << "lcon_v"
        << QList<qint64>{25, 8} << "Sócio não activos por ordem alfabética." << all1 << all2;
    QTest::newRow("active by name") << "S" << QStringList{"click:alfabetica"} << "lcon" << QList<qint64>{10, 3, 8}
                                    << "Sócio activos por ordem alfabética." << all1 << all2;
    // The first code is typed in small letters and must appear as XYZ in the heading. With both
    // ends at 1/XYZ the range is inclusive and leaves BENTO alone.
    QTest::newRow("one club")
        << "S" << QStringList{"type:xcolect1=xyz", "type:xassocia2=1", "type:xcolect2=XYZ"} << "lcon"
        << QList<qint64>{3} << "Sócio activos por ordem numérica."
        << "Da colectividade  1/XYZ Clube X à colectividade  1/XYZ Clube X" << all2;
    QTest::newRow("one category") << "S" << QStringList{"type:xcateg1=2", "type:xcateg2=2"} << "lcon"
                                  << QList<qint64>{3, 8} << "Sócio activos por ordem numérica." << all1
                                  << "Da categoria   2 Júnior à categoria  2 Júnior";
    // Codes that match no record are accepted as limits and simply have no name in the heading.
    // The upper category 9 now lets in EVA (30), whose own club and category do not exist either.
    QTest::newRow("codes of no club or category")
        << "S" << QStringList{"type:xassocia1=0", "type:xcolect1= ", "type:xcateg1=0", "type:xcateg2=9"} << "lcon"
        << QList<qint64>{3, 8, 10, 30} << "Sócio activos por ordem numérica."
        << "Da colectividade  0/     à colectividade 12/DEF Clube D" << "Da categoria   0  à categoria  9 ";
}

// Checks one print from three sides: what was handed to the report service, what came out on the
// first page, and the state of the form afterwards.
void MembersPrintTest::lcon_print()
{
    QFETCH(QString, imp_i);
    QFETCH(QStringList, steps);
    QFETCH(QString, templ);
    QFETCH(QList<qint64>, listed);
    QFETCH(QString, titulo);
    QFETCH(QString, seleccao1);
    QFETCH(QString, seleccao2);
    FormDriver d;
    fixture(d, imp_i);
    RecordingService rec;
    // The recorder has to be in place before "Imprimir" is clicked, and it is declared before the
    // scope so that it outlives it.
    ServiceScope scope(&rec);
    QVERIFY(d.open("lconcorr"));
    QVERIFY2(run(d, steps), qPrintable(d.error()));
    QVERIFY(d.click("imprimir"));
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(rec.count(), 1);
    const auto &c = rec.last();
    QCOMPARE(c.templateName, templ);
    QCOMPARE(numbers(c), listed);
    QCOMPARE(c.param("titulo").toString(), titulo);
    QCOMPARE(c.param("seleccao1").toString(), seleccao1);
    QCOMPARE(c.param("seleccao2").toString(), seleccao2);
    // The "tipo" choice shows only in the template name; the parameter of that name must be empty
    // or absent.
    QCOMPARE(c.param("tipo").toString(), QString());
    QCOMPARE(c.param("nome_socio").toString().trimmed(), QString("Clube Columbófilo da Vila"));
    // With `imp_i` at N the report gets the text "gg" in place of the path of the club's image.
    QCOMPARE(c.param("nome_imagem").toString().trimmed(), imp_i == "N" ? QString("gg") : QString("/fotos/logo.bmp"));
    // The document must exist before its pages are read below; when it does not, the recorded
    // error is shown.
    QVERIFY2(c.document, qPrintable(c.error));
    // Fails with the list of names the template uses but the form did not supply.
    QVERIFY2(c.document->unknownNames.isEmpty(), qPrintable(c.document->unknownNames.join(",")));
    const QStringList texts = c.document->pages.at(0).texts();
    QVERIFY(texts.contains(titulo));
    QVERIFY(texts.contains(seleccao1.trimmed()));
    QVERIFY(!texts.contains("DUARTE"));
    // Member 10 is the one whose club and category texts are looked for, so rows that do not list
    // him skip this step.
    if (listed.contains(10)) {
        QVERIFY(texts.contains(" 1/ABC Clube A"));
        QVERIFY(texts.contains("1 Efectivo"));
    }
    // The form with values must print one "quota" for each listed member.
    if (templ == "lcon_v")
        QVERIFY(c.document->pages.at(0).named("quota").size() == listed.size());
    // The print ends in the reset.
    checkDefaults(d);
}

// Shows the name order with accents and mixed case, first through a printed list and then through
// the query plan of the index behind it.
void MembersPrintTest::lcon_namesInPortugueseOrder()
{
    FormDriver d;
    fixture(d);
    const QList<QPair<qint64, QString>> more = {
        {41, "Zacarias"}, {42, "Óscar"}, {43, "Ângelo"}, {44, "Álvaro"}, {45, "bento"}, {46, "Alvaro"}};
    for (const auto &m : more)
        addMember(d, m.first, m.second, {{"associacao", 1}, {"colectivid", "ABC"}, {"categ", 1}});
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("lconcorr"));
    QVERIFY(d.click("alfabetica"));
    QVERIFY(d.click("imprimir"));
    QCOMPARE(rec.count(), 1);
    // Accents and case count only between names that are otherwise the same.
    QCOMPARE(numbers(rec.last()), (QList<qint64>{46, 44, 43, 10, 3, 45, 8, 42, 41}));
    // The name tag's index carries that order, so walking it needs no sort.
    const auto plan = d.rows("EXPLAIN QUERY PLAN SELECT rowid FROM tconcorr WHERE _deleted = 0 ORDER BY ("
                             + zrm::catalog::find("tconcorr")->tag("tconcora")->key.sql + "), rowid");
    // SQLite describes its plan in the "detail" column. The index name must appear there, and
    // "TEMP B-TREE", its words for a separate sort, must not. The sort expression is taken from
    // the catalog because SQLite uses an index on an expression only when the query has the same
    // expression.
    QStringList steps;
    for (const auto &r : plan)
        steps << r.value("detail").toString();
    QVERIFY2(steps.join(" ").contains("tconcorr__tconcora") && !steps.join(" ").contains("TEMP B-TREE"),
             qPrintable(steps.join(" | ")));
}

// A register that cannot be read must give its own message, not the one about having no members
// that lcon_noMembers() expects.
void MembersPrintTest::lcon_unreadableRegister()
{
    FormDriver d;
    fixture(d);
    // Another program holds the database: the first member cannot be read.
    QVERIFY(d.exec("BEGIN EXCLUSIVE"));
    // Opening still returns true although the form closes itself; the outcome shows in the message
    // and in the missing form. The lock is held just for this call.
    QVERIFY(d.open("lconcorr"));
    QVERIFY(d.exec("ROLLBACK"));
    QCOMPARE(d.messages().size(), 1);
    QVERIFY2(d.messages().first().startsWith("Não foi possível ler o registo de sócios.\n"),
             qPrintable(d.messages().first()));
    QVERIFY2(d.messages().first().contains("outro programa"), qPrintable(d.messages().first()));
    QVERIFY(!d.form());
}

// Rows differ in which control starts the check, since each covers a different part: "Simples"
// looks at the clubs, while "Activos" and "Imprimir" look at clubs and categories.
void MembersPrintTest::lcon_checks_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    // 1/AAA against the default lower club 1/ABC: the associations are equal, so the code decides
    // and the range is upside down.
    const QStringList below = {"type:xassocia2=1", "type:xcolect2=AAA"};
    QTest::newRow("club below, entering the first category")
        << (below + QStringList{"focus:xcateg1"}) << QStringList{kClubBelow} << "xassocia2";
    QTest::newRow("second association 0")
        << QStringList{"type:xassocia1=0", "type:xcolect1= ", "type:xassocia2=0", "focus:xcateg1"}
                                          << QStringList{kClubEmpty} << "xassocia2";
    // Association 12 is above 1, so the range itself is in order and only the blank code is
    // refused.
    QTest::newRow("second club code blank") << QStringList{"type:xcolect2= ", "click:imprimir"}
                                            << QStringList{kClubEmpty} << "xassocia2";
    QTest::newRow("club below, option Simples") << (below + QStringList{"click:simples"}) << QStringList{kClubBelow}
                                                << "xassocia2";
    QTest::newRow("Simples does not check categories")
        << QStringList{"type:xcateg1=5", "type:xcateg2=2", "click:simples"} << QStringList{} << "simples";
    // A failed club check does not stop the category check. Both messages appear, and the focus
    // ends at the field of the last one.
    QTest::newRow("option Activos checks both")
        << (QStringList{"type:xcateg1=5", "type:xcateg2=2"} + below + QStringList{"click:activos"})
        << QStringList{kClubBelow, kCategBelow} << "xcateg2";
    QTest::newRow("category below at Imprimir") << QStringList{"type:xcateg1=5", "type:xcateg2=2", "click:imprimir"}
                                                << QStringList{kCategBelow} << "xcateg2";
    // Both ends at 0 are equal, so the second is not below the first, and the message is the one
    // for a code not filled in.
    QTest::newRow("second category 0") << QStringList{"type:xcateg1=0", "type:xcateg2=0", "click:imprimir"}
                                       << QStringList{kCategEmpty} << "xcateg2";
    // A name of spaces alone counts as no name.
    QTest::newRow("file name missing") << QStringList{"click:ficheiro_excel", "type:xdestino=   ", "click:imprimir"}
                                       << QStringList{kNoFile} << "xdestino";
    QTest::newRow("file name, then club") << (QStringList{"click:ficheiro_excel"} + below + QStringList{"click:imprimir"})
                                          << QStringList{kNoFile, kClubBelow} << "xassocia2";
    // The checks run in the order file name, clubs, categories, and none of them cuts the others
    // short.
    QTest::newRow("all three") << (QStringList{"click:ficheiro_excel", "type:xcateg1=5", "type:xcateg2=2"} + below
                                   + QStringList{"click:imprimir"})
                               << QStringList{kNoFile, kClubBelow, kCategBelow} << "xcateg2";
}

// Runs the steps and compares the messages in order, the look of their boxes and the field that
// ends up with the focus.
void MembersPrintTest::lcon_checks()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    FormDriver d;
    fixture(d);
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("lconcorr"));
    QVERIFY2(run(d, steps), qPrintable(d.error()));
    QCOMPARE(d.messages(), messages);
    for (const zrm::Box &b : d.boxes()) {
        QCOMPARE(b.title, QString("Aviso"));
        QCOMPARE(b.icon, zrm::BoxIcon::Information);
    }
    QCOMPARE(d.focused(), focus);
    // Whatever the steps were, nothing may have reached the report service.
    QCOMPARE(rec.count(), 0);
}

// Follows the names shown beside the codes: they change when the focus moves, not while a code is
// being typed.
void MembersPrintTest::lcon_names()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("lconcorr"));
    // First club: refreshed when the focus enters the second association.
    QVERIFY(d.replace("xassocia1", "1"));
    QVERIFY(d.replace("xcolect1", "XYZ"));
    // The code already reads XYZ, but the name still belongs to ABC until the focus moves on.
    QCOMPARE(d.text("nome_colectividade1"), QString("Clube A"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QString("xassocia2"));
    QCOMPARE(d.text("nome_colectividade1"), QString("Clube X"));
    // Second club: when the focus leaves its code.
    QVERIFY(d.replace("xassocia2", "1"));
    QVERIFY(d.replace("xcolect2", "ZZZ"));
    QVERIFY(d.tab());
    // 1/ZZZ belongs to no club, so the name is emptied. There is no message, because the range
    // check looks at order and blanks only, and ZZZ comes after XYZ.
    QCOMPARE(d.text("nome_colectividade2"), QString());
    QCOMPARE(d.focused(), QString("xcateg1"));
    QCOMPARE(d.messages(), QStringList());
    // Categories.
    QVERIFY(d.replace("xcateg1", "2"));
    QVERIFY(d.tab());
    QCOMPARE(d.text("nome_categoria1"), QString("Júnior"));
    QVERIFY(d.replace("xcateg2", "7"));
    QVERIFY(d.tab());
    QCOMPARE(d.text("nome_categoria2"), QString());
    QVERIFY(d.focus("xcateg2"));
    QVERIFY(d.replace("xcateg2", "2"));
    // Going backwards refreshes the name as well as going forwards with Tab.
    QVERIFY(d.focus("xcateg1"));
    QCOMPARE(d.text("nome_categoria2"), QString("Júnior"));
}

// Moving the focus back to the first field is enough to undo changed ranges, options and
// destination.
void MembersPrintTest::lcon_resetByHand()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("lconcorr"));
    QVERIFY(run(d, {"type:xcateg2=2", "click:nao_activos", "click:alfabetica", "click:com_valores",
                    "click:ficheiro_excel", "type:xdestino=abc"}));
    // Confirms that the choices had really changed, so that the check of the defaults below proves
    // a reset.
    QCOMPARE(d.value("concorrentes").toString(), QString("N"));
    QVERIFY(d.focus("xassocia1"));
    checkDefaults(d);
}

// Writes the file twice, the second time with "Com valores", compares the bytes, and reads the
// cells back where freexl is available.
void MembersPrintTest::lcon_spreadsheet()
{
    FormDriver d;
    fixture(d);
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(QDir().mkpath(zrmout(QString())));
    // A file of the same name (in another case) is replaced without a question.
    {
        QFile old(zrmout("lista1.XLS"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QVERIFY(d.open("lconcorr"));
    QVERIFY(run(d, {"click:alfabetica", "click:ficheiro_excel", "type:xdestino=lista1"}));
    QCOMPARE(d.text("xdestino"), QString("LISTA1"));
    QVERIFY(d.click("imprimir"));
    QCOMPARE(d.messages(), QStringList{"Ficheiro criado com sucesso"});
    QCOMPARE(d.boxes().last().title, QString("Informação"));
    // The spreadsheet does not pass through the report service.
    QCOMPARE(rec.count(), 0);
    const QString file = zrmout("LISTA1.xls");
    QVERIFY(QFileInfo::exists(file));
    // Where file names distinguish case, these are two different files, so the old one has to be
    // removed and not just written over.
    QVERIFY(!QFileInfo::exists(zrmout("lista1.XLS")));
    checkDefaults(d);

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Kept for a byte by byte comparison with the second file, which holds only as long as the
    // contents have nothing that changes from run to run, such as a time of writing.
    const QByteArray plain = f.readAll();
    f.close();
    // "Com valores" writes the same spreadsheet.
    d.clearMessages();
    // The options are chosen again from the start because the first print ended in the reset.
    QVERIFY(run(d, {"click:alfabetica", "click:com_valores", "click:ficheiro_excel", "type:xdestino=LISTA1",
                    "click:imprimir"}));
    QCOMPARE(d.messages(), QStringList{"Ficheiro criado com sucesso"});
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), plain);
    f.close();

#ifdef ZRM_HAVE_FREEXL
    const void *h = nullptr;
    QCOMPARE(freexl_open(QFile::encodeName(file).constData(), &h), FREEXL_OK);
    QCOMPARE(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short cols = 0;
    QCOMPARE(freexl_worksheet_dimensions(h, &rows, &cols), FREEXL_OK);
    QCOMPARE(int(rows), 4);     // the names, then 10, 3, 8 by name
    QCOMPARE(int(cols), 27);
    // Turns a cell into a QVariant, with an invalid one for an empty cell and the text "<error>"
    // for a failed read. Each return builds a QVariant because a lambda without a declared result
    // type needs them all to agree.
    auto cell = [&](unsigned r, unsigned short c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
            return QVariant(QStringLiteral("<error>"));
        switch (v.type) {
        case FREEXL_CELL_INT: return QVariant(qint64(v.value.int_value));
        case FREEXL_CELL_DOUBLE: return QVariant(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        // freexl hands dates over as text, so the admission date is compared as "2020-03-01".
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: return QVariant(QString::fromUtf8(v.value.text_value));
        default: return QVariant();
        }
    };
    QStringList header;
    for (unsigned short c = 0; c < cols; ++c)
        header << cell(0, c).toString();
    // The heading row must equal the form's own list of columns, in the same order.
    QCOMPARE(header, zrm::LconcorrForm::sheetColumns());
    QCOMPARE(cell(1, 0).toDouble(), 10.0);
    QCOMPARE(cell(2, 0).toDouble(), 3.0);
    QCOMPARE(cell(3, 0).toDouble(), 8.0);
    QCOMPARE(cell(1, 1).toDouble(), 4411.0);
    QCOMPARE(cell(1, 2).toString(), QString("ANTÓNIO ZACARIAS"));
    QCOMPARE(cell(1, 5).toDouble(), 4700.0);
    QCOMPARE(cell(1, 6).toString(), QString("123"));
    QCOMPARE(cell(1, 7).toString(), QString("Braga"));
    QCOMPARE(cell(1, 16).toDouble(), 1.0);
    QCOMPARE(cell(1, 17).toString(), QString("ABC"));
    // Amounts written as "2.50", "30.00" and "12.75" must arrive as numbers, not as text.
    QCOMPARE(cell(1, 19).toDouble(), 2.5);
    QCOMPARE(cell(1, 20).toDouble(), 30.0);
    QCOMPARE(cell(1, 21).toDouble(), 12.75);
    QCOMPARE(cell(1, 22).toString(), QString("2020-03-01"));
    QVERIFY(!cell(1, 23).isValid());        // no end date
    QCOMPARE(cell(1, 24).toString(), QString("S"));
    QCOMPARE(cell(1, 25).toDouble(), 1.0);
    QCOMPARE(cell(1, 26).toString(), QString("Nota"));
    freexl_close(h);
#else
    QSKIP("freexl is not installed: the spreadsheet was not read back");
#endif
}

// Two edge cases on one form: a selection without members still creates a file, while a file name
// with a path in it creates none.
void MembersPrintTest::lcon_spreadsheetEmptyAndBadName()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("lconcorr"));
    // A selection of nobody: the row of column names alone.
    QVERIFY(run(d, {"type:xcateg1=3", "type:xcateg2=4", "click:ficheiro_excel", "type:xdestino=vazio",
                    "click:imprimir"}));
    // Categories 3 to 4 hold no member, yet the print succeeds and reports it as usual.
    QCOMPARE(d.messages(), QStringList{"Ficheiro criado com sucesso"});
    QVERIFY(QFileInfo::exists(zrmout("VAZIO.xls")));
#ifdef ZRM_HAVE_FREEXL
    const void *h = nullptr;
    QCOMPARE(freexl_open(QFile::encodeName(zrmout("VAZIO.xls")).constData(), &h), FREEXL_OK);
    QCOMPARE(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short cols = 0;
    QCOMPARE(freexl_worksheet_dimensions(h, &rows, &cols), FREEXL_OK);
    QCOMPARE(int(rows), 1);
    QCOMPARE(int(cols), 27);
    freexl_close(h);
#endif
    // A name that would leave the folder is refused; nothing is written, the choices stay.
    d.clearMessages();
    // The Excel option has to be clicked again, since the print before this one reset the
    // destination and disabled the field.
    QVERIFY(run(d, {"click:ficheiro_excel", "type:xdestino=../X", "click:imprimir"}));
    QCOMPARE(d.messages().size(), 1);
    QVERIFY(d.messages().at(0).startsWith("O nome de ficheiro não pode ter"));
    // A refused name leaves the form as it was, with the focus on the field to correct, unlike a
    // finished print.
    QCOMPARE(d.focused(), QString("xdestino"));
    QVERIFY(d.isEnabled("xdestino"));
    QVERIFY(!QFileInfo::exists(zrm::paths::map("C:\\X.xls")));
    QVERIFY(!QFileInfo::exists(zrmout("../X.xls")));
}

// The only member is a deleted one, which counts as none: the form gives its message and does not
// stay open.
void MembersPrintTest::lcon_noMembers()
{
    FormDriver d;
    addRow(d, "colect", {{"associ", 1}, {"codigo", "ABC"}, {"nome", "Clube A"}});
    addMember(d, 1, "APAGADO", {}, true);
    QVERIFY(d.open("lconcorr"));
    QCOMPARE(d.messages(), QStringList{"Ainda não existem concorrentes registados na aplicação."});
    QCOMPARE(d.boxes().last().title, QString("Aviso"));
    QVERIFY(!d.form());
}

// The rows read in one query are those of the cursor walk with its look-ups: every
// column, the order of the tag, and the club and category names of the first row
// of their keys (a second club row of the same key, deleted rows and missing ones).
void MembersPrintTest::lcon_rowsAsTheCursorReadsThem()
{
    FormDriver d;
    fixture(d);
    addRow(d, "colect", {{"associ", 1}, {"codigo", "ABC"}, {"nome", "Clube A outra vez"}});
    // A separate connection to the driver's data folder, on which both ways of reading run.
    zrm::Db db(d.dataDir());
    zrm::Table colect(db, "colect", "colect"), categ(db, "categ", "categ");
    // The look-up works through pointers to these two tables, so they must live as long as it is
    // used.
    const zrm::reports::Lookup lookup = zrm::memprint::memberLookup(&colect, &categ);
    for (const char *order : {"tconcorr", "tconcora"}) {
        zrm::Table t(db, "tconcorr", order);
        // Both sides use the same condition. It drops ALVES (N) and keeps CARLOS, whose `activo`
        // is blank; the deleted DUARTE is left out too.
        t.setFilter("\"activo\" <> ?", {"N"});
        QList<zrm::reports::Row> walked;
        for (t.first(); !t.eof(); t.next()) {
            zrm::reports::Row r = t.record();
            for (const char *rel : {"colect", "categ"}) {
                const zrm::reports::Row related = lookup(rel, r);
                // EVA has no club or category record, so her row gets no such key at all. The
                // comparison of whole rows then demands that listingRows() leaves the keys out as
                // well.
                if (!related.isEmpty())
                    r.insert(QString(rel) + ".nome", related.value("nome"));
            }
            walked << r;
        }
        zrm::memprint::Listing l{"tconcorr", order, "\"activo\" <> ?", {"N"}};
        l.club = l.category = true;
        QString error;
        const QList<zrm::reports::Row> read = zrm::memprint::listingRows(db, l, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The fixed count of 4 (members 3, 8, 10 and 30) keeps two empty lists from passing as
        // equal.
        QCOMPARE(read.size(), 4);
        QCOMPARE(read, walked);
        // By number the first row is BENTO of 1/XYZ; by name it is ANTÓNIO of 1/ABC, who must get
        // "Clube A" and not the name of the second row with that key.
        QCOMPARE(read.first().value("colect.nome").toString().trimmed(), order == QString("tconcorr") ? "Clube X" : "Clube A");
    }
}
