// The member payments form: open movements, payment lines, vpago, cancellation.
#include "accounts_test.h"

#include "ui/fields.h"
#include "ui/form.h"
#include "ui/list.h"
#include "ui/mainwindow.h"

namespace {

// Adds just the cp_pag row and leaves vpago in cp_socio alone, so a test that wants matching data
// passes the same amount to addMovement, for example vpago "10" with a line of "10". The copied
// movement fields are fixed: total_s is 50 and codigo_s 112 whatever the movement itself says.
void addLine(FormDriver &d, qint64 socio, qint64 docS, qint64 docPag, const QString &valor,
             const QDate &dataPag = QDate(2024, 3, 1), const QString &descricao = {})
{
    addRow(d, QStringLiteral("cp_pag"),
           {{"data_s", QDate(2024, 1, 10)}, {"codigo_s", 112}, {"desc_s", QStringLiteral("Mov %1").arg(docS)},
            {"total_s", "50"}, {"doc_pag", docPag}, {"data_pag", dataPag}, {"valor", valor},
            {"descricao", descricao}, {"socio", socio}, {"doc_s", docS}});
}

// The amount comes back in hundredths, so 30.00 reads as 3000. The movement is found by number
// alone, so use this where a single live movement has that number; tests that reuse a number
// across members select by socio instead.
qint64 vpago(FormDriver &d, qint64 doc)
{
    return d.scalar("SELECT vpago FROM cp_socio WHERE _deleted = 0 AND doc = ?", {doc}).toLongLong();
}

// Counts the lines of all members together, so lines seeded by the test are part of the number.
qint64 liveLines(FormDriver &d)
{
    return d.scalar("SELECT count(*) FROM cp_pag WHERE _deleted = 0").toLongLong();
}

// Member chosen; "Pagar"; the movement of `row` picked.
void startPayment(FormDriver &d, qint64 socio, int row = 0)
{
    // The member field is disabled once a member is chosen. Skipping this step then lets a test
    // call the helper again for a further payment by the same member.
    if (d.isEnabled("xsocio")) {
        QVERIFY(d.replace("xsocio", QString::number(socio)));
        QVERIFY(d.tab());
    }
    // A failed check in here returns from this helper and not from the calling test, which carries
    // on; later failures in the same test may just follow from this one.
    QVERIFY(d.click("pagar"));
    QVERIFY(d.isVisible("doc_panel"));
    QCOMPARE(d.focused(), QStringLiteral("doc_list"));
    QVERIFY(d.doubleClickRow("doc_list", row));
    QCOMPARE(d.focused(), QStringLiteral("xdoc_pag"));
}

} // namespace

