// colect: the clubs, keyed by association and code.
#include "setup_test.h"

#include "reports/recorder.h"
#include "ui/form.h"
#include "ui/list.h"

#include <QTest>

namespace {
// The checks compare these texts whole. The association's messages and the code's are kept apart
// because the form tests the association first and reports a single problem at a time.
const QString kNoAssoc = QStringLiteral("Preencha o código de Associação.");
const QString kAssocMissing = QStringLiteral("A Associação não existe.");
const QString kNoCode = QStringLiteral("Preencha o código de Colectividade.");
const QString kQuestion = QStringLiteral("Deseja anular Colectividade ?");
const QString kGuard = QStringLiteral("Esta colectividade não pode ser anulada porque existe nos concorrentes.");

// Without associations the clubs are still added; the picker test uses this to get an empty
// association table.
void fixture(FormDriver &d, bool withAssociations = true)
{
    if (withAssociations) {
        // In code order the associations are 1, 3, 5 and in name order Faro, Lisboa, Porto. The
        // two orders differ, so the picker's row numbers show which one is in force.
        addRow(d, "associ", {{"codigo", 1}, {"nome", "Lisboa"}});
        addRow(d, "associ", {{"codigo", 3}, {"nome", "Porto"}});
        addRow(d, "associ", {{"codigo", 5}, {"nome", "Faro"}});
    }
    // ABD is added before ABC, so "first club in code order" cannot be met by the order of
    // insertion.
    addRow(d, "colect", {{"associ", 3}, {"codigo", "ABD"}, {"nome", "Amigos"}});
    // The postal suffix "045" has a leading zero, which would be lost if the value were handled as
    // a number.
    addRow(d, "colect", {{"associ", 3}, {"codigo", "ABC"}, {"nome", "Os Unidos"}, {"cod_post2", "045"}});
    addRow(d, "colect", {{"associ", 1}, {"codigo", "ABC"}, {"nome", "Lisboetas"}});
    // This club is marked deleted. The live clubs are three: 1/ABC, 3/ABC and 3/ABD, the number
    // the list, the reports and the counts start from.
    addRow(d, "colect", {{"associ", 1}, {"codigo", "ZZZ"}, {"nome", "Extinto"}}, true);
    // An inactive member of 3/ABC, and a deleted member of 1/ABC.
    addRow(d, "tconcorr", {{"numero", 10}, {"nome", "Sócio"}, {"associacao", 3}, {"colectivid", "ABC"}, {"activo", "N"}});
    addRow(d, "tconcorr", {{"numero", 11}, {"nome", "Antigo"}, {"associacao", 1}, {"colectivid", "ABC"}}, true);
}

// Association and code typed; Tab goes on to the name (the edit state).
bool typeKey(FormDriver &d, int assoc, const QString &code)
{
    // The order is fixed: the first Tab leaves the association and goes to the code, the second
    // looks the club up. The && chain stops at the first step that fails.
    return d.replace("xassoci", QString::number(assoc)) && d.tab() && d.replace("xcodigo", code) && d.tab();
}
} // namespace

void SetupTest::colect_lookUp()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("colect"));
    QCOMPARE(d.focused(), QString("xassoci"));
    QVERIFY(d.replace("xassoci", "3"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QString("xcodigo"));
    QCOMPARE(d.text("nome_associacao"), QString("Porto"));
    // The code turns into capitals in the field itself, before Tab, so the lookup already works
    // with "ABC".
    QVERIFY(d.type("xcodigo", "abc"));
    QCOMPARE(d.text("xcodigo"), QString("ABC"));
    QVERIFY(d.tab());
    QCOMPARE(d.text("estado"), QString("Alteração"));
    QCOMPARE(d.text("xnome"), QString("Os Unidos"));
    QCOMPARE(d.text("xcod_post2"), QString("045"));
    // "Desfazer": the association stays, the code and the fields are emptied.
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.value("xassoci").toLongLong(), 3);
    QCOMPARE(d.text("xcodigo"), QString());
    QCOMPARE(d.text("xnome"), QString());
    // The same code under another association is another club.
    QVERIFY(typeKey(d, 1, "ABC"));
    QCOMPARE(d.text("xnome"), QString("Lisboetas"));
    QVERIFY(d.click("reverter"));
    // A new code: "Novo", and "Anular" stays enabled.
    QVERIFY(d.replace("xassoci", "3"));
    QVERIFY(d.tab());
    QVERIFY(d.type("xcodigo", "NEW"));
    // Focus goes to a button instead of the name, so the code is looked up without starting an
    // edit, and the code field can be entered again below.
    QVERIFY(d.focus("novo"));
    QCOMPARE(d.text("estado"), QString("Novo"));
    QVERIFY(d.isEnabled("anular"));
    // A blank code looks nothing up.
    QVERIFY(d.focus("xcodigo"));
    QCOMPARE(d.text("xcodigo"), QString("NEW"));
    QVERIFY(d.replace("xcodigo", ""));
    QVERIFY(d.focus("novo"));
    // The state still reads "Novo" from the lookup of NEW: leaving the field blank neither looks
    // up nor resets anything.
    QCOMPARE(d.text("estado"), QString("Novo"));
    QVERIFY(d.messages().isEmpty());
}

