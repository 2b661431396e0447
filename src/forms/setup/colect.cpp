/*
 * Maintains clubs under a key of two parts, a numeric association and a text code. The association
 * can be typed or taken from a picker, and its name is looked up in associ and shown beside it.
 * The flag vem_visualizacao joins the parts: the picker and the list set it, and showStored() uses
 * it up to load the first club that fits the key instead of starting with an empty code. The code
 * field checks the association on entry, and entryChecks() checks it again with the code. Two
 * reports share one set of rows.
 */
#include "forms/setup/colect.h"

#include "platform/db.h"
#include "platform/keys.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/fields.h"
#include "ui/list.h"
#include "ui/picker.h"
#include "ui/registry.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zrm {

ColectForm::ColectForm()
    : MaintenanceForm(QStringLiteral("colect")),
      associ(db(), QStringLiteral("associ"), QStringLiteral("associ")),
      colect(db(), QStringLiteral("colect"), QStringLiteral("colect"))
{
    setCaption(QStringLiteral("Tabela de Colectividades"));
    setIconPicture(QStringLiteral("colec.ico"));
    cycle().newKeyDisablesAnular = false;
    cycle().deleteQuestion = QStringLiteral("Deseja anular Colectividade ?");
    cycle().deleteTitle = QStringLiteral("Anulação de Colectividades");
    cycle().duplicateMessage = QStringLiteral(
        "Esta colectividade já foi gravada noutra janela entretanto. Nada foi gravado.");
    cycle().vanishedMessage = QStringLiteral(
        "Esta colectividade foi anulada noutra janela entretanto. Nada foi gravado.");

    QWidget *p = editPage();
    xassoci = numberField(QStringLiteral("xassoci"), 2, p);
    nome_associacao = new QLineEdit(p);
    nome_associacao->setObjectName(QStringLiteral("nome_associacao"));
    // Display only: the text comes from the associ row, so the field takes neither typing nor
    // focus.
    nome_associacao->setEnabled(false);
    nome_associacao->setReadOnly(true);
    nome_associacao->setFocusPolicy(Qt::NoFocus);
    fitChars(nome_associacao, 40);
    xcodigo = textField(QStringLiteral("xcodigo"), 3, p, QStringLiteral("K!"));
    fitChars(xcodigo, 4);
    xnome = textField(QStringLiteral("xnome"), 40, p);
    xmorada_1 = textField(QStringLiteral("xmorada_1"), 40, p);
    xmorada_2 = textField(QStringLiteral("xmorada_2"), 40, p);
    xcod_post1 = numberField(QStringLiteral("xcod_post1"), 4, p);
    // Kept as text so that leading zeros stay: "005" as a number would become 5.
    xcod_post2 = new MaskedEdit(QStringLiteral("999"), QStringLiteral("K"), p);
    xcod_post2->setObjectName(QStringLiteral("xcod_post2"));
    fitChars(xcod_post2, 4);
    xlocalidade = textField(QStringLiteral("xlocalidade"), 30, p);
    xtelefone = textField(QStringLiteral("xtelefone"), 15, p);
    xfax = textField(QStringLiteral("xfax"), 15, p);
    xemail = textField(QStringLiteral("xemail"), 40, p);

    // The association picker.
    Picker::Spec s;
    s.name = QStringLiteral("vis_ASS");
    s.title = QStringLiteral("Visualização de Associações Distritais");
    s.titleName = QStringLiteral("C_TITULO");
    s.listName = QStringLiteral("C_LIST");
    s.select = QStringLiteral("SELECT codigo, nome FROM ") + db().ref(QStringLiteral("associ"))
               + QStringLiteral(" WHERE _deleted = 0");
    s.columns = {{QStringLiteral("codigo"), QStringLiteral("Código"), 70, QStringLiteral("codigo")},
                 {QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("nome, codigo")}};
    s.orders = {{QStringLiteral("C_CODIGO"), QStringLiteral("Código"), QStringLiteral("codigo")},
                {QStringLiteral("C_NOME"), QStringLiteral("Nome"), QStringLiteral("nome, codigo")}};
    // A pick copies codigo of the chosen row into xassoci; the club code is left as it is.
    s.fills = {{QStringLiteral("codigo"), xassoci}};
    s.focusTarget = xassoci;
    s.emptyMessage = QStringLiteral("Tem de preencher a Tabela de Associações.");
    // Built before the rows are added, because the first row takes the picker's button.
    vis_ASS = new Picker(this, s, db().sql());
    vis_ASS->onPick = [this](int) {
        // A disabled widget cannot take the focus in Qt, so the field is enabled before the focus
        // is sent to it. The flag is set before that too, ready for the next showStored().
        xassoci->setEnabled(true);
        vem_visualizacao = true;
        focusLater(xassoci);
    };
    // The order buttons stand over their columns.
    if (!vis_ASS->orderButtons().isEmpty())
        vis_ASS->orderButtons().first()->setFixedWidth(70);
    connect(vis_ASS, &Picker::opened, this, [this] {
        // Over the right part of the fields, below the association.
        const QPoint at = xassoci->mapTo(this, QPoint(0, xassoci->height() + 2));
        // Starts 60 to the right of the field but keeps the panel of 360 inside the form with a
        // margin of 10. With the field at 120, a form 700 wide gives min(180, 330) = 180, one 500
        // wide gives min(180, 130) = 130, and one 300 wide gives -70, which is raised to 0 below.
        const int left = qMin(at.x() + 60, width() - 370);
        vis_ASS->panel()->setGeometry(qMax(0, left), at.y(), 360, 230);
        vis_ASS->panel()->raise();
    });

    addRow(QStringLiteral("Associação :"), {xassoci, vis_ASS->button(), nome_associacao});
    auto *nlf = new QLabel(QStringLiteral("(NLF)"), p);
    addRow(QStringLiteral("Colectividade :"), {xcodigo, nlf});
    addRow(QStringLiteral("Nome :"), {xnome});
    addRow(QStringLiteral("Morada :"), {xmorada_1});
    addRow({}, {xmorada_2});
    addRow(QStringLiteral("Código Postal :"), {xcod_post1, new QLabel(QStringLiteral("-"), p), xcod_post2});
    addRow(QStringLiteral("Localidade :"), {xlocalidade});
    addRow(QStringLiteral("Telefone :"), {xtelefone});
    addRow(QStringLiteral("Fax :"), {xfax});
    addRow(QStringLiteral("Email :"), {xemail});

    setKeyFields({xassoci, xcodigo});
    addDetails({xnome, xmorada_1, xmorada_2, xcod_post1, xcod_post2, xlocalidade, xtelefone, xfax, xemail});
    imprimir2 = addPrintButton(QStringLiteral("imprimir2"), QStringLiteral("Simples"));
    imprimir = addPrintButton(QStringLiteral("imprimir"), QStringLiteral("Detalhe"));
    addPicker(vis_ASS);
    setTable(&colect, QStringLiteral("colect"));
    // Entering the code is the moment to check the association, since the code has a meaning only
    // within it.
    onEnter(xcodigo, [this] { codeEntered(); });

    QueryList *l = list1();
    l->setSource(db().sql(), QStringLiteral("SELECT associ, codigo, nome FROM ") + db().ref(QStringLiteral("colect"))
                                 + QStringLiteral(" WHERE _deleted = 0"));
    // The first two columns share one order: a club code is told apart by its association, so
    // sorting by code alone would mix the associations.
    l->addColumn(QStringLiteral("associ"), QStringLiteral("Assoc."), 60, QStringLiteral("associ, codigo"));
    l->addColumn(QStringLiteral("codigo"), QStringLiteral("Colec."), 60, QStringLiteral("associ, codigo"));
    l->addColumn(QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("nome, associ, codigo"));
    l->setKeyColumns({QStringLiteral("associ"), QStringLiteral("codigo")});
    addOrderButton(l->makeOrderButton(0, this, QStringLiteral("ordem_associ")), 60);
    addOrderButton(l->makeOrderButton(1, this, QStringLiteral("ordem_codigo")), 60);
    addOrderButton(l->makeOrderButton(2, this, QStringLiteral("ordem_nome")), 0);
    // Leaving the list counts like a pick, so the row chosen there is loaded and not cleared.
    connect(l, &QueryList::focusLeft, this, [this] { vem_visualizacao = true; });

    finish();
}