// Pays a movement of 50.00 in two parts, 30.00 and then 20.00, under one document number, and
// follows vpago, the line written and the enabled buttons after each step.
void AccountsTest::paymentPartAndFull()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMember(d, 7, QStringLiteral("Rui"));
    addMovement(d, 3, 1, 112, "50");
    // Member 7 is here for the numbering: its line holds number 12, the highest in the table,
    // although the payments under test are member 3's.
    addMovement(d, 7, 2, 112, "50", {}, {}, "10");
    addLine(d, 7, 2, 12, "10");
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    QCOMPARE(d.focused(), QStringLiteral("xsocio"));
    QVERIFY(d.replace("xsocio", "3"));
    QVERIFY(d.tab());
    // No lines yet: "Pagar" has the focus.
    QCOMPARE(d.text("nomesocio"), QStringLiteral("Ana"));
    QCOMPARE(d.focused(), QStringLiteral("pagar"));
    QVERIFY(!d.isEnabled("Grid1") && !d.isEnabled("xsocio") && !d.isEnabled("anular"));
    startPayment(d, 3);
    QCOMPARE(d.value("xvalor").value<zrm::Decimal>(), zrm::Decimal(50, 2));
    // The proposal is the highest number of every member + 1.
    QCOMPARE(d.value("xdoc_pag").toLongLong(), 13);
    QCOMPARE(d.value("xdata_pag").toDate(), QDate::currentDate());
    QCOMPARE(d.value("xdoc_s").toLongLong(), 1);
    QCOMPARE(d.text("xdesc_s"), QStringLiteral("Mov 1"));
    QVERIFY(d.tab());
    // The date is typed day first, so this is 5 March, stored as 2024-03-05 below.
    QVERIFY(d.replace("xdata_pag", "05/03/2024"));
    QVERIFY(d.replace("xdescricao", "Primeira"));
    QVERIFY(d.replace("xvalor", "30"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{});
    QCOMPARE(vpago(d, 1), 3000);
    auto lines = d.rows("SELECT * FROM cp_pag WHERE _deleted = 0 AND socio = 3");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0]["valor"].toLongLong(), 3000);
    QCOMPARE(lines[0]["doc_pag"].toLongLong(), 13);
    // The line keeps its own copy of the movement's number, total, code and date beside the amount
    // paid. The total is the full 50.00, not the 30.00 of this payment.
    QCOMPARE(lines[0]["doc_s"].toLongLong(), 1);
    QCOMPARE(lines[0]["total_s"].toLongLong(), 5000);
    QCOMPARE(lines[0]["codigo_s"].toLongLong(), 112);
    QCOMPARE(lines[0]["data_s"].toString(), QStringLiteral("2024-01-10"));
    QCOMPARE(lines[0]["data_pag"].toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(lines[0]["descricao"].toString().trimmed(), QStringLiteral("Primeira"));
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    QVERIFY(d.isEnabled("anular") && d.isEnabled("Comprovativo") && !d.isEnabled("guardar"));

    // The rest, under the same number: its date and remark are proposed.
    startPayment(d, 3);
    // The amount proposed is what is still owed: 50.00 less the 30.00 just paid.
    QCOMPARE(d.value("xvalor").value<zrm::Decimal>(), zrm::Decimal(20, 2));
    QCOMPARE(d.value("xdoc_pag").toLongLong(), 14);
    // The first part made 13 the highest number, so 14 is proposed. Typing 13 again is accepted
    // because that number belongs to the same member; a number of another member is refused, as
    // paymentDocNumberRules checks.
    QVERIFY(d.replace("xdoc_pag", "13"));
    QVERIFY(d.tab());
    QCOMPARE(d.messages(), QStringList{});
    QCOMPARE(d.value("xdata_pag").toDate(), QDate(2024, 3, 5));
    QCOMPARE(d.text("xdescricao"), QStringLiteral("Primeira"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{});
    QCOMPARE(vpago(d, 1), 5000);
    QCOMPARE(d.get<zrm::QueryList>("Grid1")->rowCount(), 2);
    // Paid in full: nothing left to pay.
    QVERIFY(d.click("pagar"));
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Este sócio não tem movimentos para pagamento.")});
    QCOMPARE(d.focused(), QStringLiteral("pagar"));
    // The list stays disabled after this refusal even though it holds two lines; the focus is on
    // "Pagar".
    QVERIFY(!d.isEnabled("Grid1"));
    // First "Sair" releases the member, the second closes the form.
    QVERIFY(d.click("sair"));
    QCOMPARE(d.focused(), QStringLiteral("xsocio"));
    QCOMPARE(d.value("xsocio").toLongLong(), 0);
    QVERIFY(d.click("sair"));
    // By now the form may already be destroyed or may still be on its way out, so the check below
    // accepts either state.
    d.settle();
    QVERIFY(!d.form() || d.form()->isClosing());
}

// The form opens the payment with a balance of 30.00 (50.00 less 20.00), and the stored balance
// then shrinks before the save.
void AccountsTest::paymentOverBalanceRefused()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMovement(d, 3, 1, 112, "50", {}, {}, "20");
    addLine(d, 3, 1, 1, "20");
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "3"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    QVERIFY(d.isEnabled("vis_socio"));
    startPayment(d, 3);
    QCOMPARE(d.value("xvalor").value<zrm::Decimal>(), zrm::Decimal(30, 2));
    // Paid meanwhile elsewhere: the balance is read afresh at the save.
    QVERIFY(d.exec("UPDATE cp_socio SET vpago = 2500 WHERE doc = 1"));
    // The update left 25.00 paid and so 25.00 owing. 25.01 is the smallest amount above that, yet
    // still under the 30.00 first proposed, so a check against the old balance would let it
    // through.
    QVERIFY(d.replace("xvalor", "25.01"));
    QVERIFY(d.click("guardar"));
    // takeMessages() also empties the list, which is why the messages() check after the second
    // save can expect none.
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("O valor indicado é maior que o saldo do documento a pagamento.")});
    // The refusal replaces the amount with the fresh balance, so saving again without typing goes
    // through.
    QCOMPARE(d.value("xvalor").value<zrm::Decimal>(), zrm::Decimal(25, 2));
    QCOMPARE(d.focused(), QStringLiteral("xvalor"));
    QCOMPARE(liveLines(d), 1);
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{});
    // The save adds to the stored vpago: 2500 + 2500 = 5000. The two lines come to just 45.00, so
    // a recount from the lines would give 4500 here.
    QCOMPARE(vpago(d, 1), 5000);
    QCOMPARE(liveLines(d), 2);
}

