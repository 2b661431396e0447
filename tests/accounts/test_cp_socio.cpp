// The member account movements form: entry, checks, rings, numbering.
#include "accounts_test.h"

#include "ui/fields.h"
#include "ui/list.h"
#include "ui/form.h"

namespace {

// From the member field: picks the member and, when it has movements, opens a new entry.
void chooseMember(FormDriver &d, qint64 socio)
{
    // A member without movements goes straight from the member field to the entry, while one with
    // movements stops at the list, where "novo" has to be clicked. Both ways end with the focus in
    // the date field, so callers can go on with enter() without knowing which member they picked.
    QVERIFY(d.replace("xsocio", QString::number(socio)));
    QVERIFY(d.tab());
    if (d.focused() == QLatin1String("Grid1"))
        QVERIFY(d.click("novo"));
    QCOMPARE(d.focused(), QStringLiteral("xdata"));
}

// In the entry step: code, quantity, price (and rings), then "Guardar".
void enter(FormDriver &d, qint64 codigo, const QString &quant, const QString &preco, const QString &a1 = {},
           const QString &a2 = {})
{
    // The code goes first and is left with Tab, because leaving the field looks the code up: it
    // fills in the description and settles whether the ring fields are enabled.
    QVERIFY(d.replace("xcodigo", QString::number(codigo)));
    QVERIFY(d.tab());
    QVERIFY(d.replace("xquant", quant));
    QVERIFY(d.replace("xpreco_un", preco));
    // Leaving the price brings the total up to date. For a code that takes no rings the focus may
    // reach "Guardar" here, and its checks then run before save() clicks it.
    QVERIFY(d.tab());
    // An empty ring is not typed at all, so codes whose ring fields are disabled can use the same
    // helper.
    if (!a1.isEmpty())
        QVERIFY(d.replace("xanilha1", a1));
    if (!a2.isEmpty())
        QVERIFY(d.replace("xanilha2", a2));
}

// The result says that the button could be clicked, not that a row was written: a refused movement
// also returns true. Callers have to look at the messages, the focus or the stored rows.
bool save(FormDriver &d)
{
    return d.click("guardar");
}

} // namespace

