// quotasf and quotass: the yearly federation dues and sports insurance.
#include "dues_test.h"

#include "ui/form.h"
#include "ui/list.h"

#include <QTest>

namespace {
// The column of the member's yearly amount and its stored default (cents).
struct Twin {
    // `form` is also the name of the dues table, and `amount` is a column of tconcorr that the
    // tests put into their SQL. `text` ends in a space because the receipt test appends the year
    // to it.
    QString form, amount, caption, receipt, text;
    qint64 cents;
};
// A name other than quotasf gets the insurance values. The cents match what addMember() gives by
// default, 30.00 and 12.75.
Twin twin(const QString &form)
{
    if (form == QLatin1String("quotasf"))
        return {form, "quotaf", "Gestão de Quotas de Federação", "lquotaf", "Quota da federação do ano ", 3000};
    return {form, "seguro", "Gestão de Pagamento de Seguro", "lquotas", "Seguro Desportivo do ano ", 1275};
}

void twins()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("quotasf") << "quotasf";
    QTest::newRow("quotass") << "quotass";
}

// The member numbers that have a row in the given year, paid or not. duesRows() returns key order,
// so the numbers come out ascending and can be compared with a fixed list.
QList<qint64> members(FormDriver &d, const QString &table, int ano)
{
    QList<qint64> out;
    for (const auto &r : duesRows(d, table, "ano = ?", {ano}))
        out << r["socio"].toLongLong();
    return out;
}
} // namespace

void DuesTest::yearly_rebuild_data() { twins(); }

// Entering a year brings its rows in line with the register. Each active, undeleted member with a
// paying category and an amount above 0 gets an unpaid row, and unpaid rows of others are removed.
// Paid rows stay with their amount and take over the current name.
void DuesTest::yearly_rebuild()
{
    QFETCH(QString, form);
    const Twin t = twin(form);
    FormDriver d;
    addFreeCategory(d);
    addMember(d, 1, "PAGA TUDO");
    addMember(d, 2, "CATEGORIA NÃO PAGA", {{"categ", 2}});
    addMember(d, 3, "CATEGORIA EM FALTA", {{"categ", 9}});
    addMember(d, 4, "NÃO ACTIVO", {{"activo", "N"}});
    addMember(d, 5, "SEM VALOR", {{t.amount, "0.00"}});
    addMember(d, 6, "APAGADO", {}, true);
    addMember(d, 7, "NOVO NOME");
    // Member 7 paid 2024 under an old name and amount, and no longer qualifies.
    QVERIFY(d.exec("UPDATE tconcorr SET activo = 'N' WHERE numero = 7"));
    // The stored 25.00 differs from both default amounts, so an overwritten paid row would show.
    addRow(d, form, {{"socio", 7}, {"nome", "NOME ANTIGO"}, {"ano", 2024}, {"valor", "25.00"}, {"doc_pag", 3},
                     {"data_pag", QDate(2024, 2, 1)}});
    // An unpaid row of a member who left the register.
    addRow(d, form, {{"socio", 6}, {"nome", "APAGADO"}, {"ano", 2024}, {"valor", "1.00"}});
    QVERIFY(d.open(form));
    QCOMPARE(d.form()->windowTitle(), t.caption);
    QCOMPARE(d.value("xano").toLongLong(), qint64(QDate::currentDate().year()));
    // The list stays locked until a year has been accepted.
    QVERIFY(!d.isEnabled("Grid1"));
    QVERIFY(openYear(d, 2024));
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(d.focused(), QString("Grid1"));
    auto rows = duesRows(d, form, "ano = 2024");
    // Member 1 is the one who qualifies, and 7 stays because the row is paid. The unpaid row of
    // member 6 is gone, as that member is deleted.
    QCOMPARE(members(d, form, 2024), (QList<qint64>{1, 7}));
    QCOMPARE(rows[0]["valor"].toLongLong(), t.cents);
    QCOMPARE(rows[0]["nome"].toString().trimmed(), QString("PAGA TUDO"));
    QCOMPARE(rows[0]["doc_pag"].toLongLong(), 0);
    QCOMPARE(rows[1]["nome"].toString().trimmed(), QString("NOVO NOME"));
    QCOMPARE(rows[1]["valor"].toLongLong(), 2500);
    auto *grid = d.get<zrm::QueryList>("Grid1");
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->currentRow(), 0);
    // Row 0 is member 1, unpaid: it can be paid but has no receipt. Row 1 is member 7, paid, where
    // the buttons are the other way round.
    QVERIFY(d.isEnabled("pagar") && !d.isEnabled("Comprovativo"));
    QVERIFY(d.clickRow("Grid1", 1));
    QVERIFY(!d.isEnabled("pagar") && d.isEnabled("Comprovativo") && d.isEnabled("ALTERAR") && d.isEnabled("anular"));

    // The amount changes and members start to qualify: the next entry follows.
    QVERIFY(d.exec(QString("UPDATE tconcorr SET %1 = 4000 WHERE numero = 1").arg(t.amount)));
    QVERIFY(d.exec("UPDATE tconcorr SET categ = 1 WHERE numero IN (2, 3)"));
    addMember(d, 8, "CHEGOU DEPOIS");
    // Changes in the register alone do not touch the dues; they take effect at the next entry of
    // the year.
    QCOMPARE(members(d, form, 2024), (QList<qint64>{1, 7}));
    // Going back to the year locks the list again. The year need not be retyped, since leaving the
    // field is enough to rebuild.
    QVERIFY(d.focus("xano"));
    QVERIFY(!d.isEnabled("Grid1"));
    QVERIFY(d.tab());
    // 2 and 3 now have a paying category and 8 is new. 4 is still inactive, 5 has no amount and 6
    // is deleted.
    QCOMPARE(members(d, form, 2024), (QList<qint64>{1, 2, 3, 7, 8}));
    // An unpaid row follows the member's current amount, unlike the paid row of member 7.
    QCOMPARE(duesRows(d, form, "socio = 1")[0]["valor"].toLongLong(), 4000);
    QCOMPARE(grid->rowCount(), 5);
    // Entering it again changes nothing.
    const auto before = d.rows(QString("SELECT rowid, * FROM %1").arg(form));
    QVERIFY(d.focus("xano"));
    QVERIFY(d.tab());
    // Comparing rowid as well shows that the rows were left in place, not removed and written
    // again with the same content.
    QCOMPARE(d.rows(QString("SELECT rowid, * FROM %1").arg(form)), before);
}

