// associ: the maintenance cycle on the district associations.
#include "setup_test.h"

#include "reports/recorder.h"
#include "ui/form.h"
#include "ui/list.h"

#include <QTest>

namespace {
const QString kNoCode = QStringLiteral("Preencha o código de Associação.");
const QString kQuestion = QStringLiteral("Deseja anular Associação Distrital ?");
const QString kGuard = QStringLiteral("Esta associação não pode ser anulada porque existe nas colectividades.");

// Associations 1 and 3; a club of 3, and a deleted club of 1.
void fixture(FormDriver &d)
{
    addRow(d, "associ", {{"codigo", 3}, {"nome", "Porto"}, {"localidade", "Porto"}, {"cod_post2", 45}});
    addRow(d, "associ", {{"codigo", 1}, {"nome", "Lisboa"}, {"morada_1", "Rua A"}});
    addRow(d, "colect", {{"associ", 3}, {"codigo", "ABC"}, {"nome", "Os Unidos"}});
    addRow(d, "colect", {{"associ", 1}, {"codigo", "XYZ"}, {"nome", "Extinto"}}, true);
}

// Opens the form and types the key; Tab goes on to the name, which starts the edit.
bool openOn(FormDriver &d, int key)
{
    if (!d.open("associ"))
        return false;
    return d.replace("xcodigo", QString::number(key)) && d.tab();
}
// The same, and back to the key state showing the key's row.
bool showKey(FormDriver &d, int key)
{
    return openOn(d, key) && d.click("reverter");
}
} // namespace

void SetupTest::associ_lookUp()
{
    FormDriver d;
    fixture(d);
    QVERIFY2(d.open("associ"), qPrintable(d.error()));
    QCOMPARE(d.focused(), QString("xcodigo"));
    QCOMPARE(d.text("estado"), QString());
    QVERIFY(!d.isEnabled("guardar"));

    QVERIFY(d.type("xcodigo", "3"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QString("xnome"));
    QCOMPARE(d.text("estado"), QString("Alteração"));
    QCOMPARE(d.text("xnome"), QString("Porto"));
    QCOMPARE(d.value("xcod_post2").toLongLong(), 45);
    QVERIFY(d.isEnabled("anular"));
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.text("estado"), QString());

    // Leaving the key for a button looks it up without starting the edit.
    QVERIFY(d.replace("xcodigo", "7"));
    QVERIFY(d.focus("novo"));
    QCOMPARE(d.text("estado"), QString("Novo"));
    QCOMPARE(d.text("xnome"), QString());
    QCOMPARE(d.value("xcod_post2").toLongLong(), 0);
    QVERIFY(!d.isEnabled("anular"));
    QVERIFY(d.isEnabled("xcodigo"));
    // 0 looks nothing up.
    QVERIFY(d.replace("xcodigo", "3"));
    QVERIFY(d.focus("novo"));
    QVERIFY(d.replace("xcodigo", "0"));
    QVERIFY(d.focus("novo"));
    QCOMPARE(d.text("estado"), QString());
    QCOMPARE(d.text("xnome"), QString("Porto"));
    // Three digits cannot be typed.
    QVERIFY(d.replace("xcodigo", "123"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 12);
    // "Novo": key 0, every field empty, estado blank.
    QVERIFY(d.click("novo"));
    QCOMPARE(d.focused(), QString("xcodigo"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 0);
    QCOMPARE(d.text("xnome"), QString());
    QCOMPARE(d.text("estado"), QString());
    QVERIFY(d.messages().isEmpty());
}

void SetupTest::associ_entryCheck()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("associ"));
    QVERIFY(d.focus("xlocalidade"));
    QCOMPARE(d.messages(), QStringList{kNoCode});
    QCOMPARE(d.boxes().last().title, QString("Aviso"));
    QCOMPARE(d.boxes().last().icon, zrm::BoxIcon::Information);
    QCOMPARE(d.focused(), QString("xcodigo"));
    QVERIFY(d.isEnabled("xcodigo"));
    QVERIFY(!d.isEnabled("guardar"));
    QVERIFY(d.isEnabled("novo"));
}