// Follows one movement all the way: member, entry, stored row, list, and a second entry that is
// given up. The enabled controls are compared at each step because the form works in steps, with
// the member field, the list and the entry taking turns.
void AccountsTest::movementNewMemberGoesToEntry()
{
    FormDriver d;
    addMember(d, 5, QStringLiteral("João Sá"));
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    QCOMPARE(d.focused(), QStringLiteral("xsocio"));
    // Until a member is chosen, neither the list nor the entry can be used.
    QVERIFY(!d.isEnabled("Grid1") && !d.isEnabled("novo") && !d.isEnabled("xdata"));
    QVERIFY(d.replace("xsocio", "5"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QStringLiteral("xdata"));
    QCOMPARE(d.text("nomesocio"), QStringLiteral("João Sá"));
    // During the entry the member is fixed: its field and its picker button are disabled, so the
    // movement cannot change owner halfway.
    QVERIFY(!d.isEnabled("Grid1") && !d.isEnabled("xsocio") && !d.isEnabled("vis_socio"));
    QVERIFY(d.isEnabled("guardar") && !d.isEnabled("novo") && !d.isEnabled("xanilha1"));
    QCOMPARE(d.value("xdata").toDate(), QDate::currentDate());
    // 2 x 3.50 gives the 7.00 expected in the total field below. The date is left at today's, the
    // default for a first entry.
    enter(d, 112, "2", "3.5");
    QCOMPARE(d.text("xnome_cp"), QStringLiteral("Venda de artigos diversos"));
    QCOMPARE(d.text("xtipo"), QStringLiteral("P"));
    QCOMPARE(d.value("xtotal").value<zrm::Decimal>(), zrm::Decimal(7, 2));
    // Typed as day, month, year: 03/02/2024 is 3 February, and the row must hold 2024-02-03.
    QVERIFY(d.replace("xdata", "03/02/2024"));
    // Five Tabs lead from the date to "Guardar" because the ring fields are disabled for code 112
    // and are passed over.
    QVERIFY(d.tab(5));
    QCOMPARE(d.focused(), QStringLiteral("guardar"));
    QVERIFY(save(d));
    QCOMPARE(d.messages(), QStringList{});
    const auto rows = liveMovements(d);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["socio"].toLongLong(), 5);
    QCOMPARE(rows[0]["codigo"].toLongLong(), 112);
    QCOMPARE(rows[0]["tipo"].toString(), QStringLiteral("P"));
    QCOMPARE(rows[0]["nome_cp"].toString().trimmed(), QStringLiteral("Venda de artigos diversos"));
    // The database keeps amounts as whole hundredths: quantity 2 is 200, price 3.50 is 350 and
    // total 7.00 is 700. The total is the rounded product brought back to hundredths, not 200 x
    // 350.
    QCOMPARE(rows[0]["quant"].toLongLong(), 200);
    QCOMPARE(rows[0]["preco_un"].toLongLong(), 350);
    QCOMPARE(rows[0]["total"].toLongLong(), 700);
    QCOMPARE(rows[0]["vpago"].toLongLong(), 0);
    // With no other movement in the table the numbering starts at 1.
    QCOMPARE(rows[0]["doc"].toLongLong(), 1);
    QCOMPARE(rows[0]["data"].toString(), QStringLiteral("2024-02-03"));
    QCOMPARE(rows[0]["anilha1"].toString().trimmed(), QString());
    // List step, the new row current; the next entry starts from the date just saved.
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    QVERIFY(d.isEnabled("novo") && d.isEnabled("ALTERAR") && d.isEnabled("anular") && !d.isEnabled("guardar"));
    QCOMPARE(d.get<zrm::QueryList>("Grid1")->rowCount(), 1);
    // Return on the list opens a new entry, as "novo" does.
    QVERIFY(d.key(Qt::Key_Return));
    QCOMPARE(d.focused(), QStringLiteral("xdata"));
    QCOMPARE(d.value("xdata").toDate(), QDate(2024, 2, 3));
    // "Desfazer" writes nothing and goes back to the list.
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    QCOMPARE(liveMovements(d).size(), 1);
}

// Movement numbers run over all members, not per member, and skip removed rows: the new one gets
// the highest live number plus 1.
void AccountsTest::movementSaveAndNumbering()
{
    // Movements 1, 2 and 5 (3 and 4 removed), of another member.
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    addMember(d, 7, QStringLiteral("Rui"));
    // The live numbers are 1, 2 and 5, so the next is 6. Counting the live rows would give 4 and
    // numbering per member would give 1, which is why these gaps and a second member are set up.
    addMovement(d, 7, 1, 112, "1");
    addMovement(d, 7, 2, 112, "2");
    addMovement(d, 7, 3, 112, "3", {}, {}, "0", true);
    addMovement(d, 7, 4, 112, "4", {}, {}, "0", true);
    addMovement(d, 7, 5, 112, "5");
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    chooseMember(d, 5);
    enter(d, 112, "1", "10");
    QVERIFY(save(d));
    QCOMPARE(d.scalar("SELECT doc FROM cp_socio WHERE _deleted = 0 AND socio = 5").toLongLong(), 6);
    // Removed again: the next new movement gets 6 again.
    d.answer(true);
    // The answer to the question has to be queued before this click, since the box opens and is
    // answered while the click is handled.
    QVERIFY(d.click("anular"));
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_socio WHERE _deleted = 0 AND socio = 5").toLongLong(), 0);
    QVERIFY(d.click("novo"));
    // A price different from the first entry's, though the check is on the number: with the first
    // 6 removed, the highest live number is 5 again.
    enter(d, 112, "1", "11");
    QVERIFY(save(d));
    QCOMPARE(d.scalar("SELECT doc FROM cp_socio WHERE _deleted = 0 AND socio = 5").toLongLong(), 6);
}