// 1999 and 2000 are the two sides of the lowest accepted year. Year 0 is a case of its own: no
// message, but no list either.
void DuesTest::yearly_years_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("ano");
    QTest::addColumn<QString>("message");
    const QString bad = "Introduza um ano correcto.";
    for (const char *f : {"quotasf", "quotass"}) {
        QTest::addRow("%s 1999", f) << f << 1999 << bad;
        QTest::addRow("%s 2000", f) << f << 2000 << QString();
        // No fixed upper year: the coming seasons are accepted.
        QTest::addRow("%s 2027", f) << f << 2027 << QString();
        QTest::addRow("%s 2045", f) << f << 2045 << QString();
        QTest::addRow("%s 0", f) << f << 0 << QString();
    }
}

void DuesTest::yearly_years()
{
    QFETCH(QString, form);
    QFETCH(int, ano);
    QFETCH(QString, message);
    FormDriver d;
    addMember(d, 1, "PAGA TUDO");
    QVERIFY(d.open(form));
    QVERIFY(openYear(d, ano));
    QCOMPARE(d.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // Year 0 has an empty message too, so the message alone does not tell whether the year was
    // accepted.
    const bool accepted = message.isEmpty() && ano != 0;
    QCOMPARE(d.focused(), accepted ? QString("Grid1") : QString("xano"));
    QCOMPARE(d.isEnabled("Grid1"), accepted);
    // An accepted year creates the row of the one member; a refused year or 0 must write nothing.
    QCOMPARE(d.scalar(QString("SELECT count(*) FROM %1").arg(form)).toLongLong(), accepted ? 1 : 0);
    if (ano == 0) {
        // Nothing but "Sair", which closes the form.
        QVERIFY(d.click("sair"));
        QVERIFY(!d.form() || d.form()->isClosing());
    }
}

void DuesTest::yearly_payChangeCancel_data() { twins(); }

// Takes payments through their whole life on one form: pay, refuse, revert, change, cancel and pay
// again. Each step builds on the rows, the highest number and the last date that the steps before
// it left.
void DuesTest::yearly_payChangeCancel()
{
    QFETCH(QString, form);
    FormDriver d;
    addMember(d, 1, "PRIMEIRO");
    addMember(d, 2, "SEGUNDO");
    // The other table and the monthly dues number apart.
    addRow(d, form == "quotasf" ? "quotass" : "quotasf",
           {{"socio", 1}, {"ano", 2023}, {"valor", "1.00"}, {"doc_pag", 500}, {"data_pag", QDate(2023, 1, 1)}});
    addRow(d, "quotas", {{"socio", 1}, {"ano", 2023}, {"mes", 1}, {"valor", "1.00"}, {"doc_pag", 600},
                         {"data_pag", QDate(2023, 1, 1)}});
    QVERIFY(d.open(form));
    QVERIFY(openYear(d, 2024));
    // The reply has to be set before the click, because the question comes up while `pagar` is
    // being handled.
    d.answer(true);
    QVERIFY(d.click("pagar"));
    QCOMPARE(d.boxes().last().text, QString("Deseja efectuar pagamento ?"));
    QCOMPARE(d.boxes().last().title, QString("Pagamentos"));
    // The proposal is the highest number in this form's own table plus 1. That table has no
    // payment yet, so it is 1, not 501 or 601.
    QCOMPARE(d.value("xdocpag").toLongLong(), 1);
    QCOMPARE(d.value("xdatapag").toDate(), QDate::currentDate());
    // While a payment is being entered the list is locked, so the selected row cannot change under
    // it.
    QVERIFY(!d.isEnabled("Grid1") && !d.isEnabled("pagar"));
    QVERIFY(d.replace("xdocpag", "57"));
    QVERIFY(d.replace("xdatapag", "15/03/2024"));
    QVERIFY(d.click("guardar"));
    auto rows = duesRows(d, form, "ano = 2024");
    QCOMPARE(rows[0]["doc_pag"].toLongLong(), 57);
    QCOMPARE(rows[0]["data_pag"].toString(), QString("2024-03-15"));
    QCOMPARE(d.focused(), QString("Grid1"));
    QVERIFY(!d.isEnabled("guardar") && !d.isEnabled("xdocpag"));
    QVERIFY(d.isEnabled("Grid1") && d.isEnabled("Comprovativo"));
    // The next year's first payment is 58, on the date saved last.
    QVERIFY(openYear(d, 2025));
    // Row 1 is member 2. The numbering runs across years: 57 was used in 2024, so 2025 goes on
    // with 58.
    QVERIFY(d.clickRow("Grid1", 1));
    d.answer(true);
    QVERIFY(d.click("pagar"));
    QCOMPARE(d.value("xdocpag").toLongLong(), 58);
    QCOMPARE(d.value("xdatapag").toDate(), QDate(2024, 3, 15));
    QVERIFY(d.click("guardar"));
    QCOMPARE(duesRows(d, form, "ano = 2025 AND socio = 2")[0]["doc_pag"].toLongLong(), 58);
    // Guardar without a number is refused.
    QVERIFY(d.clickRow("Grid1", 0));
    d.answer(true);
    QVERIFY(d.click("pagar"));
    QVERIFY(d.replace("xdocpag", "0"));
    // Drops the question asked by `pagar`, so that the next comparison sees just the refusal.
    d.takeMessages();
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"Tem de preencher o numero de documento e data de pagamento."});
    QCOMPARE(d.focused(), QString("xdocpag"));
    // The refusal left the entry open; `reverter` ends it without writing, and member 1 stays
    // unpaid.
    QVERIFY(d.click("reverter"));
    QCOMPARE(duesRows(d, form, "ano = 2025 AND socio = 1")[0]["doc_pag"].toLongLong(), 0);
    // Change, then cancel.
    QVERIFY(d.clickRow("Grid1", 1));
    d.answer(true);
    QVERIFY(d.click("ALTERAR"));
    QCOMPARE(d.boxes().last().title, QString("Alteração de Pagamentos"));
    // A change starts from the stored number, 58, and does not propose a new one.
    QCOMPARE(d.value("xdocpag").toLongLong(), 58);
    QVERIFY(d.replace("xdocpag", "70"));
    QVERIFY(d.replace("xdatapag", "01/04/2025"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(duesRows(d, form, "ano = 2025 AND socio = 2")[0]["doc_pag"].toLongLong(), 70);
    d.answer(true);
    // Cancelling keeps the row but sets the number to 0 and empties the date, which makes it
    // payable again.
    QVERIFY(d.click("anular"));
    QCOMPARE(d.boxes().last().title, QString("Anulação de pagamentos"));
    rows = duesRows(d, form, "ano = 2025 AND socio = 2");
    QCOMPARE(rows[0]["doc_pag"].toLongLong(), 0);
    QCOMPARE(rows[0]["data_pag"].toString(), QString());
    QVERIFY(d.isEnabled("pagar") && !d.isEnabled("anular"));
    // The cancelled row keeps its old amount until the year is entered again.
    QVERIFY(d.exec(QString("UPDATE tconcorr SET %1 = 999 WHERE numero = 2").arg(twin(form).amount)));
    QCOMPARE(duesRows(d, form, "ano = 2025 AND socio = 2")[0]["valor"].toLongLong(), twin(form).cents);
    // The row is unpaid since the cancellation, so this entry refreshes its amount from the
    // register, to 999.
    QVERIFY(openYear(d, 2025));
    QCOMPARE(duesRows(d, form, "ano = 2025 AND socio = 2")[0]["valor"].toLongLong(), 999);
    d.answer(true);
    QVERIFY(d.click("pagar"));
    // The proposed date is the one last saved, by the change to 1 April 2025. Cancelling that
    // payment did not reset it.
    QCOMPARE(d.value("xdatapag").toDate(), QDate(2025, 4, 1));
}

// A receipt covers every row of the year with the document number of the selected row, while its
// heading takes the member and the date from the selected row itself.
void DuesTest::yearly_receiptSharedDocument()
{
    for (const QString &form : {QString("quotasf"), QString("quotass")}) {
        const Twin t = twin(form);
        FormDriver d;
        addMember(d, 1, "PRIMEIRO", {{"morada_1", "Rua A"}});
        addMember(d, 2, "SEGUNDO", {{"morada_1", "Rua B"}});
        addMember(d, 3, "TERCEIRO");
        addRow(d, "socio", {{"codigo", 1}, {"nome", "Clube da Vila"}, {"imp_i", "N"}});
        addRow(d, form, {{"socio", 1}, {"nome", "PRIMEIRO"}, {"ano", 2024}, {"valor", "30.00"}, {"doc_pag", 9},
                         {"data_pag", QDate(2024, 5, 1)}});
        addRow(d, form, {{"socio", 3}, {"nome", "TERCEIRO"}, {"ano", 2024}, {"valor", "31.00"}, {"doc_pag", 9},
                         {"data_pag", QDate(2024, 5, 2)}});
        // The same number in another year is another receipt.
        addRow(d, form, {{"socio", 2}, {"nome", "SEGUNDO"}, {"ano", 2023}, {"valor", "30.00"}, {"doc_pag", 9},
                         {"data_pag", QDate(2023, 5, 1)}});
        QVERIFY(d.open(form));
        QVERIFY(openYear(d, 2024));
        // Member 2 qualifies and gets an unpaid row when 2024 is entered, so the list is 1, 2, 3
        // and member 3 stands at index 2.
        QVERIFY(d.clickRow("Grid1", 2));   // member 3
        QVERIFY(d.click("Comprovativo"));
        QCOMPARE(d.reports().count(), 1);
        const auto &c = d.reports().last();
        QCOMPARE(c.templateName.toLower(), t.receipt);
        // Members 1 and 3 share number 9 in 2024. Member 2 has 9 in 2023 and must not appear.
        QCOMPARE(c.rows.size(), 2);
        QCOMPARE(c.rows[0].value("socio").toLongLong(), 1);
        QCOMPARE(c.rows[1].value("socio").toLongLong(), 3);
        QCOMPARE(c.rows[0].value("descricao").toString().trimmed(), t.text + "2024");
        // 31.00 as 3100 units with 2 decimals, the amount of member 3's own row.
        QCOMPARE(c.rows[1].value("total").value<zrm::Decimal>(), zrm::Decimal::fromUnits(3100, 2));
        QCOMPARE(c.param("socio_numero").toLongLong(), 3);
        QCOMPARE(c.param("socio_nome").toString().trimmed(), QString("TERCEIRO"));
        // The two rows have different dates; 2 May is that of the selected row, not of the first
        // one printed.
        QCOMPARE(c.param("comprovativo_data").toDate(), QDate(2024, 5, 2));
        QCOMPARE(c.param("nome_imagem").toString(), QString("gg"));
        QVERIFY2(c.document, qPrintable(c.error));
        QVERIFY2(c.document->unknownNames.isEmpty(), qPrintable(c.document->unknownNames.join(",")));
        // Printing must keep the selection and the focus, so the user goes on from the same row.
        QCOMPARE(d.get<zrm::QueryList>("Grid1")->currentRow(), 2);
        QCOMPARE(d.focused(), QString("Grid1"));
    }
}

// Entering one year must leave the rows of other years alone, even unpaid ones that no longer
// match the register.
void DuesTest::yearly_otherYearsUntouched()
{
    FormDriver d;
    addMember(d, 1, "PRIMEIRO");
    QVERIFY(d.open("quotasf"));
    QVERIFY(openYear(d, 2023));
    // Without a WHERE this hits the one member: a new amount, and no longer active. If 2023 were
    // rebuilt too, its unpaid row would vanish or change to 5000.
    QVERIFY(d.exec("UPDATE tconcorr SET quotaf = 5000, activo = 'N'"));
    QVERIFY(openYear(d, 2024));
    QCOMPARE(duesRows(d, "quotasf").size(), 1);   // 2024: nobody qualifies
    QCOMPARE(duesRows(d, "quotasf")[0]["valor"].toLongLong(), 3000);
    QCOMPARE(d.get<zrm::QueryList>("Grid1")->rowCount(), 0);
    QVERIFY(!d.isEnabled("pagar"));
    // The twin form's table must stay empty as well.
    QCOMPARE(d.scalar("SELECT count(*) FROM quotass").toLongLong(), 0);
}

// `sair` works in two steps. With a year open it drops the entry and goes back to year 0, and from
// there it closes the form.
void DuesTest::yearly_sair()
{
    FormDriver d;
    addMember(d, 1, "PRIMEIRO");
    QVERIFY(d.open("quotass"));
    QVERIFY(openYear(d, 2024));
    d.answer(true);
    QVERIFY(d.click("pagar"));
    QVERIFY(d.click("sair"));
    QCOMPARE(d.value("xano").toLongLong(), 0);
    QCOMPARE(d.focused(), QString("xano"));
    QVERIFY(!d.isEnabled("Grid1") && !d.isEnabled("guardar") && !d.isEnabled("xdocpag"));
    // The payment under way was never saved, so the row is still unpaid.
    QCOMPARE(duesRows(d, "quotass")[0]["doc_pag"].toLongLong(), 0);
    QVERIFY(d.form() && !d.form()->isClosing());
    QVERIFY(d.click("sair"));
    QVERIFY(!d.form() || d.form()->isClosing());
}

void DuesTest::yearly_staleEntry_data() { twins(); }

// `guardar` has to look at the stored row again before writing, because it may have changed since
// `pagar` was clicked. If it was paid or removed meanwhile, nothing is written, the entry ends and
// the list is refreshed.
void DuesTest::yearly_staleEntry()
{
    QFETCH(QString, form);
    FormDriver d;
    addMember(d, 1, "PRIMEIRO");
    addMember(d, 2, "SEGUNDO");
    QVERIFY(d.open(form));
    QVERIFY(openYear(d, 2024));
    // Another window pays the first row while this one enters its payment.
    d.answer(true);
    QVERIFY(d.click("pagar"));
    // Direct SQL plays the part of the other window, so the form gets no notice of the change.
    QVERIFY(d.exec("UPDATE " + form + " SET doc_pag = 77, data_pag = '2024-01-09' WHERE socio = 1"));
    d.takeMessages();
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"Esta linha foi paga noutra janela entretanto. Nada foi gravado."});
    QCOMPARE(duesRows(d, form, "ano = 2024")[0]["doc_pag"].toLongLong(), 77);
    QCOMPARE(d.focused(), QString("Grid1"));
    // The refreshed row shows as paid with number 77, hence the receipt button is enabled.
    QVERIFY(!d.isEnabled("guardar") && d.isEnabled("Comprovativo"));
    // ... or removes it.
    QVERIFY(d.clickRow("Grid1", 1));
    d.answer(true);
    QVERIFY(d.click("pagar"));
    // Removal is a soft delete: the row stays in the table with _deleted = 1, and the list must
    // drop it.
    QVERIFY(d.exec("UPDATE " + form + " SET _deleted = 1 WHERE socio = 2"));
    d.takeMessages();
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"Esta linha foi anulada noutra janela entretanto. Nada foi gravado."});
    // Counts soft-deleted rows too, so a payment written to the removed row would show up here as
    // a second one.
    QCOMPARE(d.scalar("SELECT count(*) FROM " + form + " WHERE doc_pag > 0").toLongLong(), 1);
    QCOMPARE(d.get<zrm::QueryList>("Grid1")->rowCount(), 1);
    QVERIFY(!d.isEnabled("guardar") && !d.isEnabled("xdocpag"));
}
