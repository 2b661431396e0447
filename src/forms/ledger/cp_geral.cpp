/*
 * Records general cost and income movements in table `cp_geral`. The form switches between two
 * states: browse(), with the grid active and the fields disabled, and entry(), the reverse. novo()
 * and alterar() fill the fields and open the entry; guardar() checks, writes and goes back to
 * browse(). `alteracao` and `changing` tell guardar() whether to replace a row, and `remembered`
 * carries the last saved date to the next new movement. An unknown code opens a picker over the
 * grid, and the type that comes with the code decides the sign of the total.
 */
#include "forms/ledger/cp_geral.h"

#include "forms/ledger/money.h"
#include "platform/db.h"
#include "platform/store.h"
#include "platform/table.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/grid.h"
#include "ui/maintenance.h"
#include "ui/registry.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zrm::ledger {

namespace {

const QString kAviso = QStringLiteral("Aviso");

// Display texts computed in SQL with integers only (amounts are cents).
QString money(const QString &col)
{
    // The sign is written apart because integer division would lose it: -5 gives '-', then 0, '.'
    // and '05', so "-0.05", while 12345 gives "123.45". arg() replaces only the lowest-numbered
    // marker, %1, so the %02d meant for printf survives.
    return QStringLiteral("(CASE WHEN \"%1\" < 0 THEN '-' ELSE '' END || (abs(\"%1\") / 100) || '.' || "
                          "printf('%02d', abs(\"%1\") % 100))")
        .arg(col);
}

// Turns the stored text '2024-03-05' into '05/03/2024' by position. An empty date is tested first,
// as it would otherwise show as '//'.
QString dmySql(const QString &col)
{
    return QStringLiteral("(CASE WHEN \"%1\" = '' THEN '' ELSE substr(\"%1\", 9, 2) || '/' || substr(\"%1\", 6, 2) "
                          "|| '/' || substr(\"%1\", 1, 4) END)")
        .arg(col);
}

QPushButton *headerButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

} // namespace

