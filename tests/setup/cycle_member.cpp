// The cycle with the member form's settings, on a small form made here: the
// empty key looked up too, a picker kept enabled in both states whose button
// runs the entry check, and every deletion ending in the key state.
#include "setup_test.h"

#include "platform/db.h"
#include "platform/keys.h"
#include "ui/fields.h"
#include "ui/list.h"
#include "ui/maintenance.h"
#include "ui/picker.h"

#include <QTest>
#include <QToolButton>

namespace {

// A form with one integer key, xnumero, and the details xnome and xcateg. The constructor sets the
// cycle and builds the controls; the overrides below move values between those controls and
// tconcorr, and the base class decides when to run them.
class MemberLike : public zrm::MaintenanceForm {
public:
    MemberLike()
        : MaintenanceForm(QStringLiteral("member_like")),
          tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr"))
    {
        cycle().existingCaption = QStringLiteral("Alteração de Sócio");
        cycle().newCaption = QStringLiteral("Novo Sócio");
        // With 0 in xnumero keyEmpty() is true, but the look-up still runs; the test has no row 0,
        // so estado reads "Novo Sócio".
        cycle().lookUpEmptyKey = true;
        // After a refusal the typed values are dropped and the key opens again, where the associ
        // form stays in the edit with them.
        cycle().refusalKeepsState = false;
        cycle().deleteQuestion = QStringLiteral("Deseja anular Sócio ?");
        cycle().deleteTitle = QStringLiteral("Anulação de Sócios");
        xnumero = zrm::numberField(QStringLiteral("xnumero"), 5, editPage());
        xnome = zrm::textField(QStringLiteral("xnome"), 40, editPage());
        xcateg = zrm::numberField(QStringLiteral("xcateg"), 3, editPage());
        zrm::Picker::Spec s;
        s.name = QStringLiteral("vis_categ");
        s.title = QStringLiteral("Visualização de Categorias");
        s.titleName = QStringLiteral("cat_titulo");
        s.listName = QStringLiteral("cat_list");
        s.select = QStringLiteral("SELECT codigo, nome FROM ") + db().ref(QStringLiteral("categ"))
                   + QStringLiteral(" WHERE _deleted = 0");
        s.columns = {{QStringLiteral("codigo"), QStringLiteral("Código"), 50, QStringLiteral("codigo")},
                     {QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("nome")}};
        s.orders = {{QStringLiteral("cat_codigo"), QStringLiteral("Código"), QStringLiteral("codigo")}};
        // A picked row's codigo goes into xcateg, so that field has to be made before this spec.
        s.fills = {{QStringLiteral("codigo"), xcateg}};
        s.emptyMessage = QStringLiteral("Tem de preencher a Tabela de Categorias.");
        picker = new zrm::Picker(this, s, db().sql());
        addRow(QStringLiteral("Sócio :"), {xnumero});
        addRow(QStringLiteral("Nome :"), {xnome});
        addRow(QStringLiteral("Categoria :"), {xcateg, picker->button()});
        setKeyFields({xnumero});
        // The picker's button counts as a detail too: a click on it goes through entryChecks() and
        // then locks xnumero, as entering xnome does.
        addDetails({xnome, xcateg, picker->button()});
        addPicker(picker, true);
        setTable(&tconcorr, QStringLiteral("tconcorr"));
        list1()->setSource(db().sql(), QStringLiteral("SELECT numero, nome FROM ") + db().ref(QStringLiteral("tconcorr"))
                                           + QStringLiteral(" WHERE _deleted = 0"));
        list1()->addColumn(QStringLiteral("numero"), QStringLiteral("Número"), 60, QStringLiteral("numero"));
        list1()->addColumn(QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("nome"));
        finish();
    }

protected:
    QString seekKey() const override { return zrm::keys::str(xnumero->value(), 5); }
    bool keyEmpty() const override { return xnumero->value() == 0; }
    void keyFromRow() override { xnumero->setValue(tconcorr.num(QStringLiteral("numero"))); }
    void resetKey() override { xnumero->setValue(0); }
    zrm::Table::Values keyValues() const override { return {{QStringLiteral("numero"), xnumero->value()}}; }
    void showRow() override
    {
        xnome->setValue(tconcorr.text(QStringLiteral("nome")));
        xcateg->setValue(tconcorr.num(QStringLiteral("categ")));
    }
    void clearDetails() override
    {
        xnome->setValue({});
        xcateg->setValue(0);
    }
    // Together with keyValues() these are the columns the form supplies; socpro is not among them,
    // though deleteGuard() reads it.
    zrm::Table::Values detailValues() const override
    {
        return {{QStringLiteral("nome"), xnome->value()}, {QStringLiteral("categ"), xcateg->value()}};
    }
    // Zero is the one number refused. fail() is given xnumero so that the focus lands there with
    // the message, and returning false keeps the picker's list closed.
    bool entryChecks(QWidget *) override
    {
        if (xnumero->value() != 0)
            return true;
        fail(QStringLiteral("Preencha o numero de sócio."), xnumero);
        return false;
    }
    QVariantList listKey() const override { return {xnumero->value()}; }
    // The reverse of listKey(); numero must stay in the list's SELECT and columns for this to find
    // it.
    void keyFromList(int row) override { xnumero->setValue(list1()->value(row, QStringLiteral("numero")).toLongLong()); }
    // Looks for a row whose socpro holds this number. In the test 8 has socpro 5, so deleting 5
    // gives the text, which appears after the question is answered yes. Without such a row the
    // text is empty.
    QString deleteGuard() override
    {
        if (tconcorr.exists(QStringLiteral("socpro = ?"), {xnumero->value()}))
            return QStringLiteral("Este concorrente não pode ser anulado porque é proponente de outros sócios.");
        return {};
    }
    // Left empty so that the number typed for a new member stays after "reverter"; the associ form
    // goes to its first row there instead.
    void afterUndoNew() override {}

private:
    zrm::NumberEdit *xnumero, *xcateg;
    zrm::MaskedEdit *xnome;
    zrm::Picker *picker;
    zrm::Table tconcorr;
};

} // namespace

