// The member statement: periods, the two options, the debts, the parameters.
#include "accounts_test.h"

#include "ui/form.h"
#include "reports/paint.h"

// Fills in the statement form as a user would and checks the report call that comes out of it: its
// rows, its parameters and the state the form returns to. The form proposes a period from 1
// January to today, so the expected dates are worked out from the current date. Going back to the
// member field resets that period, which is why the member has to be chosen before any dates are
// typed. The function below supplies the two runs of the debts test, with and without the paid
// movements. The remaining tests cover a missing member, a reversed period, an empty register and
// the member picker.
void AccountsTest::statementDebts_data()
{
    QTest::addColumn<bool>("unpaidOnly");
    QTest::addColumn<QStringList>("listed");
    // B lies inside the period but is settled, so it drops out of the second run. A and D lie
    // outside the period and are listed in neither.
    QTest::newRow("all") << false << QStringList{"B", "C"};
    QTest::newRow("unpaid") << true << QStringList{"C"};
}

// Puts movements just before, on and just after the limits of the proposed period. Shifting either
// limit by one day would change the list or the debts.
void AccountsTest::statementDebts()
{
    QFETCH(bool, unpaidOnly);
    QFETCH(QStringList, listed);
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), 1, 1);
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMember(d, 4, QStringLiteral("Rui"));
    // What is owed on a movement is total less vpago; for A, 40 - 10 = 30. None of these rows gets
    // a doc_pag, so B counts as paid through vpago alone.
    auto mov = [&](const QString &name, const QDate &data, const QString &total, const QString &vpago) {
        addRow(d, "cp_socio", {{"socio", 3}, {"data", data}, {"codigo", 112}, {"tipo", "P"}, {"nome_cp", name},
                               {"quant", "1"}, {"preco_un", total}, {"total", total}, {"vpago", vpago}, {"doc", 1}});
    };
    mov("A", first.addDays(-1), "40", "10");   // before: 30 owed before the period
    mov("B", first, "20", "20");               // first day, paid in full
    mov("C", today, "15", "5");                // last day, 10 owed
    mov("D", today.addDays(1), "100", "0");    // after: counts nowhere
    // Another member's movement dated today. If the statement weren't limited to the chosen
    // member, it would add a row to the list and 7.00 to the debt.
    addRow(d, "cp_socio", {{"socio", 4}, {"data", today}, {"codigo", 112}, {"quant", "1"}, {"preco_un", "7"}, {"total", "7"}, {"doc", 2}});
    QVERIFY2(d.open("lcc"), qPrintable(d.error()));
    QCOMPARE(d.focused(), QStringLiteral("xlocal1"));
    QCOMPARE(d.value("xdata1").toDate(), first);
    QCOMPARE(d.value("xdata2").toDate(), today);
    QVERIFY(d.replace("xlocal1", "3"));
    QVERIFY(d.tab());
    QCOMPARE(d.text("nome_local1"), QStringLiteral("Ana"));
    // Without this click the option group stays on its first choice, which lists paid movements
    // too.
    if (unpaidOnly)
        QVERIFY(d.click("Option2"));
    QVERIFY(d.click("Command1"));
    QCOMPARE(d.messages(), QStringList{});
    QCOMPARE(d.reports().count(), 1);
    const auto &call = d.reports().last();
    QCOMPARE(call.templateName, QStringLiteral("lcsoc"));
    QVERIFY2(call.error.isEmpty(), qPrintable(call.error));
    QVERIFY(call.document);
    QVERIFY2(call.document->unknownNames.isEmpty(), qPrintable(call.document->unknownNames.join(", ")));
    // A picture is written only in the run with all movements and when ZRM_SHOTS is set, so an
    // ordinary run leaves no file behind.
    if (!unpaidOnly && !qEnvironmentVariableIsEmpty("ZRM_SHOTS"))
        zrm::reports::renderPage(*call.document, 0, 110).save(qEnvironmentVariable("ZRM_SHOTS") + "/lcsoc.png");
    // Names are trimmed before the comparison, since text columns can come back padded with
    // blanks.
    QStringList names;
    for (const auto &r : call.rows)
        names << r.value("nome_cp").toString().trimmed();
    QCOMPARE(names, listed);
    // C is the last row in both runs, with 15 - 5 = 10.00 owed.
    QCOMPARE(call.rows.last().value("divida").value<zrm::Decimal>(), zrm::Decimal(10, 2));
    QCOMPARE(call.rows.last().value("nome").toString().trimmed(), QStringLiteral("Ana"));
    QVERIFY(call.rows.last().value("doc_pag").toLongLong() == 0 && call.rows.last().value("data_pag").toDate().isNull());
    // The same in both runs, because B owes nothing whether it is listed or not: 30.00 from before
    // the period plus 10.00 inside it gives 40.00. Both values are passed as text with two
    // decimals.
    QCOMPARE(call.param("divida_anterior").toString(), QStringLiteral("30.00"));
    QCOMPARE(call.param("divida_total").toString(), QStringLiteral("40.00"));
    QCOMPARE(call.param("tipo_cc").toString(), unpaidOnly ? QStringLiteral("(Apenas os documentos não pagos)")
                                                          : QStringLiteral("(Todos os movimentos)"));
    QCOMPARE(call.param("periodos").toString(), QStringLiteral("Da data %1 à data %2")
                                                    .arg(first.toString("dd/MM/yyyy"), today.toString("dd/MM/yyyy")));
    // Afterwards the member stays and the rest is back on its defaults.
    QCOMPARE(d.focused(), QStringLiteral("xlocal1"));
    QCOMPARE(d.value("xlocal1").toLongLong(), 3);
    // Back on choice 1 even in the run that clicked Option2.
    QCOMPARE(d.value("Optiongroup9").toInt(), 1);
}

