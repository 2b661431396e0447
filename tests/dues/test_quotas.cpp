// quotas: the monthly club dues of one member and year.
#include "dues_test.h"

#include "platform/db.h"
#include "ui/form.h"
#include "ui/list.h"

#include <QTest>

namespace {
const QString kPay = QStringLiteral("Deseja efectuar pagamento ?");
const QString kMissing = QStringLiteral("Tem de preencher o numero de documento e data de pagamento.");

// The grid's selected month.
bool pick(FormDriver &d, int mes) { return d.clickRow("Grid1", mes - 1); }

// Pays the selected month (or the year) with the number and date proposed,
// or the ones given.
bool pay(FormDriver &d, const char *button, const QString &doc = {}, const QString &date = {})
{
    // The answer has to be set before the click, because the question comes up while the click is
    // being handled.
    d.answer(true);
    if (!d.click(button))
        return false;
    // An empty `doc` or `date` keeps what the form proposed. Whichever way they are filled,
    // "guardar" is what stores the payment.
    if (!doc.isEmpty() && !d.replace("xdocpag", doc))
        return false;
    if (!date.isEmpty() && !d.replace("xdatapag", date))
        return false;
    return d.click("guardar");
}

// The document numbers of one year, January first and 0 for unpaid. With twelve rows, index 4 is
// May.
QList<qint64> docs(FormDriver &d, qint64 socio, int ano)
{
    QList<qint64> out;
    for (const auto &r : duesRows(d, "quotas", "socio = ? AND ano = ?", {socio, ano}))
        out << r["doc_pag"].toLongLong();
    return out;
}
} // namespace

void DuesTest::quotas_opens()
{
    FormDriver d;
    QVERIFY2(d.open("quotas"), qPrintable(d.error()));
    QCOMPARE(d.form()->windowTitle(), QString("Gestão de Quotas"));
    QCOMPARE(d.focused(), QString("xano"));
    QCOMPARE(d.value("xano").toLongLong(), qint64(QDate::currentDate().year()));
    // Until a member has been opened there is no month to act on, so the grid and the payment
    // controls are off and just the ways to choose a member or leave remain.
    QVERIFY(!d.isEnabled("Grid1"));
    for (const char *b : {"pagar", "pagarano", "ALTERAR", "anular", "Comprovativo", "guardar", "reverter", "xdocpag",
                          "xdatapag"})
        QVERIFY2(!d.isEnabled(b), b);
    QCOMPARE(d.text("pagarano"), QString("Pagar Ano"));
    QCOMPARE(d.text("ALTERAR"), QString("Alterar Pag."));
    QCOMPARE(d.text("anular"), QString("Anular Pag."));
    QCOMPARE(d.text("reverter"), QString("Desfazer"));
    QVERIFY(d.isEnabled("sair") && d.isEnabled("vis_socio") && d.isEnabled("xsocio"));
}

void DuesTest::quotas_createsMonths()
{
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    addMember(d, 8, "OUTRO SÓCIO");
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 7));
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(d.text("nomesocio"), QString("MARIA SANTOS"));
    QCOMPARE(d.focused(), QString("Grid1"));
    // Read without a condition: twelve rows in the whole table also proves that member 8, who was
    // not opened, got none.
    const auto rows = duesRows(d, "quotas");
    QCOMPARE(rows.size(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(rows[i]["socio"].toLongLong(), 7);
        QCOMPARE(rows[i]["ano"].toLongLong(), 2024);
        QCOMPARE(rows[i]["mes"].toLongLong(), i + 1);
        QCOMPARE(rows[i]["valor"].toLongLong(), 250);   // 2.50 in cents
        QCOMPARE(rows[i]["doc_pag"].toLongLong(), 0);
        QCOMPARE(rows[i]["data_pag"].toString(), QString());
    }
    auto *grid = d.get<zrm::QueryList>("Grid1");
    QCOMPARE(grid->rowCount(), 12);
    QCOMPARE(grid->currentRow(), 0);
    // The grid shows valor_t, a formatted text, while the table holds 250 cents.
    QCOMPARE(grid->value(0, "valor_t").toString(), QString("2.50"));
    QCOMPARE(grid->value(11, "mes").toLongLong(), 12);
    // The first month is selected and unpaid, so paying is offered. The buttons that need an
    // existing payment, such as "anular", stay off.
    QVERIFY(d.isEnabled("pagar") && d.isEnabled("pagarano"));
    QVERIFY(!d.isEnabled("ALTERAR") && !d.isEnabled("anular") && !d.isEnabled("Comprovativo"));
    QVERIFY(!d.isEnabled("guardar") && !d.isEnabled("reverter"));
}