// A row with a message expects a warning box. A row with an empty message expects the code picker
// to open instead.
void AccountsTest::movementCodeRules_data()
{
    QTest::addColumn<qint64>("codigo");
    QTest::addColumn<QString>("message");
    // The cast matters: QTest compares the type of each value with its column, and a plain int
    // would not match qint64.
    QTest::newRow("heading code") << qint64(110) << QStringLiteral("O código é de não movimento.");
    QTest::newRow("cost code") << qint64(142) << QStringLiteral("Só pode lançar códigos sinalizados como proveitos (P).");
    QTest::newRow("club dues") << qint64(121) << QStringLiteral("Este codigo está reservado para o registo de quotas.");
    QTest::newRow("unknown: picker") << qint64(0) << QString();
    QTest::newRow("missing: picker") << qint64(999) << QString();
}

// Both outcomes are decided when the code field is left, before any quantity or price is typed and
// without "Guardar".
void AccountsTest::movementCodeRules()
{
    QFETCH(qint64, codigo);
    QFETCH(QString, message);
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    chooseMember(d, 5);
    QVERIFY(d.replace("xcodigo", QString::number(codigo)));
    QVERIFY(d.tab());
    if (message.isEmpty()) {
        QCOMPARE(d.messages(), QStringList{});
        QVERIFY(d.isVisible("cp_panel"));
        QCOMPARE(d.focused(), QStringLiteral("cp_list"));
        // "Descrição" keeps the list; "Cód." goes back to the code field.
        QVERIFY(d.click("cp_nome"));
        QCOMPARE(d.focused(), QStringLiteral("cp_list"));
        auto *list = d.get<zrm::QueryList>("cp_list");
        // The row is looked up by its code, so the test does not depend on the order the list is
        // in after the click above. A negative result means the code is not listed.
        const int row = list->find("codigo", 112);
        QVERIFY(row >= 0);
        // The double click does three things at once: it puts the code in the field, fills in the
        // description and closes the picker.
        QVERIFY(d.doubleClickRow("cp_list", row));
        QCOMPARE(d.focused(), QStringLiteral("xcodigo"));
        QCOMPARE(d.value("xcodigo").toLongLong(), 112);
        QCOMPARE(d.text("xnome_cp"), QStringLiteral("Venda de artigos diversos"));
        QVERIFY(!d.isVisible("cp_panel"));
    } else {
        QCOMPARE(d.messages(), QStringList{message});
        QCOMPARE(d.boxes().last().title, QStringLiteral("Aviso"));
        // A refused code is cleared to 0 and the focus goes back to the date, not to the code
        // field, so the user passes through the code again.
        QCOMPARE(d.value("xcodigo").toLongLong(), 0);
        QCOMPARE(d.focused(), QStringLiteral("xdata"));
    }
}