void SetupTest::associ_saveNewAndChanged()
{
    FormDriver d;
    fixture(d);
    QVERIFY(openOn(d, 7));
    QVERIFY(d.focus("xnome"));
    // Edit state: the key and the second page are locked.
    QVERIFY(!d.isEnabled("xcodigo"));
    QVERIFY(d.isEnabled("guardar"));
    QVERIFY(!d.isEnabled("novo"));
    QVERIFY(!d.isEnabled("imprimir"));
    QVERIFY(d.type("xnome", "Setúbal"));
    QVERIFY(d.type("xcod_post2", "045"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(liveValues(d, "associ", "nome", "codigo"), (QStringList{"Lisboa", "Porto", "Setúbal"}));
    QCOMPARE(d.scalar("SELECT cod_post2 FROM associ WHERE codigo = 7").toLongLong(), 45);
    // Back in the key state, on the saved row.
    QCOMPARE(d.focused(), QString("xcodigo"));
    QVERIFY(d.isEnabled("xcodigo"));
    QVERIFY(!d.isEnabled("guardar"));
    QCOMPARE(d.text("estado"), QString());
    QCOMPARE(d.text("xnome"), QString("Setúbal"));

    // A change of an existing row rewrites it.
    QVERIFY(d.replace("xcodigo", "3"));
    QVERIFY(d.tab());
    QCOMPARE(d.text("estado"), QString("Alteração"));
    QVERIFY(d.replace("xnome", "Porto Norte"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(liveValues(d, "associ", "nome", "codigo"), (QStringList{"Lisboa", "Porto Norte", "Setúbal"}));
    QCOMPARE(d.scalar("SELECT count(*) FROM associ").toInt(), 3);
    QCOMPARE(d.text("xnome"), QString("Porto Norte"));
    QVERIFY(d.messages().isEmpty());
}

void SetupTest::associ_undo()
{
    FormDriver d;
    fixture(d);
    // A changed row: the stored values come back.
    QVERIFY(openOn(d, 3));
    QVERIFY(d.replace("xnome", "Outro"));
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.text("xnome"), QString("Porto"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 3);
    QVERIFY(d.isEnabled("xcodigo"));
    QCOMPARE(liveValues(d, "associ", "nome", "codigo"), (QStringList{"Lisboa", "Porto"}));
    // A new row: the first association in number order.
    QVERIFY(d.replace("xcodigo", "9"));
    QVERIFY(d.tab());
    QVERIFY(d.type("xnome", "Nova"));
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 1);
    QCOMPARE(d.text("xnome"), QString("Lisboa"));
    QCOMPARE(d.scalar("SELECT count(*) FROM associ").toInt(), 2);
}

void SetupTest::associ_deleteNo()
{
    FormDriver d;
    fixture(d);
    QVERIFY(openOn(d, 1));
    QVERIFY(d.replace("xnome", "Mudado"));
    d.answer(false);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kQuestion});
    QCOMPARE(d.boxes().last().title, QString("Anulação de Associações"));
    QCOMPARE(d.boxes().last().kind, zrm::BoxKind::Question);
    // The edit is dropped, nothing deleted.
    QVERIFY(d.isEnabled("xcodigo"));
    QCOMPARE(d.text("xnome"), QString("Lisboa"));
    QCOMPARE(liveValues(d, "associ", "codigo", "codigo"), (QStringList{"1", "3"}));
}

void SetupTest::associ_deleteGuard()
{
    FormDriver d;
    fixture(d);
    // 3 has a club: refused, and in the edit state the typed values stay.
    QVERIFY(openOn(d, 3));
    QVERIFY(d.replace("xnome", "Mudado"));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), (QStringList{kQuestion, kGuard}));
    QVERIFY(!d.isEnabled("xcodigo"));
    QVERIFY(d.isEnabled("guardar"));
    QCOMPARE(d.text("xnome"), QString("Mudado"));
    QCOMPARE(liveValues(d, "associ", "codigo", "codigo"), (QStringList{"1", "3"}));
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.text("xnome"), QString("Porto"));
    d.clearMessages();

    // 1 has only a deleted club: deleted; the form goes on with the first row.
    QVERIFY(d.replace("xcodigo", "1"));
    QVERIFY(d.tab());
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), QStringList{kQuestion});
    QCOMPARE(liveValues(d, "associ", "codigo", "codigo"), QStringList{"3"});
    QCOMPARE(d.value("xcodigo").toLongLong(), 3);
    QCOMPARE(d.text("xnome"), QString("Porto"));
    QCOMPARE(d.focused(), QString("xcodigo"));

    // The number of a deleted association is free again; the last one deleted leaves 0.
    d.exec("UPDATE colect SET _deleted = 1");
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 0);
    QCOMPARE(d.text("xnome"), QString());
    QVERIFY(d.replace("xcodigo", "1"));
    QVERIFY(d.tab());
    QCOMPARE(d.text("estado"), QString("Novo"));
}