void DuesTest::quotas_refuses_data()
{
    QTest::addColumn<QVariant>("quota");
    QTest::addColumn<int>("categ");
    QTest::addColumn<QString>("activo");
    QTest::addColumn<QString>("message");
    const QString noQuota = "Este sócio não tem a quota mensal definida na sua ficha.";
    const QString noPay = "Este sócio tem uma categoria que não paga quotas.";
    const QString inactive = "Este sócio está sinalizado como não activo.";
    QTest::newRow("no monthly amount") << QVariant("0.00") << 1 << "S" << noQuota;
    QTest::newRow("category does not pay") << QVariant("2.50") << 2 << "S" << noPay;
    // Category 9 does not exist. A missing category is treated like one that does not pay, with
    // the same message.
    QTest::newRow("category missing") << QVariant("2.50") << 9 << "S" << noPay;
    QTest::newRow("not active") << QVariant("2.50") << 1 << "N" << inactive;
    // Breaks all three conditions at once and expects the one about the amount, so that check has
    // to stay ahead of the other two.
    QTest::newRow("first check first") << QVariant("0.00") << 2 << "N" << noQuota;
}

void DuesTest::quotas_refuses()
{
    QFETCH(QVariant, quota);
    QFETCH(int, categ);
    QFETCH(QString, activo);
    QFETCH(QString, message);
    FormDriver d;
    addFreeCategory(d);
    addMember(d, 5, "RECUSADO", {{"quota", quota}, {"categ", categ}, {"activo", activo}});
    // A paid month from earlier: it stays as it is.
    addRow(d, "quotas", {{"socio", 5}, {"ano", 2024}, {"mes", 3}, {"valor", "1.00"}, {"doc_pag", 4},
                         {"data_pag", QDate(2024, 3, 1)}});
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 5));
    QCOMPARE(d.messages(), QStringList{message});
    QCOMPARE(d.boxes().last().title, QString("Aviso"));
    QCOMPARE(d.focused(), QString("xsocio"));
    QVERIFY(!d.isEnabled("Grid1"));
    const auto rows = duesRows(d, "quotas");
    // The refusal comes before anything is written: the other eleven months are not created, and
    // the stored month keeps its 1.00 although another amount may be on the member's record.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["valor"].toLongLong(), 100);
}

void DuesTest::quotas_reopenRefreshesUnpaid()
{
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 7));
    // Month 2 is paid while the amount is still 2.50, so that it can be told apart from the unpaid
    // months after the change to 4.00.
    QVERIFY(pick(d, 2));
    QVERIFY(pay(d, "pagar"));
    d.closeForm();
    QVERIFY(d.exec("UPDATE tconcorr SET quota = 400 WHERE numero = 7"));
    // A removed month comes back at the current amount.
    QVERIFY(d.exec("UPDATE quotas SET _deleted = 1 WHERE mes = 12"));
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 7));
    const auto rows = duesRows(d, "quotas");
    QCOMPARE(rows.size(), 12);
    // A paid month keeps the amount it was paid at, 250. The unpaid ones follow the member's
    // current amount, 400, and so does month 12, which was created anew.
    for (const auto &r : rows)
        QCOMPARE(r["valor"].toLongLong(), r["mes"].toLongLong() == 2 ? 250 : 400);
    // Twelve live rows plus the soft-deleted December make 13: the month is added as a new row and
    // the deleted one is not revived.
    QCOMPARE(d.scalar("SELECT count(*) FROM quotas").toLongLong(), 13);
}

void DuesTest::quotas_years_data()
{
    QTest::addColumn<int>("ano");
    QTest::addColumn<bool>("accepted");
    // Both ends, 1900 and 2100, are accepted. This range is wider than the 1950 to 2030 of the
    // paid and unpaid lists.
    QTest::newRow("1899") << 1899 << false;
    QTest::newRow("1900") << 1900 << true;
    QTest::newRow("2100") << 2100 << true;
    QTest::newRow("2101") << 2101 << false;
}