// Takes one payment through the refusals in turn, correcting each value before moving on, so each
// check meets one wrong field at a time.
void AccountsTest::paymentDocNumberRules()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMember(d, 7, QStringLiteral("Rui"));
    addMovement(d, 3, 1, 112, "50");
    addMovement(d, 7, 2, 112, "50", {}, {}, "10");
    addLine(d, 7, 2, 12, "10");
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    startPayment(d, 3);
    const QString other = QStringLiteral("O numero de documento indicado já foi lançado noutro sócio.");
    QVERIFY(d.replace("xdoc_pag", "12"));
    QVERIFY(d.tab());
    QCOMPARE(d.takeMessages(), QStringList{other});
    // The refused number is replaced by the proposal, 12 + 1 = 13, and the focus is held in the
    // field.
    QCOMPARE(d.value("xdoc_pag").toLongLong(), 13);
    QCOMPARE(d.focused(), QStringLiteral("xdoc_pag"));
    QVERIFY(d.replace("xdoc_pag", "0"));
    QVERIFY(d.tab());
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("O numero de documento deverá ser maior que 0.")});
    QCOMPARE(d.focused(), QStringLiteral("xdoc_pag"));
    // Zero is caught at two points with different texts: on leaving the field and again at the
    // save, so staying in the field and clicking "Guardar" does not get past it.
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Tem de preencher o documento de pagamento.")});
    QCOMPARE(d.focused(), QStringLiteral("xdoc_pag"));
    QVERIFY(d.replace("xdoc_pag", "20"));
    QVERIFY(d.tab());
    // The empty date is set on the widget itself, then the focus moves to the amount. The single
    // message expected after the save shows that leaving the date empty raised none before it.
    d.get<zrm::DateEdit>("xdata_pag")->setValue(QDate());
    QVERIFY(d.click("xvalor"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Tem de introduzir uma data de pagamento.")});
    // The missing date is filled with today's, so the next save gets as far as the amount check.
    QCOMPARE(d.value("xdata_pag").toDate(), QDate::currentDate());
    QVERIFY(d.replace("xvalor", "0"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Tem de preencher o valor a pagar.")});
    QCOMPARE(d.focused(), QStringLiteral("xvalor"));
    // The one live line is member 7's seeded one; none of the refused saves wrote anything.
    QCOMPARE(liveLines(d), 1);
    QVERIFY(d.replace("xvalor", "5"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{});
    // Numbers may be skipped: 20 is taken although 13 was proposed.
    QCOMPARE(d.scalar("SELECT doc_pag FROM cp_pag WHERE _deleted = 0 AND socio = 3").toLongLong(), 20);
}

void AccountsTest::paymentNothingOpen()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    // A member number that is not in the register leads to the member picker.
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "44"));
    QVERIFY(d.tab());
    QCOMPARE(d.messages(), QStringList{});
    QVERIFY(d.isVisible("SOCIO_PANEL"));
    QCOMPARE(d.focused(), QStringLiteral("SOCIO_LIST"));
    // Ana is the sole member, so she is row 0.
    QVERIFY(d.doubleClickRow("SOCIO_LIST", 0));
    QCOMPARE(d.focused(), QStringLiteral("xsocio"));
    QCOMPARE(d.value("xsocio").toLongLong(), 3);
    // Picking fills the number and returns the focus to the field; it takes this Tab to confirm
    // the member and move on to "Pagar".
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QStringLiteral("pagar"));
    QVERIFY(d.click("pagar"));
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Este sócio não tem movimentos para pagamento.")});
}

