// lpag_sn, lpag_snf and lpag_sns: the paid and unpaid dues lists.
#include "dues_test.h"

#include "ui/form.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
// What one list form is expected to do: the dues table it reads, the report templates for paid and
// unpaid members, both titles and the window caption. `monthly` is true for lpag_sn alone and
// decides whether a test types a month and writes the mes column.
struct List {
    QString form, table, paid, unpaid, paidTitle, unpaidTitle, caption;
    bool monthly;
};
// The titles name the period that periodRow() and select() use, March or the year 2019, so all
// three have to change together. The two spaces before 3/2019 are part of the expected text. A
// name other than lpag_sn and lpag_snf gets the insurance values.
List list(const QString &form)
{
    if (form == QLatin1String("lpag_sn"))
        return {form, "quotas", "lpags", "lpagn", "Sócios activos que pagaram no mês  3/2019",
                "Sócios activos que não pagaram no mês  3/2019", "Listagem de Pagamentos de quotas", true};
    if (form == QLatin1String("lpag_snf"))
        return {form, "quotasf", "lpagsf", "lpagnf", "Sócios activos que pagaram quota federativa no ano 2019",
                "Sócios activos que não pagaram quota federativa no ano 2019",
                "Listagem de Pagamentos de Quotas da Federação", false};
    return {form, "quotass", "lpagss", "lpagns", "Sócios activos que pagaram seguro desportivo no ano 2019",
            "Sócios activos que não pagaram seguro desportivo no ano 2019",
            "Listagem de Pagamentos de Seguro Desportivo", false};
}

// A period row of 2019 (March for the monthly dues).
void periodRow(FormDriver &d, const List &l, qint64 socio, const QString &valor, qint64 doc)
{
    // `valor` is given as decimal text and kept in cents: "2.50" comes back as 250 in the marks
    // that lists_run reads.
    zrm::Table::Values v = {{"socio", socio}, {"ano", 2019}, {"valor", valor}, {"doc_pag", doc}};
    if (l.monthly)
        v << std::pair<QString, QVariant>{"mes", 3};
    // A document number above 0 makes the row a payment. With doc 0 no date is set, so the row
    // exists but is unpaid, as for member 11.
    if (doc > 0)
        v << std::pair<QString, QVariant>{"data_pag", QDate(2019, 3, 9)};
    addRow(d, l.table, v);
}

// Members 10 to 19 of every kind, with the period rows that make each case.
void fixture(FormDriver &d, const List &l)
{
    addFreeCategory(d);
    addRow(d, "socio", {{"codigo", 1}, {"nome", "Clube da Vila"}, {"imagem", "/nada/logo.bmp"}, {"imp_i", "S"}});
    addMember(d, 10, "PAGOU");
    periodRow(d, l, 10, "2.50", 4);
    addMember(d, 11, "NÃO PAGOU");
    periodRow(d, l, 11, "2.50", 0);
    // No row for 2019 at all. The 2018 payment added at the end belongs to this member and must
    // not count.
    addMember(d, 12, "SEM LINHA");
    // Paid but not active, so absent from both lists.
    addMember(d, 13, "INACTIVO PAGOU", {{"activo", "N"}});
    periodRow(d, l, 13, "2.50", 4);
    addMember(d, 14, "CATEGORIA NÃO PAGA", {{"categ", 2}});
    periodRow(d, l, 14, "2.50", 5);
    // Category 9 is not added here, so this member points at a category that has no row.
    addMember(d, 15, "CATEGORIA EM FALTA", {{"categ", 9}});
    // With both yearly amounts at 0 the yearly lists leave this member out in spite of the
    // payment, while lpag_sn lists the member as paid.
    addMember(d, 16, "SEM VALOR ANUAL PAGOU", {{"quotaf", "0.00"}, {"seguro", "0.00"}});
    periodRow(d, l, 16, "2.50", 6);
    addMember(d, 17, "PAGOU ZERO");
    // Document 7 over an amount of 0.00: the lists go by the amount, so this member is unpaid
    // although the row has a number and a date.
    periodRow(d, l, 17, "0.00", 7);
    addMember(d, 18, "SEM QUOTA MENSAL", {{"quota", "0.00"}});
    addMember(d, 19, "FORA DO INTERVALO");
    // Paid like member 10, but the runs stop at 18 or earlier, or start at 40, so this member must
    // stay out.
    periodRow(d, l, 19, "2.50", 8);
    // Another period does not count.
    zrm::Table::Values other = {{"socio", 12}, {"ano", 2018}, {"valor", "9.00"}, {"doc_pag", 9},
                                {"data_pag", QDate(2018, 1, 1)}};
    if (l.monthly)
        other << std::pair<QString, QVariant>{"mes", 3};
    // With this row the table holds 7 rows with a document number: members 10, 12, 13, 14, 16, 17
    // and 19. lists_run counts them again at its end.
    addRow(d, l.table, other);
}

