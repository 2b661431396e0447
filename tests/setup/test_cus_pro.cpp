// cus_pro: the chart of cost and income codes.
#include "setup_test.h"

#include "reports/recorder.h"
#include "ui/list.h"

#include <QRadioButton>
#include <QTest>

namespace {
// One text serves both outcomes for internal codes: a movement code still stores its box and line,
// a heading stores nothing. The message alone does not tell which happened, so the tests read the
// row as well.
const QString kInternal = QStringLiteral(
    "Este código é interno - não pode ser alterado (excepto codificação de modelo 22 e anexo II).");
const QString kNoDelete = QStringLiteral("Este código é interno - não pode ser anulado.");
const QString kBelow100 = QStringLiteral("Não é possivel abrir códigos menores que 100.");
// The two refusals of a change look at different movements: this one at the members' accounts, the
// next at general movements too.
const QString kToCost = QStringLiteral(
    "Este código não pode ser alterado de proveito para custo porque já existem movimentos em conta-corrente de sócios.");
const QString kToNoMov = QStringLiteral("Este código não pode ser alterado para não movimento porque já tem movimentos.");
const QString kQuestion = QStringLiteral("Confirma anulação?");
const QString kUsedGeral = QStringLiteral(
    "Este código não pode ser eliminado porque já tem movimentos nos custos e proveitos.");
const QString kUsedSocio = QStringLiteral("Este código não pode ser eliminado porque já tem movimentos em conta corrente.");

// The internal codes and the treasury lines come with the data. 200 is carried
// by a member-account movement, 201 by a general movement, 203 only by a
// deleted one; 202 by none; 50 is an old code below 100.
void fixture(FormDriver &d)
{
    addRow(d, "cus_pro", {{"codigo", 200}, {"designacao", "Subsídios"}, {"tipo", "P"}, {"mov", "S"},
                          {"modelo22", "A1"}, {"num_bal", 106}});
    addRow(d, "cus_pro", {{"codigo", 201}, {"designacao", "Rendas"}, {"tipo", "C"}, {"mov", "S"}, {"num_bal", 206}});
    addRow(d, "cus_pro", {{"codigo", 202}, {"designacao", "Diversos"}, {"tipo", "C"}, {"mov", "S"},
                          {"modelo22", "C9"}, {"num_bal", 207}});
    addRow(d, "cus_pro", {{"codigo", 203}, {"designacao", "Velho"}, {"tipo", "C"}, {"mov", "S"}});
    // The form refuses to open codes below 100, so such a row can only be put in directly.
    addRow(d, "cus_pro", {{"codigo", 50}, {"designacao", "Antigo"}, {"tipo", "P"}, {"mov", "S"}});
    // Each of the three movements sets up one case: 200 blocked by a member's account, 201 by a
    // general movement, and 203 free because its movement is marked deleted.
    addRow(d, "cp_socio", {{"socio", 1}, {"codigo", 200}, {"nome_cp", "Subsídio"}});
    addRow(d, "cp_geral", {{"codigo", 201}, {"nome_cp", "Renda"}, {"data", QDate(2024, 1, 5)}});
    addRow(d, "cp_geral", {{"codigo", 203}, {"nome_cp", "Anulado"}, {"data", QDate(2024, 1, 6)}}, true);
}

bool checked(FormDriver &d, const char *option) { return d.get<QRadioButton>(option)->isChecked(); }
// The Tab looks the code up and starts the edit, so a form already editing has to be saved, undone
// or refused before the next call.
bool typeKey(FormDriver &d, int key) { return d.replace("xcodigo", QString::number(key)) && d.tab(); }
QVariantMap row(FormDriver &d, int code)
{
    const auto r = d.rows("SELECT trim(designacao) AS designacao, tipo, mov, trim(modelo22) AS modelo22, num_bal "
                          "FROM cus_pro WHERE _deleted = 0 AND codigo = ?", {code});
    // With no live row, value(0) gives an empty map instead of failing, and its columns read as ""
    // or 0. A check that expects empty values should therefore go along with one that expects
    // something, such as mov "N".
    return r.value(0);
}
} // namespace

