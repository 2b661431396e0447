// The older member account form: payments on the movement row, its receipt.
#include "accounts_test.h"

#include "ui/fields.h"
#include "ui/list.h"

namespace {
// Opens the older form, types the member's number and leaves the field with Tab. The focus has to
// land on Grid1, so the member needs a movement beforehand; without one the form goes to xdata
// instead, as olderChecks shows. A failing QVERIFY or QCOMPARE returns from this helper alone, so
// the calling test carries on with its own steps.
void openMember(FormDriver &d, qint64 socio)
{
    QVERIFY2(d.open("cp_socio_seg"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", QString::number(socio)));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
}
} // namespace

// Follows one member through two payments made under one document number, then the receipt that
// joins them. The steps lean on each other: the second payment's proposed number and date come
// from the first, and the receipt is asked on the row paid last.
void AccountsTest::olderPayAndReceipt()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    // Two unpaid movements of 20 and 30. Their sum is the 50.00 expected from the receipt further
    // down.
    addMovement(d, 3, 1, 112, "20", {}, {}, "0", false, QDate(2024, 1, 1));
    addMovement(d, 3, 2, 111, "30", "0000001/24", "0000005/24", "0", false, QDate(2024, 1, 2));
    openMember(d, 3);
    QCOMPARE(d.get<zrm::QueryList>("Grid1")->columns().size(), 9);
    QVERIFY(d.isEnabled("pagar") && !d.isEnabled("Comprovativo"));
    // The answer is queued ahead of the click, because the question has already been asked and
    // closed by the time click returns.
    d.answer(true);
    QVERIFY(d.click("pagar"));
    QCOMPARE(d.boxes().last().text, QStringLiteral("Deseja efectuar pagamento ?"));
    QCOMPARE(d.boxes().last().title, QStringLiteral("Pagamentos"));
    QCOMPARE(d.focused(), QStringLiteral("xdocpag"));
    // No movement has a payment number yet, so the proposal is 1. The second payment is offered 2,
    // one past the highest used.
    QCOMPARE(d.value("xdocpag").toLongLong(), 1);
    QCOMPARE(d.value("xdatapag").toDate(), QDate::currentDate());
    // With the list disabled the selection can't move to another movement while a payment is half
    // entered.
    QVERIFY(!d.isEnabled("xdata") && !d.isEnabled("Grid1") && !d.isEnabled("novo") && d.isEnabled("guardar"));
    QVERIFY(d.replace("xdatapag", "10/04/2024"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Deseja efectuar pagamento ?")});
    // Sorted by doc: rows[0] is the movement of 20, rows[1] the one of 30 just paid. The highest
    // number among the others is 1, so renumbering gives the paid row 2 again.
    auto rows = liveMovements(d, "doc");
    QCOMPARE(rows.size(), 2);
    // Paid whole on its row, renumbered after the others, vpago untouched.
    QCOMPARE(rows[1]["doc"].toLongLong(), 2);
    QCOMPARE(rows[1]["doc_pag"].toLongLong(), 1);
    // Typed day first, 10/04/2024, and stored as ISO text: 10 April, not 4 October.
    QCOMPARE(rows[1]["data_pag"].toString(), QStringLiteral("2024-04-10"));
    QCOMPARE(rows[1]["vpago"].toLongLong(), 0);
    QCOMPARE(rows[1]["anilha1"].toString(), QStringLiteral("0000001/24"));
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    QVERIFY(!d.isEnabled("pagar") && d.isEnabled("Comprovativo"));
    // The other movement under the same number.
    auto *grid = d.get<zrm::QueryList>("Grid1");
    QVERIFY(d.clickRow("Grid1", grid->find("doc", 1)));
    QVERIFY(d.isEnabled("pagar"));
    d.answer(true);
    QVERIFY(d.click("pagar"));
    QCOMPARE(d.value("xdocpag").toLongLong(), 2);
    // After a first payment the form proposes that payment's date in place of today's.
    QCOMPARE(d.value("xdatapag").toDate(), QDate(2024, 4, 10));
    // Overwrites the proposed 2: several movements may share a payment number, and that is what
    // puts them on one receipt.
    QVERIFY(d.replace("xdocpag", "1"));
    QVERIFY(d.replace("xdatapag", "11/04/2024"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_socio WHERE _deleted = 0 AND doc_pag = 1").toLongLong(), 2);
    // The receipt of number 1, asked on the movement paid on 11/04.
    const int row = grid->find("data_pag", "2024-04-11");
    // A negative row would mean that no listed movement has that payment date.
    QVERIFY(row >= 0);
    QVERIFY(d.clickRow("Grid1", row));
    QVERIFY(d.click("Comprovativo"));
    const auto &call = d.reports().last();
    QCOMPARE(call.templateName, QStringLiteral("LREC"));
    QVERIFY2(call.error.isEmpty(), qPrintable(call.error));
    QCOMPARE(call.rows.size(), 2);
    QCOMPARE(call.param("comprovativo").toLongLong(), 1);
    // The two rows were paid on 10 and 11 April; the heading takes the date of the row selected in
    // the list.
    QCOMPARE(call.param("comprovativo_data").toDate(), QDate(2024, 4, 11));
    QCOMPARE(call.param("socio_nome").toString(), QStringLiteral("Ana"));
    // These rows are settled whole, so their debt reads 0.00. The receipt asked from cp_pag
    // differs: there divida holds the movement's full total.
    for (const auto &r : call.rows)
        QCOMPARE(r.value("divida").value<zrm::Decimal>(), zrm::Decimal(0, 2));
    // Adding the two totals keeps the check free of row order: 20.00 + 30.00 = 50.00.
    QCOMPARE(call.rows[0].value("total").value<zrm::Decimal>() + call.rows[1].value("total").value<zrm::Decimal>(),
             zrm::Decimal(50, 2));
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    QCOMPARE(grid->currentRow(), row);
    // The next new movement starts from the payment date.
    QVERIFY(d.click("novo"));
    QCOMPARE(d.value("xdata").toDate(), QDate(2024, 4, 11));
    QVERIFY(!d.isEnabled("xdocpag") && !d.isEnabled("pagar"));
}

// Saves a very small movement, then tries a payment without a number and a code of the wrong kind,
// all in one open form. What one step leaves behind, messages included, is the starting point of
// the next.
void AccountsTest::olderChecks()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    QVERIFY2(d.open("cp_socio_seg"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "3"));
    QVERIFY(d.tab());
    // A member without movements goes straight to a new entry, which is why openMember, with its
    // check for Grid1, isn't used here.
    QCOMPARE(d.focused(), QStringLiteral("xdata"));
    // 0.01 × 0.01 passes here and is saved with a total of 0.00; code 141 is taken.
    QVERIFY(d.replace("xcodigo", "141"));
    QVERIFY(d.tab());
    QVERIFY(d.replace("xquant", "0.01"));
    QVERIFY(d.replace("xpreco_un", "0.01"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{});
    auto rows = liveMovements(d);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["codigo"].toLongLong(), 141);
    QCOMPARE(rows[0]["total"].toLongLong(), 0);
    QCOMPARE(rows[0]["doc_pag"].toLongLong(), 0);
    // A payment with no number is refused.
    d.answer(true);
    QVERIFY(d.click("pagar"));
    // Zero in doc_pag is how an unpaid row is marked, as checked just above, so it can't serve as
    // a payment number.
    QVERIFY(d.replace("xdocpag", "0"));
    QVERIFY(d.click("guardar"));
    // Taken rather than just read: the record has to be empty again for the last check, which
    // expects the code message alone.
    QCOMPARE(d.takeMessages(), (QStringList{QStringLiteral("Deseja efectuar pagamento ?"),
                                            QStringLiteral("Tem de preencher o numero de documento e data de pagamento.")}));
    QCOMPARE(d.focused(), QStringLiteral("xdocpag"));
    // "Desfazer" drops it.
    QVERIFY(d.click("reverter"));
    QCOMPARE(liveMovements(d)[0]["doc_pag"].toLongLong(), 0);
    // A cost code is refused by the code field.
    QVERIFY(d.click("novo"));
    QVERIFY(d.replace("xcodigo", "142"));
    // The code is checked on leaving the field, so the refusal comes without a click on "guardar".
    QVERIFY(d.tab());
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Só pode lançar códigos sinalizados como proveitos (P).")});
}

// A movement can carry a payment in two ways, and the form treats them differently. An amount in
// vpago blocks the action outright; doc_pag with data_pag on the row itself leads to a second
// question, and Yes lets the action go on.
void AccountsTest::olderPaidChange()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    // Written directly because the row must start out paid, with number 7 and a date. Its name,
    // "Pago", is how the query at the end finds it again after its number has changed.
    addRow(d, "cp_socio", {{"socio", 3}, {"data", QDate(2024, 1, 1)}, {"codigo", 112}, {"tipo", "P"}, {"nome_cp", "Pago"},
                           {"quant", "1"}, {"preco_un", "8"}, {"total", "8"}, {"doc", 1}, {"doc_pag", 7},
                           {"data_pag", QDate(2024, 2, 2)}});
    addMovement(d, 3, 2, 112, "9", {}, {}, "4", false, QDate(2024, 1, 2));
    openMember(d, 3);
    auto *grid = d.get<zrm::QueryList>("Grid1");
    // With payment lines: neither paid, changed nor cancelled.
    const QString paid = QStringLiteral("Ente movimento já tem pagamentos efectuados.");
    d.answer(true);
    // No row is clicked first: the list opens on doc 2, the movement with 4 of its 9 already paid.
    QVERIFY(d.click("pagar"));
    QCOMPARE(d.takeMessages().last(), paid);
    // A paid movement: the second question; No keeps it.
    QVERIFY(d.clickRow("Grid1", grid->find("doc", 1)));
    // Answers are used up in order: Yes to the ordinary question, No to the warning about the
    // payment.
    d.answer(true);
    d.answer(false);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.takeMessages().last(),
             QStringLiteral("ATENÇÂO: Este movimento já se encontra pago. Mesmo assim confirma anulação?"));
    QCOMPARE(liveMovements(d).size(), 2);
    // Changed with both payment fields cleared: unpaid again.
    QVERIFY(d.clickRow("Grid1", grid->find("doc", 1)));
    d.answer(true);
    d.answer(true);
    QVERIFY(d.click("ALTERAR"));
    QCOMPARE(d.takeMessages().last(),
             QStringLiteral("ATENÇÂO: Este movimento já se encontra pago. Mesmo assim confirma alteração?"));
    QVERIFY(d.isEnabled("xdocpag") && d.isEnabled("xdatapag"));
    QCOMPARE(d.value("xdocpag").toLongLong(), 7);
    // Only one of the two cleared is refused: a row is paid with both or with neither.
    QVERIFY(d.replace("xdocpag", "0"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Tem de preencher o numero de documento e data de pagamento.")});
    // Empties the date through the field itself. The number is already 0 from the refused attempt,
    // so both are now blank and the save goes through.
    d.get<zrm::DateEdit>("xdatapag")->setValue(QDate());
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{});
    // The name is stored padded with blanks to 30 characters. The 4 letters of "Pago" and 26
    // blanks make up that width; the bare word wouldn't compare equal.
    const auto rows = d.rows("SELECT * FROM cp_socio WHERE _deleted = 0 AND nome_cp = 'Pago' || substr('                              ', 1, 26)");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["doc_pag"].toLongLong(), 0);
    QCOMPARE(rows[0]["data_pag"].toString(), QString());
    // A changed movement is renumbered after the others: doc 2 is the highest left, so doc 1
    // becomes 3.
    QCOMPARE(rows[0]["doc"].toLongLong(), 3);
    QVERIFY(d.clickRow("Grid1", grid->find("doc", 3)));
    QVERIFY(d.isEnabled("pagar") && !d.isEnabled("Comprovativo"));
}
