// tconcorr: the member form's cycle, checks, save, deletion, photo, pickers and browse page.
#include "members_form_test.h"

#include "forms/members/tconcorr.h"
#include "ui/form.h"
#include "ui/list.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace {
// Expected when a control that would start an edit is used while the number is still 0. The form's
// messages are compared character by character, so this text has to match exactly.
const QString kNoNumber = QStringLiteral("Preencha o numero de sócio.");
// FormDriver::messages() lists the text of question boxes as well, so the deletion tests expect
// this string first and a refusal after it.
const QString kQuestion = QStringLiteral("Deseja anular Sócio ?");

// Gives null when the open form is of another class. The callers use the result unchecked, so
// open("tconcorr") has to have succeeded first.
zrm::TconcorrForm *memberForm(FormDriver &d) { return qobject_cast<zrm::TconcorrForm *>(d.form()); }

// Path of the picture the form shows and stores for a member without a usable photo; the photo
// tests compare both the form's path and the saved row with it.
QString blank(FormDriver &d) { return d.home() + QStringLiteral("/FOTOS/_VAZIO.BMP"); }

// Reads the stored path from the table and not from the form, so a test can tell a chosen photo
// from a saved one. Soft-deleted rows are left out, and trim() lets the value compare with a plain
// path.
QString photoRow(FormDriver &d, int numero)
{
    return d.scalar("SELECT trim(imagem) FROM pimagem WHERE _deleted = 0 AND numero = ?", {numero}).toString();
}

// The QVERIFY2 in this helper returns from the helper alone: the failure is recorded, but the
// calling test runs on without the picture.
void writePicture(const QString &path, const char *format = "PNG")
{
    // QImage::save() does not create folders, and several callers write below folders such as
    // FOTOS/2024 or OUTRO that may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(60, 80, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before it is saved.
    img.fill(QColor("#336699"));
    QVERIFY2(img.save(path, format), qPrintable(path));
}

// A new member 30 with every check passing, ready for "Guardar".
bool fillNew(FormDriver &d)
{
    // The number comes first because its look-up resets the other fields. The && chain stops at
    // the first control that fails, so a caller's QVERIFY reports the broken step. The club code
    // is typed in lower case and the date day first: 01032020 is 1 March 2020.
    return typeNumber(d, 30) && d.replace("xassociacao", "1") && d.replace("xcolectivid", "xyz")
           && d.replace("xnome", "Daniel Reis") && d.replace("xcateg", "2") && d.replace("xdata_adm", "01032020");
}
} // namespace

// Stays in the key state throughout: a number is typed, its look-up fills the fields, and the
// state text tells a stored member from a new one. Nothing is saved.
void MembersFormTest::lookUp()
{
    FormDriver d;
    fixture(d);
    QVERIFY2(d.open("tconcorr"), qPrintable(d.error()));
    QCOMPARE(d.form()->caption(), QString("Tabela de Sócios"));
    QCOMPARE(d.focused(), QString("xnumero"));
    QCOMPARE(d.value("xnumero").toLongLong(), 0);
    // The key state: "novo" and "anular" can be used, "guardar" cannot. Entering an edit field
    // turns "novo" and "guardar" round, as fieldChecks shows.
    QVERIFY(d.isEnabled("novo"));
    QVERIFY(!d.isEnabled("guardar"));
    QVERIFY(d.isEnabled("anular"));
    // An existing member: its stored values, names and "Alteração de Sócio".
    QVERIFY(typeNumber(d, 10));
    QCOMPARE(d.text("estado"), QString("Alteração de Sócio"));
    QCOMPARE(d.text("xnome"), QString("Ana Silva"));
    QCOMPARE(d.text("nome_colectividade"), QString("Os Unidos"));
    QCOMPARE(d.text("nome_categoria"), QString("Efectivo"));
    // Compared as text because the leading zero counts: read as a number, 045 would become 45.
    QCOMPARE(d.text("xcod_post2"), QString("045"));
    QCOMPARE(d.value("xquotaf").value<zrm::Decimal>(), zrm::Decimal::parse(u"30.00", 2).value());
    QCOMPARE(d.value("xdata_adm").toDate(), QDate(2015, 2, 1));
    // option1 stands for an active member and option2 for an inactive one; a save with option2
    // checked writes activo "N".
    QVERIFY(d.get<QWidget>("option1")->property("checked").toBool());
    // No pimagem row has been added for member 10, so the blank picture stands in.
    QCOMPARE(memberForm(d)->photoPath(), blank(d));
    // Back on the number: the same member, an empty state text.
    QVERIFY(d.focus("xnumero"));
    // The state text belongs to the look-up made on leaving the number. Returning to the field
    // clears the text but leaves the member's values on show.
    QCOMPARE(d.text("estado"), QString());
    QCOMPARE(d.text("xnome"), QString("Ana Silva"));
    // An inactive member shows "Não"; its proposer name is blank.
    QVERIFY(typeNumber(d, 5));
    QVERIFY(d.get<QWidget>("option2")->property("checked").toBool());
    QCOMPARE(d.text("nome_proponente"), QString());
    QVERIFY(typeNumber(d, 20));
    QCOMPARE(d.text("nome_proponente"), QString("Ana Silva"));
    // A number without a row: "Novo Sócio" and a new member's values.
    QVERIFY(typeNumber(d, 99));
    QCOMPARE(d.text("estado"), QString("Novo Sócio"));
    QCOMPARE(d.text("xnome"), QString());
    // The association stays 0 because the fixture has two clubs; with a single live club the form
    // would fill it in, see onlyClubDefault.
    QCOMPARE(d.value("xassociacao").toLongLong(), 0);
    QVERIFY(d.get<QWidget>("option1")->property("checked").toBool());
    QVERIFY(d.isEnabled("anular"));
    // 0 is looked up too: a new member until an edit control refuses it.
    QVERIFY(typeNumber(d, 0));
    QCOMPARE(d.text("estado"), QString("Novo Sócio"));
    // No message has been taken or cleared since the form opened, so this covers all the look-ups
    // above, including those for 99 and 0.
    QVERIFY(d.messages().isEmpty());
}