CpGeralForm::CpGeralForm() : Form(QStringLiteral("cp_geral"))
{
    setCaption(QStringLiteral("Lançamento de Custos e Proveitos Gerais"));
    setIconPicture(QStringLiteral("situac.ico"));
    setMinimumSize(700, 440);

    grid = new QueryGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The texts go in through one arg() call with several arguments. The money() text contains
    // %02d, which a chain of single arg() calls would take for marker 2 and overwrite. `data` is
    // selected beside its display form `vdata` because reloadGrid() sorts on it.
    grid->setSource(db().sql(),
                    QStringLiteral("SELECT rowid AS rid, \"data\", %1 AS vdata, \"codigo\", \"tipo\", \"nome_cp\", "
                                   "%2 AS vquant, %3 AS vpreco, %4 AS vtotal FROM %5 WHERE \"_deleted\" = 0")
                        .arg(dmySql(QStringLiteral("data")), money(QStringLiteral("quant")),
                             money(QStringLiteral("preco_un")), money(QStringLiteral("total")),
                             db().ref(QStringLiteral("cp_geral"))));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    grid->addColumn({QStringLiteral("vdata"), QStringLiteral("Data"), 80, {}});
    grid->addColumn({QStringLiteral("codigo"), QStringLiteral("Cód."), 40, {}, right});
    grid->addColumn({QStringLiteral("tipo"), QStringLiteral("T"), 24, {}});
    grid->addColumn({QStringLiteral("nome_cp"), QStringLiteral("Descrição"), 220, {}});
    grid->addColumn({QStringLiteral("vquant"), QStringLiteral("Quant."), 70, {}, right});
    grid->addColumn({QStringLiteral("vpreco"), QStringLiteral("Preço"), 70, {}, right});
    grid->addColumn({QStringLiteral("vtotal"), QStringLiteral("Total"), 80, {}, right});
    grid->setKeyColumns({QStringLiteral("rid")});
    grid->installEventFilter(this);

    xdata = new DateEdit(this);
    xdata->setObjectName(QStringLiteral("xdata"));
    xdata->setFormat(QStringLiteral("K"));
    xcodigo = numberField(QStringLiteral("xcodigo"), 3, this);
    xnome_cp = textField(QStringLiteral("xnome_cp"), 30, this);
    xtipo = new QLineEdit(this);
    xtipo->setObjectName(QStringLiteral("xtipo"));
    // The type comes from the code and is not typed in, since computeTotal() takes the sign of the
    // total from it.
    xtipo->setReadOnly(true);
    xtipo->setFocusPolicy(Qt::NoFocus);
    xtipo->setMaximumWidth(30);
    // Quantity and unit price take a sign, so that the checks can refuse a negative one.
    xquant = new AmountEdit(this);
    xquant->setObjectName(QStringLiteral("xquant"));
    xquant->setAllowNegative(true);
    xpreco_un = new AmountEdit(this);
    xpreco_un->setObjectName(QStringLiteral("xpreco_un"));
    xpreco_un->setAllowNegative(true);
    xtotal = new AmountEdit(this);
    xtotal->setObjectName(QStringLiteral("xtotal"));
    // The total of a cost is negative, so the field must accept a sign although the user cannot
    // edit it.
    xtotal->setAllowNegative(true);
    xtotal->setReadOnly(true);
    xtotal->setFocusPolicy(Qt::NoFocus);

    novoB = pictureButton(QStringLiteral("novo"), QStringLiteral("Novo"), QStringLiteral("wznew.bmp"), this);
    alterarB = pictureButton(QStringLiteral("ALTERAR"), QStringLiteral("Alterar"), QStringLiteral("nota.bmp"), this);
    anularB = pictureButton(QStringLiteral("anular"), QStringLiteral("Anular"), QStringLiteral("wzdelete.bmp"), this);
    guardarB = pictureButton(QStringLiteral("guardar"), QStringLiteral("Guardar"), QStringLiteral("wzsave.bmp"), this);
    reverterB = pictureButton(QStringLiteral("reverter"), QStringLiteral("Desfazer"), QStringLiteral("wzundo.bmp"), this);
    sairB = pictureButton(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this);
    guardarB->setFocusPolicy(Qt::StrongFocus);   // the only button the Tab key reaches

    // The code picker: no button of its own, it opens when the code is unknown.
    panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("cp_panel"));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    auto *pv = new QVBoxLayout(panel);
    pv->setContentsMargins(2, 2, 2, 2);
    pv->setSpacing(0);
    cp_titulo = headerButton(QStringLiteral("cp_titulo"), QStringLiteral("Visualização de Códigos de Custos e Proveitos"), panel);
    pv->addWidget(cp_titulo);
    auto *hh = new QHBoxLayout;
    hh->setSpacing(0);
    cp_codigo = headerButton(QStringLiteral("cp_codigo"), QStringLiteral("Cód."), panel);
    cp_nome = headerButton(QStringLiteral("cp_nome"), QStringLiteral("Descrição"), panel);
    cp_tipo = headerButton(QStringLiteral("cp_tipo"), QStringLiteral("Tipo"), panel);
    cp_mov = headerButton(QStringLiteral("cp_mov"), QStringLiteral("Mov"), panel);
    hh->addWidget(cp_codigo, 1);
    hh->addWidget(cp_nome, 4);
    hh->addWidget(cp_tipo, 1);
    hh->addWidget(cp_mov, 1);
    pv->addLayout(hh);
    cp_list = new QueryList(panel);
    cp_list->setObjectName(QStringLiteral("cp_list"));
    cp_list->setSource(db().sql(), QStringLiteral("SELECT \"codigo\", \"designacao\", \"tipo\", \"mov\" FROM %1 WHERE "
                                                  "\"_deleted\" = 0")
                                       .arg(db().ref(QStringLiteral("cus_pro"))));
    cp_list->addColumn({QStringLiteral("codigo"), QStringLiteral("Cód."), 45, QStringLiteral("codigo, rowid"), right});
    cp_list->addColumn({QStringLiteral("designacao"), QStringLiteral("Descrição"), 200,
                        QStringLiteral("designacao, rowid")});
    // The last two columns have no sort expression. setOrder() is called with 0 for the code and 1
    // for the description, the positions in which the columns are added here.
    cp_list->addColumn({QStringLiteral("tipo"), QStringLiteral("Tipo"), 40, {}});
    cp_list->addColumn({QStringLiteral("mov"), QStringLiteral("Mov"), 40, {}});
    pv->addWidget(cp_list, 1);
    panel->hide();
    connect(cp_list, &QueryList::rowDoubleClicked, this, [this](int row) { pick(row); });
    // Sorting by code also sends the focus back to the code field, and entering that field hides
    // the picker.
    onClick(cp_codigo, [this] {
        cp_list->setOrder(0);
        focusNow(xcodigo);
    });
    // Sorting by description keeps the picker open and puts the focus on the first row of the
    // list.
    onClick(cp_nome, [this] {
        cp_list->setOrder(1);
        cp_list->setCurrentRow(0);
        focusNow(cp_list);
    });

    // Layout: the grid above, the entry fields, the buttons.
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 8);
    v->addWidget(grid, 1);
    auto *g = new QGridLayout;
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    g->addWidget(label(QStringLiteral("Data :")), 0, 0);
    g->addWidget(xdata, 0, 1);
    g->addWidget(label(QStringLiteral("Código :")), 0, 2);
    auto *code = new QHBoxLayout;
    code->addWidget(xcodigo);
    code->addWidget(xtipo);
    code->addStretch(1);
    g->addLayout(code, 0, 3);
    g->addWidget(label(QStringLiteral("Descrição :")), 1, 0);
    g->addWidget(xnome_cp, 1, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Quantidade :")), 2, 0);
    g->addWidget(xquant, 2, 1);
    g->addWidget(label(QStringLiteral("Preço :")), 2, 2);
    g->addWidget(xpreco_un, 2, 3);
    g->addWidget(label(QStringLiteral("Total :")), 3, 2);
    g->addWidget(xtotal, 3, 3);
    g->setColumnStretch(5, 1);
    v->addLayout(g);
    auto *b = new QHBoxLayout;
    for (QPushButton *p : {novoB, alterarB, anularB, guardarB, reverterB, sairB})
        b->addWidget(p);
    b->addStretch(1);
    v->addLayout(b);

    setTabOrder(xdata, xcodigo);
    setTabOrder(xcodigo, xnome_cp);
    setTabOrder(xnome_cp, xquant);
    setTabOrder(xquant, xpreco_un);
    setTabOrder(xpreco_un, guardarB);

    for (QWidget *w : std::initializer_list<QWidget *>{xdata, xcodigo, xquant, xpreco_un, novoB, alterarB, anularB,
                                                       guardarB, reverterB, sairB})
        onEnter(w, [this] { hidePicker(); });
    onEnter(grid, [this] { hidePicker(); });
    // entry() does not disable Novo, Alterar and Anular itself. That happens here, when it moves
    // the focus to the date, so the date has to stay the first field of an entry.
    onEnter(xdata, [this] {
        guardarB->setEnabled(true);
        reverterB->setEnabled(true);
        sairB->setEnabled(true);
        novoB->setEnabled(false);
        alterarB->setEnabled(false);
        anularB->setEnabled(false);
    });
    onLeave(xcodigo, [this] { leaveCode(); });
    // A negative quantity is caught as soon as the price is entered: it is set to 0.00 and the
    // focus goes back to it. The Guardar button repeats the test, because a mouse click can skip
    // the price.
    onEnter(xpreco_un, [this] {
        if (xquant->value().isNegative()) {
            xquant->setValue(Decimal(0, 2));
            fail(QStringLiteral("A quantidade introduzida tem de ser positiva."), xquant);
        }
    });
    onLeave(xpreco_un, [this] { computeTotal(); });
    // The checks are tied to entering the button, and guardar() asks for them again through
    // checks(guardarB). The total is computed first, because the last check reads it.
    onEnter(guardarB, [this] {
        hidePicker();
        computeTotal();
        const qint64 c = xcodigo->value();
        const Chart chart = Chart::read(db());
        if (!chart.find(c))
            return fail(QStringLiteral("O código de Custo/Proveito não existe ou não está preenchido."), xcodigo);
        // leaveCode() lets 141 to 144 pass, so this is where the user is told about them; 140 and
        // 145 are outside the range.
        if (c >= 141 && c <= 144)
            return fail(QStringLiteral("Não pode efectuar lançamento neste código interno."), xcodigo);
        if (xquant->value().isNegative()) {
            xquant->setValue(Decimal(0, 2));
            return fail(QStringLiteral("A quantidade introduzida tem de ser positiva."), xquant);
        }
        if (xpreco_un->value().isNegative()) {
            xpreco_un->setValue(Decimal(0, 2));
            return fail(QStringLiteral("O preço unitário introduzido tem de ser positivo."), xpreco_un);
        }
        // One test covers a quantity of zero, a price of zero and a product too small for two
        // decimals: 0.01 × 0.01 is 0.0001, which becomes 0.00.
        if (xtotal->value().isZero())
            return fail(QStringLiteral("Tem de introduzir uma quantidade e valor."), xquant);
    });

    onClick(novoB, [this] { novo(); });
    onClick(alterarB, [this] { alterar(); });
    onClick(anularB, [this] { anular(); });
    onClick(guardarB, [this] { guardar(); });
    // Clearing the change mark makes the next save an append. `changing` may keep its old value,
    // as guardar() reads it only while the mark is set.
    onClick(reverterB, [this] {
        setAlteracao(false);
        browse();
    });
    setExitControl(sairB);
    onClick(sairB, [this] { closeForm(); });
}

