/*
 * Maintains the table of cost and income codes on top of the base form's key, edit and save cycle,
 * and adds a drop-down list for choosing a treasury-map line. A code is typed or taken from the
 * list, showRow() fills the fields from `cus_pro`, and save() writes them back through writeCode()
 * in one transaction. The "Movimento" option governs which other fields can be used and which
 * values are stored. Before a type change, a switch to no movement or a deletion, the movement
 * tables are searched for the code, since recorded movements restrict all three.
 */
#include "forms/setup/cus_pro.h"

#include "platform/db.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/list.h"
#include "ui/registry.h"

#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zrm {

namespace {
const QString kTitleFields = QStringLiteral("Códigos de custos e proveitos");
const QString kTitleOptions = QStringLiteral("Código de custos e proveitos");
const QString kNoCode = QStringLiteral("Tem de preencher o código.");
} // namespace

bool CusProForm::isInternal(qint64 code)
{
    // These are single values and not a range: 113 and 140, for example, are ordinary codes.
    // writeCode() and beforeDelete() both depend on this list.
    switch (code) {
    case 110: case 111: case 112: case 120: case 121: case 141: case 142: case 143: case 144:
        return true;
    default:
        return false;
    }
}

CusProForm::CusProForm()
    : MaintenanceForm(QStringLiteral("cus_pro")),
      bal_tes(db(), QStringLiteral("bal_tes"), QStringLiteral("bal_tes")),
      cus_pro(db(), QStringLiteral("cus_pro"), QStringLiteral("cus_pro"))
{
    setCaption(QStringLiteral("Tabela de Custos e Proveitos"));
    setIconPicture(QStringLiteral("lista.ico"));
    cycle().editEnablesAnular = false;
    cycle().refusalKeepsState = false;
    cycle().deleteQuestion = QStringLiteral("Confirma anulação?");
    cycle().deleteTitle = QStringLiteral("Eliminação de códigos");
    cycle().duplicateMessage = QStringLiteral(
        "Este código já foi gravado noutra janela entretanto. Nada foi gravado.");
    cycle().vanishedMessage = QStringLiteral(
        "Este código foi anulado noutra janela entretanto. Nada foi gravado.");

    QWidget *p = editPage();
    xcodigo = numberField(QStringLiteral("xcodigo"), 3, p);
    xdesignacao = textField(QStringLiteral("xdesignacao"), 30, p);
    Optiongroup1 = new OptionGroup(p);
    Optiongroup1->setObjectName(QStringLiteral("Optiongroup1"));
    opt_custo = Optiongroup1->addOption(QStringLiteral("opt_custo"), QStringLiteral("Custo"), QStringLiteral("C"));
    opt_proveito = Optiongroup1->addOption(QStringLiteral("opt_proveito"), QStringLiteral("Proveito"), QStringLiteral("P"));
    Optiongroup2 = new OptionGroup(p);
    Optiongroup2->setObjectName(QStringLiteral("Optiongroup2"));
    opt_sim = Optiongroup2->addOption(QStringLiteral("opt_sim"), QStringLiteral("Sim"), QStringLiteral("S"));
    opt_nao = Optiongroup2->addOption(QStringLiteral("opt_nao"), QStringLiteral("Não"), QStringLiteral("N"));
    // The options are chosen with the mouse (or the arrows once one has the focus).
    for (QRadioButton *o : {opt_custo, opt_proveito, opt_sim, opt_nao})
        o->setFocusPolicy(Qt::ClickFocus);
    xmodelo22 = textField(QStringLiteral("xmodelo22"), 10, p, QStringLiteral("K"));
    // Shows the description of the chosen treasury-map line and is never saved. The number that is
    // saved sits in the hidden xnum_bal, so code that changes one must set the other as well, as
    // showRow(), clearDetails() and pickLine() do.
    xanexo2 = new QLineEdit(p);
    xanexo2->setObjectName(QStringLiteral("xanexo2"));
    xanexo2->setEnabled(false);
    xanexo2->setReadOnly(true);
    xanexo2->setFocusPolicy(Qt::NoFocus);
    fitChars(xanexo2, 40);
    xnum_bal = numberField(QStringLiteral("xnum_bal"), 5, p);
    xnum_bal->hide();
    xnum_bal->setFocusPolicy(Qt::NoFocus);

    vis_ASS = new QToolButton(p);
    vis_ASS->setObjectName(QStringLiteral("vis_ASS"));
    vis_ASS->setIcon(QIcon(paths::inProgram(QStringLiteral("bitmaps/wzlocate.bmp"))));
    vis_ASS->setFocusPolicy(Qt::ClickFocus);

    // The picker of treasury-map lines: a title and a one-column list.
    panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("vis_ASS_panel"));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    auto *pv = new QVBoxLayout(panel);
    pv->setContentsMargins(1, 1, 1, 1);
    pv->setSpacing(0);
    C_TITULO = new QPushButton(QStringLiteral("Codificação Mapa Tesouraria"), panel);
    C_TITULO->setObjectName(QStringLiteral("C_TITULO"));
    C_TITULO->setFocusPolicy(Qt::NoFocus);
    C_LIST = new QueryList(panel);
    C_LIST->setObjectName(QStringLiteral("C_LIST"));
    // The type "C" is only a starting value: openLinePicker() sets the source again to suit the
    // chosen option. `codigo` is selected although no column shows it, because pickLine() reads it
    // from the row.
    C_LIST->setSource(db().sql(), QStringLiteral("SELECT codigo, descricao FROM ") + db().ref(QStringLiteral("bal_tes"))
                                      + QStringLiteral(" WHERE _deleted = 0 AND codigo > 99 AND tipo = ?"),
                      {QStringLiteral("C")});
    C_LIST->addColumn(QStringLiteral("descricao"), QStringLiteral("Descrição"), 0, QStringLiteral("codigo"));
    C_LIST->setKeyColumns({QStringLiteral("codigo")});
    pv->addWidget(C_TITULO);
    pv->addWidget(C_LIST, 1);
    panel->hide();
    connect(C_LIST, &QueryList::rowDoubleClicked, this, [this](int row) { pickLine(row); });

    // Room under the fields for the picker's list.
    setMinimumHeight(470);
    addRow(QStringLiteral("Código :"), {xcodigo});
    addRow(QStringLiteral("Designação :"), {xdesignacao});
    addRow(QStringLiteral("Tipo :"), {Optiongroup1});
    addRow(QStringLiteral("Movimento :"), {Optiongroup2});
    addRow(QStringLiteral("Campo Modelo 22 :"), {xmodelo22});
    addRow(QStringLiteral("Mapa Tesouraria:"), {xanexo2, vis_ASS, xnum_bal});

    setKeyFields({xcodigo});
    addDetails({xdesignacao, opt_custo, opt_proveito, opt_sim, opt_nao, xmodelo22, vis_ASS});
    addPrintButton(QStringLiteral("imprimir"), QStringLiteral("Imprimir"));
    setTable(&cus_pro, QStringLiteral("cus_pro"));
    onClick(vis_ASS, [this] { openLinePicker(); });
    // showRow() and clearDetails() also call followMovement() themselves, so the enabled state
    // after loading does not depend on setValue() sending this signal.
    connect(Optiongroup2, &OptionGroup::valueChanged, this, [this] { followMovement(); });

    QueryList *l = list1();
    l->setSource(db().sql(), QStringLiteral("SELECT codigo, designacao, mov, tipo FROM ")
                                 + db().ref(QStringLiteral("cus_pro")) + QStringLiteral(" WHERE _deleted = 0"));
    l->addColumn(QStringLiteral("codigo"), QStringLiteral("Código"), 70, QStringLiteral("codigo"));
    l->addColumn(QStringLiteral("designacao"), QStringLiteral("Designação"), 260, QStringLiteral("designacao, codigo"));
    l->addColumn(QStringLiteral("mov"), QStringLiteral("Mov"), 50);
    l->addColumn(QStringLiteral("tipo"), QStringLiteral("Tipo"), 0);
    l->setKeyColumns({QStringLiteral("codigo")});
    addOrderButton(l->makeOrderButton(0, this, QStringLiteral("ordem_codigo")), 70);
    addOrderButton(l->makeOrderButton(1, this, QStringLiteral("ordem_designacao")), 260);
    // "Mov" and "Tipo" only head their columns.
    for (const char *h : {"Mov", "Tipo"}) {
        auto *b = new QPushButton(QString::fromLatin1(h), this);
        b->setObjectName(QStringLiteral("ordem_") + QString::fromLatin1(h).toLower());
        b->setFocusPolicy(Qt::NoFocus);
        // The widths 50 and 0 repeat those of the "mov" and "tipo" columns above; change them
        // together, or the headings no longer stand over their columns.
        addOrderButton(b, QLatin1String(h) == QLatin1String("Mov") ? 50 : 0);
    }

    finish();
}