void MembersFormTest::tabAfterLookUpSelects()
{
    // Tab from the number onto the association: what is typed replaces the
    // value the look-up just put there, for a new and for a stored member.
    FormDriver d;
    fixture(d);
    QVERIFY2(d.open("tconcorr"), qPrintable(d.error()));
    // 99 has no row and 10 has one, so the loop covers both ways in which the look-up fills the
    // association.
    for (qint64 n : {99, 10}) {
        QVERIFY(d.focus("xnumero"));
        QVERIFY(d.replace("xnumero", QString::number(n)));
        // A real Tab key press, since the selection made on arriving by keyboard is what is tested
        // here.
        QVERIFY(d.tab());
        QCOMPARE(d.focused(), QString("xassociacao"));
        QVERIFY(d.typeKeys("15"));
        // Member 10 brings association 3. If that value were not selected, the keys would be added
        // to it and give a number such as 315 instead of 15.
        QCOMPARE(d.value("xassociacao").toLongLong(), 15);
        // Back to the key state, since the number field is disabled during an edit and the next
        // round has to type into it.
        QVERIFY(d.click("reverter"));
    }
}

void MembersFormTest::onlyClubDefault()
{
    // The shared fixture is not used for this driver because it brings two clubs, and the default
    // depends on there being exactly one.
    FormDriver d;
    addRow(d, "colect", {{"associ", 3}, {"codigo", "ABC"}, {"nome", "Os Unidos"}});
    // The last argument soft-deletes the row. The table then holds two clubs but one live one, so
    // a default that counted deleted rows would leave the field empty.
    addRow(d, "colect", {{"associ", 4}, {"codigo", "OLD"}, {"nome", "Extinto"}}, true);
    QVERIFY(d.open("tconcorr"));
    // The fresh entry and a new number both start with the only club.
    QCOMPARE(d.value("xassociacao").toLongLong(), 3);
    QCOMPARE(d.text("xcolectivid"), QString("ABC"));
    QCOMPARE(d.text("nome_colectividade"), QString("Os Unidos"));
    QVERIFY(typeNumber(d, 7));
    QCOMPARE(d.text("estado"), QString("Novo Sócio"));
    QCOMPARE(d.text("xcolectivid"), QString("ABC"));
    // With two clubs the club starts empty.
    FormDriver two;
    fixture(two);
    QVERIFY(two.open("tconcorr"));
    QVERIFY(typeNumber(two, 7));
    QCOMPARE(two.text("xcolectivid"), QString());
    QCOMPARE(two.text("nome_colectividade"), QString());
}

void MembersFormTest::numberZero_data()
{
    // Every row names a control that would start an edit: text fields, an option, the three list
    // buttons and the photo button. They all have to be refused in the same way while the number
    // is 0.
    QTest::addColumn<QString>("control");
    for (const char *c : {"xnome", "xassociacao", "option2", "xobs", "vis_tconcorr", "vis_categ", "vis_socio",
                          "command1"})
        QTest::newRow(c) << c;
}

void MembersFormTest::numberZero()
{
    QFETCH(QString, control);
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("tconcorr"));
    // A click both moves the focus and activates the control, so the refusal has to stop the entry
    // into the field as well as the action behind it.
    QVERIFY(d.click(control));
    // The whole list is compared, so a message shown twice, once for the focus and once for the
    // click, would fail here.
    QCOMPARE(d.messages(), QStringList{kNoNumber});
    QCOMPARE(d.boxes().last().title, QString("Aviso"));
    QCOMPARE(d.focused(), QString("xnumero"));
    QCOMPARE(d.value("xnumero").toLongLong(), 0);
    QVERIFY(d.isEnabled("xnumero"));
    QVERIFY(!d.isEnabled("guardar"));
    // An empty state text together with the disabled "guardar" shows that the form is still in the
    // key state.
    QCOMPARE(d.text("estado"), QString());
    // No list opened, no file dialog, and the option kept its value.
    for (const char *l : {"tconcorr_list", "cat_list", "soc_list"})
        QVERIFY(!d.isVisible(l));
    // Matters most for the "option2" row, where the refused click must not move the mark away from
    // option1.
    QVERIFY(d.get<QWidget>("option1")->property("checked").toBool());
}

// The checks run when a field loses the focus, so each step types a value and then moves away,
// mostly to xnome, which has no check of its own on leaving.
void MembersFormTest::fieldChecks()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("tconcorr"));
    QVERIFY(typeNumber(d, 10));
    QVERIFY(d.focus("xassociacao"));
    // The number is locked during an edit, so the values on screen stay tied to the member that
    // was looked up. It can be changed again after "guardar", "reverter" or "anular".
    QVERIFY(!d.isEnabled("xnumero"));
    QVERIFY(d.isEnabled("guardar"));
    QVERIFY(!d.isEnabled("novo"));
    QVERIFY(d.isEnabled("vis_tconcorr"));
    // A club that does not exist: the message, both parts cleared, focus where the user went.
    QVERIFY(d.replace("xassociacao", "0"));
    // Association 0 alone would pass silently; it is the code that makes this an unknown club to
    // report.
    QVERIFY(d.replace("xcolectivid", "qq"));
    QVERIFY(d.focus("xnome"));
    QCOMPARE(d.takeMessages(), QStringList{"O clube não existe."});
    // The message does not pull the focus back. The cleared club is caught again at the save,
    // which asks for it.
    QCOMPARE(d.focused(), QString("xnome"));
    QCOMPARE(d.value("xassociacao").toLongLong(), 0);
    QCOMPARE(d.text("xcolectivid"), QString());
    // An empty code with association 0 clears silently; a real club shows its name.
    QVERIFY(d.focus("xcolectivid"));
    QVERIFY(d.focus("xnome"));
    QVERIFY(d.messages().isEmpty());
    QVERIFY(d.replace("xassociacao", "1"));
    // The stored code is XYZ, so the look-up has to find the club from lower-case input.
    QVERIFY(d.replace("xcolectivid", "xyz"));
    QVERIFY(d.focus("xnome"));
    QCOMPARE(d.text("nome_colectividade"), QString("Lisboetas"));
    // Category 0 clears silently; a missing category above 0 is reported.
    QVERIFY(d.replace("xcateg", "0"));
    QVERIFY(d.focus("xnome"));
    QVERIFY(d.messages().isEmpty());
    // The fixture's categories are 1 and 2, so 9 is above 0 and has no row.
    QVERIFY(d.replace("xcateg", "9"));
    QVERIFY(d.focus("xnome"));
    // takeMessages() also empties the list, so the next check starts without this message.
    QCOMPARE(d.takeMessages(), QStringList{"A categoria não existe."});
    QCOMPARE(d.value("xcateg").toLongLong(), 0);
    QCOMPARE(d.text("nome_categoria"), QString());
    QVERIFY(d.replace("xcateg", "2"));
    QVERIFY(d.focus("xnome"));
    QCOMPARE(d.text("nome_categoria"), QString("Juvenil"));
}