void SetupTest::colect_entryChecks_data()
{
    QTest::addColumn<int>("assoc");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("enter");      // the control entered
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Association 0 stands for one not filled in, 9 is not in the fixture, and 3 exists, so with 3
    // the check gets as far as the blank code. With 0 or 9 the code is blank as well, yet the
    // association's message is the one expected.
    QTest::newRow("detail, no association") << 0 << "" << "xlocalidade" << kNoAssoc << "xassoci";
    QTest::newRow("detail, missing association") << 9 << "" << "xnome" << kAssocMissing << "xassoci";
    QTest::newRow("detail, blank code") << 3 << "" << "xemail" << kNoCode << "xcodigo";
    QTest::newRow("code, no association") << 0 << "" << "xcodigo" << kNoAssoc << "xassoci";
    QTest::newRow("code, missing association") << 9 << "" << "xcodigo" << kAssocMissing << "xassoci";
}

void SetupTest::colect_entryChecks()
{
    QFETCH(int, assoc);
    QFETCH(QString, enter);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("colect"));
    QVERIFY(d.replace("xassoci", QString::number(assoc)));
    // The form refuses the control being entered and sends the focus back to the field at fault,
    // so the focus checked below differs from the control asked for.
    QVERIFY(d.focus(enter));
    QCOMPARE(d.messages(), QStringList{message});
    QCOMPARE(d.boxes().last().title, QString("Aviso"));
    QCOMPARE(d.focused(), focus);
    // An enabled key and a disabled "Guardar" show that the refused entry did not start an edit.
    QVERIFY(d.isEnabled("xassoci"));
    QVERIFY(!d.isEnabled("guardar"));
}

void SetupTest::colect_saveAndUndo()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("colect"));
    // A new club, typed in lower case, is stored in upper case.
    QVERIFY(typeKey(d, 3, "new"));
    QCOMPARE(d.text("estado"), QString("Novo"));
    // The key is locked while editing, so that the fields cannot end up saved under another club.
    // Printing and the picker are locked along with it.
    QVERIFY(!d.isEnabled("xassoci"));
    QVERIFY(!d.isEnabled("imprimir"));
    QVERIFY(!d.isEnabled("imprimir2"));
    QVERIFY(!d.isEnabled("vis_ASS"));
    QVERIFY(d.type("xnome", "Novo Clube"));
    QVERIFY(d.type("xcod_post1", "4000"));
    QVERIFY(d.click("guardar"));
    // The code was typed as "new"; finding exactly one row under 'NEW' shows that it was stored in
    // capitals.
    QCOMPARE(d.rows("SELECT associ, codigo, trim(nome) AS nome, cod_post1 FROM colect WHERE codigo = 'NEW'").size(), 1);
    QCOMPARE(d.scalar("SELECT trim(nome) FROM colect WHERE codigo = 'NEW'").toString(), QString("Novo Clube"));
    QCOMPARE(d.focused(), QString("xassoci"));
    // The association stays after a save and the code is emptied, ready for the next club of the
    // same association.
    QCOMPARE(d.value("xassoci").toLongLong(), 3);
    QCOMPARE(d.text("xcodigo"), QString());
    QCOMPARE(d.text("xnome"), QString());
    // A change rewrites the club.
    QVERIFY(typeKey(d, 3, "ABD"));
    QVERIFY(d.replace("xnome", "Amigos do Porto"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.scalar("SELECT trim(nome) FROM colect WHERE associ = 3 AND codigo = 'ABD'").toString(),
             QString("Amigos do Porto"));
    // Three live clubs from the fixture and the new one make 4; the change of ABD added no row.
    QCOMPARE(d.scalar("SELECT count(*) FROM colect WHERE _deleted = 0").toInt(), 4);
    // "Desfazer" of a new club writes nothing.
    QVERIFY(typeKey(d, 5, "X1"));
    QVERIFY(d.type("xnome", "Nada"));
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.scalar("SELECT count(*) FROM colect WHERE associ = 5").toInt(), 0);
    QCOMPARE(d.value("xassoci").toLongLong(), 5);
    QCOMPARE(d.text("xcodigo"), QString());
    QVERIFY(d.messages().isEmpty());
}

