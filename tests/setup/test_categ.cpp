// categ: the member categories; category 1 is the system's.
#include "setup_test.h"

#include "reports/recorder.h"
#include "ui/list.h"

#include <QRadioButton>
#include <QTest>

namespace {
// The tests compare these texts whole with what the form shows, accents and the blank before a
// question mark included, so a change of wording in the form has to be made here too.
const QString kNoCode = QStringLiteral("Preencha o código de categoria.");
const QString kNoChange = QStringLiteral("Este código é interno - não pode ser alterado.");
const QString kNoDelete = QStringLiteral("Este código é interno - não pode ser anulado.");
const QString kQuestion = QStringLiteral("Deseja anular categoria ?");
const QString kGuard = QStringLiteral("Esta categoria não pode ser anulada porque existe nas fichas de sócios.");

// Category 1 comes with the data; 2 is held by an inactive member, 5 only by a deleted one.
void fixture(FormDriver &d)
{
    // Code 5 goes in before code 2, so a list that merely followed the order of insertion would
    // fail the row checks. Together with category 1 there are three live categories: 1, 2 and 5.
    addRow(d, "categ", {{"codigo", 5}, {"nome", "Honorário"}, {"paga", "S"}});
    addRow(d, "categ", {{"codigo", 2}, {"nome", "Juvenil"}, {"paga", "N"}});
    addRow(d, "tconcorr", {{"numero", 10}, {"nome", "Sócio"}, {"categ", 2}, {"activo", "N"}});
    addRow(d, "tconcorr", {{"numero", 11}, {"nome", "Antigo"}, {"categ", 5}}, true);
}

// "option1" is the "Sim" button and stands for paga "S"; "option2" is "Não" and stands for "N".
bool sim(FormDriver &d) { return d.get<QRadioButton>("option1")->isChecked(); }
bool nao(FormDriver &d) { return d.get<QRadioButton>("option2")->isChecked(); }

// Leaving the code field by Tab sets off the lookup and moves on into the edit state. If the
// replacement fails, && skips the Tab and the caller's QVERIFY reports it. After an edit, the
// callers first save, undo or get a refusal, so that the code field can be typed in again.
bool typeKey(FormDriver &d, int key) { return d.replace("xcodigo", QString::number(key)) && d.tab(); }
} // namespace

void SetupTest::categ_lookUp()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("categ"));
    QVERIFY(sim(d));
    // Four digits are typed and the value is 123: the field takes three digits and drops the
    // fourth.
    QVERIFY(d.replace("xcodigo", "1234"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 123);
    QVERIFY(typeKey(d, 1));
    QCOMPARE(d.text("estado"), QString("Alteração"));
    QCOMPARE(d.text("xnome"), QString("Efectivo"));
    QVERIFY(sim(d));
    QVERIFY(d.isEnabled("anular"));
    // The undo ends the edit, so that the next code can be typed.
    QVERIFY(d.click("reverter"));
    QVERIFY(typeKey(d, 2));
    QCOMPARE(d.text("xnome"), QString("Juvenil"));
    QVERIFY(nao(d));
    QVERIFY(d.click("reverter"));
    // A new code: "Sim", and "Anular" stays disabled in the edit state too.
    QVERIFY(typeKey(d, 9));
    QCOMPARE(d.text("estado"), QString("Novo"));
    QCOMPARE(d.text("xnome"), QString());
    QVERIFY(sim(d));
    QVERIFY(!d.isEnabled("anular"));
    QVERIFY(d.isEnabled("guardar"));
    // Clicking an option begins an edit of the new code, which must not bring "Anular" back: there
    // is no stored row to delete.
    QVERIFY(d.click("option2"));
    QVERIFY(!d.isEnabled("anular"));
}