void MembersFormTest::proposerChecks()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("tconcorr"));
    QVERIFY(typeNumber(d, 10));
    // One round: "typed" goes into xsocpro, and after the field is left the messages, the number
    // still in the field and the name beside it are compared with the rest.
    struct Case {
        const char *typed;
        QStringList messages;
        qint64 kept;
        const char *name;
    };
    // The order matters, because each case starts with what the last one left. 20 puts "Bruno
    // Costa" on the form, so 77 has to clear a number and a name that were really there. 10 exists
    // but is the member being edited, and 0 means no proposer.
    const QList<Case> cases = {{"20", {}, 20, "Bruno Costa"},
                               {"77", {"O sócio proponente não existe."}, 0, ""},
                               {"10", {"O sócio proponente não pode ser igual ao numero de sócio."}, 0, ""},
                               {"0", {}, 0, ""}};
    for (const Case &c : cases) {
        QVERIFY(d.replace("xsocpro", c.typed));
        QVERIFY(d.focus("xnome"));
        QCOMPARE(d.takeMessages(), c.messages);
        QCOMPARE(d.value("xsocpro").toLongLong(), c.kept);
        QCOMPARE(d.text("nome_proponente"), QString(c.name));
    }
    // A new member's own number is not a member yet.
    QVERIFY(d.click("reverter"));
    QVERIFY(typeNumber(d, 40));
    QVERIFY(d.replace("xsocpro", "40"));
    QVERIFY(d.focus("xnome"));
    // 40 is both the form's own number and a number without a row. The message about the missing
    // member is the one shown, unlike for 10 above, which has a row.
    QCOMPARE(d.takeMessages(), QStringList{"O sócio proponente não existe."});
}

void MembersFormTest::saveChecks_data()
{
    // "field" is the control to spoil and "focus" the one that must have the focus after the
    // refusal. They differ for the club: the code is emptied, but the focus goes to the
    // association, the first part of the club.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Two characters are typed but one is a blank, so the length has to be taken after trimming.
    QTest::newRow("name of one character") << "xnome" << "A " << "Preencha o nome do concorrente." << "xnome";
    QTest::newRow("no club") << "xcolectivid" << "" << "Preencha a colectividade." << "xassociacao";
    QTest::newRow("no category") << "xcateg" << "0" << "Preencha a categoria." << "xcateg";
    QTest::newRow("no admission date") << "xdata_adm" << "" << "Preencha a data de admissão." << "xdata_adm";
}

void MembersFormTest::saveChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("tconcorr"));
    // Starts from a member that could be saved and then spoils it, so that the refusal comes from
    // the field under test.
    QVERIFY(fillNew(d));
    // Every later check fails too: only the first one speaks.
    if (field != "xnome")
        QVERIFY(d.replace("xnome", "Daniel Reis"));
    // An empty club is left silently only with association 0.
    if (field == "xcolectivid")
        QVERIFY(d.replace("xassociacao", "0"));
    QVERIFY(d.replace(field, typed));
    // An empty text gives nothing to type over the old value, so the Delete key is what empties
    // the field.
    if (typed.isEmpty())
        QVERIFY(d.key(Qt::Key_Delete));
    // The name is checked before the club and the date. Those two are spoiled as well, so a save
    // that went on after the first failure would show further messages.
    if (field == "xnome") {
        QVERIFY(d.replace("xassociacao", "0"));
        QVERIFY(d.replace("xcolectivid", ""));
        QVERIFY(d.key(Qt::Key_Delete));
        QVERIFY(d.replace("xdata_adm", ""));
        QVERIFY(d.key(Qt::Key_Delete));
    }
    // Leaving the spoiled fields may already have raised messages of their own; what is compared
    // below must come from the save.
    d.clearMessages();
    // A real box: the focus comes back to the form after it closes.
    d.dialogs().showBoxes(true);
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{message});
    QCOMPARE(d.focused(), focus);
    // A refused save writes neither the member nor, as the next line checks, its photo row.
    QCOMPARE(d.scalar("SELECT count(*) FROM tconcorr WHERE numero = 30").toInt(), 0);
    QCOMPARE(d.scalar("SELECT count(*) FROM pimagem").toInt(), 0);
    // The form stays in the edit state, so the user can correct the field and save again.
    QVERIFY(d.isEnabled("guardar"));
}