void SetupTest::cus_pro_lookUp()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("cus_pro"));
    QVERIFY(typeKey(d, 201));
    QCOMPARE(d.text("estado"), QString("Alteração"));
    QCOMPARE(d.text("xdesignacao"), QString("Rendas"));
    QCOMPARE(d.value("xnum_bal").toLongLong(), 206);
    // The field shows the text of the treasury line, looked up from number 206; cus_pro itself
    // holds the number.
    QCOMPARE(d.text("xanexo2"), QString("Rendas, água e electricidade"));
    QVERIFY(checked(d, "opt_custo") && checked(d, "opt_sim"));
    QVERIFY(d.isEnabled("vis_ASS") && d.isEnabled("xmodelo22") && d.isEnabled("opt_proveito"));
    QVERIFY(d.click("reverter"));
    // A heading code: "Não", "Custo", and the movement's controls disabled.
    QVERIFY(typeKey(d, 110));
    QVERIFY(checked(d, "opt_nao") && checked(d, "opt_custo"));
    // A heading carries no movements, so type, box and line mean nothing for it and their controls
    // are locked.
    QVERIFY(!d.isEnabled("vis_ASS") && !d.isEnabled("xmodelo22") && !d.isEnabled("opt_proveito"));
    QVERIFY(d.click("reverter"));
    QVERIFY(typeKey(d, 111));
    QVERIFY(checked(d, "opt_proveito") && checked(d, "opt_sim"));
    QCOMPARE(d.text("xanexo2"), QString("Venda de anilhas"));
    QVERIFY(d.click("reverter"));
    // A new code: "Custo", "Sim", and "Anular" disabled, also while editing.
    QVERIFY(typeKey(d, 300));
    QCOMPARE(d.text("estado"), QString("Novo"));
    QCOMPARE(d.text("xdesignacao"), QString());
    QCOMPARE(d.text("xanexo2"), QString());
    QVERIFY(checked(d, "opt_custo") && checked(d, "opt_sim"));
    // Reaching this point by Tab has already started the edit, so this covers the edit state as
    // well.
    QVERIFY(!d.isEnabled("anular"));
    QVERIFY(d.isEnabled("guardar"));
    QVERIFY(d.messages().isEmpty());

    // The second page: code, designation, movement flag and type; a row chosen comes back.
    QVERIFY(d.click("reverter"));
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    auto *list = d.get<zrm::QueryList>("List1");
    // The fixture adds five codes; the other nine come with the data.
    QCOMPARE(list->rowCount(), 14);
    // The row is looked up by code, so the check does not depend on the list's order; a negative
    // result means the code is absent.
    const int r = list->find("codigo", 110);
    QVERIFY(r >= 0);
    QCOMPARE(list->value(r, "mov").toString(), QString("N"));
    QVERIFY(d.clickRow("List1", list->find("codigo", 201)));
    shoot(d, "cus_pro_list");
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 201);
    QCOMPARE(d.text("xdesignacao"), QString("Rendas"));
    // The state is blank because the code was chosen from the list and not typed.
    QCOMPARE(d.text("estado"), QString());
    shoot(d, "cus_pro_edit");
}

void SetupTest::cus_pro_entryCheck_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("title");
    // The two titles differ by one letter: the text fields and the picker's button use "Códigos",
    // the option buttons "Código".
    QTest::newRow("designation") << "xdesignacao" << "Códigos de custos e proveitos";
    QTest::newRow("modelo 22") << "xmodelo22" << "Códigos de custos e proveitos";
    QTest::newRow("picker") << "vis_ASS" << "Códigos de custos e proveitos";
    QTest::newRow("income") << "opt_proveito" << "Código de custos e proveitos";
    QTest::newRow("no movements") << "opt_nao" << "Código de custos e proveitos";
}