CusProForm::~CusProForm()
{
    // The panel is a child of the form, and Qt would delete it only in the base destructor, after
    // the members of this class are gone. Deleting it here takes it and its list away while the
    // form is still whole, and also removes it from the parent's children, so it is not deleted
    // twice.
    delete panel;
}

// The width of 3 is that of the entry field, and usedByGeral() builds its search key with the same
// width.
QString CusProForm::seekKey() const { return keys::str(xcodigo->value(), 3); }
// Zero stands for "no code" throughout: resetKey() sets it and entryChecks() refuses to go on with
// it.
bool CusProForm::keyEmpty() const { return xcodigo->value() == 0; }
void CusProForm::keyFromRow() { xcodigo->setValue(cus_pro.num(QStringLiteral("codigo"))); }
void CusProForm::resetKey() { xcodigo->setValue(0); }
Table::Values CusProForm::keyValues() const { return {{QStringLiteral("codigo"), xcodigo->value()}}; }

QString CusProForm::lineText(qint64 line)
{
    if (line != 0 && bal_tes.seek(keys::str(line, 5)))
        return bal_tes.text(QStringLiteral("descricao"));
    return {};
}

void CusProForm::followMovement()
{
    // With "Não" the disabled controls keep what they hold, so switching back to "Sim" before
    // saving loses nothing. It is writeCode() that blanks the stored fields.
    const bool on = opt_sim->isChecked();
    opt_custo->setEnabled(on);
    opt_proveito->setEnabled(on);
    xmodelo22->setEnabled(on);
    vis_ASS->setEnabled(on);
}