void SetupTest::categ_entryCheck()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("categ"));
    for (const char *control : {"option2", "xnome"}) {
        // Messages pile up in the driver. Without this the second pass would find two texts where
        // exactly one is expected.
        d.clearMessages();
        QVERIFY(d.click(control));
        QCOMPARE(d.messages(), QStringList{kNoCode});
        QCOMPARE(d.focused(), QString("xcodigo"));
        QVERIFY(!d.isEnabled("guardar"));
    }
}

void SetupTest::categ_systemCategory()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("categ"));
    QVERIFY(typeKey(d, 1));
    QVERIFY(d.replace("xnome", "Outro"));
    QVERIFY(d.click("option2"));
    // Both the name and the option differ from the stored ones here, so the checks below show that
    // neither gets through.
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{kNoChange});
    // Name and flag are read as one string: "Efectivo" followed by "S" means that both columns are
    // unchanged. The trim keeps trailing blanks out of the comparison.
    QCOMPARE(d.scalar("SELECT trim(nome) || paga FROM categ WHERE codigo = 1").toString(), QString("EfectivoS"));
    QCOMPARE(d.focused(), QString("xcodigo"));
    QVERIFY(d.isEnabled("xcodigo"));
    QCOMPARE(d.text("xnome"), QString("Efectivo"));
    QVERIFY(sim(d));
    d.clearMessages();
    // "Anular" refuses before any question, in both states.
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kNoDelete});
    QVERIFY(typeKey(d, 1));
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), (QStringList{kNoDelete, kNoDelete}));
    QVERIFY(d.isEnabled("xcodigo"));
    QCOMPARE(d.scalar("SELECT count(*) FROM categ WHERE codigo = 1 AND _deleted = 0").toInt(), 1);
    d.clearMessages();
    // A missing category 1 cannot be created either.
    d.exec("UPDATE categ SET _deleted = 1 WHERE codigo = 1");
    QVERIFY(typeKey(d, 1));
    QCOMPARE(d.text("estado"), QString("Novo"));
    QVERIFY(d.type("xnome", "Novo"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{kNoChange});
    // Zero live rows means that the save neither inserted a category 1 nor took the mark off the
    // old one.
    QCOMPARE(d.scalar("SELECT count(*) FROM categ WHERE codigo = 1 AND _deleted = 0").toInt(), 0);
}

void SetupTest::categ_saveAndUndo()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("categ"));
    // New, option untouched: "S"; new with "Não": "N".
    QVERIFY(typeKey(d, 8));
    QVERIFY(d.type("xnome", "Sénior"));
    QVERIFY(d.click("guardar"));
    QVERIFY(typeKey(d, 9));
    QVERIFY(d.type("xnome", "Isento"));
    QVERIFY(d.click("option2"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.scalar("SELECT paga FROM categ WHERE codigo = 8").toString(), QString("S"));
    QCOMPARE(d.scalar("SELECT paga FROM categ WHERE codigo = 9").toString(), QString("N"));
    // After a save the form goes on showing the category just stored, with its option.
    QCOMPARE(d.text("xnome"), QString("Isento"));
    QVERIFY(nao(d));
    // A change of a stored category.
    QVERIFY(typeKey(d, 2));
    QVERIFY(d.replace("xnome", "Juvenis"));
    QVERIFY(d.click("option1"));
    QVERIFY(d.click("guardar"));
    // "JuvenisS" is the new name followed by the new flag; the fixture had "Juvenil" and "N".
    QCOMPARE(d.scalar("SELECT trim(nome) || paga FROM categ WHERE codigo = 2").toString(), QString("JuvenisS"));
    // "Desfazer" of a change: the stored values; of a new code: the first category.
    QVERIFY(typeKey(d, 5));
    QVERIFY(d.replace("xnome", "Mudado"));
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.text("xnome"), QString("Honorário"));
    QVERIFY(typeKey(d, 20));
    QVERIFY(d.type("xnome", "Nada"));
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 1);
    QCOMPARE(d.text("xnome"), QString("Efectivo"));
    // The count has no _deleted condition, so it would also catch a row that was written and then
    // marked.
    QCOMPARE(d.scalar("SELECT count(*) FROM categ WHERE codigo = 20").toInt(), 0);
    // Nothing clears the messages in this test, so this covers every save and undo above.
    QVERIFY(d.messages().isEmpty());
}