void SetupTest::cus_pro_entryCheck()
{
    QFETCH(QString, control);
    QFETCH(QString, title);
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("cus_pro"));
    QVERIFY(d.click(control));
    QCOMPARE(d.messages(), QStringList{"Tem de preencher o código."});
    QCOMPARE(d.boxes().last().title, title);
    QCOMPARE(d.focused(), QString("xcodigo"));
    QVERIFY(!d.isEnabled("guardar"));
    QVERIFY(!d.isVisible("C_LIST"));
    // The refused click changed no option.
    QVERIFY(checked(d, "opt_custo") && checked(d, "opt_sim"));
}

void SetupTest::cus_pro_internalCodes()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("cus_pro"));
    // A movement code: only the box and the line are stored.
    QVERIFY(typeKey(d, 111));
    QVERIFY(d.replace("xdesignacao", "Outra"));
    // The type is changed before the picker is opened, because the picker offers the lines of the
    // type on show: row 0 is 201 for a cost and would be 101 for income.
    QVERIFY(d.click("opt_custo"));
    QVERIFY(d.replace("xmodelo22", "B1"));
    QVERIFY(d.click("vis_ASS"));
    QVERIFY(d.doubleClickRow("C_LIST", 0));     // line 201 (cost lines now)
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{kInternal});
    QCOMPARE(d.boxes().last().title, QString("Aviso"));
    QVariantMap r = row(d, 111);
    QCOMPARE(r["designacao"].toString(), QString("Venda de anilhas"));
    QCOMPARE(r["tipo"].toString(), QString("P"));
    QCOMPARE(r["modelo22"].toString(), QString("B1"));
    QCOMPARE(r["num_bal"].toLongLong(), 201);
    QCOMPARE(d.focused(), QString("xcodigo"));
    // The form shows the stored row again and not what was typed, so the user sees what was really
    // saved.
    QCOMPARE(d.text("xdesignacao"), QString("Venda de anilhas"));
    QVERIFY(checked(d, "opt_proveito"));
    d.clearMessages();
    // A heading code: nothing is stored.
    QVERIFY(typeKey(d, 120));
    QVERIFY(d.replace("xdesignacao", "Outra"));
    // Turning a heading into a movement code is the change tried here; mov must still be "N"
    // afterwards.
    QVERIFY(d.click("opt_sim"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{kInternal});
    r = row(d, 120);
    QCOMPARE(r["designacao"].toString(), QString("Quotizações"));
    QCOMPARE(r["mov"].toString(), QString("N"));
    d.clearMessages();
    // An internal code without its row: "Novo", and no row is made.
    d.exec("UPDATE cus_pro SET _deleted = 1 WHERE codigo = 112");
    QVERIFY(typeKey(d, 112));
    QCOMPARE(d.text("estado"), QString("Novo"));
    QVERIFY(d.type("xdesignacao", "Nova"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{kInternal});
    QCOMPARE(d.scalar("SELECT count(*) FROM cus_pro WHERE codigo = 112 AND _deleted = 0").toInt(), 0);
    d.clearMessages();
    // Never deleted, and no question.
    QVERIFY(typeKey(d, 121));
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kNoDelete});
    // The refusal also ends the edit that typeKey had started: the key field is open again.
    QVERIFY(d.isEnabled("xcodigo"));
    QCOMPARE(d.scalar("SELECT count(*) FROM cus_pro WHERE codigo = 121 AND _deleted = 0").toInt(), 1);
}