CpGeralForm::~CpGeralForm() = default;

void CpGeralForm::opened()
{
    {
        // The block ends the transaction before the grid is loaded, so the list shows the totals
        // as they stand afterwards. A failure is reported but does not keep the form from opening.
        Transaction tx(db());
        QString err;
        if (!recalcula_totais(db(), QStringLiteral("cp_geral"), &err) || !tx.commit())
            dialogs().info(err.isEmpty() ? db().lastError() : err);
    }
    remembered = QDate::currentDate();
    setPub(QStringLiteral("xdata"), remembered);
    setAlteracao(false);
    hidePicker();
    reloadGrid(true);
    // With no movement to browse, the form goes straight to a new entry dated today.
    if (grid->rowCount() == 0) {
        clearFields();
        xdata->setValue(remembered);
        entry();
    } else {
        browse();
    }
}

// The member and the published value must agree, so the mark is changed only through this method.
void CpGeralForm::setAlteracao(bool on)
{
    alteracao = on;
    setPub(QStringLiteral("cp_geral_alteracao"), on);
}

void CpGeralForm::reloadGrid(bool toLast)
{
    // Sorts on the stored date, since the day-first text of `vdata` would put 01/04/2024 before
    // 05/03/2024. Equal dates go by code, then by rowid. The last row is therefore the one with
    // the latest date, which need not be the one just saved.
    grid->setOrderBy(QStringLiteral("\"data\", \"codigo\", rid"));
    if (toLast && grid->rowCount() > 0)
        grid->setCurrentRow(grid->rowCount() - 1);
}