// Cancels two payments of one movement in turn and follows vpago from 50.00 to 20.00 to zero,
// along with the number proposed for the next payment.
void AccountsTest::paymentAnular()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMovement(d, 3, 1, 112, "50", {}, {}, "50");
    addLine(d, 3, 1, 4, "30");
    addLine(d, 3, 1, 5, "20");
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "3"));
    QVERIFY(d.tab());
    // Rows count from 0, so on arrival the second and last line is the current one.
    QCOMPARE(d.get<zrm::QueryList>("Grid1")->currentRow(), 1);
    // The answer is set before the click because the question comes up while the click is being
    // handled. With No, both lines stay.
    d.answer(false);
    QVERIFY(d.click("anular"));
    QCOMPARE(liveLines(d), 2);
    QVERIFY(d.clickRow("Grid1", 0));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.boxes().last().text, QStringLiteral("Deseja anular pagamento ?"));
    QCOMPARE(d.boxes().last().title, QStringLiteral("Anulação de pagamentos"));
    QCOMPARE(liveLines(d), 1);
    // Row 0 was the 30.00 line, so the remaining 20.00 line leaves vpago at 2000.
    QCOMPARE(vpago(d, 1), 2000);
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    // No line current right after: Yes changes nothing, the receipt has no row.
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(liveLines(d), 1);
    QVERIFY(d.click("Comprovativo"));
    // The receipt still goes out without a current line, as a report with no rows.
    QCOMPARE(d.reports().count(), 1);
    QCOMPARE(d.reports().last().rows.size(), 0);
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    // Open again with its balance; cancelling the highest number gives it back.
    startPayment(d, 3);
    QCOMPARE(d.value("xvalor").value<zrm::Decimal>(), zrm::Decimal(30, 2));
    // The live line numbered 5 is still the highest, so 6 is proposed even though 4 has been
    // freed.
    QCOMPARE(d.value("xdoc_pag").toLongLong(), 6);
    // "Reverter" drops the payment without saving and goes back to the lines.
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    // The 20.00 line numbered 5 has moved up to row 0.
    QVERIFY(d.clickRow("Grid1", 0));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(vpago(d, 1), 0);
    startPayment(d, 3);
    // Cancelled lines do not count towards the highest number, so with none left alive the
    // numbering starts at 1 again.
    QCOMPARE(d.value("xdoc_pag").toLongLong(), 1);
    QCOMPARE(d.value("xvalor").value<zrm::Decimal>(), zrm::Decimal(50, 2));
}

void AccountsTest::paymentMovementGone()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMovement(d, 3, 1, 112, "50");
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    startPayment(d, 3);
    QVERIFY(d.exec("UPDATE cp_socio SET _deleted = 1 WHERE doc = 1"));
    // The save looks the movement up again and does not rely on what was loaded when it was
    // picked. Finding it deleted, it writes no line and keeps the focus on the amount.
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{QStringLiteral(
                               "Existe incoerência de dados. Execute a opção 'Utilitário> Reconstrução de Acumulados'.")});
    QCOMPARE(d.focused(), QStringLiteral("xvalor"));
    QCOMPARE(liveLines(d), 0);
}

void AccountsTest::paymentPickerFromLines()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMember(d, 7, QStringLiteral("Rui"));
    addMovement(d, 3, 1, 112, "50", {}, {}, "10");
    addLine(d, 3, 1, 1, "10");
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "3"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    // Straight from the member choice the picker is still there: a member
    // picked goes back to the member field, number filled in.
    QVERIFY(d.isEnabled("vis_socio") && !d.isEnabled("xsocio"));
    QVERIFY(d.click("vis_socio"));
    QVERIFY(d.isVisible("SOCIO_PANEL"));
    // Row 1 is Rui, member 7.
    QVERIFY(d.doubleClickRow("SOCIO_LIST", 1));
    QCOMPARE(d.focused(), QStringLiteral("xsocio"));
    QCOMPARE(d.value("xsocio").toLongLong(), 7);
    QCOMPARE(d.text("nomesocio"), QStringLiteral("Rui"));
    // Until the new number is confirmed with Tab, the lines and "Pagar" are off, so no payment can
    // start between two members.
    QVERIFY(!d.isEnabled("Grid1") && !d.isEnabled("pagar"));
    QVERIFY(d.tab());
    // Member 7 has no lines, so the focus goes to "Pagar"; member 3, who has one, was taken to the
    // list.
    QCOMPARE(d.focused(), QStringLiteral("pagar"));
}

void AccountsTest::paymentNumberGivenAgain()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMember(d, 7, QStringLiteral("Rui"));
    addMovement(d, 3, 1, 112, "50");
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    startPayment(d, 3);
    // Removed meanwhile; member 7's next movement takes its number.
    QVERIFY(d.exec("UPDATE cp_socio SET _deleted = 1 WHERE socio = 3 AND doc = 1"));
    // Document 1 is live again but now belongs to member 7. Its 40.00 balance would cover the
    // 30.00 typed below, so neither the number nor the amount gives the change away; the save has
    // to match the member too.
    addMovement(d, 7, 1, 112, "40");
    QVERIFY(d.replace("xvalor", "30"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{QStringLiteral(
                               "Existe incoerência de dados. Execute a opção 'Utilitário> Reconstrução de Acumulados'.")});
    QCOMPARE(d.focused(), QStringLiteral("xvalor"));
    QCOMPARE(liveLines(d), 0);
    // Member 7's movement must not receive the payment meant for member 3.
    QCOMPARE(d.scalar("SELECT vpago FROM cp_socio WHERE _deleted = 0 AND socio = 7").toLongLong(), 0);
}