void SetupTest::cus_pro_below100()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("cus_pro"));
    QVERIFY(typeKey(d, 42));
    QCOMPARE(d.text("estado"), QString("Novo"));
    QVERIFY(d.type("xdesignacao", "Baixo"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{kBelow100});
    // There is no _deleted condition, so the count would also show a row that was written and then
    // marked.
    QCOMPARE(d.scalar("SELECT count(*) FROM cus_pro WHERE codigo = 42").toInt(), 0);
    d.clearMessages();
    // Code 50 is already stored, yet the limit applies to changing it just as it does to opening
    // 42.
    QVERIFY(typeKey(d, 50));
    QVERIFY(d.replace("xdesignacao", "Mudado"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{kBelow100});
    QCOMPARE(row(d, 50)["designacao"].toString(), QString("Antigo"));
    d.clearMessages();
    // A stored code below 100 that no movement carries is deleted like any other.
    d.answer(true);
    // The key is not typed again: after the refused save the form still holds code 50, and this
    // click acts on it.
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kQuestion});
    QCOMPARE(d.scalar("SELECT count(*) FROM cus_pro WHERE codigo = 50 AND _deleted = 0").toInt(), 0);
    // With 50 gone, 110 is the lowest live code and so the first one shown.
    QCOMPARE(d.value("xcodigo").toLongLong(), 110);
}

void SetupTest::cus_pro_movementGuards()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("cus_pro"));
    // Income carried by a member account: never a cost; the rest of the save stands.
    QVERIFY(typeKey(d, 200));
    QVERIFY(d.replace("xdesignacao", "Subsídios e donativos"));
    QVERIFY(d.click("opt_custo"));
    QVERIFY(d.replace("xmodelo22", "A2"));
    QVERIFY(d.click("vis_ASS"));
    // Cost lines start at 201, so row 3 is 204. Had "Custo" not been clicked first, the list would
    // hold income lines.
    QVERIFY(d.doubleClickRow("C_LIST", 3));      // a cost line: 204
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{kToCost});
    QVariantMap r = row(d, 200);
    QCOMPARE(r["tipo"].toString(), QString("P"));
    QCOMPARE(r["designacao"].toString(), QString("Subsídios e donativos"));
    QCOMPARE(r["modelo22"].toString(), QString("A2"));
    QCOMPARE(r["num_bal"].toLongLong(), 204);
    QVERIFY(checked(d, "opt_proveito"));
    d.clearMessages();
    // ... nor a code without movements: only the designation is stored.
    QVERIFY(typeKey(d, 200));
    QVERIFY(d.replace("xdesignacao", "Subsídios"));
    QVERIFY(d.click("opt_nao"));
    QVERIFY(!d.isEnabled("vis_ASS") && !d.isEnabled("xmodelo22") && !d.isEnabled("opt_custo"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{kToNoMov});
    r = row(d, 200);
    // "SPA2" is mov "S", tipo "P" and box "A2" as the save before left them. The refusal of "Não"
    // keeps these three and the line, while the designation is still written.
    QCOMPARE(r["mov"].toString() + r["tipo"].toString() + r["modelo22"].toString(), QString("SPA2"));
    QCOMPARE(r["num_bal"].toLongLong(), 204);
    QCOMPARE(r["designacao"].toString(), QString("Subsídios"));
    d.clearMessages();
    // A cost carried by a general movement becomes income without a message ...
    QVERIFY(typeKey(d, 201));
    // The movement on 201 is a general one. The guard on the type concerns income turning into
    // cost on a member's account, so this change goes through.
    QVERIFY(d.click("opt_proveito"));
    QVERIFY(d.click("guardar"));
    QVERIFY(d.messages().isEmpty());
    QCOMPARE(row(d, 201)["tipo"].toString(), QString("P"));
    // ... but never loses its movements.
    QVERIFY(typeKey(d, 201));
    QVERIFY(d.click("opt_nao"));
    QVERIFY(d.click("guardar"));
    // The guard on "Não" does count general movements, so 201 keeps its "S".
    QCOMPARE(d.messages(), QStringList{kToNoMov});
    QCOMPARE(row(d, 201)["mov"].toString(), QString("S"));
    d.clearMessages();
    // A code no movement carries: without movements, type, box and line are cleared.
    QVERIFY(typeKey(d, 202));
    QVERIFY(d.click("opt_nao"));
    QVERIFY(d.click("guardar"));
    QVERIFY(d.messages().isEmpty());
    r = row(d, 202);
    QCOMPARE(r["mov"].toString(), QString("N"));
    // An empty type may be stored as a blank, hence the trim before comparing.
    QCOMPARE(r["tipo"].toString().trimmed(), QString());
    QCOMPARE(r["modelo22"].toString(), QString());
    QCOMPARE(r["num_bal"].toLongLong(), 0);
    // A new income code with a line.
    QVERIFY(typeKey(d, 300));
    QVERIFY(d.type("xdesignacao", "Donativos"));
    QVERIFY(d.click("opt_proveito"));
    QVERIFY(d.type("xmodelo22", "D1"));
    QVERIFY(d.click("vis_ASS"));
    // Income lines start at 101, so row 5 is 106. As above, the type has to be chosen before the
    // picker is opened.
    QVERIFY(d.doubleClickRow("C_LIST", 5));      // income line 106
    QVERIFY(d.click("guardar"));
    r = row(d, 300);
    // Four columns in one string: designation "Donativos", tipo "P", mov "S" and box "D1".
    QCOMPARE(r["designacao"].toString() + r["tipo"].toString() + r["mov"].toString() + r["modelo22"].toString(),
             QString("DonativosPSD1"));
    QCOMPARE(r["num_bal"].toLongLong(), 106);
    QCOMPARE(d.text("xanexo2"), QString("Subsídios e donativos"));
    QVERIFY(d.messages().isEmpty());
}