void CpGeralForm::clearFields()
{
    xdata->setValue(QDate());
    xcodigo->setValue(0);
    xnome_cp->setValue(QString());
    xtipo->clear();
    xquant->setValue(Decimal(0, 2));
    xpreco_un->setValue(Decimal(0, 2));
    xtotal->setValue(Decimal(0, 2));
}

// The state between entries. The grid is enabled and given the focus before the fields are
// disabled, because Qt moves the focus on by itself when the widget that holds it is disabled.
void CpGeralForm::browse()
{
    QuietFocus quiet(this);
    hidePicker();
    grid->setEnabled(true);
    focusNow(grid);
    clearFields();
    // The read-only type and total go grey with the rest of the entry.
    for (QWidget *w : std::initializer_list<QWidget *>{xdata, xcodigo, xnome_cp, xtipo, xquant, xpreco_un, xtotal})
        w->setEnabled(false);
    guardarB->setEnabled(false);
    reverterB->setEnabled(false);
    for (QPushButton *p : {novoB, alterarB, anularB, sairB})
        p->setEnabled(true);
}

// The reverse of browse(), in the matching order: the fields are enabled so that the date can take
// the focus, and the grid is disabled once it no longer has it. Callers fill the fields first.
void CpGeralForm::entry()
{
    for (QWidget *w : std::initializer_list<QWidget *>{xdata, xcodigo, xnome_cp, xtipo, xquant, xpreco_un, xtotal})
        w->setEnabled(true);
    guardarB->setEnabled(true);
    reverterB->setEnabled(true);
    focusNow(xdata);
    grid->setEnabled(false);
}

void CpGeralForm::novo()
{
    clearFields();
    // Starts from the date of the last saved movement, so a run of entries for one day needs the
    // date only once.
    xdata->setValue(remembered);
    entry();
}