void DuesTest::quotas_years()
{
    QFETCH(int, ano);
    QFETCH(bool, accepted);
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    QVERIFY(d.open("quotas"));
    QVERIFY(d.replace("xano", QString::number(ano)));
    QVERIFY(d.tab());
    if (!accepted) {
        QCOMPARE(d.messages(), QStringList{"Introduza um ano correcto."});
        QCOMPARE(d.focused(), QString("xano"));
        // The member field cannot be reached: nothing is opened or written.
        d.takeMessages();
        // A click tries to leave the year just as Tab does, so the check runs a second time and
        // pulls the focus back. No member can be opened under a wrong year.
        QVERIFY(d.click("xsocio"));
        QCOMPARE(d.takeMessages(), QStringList{"Introduza um ano correcto."});
        QCOMPARE(d.focused(), QString("xano"));
        QCOMPARE(d.scalar("SELECT count(*) FROM quotas").toLongLong(), 0);
        return;
    }
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(d.focused(), QString("xsocio"));
    QVERIFY(d.replace("xsocio", "7"));
    QVERIFY(d.tab());
    QCOMPARE(duesRows(d, "quotas", "ano = ?", {ano}).size(), 12);
}

void DuesTest::quotas_payMonth()
{
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    addMember(d, 8, "JOÃO NUNES");
    // Numbering runs over every member and year: 57 here, 103 there.
    addRow(d, "quotas", {{"socio", 7}, {"ano", 2023}, {"mes", 1}, {"valor", "2.50"}, {"doc_pag", 57},
                         {"data_pag", QDate(2023, 1, 5)}});
    addRow(d, "quotas", {{"socio", 8}, {"ano", 2022}, {"mes", 1}, {"valor", "2.50"}, {"doc_pag", 103},
                         {"data_pag", QDate(2022, 1, 5)}});
    // A removed row does not count.
    addRow(d, "quotas", {{"socio", 8}, {"ano", 2021}, {"mes", 1}, {"valor", "2.50"}, {"doc_pag", 900},
                         {"data_pag", QDate(2021, 1, 5)}}, true);
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 7));
    QVERIFY(pick(d, 3));
    // Answering no must leave the form as it was: the focus returns to the grid and the entry
    // fields stay off.
    d.answer(false);
    QVERIFY(d.click("pagar"));
    QCOMPARE(d.takeMessages(), QStringList{kPay});
    QCOMPARE(d.focused(), QString("Grid1"));
    QVERIFY(!d.isEnabled("xdocpag"));

    d.answer(true);
    QVERIFY(d.click("pagar"));
    QCOMPARE(d.dialogs().boxes().last().title, QString("Pagamentos"));
    QCOMPARE(d.dialogs().boxes().last().icon, zrm::BoxIcon::Exclamation);
    // The highest number in use is 103, from another member and year, so 104 is proposed. The 900
    // of the deleted row is passed over.
    QCOMPARE(d.value("xdocpag").toLongLong(), 104);
    QCOMPARE(d.value("xdatapag").toDate(), QDate::currentDate());
    QCOMPARE(d.focused(), QString("xdocpag"));
    // The grid is off during an entry, so the selected month cannot change between "pagar" and
    // "guardar".
    QVERIFY(!d.isEnabled("Grid1") && !d.isEnabled("pagar") && !d.isEnabled("Comprovativo"));
    QVERIFY(d.isEnabled("guardar") && d.isEnabled("reverter"));
    QVERIFY(d.replace("xdatapag", "10/02/2024"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{kPay});
    QCOMPARE(docs(d, 7, 2024), (QList<qint64>{0, 0, 104, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Typed as day/month/year and stored as year-month-day text: 10/02/2024 becomes 2024-02-10.
    QCOMPARE(duesRows(d, "quotas", "socio = 7 AND ano = 2024 AND mes = 3")[0]["data_pag"].toString(),
             QString("2024-02-10"));
    QCOMPARE(d.focused(), QString("Grid1"));
    QVERIFY(!d.isEnabled("xdocpag") && !d.isEnabled("guardar"));
    // The paid month offers its buttons; the next payment proposes the saved date.
    QVERIFY(d.isEnabled("ALTERAR") && d.isEnabled("anular") && d.isEnabled("Comprovativo"));
    // "Pagar Ano" depends on the selected month. Month 3 is paid, so it is off although eleven
    // other months are still open.
    QVERIFY(!d.isEnabled("pagar") && !d.isEnabled("pagarano"));
    QVERIFY(pick(d, 4));
    d.answer(true);
    QVERIFY(d.click("pagar"));
    // 104 has now been saved, so the next number is 105. The date follows the last month payment
    // saved, no longer today.
    QCOMPARE(d.value("xdocpag").toLongLong(), 105);
    QCOMPARE(d.value("xdatapag").toDate(), QDate(2024, 2, 10));

    // The receipt of month 3.
    QVERIFY(d.click("reverter"));
    // A month can be picked again because "Desfazer" has just ended the entry and given the grid
    // back.
    QVERIFY(pick(d, 3));
    d.reports().clear();
    QVERIFY(d.click("Comprovativo"));
    QCOMPARE(d.reports().count(), 1);
    const auto &c = d.reports().last();
    QCOMPARE(c.templateName.toLower(), QString("lquota"));
    QCOMPARE(c.rows.size(), 1);
    QCOMPARE(c.rows[0].value("descricao").toString().trimmed(), QString("Quota do mês  3/2024"));
    QCOMPARE(c.param("comprovativo").toLongLong(), 104);
    QCOMPARE(c.param("socio_nome").toString().trimmed(), QString("MARIA SANTOS"));
    QVERIFY2(c.document, qPrintable(c.error));
    // Printing must not move the selection: row 2 is still month 3, the one whose receipt was
    // asked for.
    QCOMPARE(d.get<zrm::QueryList>("Grid1")->currentRow(), 2);
    QCOMPARE(d.focused(), QString("Grid1"));
}

void DuesTest::quotas_payYear()
{
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 7));
    // Months 1 to 3 get the numbers 11 to 13 and the fifth day of their month, so the last date
    // saved is 5 March.
    for (int m = 1; m <= 3; ++m) {
        QVERIFY(pick(d, m));
        QVERIFY(pay(d, "pagar", QString::number(10 + m), "05/0" + QString::number(m) + "/2024"));
    }
    const QDate proposed(2024, 3, 5);
    // With a paid month selected "Pagar Ano" is refused; from an unpaid one it is offered.
    QVERIFY(pick(d, 2));
    QVERIFY(!d.isEnabled("pagarano"));
    QVERIFY(pick(d, 6));
    QVERIFY(d.isEnabled("pagarano"));
    d.answer(true);
    QVERIFY(d.click("pagarano"));
    QCOMPARE(d.value("xdocpag").toLongLong(), 14);
    QCOMPARE(d.value("xdatapag").toDate(), proposed);
    QVERIFY(d.replace("xdatapag", "20/06/2024"));
    QVERIFY(d.click("guardar"));
    // Paying the year fills the nine unpaid months with one number and date. The months already
    // paid keep 11, 12 and 13.
    QCOMPARE(docs(d, 7, 2024), (QList<qint64>{11, 12, 13, 14, 14, 14, 14, 14, 14, 14, 14, 14}));
    QCOMPARE(duesRows(d, "quotas", "doc_pag = 14")[0]["data_pag"].toString(), QString("2024-06-20"));
    // A whole-year payment leaves the proposed date as it was.
    QVERIFY(pick(d, 1));
    d.answer(true);
    QVERIFY(d.click("ALTERAR"));
    // "Alterar Pag." loads the number stored in the selected month, 11, where a new payment would
    // propose the next free one.
    QCOMPARE(d.value("xdocpag").toLongLong(), 11);
    QVERIFY(d.click("reverter"));
    QVERIFY(pick(d, 12));
    d.reports().clear();
    QVERIFY(d.click("Comprovativo"));
    const auto &c = d.reports().last();
    // The receipt gathers the months that share the document number of the selected one. December
    // has 14, so months 4 to 12 are printed, nine rows.
    QCOMPARE(c.rows.size(), 9);
    QCOMPARE(c.rows.first().value("descricao").toString().trimmed(), QString("Quota do mês  4/2024"));
    QCOMPARE(c.rows.last().value("descricao").toString().trimmed(), QString("Quota do mês 12/2024"));
    QCOMPARE(c.rows.first().value("total").value<zrm::Decimal>(), zrm::Decimal::fromUnits(250, 2));
    QCOMPARE(c.param("comprovativo_data").toDate(), QDate(2024, 6, 20));
    // Every month paid: nothing more to pay.
    QVERIFY(!d.isEnabled("pagar") && !d.isEnabled("pagarano"));
    // The first payment proposes the date the last month payment saved.
    d.closeForm();
    QVERIFY(d.open("quotas"));
    addMember(d, 8, "OUTRO");
    QVERIFY(openMonths(d, 2024, 8));
    d.answer(true);
    QVERIFY(d.click("pagarano"));
    // The form was closed and opened again, and today's date is proposed: neither 5 March nor 20
    // June outlives the closing. The number does carry on, from 14 to 15, because it comes from
    // the stored rows.
    QCOMPARE(d.value("xdatapag").toDate(), QDate::currentDate());
    QCOMPARE(d.value("xdocpag").toLongLong(), 15);
}

void DuesTest::quotas_cancelAndChange()
{
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 7));
    QVERIFY(pay(d, "pagarano", "40", "02/01/2024"));
    QVERIFY(pick(d, 5));
    d.answer(false);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.takeMessages().last(), QString("Deseja anular Pagamento ?"));
    QCOMPARE(docs(d, 7, 2024).at(4), 40);
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.boxes().last().title, QString("Anulação de pagamentos"));
    // Cancelling touches the selected month alone, even though all twelve were paid together under
    // number 40. The others keep their payment.
    QCOMPARE(docs(d, 7, 2024), (QList<qint64>{40, 40, 40, 40, 0, 40, 40, 40, 40, 40, 40, 40}));
    const auto may = duesRows(d, "quotas", "mes = 5")[0];
    // The row goes back to the unpaid state, number 0 and an empty date, but it is not deleted and
    // keeps its amount, so it can be paid again.
    QCOMPARE(may["data_pag"].toString(), QString());
    QCOMPARE(may["valor"].toLongLong(), 250);
    QCOMPARE(d.focused(), QString("Grid1"));
    QVERIFY(d.isEnabled("pagar") && !d.isEnabled("anular"));

    // Changing one month's number moves that month alone.
    QVERIFY(pick(d, 8));
    d.answer(true);
    QVERIFY(d.click("ALTERAR"));
    QCOMPARE(d.boxes().last().title, QString("Alteração de Pagamentos"));
    QCOMPARE(d.boxes().last().text, QString("Deseja alterar Pagamento ?"));
    // The entry starts from the stored payment, number 40 of 2 January, so saving without typing
    // would change nothing.
    QCOMPARE(d.value("xdocpag").toLongLong(), 40);
    QCOMPARE(d.value("xdatapag").toDate(), QDate(2024, 1, 2));
    QVERIFY(d.replace("xdocpag", "41"));
    QVERIFY(d.replace("xdatapag", "03/03/2024"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(docs(d, 7, 2024), (QList<qint64>{40, 40, 40, 40, 0, 40, 40, 41, 40, 40, 40, 40}));
    QVERIFY(pick(d, 1));
    d.reports().clear();
    QVERIFY(d.click("Comprovativo"));
    // Twelve months were paid under 40. May was cancelled and August moved to 41, which leaves 10
    // on this receipt.
    QCOMPARE(d.reports().last().rows.size(), 10);
    // Asked twice, the same rows.
    QVERIFY(d.click("Comprovativo"));
    QCOMPARE(d.reports().last().rows.size(), 10);
    {
        // Opens the same data folder a second time to look at the receipt's work table. It holds
        // 10 rows after two prints, not 20, so a print has to replace the rows of the one before.
        zrm::Db db(d.dataDir());
        zrm::Table bkrec(db, "bkrec");
        QCOMPARE(bkrec.count(), 10);
    }
    // A change of payment sets the proposed date.
    QVERIFY(pick(d, 5));
    d.answer(true);
    QVERIFY(d.click("pagar"));
    // Saving the change of August set the date now proposed, 3 March. The highest number in use is
    // 41, so 42 comes next.
    QCOMPARE(d.value("xdatapag").toDate(), QDate(2024, 3, 3));
    QCOMPARE(d.value("xdocpag").toLongLong(), 42);
}

void DuesTest::quotas_saveNeedsDocAndDate()
{
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 7));
    // One half of the payment is missing in each case: number 0 with a date, then number 5 without
    // one. Both get the same message.
    for (const auto &[doc, date] : QList<QPair<QString, QString>>{{"0", "01/01/2024"}, {"5", ""}}) {
        d.answer(true);
        QVERIFY(d.click("pagar"));
        d.takeMessages();
        QVERIFY(d.replace("xdocpag", doc));
        // "pagar" fills in a date, so the field is emptied by hand; otherwise the second case
        // would still have one.
        QVERIFY(d.focus("xdatapag"));
        QVERIFY(d.key(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(d.key(Qt::Key_Delete));
        if (!date.isEmpty())
            QVERIFY(d.type("xdatapag", date));
        QVERIFY(d.tab());   // to "Guardar"
        QCOMPARE(d.takeMessages(), QStringList{kMissing});
        QCOMPARE(d.focused(), QString("xdocpag"));
        // The check runs on the way to the button and again on the click, with a message each
        // time. Neither path may store the payment, so January stays at 0.
        QVERIFY(d.click("guardar"));
        QCOMPARE(d.takeMessages(), QStringList{kMissing});
        QCOMPARE(docs(d, 7, 2024).at(0), 0);
        // Undoing ends the entry and brings back the grid with January still selected, which the
        // next case starts from.
        QVERIFY(d.click("reverter"));
        QCOMPARE(d.focused(), QString("Grid1"));
    }
}

void DuesTest::quotas_undoAndButtons()
{
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 7));
    // "Pagar Ano", then "Desfazer", then "Pagar": one month alone.
    d.answer(true);
    QVERIFY(d.click("pagarano"));
    QVERIFY(d.click("reverter"));
    QVERIFY(!d.isEnabled("xdocpag") && !d.isEnabled("guardar") && !d.isEnabled("reverter"));
    QCOMPARE(docs(d, 7, 2024).at(0), 0);
    QVERIFY(pick(d, 2));
    QVERIFY(pay(d, "pagar"));
    // February alone is paid: undoing "Pagar Ano" must also forget that the whole year was meant,
    // or this save would fill all twelve months. The number is 1 because none was in use.
    QCOMPARE(docs(d, 7, 2024), (QList<qint64>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A month of no amount offers nothing.
    QVERIFY(d.exec("UPDATE quotas SET valor = 0 WHERE mes = 4"));
    // Month 4 is unpaid and month 6 is paid, both with an amount of 0. The amount decides before
    // the payment does, so even the buttons for a paid month stay off.
    QVERIFY(d.exec("UPDATE quotas SET valor = 0, doc_pag = 9, data_pag = '2024-01-01' WHERE mes = 6"));
    for (int m : {4, 6}) {
        QVERIFY(pick(d, m));
        for (const char *b : {"pagar", "pagarano", "ALTERAR", "anular", "Comprovativo"})
            QVERIFY2(!d.isEnabled(b), b);
    }
}

void DuesTest::quotas_unknownMemberAndPicker()
{
    {
        // A driver of its own with no members: the picker has nothing to show, so it gives a
        // message and leaves the focus in the member field.
        FormDriver d;
        QVERIFY(d.open("quotas"));
        QVERIFY(d.tab());
        QVERIFY(d.click("vis_socio"));
        QCOMPARE(d.messages(), QStringList{"Tem de preencher a Tabela de Sócios."});
        QCOMPARE(d.focused(), QString("xsocio"));
    }
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    addMember(d, 3, "ZÉ NUNES");
    QVERIFY(d.open("quotas"));
    // A number of nobody opens the list without a message; 0 does nothing.
    QVERIFY(openMonths(d, 2024, 0));
    QVERIFY(!d.isVisible("SOCIO_LIST"));
    QVERIFY(d.replace("xsocio", "99"));
    QVERIFY(d.tab());
    QCOMPARE(d.messages(), QStringList());
    QVERIFY(d.isVisible("SOCIO_LIST"));
    QCOMPARE(d.focused(), QString("SOCIO_LIST"));
    QCOMPARE(d.text("TITULO_SOCIO"), QString("Visualização de Sócio"));
    auto *list = d.get<zrm::QueryList>("SOCIO_LIST");
    // Member 3 comes first although he was added last and his name sorts after the other, so the
    // list goes by number. Row 1 below is therefore member 7.
    QCOMPARE(list->value(0, "numero").toLongLong(), 3);
    QVERIFY(d.doubleClickRow("SOCIO_LIST", 1));
    QCOMPARE(d.value("xsocio").toLongLong(), 7);
    QCOMPARE(d.text("nomesocio"), QString("MARIA SANTOS"));
    // Choosing from the list fills in the number and name but opens no months yet. That happens
    // when the field is left, with the Tab below.
    QCOMPARE(d.focused(), QString("xsocio"));
    QVERIFY(!d.isVisible("SOCIO_LIST"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QString("Grid1"));
    QCOMPARE(duesRows(d, "quotas").size(), 12);
    // Neither the 0 nor the unknown 99 left any months behind.
    QCOMPARE(d.scalar("SELECT count(*) FROM quotas WHERE socio <> 7").toLongLong(), 0);
}

void DuesTest::quotas_sairSteps()
{
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 7));
    d.answer(true);
    QVERIFY(d.click("pagar"));
    QVERIFY(d.click("sair"));   // drops the entry: nothing written
    // The first "sair" drops both the entry and the member, and returns to the member field. The
    // second goes back to the year, which keeps its 2024, and the third closes the form.
    QCOMPARE(d.value("xsocio").toLongLong(), 0);
    QCOMPARE(d.focused(), QString("xsocio"));
    QVERIFY(!d.isEnabled("Grid1") && !d.isEnabled("guardar") && !d.isEnabled("xdocpag"));
    QCOMPARE(docs(d, 7, 2024).count(0), 12);
    QVERIFY(d.click("sair"));
    QCOMPARE(d.focused(), QString("xano"));
    QCOMPARE(d.value("xano").toLongLong(), 2024);
    QVERIFY(d.form() && !d.form()->isClosing());
    QVERIFY(d.click("sair"));
    QVERIFY(!d.form() || d.form()->isClosing());
}