// Fills in the whole selection and picks option 1 (paid) or 2 (unpaid), without starting the run.
// Call it before each run, because Command1 puts the fields back to their defaults. The first
// control that fails ends the chain and gives false.
bool select(FormDriver &d, const List &l, qint64 from, qint64 to, int option)
{
    bool ok = d.replace("xlocal1", QString::number(from)) && d.replace("xlocal2", QString::number(to));
    if (l.monthly)
        ok = ok && d.replace("xmes", "3");
    return ok && d.replace("xano", "2019") && d.click(option == 1 ? "Option1" : "Option2");
}

void forms()
{
    QTest::addColumn<QString>("form");
    for (const char *f : {"lpag_sn", "lpag_snf", "lpag_sns"})
        QTest::newRow(f) << f;
}
} // namespace

// The range defaults to the lowest and highest member numbers, whatever the order of entry, and
// skips soft-deleted members: 30, 4 and a deleted 2 give 4 to 30.
void DuesTest::lists_defaults()
{
    for (const QString &form : {QString("lpag_sn"), QString("lpag_snf"), QString("lpag_sns")}) {
        const List l = list(form);
        FormDriver d;
        addMember(d, 30, "ÚLTIMO");
        addMember(d, 4, "PRIMEIRO");
        addMember(d, 2, "APAGADO", {}, true);
        QVERIFY2(d.open(form), qPrintable(d.error()));
        QCOMPARE(d.form()->windowTitle(), l.caption);
        QCOMPARE(d.focused(), QString("xlocal1"));
        QCOMPARE(d.value("xlocal1").toLongLong(), 4);
        QCOMPARE(d.text("nome_local1"), QString("PRIMEIRO"));
        QCOMPARE(d.value("xlocal2").toLongLong(), 30);
        QCOMPARE(d.text("nome_local2"), QString("ÚLTIMO"));
        QCOMPARE(d.value("xano").toLongLong(), qint64(QDate::currentDate().year()));
        // The month field must exist on lpag_sn and must be absent from the two yearly forms.
        QCOMPARE(d.widget("xmes") != nullptr, l.monthly);
        if (l.monthly)
            QCOMPARE(d.value("xmes").toLongLong(), qint64(QDate::currentDate().month()));
        QCOMPARE(d.value("Optiongroup1").toInt(), 1);
        QCOMPARE(d.text("Option1"), QString("Sócios que pagaram"));
        QCOMPARE(d.text("Option2"), QString("Sócios que não pagaram"));
        QCOMPARE(d.text("Command1"), QString("Imprimir"));
        // Names follow the fields; the run puts every field back to its default.
        QVERIFY(d.replace("xlocal1", "30"));
        QVERIFY(d.tab());
        QCOMPARE(d.text("nome_local1"), QString("ÚLTIMO"));
        QVERIFY(d.replace("xlocal1", "4"));
        // 7 is no member. The upper bound is just a number, and the run must still go through
        // without a message.
        QVERIFY(d.replace("xlocal2", "7"));
        if (l.monthly)
            QVERIFY(d.replace("xmes", "5"));
        QVERIFY(d.replace("xano", "2019"));
        QVERIFY(d.click("Option2"));
        QVERIFY(d.click("Command1"));
        QCOMPARE(d.messages(), QStringList());
        QCOMPARE(d.reports().count(), 1);
        // Option2 was picked for the run, so the unpaid template is expected even though the form
        // is back on option 1 by now.
        QCOMPARE(d.reports().last().templateName, l.unpaid);
        // The reset loads the defaults again instead of keeping what was typed: 7 becomes 30, 2019
        // the current year, and option 2 becomes option 1.
        QCOMPARE(d.focused(), QString("xlocal1"));
        QCOMPARE(d.value("xlocal2").toLongLong(), 30);
        QCOMPARE(d.value("xano").toLongLong(), qint64(QDate::currentDate().year()));
        QCOMPARE(d.value("Optiongroup1").toInt(), 1);
    }
}

void DuesTest::lists_run_data() { forms(); }