// These cases get past the check on leaving the code field and are stopped by "Guardar". Each
// names the field that must have the focus after the refusal.
void AccountsTest::movementGuardarChecks_data()
{
    QTest::addColumn<qint64>("codigo");
    QTest::addColumn<QString>("quant");
    QTest::addColumn<QString>("preco");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("a2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString internal = QStringLiteral("Não pode efectuar lançamento neste código interno.");
    QTest::newRow("141") << qint64(141) << "1" << "5" << "" << "" << internal << "xcodigo";
    QTest::newRow("143") << qint64(143) << "1" << "5" << "" << "" << internal << "xcodigo";
    // Neither value is zero, but 0.01 x 0.01 is 0.0001, which rounds to a total of 0.00. The check
    // is therefore on the rounded total as well as on the fields.
    QTest::newRow("zero total") << qint64(112) << "0.01" << "0.01" << "" << "" << QStringLiteral("Tem de introduzir uma quantidade e valor.") << "xquant";
    // A missing second ring counts as lower than the first, so it gives the same message as a
    // reversed pair.
    QTest::newRow("only first ring") << qint64(111) << "1" << "5" << "0000005/24" << ""
                                     << QStringLiteral("O código da 2ª anilha tem de ser igual ou maior que o código da 1ª anilha.") << "xanilha1";
    QTest::newRow("rings reversed") << qint64(111) << "1" << "5" << "0000009/24" << "0000002/24"
                                    << QStringLiteral("O código da 2ª anilha tem de ser igual ou maior que o código da 1ª anilha.") << "xanilha1";
}

// The code's own rules and the checks on amounts and rings all have to leave the table empty, with
// the focus on the field to correct.
void AccountsTest::movementGuardarChecks()
{
    QFETCH(qint64, codigo);
    QFETCH(QString, quant);
    QFETCH(QString, preco);
    QFETCH(QString, a1);
    QFETCH(QString, a2);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    chooseMember(d, 5);
    enter(d, codigo, quant, preco, a1, a2);
    QVERIFY(save(d));
    // Tabbing out of the entry reached "Guardar" and ran the checks once already.
    QVERIFY(!d.messages().isEmpty());
    // How many times the message appears depends on how often the focus reached "Guardar", so the
    // count is left open and every message has to be the expected one.
    for (const QString &m : d.messages())
        QCOMPARE(m, message);
    QCOMPARE(d.focused(), focus);
    QCOMPARE(liveMovements(d).size(), 0);
}

// Each pair is already held by another member and is set against the new interval 5 to 10 of year
// 24. Both ends belong to an interval: 10-12 shares ring 10 and is refused, 11-20 shares none and
// is accepted.
void AccountsTest::movementRingOverlap_data()
{
    QTest::addColumn<QString>("o1");
    QTest::addColumn<QString>("o2");
    QTest::addColumn<bool>("refused");
    QTest::newRow("1-20") << "0000001/24" << "0000020/24" << true;
    QTest::newRow("8-30") << "0000008/24" << "0000030/24" << true;
    QTest::newRow("6-7 inside") << "0000006/24" << "0000007/24" << true;
    QTest::newRow("10-12 touching") << "0000010/24" << "0000012/24" << true;
    QTest::newRow("11-20") << "0000011/24" << "0000020/24" << false;
    // Compared as plain text, 0000001/23 to 0000099/23 would enclose the new interval, so this row
    // passes only if the year is compared apart from the number.
    QTest::newRow("other year") << "0000001/23" << "0000099/23" << false;
    // The same numbers as the new rings, but padded with blanks. A blank sorts below the digit 0,
    // so the whole stored interval lies before 0000005/24: the numbers are compared as text, and
    // the padding counts.
    QTest::newRow("blanks below zeros") << "      5/24" << "     10/24" << false;
}

void AccountsTest::movementRingOverlap()
{
    QFETCH(QString, o1);
    QFETCH(QString, o2);
    QFETCH(bool, refused);
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    addMember(d, 9, QStringLiteral("Rui"));
    // The older movement has number 1, so an accepted one below must get 2.
    addMovement(d, 9, 1, 111, "10", o1, o2);
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    chooseMember(d, 5);
    // 6 x 1.50 is 9.00, stored as 900. The quantity 6 also matches the six rings from 5 to 10.
    enter(d, 111, "6", "1.5", "0000005/24", "0000010/24");
    QVERIFY(save(d));
    if (refused) {
        // The message names the holder of the overlapping rings, its number padded with blanks on
        // the left.
        QCOMPARE(d.messages(),
                 QStringList{QStringLiteral("O intervalo de anilhas indicado está sobreposto com anilhas adquiridas pelo sócio     9.")});
        QCOMPARE(d.focused(), QStringLiteral("xanilha1"));
        // The one row is the other member's: nothing was added for member 5.
        QCOMPARE(liveMovements(d).size(), 1);
    } else {
        QCOMPARE(d.messages(), QStringList{});
        const auto rows = d.rows("SELECT * FROM cp_socio WHERE _deleted = 0 AND socio = 5");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["anilha1"].toString(), QStringLiteral("0000005/24"));
        QCOMPARE(rows[0]["anilha2"].toString(), QStringLiteral("0000010/24"));
        QCOMPARE(rows[0]["total"].toLongLong(), 900);
        QCOMPARE(rows[0]["doc"].toLongLong(), 2);
    }
}