ColectForm::~ColectForm() = default;

QString ColectForm::seekKey() const { return keys::chave_clube(xassoci->value(), xcodigo->value()); }
// Joins the association with the code as it stands in the field, so a partly typed code works as a
// beginning: "1" finds the codes that start with 1, and an empty code finds every club of the
// association.
QString ColectForm::prefix() const { return keys::str(xassoci->value(), 2) + xcodigo->value(); }
// Blanks alone count as empty.
bool ColectForm::keyEmpty() const { return xcodigo->value().trimmed().isEmpty(); }

void ColectForm::keyFromRow()
{
    xassoci->setValue(colect.num(QStringLiteral("associ")));
    xcodigo->setValue(colect.text(QStringLiteral("codigo")));
}

// Resets the association only; the code is emptied in clearForFresh().
void ColectForm::resetKey() { xassoci->setValue(0); }

Table::Values ColectForm::keyValues() const
{
    return {{QStringLiteral("associ"), xassoci->value()}, {QStringLiteral("codigo"), xcodigo->value()}};
}

void ColectForm::clearForFresh()
{
    xcodigo->setValue({});
    clearDetails();
    // Dropped here so that an earlier pick does not make the next showStored() load a club.
    vem_visualizacao = false;
}

// More than a question: a successful seek leaves associ on the row found, and callers read nome
// from it straight afterwards.
bool ColectForm::associationExists()
{
    return associ.seek(keys::str(xassoci->value(), 2));
}

void ColectForm::keyEntered()
{
    // Cleared before the base goes on, so the name of the previous association does not stand
    // beside a new number.
    nome_associacao->clear();
    MaintenanceForm::keyEntered();
}