// Runs one form four times over the fixture and checks the lists, the parameters and the marks
// left in tconcorr. var_c is S when the member's dues apply and N when they do not; var_n holds
// the cents paid in the period. Being listed depends on these marks and on the active flag.
void DuesTest::lists_run()
{
    QFETCH(QString, form);
    const List l = list(form);
    FormDriver d;
    fixture(d, l);
    QVERIFY(d.open(form));
    QVERIFY(select(d, l, 10, 18, 1));
    QVERIFY(d.click("Command1"));
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(d.reports().count(), 1);
    // A copy, not a reference, because it is assigned again after the second run.
    auto c = d.reports().last();
    // Of those with a document number, 13 is inactive, 14 has a category that pays nothing, 17
    // paid 0 and 19 is out of range. That leaves 10 and 16, and 16 drops out of the yearly lists
    // through its yearly amount of 0.
    QCOMPARE(c.templateName, l.paid);
    // The monthly list does not look at the yearly amounts.
    QCOMPARE(numbers(c), l.monthly ? (QList<qint64>{10, 16}) : QList<qint64>{10});
    QCOMPARE(c.param("titulo").toString(), l.paidTitle);
    QCOMPARE(c.param("seleccao1").toString(), QString("Do sócio 10 ao sócio 18"));
    QCOMPARE(c.param("nome_socio").toString().trimmed(), QString("Clube da Vila"));
    QCOMPARE(c.param("nome_imagem").toString().trimmed(), QString("/nada/logo.bmp"));
    QCOMPARE(c.param("__total_socio").toInt(), 0);
    QCOMPARE(c.param("__total_valor").toInt(), 0);
    QVERIFY(!c.hasParam("seleccao2"));
    QVERIFY2(c.document, qPrintable(c.error));
    QVERIFY2(c.document->unknownNames.isEmpty(), qPrintable(c.document->unknownNames.join(",")));

    // The marks of the run, member by member.
    QHash<qint64, QPair<QString, qint64>> marks;
    // A member without a row would come out of the hash as an empty string and 0, which matches
    // none of the pairs expected below.
    for (const auto &r : d.rows("SELECT numero, var_c, var_n FROM tconcorr"))
        marks[r["numero"].toLongLong()] = {r["var_c"].toString(), r["var_n"].toLongLong()};
    QCOMPARE(marks[10], qMakePair(QString("S"), qint64(250)));
    // The row of member 11 holds 2.50, but without a document number nothing counts as paid, so
    // the mark is 0, the same as for member 12 without a row.
    QCOMPARE(marks[11], qMakePair(QString("S"), qint64(0)));
    QCOMPARE(marks[12], qMakePair(QString("S"), qint64(0)));
    // Inactive members are marked like the others; `activo` keeps them off the lists, not the
    // marks.
    QCOMPARE(marks[13], qMakePair(QString("S"), qint64(250)));
    // The payment is still recorded as 250, so the N is what keeps this member out of the paid
    // list.
    QCOMPARE(marks[14], qMakePair(QString("N"), qint64(250)));
    // A category without a row counts as one that does not pay.
    QCOMPARE(marks[15], qMakePair(QString("N"), qint64(0)));
    QCOMPARE(marks[16], qMakePair(l.monthly ? QString("S") : QString("N"), qint64(250)));
    QCOMPARE(marks[17], qMakePair(QString("S"), qint64(0)));
    QCOMPARE(marks[18], qMakePair(QString("S"), qint64(0)));
    QCOMPARE(marks[19], qMakePair(QString(" "), qint64(0)));   // outside the range

    // Same range, other option: active members marked S with 0 are unpaid. 11 has an unpaid row,
    // 12 none for the period, 17 paid 0, and 18 is included although its monthly amount is 0.
    QVERIFY(select(d, l, 10, 18, 2));
    QVERIFY(d.click("Command1"));
    c = d.reports().last();
    QCOMPARE(c.templateName, l.unpaid);
    QCOMPARE(c.param("titulo").toString(), l.unpaidTitle);
    // The monthly amount is not looked at; a paid row of 0 counts as unpaid.
    QCOMPARE(numbers(c), (QList<qint64>{11, 12, 17, 18}));
    QVERIFY2(c.document, qPrintable(c.error));

    // One member; a range with nobody; another list overwrites the marks.
    QVERIFY(select(d, l, 10, 10, 1));
    QVERIFY(d.click("Command1"));
    QCOMPARE(numbers(d.reports().last()), QList<qint64>{10});
    // The previous run marked the 9 members from 10 to 18. A new run has to clear those marks
    // first, so that member 10 alone remains marked.
    QCOMPARE(d.scalar("SELECT count(*) FROM tconcorr WHERE var_c <> ' ' OR var_n <> 0").toLongLong(), 1);
    QVERIFY(select(d, l, 40, 50, 2));
    QVERIFY(d.click("Command1"));
    QCOMPARE(numbers(d.reports().last()), QList<qint64>{});
    QCOMPARE(d.scalar("SELECT count(*) FROM tconcorr WHERE var_c <> ' ' OR var_n <> 0").toLongLong(), 0);
    // The dues rows are never written.
    QCOMPARE(d.scalar(QString("SELECT count(*) FROM %1 WHERE doc_pag > 0").arg(l.table)).toLongLong(), 7);
}