void CusProForm::showRow()
{
    xdesignacao->setValue(cus_pro.text(QStringLiteral("designacao")));
    xmodelo22->setValue(cus_pro.text(QStringLiteral("modelo22")));
    xnum_bal->setValue(cus_pro.num(QStringLiteral("num_bal")));
    xanexo2->setText(lineText(xnum_bal->value()));
    // Only "N" counts as no movement; any other content, even a blank, shows as "Sim". In the same
    // way only "P" shows as income. A row saved without movement has an empty type, so it appears
    // as "Não" with "Custo" chosen but disabled.
    if (cus_pro.text(QStringLiteral("mov")) == QLatin1String("N")) {
        Optiongroup2->setValue(QStringLiteral("N"));
        Optiongroup1->setValue(QStringLiteral("C"));
    } else {
        Optiongroup2->setValue(QStringLiteral("S"));
        Optiongroup1->setValue(cus_pro.text(QStringLiteral("tipo")) == QLatin1String("P") ? QStringLiteral("P")
                                                                                         : QStringLiteral("C"));
    }
    followMovement();
}

void CusProForm::clearDetails()
{
    xdesignacao->setValue({});
    xmodelo22->setValue({});
    xanexo2->clear();
    xnum_bal->setValue(0);
    // A fresh code starts as a cost that takes movements, which leaves all the detail fields
    // enabled.
    Optiongroup1->setValue(QStringLiteral("C"));
    Optiongroup2->setValue(QStringLiteral("S"));
    followMovement();
}

void CusProForm::clearForFresh() { clearDetails(); }

void CusProForm::keyEntered()
{
    hideLinePicker();
    MaintenanceForm::keyEntered();
}

void CusProForm::detailEntered(QWidget *control)
{
    // The picker's own button is left out because a click gives it the focus, and hiding the list
    // then would work against openLinePicker(). Entering another detail closes the list;
    // pickLine() relies on this and does not hide the panel itself.
    if (control != vis_ASS)
        hideLinePicker();
    MaintenanceForm::detailEntered(control);
}