void SetupTest::associ_browse()
{
    FormDriver d;
    fixture(d);
    QVERIFY(showKey(d, 3));
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    QCOMPARE(d.focused(), QString("List1"));
    auto *list = d.get<zrm::QueryList>("List1");
    QVERIFY(list);
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->currentRow(), 1);          // on the key of the first page
    QVERIFY(d.clickRow("List1", 0));
    QCOMPARE(d.value("xcodigo").toLongLong(), 1);
    QVERIFY(d.click("ordem_nome"));
    QCOMPARE(list->value(0, "nome").toString().trimmed(), QString("Lisboa"));
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QCOMPARE(d.focused(), QString("xcodigo"));
    QCOMPARE(d.text("xnome"), QString("Lisboa"));
    QCOMPARE(d.text("estado"), QString());
    QVERIFY(d.focus("novo"));
    QCOMPARE(d.text("estado"), QString("Alteração"));

    // A key without row puts the list on its first row; the edit state locks the page.
    QVERIFY(d.replace("xcodigo", "50"));
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 50);
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QVERIFY(d.focus("xnome"));
    QVERIFY(!d.selectPage("pageframe1", "Consultar"));
}

void SetupTest::associ_print()
{
    FormDriver d;
    fixture(d);
    addRow(d, "socio", {{"nome", "Clube Columbófilo"}});
    zrm::reports::RecordingService rec;
    zrm::reports::ServiceScope scope(&rec);
    QVERIFY(showKey(d, 3));
    QVERIFY(d.click("imprimir"));
    QCOMPARE(rec.count(), 1);
    const auto &call = rec.last();
    QCOMPARE(call.templateName, QString("lassoci"));
    QCOMPARE(call.rows.size(), 2);
    QCOMPARE(call.rows[0].value("codigo").toLongLong(), 1);
    QCOMPARE(call.rows[1].value("codigo").toLongLong(), 3);
    QCOMPARE(call.param("nome_socio").toString().trimmed(), QString("Clube Columbófilo"));
    QVERIFY2(call.document, qPrintable(call.error));
    const QStringList texts = call.document->pages[0].texts();
    QVERIFY(texts.contains("Clube Columbófilo"));
    QVERIFY(texts.contains("Tabela de Associações Distritais"));
    QVERIFY(texts.contains("Lisboa"));
    QVERIFY(call.document->unknownNames.isEmpty());
    QCOMPARE(d.focused(), QString("xcodigo"));
    QCOMPARE(d.text("xnome"), QString("Porto"));
}

void SetupTest::associ_secondCopy()
{
    FormDriver d;
    fixture(d);
    // The first copy starts association 7 ...
    QVERIFY(openOn(d, 7));
    zrm::Form *first = d.form();
    QVERIFY(d.type("xnome", "Primeira"));
    // ... the second copy saves 7 meanwhile.
    QVERIFY(openOn(d, 7));
    QVERIFY(d.form() != first);
    QVERIFY(d.type("xnome", "Segunda"));
    QVERIFY(d.click("guardar"));
    d.closeForm();
    QCOMPARE(d.form(), first);
    first->activateWindow();
    d.settle();
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{"Esta associação já foi gravada noutra janela entretanto. Nada foi gravado."});
    QCOMPARE(d.scalar("SELECT count(*) FROM associ WHERE codigo = 7").toInt(), 1);
    QCOMPARE(d.scalar("SELECT trim(nome) FROM associ WHERE codigo = 7").toString(), QString("Segunda"));
    // Still editing: "Desfazer" leaves the edit.
    QVERIFY(d.isEnabled("guardar"));
    QVERIFY(d.click("reverter"));
    QVERIFY(d.isEnabled("xcodigo"));
    d.clearMessages();

    // A row being changed here and deleted by the other copy is not written back.
    QVERIFY(d.replace("xcodigo", "1"));
    QVERIFY(d.tab());
    QCOMPARE(d.text("estado"), QString("Alteração"));
    QVERIFY(d.replace("xnome", "Lisboa e Vale"));
    QVERIFY(openOn(d, 1));
    d.answer(true);
    QVERIFY(d.click("anular"));
    d.closeForm();
    QCOMPARE(d.form(), first);
    first->activateWindow();
    d.settle();
    d.clearMessages();
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{"Esta associação foi anulada noutra janela entretanto. Nada foi gravado."});
    QCOMPARE(d.scalar("SELECT count(*) FROM associ WHERE codigo = 1 AND _deleted = 0").toInt(), 0);
}

void SetupTest::associ_shot()
{
    FormDriver d;
    fixture(d);
    QVERIFY(openOn(d, 3));
    shoot(d, "associ");
    QVERIFY(d.click("reverter"));
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    shoot(d, "associ_list");
}