// Document numbers can be reused by another member, so lines and movements belong together by
// member and number, not by number alone. Two cases are seeded: member 7 has a line on member 3's
// document 5, and member 3 has a line on member 7's document 8.
void AccountsTest::paymentLinesOfMemberOnly()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMember(d, 7, QStringLiteral("Rui"));
    addMovement(d, 3, 5, 112, "50", {}, {}, "50");
    addLine(d, 3, 5, 4, "30");
    addLine(d, 3, 5, 5, "20");
    // Lines left from movements whose numbers were given again to another member.
    addLine(d, 7, 5, 9, "10");
    addMovement(d, 7, 8, 111, "12", "0000001/24", "0000012/24");
    addLine(d, 3, 8, 6, "12");
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "3"));
    QVERIFY(d.tab());
    // Rows are looked up by payment number just before each click, because cancelling a line
    // shifts the rows that follow it.
    auto *grid = d.get<zrm::QueryList>("Grid1");
    // Member 3's lines are numbers 4, 5 and 6; member 7's number 9 is left out.
    QCOMPARE(grid->rowCount(), 3);
    // Cancelling recounts the member's own lines of the movement: 20.00, not 30.00.
    QVERIFY(d.clickRow("Grid1", grid->find("doc_pag", 4)));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.scalar("SELECT vpago FROM cp_socio WHERE _deleted = 0 AND socio = 3").toLongLong(), 2000);
    QCOMPARE(d.scalar("SELECT vpago FROM cp_socio WHERE _deleted = 0 AND socio = 7").toLongLong(), 0);
    // The receipt shows no data of the other member's movement.
    QVERIFY(d.clickRow("Grid1", grid->find("doc_pag", 6)));
    QVERIFY(d.click("Comprovativo"));
    QCOMPARE(d.reports().count(), 1);
    const auto rows = d.reports().last().rows;
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("total").value<zrm::Decimal>(), zrm::Decimal(12, 2));
    // Document 8 does carry ring numbers, but it is member 7's, so this receipt leaves them blank
    // and shows a debt of zero.
    QCOMPARE(rows[0].value("anilha1").toString().trimmed(), QString());
    QCOMPARE(rows[0].value("divida").value<zrm::Decimal>(), zrm::Decimal(0, 2));
    // Its own movement's data are there.
    QVERIFY(d.clickRow("Grid1", grid->find("doc_pag", 5)));
    QVERIFY(d.click("Comprovativo"));
    // The debt shown is 50.00 although 20.00 of it is paid, so it is not the 30.00 still owing.
    // value(0) returns an empty record if there are no rows, which fails the comparison instead of
    // reading past the end.
    QCOMPARE(d.reports().last().rows.value(0).value("divida").value<zrm::Decimal>(), zrm::Decimal(50, 2));
}

// A second payments window has to turn itself away without disturbing the first, which is stopped
// halfway through choosing a movement.
void AccountsTest::paymentSecondWindow()
{
    FormDriver d;
    addMember(d, 3, QStringLiteral("Ana"));
    addMovement(d, 3, 1, 112, "50");
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "3"));
    QVERIFY(d.tab());
    QVERIFY(d.click("pagar"));
    QVERIFY(d.isVisible("doc_panel"));
    // A second window says so and closes; the first still has its open movements.
    d.mainWindow()->openForm("cp_pag");
    d.settle();
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Os Pagamentos de Sócios já estão abertos noutra janela.")});
    QCOMPARE(d.mainWindow()->forms().size(), 1);
    // openForm() made the second sub-window the active one, so the first is activated again before
    // the test goes on working in it.
    d.form()->activateWindow();
    d.settle();
    QVERIFY(d.doubleClickRow("doc_list", 0));
    QCOMPARE(d.focused(), QStringLiteral("xdoc_pag"));
    QCOMPARE(d.value("xdoc_s").toLongLong(), 1);
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{});
    QCOMPARE(liveLines(d), 1);
    // Closed (and gone, as the event loop would take it), the form opens again.
    QVERIFY(d.click("sair"));
    // The first click released the member; this one closes the form.
    QVERIFY(d.click("sair"));
    d.settle();
    // Destroys the objects waiting on deleteLater(), which ordinary event processing may leave
    // alive while the test function is still running. Without this the closed form could still
    // exist when the next one opens and be taken for an open window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    QCOMPARE(d.messages(), QStringList{});
    QCOMPARE(d.focused(), QStringLiteral("xsocio"));
}
