/*
 * Maintains a table keyed by one numeric code through a form that leaves the edit cycle itself to
 * MaintenanceForm. The constructor declares the fields, the key, the table and the list query, and
 * closes with finish(). The overrides below it translate that one code between the xcodigo field,
 * the current row of associ, a row of the list and the key text used for seeking. A second table,
 * colect, is consulted before a delete, and print() hands the rows to the report preview.
 */
#include "forms/setup/associ.h"

#include "platform/db.h"
#include "platform/keys.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/fields.h"
#include "ui/list.h"
#include "ui/registry.h"

#include <QLabel>
#include <QPushButton>

namespace zrm {


// The base is built first, so db() can already be used to open both tables in the initialiser
// list.
AssociForm::AssociForm()
    : MaintenanceForm(QStringLiteral("associ")),
      colect(db(), QStringLiteral("colect"), QStringLiteral("colect")),
      associ(db(), QStringLiteral("associ"), QStringLiteral("associ"))
{
    setCaption(QStringLiteral("Tabela de Associações Distritais"));
    setIconPicture(QStringLiteral("assoc.ico"));
    cycle().deleteQuestion = QStringLiteral("Deseja anular Associação Distrital ?");
    cycle().deleteTitle = QStringLiteral("Anulação de Associações");
    cycle().duplicateMessage = QStringLiteral(
        "Esta associação já foi gravada noutra janela entretanto. Nada foi gravado.");
    cycle().vanishedMessage = QStringLiteral(
        "Esta associação foi anulada noutra janela entretanto. Nada foi gravado.");

    QWidget *p = editPage();
    xcodigo = numberField(QStringLiteral("xcodigo"), 2, p);
    xnome = textField(QStringLiteral("xnome"), 50, p);
    xmorada_1 = textField(QStringLiteral("xmorada_1"), 40, p);
    xmorada_2 = textField(QStringLiteral("xmorada_2"), 40, p);
    xcod_post1 = numberField(QStringLiteral("xcod_post1"), 4, p);
    xcod_post2 = numberField(QStringLiteral("xcod_post2"), 3, p);
    xlocalidade = textField(QStringLiteral("xlocalidade"), 30, p);
    xtelefone = textField(QStringLiteral("xtelefone"), 15, p);
    xfax = textField(QStringLiteral("xfax"), 15, p);
    xemail = textField(QStringLiteral("xemail"), 40, p);

    addRow(QStringLiteral("Associação :"), {xcodigo});
    addRow(QStringLiteral("Nome :"), {xnome});
    addCaptionRow(QStringLiteral("Coordenadas"));
    addRow(QStringLiteral("Morada :"), {xmorada_1});
    addRow({}, {xmorada_2});
    auto *dash = new QLabel(QStringLiteral("-"), p);
    addRow(QStringLiteral("Código Postal :"), {xcod_post1, dash, xcod_post2});
    addRow(QStringLiteral("Localidade :"), {xlocalidade});
    addRow(QStringLiteral("Telefone :"), {xtelefone});
    addRow(QStringLiteral("Fax :"), {xfax});
    addRow(QStringLiteral("Email :"), {xemail});

    setKeyFields({xcodigo});
    addDetails({xnome, xmorada_1, xmorada_2, xcod_post1, xcod_post2, xlocalidade, xtelefone, xfax, xemail});
    addPrintButton(QStringLiteral("imprimir"), QStringLiteral("Imprimir"));
    // The base is given the address of a member, so the table has to stay a member that lives as
    // long as the form works.
    setTable(&associ, QStringLiteral("associ"));

    QueryList *l = list1();
    // Rows marked in _deleted stay in the table, so the list has to filter them out itself.
    l->setSource(db().sql(), QStringLiteral("SELECT codigo, nome FROM ") + db().ref(QStringLiteral("associ"))
                                 + QStringLiteral(" WHERE _deleted = 0"));
    l->addColumn(QStringLiteral("codigo"), QStringLiteral("Código"), 70, QStringLiteral("codigo"));
    // codigo comes second in the order so that associations with equal names keep a fixed
    // sequence.
    l->addColumn(QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("nome, codigo"));
    l->setKeyColumns({QStringLiteral("codigo")});
    // 70 and 0 repeat the column widths above, which keeps each button over its column; change
    // them in pairs.
    addOrderButton(l->makeOrderButton(0, this, QStringLiteral("ordem_codigo")), 70);
    addOrderButton(l->makeOrderButton(1, this, QStringLiteral("ordem_nome")), 0);

    finish();
}

AssociForm::~AssociForm() = default;

// The width 2 matches the two digits of the field. ColectForm builds its association key with the
// same width, so both have to change together.
QString AssociForm::seekKey() const { return keys::str(xcodigo->value(), 2); }
// Code 0 stands for "nothing typed", which is why resetKey() writes 0 and entryChecks() refuses
// it.
bool AssociForm::keyEmpty() const { return xcodigo->value() == 0; }
void AssociForm::keyFromRow() { xcodigo->setValue(associ.num(QStringLiteral("codigo"))); }
void AssociForm::resetKey() { xcodigo->setValue(0); }

Table::Values AssociForm::keyValues() const { return {{QStringLiteral("codigo"), xcodigo->value()}}; }

bool AssociForm::entryChecks(QWidget *)
{
    if (xcodigo->value() == 0) {
        fail(QStringLiteral("Preencha o código de Associação."), xcodigo);
        return false;
    }
    return true;
}

QVariantList AssociForm::listKey() const { return {xcodigo->value()}; }

void AssociForm::keyFromList(int row)
{
    // Text that is no number converts to 0, which keyEmpty() then takes for an empty key.
    xcodigo->setValue(list1()->value(row, QStringLiteral("codigo")).toLongLong());
}

QString AssociForm::deleteGuard()
{
    // Clubs refer to their association by this code, so deleting one in use would leave them
    // pointing at nothing. The text returned is the reason for refusing; an empty one means no
    // club uses the code.
    if (colect.exists(QStringLiteral("associ = ?"), {xcodigo->value()}))
        return QStringLiteral("Esta associação não pode ser anulada porque existe nas colectividades.");
    return {};
}

void AssociForm::print(QPushButton *)
{
    setPub(QStringLiteral("nome_socio"), clubName());
    // The order is chosen before rowsOf() reads the table for the report.
    associ.setOrder(QStringLiteral("associ"));
    reports::preview(QStringLiteral("lassoci"), reports::rowsOf(associ));
}

} // namespace zrm

ZRM_REGISTER_FORM("associ", zrm::AssociForm)