bool CusProForm::entryChecks(QWidget *entered)
{
    if (xcodigo->value() == 0) {
        // The box has one title when an option button was entered and another for the remaining
        // controls, the picker button included.
        const bool option = entered == opt_custo || entered == opt_proveito || entered == opt_sim || entered == opt_nao;
        fail(kNoCode, xcodigo, option ? kTitleOptions : kTitleFields);
        return false;
    }
    return true;
}

QVariantList CusProForm::listKey() const { return {xcodigo->value()}; }

void CusProForm::keyFromList(int row)
{
    xcodigo->setValue(list1()->value(row, QStringLiteral("codigo")).toLongLong());
}

void CusProForm::openLinePicker()
{
    // Outside editing the button does nothing, so a line cannot be picked for a code that is not
    // open.
    if (state() != State::Edit)
        return;
    C_LIST->setSource(db().sql(), QStringLiteral("SELECT codigo, descricao FROM ") + db().ref(QStringLiteral("bal_tes"))
                                      + QStringLiteral(" WHERE _deleted = 0 AND codigo > 99 AND tipo = ?"),
                      {opt_proveito->isChecked() ? QStringLiteral("P") : QStringLiteral("C")});
    C_LIST->setOrder(0);
    // Under the line field, in the room above the buttons.
    const QPoint at = xanexo2->mapTo(this, QPoint(0, xanexo2->height() + 4));
    // All positions are converted to the form's coordinates, because the panel is a child of the
    // form and not of the edit page. The list ends 6 pixels above "Guardar" but is at least 120
    // high: with that button at 440, a start at 300 gives 434 - 300 = 134, while a start at 350
    // would give 84 and is raised to 120.
    const int bottom = guardar()->mapTo(this, QPoint(0, 0)).y() - 6;
    const int w = vis_ASS->mapTo(this, QPoint(vis_ASS->width(), 0)).x() - at.x();
    panel->setGeometry(at.x(), at.y(), w, qMax(120, bottom - at.y()));
    panel->show();
    panel->raise();
    C_LIST->setFocus();
}

void CusProForm::hideLinePicker() { panel->hide(); }

void CusProForm::pickLine(int row)
{
    xnum_bal->setValue(C_LIST->value(row, QStringLiteral("codigo")).toLongLong());
    xanexo2->setText(C_LIST->value(row, QStringLiteral("descricao")).toString().trimmed());
    // Moving the focus to the designation is also what closes the list, by way of detailEntered().
    focusLater(xdesignacao);
}

bool CusProForm::usedBySocio(qint64 code)
{
    Table cp_socio(db(), QStringLiteral("cp_socio"), QStringLiteral("cp_socio"));
    return cp_socio.exists(QStringLiteral("codigo = ?"), {code});
}

bool CusProForm::usedByGeral(qint64 code)
{
    Table cp_geral(db(), QStringLiteral("cp_geral"), QStringLiteral("cp_gerac"));
    // One entry whose key begins with the code is enough, so this depends on the order `cp_gerac`
    // having the code as its first three characters.
    return cp_geral.seekPrefix(keys::str(code, 3));
}

void CusProForm::save()
{
    if (state() != State::Edit)
        return;
    QStringList messages;
    QString refusal;
    bool written = false;
    {
        Transaction tx(db());
        // The chain stops at the first failure, so commit() is reached only when writeCode()
        // returns true. The inner block ends the transaction before any box can keep it open while
        // waiting for the user.
        written = tx.ok() && writeCode(&messages, &refusal) && tx.commit();
    }
    // Boxes only once the transaction is over.
    if (!refusal.isEmpty()) {
        dialogs().info(refusal);     // still editing
        return;
    }
    if (!written) {
        showWriteError();
        return;
    }
    // These notes belong to a save that went through, if only in part, so the form returns to the
    // key afterwards.
    for (const QString &m : messages)
        dialogs().info(m);
    toKeyState();
}