void DuesTest::quotas_staleEntry()
{
    FormDriver d;
    addMember(d, 7, "MARIA SANTOS");
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2024, 7));
    // Another window pays month 1 while this one enters its payment.
    d.answer(true);
    QVERIFY(d.click("pagar"));
    // Written straight to the table, so the open form does not know of it. The month alone is
    // enough as a condition because one member and one year are stored.
    QVERIFY(d.exec("UPDATE quotas SET doc_pag = 77, data_pag = '2024-01-09' WHERE mes = 1"));
    d.takeMessages();
    QVERIFY(d.click("guardar"));
    // The save has to look at the stored row again before writing. Relying on what the grid showed
    // would replace the 77 with this form's own number.
    QCOMPARE(d.takeMessages(), QStringList{"Esta quota foi paga noutra janela entretanto. Nada foi gravado."});
    QCOMPARE(docs(d, 7, 2024).at(0), 77);
    QCOMPARE(d.focused(), QString("Grid1"));
    // The refused save also ends the entry and reads the months again: January now shows as paid,
    // which is why its receipt is offered.
    QVERIFY(!d.isEnabled("guardar") && d.isEnabled("Comprovativo"));
    // ... or removes it.
    QVERIFY(d.clickRow("Grid1", 1));
    d.answer(true);
    QVERIFY(d.click("pagar"));
    QVERIFY(d.exec("UPDATE quotas SET _deleted = 1 WHERE mes = 2"));
    d.takeMessages();
    QVERIFY(d.click("guardar"));
    // A removed month is told apart from a paid one by its message, and in both cases the entry is
    // dropped.
    QCOMPARE(d.takeMessages(), QStringList{"Esta quota foi anulada noutra janela entretanto. Nada foi gravado."});
    // The one payment left is the 77 of January, so the refused save neither wrote to the deleted
    // row nor added a new one.
    QCOMPARE(d.scalar("SELECT count(*) FROM quotas WHERE doc_pag > 0").toLongLong(), 1);
    // The grid drops to eleven rows. The removed month is not created again here; that happens
    // when the member's year is next opened.
    QCOMPARE(d.get<zrm::QueryList>("Grid1")->rowCount(), 11);
    // The member list opened from its button with a member in the field stays open.
    QVERIFY(d.focus("xsocio"));
    QVERIFY(d.click("vis_socio"));
    QVERIFY(d.isVisible("SOCIO_LIST"));
    QCOMPARE(d.focused(), QString("SOCIO_LIST"));
}