void AccountsTest::statementChecks()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    QVERIFY2(d.open("lcc"), qPrintable(d.error()));
    QVERIFY(d.click("Command1"));
    QCOMPARE(d.messages(), QStringList{QStringLiteral("O sócio não existe.")});
    QCOMPARE(d.focused(), QStringLiteral("xlocal1"));
    // The refusal comes before any report is made, so not even an empty one is recorded.
    QCOMPARE(d.reports().count(), 0);
    // A period typed before the member is chosen goes back to its default.
    QVERIFY(d.replace("xdata1", "01/01/2000"));
    QVERIFY(d.click("xlocal1"));
    QCOMPARE(d.value("xdata1").toDate(), QDate(QDate::currentDate().year(), 1, 1));
    // A period whose first day is after its last lists nothing; the debts are those before it.
    QVERIFY(d.replace("xlocal1", "3"));
    QVERIFY(d.tab());
    // The dates are typed after the member, as entering xlocal1 again would put the proposed
    // period back.
    QVERIFY(d.replace("xdata1", "01/01/2030"));
    QVERIFY(d.replace("xdata2", "01/01/2020"));
    QVERIFY(d.click("Command1"));
    QCOMPARE(d.reports().count(), 1);
    QCOMPARE(d.reports().last().rows.size(), 0);
    // Ana has no movements here, so nothing is owed before 2030 either. The total is still passed
    // as "0.00", not left blank.
    QCOMPARE(d.reports().last().param("divida_total").toString(), QStringLiteral("0.00"));
}

void AccountsTest::statementEmptyRegister()
{
    FormDriver d;
    // Clears the register first, so the test doesn't depend on the rows a new data folder starts
    // with.
    QVERIFY(d.exec("DELETE FROM tconcorr"));
    QVERIFY2(d.open("lcc"), qPrintable(d.error()));
    d.settle();
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Ainda não existem sócios registados na aplicação.")});
    // The form may already be gone or still be on its way out; both count as closed.
    QVERIFY(!d.form() || d.form()->isClosing());
}

// The form has passed its opening check with one member, so it has to look at the register again
// when the picker is asked for.
void AccountsTest::statementPickerEmptied()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    QVERIFY2(d.open("lcc"), qPrintable(d.error()));
    // The register emptied while the form is open: one message, then the form closes.
    QVERIFY(d.exec("DELETE FROM tconcorr"));
    QVERIFY(d.click("vis_local1"));
    d.settle();
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Ainda não existem sócios registados na aplicação.")});
    QVERIFY(!d.form() || d.form()->isClosing());
}

void AccountsTest::statementPicker()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMember(d, 4, QStringLiteral("Bia"));
    QVERIFY2(d.open("lcc"), qPrintable(d.error()));
    QVERIFY(d.replace("xdata1", "02/02/2020"));
    QVERIFY(d.click("vis_local1"));
    QVERIFY(d.isVisible("local_panel"));
    // Rows count from zero, so row 1 is the second member, number 4.
    QVERIFY(d.doubleClickRow("local_list", 1));
    QCOMPARE(d.focused(), QStringLiteral("xlocal1"));
    QCOMPARE(d.value("xlocal1").toLongLong(), 4);
    QCOMPARE(d.text("nome_local1"), QStringLiteral("Bia"));
    // The date typed before the picker was opened is lost: choosing a member leads back to
    // xlocal1, and that restores the proposed period.
    QCOMPARE(d.value("xdata1").toDate(), QDate(QDate::currentDate().year(), 1, 1));
    QVERIFY(!d.isVisible("local_panel"));
}