void ColectForm::showStored()
{
    novo_ = false;
    if (vem_visualizacao) {
        // Back from the list or the picker: the first club of the association
        // whose code begins with what the code field holds.
        vem_visualizacao = false;
        // For an unknown association the name stays empty, as keyEntered() left it.
        if (associationExists())
            nome_associacao->setText(associ.text(QStringLiteral("nome")));
        // After a pick of association 5 with an empty code, the prefix is the association alone
        // and its first club is shown. After a choice in the list the code is complete and leads
        // back to that club.
        if (colect.seekPrefix(prefix())) {
            xcodigo->setValue(colect.text(QStringLiteral("codigo")));
            showRow();
            listToKey();
        } else {
            xcodigo->setValue({});
            clearDetails();
        }
        return;
    }
    // A typed association starts with an empty code, even if clubs exist under it.
    xcodigo->setValue({});
    clearDetails();
}

void ColectForm::codeEntered()
{
    // Enabled ahead of the checks, so that the picker is at hand when the association turns out to
    // be missing or unknown.
    vis_ASS->button()->setEnabled(true);
    if (xassoci->value() == 0) {
        fail(QStringLiteral("Preencha o código de Associação."), xassoci);
        return;
    }
    if (!associationExists()) {
        fail(QStringLiteral("A Associação não existe."), xassoci);
        return;
    }
    nome_associacao->setText(associ.text(QStringLiteral("nome")));
}

// Tests the association before the code and repeats the tests of codeEntered(), because the
// association may have changed since the code field was entered.
bool ColectForm::entryChecks(QWidget *)
{
    if (xassoci->value() == 0) {
        fail(QStringLiteral("Preencha o código de Associação."), xassoci);
        return false;
    }
    if (!associationExists()) {
        fail(QStringLiteral("A Associação não existe."), xassoci);
        return false;
    }
    if (keyEmpty()) {
        fail(QStringLiteral("Preencha o código de Colectividade."), xcodigo);
        return false;
    }
    return true;
}

QVariantList ColectForm::listKey() const { return {xassoci->value(), xcodigo->value()}; }

void ColectForm::keyFromList(int row)
{
    xassoci->setValue(list1()->value(row, QStringLiteral("associ")).toLongLong());
    // Blanks that pad the stored code are removed, so the field holds the code as it would be
    // typed.
    xcodigo->setValue(list1()->value(row, QStringLiteral("codigo")).toString().trimmed());
}

void ColectForm::browse()
{
    QueryList *l = list1();
    // Order 0 sorts by association and code, so the first match in the loop is the lowest club
    // with the prefix.
    l->setOrder(0);
    const QString p = prefix();
    // Without a match the first row becomes the current one.
    int at = 0;
    for (int r = 0; r < l->rowCount(); ++r) {
        // Both parts go through chave_clube(), as in seekKey(). The test relies on that key
        // beginning with the association in the same two places that prefix() uses.
        const QString k = keys::chave_clube(l->value(r, QStringLiteral("associ")).toLongLong(),
                                            l->value(r, QStringLiteral("codigo")).toString());
        if (k.startsWith(p)) {
            at = r;
            break;
        }
    }
    l->setCurrentRow(at);
    l->setFocus();
}

void ColectForm::afterDelete()
{
    // The association stays, so another club of the same one can follow at once.
    xcodigo->setValue({});
    clearDetails();
}

QString ColectForm::deleteGuard()
{
    Table tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr"));
    // The members' table has its own column names for the two parts. rtrim() removes the padding
    // of the stored code, which would otherwise differ from the text in the field.
    if (tconcorr.exists(QStringLiteral("associacao = ? AND rtrim(colectivid) = ?"),
                        {xassoci->value(), xcodigo->value()}))
        return QStringLiteral("Esta colectividade não pode ser anulada porque existe nos concorrentes.");
    return {};
}

void ColectForm::print(QPushButton *button)
{
    setPub(QStringLiteral("nome_socio"), clubName());
    // Both orders are set before the preview: colect for reading the rows, associ for the seeks in
    // the callback.
    associ.setOrder(QStringLiteral("associ"));
    colect.setOrder(QStringLiteral("colect"));
    // Collected once; the button decides which layout shows them, lcolects for imprimir2 and
    // lcolect for any other.
    const QList<reports::Row> rows = reports::rowsOf(colect);
    reports::preview(button == imprimir2 ? QStringLiteral("lcolects") : QStringLiteral("lcolect"), rows,
                     [this](const QString &relation, const reports::Row &r) -> reports::Row {
                         // Supplies the association of a club row: a row with associ 5 seeks
                         // keys::str(5, 2) and gets that record. Another relation or an unknown
                         // association gets an empty row. The callback uses this form's own table,
                         // so it may run only while the form exists.
                         if (relation.compare(QLatin1String("associ"), Qt::CaseInsensitive) == 0
                             && associ.seek(keys::str(r.value(QStringLiteral("associ")).toLongLong(), 2)))
                             return associ.record();
                         return {};
                     });
}

} // namespace zrm

// The name is the same one the constructor passes to MaintenanceForm.
ZRM_REGISTER_FORM("colect", zrm::ColectForm)