void CpGeralForm::alterar()
{
    if (grid->currentValue(QStringLiteral("rid")).toLongLong() <= 0)
        return;   // no visible row: nothing to change
    if (!dialogs().question(QStringLiteral("Deseja alterar Lançamento ?"), QStringLiteral("Alteração de Lançamentos"))) {
        browse();
        return;
    }
    // The row is read again from the table after the question, so the fields show its stored
    // values. If it can no longer be found, the form goes back to browsing.
    const qint64 rid = grid->currentValue(QStringLiteral("rid")).toLongLong();
    Table t(db(), QStringLiteral("cp_geral"));
    if (rid <= 0 || !t.goTo(rid)) {
        browse();   // no movement to change
        return;
    }
    setAlteracao(true);
    // Keeps the rowid of the row to replace. The grid's current row is not consulted again when
    // the entry is saved.
    changing = rid;
    xdata->setValue(t.date(QStringLiteral("data")));
    xcodigo->setValue(t.num(QStringLiteral("codigo")));
    xtipo->setText(t.text(QStringLiteral("tipo")));
    xnome_cp->setValue(t.text(QStringLiteral("nome_cp")));
    xquant->setValue(t.dec(QStringLiteral("quant")));
    xpreco_un->setValue(t.dec(QStringLiteral("preco_un")));
    xtotal->setValue(t.dec(QStringLiteral("total")));
    entry();
}

void CpGeralForm::anular()
{
    const qint64 rid = grid->currentValue(QStringLiteral("rid")).toLongLong();
    if (rid <= 0)
        return;   // no visible row: nothing to delete
    if (!dialogs().question(QStringLiteral("Deseja anular Lançamento ?"), QStringLiteral("Anulação de Lançamentos")))
        return;
    Table t(db(), QStringLiteral("cp_geral"));
    Transaction tx(db());
    // The steps run in order and stop at the first failure, so the commit is reached only when the
    // row was found and removed.
    if (!t.goTo(rid) || !t.remove() || !tx.commit()) {
        dialogs().info(t.lastError().isEmpty() ? db().lastError() : t.lastError());
        return;
    }
    const int row = grid->currentRow();
    reloadGrid(false);
    // Keeps the cursor near the deleted row. Deleting index 9 of ten rows leaves nine, and min(9,
    // 8) selects the new last row.
    grid->setCurrentRow(qMin(row, grid->rowCount() - 1));
    browse();
}

// The last test of the code before guardar() writes. It reads the chart afresh, so a code dropped
// since the field was left is refused. The first rule that applies gives the message, and
// `message` is not touched when the code is accepted.
bool CpGeralForm::codeAccepted(qint64 codigo, QString *message) const
{
    const Chart chart = Chart::read(const_cast<CpGeralForm *>(this)->db());
    const Code *c = chart.find(codigo);
    if (!c)
        *message = QStringLiteral("O código de Custo/Proveito não existe ou não está preenchido.");
    else if (c->mov == QLatin1String("N"))
        *message = QStringLiteral("O código é de não movimento.");
    else if (codigo == 111)
        *message = QStringLiteral("Este código está reservado para venda de anilhas em Conta Corrente de Sócios.");
    else if (codigo == 121)
        *message = QStringLiteral("Este código está reservado para registo de pagamento de quotas do clube.");
    else if (codigo >= 141 && codigo <= 144)
        *message = QStringLiteral("Não pode efectuar lançamento neste código interno.");
    else
        return true;
    return false;
}

void CpGeralForm::leaveCode()
{
    const qint64 c = xcodigo->value();
    const Chart chart = Chart::read(db());
    const Code *code = chart.find(c);
    // A code that is not in the chart is not reported as an error; the picker opens so that the
    // user can choose one.
    if (!code) {
        showPicker();
        return;
    }
    QString refusal;
    if (code->mov == QLatin1String("N"))
        refusal = QStringLiteral("O código é de não movimento.");
    else if (c == 111)
        refusal = QStringLiteral("Este código está reservado para venda de anilhas em Conta Corrente de Sócios.");
    else if (c == 121)
        refusal = QStringLiteral("Este código está reservado para registo de pagamento de quotas do clube.");
    // A refused code is reset to 0 and the focus goes to the date, not to the code, so the user
    // passes through the code field again.
    if (!refusal.isEmpty()) {
        xcodigo->setValue(0);
        fail(refusal, xdata);
        return;
    }
    // For a new movement the chart supplies the description and type. During a change the row's
    // own texts stay, so merely passing through the field does not overwrite an edited
    // description.
    if (!alteracao) {
        xnome_cp->setValue(code->designacao);
        xtipo->setText(code->tipo);
    }
}