void SetupTest::colect_delete()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("colect"));
    // No: nothing deleted, the edit dropped.
    QVERIFY(typeKey(d, 1, "ABC"));
    QVERIFY(d.replace("xnome", "Mudado"));
    d.answer(false);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kQuestion});
    QCOMPARE(d.boxes().last().title, QString("Anulação de Colectividades"));
    QVERIFY(d.isEnabled("xassoci"));
    QCOMPARE(d.scalar("SELECT count(*) FROM colect WHERE _deleted = 0").toInt(), 3);
    d.clearMessages();
    // An inactive member refuses; the edit stays.
    QVERIFY(typeKey(d, 3, "ABC"));
    QVERIFY(d.replace("xnome", "Mudado"));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), (QStringList{kQuestion, kGuard}));
    // The key is still locked and the typed name still there: a refusal, unlike a "No", leaves the
    // edit open. The undo below is needed before another key can be typed.
    QVERIFY(!d.isEnabled("xassoci"));
    QCOMPARE(d.text("xnome"), QString("Mudado"));
    QVERIFY(d.click("reverter"));
    d.clearMessages();
    // Only a deleted member: the club goes; the association stays.
    QVERIFY(typeKey(d, 1, "ABC"));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kQuestion});
    // 1/ABC was the one live club of association 1, so none is left; 1/ZZZ was marked from the
    // start.
    QCOMPARE(d.scalar("SELECT count(*) FROM colect WHERE _deleted = 0 AND associ = 1").toInt(), 0);
    QCOMPARE(d.value("xassoci").toLongLong(), 1);
    QCOMPARE(d.text("xcodigo"), QString());
    QCOMPARE(d.focused(), QString("xassoci"));
    // With a blank code nothing is deleted.
    QVERIFY(d.replace("xassoci", "3"));
    // A yes is prepared so that a question, if one came, would not be what keeps the clubs from
    // being deleted.
    d.answer(true);
    QVERIFY(d.click("anular"));
    // Three live clubs less the 1/ABC deleted above leave 2.
    QCOMPARE(d.scalar("SELECT count(*) FROM colect WHERE _deleted = 0").toInt(), 2);
}

void SetupTest::colect_picker()
{
    {
        // The block gives this form driver its own life: it is gone before the second one, with
        // associations, is set up.
        FormDriver d;
        fixture(d, false);
        QVERIFY(d.open("colect"));
        QVERIFY(d.click("vis_ASS"));
        QCOMPARE(d.messages(), QStringList{"Tem de preencher a Tabela de Associações."});
        QVERIFY(!d.isVisible("C_LIST"));
        QCOMPARE(d.focused(), QString("xassoci"));
    }
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("colect"));
    QVERIFY(!d.isVisible("C_LIST"));
    QVERIFY(d.click("vis_ASS"));
    QVERIFY(d.isVisible("C_LIST"));
    QVERIFY(d.isVisible("C_TITULO"));
    QCOMPARE(d.text("C_TITULO"), QString("Visualização de Associações Distritais"));
    QCOMPARE(d.focused(), QString("C_LIST"));
    auto *list = d.get<zrm::QueryList>("C_LIST");
    QCOMPARE(list->rowCount(), 3);
    QVERIFY(d.click("C_NOME"));
    QCOMPARE(list->value(0, "nome").toString().trimmed(), QString("Faro"));
    // Back to code order, so that row 1 is association 3; in name order it would be Lisboa.
    QVERIFY(d.click("C_CODIGO"));
    // Association 3 with an empty code: its first club in code order.
    QVERIFY(d.doubleClickRow("C_LIST", 1));
    QCOMPARE(d.focused(), QString("xassoci"));
    QVERIFY(!d.isVisible("C_LIST"));
    QCOMPARE(d.value("xassoci").toLongLong(), 3);
    QCOMPARE(d.text("nome_associacao"), QString("Porto"));
    QCOMPARE(d.text("xcodigo"), QString("ABC"));
    QCOMPARE(d.text("xnome"), QString("Os Unidos"));
    // The state is blank because the club was brought in by the picker and not by typing a code.
    QCOMPARE(d.text("estado"), QString());
    // That club is edited at once and "Guardar" rewrites it.
    QVERIFY(d.replace("xlocalidade", "Gaia"));
    QVERIFY(!d.isEnabled("vis_ASS"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.scalar("SELECT trim(localidade) FROM colect WHERE associ = 3 AND codigo = 'ABC'").toString(),
             QString("Gaia"));
    QCOMPARE(d.scalar("SELECT count(*) FROM colect WHERE _deleted = 0").toInt(), 3);
    // An association without clubs leaves everything empty.
    QVERIFY(d.click("vis_ASS"));
    // In code order row 2 is association 5, Faro, which has no clubs.
    QVERIFY(d.doubleClickRow("C_LIST", 2));
    QCOMPARE(d.value("xassoci").toLongLong(), 5);
    QCOMPARE(d.text("nome_associacao"), QString("Faro"));
    QCOMPARE(d.text("xcodigo"), QString());
    QCOMPARE(d.text("xnome"), QString());
    QVERIFY(d.messages().isEmpty());
}

