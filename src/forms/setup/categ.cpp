/*
 * Maintains a table with a numeric code, a name and a yes/no choice kept as the letters S and N.
 * The overrides carry the row between the table and the fields and treat every letter except N as
 * S. Code 1 is reserved: save() and beforeDelete() turn it away and go back to the key state
 * before anything is written. For other codes, deleteGuard() looks for members that still use the
 * category.
 */
#include "forms/setup/categ.h"

#include "platform/db.h"
#include "platform/keys.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/list.h"
#include "ui/registry.h"

#include <QPushButton>
#include <QRadioButton>

namespace zrm {

namespace {
// Category 1 belongs to the system: imported members receive it.
constexpr qint64 kSystemCategory = 1;
} // namespace

CategForm::CategForm()
    : MaintenanceForm(QStringLiteral("categ")), categ(db(), QStringLiteral("categ"), QStringLiteral("categ"))
{
    setCaption(QStringLiteral("Tabela de Categorias"));
    setIconPicture(QStringLiteral("situac.ico"));
    cycle().editEnablesAnular = false;
    cycle().deleteQuestion = QStringLiteral("Deseja anular categoria ?");
    cycle().deleteTitle = QStringLiteral("Anulação de Categorias");
    cycle().duplicateMessage = QStringLiteral(
        "Esta categoria já foi gravada noutra janela entretanto. Nada foi gravado.");
    cycle().vanishedMessage = QStringLiteral(
        "Esta categoria foi anulada noutra janela entretanto. Nada foi gravado.");

    QWidget *p = editPage();
    xcodigo = numberField(QStringLiteral("xcodigo"), 3, p);
    xnome = textField(QStringLiteral("xnome"), 30, p);
    optiongroup1 = new OptionGroup(p);
    optiongroup1->setObjectName(QStringLiteral("optiongroup1"));
    // The option values are the letters stored in the column paga, so they pass between table and
    // group without translation.
    option1 = optiongroup1->addOption(QStringLiteral("option1"), QStringLiteral("Sim"), QStringLiteral("S"));
    option2 = optiongroup1->addOption(QStringLiteral("option2"), QStringLiteral("Não"), QStringLiteral("N"));

    addRow(QStringLiteral("Categoria :"), {xcodigo});
    addRow(QStringLiteral("Designação :"), {xnome});
    addRow(QStringLiteral("Paga Quotas e Seguro:"), {optiongroup1});

    setKeyFields({xcodigo});
    addDetails({xnome, option1, option2});
    addPrintButton(QStringLiteral("imprimir"), QStringLiteral("Imprimir"));
    setTable(&categ, QStringLiteral("categ"));

    QueryList *l = list1();
    // The filter on _deleted keeps rows marked as deleted out of the list.
    l->setSource(db().sql(), QStringLiteral("SELECT codigo, nome, paga FROM ") + db().ref(QStringLiteral("categ"))
                                 + QStringLiteral(" WHERE _deleted = 0"));
    l->addColumn(QStringLiteral("codigo"), QStringLiteral("Código"), 70, QStringLiteral("codigo"));
    l->addColumn(QStringLiteral("nome"), QStringLiteral("Designação"), 260, QStringLiteral("nome, codigo"));
    // No order is given for this column, so it gets a plain button below instead of one from
    // makeOrderButton().
    l->addColumn(QStringLiteral("paga"), QStringLiteral("Paga"), 0);
    l->setKeyColumns({QStringLiteral("codigo")});
    addOrderButton(l->makeOrderButton(0, this, QStringLiteral("ordem_codigo")), 70);
    addOrderButton(l->makeOrderButton(1, this, QStringLiteral("ordem_nome")), 260);
    // "Paga" only heads its column.
    auto *paga = new QPushButton(QStringLiteral("Paga"), this);
    paga->setObjectName(QStringLiteral("ordem_paga"));
    // Without focus the button is skipped by the Tab key, and a click on it does not take the
    // focus from the field in use.
    paga->setFocusPolicy(Qt::NoFocus);
    addOrderButton(paga, 0);

    finish();
}

CategForm::~CategForm() = default;

// Three places, as many as the digits of xcodigo.
QString CategForm::seekKey() const { return keys::str(xcodigo->value(), 3); }
// 0 is the empty code, written by resetKey() and refused by entryChecks().
bool CategForm::keyEmpty() const { return xcodigo->value() == 0; }
void CategForm::keyFromRow() { xcodigo->setValue(categ.num(QStringLiteral("codigo"))); }
void CategForm::resetKey() { xcodigo->setValue(0); }
Table::Values CategForm::keyValues() const { return {{QStringLiteral("codigo"), xcodigo->value()}}; }

void CategForm::showRow()
{
    xnome->setValue(categ.text(QStringLiteral("nome")));
    // A blank or unknown letter is shown as S. Since detailValues() writes S or N, saving such a
    // row also replaces the odd letter in the table.
    optiongroup1->setValue(categ.text(QStringLiteral("paga")) == QLatin1String("N") ? QStringLiteral("N")
                                                                                    : QStringLiteral("S"));
}

void CategForm::clearDetails()
{
    xnome->setValue({});
    // A cleared form starts with S, the same default that showRow() falls back on.
    optiongroup1->setValue(QStringLiteral("S"));
}

void CategForm::clearForNoRow()
{
    // The option keeps its choice.
    xnome->setValue({});
}

Table::Values CategForm::detailValues() const
{
    // Testing option2 alone leaves no third case: with neither button checked the value is S.
    return {{QStringLiteral("nome"), xnome->value()},
            {QStringLiteral("paga"), option2->isChecked() ? QStringLiteral("N") : QStringLiteral("S")}};
}

bool CategForm::entryChecks(QWidget *)
{
    if (xcodigo->value() == 0) {
        fail(QStringLiteral("Preencha o código de categoria."), xcodigo);
        return false;
    }
    return true;
}

QVariantList CategForm::listKey() const { return {xcodigo->value()}; }

void CategForm::keyFromList(int row)
{
    xcodigo->setValue(list1()->value(row, QStringLiteral("codigo")).toLongLong());
}

// Puts the reserved code test in front of the base's save.
void CategForm::save()
{
    // Comes first so that a call outside the Edit state does nothing at all, not even show the
    // message for category 1.
    if (state() != State::Edit)
        return;
    if (xcodigo->value() == kSystemCategory) {
        dialogs().info(QStringLiteral("Este código é interno - não pode ser alterado."));
        // Leaves the edit state without reaching the base's save, so the changes made to category
        // 1 are not written.
        toKeyState();
        return;
    }
    MaintenanceForm::save();
}

// Returns false for the reserved code after telling the user and going back to the key state;
// other codes get true.
bool CategForm::beforeDelete()
{
    if (xcodigo->value() == kSystemCategory) {
        dialogs().info(QStringLiteral("Este código é interno - não pode ser anulado."));
        toKeyState();
        return false;
    }
    return true;
}

QString CategForm::deleteGuard()
{
    // Opened for this one question and closed with the function, so the form does not hold the
    // members' table. A match on categ gives the reason for refusing; an empty text means the
    // category is unused.
    Table tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr"));
    if (tconcorr.exists(QStringLiteral("categ = ?"), {xcodigo->value()}))
        return QStringLiteral("Esta categoria não pode ser anulada porque existe nas fichas de sócios.");
    return {};
}

void CategForm::print(QPushButton *)
{
    setPub(QStringLiteral("nome_socio"), clubName());
    // The order is selected before rowsOf() collects the rows.
    categ.setOrder(QStringLiteral("categ"));
    reports::preview(QStringLiteral("lcateg"), reports::rowsOf(categ));
}

} // namespace zrm

ZRM_REGISTER_FORM("categ", zrm::CategForm)