void SetupTest::cus_pro_delete()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("cus_pro"));
    // No: the edit is dropped.
    QVERIFY(typeKey(d, 202));
    QVERIFY(d.replace("xdesignacao", "Mudado"));
    d.answer(false);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kQuestion});
    QCOMPARE(d.boxes().last().title, QString("Eliminação de códigos"));
    // After a "No" the stored designation is back in place of "Mudado": answering the question
    // ends the edit either way.
    QCOMPARE(d.text("xdesignacao"), QString("Diversos"));
    QVERIFY(d.isEnabled("xcodigo"));
    d.clearMessages();
    // Carried by movements: refused after the question, and back in the key state.
    const struct { int code; QString refusal; } used[] = {{201, kUsedGeral}, {200, kUsedSocio}};
    for (const auto &u : used) {
        QVERIFY(typeKey(d, u.code));
        QVERIFY(d.replace("xdesignacao", "Mudado"));
        d.answer(true);
        QVERIFY(d.click("anular"));
        QCOMPARE(d.messages(), (QStringList{kQuestion, u.refusal}));
        QVERIFY(d.isEnabled("xcodigo"));
        QVERIFY(!d.isEnabled("guardar"));
        QCOMPARE(d.focused(), QString("xcodigo"));
        // The stored designation differs between the two codes, so the check is that the typed one
        // is gone.
        QVERIFY(d.text("xdesignacao") != QString("Mudado"));
        QCOMPARE(d.scalar("SELECT count(*) FROM cus_pro WHERE _deleted = 0 AND codigo = ?", {u.code}).toInt(), 1);
        // The next pass expects exactly the question and one refusal, so the texts of this one
        // must go.
        d.clearMessages();
    }
    // Only a deleted movement: the code goes; the form shows the first code.
    QVERIFY(typeKey(d, 203));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kQuestion});
    QCOMPARE(d.scalar("SELECT count(*) FROM cus_pro WHERE _deleted = 0 AND codigo = 203").toInt(), 0);
    // Code 50 is the lowest live code in this fixture, hence the first one shown after the
    // deletion.
    QCOMPARE(d.value("xcodigo").toLongLong(), 50);
    QCOMPARE(d.text("xdesignacao"), QString("Antigo"));
}