void SetupTest::categ_delete()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("categ"));
    QVERIFY(typeKey(d, 5));
    QVERIFY(d.replace("xnome", "Mudado"));
    // The reply is set before the click, since the question comes up while the click is being
    // handled.
    d.answer(false);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kQuestion});
    QCOMPARE(d.boxes().last().title, QString("Anulação de Categorias"));
    QCOMPARE(d.text("xnome"), QString("Honorário"));
    d.clearMessages();
    // An inactive member holds 2: refused after the question.
    QVERIFY(typeKey(d, 2));
    d.answer(true);
    QVERIFY(d.click("anular"));
    // The order matters: the question is asked first, and the members are looked at after a yes.
    // An inactive member still counts as a holder.
    QCOMPARE(d.messages(), (QStringList{kQuestion, kGuard}));
    QCOMPARE(d.scalar("SELECT count(*) FROM categ WHERE codigo = 2 AND _deleted = 0").toInt(), 1);
    QVERIFY(d.click("reverter"));
    d.clearMessages();
    // Only a deleted member holds 5: deleted, and the form shows the first category.
    QVERIFY(typeKey(d, 5));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kQuestion});
    QCOMPARE(d.scalar("SELECT count(*) FROM categ WHERE codigo = 5 AND _deleted = 0").toInt(), 0);
    QCOMPARE(d.value("xcodigo").toLongLong(), 1);
    QCOMPARE(d.text("xnome"), QString("Efectivo"));
}

void SetupTest::categ_browseAndPrint()
{
    FormDriver d;
    fixture(d);
    addRow(d, "socio", {{"nome", "Clube Columbófilo"}});
    zrm::reports::RecordingService rec;
    // The scope puts the recorder in place of the report service. It is declared after rec and
    // therefore destroyed before it, so it does not outlive the object it points to.
    zrm::reports::ServiceScope scope(&rec);
    QVERIFY(d.open("categ"));
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    auto *list = d.get<zrm::QueryList>("List1");
    QCOMPARE(list->rowCount(), 3);
    // In code order the rows are 1, 2, 5, so row 1 is category 2, which has "N".
    QCOMPARE(list->value(1, "paga").toString(), QString("N"));
    QVERIFY(d.click("ordem_nome"));
    QCOMPARE(list->value(0, "nome").toString().trimmed(), QString("Efectivo"));
    // By name the rows are Efectivo, Honorário, Juvenil, so row 2 is category 2.
    QVERIFY(d.clickRow("List1", 2));
    QCOMPARE(d.value("xcodigo").toLongLong(), 2);
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QCOMPARE(d.text("xnome"), QString("Juvenil"));
    QVERIFY(nao(d));
    QVERIFY(d.click("imprimir"));
    QCOMPARE(rec.count(), 1);
    const auto &call = rec.last();
    QCOMPARE(call.templateName, QString("lcateg"));
    QCOMPARE(call.rows.size(), 3);
    // The report keeps code order although the list was last sorted by name; by name the last row
    // would be category 2.
    QCOMPARE(call.rows[2].value("codigo").toLongLong(), 5);
    QCOMPARE(call.param("nome_socio").toString().trimmed(), QString("Clube Columbófilo"));
    // The document is tested before it is used below; a failure ends the test here and shows the
    // report's error.
    QVERIFY2(call.document, qPrintable(call.error));
    const QStringList texts = call.document->pages[0].texts();
    QVERIFY(texts.contains("Tabela de Categorias"));
    QVERIFY(texts.contains("Clube Columbófilo"));
    QVERIFY(texts.contains("Juvenil"));
    QVERIFY(texts.contains("Não"));
    QCOMPARE(d.focused(), QString("xcodigo"));
    shoot(d, "categ");
}