void CpGeralForm::showPicker()
{
    cp_list->setOrder(0);
    cp_list->setCurrentRow(0);
    panel->show();
    panel->raise();
    // Called with no event, just to place the panel over the grid at its current size.
    resizeEvent(nullptr);
    // The picker is opened while the code field is being left, so its focus has to wait until that
    // change of focus is over.
    focusLater(cp_list);
}

void CpGeralForm::hidePicker()
{
    if (panel)
        panel->hide();
}

// Also serves showPicker(), which passes null; the base class is then skipped, as there is no real
// event to hand on. The panel is 380 wide, along the right edge of the grid, and at least 150
// high: a grid of 300 gives 280, one of 160 gives 150.
void CpGeralForm::resizeEvent(QResizeEvent *e)
{
    if (e)
        Form::resizeEvent(e);
    if (panel && grid)
        panel->setGeometry(grid->geometry().right() - 380, grid->geometry().top() + 10, 380,
                           qMax(150, grid->height() - 20));
}

// Takes the code, type and description from the chosen row, during a change as well. Focusing the
// code field hides the picker, and leaving that field then runs leaveCode(), so a picked code that
// takes no movement is still refused.
void CpGeralForm::pick(int row)
{
    xcodigo->setValue(cp_list->value(row, QStringLiteral("codigo")).toLongLong());
    QString tipo = cp_list->value(row, QStringLiteral("tipo")).toString().trimmed();
    xtipo->setText(tipo);
    xnome_cp->setValue(cp_list->value(row, QStringLiteral("designacao")).toString().trimmed());
    cp_list->setOrder(0);
    focusNow(xcodigo);
}

void CpGeralForm::computeTotal()
{
    // A quantity of 2.00 at 3.50 gives 7.00, and -7.00 when the type is "C". The sign lives only
    // in the total; quantity and price are kept positive by the checks.
    Decimal t = Decimal::mul(xquant->value(), xpreco_un->value(), 2);
    if (xtipo->text() == QLatin1String("C"))
        t = -t;
    xtotal->setValue(t);
}

void CpGeralForm::guardar()
{
    if (!checks(guardarB))
        return;
    QString refusal;
    if (!codeAccepted(xcodigo->value(), &refusal)) {
        fail(refusal, xcodigo);
        return;
    }
    Table t(db(), QStringLiteral("cp_geral"));
    Transaction tx(db());
    bool ok = true;
    // A change removes the old row and appends a new one in the same transaction, so the movement
    // gets a new rowid. If the old row cannot be found or removed, the append is skipped and a
    // movement deleted meanwhile is not brought back.
    if (alteracao)
        ok = t.goTo(changing) && t.remove();
    ok = ok && t.append({{QStringLiteral("data"), xdata->value()},
                         {QStringLiteral("codigo"), xcodigo->value()},
                         {QStringLiteral("tipo"), xtipo->text()},
                         {QStringLiteral("nome_cp"), xnome_cp->value()},
                         {QStringLiteral("quant"), QVariant::fromValue(xquant->value())},
                         {QStringLiteral("preco_un"), QVariant::fromValue(xpreco_un->value())},
                         {QStringLiteral("total"), QVariant::fromValue(xtotal->value())}});
    // On failure the entry stays open with its values, and `alteracao` and `changing` are
    // unchanged, so the user can try again or undo.
    if (!ok || !tx.commit()) {
        dialogs().info(t.lastError().isEmpty() ? db().lastError() : t.lastError());
        return;
    }
    setAlteracao(false);
    changing = 0;
    // Remembered only after the commit; an entry that is undone does not change the date proposed
    // next.
    remembered = xdata->value();
    setPub(QStringLiteral("xdata"), remembered);
    reloadGrid(true);
    browse();
}

bool CpGeralForm::eventFilter(QObject *o, QEvent *e)
{
    // Enter on the grid starts a new movement, as Novo does. The key is consumed, so the grid does
    // not act on it as well.
    if (o == grid && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            novo();
            return true;
        }
    }
    return Form::eventFilter(o, e);
}

} // namespace zrm::ledger

ZRM_REGISTER_FORM("cp_geral", zrm::ledger::CpGeralForm)