// The ring fields follow the code: 111 enables them, another code disables them. What is stored
// follows the code too, not what the fields still show.
void AccountsTest::movementRingsOnlyFor111()
{
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    chooseMember(d, 5);
    QVERIFY(d.replace("xcodigo", "111"));
    QVERIFY(d.tab());
    QVERIFY(d.isEnabled("xanilha1") && d.isEnabled("xanilha2"));
    QVERIFY(d.replace("xanilha1", "0000001/24"));
    QVERIFY(d.replace("xanilha2", "0000003/24"));
    // Another code: the rings stay in their fields, disabled, and are saved blank.
    QVERIFY(d.replace("xcodigo", "112"));
    QVERIFY(d.tab());
    QVERIFY(!d.isEnabled("xanilha1"));
    QCOMPARE(d.text("xanilha1"), QStringLiteral("0000001/24"));
    // Typed directly instead of through enter(), which would go through the code field again.
    QVERIFY(d.replace("xquant", "1"));
    QVERIFY(d.replace("xpreco_un", "2"));
    QVERIFY(save(d));
    QCOMPARE(d.messages(), QStringList{});
    const auto rows = liveMovements(d);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["anilha1"].toString().trimmed(), QString());
    QCOMPARE(rows[0]["anilha2"].toString().trimmed(), QString());
    // Code 111 with no rings at all is saved with blank rings.
    QVERIFY(d.click("novo"));
    enter(d, 111, "1", "2");
    QVERIFY(save(d));
    QCOMPARE(d.messages(), QStringList{});
    // Both movements are live; the second one shows that rings are optional even for the code that
    // takes them.
    QCOMPARE(liveMovements(d).size(), 2);
}

// A change is stored as a new row plus the removal of the old one, so the changed movement gets a
// new number: the highest among the other live rows plus 1.
void AccountsTest::movementChangeRenumbers()
{
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    addMovement(d, 5, 1, 112, "1");
    addMovement(d, 5, 2, 112, "2");
    addMovement(d, 5, 3, 112, "3", {}, {}, "0", true);
    addMovement(d, 5, 4, 112, "4", {}, {}, "0", true);
    addMovement(d, 5, 5, 111, "5", "0000001/24", "0000009/24");
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "5"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    // The list opens on the latest movement, so "ALTERAR" below works on number 5 without a row
    // being picked.
    QCOMPARE(d.get<zrm::QueryList>("Grid1")->currentValue("doc").toLongLong(), 5);
    d.answer(true);
    QVERIFY(d.click("ALTERAR"));
    QCOMPARE(d.boxes().last().text, QStringLiteral("Deseja alterar Lançamento ?"));
    QCOMPARE(d.boxes().last().title, QStringLiteral("Alteração de Lançamentos"));
    QCOMPARE(d.focused(), QStringLiteral("xdata"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 111);
    QCOMPARE(d.text("xnome_cp"), QStringLiteral("Mov 5"));
    // The rings of the loaded movement stay disabled until the code field is left again, even
    // though its code is 111.
    QVERIFY(!d.isEnabled("xanilha1"));
    // The code typed again keeps the description; its own rings do not overlap it.
    QVERIFY(d.replace("xcodigo", "111"));
    QVERIFY(d.tab());
    QCOMPARE(d.text("xnome_cp"), QStringLiteral("Mov 5"));
    QVERIFY(d.isEnabled("xanilha1"));
    QVERIFY(save(d));
    // The question is the one message: no overlap is reported, because the movement being changed
    // is left out of the search for rings already held.
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Deseja alterar Lançamento ?")});
    const auto rows = liveMovements(d, "doc");
    QCOMPARE(rows.size(), 3);
    // Without movement 5 the highest live number is 2, so the changed one becomes 3. The removed
    // row that also carries number 3 does not block it.
    QCOMPARE(rows[2]["doc"].toLongLong(), 3);
    QCOMPARE(rows[2]["nome_cp"].toString().trimmed(), QStringLiteral("Mov 5"));
    QCOMPARE(rows[2]["anilha1"].toString(), QStringLiteral("0000001/24"));
    // The old row is still in the table, marked as removed.
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_socio WHERE doc = 5 AND _deleted = 1").toLongLong(), 1);
    // Changing movement 2 gives it the others' highest + 1.
    auto *grid = d.get<zrm::QueryList>("Grid1");
    // The live numbers are now 1, 2 and 3. Leaving out 2, the highest is 3, so the changed
    // movement becomes 4 and no live row keeps number 2.
    QVERIFY(d.clickRow("Grid1", grid->find("doc", 2)));
    d.answer(true);
    QVERIFY(d.click("ALTERAR"));
    QVERIFY(d.tab(5));
    QVERIFY(save(d));
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_socio WHERE _deleted = 0 AND doc = 4").toLongLong(), 1);
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_socio WHERE _deleted = 0 AND doc = 2").toLongLong(), 0);
}

// A movement with any amount paid can be neither changed nor removed. The question comes first and
// the refusal after the yes, so both messages are expected, in that order.
void AccountsTest::movementPaidRefused()
{
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    addMovement(d, 5, 1, 112, "10", {}, {}, "2.5");
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "5"));
    QVERIFY(d.tab());
    const QString paid = QStringLiteral("Ente movimento já tem pagamentos efectuados.");
    d.answer(true);
    QVERIFY(d.click("ALTERAR"));
    // Taking the messages also empties the record, so the second comparison sees just those of
    // "anular".
    QCOMPARE(d.takeMessages(), (QStringList{QStringLiteral("Deseja alterar Lançamento ?"), paid}));
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.takeMessages(), (QStringList{QStringLiteral("Deseja anular Lançamento ?"), paid}));
    QCOMPARE(liveMovements(d).size(), 1);
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
}