void SetupTest::cycle_memberSettings()
{
    FormDriver d;
    addRow(d, "tconcorr", {{"numero", 5}, {"nome", "Ana"}, {"categ", 1}});
    addRow(d, "tconcorr", {{"numero", 8}, {"nome", "Rui"}, {"categ", 1}, {"socpro", 5}});
    QVERIFY(d.open(new MemberLike));
    // The empty key is looked up too.
    QVERIFY(d.focus("novo"));
    QCOMPARE(d.text("estado"), QString("Novo Sócio"));
    // Its picker button runs the entry check: with 0 no list opens.
    QVERIFY(d.click("vis_categ"));
    QCOMPARE(d.messages(), QStringList{"Preencha o numero de sócio."});
    QVERIFY(!d.isVisible("cat_list"));
    QCOMPARE(d.focused(), QString("xnumero"));
    // messages() is compared as a whole list further down, so the entry check's text has to go
    // first.
    d.clearMessages();
    // With a number the click starts the edit and the picker stays usable.
    QVERIFY(d.replace("xnumero", "5"));
    QVERIFY(d.click("vis_categ"));
    QVERIFY(!d.isEnabled("xnumero"));
    QVERIFY(d.isVisible("cat_list"));
    QVERIFY(d.isEnabled("vis_categ"));
    QVERIFY(d.doubleClickRow("cat_list", 0));
    QCOMPARE(d.value("xcateg").toLongLong(), 1);
    QCOMPARE(d.text("estado"), QString("Alteração de Sócio"));
    // A refused deletion ends in the key state, showing the stored member.
    QVERIFY(d.replace("xnome", "Mudado"));
    // The answer has to be ready before the click, since the question comes up while the click is
    // handled.
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), (QStringList{"Deseja anular Sócio ?",
                                        "Este concorrente não pode ser anulado porque é proponente de outros sócios."}));
    QVERIFY(d.isEnabled("xnumero"));
    QCOMPARE(d.text("xnome"), QString("Ana"));
    // "Desfazer" of a new member keeps its number.
    QVERIFY(d.replace("xnumero", "12"));
    // Leaves the key, which looks up 12, and moves on to xnome, where the edit starts.
    QVERIFY(d.tab());
    QVERIFY(d.type("xnome", "Zé"));
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.value("xnumero").toLongLong(), 12);
    // 12 has no stored row to show again, so the typed name gives way to an empty one.
    QCOMPARE(d.text("xnome"), QString());
}