bool CusProForm::writeCode(QStringList *messages, QString *refusal)
{
    // A true result means "commit what was done", which may be nothing at all; the caller then
    // shows the messages. False means either that `refusal` was filled or that a write failed.
    const qint64 code = xcodigo->value();
    // For code 110 with "S" stored in `mov`, the two fields are replaced and the designation,
    // movement and type on the form are ignored. With "N" stored, nothing is written. The message
    // is queued in both cases.
    if (isInternal(code)) {
        *messages << QStringLiteral(
            "Este código é interno - não pode ser alterado (excepto codificação de modelo 22 e anexo II).");
        // Only the box and the line of a code that takes movements; a missing row is not made.
        if (seekOwn() && cus_pro.text(QStringLiteral("mov")) == QLatin1String("S"))
            return cus_pro.replace({{QStringLiteral("modelo22"), xmodelo22->value()},
                                    {QStringLiteral("num_bal"), xnum_bal->value()}});
        return true;
    }
    // Code 50, for example, leaves the table untouched. The result is still true, so save() shows
    // the message and not a write error.
    if (code < 100) {
        *messages << QStringLiteral("Não é possivel abrir códigos menores que 100.");
        return true;
    }
    // This comes before the values are gathered because the replace() at the end writes to the row
    // opened here.
    if (!openRowForSave(refusal))
        return false;
    // The designation is written whatever the guards below decide.
    Table::Values v{{QStringLiteral("designacao"), xdesignacao->value()}};
    if (opt_sim->isChecked()) {
        v.append({QStringLiteral("mov"), QStringLiteral("S")});
        v.append({QStringLiteral("modelo22"), xmodelo22->value()});
        v.append({QStringLiteral("num_bal"), xnum_bal->value()});
        // Income is stored without a test, but cost only if no `cp_socio` row has the code. When
        // there is one, `tipo` is left out of the list and keeps its stored value, while the
        // movement, the box and the line are still written.
        if (!opt_custo->isChecked())
            v.append({QStringLiteral("tipo"), QStringLiteral("P")});
        else if (usedBySocio(code))
            *messages << QStringLiteral("Este código não pode ser alterado de proveito para custo porque já existem "
                                        "movimentos em conta-corrente de sócios.");
        else
            v.append({QStringLiteral("tipo"), QStringLiteral("C")});
    } else if (usedByGeral(code) || usedBySocio(code)) {
        *messages << QStringLiteral("Este código não pode ser alterado para não movimento porque já tem movimentos.");
    } else {
        v.append({QStringLiteral("mov"), QStringLiteral("N")});
        v.append({QStringLiteral("tipo"), QString()});
        v.append({QStringLiteral("modelo22"), QString()});
        v.append({QStringLiteral("num_bal"), qint64(0)});
    }
    return cus_pro.replace(v);
}

bool CusProForm::beforeDelete()
{
    if (isInternal(xcodigo->value())) {
        dialogs().info(QStringLiteral("Este código é interno - não pode ser anulado."));
        // An internal code also leaves editing here, and the false result stops the deletion.
        toKeyState();
        return false;
    }
    return true;
}

QString CusProForm::deleteGuard()
{
    const qint64 code = xcodigo->value();
    // An empty result means no objection. A code found in both tables is reported with the costs
    // and income message, since that test comes first.
    if (usedByGeral(code))
        return QStringLiteral("Este código não pode ser eliminado porque já tem movimentos nos custos e proveitos.");
    if (usedBySocio(code))
        return QStringLiteral("Este código não pode ser eliminado porque já tem movimentos em conta corrente.");
    return {};
}

void CusProForm::print(QPushButton *)
{
    setPub(QStringLiteral("nome_socio"), clubName());
    setPub(QStringLiteral("titulo"), QStringLiteral("Tabela de Custos e Proveitos"));
    // The row lookup below seeks `bal_tes` with the same five-wide key as lineText(), so that
    // table must be in the matching order before the report asks for rows.
    bal_tes.setOrder(QStringLiteral("bal_tes"));
    cus_pro.setOrder(QStringLiteral("cus_pro"));
    reports::preview(QStringLiteral("lcus_pro"), reports::rowsOf(cus_pro),
                     [this](const QString &relation, const reports::Row &r) -> reports::Row {
                         const qint64 line = r.value(QStringLiteral("num_bal")).toLongLong();
                         if (relation.compare(QLatin1String("bal_tes"), Qt::CaseInsensitive) == 0 && line != 0
                             && bal_tes.seek(keys::str(line, 5)))
                             return bal_tes.record();
                         return {};
                     });
}

} // namespace zrm

ZRM_REGISTER_FORM("cus_pro", zrm::CusProForm)