void SetupTest::cus_pro_picker()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("cus_pro"));
    QVERIFY(typeKey(d, 202));
    QVERIFY(!d.isVisible("C_LIST"));
    QVERIFY(d.click("vis_ASS"));
    QVERIFY(d.isVisible("C_LIST"));
    QVERIFY(d.isVisible("C_TITULO"));
    QCOMPARE(d.text("C_TITULO"), QString("Codificação Mapa Tesouraria"));
    QCOMPARE(d.focused(), QString("C_LIST"));
    auto *list = d.get<zrm::QueryList>("C_LIST");
    // Cost lines above 99 only, in number order.
    QCOMPARE(list->rowCount(), 7);
    QCOMPARE(list->value(0, "codigo").toLongLong(), 201);
    QCOMPARE(list->value(6, "codigo").toLongLong(), 207);
    shoot(d, "cus_pro_picker");
    // Moving on without a double click changes nothing.
    QVERIFY(d.focus("xmodelo22"));
    QVERIFY(!d.isVisible("C_LIST"));
    QCOMPARE(d.value("xnum_bal").toLongLong(), 207);
    QVERIFY(d.click("vis_ASS"));
    QVERIFY(d.doubleClickRow("C_LIST", 1));
    QCOMPARE(d.focused(), QString("xdesignacao"));
    QVERIFY(!d.isVisible("C_LIST"));
    // This 202 is the treasury line in row 1 and has nothing to do with the code being edited,
    // which happens to have the same number.
    QCOMPARE(d.value("xnum_bal").toLongLong(), 202);
    QCOMPARE(d.text("xanexo2"), QString("Seguro desportivo pago"));
    // Income now: the picker offers income lines; the line picked stays until another is.
    QVERIFY(d.click("opt_proveito"));
    QVERIFY(d.click("vis_ASS"));
    // The list fetched earlier is the same widget, filled anew each time the picker opens, so the
    // pointer still serves.
    QCOMPARE(list->rowCount(), 7);
    QCOMPARE(list->value(0, "codigo").toLongLong(), 101);
    QVERIFY(d.focus("xdesignacao"));
    QVERIFY(d.click("guardar"));
    QVariantMap r = row(d, 202);
    QCOMPARE(r["tipo"].toString(), QString("P"));
    QCOMPARE(r["num_bal"].toLongLong(), 202);
    QCOMPARE(d.text("xanexo2"), QString("Seguro desportivo pago"));
    // No lines at all: an empty list and no message.
    d.exec("UPDATE bal_tes SET _deleted = 1");
    QVERIFY(typeKey(d, 202));
    QVERIFY(d.click("vis_ASS"));
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(d.messages().isEmpty());
}

void SetupTest::cus_pro_print()
{
    FormDriver d;
    fixture(d);
    addRow(d, "socio", {{"nome", "Clube Columbófilo"}});
    zrm::reports::RecordingService rec;
    zrm::reports::ServiceScope scope(&rec);
    QVERIFY(d.open("cus_pro"));
    QVERIFY(d.click("imprimir"));
    QCOMPARE(rec.count(), 1);
    const auto &call = rec.last();
    QCOMPARE(call.templateName, QString("lcus_pro"));
    QCOMPARE(call.rows.size(), 14);
    // Code order puts 50 ahead of 110, the first of the codes that come with the data.
    QCOMPARE(call.rows[0].value("codigo").toLongLong(), 50);
    QCOMPARE(call.rows[1].value("codigo").toLongLong(), 110);
    QCOMPARE(call.param("nome_socio").toString().trimmed(), QString("Clube Columbófilo"));
    QCOMPARE(call.param("titulo").toString(), QString("Tabela de Custos e Proveitos"));
    // The document is tested before its first page is read; on failure the test stops here and
    // shows the report's error.
    QVERIFY2(call.document, qPrintable(call.error));
    const QStringList texts = call.document->pages[0].texts();
    QVERIFY(texts.contains("Tabela de Custos e Proveitos"));
    QVERIFY(texts.contains("Clube Columbófilo"));
    // The treasury line is printed as one piece, number and text together, so the number alone or
    // the text alone would not match.
    QVERIFY2(texts.contains("103 Venda de anilhas"), qPrintable(texts.join('|')));
    QVERIFY2(call.document->unknownNames.isEmpty(), qPrintable(call.document->unknownNames.join(',')));
    QCOMPARE(d.focused(), QString("xcodigo"));
    shoot(d, "cus_pro");
}