// Saves a new member, then a changed one, then one whose number belonged to a deleted member. The
// tables are read directly after each save, so the checks do not depend on what the form shows.
void MembersFormTest::saveNewAndChanged()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("tconcorr"));
    QVERIFY(fillNew(d));
    QVERIFY(d.replace("xmorada_1", "Rua Nova, 3"));
    QVERIFY(d.replace("xcod_post1", "1000"));
    QVERIFY(d.replace("xcod_post2", "123"));
    QVERIFY(d.replace("xtelemovel", "912345678"));
    // Typed with a decimal comma, while the next amount has a point; both are accepted. 2,5 is
    // stored as 250 cents and 12.75 as 1275.
    QVERIFY(d.replace("xquota", "2,5"));
    QVERIFY(d.replace("xseguro", "12.75"));
    QVERIFY(d.replace("xsocpro", "20"));
    QVERIFY(d.replace("xdata_nasc", "31121980"));
    QVERIFY(d.replace("xobs", "Sócio fundador"));
    QVERIFY(d.click("option2"));
    QVERIFY(d.click("guardar"));
    QVERIFY2(d.messages().isEmpty(), qPrintable(d.messages().join(QLatin1Char('|'))));
    const auto rows = d.rows("SELECT * FROM tconcorr WHERE _deleted = 0 AND numero = 30");
    QCOMPARE(rows.size(), 1);
    const QVariantMap r = rows.first();
    QCOMPARE(r["nome"].toString().trimmed(), QString("Daniel Reis"));
    // Typed as "xyz" in fillNew, stored in the form the club table uses.
    QCOMPARE(r["colectivid"].toString().trimmed(), QString("XYZ"));
    QCOMPARE(r["associacao"].toInt(), 1);
    QCOMPARE(r["categ"].toInt(), 2);
    QCOMPARE(r["cod_post2"].toString(), QString("123"));
    QCOMPARE(r["quota"].toLongLong(), 250);     // cents
    QCOMPARE(r["seguro"].toLongLong(), 1275);
    QCOMPARE(r["socpro"].toInt(), 20);
    // 01032020 was typed. Read month first, it would have been stored as 2020-01-03.
    QCOMPARE(r["data_adm"].toString(), QString("2020-03-01"));
    QCOMPARE(r["data_nasc"].toString(), QString("1980-12-31"));
    QCOMPARE(r["activo"].toString(), QString("N"));
    QCOMPARE(r["obs"].toString().trimmed(), QString("Sócio fundador"));
    // No photo was chosen, yet the save writes a photo row, with the path of the blank picture.
    QCOMPARE(photoRow(d, 30), blank(d));
    // The key state on the number, showing the member as saved.
    QCOMPARE(d.focused(), QString("xnumero"));
    QVERIFY(d.isEnabled("xnumero"));
    QVERIFY(!d.isEnabled("guardar"));
    QCOMPARE(d.text("estado"), QString());
    QCOMPARE(d.text("xnome"), QString("Daniel Reis"));
    // The browse list already stands on the new member although its page has not been opened, so
    // the save has to refresh the list and move it.
    QCOMPARE(d.get<zrm::QueryList>("list1")->currentKey(), QVariantList{30});

    // A change rewrites the row and its photo row; other columns stay.
    QVERIFY(typeNumber(d, 10));
    QVERIFY(d.replace("xnome", "Ana Silva Santos"));
    QVERIFY(d.click("guardar"));
    QVERIFY(d.messages().isEmpty());
    // Goes round once more for the same member without changing a field: typing the number and
    // leaving it runs the look-up, entering xnome starts the edit. This second save must replace
    // the rows and not add to them.
    QVERIFY(d.replace("xnumero", "10"));
    QVERIFY(d.focus("novo"));
    QVERIFY(d.focus("xnome"));
    QVERIFY(d.click("guardar"));
    // Counted without a filter on _deleted, so a save that soft-deleted the old row and inserted a
    // new one would give 2.
    QCOMPARE(d.scalar("SELECT count(*) FROM tconcorr WHERE numero = 10").toInt(), 1);
    const auto ten = d.rows("SELECT * FROM tconcorr WHERE numero = 10").first();
    QCOMPARE(ten["nome"].toString().trimmed(), QString("Ana Silva Santos"));
    // The form is not given participa or meridiana in this test. Their values survive only if the
    // save updates its own columns and leaves the rest of the row alone.
    QCOMPARE(ten["participa"].toString(), QString("S"));
    QCOMPARE(ten["meridiana"].toInt(), 4567);
    QCOMPARE(ten["activo"].toString(), QString("S"));
    QCOMPARE(d.scalar("SELECT count(*) FROM pimagem WHERE numero = 10").toInt(), 1);

    // A deleted member's number is a new member; its old photo row is overwritten.
    addRow(d, "tconcorr", {{"numero", 44}, {"nome", "Antigo"}}, true);
    // The photo row is live although its member is deleted, so the save for the new member 44
    // finds it under the same number.
    addRow(d, "pimagem", {{"numero", 44}, {"imagem", d.home() + "/FOTOS/velha.png"}});
    QVERIFY(typeNumber(d, 44));
    QCOMPARE(d.text("estado"), QString("Novo Sócio"));
    QVERIFY(d.replace("xassociacao", "3"));
    QVERIFY(d.replace("xcolectivid", "ABC"));
    QVERIFY(d.replace("xnome", "Novo"));
    QVERIFY(d.replace("xcateg", "1"));
    QVERIFY(d.replace("xdata_adm", "01012024"));
    QVERIFY(d.click("guardar"));
    QVERIFY(d.messages().isEmpty());
    // The deleted row stays as it was and the new member gets a row of its own: two rows, one of
    // them live.
    QCOMPARE(d.scalar("SELECT count(*) FROM tconcorr WHERE numero = 44").toInt(), 2);
    QCOMPARE(d.scalar("SELECT count(*) FROM tconcorr WHERE numero = 44 AND _deleted = 0").toInt(), 1);
    // Unlike the member, the photo has one row for a number, so the old row is reused and now
    // holds the blank picture.
    QCOMPARE(d.scalar("SELECT count(*) FROM pimagem WHERE numero = 44").toInt(), 1);
    QCOMPARE(photoRow(d, 44), blank(d));
}

void MembersFormTest::undoAndSair()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("tconcorr"));
    QVERIFY(typeNumber(d, 10));
    QVERIFY(d.replace("xnome", "Outro Nome"));
    // Undo reads the stored member again and returns to the key state, which is why the state text
    // is empty below.
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.focused(), QString("xnumero"));
    QCOMPARE(d.text("xnome"), QString("Ana Silva"));
    QCOMPARE(d.text("estado"), QString());
    // A new member: the number stays, every other field empties.
    QVERIFY(typeNumber(d, 31));
    QVERIFY(d.replace("xnome", "Alguém"));
    // Moves the mark off its default, so the check on option1 after the undo proves a reset.
    QVERIFY(d.click("option2"));
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.value("xnumero").toLongLong(), 31);
    QCOMPARE(d.text("xnome"), QString());
    QVERIFY(d.get<QWidget>("option1")->property("checked").toBool());
    QCOMPARE(d.scalar("SELECT count(*) FROM tconcorr WHERE numero = 31").toInt(), 0);
    // "Novo" empties the form to number 0.
    QVERIFY(typeNumber(d, 10));
    QVERIFY(d.click("novo"));
    QCOMPARE(d.value("xnumero").toLongLong(), 0);
    QCOMPARE(d.text("xnome"), QString());
    QCOMPARE(d.text("estado"), QString());
    // "Sair" in the edit state writes nothing and asks nothing.
    QVERIFY(typeNumber(d, 10));
    QVERIFY(d.replace("xnome", "Perdido"));
    // Leaves during an edit. The name is read from the table afterwards, since the form may no
    // longer be there to ask.
    QVERIFY(d.click("sair"));
    QCOMPARE(d.scalar("SELECT trim(nome) FROM tconcorr WHERE numero = 10").toString(), QString("Ana Silva"));
    // Covers the undo and "novo" steps as well, as no message was taken earlier in this test.
    QVERIFY(d.messages().isEmpty());
}