// "anular" acts on the current row, which is the latest movement when the list opens: answering no
// keeps both, answering yes removes number 2 and leaves number 1.
void AccountsTest::movementAnular()
{
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    addMovement(d, 5, 1, 112, "10");
    addMovement(d, 5, 2, 112, "20");
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "5"));
    QVERIFY(d.tab());
    d.answer(false);
    QVERIFY(d.click("anular"));
    QCOMPARE(liveMovements(d).size(), 2);
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.boxes().last().title, QStringLiteral("Anulação de Lançamentos"));
    const auto rows = liveMovements(d);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["doc"].toLongLong(), 1);
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
}

// An unknown member number opens the picker without a message. Choosing there fills the field but
// does not start the entry: that waits until the field is left.
void AccountsTest::movementNotMemberOpensPicker()
{
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    addMember(d, 8, QStringLiteral("Bruno"));
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "99"));
    QVERIFY(d.tab());
    QCOMPARE(d.messages(), QStringList{});
    QVERIFY(d.isVisible("SOCIO_PANEL"));
    QCOMPARE(d.focused(), QStringLiteral("SOCIO_LIST"));
    QCOMPARE(d.text("nomesocio"), QString());
    QVERIFY(d.click("SOCIO_NOME"));
    // Ana comes first by name as well as by number, so row 0 is member 5 in either order.
    QVERIFY(d.doubleClickRow("SOCIO_LIST", 0));
    QCOMPARE(d.focused(), QStringLiteral("xsocio"));
    QCOMPARE(d.value("xsocio").toLongLong(), 5);
    QCOMPARE(d.text("nomesocio"), QStringLiteral("Ana"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QStringLiteral("xdata"));
    QVERIFY(d.isEnabled("xcodigo"));
}

// Leaving in the middle of a change has to drop the change itself as well as the fields. If the
// form still remembered the movement, the next save would remove it as the old version.
void AccountsTest::movementSairDuringChange()
{
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    addMovement(d, 5, 1, 112, "10");
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "5"));
    QVERIFY(d.tab());
    d.answer(true);
    QVERIFY(d.click("ALTERAR"));
    QVERIFY(d.click("sair"));
    QCOMPARE(d.focused(), QStringLiteral("xsocio"));
    QCOMPARE(d.value("xsocio").toLongLong(), 0);
    QVERIFY(d.isEnabled("vis_socio") && !d.isEnabled("Grid1"));
    // A new movement afterwards removes nothing.
    chooseMember(d, 5);
    enter(d, 112, "1", "3");
    QVERIFY(save(d));
    // The untouched movement and the new one: 1 would mean that the abandoned change had been
    // carried out.
    QCOMPARE(liveMovements(d).size(), 2);
    // The first "sair" goes from the list back to the member field, the second closes the form.
    QVERIFY(d.click("sair"));
    QVERIFY(d.click("sair"));
    d.settle();
    // The form may already be deleted or still be on its way out; both count as closed.
    QVERIFY(!d.form() || d.form()->isClosing());
}