void SetupTest::colect_browse()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("colect"));
    QVERIFY(d.replace("xassoci", "3"));
    QVERIFY(d.tab());
    QVERIFY(d.type("xcodigo", "ABD"));
    // The code is typed without a Tab; the list still opens on the row of that club.
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    auto *list = d.get<zrm::QueryList>("List1");
    QCOMPARE(d.focused(), QString("List1"));
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->currentRow(), 2);          // 1/ABC, 3/ABC, 3/ABD
    QVERIFY(d.clickRow("List1", 0));
    QCOMPARE(d.value("xassoci").toLongLong(), 1);
    QCOMPARE(d.text("xcodigo"), QString("ABC"));
    QVERIFY(d.click("ordem_nome"));
    QCOMPARE(list->value(0, "nome").toString().trimmed(), QString("Amigos"));
    QVERIFY(d.click("ordem_codigo"));
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QCOMPARE(d.focused(), QString("xassoci"));
    // The club clicked stays chosen through both changes of order and is loaded on the way back to
    // the first page.
    QCOMPARE(d.text("xcodigo"), QString("ABC"));
    QCOMPARE(d.text("xnome"), QString("Lisboetas"));
    QCOMPARE(d.text("nome_associacao"), QString("Lisboa"));
    QCOMPARE(d.text("estado"), QString());
}

void SetupTest::colect_print()
{
    FormDriver d;
    fixture(d);
    addRow(d, "socio", {{"nome", "Clube Columbófilo"}});
    zrm::reports::RecordingService rec;
    zrm::reports::ServiceScope scope(&rec);
    QVERIFY(d.open("colect"));
    QVERIFY(d.replace("xassoci", "3"));
    // "imprimir2" is clicked first, so the first recorded call must carry its template, lcolects,
    // and the second lcolect.
    QVERIFY(d.click("imprimir2"));
    QVERIFY(d.click("imprimir"));
    QCOMPARE(rec.count(), 2);
    QCOMPARE(rec.calls()[0].templateName, QString("lcolects"));
    QCOMPARE(rec.calls()[1].templateName, QString("lcolect"));
    for (const auto &call : rec.calls()) {
        // Association 3 is in the key field, but both reports hold all three live clubs: what is
        // typed does not narrow them.
        QCOMPARE(call.rows.size(), 3);
        QCOMPARE(call.rows[0].value("associ").toLongLong(), 1);
        QCOMPARE(call.rows[2].value("codigo").toString(), QString("ABD"));
        QCOMPARE(call.param("nome_socio").toString().trimmed(), QString("Clube Columbófilo"));
        QVERIFY2(call.document, qPrintable(call.error));
        const QStringList texts = call.document->pages[0].texts();
        QVERIFY(texts.contains("Clube Columbófilo"));
        QVERIFY(texts.contains("Tabela de Colectividades"));
        QVERIFY(texts.contains("Os Unidos"));
        // The texts are joined because "Porto" may be part of a longer piece, which a search for
        // an equal element would miss. The joined text also serves as the failure message.
        QVERIFY2(texts.join('|').contains("Porto"), qPrintable(texts.join('|')));
        QVERIFY2(call.document->unknownNames.isEmpty(), qPrintable(call.document->unknownNames.join(',')));
    }
    QCOMPARE(d.focused(), QString("xassoci"));
    QCOMPARE(d.value("xassoci").toLongLong(), 3);
}

void SetupTest::colect_shot()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("colect"));
    QVERIFY(typeKey(d, 3, "ABC"));
    shoot(d, "colect");
    // The picker's button is disabled during an edit, so the undo has to come before the second
    // picture.
    QVERIFY(d.click("reverter"));
    QVERIFY(d.click("vis_ASS"));
    shoot(d, "colect_picker");
}