void MembersFormTest::deletion_data()
{
    QTest::addColumn<QString>("table");     // the referring row of member 20 ("" none)
    QTest::addColumn<bool>("paid");
    QTest::addColumn<bool>("deletedRow");   // the referring row is itself deleted
    QTest::addColumn<QString>("message");   // "" = deleted
    // Unpaid dues do not hold a member back; they are deleted together with the member.
    QTest::newRow("unpaid dues only") << "" << false << false << "";
    QTest::newRow("movement") << "cp_socio" << false << false
                              << "Este sócio não pode ser anulado porque tem movimentos conta corrente.";
    // Both reasons apply here, and the movement is the one reported.
    QTest::newRow("movement and paid dues") << "cp_socio" << true << false
                                            << "Este sócio não pode ser anulado porque tem movimentos conta corrente.";
    // The rows marked as deleted expect success: a soft-deleted reference must count as absent.
    QTest::newRow("deleted movement") << "cp_socio" << false << true << "";
    QTest::newRow("paid monthly due") << "quotas" << true << false
                                      << "Este sócio não pode ser anulado porque tem quotas pagas.";
    QTest::newRow("paid federation due") << "quotasf" << true << false
                                         << "Este sócio não pode ser anulado porque tem quota federativa paga.";
    QTest::newRow("paid insurance") << "quotass" << true << false
                                    << "Este sócio não pode ser anulado porque tem seguro federativo pago.";
    QTest::newRow("deleted paid insurance") << "quotass" << true << true << "";
    QTest::newRow("proposer") << "tconcorr" << false << false
                              << "Este concorrente não pode ser anulado porque é proponente de outros sócios.";
    QTest::newRow("proposer of a deleted member") << "tconcorr" << false << true << "";
}

// Member 20 gets dues that may go with the member, plus at most one kind of row that may block the
// deletion. One body serves both outcomes, and an empty "message" selects the branch for a
// deletion that went through.
void MembersFormTest::deletion()
{
    QFETCH(QString, table);
    QFETCH(bool, paid);
    QFETCH(bool, deletedRow);
    QFETCH(QString, message);
    FormDriver d;
    fixture(d, true);
    // Member 20: twelve unpaid monthly dues, an unpaid federation due; member 10 has dues too.
    for (int m = 1; m <= 12; ++m)
        addRow(d, "quotas", {{"socio", 20}, {"ano", 2024}, {"mes", m}, {"valor", "2.50"}});
    addRow(d, "quotasf", {{"socio", 20}, {"ano", 2024}, {"valor", "30.00"}});
    // Member 10's dues are a control: they must still be there after member 20 is deleted, which
    // fails if the dues are not selected by member.
    addRow(d, "quotas", {{"socio", 10}, {"ano", 2024}, {"mes", 1}, {"valor", "2.50"}});
    addRow(d, "quotass", {{"socio", 10}, {"ano", 2024}, {"valor", "12.00"}});
    if (table == "cp_socio") {
        addRow(d, table, {{"socio", 20}, {"data", QDate(2024, 1, 5)}, {"doc", 1}}, deletedRow);
        if (paid)
            addRow(d, "quotas", {{"socio", 20}, {"ano", 2023}, {"mes", 6}, {"doc_pag", 7}});
    }
    else if (table == "quotas")
        addRow(d, table, {{"socio", 20}, {"ano", 2023}, {"mes", 6}, {"doc_pag", 7}}, deletedRow);
    else if (table == "quotasf" || table == "quotass")
        addRow(d, table, {{"socio", 20}, {"ano", 2023}, {"doc_pag", paid ? 8 : 0}}, deletedRow);
    else if (table == "tconcorr")
        addRow(d, table, {{"numero", 60}, {"nome", "Afilhado"}, {"socpro", 20}}, deletedRow);
    // Taken after the set-up and before the form opens, so a refused deletion can be shown to have
    // left the number of live dues unchanged.
    const int before = d.scalar("SELECT count(*) FROM quotas WHERE _deleted = 0").toInt()
                       + d.scalar("SELECT count(*) FROM quotasf WHERE _deleted = 0").toInt()
                       + d.scalar("SELECT count(*) FROM quotass WHERE _deleted = 0").toInt();

    QVERIFY(d.open("tconcorr"));
    QVERIFY(typeNumber(d, 20));
    // Puts the form into the edit state with an unsaved name. "anular" has to work from there and
    // drop the edit whatever the outcome.
    QVERIFY(d.replace("xnome", "Não gravado"));
    // Set before the click because the question opens, and needs its answer, while the click is
    // being handled.
    d.answer(true);
    QVERIFY(d.click("anular"));
    const QList<zrm::Box> boxes = d.boxes();
    QVERIFY(!boxes.isEmpty());
    // The question comes first even when a row blocks the deletion: the reason for a refusal is
    // shown after the user has agreed.
    QCOMPARE(boxes.first().text, kQuestion);
    QCOMPARE(boxes.first().title, QString("Anulação de Sócios"));
    QCOMPARE(boxes.first().kind, zrm::BoxKind::Question);
    QCOMPARE(d.focused(), QString("xnumero"));
    QVERIFY(d.isEnabled("xnumero"));
    QVERIFY(!d.isEnabled("guardar"));
    // Deletion is soft, so the live rows are counted; the row itself stays in the table.
    const int live20 = d.scalar("SELECT count(*) FROM tconcorr WHERE _deleted = 0 AND numero = 20").toInt();
    // Adds up the live dues of all three tables. In the unpaid case that is 12 + 1 = 13 before the
    // deletion and 0 after it.
    const int dues20 = d.scalar("SELECT (SELECT count(*) FROM quotas WHERE _deleted = 0 AND socio = 20)"
                                " + (SELECT count(*) FROM quotasf WHERE _deleted = 0 AND socio = 20)"
                                " + (SELECT count(*) FROM quotass WHERE _deleted = 0 AND socio = 20)")
                           .toInt();
    const int others = d.scalar("SELECT (SELECT count(*) FROM quotas WHERE _deleted = 0 AND socio = 10)"
                                " + (SELECT count(*) FROM quotass WHERE _deleted = 0 AND socio = 10)")
                           .toInt();
    // One monthly due and one insurance, both of member 10, whatever happened to member 20.
    QCOMPARE(others, 2);
    if (message.isEmpty()) {
        QCOMPARE(d.messages(), QStringList{kQuestion});
        QCOMPARE(live20, 0);
        QCOMPARE(dues20, 0);
        // The form goes on with the member that has the lowest number.
        QCOMPARE(d.value("xnumero").toLongLong(), 5);
        QCOMPARE(d.text("xnome"), QString("Carla"));
    } else {
        QCOMPARE(d.messages(), (QStringList{kQuestion, message}));
        QCOMPARE(d.boxes().last().title, QString("Aviso"));
        QCOMPARE(live20, 1);
        const int after = d.scalar("SELECT count(*) FROM quotas WHERE _deleted = 0").toInt()
                          + d.scalar("SELECT count(*) FROM quotasf WHERE _deleted = 0").toInt()
                          + d.scalar("SELECT count(*) FROM quotass WHERE _deleted = 0").toInt();
        // A refusal is all or nothing: the unpaid dues must not be gone when the member stays.
        QCOMPARE(after, before);
        // The unsaved edit is dropped: the stored member again.
        QCOMPARE(d.value("xnumero").toLongLong(), 20);
        QCOMPARE(d.text("xnome"), QString("Bruno Costa"));
    }
    // The photo row is never touched by a deletion.
    QCOMPARE(d.scalar("SELECT count(*) FROM pimagem WHERE _deleted = 1").toInt(), 0);
}