// Opening the form brings stored movements in line with the account codes: type and total are
// worked out again for live rows. The rows are added before opening, with types and totals that
// are wrong on purpose.
void AccountsTest::movementRefreshOnOpen()
{
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    addRow(d, "cp_socio", {{"socio", 5}, {"codigo", 999}, {"tipo", "P"}, {"nome_cp", "Sem código"}, {"quant", "2"},
                           {"preco_un", "2.5"}, {"total", "1"}, {"doc", 1}});
    addRow(d, "cp_socio", {{"socio", 5}, {"codigo", 142}, {"tipo", "P"}, {"nome_cp", "Custo"}, {"quant", "2"},
                           {"preco_un", "3"}, {"total", "0"}, {"doc", 2}});
    // Half a cent rounds away from zero, negated for a cost code.
    addRow(d, "cp_socio", {{"socio", 5}, {"codigo", 112}, {"quant", "0.5"}, {"preco_un", "0.01"}, {"total", "9"}, {"doc", 3}});
    addRow(d, "cp_socio", {{"socio", 5}, {"codigo", 142}, {"quant", "0.5"}, {"preco_un", "0.03"}, {"total", "9"}, {"doc", 4}});
    addRow(d, "cp_socio", {{"socio", 5}, {"codigo", 112}, {"quant", "1"}, {"preco_un", "1"}, {"total", "9"}, {"doc", 5}}, true);
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    const auto rows = liveMovements(d, "doc");
    // 0.5 x 0.01 is 0.005, rounded to 0.01 and stored as 1.
    QCOMPARE(rows[2]["total"].toLongLong(), 1);
    QCOMPARE(rows[2]["tipo"].toString(), QStringLiteral("P"));
    // 0.5 x 0.03 is 0.015, rounded to 0.02 and then negated: -2. Rounding half up after the sign
    // would give -1.
    QCOMPARE(rows[3]["total"].toLongLong(), -2);
    // A removed row is left alone.
    QCOMPARE(d.scalar("SELECT total FROM cp_socio WHERE doc = 5").toLongLong(), 900);
    // A code that is not in the table leaves the type blank, but the total is still worked out, 2
    // x 2.50 = 5.00, and the description is kept.
    QCOMPARE(rows[0]["tipo"].toString(), QStringLiteral(" "));
    QCOMPARE(rows[0]["total"].toLongLong(), 500);
    QCOMPARE(rows[0]["nome_cp"].toString().trimmed(), QStringLiteral("Sem código"));
    QCOMPARE(rows[1]["tipo"].toString(), QStringLiteral("C"));
    // Code 142 is a cost: the stored type P is corrected to C and 2 x 3.00 becomes -6.00.
    QCOMPARE(rows[1]["total"].toLongLong(), -600);
}

// With no movements the list's buttons stay enabled, so each of them has to cope with there being
// no current row.
void AccountsTest::movementEmptyList()
{
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    chooseMember(d, 5);
    // "Desfazer" from the first entry shows the empty list.
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.focused(), QStringLiteral("Grid1"));
    QVERIFY(d.isEnabled("novo") && d.isEnabled("ALTERAR") && d.isEnabled("anular"));
    d.answer(true);
    QVERIFY(d.click("anular"));
    // After the yes nothing else is said: there is nothing to remove, and that is no error.
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Deseja anular Lançamento ?")});
    // "Alterar" on an empty list opens a blank entry whose save only adds.
    d.answer(true);
    QVERIFY(d.click("ALTERAR"));
    QCOMPARE(d.focused(), QStringLiteral("xdata"));
    QVERIFY(d.value("xdata").toDate().isNull());
    QCOMPARE(d.value("xcodigo").toLongLong(), 0);
    enter(d, 112, "1", "4");
    QVERIFY(save(d));
    const auto rows = liveMovements(d);
    QCOMPARE(rows.size(), 1);
    // enter() does not touch the date, so the blank date of this entry is stored as an empty text
    // instead of today's date.
    QCOMPARE(rows[0]["data"].toString(), QString());
    QCOMPARE(rows[0]["doc"].toLongLong(), 1);
}