// Rows with two wrong fields fix the order of the checks: range, then month, then year. "second
// below first" and "month 0" both carry year 0 as well, yet expect the earlier message. An empty
// `mes` leaves the month field untouched, and an empty `message` means that the run must succeed.
void DuesTest::lists_checks_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QString>("ano");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("second below first") << "lpag_snf" << "9" << "8" << "" << "0" << "O código do segundo sócio tem de ser superior ao primeiro." << "xlocal2";
    // 0 to 0 is not a descending range, so the empty second field gets its own message.
    QTest::newRow("second 0") << "lpag_sns" << "0" << "0" << "" << "2019" << "Tem de preencher o segundo sócio." << "xlocal2";
    QTest::newRow("month 0") << "lpag_sn" << "1" << "9" << "0" << "0" << "Preencha o mês que deseja analisar." << "xmes";
    QTest::newRow("month 13") << "lpag_sn" << "1" << "9" << "13" << "2019" << "Preencha um mês válido." << "xmes";
    QTest::newRow("year 0") << "lpag_sn" << "1" << "9" << "12" << "0" << "Preencha o ano que deseja analisar." << "xano";
    // 1949 and 1950 are the two sides of the lowest year. Equal bounds, 5 to 5, are a valid range
    // of one member.
    QTest::newRow("year 1949") << "lpag_snf" << "5" << "5" << "" << "1949" << "Preencha um ano válido." << "xano";
    QTest::newRow("year 1950") << "lpag_sn" << "5" << "5" << "1" << "1950" << "" << "xlocal1";
    // No fixed upper year: the coming seasons are listed.
    QTest::newRow("year 2027") << "lpag_sns" << "5" << "5" << "" << "2027" << "" << "xlocal1";
    QTest::newRow("year 2045") << "lpag_snf" << "5" << "5" << "" << "2045" << "" << "xlocal1";
    QTest::newRow("year 9999") << "lpag_sn" << "5" << "5" << "12" << "9999" << "" << "xlocal1";
}

void DuesTest::lists_checks()
{
    QFETCH(QString, form);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, mes);
    QFETCH(QString, ano);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FormDriver d;
    addMember(d, 5, "UM SÓCIO");
    QVERIFY(d.open(form));
    QVERIFY(d.replace("xlocal1", from));
    QVERIFY(d.replace("xlocal2", to));
    // The year goes in before the month. Moving on from a wrong month to the year field raises a
    // message of its own, see lists_monthCheckOnYear, and here the message from Command1 is the
    // one wanted.
    QVERIFY(d.replace("xano", ano));
    if (!mes.isEmpty())
        QVERIFY(d.replace("xmes", mes));
    QVERIFY(d.click("Command1"));
    // Compares the whole list, so an extra message from a later check fails the row too.
    QCOMPARE(d.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(d.boxes().last().title, QString("Aviso"));
    QCOMPARE(d.focused(), focus);
    QCOMPARE(d.reports().count(), message.isEmpty() ? 1 : 0);
}