void MembersFormTest::deletionAnswerNoAndLast()
{
    FormDriver d;
    // One club and one member, so the last step can empty the member table.
    addRow(d, "colect", {{"associ", 3}, {"codigo", "ABC"}, {"nome", "Os Unidos"}});
    addRow(d, "tconcorr", {{"numero", 8}, {"nome", "Único"}, {"associacao", 3}, {"colectivid", "ABC"}});
    QVERIFY(d.open("tconcorr"));
    // No: nothing deleted, edits dropped.
    QVERIFY(typeNumber(d, 8));
    QVERIFY(d.replace("xnome", "Mudado"));
    d.answer(false);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.takeMessages(), QStringList{kQuestion});
    QCOMPARE(d.text("xnome"), QString("Único"));
    QVERIFY(!d.isEnabled("guardar"));
    // A number without a row: nothing deleted, the lowest member follows.
    QVERIFY(typeNumber(d, 70));
    // The question depends on the number not being 0 and not on a stored row, so 70 needs an
    // answer too.
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.takeMessages(), QStringList{kQuestion});
    QCOMPARE(d.value("xnumero").toLongLong(), 8);
    // Number 0: nothing to delete, no question.
    QVERIFY(d.click("novo"));
    QVERIFY(d.click("anular"));
    QVERIFY(d.messages().isEmpty());
    // Still one live member: neither the unknown number nor 0 removed member 8.
    QCOMPARE(d.scalar("SELECT count(*) FROM tconcorr WHERE _deleted = 0").toInt(), 1);
    // The only member deleted: number 0 and empty fields (the only club stays a new member's).
    QVERIFY(typeNumber(d, 8));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.value("xnumero").toLongLong(), 0);
    QCOMPARE(d.text("xnome"), QString());
    QCOMPARE(d.scalar("SELECT count(*) FROM tconcorr WHERE _deleted = 0").toInt(), 0);
}

void MembersFormTest::photoChoice_data()
{
    QTest::addColumn<QString>("file");      // relative to the program folder; "" = cancel
    QTest::addColumn<QString>("message");   // "" = accepted (or cancelled)
    const QString name = QStringLiteral(
        "A imagem seleccionada não pode ter espaços nem caracteres especiais - ç,ã,õ,etc.");
    // The folder in the text is fixed and does not follow the program folder; the test itself
    // works in FOTOS below d.home().
    const QString folder = QStringLiteral(
        "Por questões de segurança, deverá copiar imagem para 'C:\\ZRM\\FOTOS' e voltar a executar o procedimento.");
    QTest::newRow("accepted") << "FOTOS/socio12.jpg" << "";
    QTest::newRow("TIF") << "FOTOS/socio12.tif" << "";
    // Folders below FOTOS are allowed, so the check is on where the path lies and not on its
    // direct parent.
    QTest::newRow("folder below FOTOS") << "FOTOS/2024/s12.png" << "";
    QTest::newRow("cancelled") << "" << "";
    QTest::newRow("blank") << "FOTOS/socio 12.png" << name;
    QTest::newRow("hyphen") << "FOTOS/socio-12.png" << name;
    QTest::newRow("underscore") << "FOTOS/socio_12.png" << name;
    QTest::newRow("apostrophe") << "FOTOS/d'ana.png" << name;
    QTest::newRow("cedilla") << "FOTOS/gonçalo.png" << name;
    QTest::newRow("accent") << "FOTOS/josé.png" << name;
    // The file exists and lies in FOTOS, but its underscore breaks the name rule, so the user
    // cannot choose the blank picture by hand.
    QTest::newRow("blank picture") << "FOTOS/_VAZIO.BMP" << name;
    QTest::newRow("other folder") << "LOGO/socio12.png" << folder;
    // Comparing the path with "…/FOTOS" as a bare prefix would accept this one; the comparison has
    // to end at a folder boundary.
    QTest::newRow("folder that only begins like FOTOS") << "FOTOSX/socio12.png" << folder;
    // The path as written lies below FOTOS, the file itself does not. The link has to be resolved
    // before the folders are compared.
    QTest::newRow("link in FOTOS to another folder") << "FOTOS/link/socio12.png" << folder;
    // Name and folder pass, which leaves reading the picture as the one step that can refuse it.
    QTest::newRow("not a picture") << "FOTOS/broken.png" << "A imagem seleccionada não pode ser lida.";
}