// With no members at all the picker does not open empty: a message says the table has to be filled
// in first.
void AccountsTest::movementEmptyRegister()
{
    FormDriver d;
    QVERIFY(d.exec("DELETE FROM tconcorr"));
    QVERIFY2(d.open("cp_socio"), qPrintable(d.error()));
    QVERIFY(d.click("vis_socio"));
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Tem de preencher a Tabela de Sócios.")});
    QCOMPARE(d.focused(), QStringLiteral("xsocio"));
    QVERIFY(!d.isVisible("SOCIO_PANEL"));
}

// Quantity and unit price take a typed minus, which the checks then refuse;
// the older form shares the fields and the checks.
void AccountsTest::movementNegativeRefused_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("quant");
    QTest::addColumn<QString>("preco");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString quant = QStringLiteral("A quantidade introduzida tem de ser positiva.");
    const QString preco = QStringLiteral("O preço unitário introduzido tem de ser positivo.");
    for (const char *form : {"cp_socio", "cp_socio_seg"}) {
        // The empty price marks the quantity cases, where the refusal must come before a price is
        // typed.
        QTest::addRow("%s quantity", form) << form << "-2" << "" << quant << "xquant";
        QTest::addRow("%s price", form) << form << "2" << "-5" << preco << "xpreco_un";
    }
}

// The two fields are refused at different moments: the quantity on entering the price, the price
// on saving.
void AccountsTest::movementNegativeRefused()
{
    QFETCH(QString, form);
    QFETCH(QString, quant);
    QFETCH(QString, preco);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FormDriver d;
    addMember(d, 5, QStringLiteral("Ana"));
    QVERIFY2(d.open(form), qPrintable(d.error()));
    chooseMember(d, 5);
    QVERIFY(d.replace("xcodigo", "112"));
    QVERIFY(d.tab());
    QVERIFY(d.replace("xquant", quant));
    QVERIFY(d.tab());       // entering the unit price tests the quantity
    if (!preco.isEmpty()) {
        QVERIFY(d.replace("xpreco_un", preco));
        // The field itself accepts the minus and holds -5.00, so the refusal comes from the form's
        // check and not from the typing.
        QCOMPARE(d.value("xpreco_un").value<zrm::Decimal>(), zrm::Decimal(-5, 2));
        QVERIFY(save(d));
    }
    QVERIFY(!d.messages().isEmpty());
    for (const QString &m : d.messages())
        QCOMPARE(m, message);
    QCOMPARE(d.focused(), focus);
    // The refused value is set to 0.00 in the field that gets the focus back.
    QCOMPARE(d.value(focus).value<zrm::Decimal>(), zrm::Decimal(0, 2));
    QCOMPARE(liveMovements(d).size(), 0);
}

// The two account forms show a picture of the program in their title bar, not
// the toolkit's default one (their picture file must be one that ships).
void AccountsTest::accountFormsHaveIcon_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("cp_socio") << "cp_socio";
    QTest::newRow("cp_pag") << "cp_pag";
}

void AccountsTest::accountFormsHaveIcon()
{
    QFETCH(QString, form);
    FormDriver d;
    addMember(d, 7, "Manuel");
    QVERIFY2(d.open(form), qPrintable(d.error()));
    QVERIFY(!d.form()->windowIcon().isNull());
    // An icon made from a file name that cannot be found is not null but offers no sizes, so the
    // first check alone would pass without a picture.
    QVERIFY(!d.form()->windowIcon().availableSizes().isEmpty());
}