// Leaving the month with Tab runs a separate check before Command1 is pressed. For 0 its text ends
// in "importar", while the check behind Command1 says "analisar", so the two texts must not be
// merged in the expectations.
void DuesTest::lists_monthCheckOnYear()
{
    FormDriver d;
    addMember(d, 5, "UM SÓCIO");
    QVERIFY(d.open("lpag_sn"));
    for (const auto &[mes, message] : QList<QPair<QString, QString>>{{"0", "Preencha o mês que deseja importar."},
                                                                      {"13", "Preencha um mês válido."},
                                                                      {"12", QString()}}) {
        QVERIFY(d.replace("xmes", mes));
        QVERIFY(d.tab());
        QCOMPARE(d.takeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(d.focused(), message.isEmpty() ? QString("xano") : QString("xmes"));
    }
}

// Without members the form shows a message and closes itself, although open() still succeeds.
// After settle() the form may be gone or still closing, and both count as closed.
void DuesTest::lists_noMembers()
{
    for (const QString &form : {QString("lpag_sn"), QString("lpag_snf"), QString("lpag_sns")}) {
        FormDriver d;
        QVERIFY(d.open(form));
        d.settle();
        QCOMPARE(d.messages(), QStringList{"Ainda não existem sócios registados na aplicação."});
        QVERIFY(!d.form() || d.form()->isClosing());
    }
}

void DuesTest::lists_speed()
{
    // 500 members and 20 years of monthly dues: a run answers at once.
    FormDriver d;
    // Plain SQL needs the stored format: amounts in cents (250 for 2.50) and names padded to 40
    // characters.
    QVERIFY(d.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                   "INSERT INTO tconcorr (numero, nome, activo, categ, quota, quotaf, seguro) "
                   "SELECT i, printf('%-40s', 'SOCIO ' || i), 'S', 1, 250, 3000, 1275 FROM n"));
    // 120000 rows: 500 members, the years 2005 to 2024 and 12 months each. For example, i = 250
    // gives member 2, year 2005, month 11. As 12 is a multiple of 3, the paid months are the same
    // for everyone: 1, 4, 7 and 10.
    QVERIFY(d.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 119999) "
                   "INSERT INTO quotas (socio, ano, mes, valor, doc_pag, data_pag) "
                   "SELECT 1 + i / 240, 2005 + (i / 12) % 20, 1 + i % 12, 250, CASE WHEN i % 3 = 0 THEN i + 1 ELSE 0 END, "
                   "CASE WHEN i % 3 = 0 THEN '2019-03-09' ELSE '' END FROM n"));
    QVERIFY(d.open("lpag_sn"));
    QVERIFY(d.replace("xmes", "3"));
    QVERIFY(d.replace("xano", "2019"));
    QElapsedTimer t;
    t.start();
    QVERIFY(d.click("Command1"));
    const qint64 ms = t.elapsed();
    QCOMPARE(d.messages(), QStringList());
    QVERIFY(d.reports().count() == 1);
    QVERIFY2(ms < 1500, qPrintable(QString::number(ms)));
    d.closeForm();
    // The monthly dues form proposes a number at once over the whole table.
    QVERIFY(d.open("quotas"));
    QVERIFY(openMonths(d, 2019, 250));
    // Rows count from 0, so this is the second month, which the data leaves unpaid; `pagar` needs
    // an unpaid row.
    QVERIFY(d.clickRow("Grid1", 1));
    t.restart();
    d.answer(true);
    QVERIFY(d.click("pagar"));
    QVERIFY2(t.elapsed() < 300, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(d.value("xdocpag").toLongLong(), 119999);   // the highest, 119998, plus 1
    d.closeForm();
    // The yearly rebuild over 500 members and 20 years of federation dues.
    QVERIFY(d.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
                   "INSERT INTO quotasf (socio, nome, ano, valor, doc_pag, data_pag) "
                   "SELECT 1 + i / 20, printf('%-40s', 'SOCIO ' || (1 + i / 20)), 2001 + i % 20, 3000, "
                   "CASE WHEN i % 2 = 0 THEN i + 1 ELSE 0 END, CASE WHEN i % 2 = 0 THEN '2019-03-09' ELSE '' END FROM n"));
    // Every seventh member, 71 of the 500, gets a new name, so the rebuild has names to update.
    // The 2020 dues come from odd values of i and are therefore all unpaid.
    QVERIFY(d.exec("UPDATE tconcorr SET nome = printf('%-40s', 'NOVO ' || numero) WHERE numero % 7 = 0"));
    d.clearMessages();
    QVERIFY(d.open("quotasf"));
    QVERIFY(d.replace("xano", "2020"));
    // Started after the year is typed, because leaving the field is what triggers the rebuild.
    t.restart();
    QVERIFY(d.tab());
    QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(duesRows(d, "quotasf", "ano = 2020").size(), 500);
    QCOMPARE(duesRows(d, "quotasf", "ano = 2020 AND socio = 7")[0]["nome"].toString().trimmed(), QString("NOVO 7"));
}