void MembersFormTest::photoChoice()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    FormDriver d;
    fixture(d);
    // An empty path stands for a cancelled dialog and has to stay empty; joined to the home folder
    // it would name a real folder.
    const QString path = file.isEmpty() ? QString() : d.home() + QLatin1Char('/') + file;
    if (file.endsWith("broken.png")) {
        // f goes out of scope at the end of this branch, which flushes and closes the file before
        // the form reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    } else if (file.contains("/link/")) {
        // writePicture also creates OUTRO, so the link made next points to an existing folder that
        // holds a good picture.
        writePicture(d.home() + "/OUTRO/socio12.png");
        QVERIFY(QFile::link(d.home() + "/OUTRO", d.home() + "/FOTOS/link"));
    } else if (!path.isEmpty() && !file.endsWith("_VAZIO.BMP")) {
        // The format is passed explicitly to go with the file's suffix. The blank picture is left
        // out above, since writing to it would replace the file the form falls back on.
        writePicture(path, file.endsWith(".jpg") ? "JPG" : file.endsWith(".tif") ? "TIFF" : "PNG");
    }
    QVERIFY(d.open("tconcorr"));
    QVERIFY(typeNumber(d, 10));
    // Queued before the click, as the file dialog opens and has to be answered within it.
    d.answerFile(path);
    QVERIFY(d.click("command1"));
    const QList<zrm::Box> boxes = d.boxes();
    QVERIFY(!boxes.isEmpty());
    QCOMPARE(boxes.first().kind, zrm::BoxKind::OpenFile);
    QCOMPARE(boxes.first().prompt, QString("Fotografia"));
    // The click entered the edit state whatever the outcome.
    QVERIFY(d.isEnabled("guardar"));
    // A cancelled dialog has no message either, so an empty message alone does not mean that a
    // photo was taken.
    const bool accepted = !path.isEmpty() && message.isEmpty();
    if (message.isEmpty())
        QCOMPARE(boxes.size(), 1);
    else
        QCOMPARE(boxes.last().text, message);
    QCOMPARE(memberForm(d)->photoPath(), accepted ? path : blank(d));
    // A picture is on show in every case: the chosen one, or the blank one after a refusal or a
    // cancel.
    QCOMPARE(!d.get<QLabel>("imgdisplay")->pixmap().isNull(), true);
    QVERIFY(d.click("guardar"));
    // A refused or cancelled choice leaves the form able to save, and the save then stores the
    // blank path and not the refused one.
    QCOMPARE(photoRow(d, 10), accepted ? path : blank(d));
}

void MembersFormTest::photoStoredAndMissing()
{
    FormDriver d;
    fixture(d);
    const QString photo = d.home() + "/FOTOS/ana.png";
    writePicture(photo);
    addRow(d, "pimagem", {{"numero", 10}, {"imagem", photo}});
    // gone.png is not written, so this row points to a file that does not exist.
    addRow(d, "pimagem", {{"numero", 20}, {"imagem", d.home() + "/FOTOS/gone.png"}});
    QVERIFY(d.open("tconcorr"));
    QVERIFY(typeNumber(d, 10));
    QCOMPARE(memberForm(d)->photoPath(), photo);
    // Entering the number field: the stored photo again.
    QVERIFY(d.focus("xnumero"));
    QCOMPARE(memberForm(d)->photoPath(), photo);
    // "Desfazer" after choosing another photo writes nothing and shows the stored one.
    const QString other = d.home() + "/FOTOS/outra.png";
    writePicture(other);
    d.answerFile(other);
    QVERIFY(d.click("command1"));
    QCOMPARE(memberForm(d)->photoPath(), other);
    // The choice was held in the form alone, so undo has just to read the stored path again; the
    // table still has ana.png.
    QVERIFY(d.click("reverter"));
    QCOMPARE(memberForm(d)->photoPath(), photo);
    QCOMPARE(photoRow(d, 10), photo);
    // A photo file that is gone: the blank picture, and the save stores it.
    QVERIFY(typeNumber(d, 20));
    QCOMPARE(memberForm(d)->photoPath(), blank(d));
    QVERIFY(d.focus("xnome"));
    // Nothing was typed, yet the save replaces the stored path of the missing file with that of
    // the blank picture.
    QVERIFY(d.click("guardar"));
    QCOMPARE(photoRow(d, 20), blank(d));
    // A member without a row (imported) shows the blank picture.
    QVERIFY(typeNumber(d, 5));
    QCOMPARE(memberForm(d)->photoPath(), blank(d));
    // Missing files and missing rows raise no box of their own; the one box so far comes from
    // choosing outra.png.
    QCOMPARE(d.boxes().size(), 1);                            // the file dialog only
    QCOMPARE(d.boxes().first().prompt, QString("Fotografia"));
    d.clearMessages();
    // Without the FOTOS folder nothing can be chosen: the folder message, no dialog.
    QVERIFY(QDir(d.home() + "/FOTOS").removeRecursively());
    QVERIFY(d.click("command1"));
    QCOMPARE(d.messages(), QStringList{"Por questões de segurança, deverá copiar imagem para 'C:\\ZRM\\FOTOS' e "
                                       "voltar a executar o procedimento."});
    // An Info box as the last one, and not an OpenFile box, shows that the folder is checked
    // before the dialog would open.
    QCOMPARE(d.boxes().last().kind, zrm::BoxKind::Info);
}

// Goes through the three lists in one edit of member 10. Opening a list closes the one before,
// choosing a row fills the field and gives it the focus, and the save at the end writes what was
// picked.
void MembersFormTest::pickers()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("tconcorr"));
    QVERIFY(typeNumber(d, 10));
    QVERIFY(d.click("vis_tconcorr"));
    QVERIFY(d.isVisible("tconcorr_list"));
    QCOMPARE(d.text("tconcorr_titulo"), QString("Visualização de Colectividades"));
    for (const char *b : {"tconcorr_associa", "tconcorr_colect", "tconcorr_designacao"})
        QVERIFY(d.isVisible(b));
    auto *clubs = d.get<zrm::QueryList>("tconcorr_list");
    QCOMPARE(clubs->value(0, "nome").toString().trimmed(), QString("Lisboetas"));   // 1/XYZ before 3/ABC
    // By name, "Lisboetas" comes before "Os Unidos"; both rows are compared to fix the whole
    // order.
    QVERIFY(d.click("tconcorr_designacao"));
    QCOMPARE(clubs->value(0, "nome").toString().trimmed(), QString("Lisboetas"));
    QCOMPARE(clubs->value(1, "nome").toString().trimmed(), QString("Os Unidos"));
    QVERIFY(d.click("tconcorr_colect"));
    // The club 1/XYZ comes first here, so this order does not go by code alone, which would put
    // ABC before XYZ.
    QCOMPARE(clubs->value(0, "codigo").toString().trimmed(), QString("XYZ"));
    // The category picker hides the club list with its title and order buttons.
    QVERIFY(d.click("vis_categ"));
    QVERIFY(d.isVisible("cat_list"));
    QVERIFY(!d.isVisible("tconcorr_list"));
    QVERIFY(!d.isVisible("tconcorr_titulo"));
    QVERIFY(!d.isVisible("tconcorr_associa"));
    // Rows count from 0, so this is the second category, number 2.
    QVERIFY(d.doubleClickRow("cat_list", 1));
    QCOMPARE(d.value("xcateg").toLongLong(), 2);
    QCOMPARE(d.text("nome_categoria"), QString("Juvenil"));
    QCOMPARE(d.focused(), QString("xcateg"));
    QVERIFY(!d.isVisible("cat_list"));
    // A club picked: association, code and name, focus on the association, edit state.
    QVERIFY(d.click("vis_tconcorr"));
    // Row 0 is 1/XYZ. Member 10 belongs to 3/ABC, so association, code and name all have to
    // change.
    QVERIFY(d.doubleClickRow("tconcorr_list", 0));
    QCOMPARE(d.value("xassociacao").toLongLong(), 1);
    QCOMPARE(d.text("xcolectivid"), QString("XYZ"));
    QCOMPARE(d.text("nome_colectividade"), QString("Lisboetas"));
    QCOMPARE(d.focused(), QString("xassociacao"));
    QVERIFY(d.isEnabled("guardar"));
    QVERIFY(d.isEnabled("vis_tconcorr"));
    // The proposer list holds the member itself; choosing it is refused on leaving.
    QVERIFY(d.click("vis_socio"));
    auto *socs = d.get<zrm::QueryList>("soc_list");
    // All three members are listed, the inactive 5 and the edited 10 included.
    QCOMPARE(socs->rowCount(), 3);
    QCOMPARE(socs->value(0, "numero").toInt(), 5);
    // By name Ana Silva moves to row 0, which makes the double click below pick member 10 as its
    // own proposer.
    QVERIFY(d.click("soc_nome"));
    QCOMPARE(socs->value(0, "nome").toString().trimmed(), QString("Ana Silva"));
    QVERIFY(d.doubleClickRow("soc_list", 0));
    QCOMPARE(d.focused(), QString("xsocpro"));
    // The name appears as soon as the row is picked; the check on the proposer waits until the
    // field is left.
    QCOMPARE(d.text("nome_proponente"), QString("Ana Silva"));
    QVERIFY(d.focus("xnome"));
    QCOMPARE(d.takeMessages(), QStringList{"O sócio proponente não pode ser igual ao numero de sócio."});
    QCOMPARE(d.value("xsocpro").toLongLong(), 0);
    QCOMPARE(d.text("nome_proponente"), QString());
    // Saved with the picked club and category; the member stays the form's.
    QVERIFY(d.click("guardar"));
    QVERIFY(d.messages().isEmpty());
    const auto r = d.rows("SELECT associacao, colectivid, categ FROM tconcorr WHERE numero = 10").first();
    QCOMPARE(r["associacao"].toInt(), 1);
    QCOMPARE(r["colectivid"].toString().trimmed(), QString("XYZ"));
    QCOMPARE(r["categ"].toInt(), 2);
    // Browsing the lists and saving added no member and removed none.
    QCOMPARE(d.scalar("SELECT count(*) FROM tconcorr WHERE _deleted = 0").toInt(), 3);
}

void MembersFormTest::pickerEmptyTables()
{
    FormDriver d;
    // No club, no category (the installation's one deleted), no member.
    QVERIFY(d.exec("UPDATE categ SET _deleted = 1"));
    QVERIFY(d.open("tconcorr"));
    // 10 has no row in this empty set-up and is a new member. A number other than 0 is needed, as
    // the list buttons would otherwise ask for the number.
    QVERIFY(typeNumber(d, 10));
    // The button clicked, the list that must stay hidden, the message for its empty table, and the
    // field that gets the focus in place of the list.
    struct Case {
        const char *button, *list, *message, *focus;
    };
    for (const Case &c : {Case{"vis_tconcorr", "tconcorr_list", "Tem de preencher a Tabela de Colectividades.",
                               "xassociacao"},
                          Case{"vis_categ", "cat_list", "Tem de preencher a Tabela de Categorias.", "xcateg"},
                          Case{"vis_socio", "soc_list", "Tem de introduzir fichas de sócios.", "xsocpro"}}) {
        // The first click starts the edit; the later ones run within it, so no undo is needed
        // between the rounds.
        QVERIFY(d.click(c.button));
        QCOMPARE(d.takeMessages(), QStringList{c.message});
        QCOMPARE(d.focused(), QString(c.focus));
        QVERIFY(!d.isVisible(c.list));
    }
}

void MembersFormTest::browsePage()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("tconcorr"));
    // Fetched once and used to the end, so the list has to be the same object across page changes
    // and new orders.
    auto *list = d.get<zrm::QueryList>("list1");
    QVERIFY(list);
    // With number 0 the page opens on the lowest member.
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    QCOMPARE(list->currentKey(), QVariantList{5});
    QCOMPARE(d.focused(), QString("list1"));
    // The number field is on this page, so the test returns here before typing another number.
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QVERIFY(typeNumber(d, 20));
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    QCOMPARE(list->currentKey(), QVariantList{20});
    // "Nome": by name from the first row; the number field is not changed.
    QVERIFY(d.click("command2"));
    QCOMPARE(list->value(0, "nome").toString().trimmed(), QString("Ana Silva"));
    // Reordering puts the list on another row, but that must not count as picking a member.
    QCOMPARE(d.value("xnumero").toLongLong(), 20);
    QVERIFY(d.click("command4"));
    // Number order again: 5, 10, 20, where name order gives 10, 20, 5.
    QCOMPARE(list->value(0, "numero").toInt(), 5);
    QVERIFY(d.click("command2"));
    // A click on a row brings its number; "Editar" shows it in the key state.
    QVERIFY(d.clickRow("list1", 2));
    QCOMPARE(d.value("xnumero").toLongLong(), 5);     // Ana, Bruno, Carla
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QCOMPARE(d.focused(), QString("xnumero"));
    QCOMPARE(d.text("xnome"), QString("Carla"));
    QCOMPARE(d.text("estado"), QString());
    // Leaving the number field runs the look-up, and that is what sets the state text; the page
    // change alone showed the member without it.
    QVERIFY(d.focus("novo"));
    QCOMPARE(d.text("estado"), QString("Alteração de Sócio"));
    // Coming back: number order again.
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    // The page was left in name order, so 5 in the first row shows that the order is reset on
    // coming back.
    QCOMPARE(list->value(0, "numero").toInt(), 5);
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    // A number without a row: the first member; the page is locked in the edit state.
    QVERIFY(typeNumber(d, 99));
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    QCOMPARE(list->currentKey(), QVariantList{5});
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QVERIFY(typeNumber(d, 10));
    // Typing a number leaves the pages free to change; it is entering an edit field that locks
    // them, so unsaved values cannot be left behind.
    QVERIFY(d.focus("xnome"));
    QVERIFY(!d.selectPage("pageframe1", "Consultar"));
}
