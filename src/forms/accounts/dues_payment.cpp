/*
 * Runs the payment part of a dues form: a grid lists the rows, the table `dues` is moved to the
 * grid's current row, and the buttons follow what that row holds. Paying or changing keeps the row
 * in `entryRow` and the operation in `op`, opens the two payment fields and locks the grid. Saving
 * or undoing clears `op` and returns to the grid through toRows(). Grid1 and the payment controls
 * must exist before layOut(), entryTabOrder() and wirePayment() use them.
 */
#include "forms/accounts/dues_payment.h"

#include "forms/accounts/dues_common.h"
#include "forms/accounts/receipt.h"
#include "platform/catalog.h"
#include "platform/db.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/grid.h"
#include "ui/maintenance.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zrm {

DuesPaymentForm::DuesPaymentForm(const Settings &settings)
    : Form(settings.form),
      settings_(settings),
      tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr")),
      dues(db(), settings.table, settings.table),
      categ(db(), QStringLiteral("categ"), QStringLiteral("categ"))
{
}

DuesPaymentForm::~DuesPaymentForm()
{
    // The grid reads through the form's connection: it goes first.
    delete Grid1;
}

void DuesPaymentForm::makePaymentControls()
{
    xdocpag = numberField(QStringLiteral("xdocpag"), 6, this);
    xdatapag = new DateEdit(this);
    xdatapag->setObjectName(QStringLiteral("xdatapag"));

    pagar = dues::button(QStringLiteral("pagar"), QStringLiteral("Pagar"), {}, this);
    ALTERAR = dues::button(QStringLiteral("ALTERAR"), QStringLiteral("Alterar Pag."), {}, this);
    anular = dues::button(QStringLiteral("anular"), QStringLiteral("Anular Pag."), QStringLiteral("wzdelete.bmp"), this);
    Comprovativo = dues::button(QStringLiteral("Comprovativo"), QStringLiteral("Comprovativo"),
                                QStringLiteral("wzprint.bmp"), this);
    guardar = dues::button(QStringLiteral("guardar"), QStringLiteral("Guardar"), QStringLiteral("wzsave.bmp"), this);
    reverter = dues::button(QStringLiteral("reverter"), QStringLiteral("Desfazer"), QStringLiteral("wzundo.bmp"), this);
    sair = dues::button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this);
    // Tab from the payment date reaches "Guardar", whose check runs on entry.
    guardar->setFocusPolicy(Qt::StrongFocus);
}

// The list is built on each call, so buttons put in `extraPay` before layOut() are laid out, and
// later locked, together with the standard ones.
QList<QPushButton *> DuesPaymentForm::rowButtonList() const
{
    QList<QPushButton *> list{pagar};
    list << extraPay << ALTERAR << anular << Comprovativo;
    return list;
}

void DuesPaymentForm::layOut(QLayout *top, bool gridGrows)
{
    auto *side = new QVBoxLayout;
    for (QPushButton *b : rowButtonList())
        side->addWidget(b);
    side->addSpacing(12);
    auto *pay = new QGridLayout;
    pay->addWidget(new QLabel(QStringLiteral("Pagamento :"), this), 0, 0);
    pay->addWidget(xdocpag, 0, 1);
    pay->addWidget(new QLabel(QStringLiteral("Data :"), this), 1, 0);
    pay->addWidget(xdatapag, 1, 1);
    side->addLayout(pay);
    side->addStretch(1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(Grid1, gridGrows ? 1 : 0);
    middle->addSpacing(10);
    middle->addLayout(side);
    // When the grid keeps its own width, this stretch takes the spare space, so the side buttons
    // stay next to the grid.
    if (!gridGrows)
        middle->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(guardar);
    bottom->addWidget(reverter);
    bottom->addWidget(sair);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    v->addLayout(top);
    v->addSpacing(6);
    v->addLayout(middle, gridGrows ? 1 : 0);
    v->addSpacing(6);
    v->addLayout(bottom);
}

// The path is grid, document, date, "Guardar"; arriving on the last one triggers entryComplete().
void DuesPaymentForm::entryTabOrder()
{
    setTabOrder(Grid1, xdocpag);
    setTabOrder(xdocpag, xdatapag);
    setTabOrder(xdatapag, guardar);
}

void DuesPaymentForm::wirePayment()
{
    // The buttons are worked out both on entering the grid and on changing row, since either can
    // leave them out of step with the current row.
    onEnter(Grid1, [this] { rowButtons(); });
    connect(Grid1, &QueryList::currentRowChanged, this, [this] { rowButtons(); });
    onEnter(guardar, [this] { entryComplete(); });

    onClick(pagar, [this] { startPayment(Op::Pay); });
    onClick(ALTERAR, [this] { startChange(); });
    onClick(anular, [this] { cancelPayment(); });
    onClick(Comprovativo, [this] { receipt(); });
    onClick(guardar, [this] {
        if (checks(guardar))
            save();
    });
    onClick(reverter, [this] { undo(); });
    onClick(sair, [this] { leave(); });
}

// The state with no rows to work on: grid, entry fields and row buttons are all off until toRows()
// opens the grid again.
void DuesPaymentForm::lockAll()
{
    op = Op::None;
    Grid1->setEnabled(false);
    closeEntry();
    for (QPushButton *b : rowButtonList())
        b->setEnabled(false);
}

void DuesPaymentForm::loadGrid()
{
    const QString &table = settings_.table;
    // The key expression comes from the catalog tag named like the table, so the grid filters and
    // sorts by the same key the table is indexed on. Rows are those from the prefix up to the
    // prefix plus `keyTail`, both ends included.
    const QString key = catalog::find(table)->tag(table)->key.sql;
    const QString prefix = rowsPrefix();
    Grid1->setSource(db().sql(),
                     QStringLiteral("SELECT rowid AS rid, ") + settings_.gridColumns
                         + dues::sqlAmount(QStringLiteral("valor")) + QStringLiteral(" AS valor_t, \"doc_pag\", ")
                         + dues::sqlDate(QStringLiteral("data_pag")) + QStringLiteral(" AS data_t, ") + key
                         + QStringLiteral(" AS k FROM ") + db().ref(table)
                         + QStringLiteral(" WHERE \"_deleted\" = 0 AND ") + key + QStringLiteral(" >= ? AND ") + key
                         + QStringLiteral(" <= ?"),
                     {prefix, prefix + settings_.keyTail});
    Grid1->setOrderBy(QStringLiteral("k"));
}

// The step and `op` are set before rowButtons() runs, because it returns early unless rows are
// shown and no entry is open.
void DuesPaymentForm::toRows()
{
    setRowsStep();
    op = Op::None;
    Grid1->setEnabled(true);
    closeEntry();
    rowButtons();
}

void DuesPaymentForm::closeEntry()
{
    // Zero and an invalid date are the same pair that marks a row as unpaid, so the fields show no
    // payment while none is being entered.
    xdocpag->setValue(0);
    xdatapag->setValue(QDate());
    xdocpag->setEnabled(false);
    xdatapag->setEnabled(false);
    guardar->setEnabled(false);
    reverter->setEnabled(false);
}

// Moves `dues` to the grid's row, so callers can read its fields straight after. False when the
// grid has no current row or the table can't reach it.
bool DuesPaymentForm::currentRow()
{
    const QVariant rid = Grid1->currentValue(QStringLiteral("rid"));
    return rid.isValid() && dues.goTo(rid.toLongLong());
}

void DuesPaymentForm::rowButtons()
{
    if (!rowsShown() || entryOpen())
        return;
    // With no row, or a `valor` of zero or less, both flags stay false and every row button is
    // off. Otherwise anything not fully unpaid counts as paid: document 15 without a date enables
    // "Alterar Pag." and "Anular Pag.", not "Pagar".
    bool free = false, paid = false;
    if (currentRow() && dues.dec(QStringLiteral("valor")) > Decimal(0)) {
        free = dues::unpaid(dues.num(QStringLiteral("doc_pag")), dues.date(QStringLiteral("data_pag")));
        paid = !free;
    }
    pagar->setEnabled(free);
    for (QPushButton *b : extraPay)
        b->setEnabled(free);
    Comprovativo->setEnabled(paid);
    ALTERAR->setEnabled(paid);
    anular->setEnabled(paid);
}

void DuesPaymentForm::backToGrid()
{
    if (isClosing())
        return;
    // The grid takes the focus first, as rowButtons() may disable the button that was just
    // pressed.
    if (rowsShown() && Grid1->isEnabled())
        focusNow(Grid1);
    rowButtons();
}

void DuesPaymentForm::startPayment(Op which)
{
    // The row is looked up after the answer, so `dues` stands on it when its recno is kept below.
    if (!dialogs().question(QStringLiteral("Deseja efectuar pagamento ?"), QStringLiteral("Pagamentos")) || !currentRow()) {
        backToGrid();
        return;
    }
    entryRow = dues.recno();
    op = which;
    // Proposes the next free number and the date in `xdata`, which save() updates after an
    // ordinary payment or a change. The number is not reserved, and the user can edit it.
    openEntry(dues::nextDoc(db(), settings_.table), xdata);
}

void DuesPaymentForm::startChange()
{
    if (!dialogs().question(QStringLiteral("Deseja alterar Pagamento ?"), QStringLiteral("Alteração de Pagamentos"))
        || !currentRow()) {
        backToGrid();
        return;
    }
    entryRow = dues.recno();
    op = Op::Change;
    // A change starts from the values already on the row, not from a new number.
    openEntry(dues.num(QStringLiteral("doc_pag")), dues.date(QStringLiteral("data_pag")));
}

// Callers set `op` and `entryRow` first. The fields are enabled before the focus moves, since a
// disabled control can't take it, and the grid is locked only after the focus has left it.
void DuesPaymentForm::openEntry(qint64 doc, const QDate &date)
{
    entryOpening();
    xdocpag->setEnabled(true);
    xdatapag->setEnabled(true);
    guardar->setEnabled(true);
    reverter->setEnabled(true);
    xdocpag->setValue(doc);
    xdatapag->setValue(date);
    focusNow(xdocpag);
    xdocpag->selectAll();
    Grid1->setEnabled(false);
    for (QPushButton *b : rowButtonList())
        b->setEnabled(false);
}

void DuesPaymentForm::cancelPayment()
{
    if (!dialogs().question(QStringLiteral("Deseja anular Pagamento ?"), QStringLiteral("Anulação de pagamentos"))) {
        backToGrid();
        return;
    }
    // The grid first: the button the user pressed is disabled once the row is unpaid.
    if (Grid1->isEnabled())
        focusNow(Grid1);
    if (currentRow()) {
        Transaction tx(db());
        // Both halves are cleared in one write, so the row counts as unpaid again and "Pagar"
        // becomes available.
        if (!dues.replace({{QStringLiteral("doc_pag"), 0}, {QStringLiteral("data_pag"), QDate()}}) || !tx.commit()) {
            // The reason is read before the rollback, which could replace it. The table's own
            // error comes first, then the connection's, which covers a failed commit.
            const QString why = dues.lastError().isEmpty() ? db().lastError() : dues.lastError();
            tx.rollback();
            dialogs().info(QStringLiteral("Não foi possível anular o pagamento: ") + why);
        }
    }
    Grid1->refresh();
    backToGrid();
}

// Called on entering "Guardar". With no entry open there is nothing to check and it passes;
// otherwise a zero document or an invalid date sends the user back to the document field.
bool DuesPaymentForm::entryComplete()
{
    if (!entryOpen())
        return true;
    if (xdocpag->value() == 0 || !xdatapag->value().isValid()) {
        fail(QStringLiteral("Tem de preencher o numero de documento e data de pagamento."), xdocpag);
        return false;
    }
    return true;
}

// Goes back to the row kept when the entry was opened, because `dues` may have been moved since
// then.
bool DuesPaymentForm::writePayment(qint64 doc, const QDate &date)
{
    return dues.goTo(entryRow) && dues.replace({{QStringLiteral("doc_pag"), doc}, {QStringLiteral("data_pag"), date}});
}

void DuesPaymentForm::save()
{
    if (!entryOpen())
        return;
    // Both values are taken now because closeEntry(), reached through toRows(), empties the
    // fields.
    const qint64 doc = xdocpag->value();
    const QDate date = xdatapag->value();
    // Another copy of the form may have removed or paid the row meanwhile.
    if (op != Op::PayYear) {
        QString stale;
        if (!dues.goTo(entryRow))
            stale = settings_.removedMessage;
        else if (op == Op::Pay && !dues::unpaid(dues.num(QStringLiteral("doc_pag")), dues.date(QStringLiteral("data_pag"))))
            stale = settings_.paidMessage;
        if (!stale.isEmpty()) {
            // The entry is closed first so that the grid is enabled again and can take the focus
            // when the message points to it. Nothing has been written at this stage.
            undo();
            Grid1->refresh();
            rowButtons();
            fail(stale, Grid1);
            return;
        }
    }
    {
        // The block ends the transaction before the grid is read again. On failure `op` and the
        // fields are left as they are, so the user can try again or undo.
        Transaction tx(db());
        const bool ok = tx.ok() && writePayment(doc, date);
        if (!ok || !tx.commit()) {
            const QString why = dues.lastError().isEmpty() ? db().lastError() : dues.lastError();
            tx.rollback();
            fail(QStringLiteral("Não foi possível gravar o pagamento: ") + why, xdocpag);
            return;
        }
    }
    // Paying the whole year keeps the date proposed.
    if (op != Op::PayYear)
        xdata = date;
    // Clearing `op` first lets rowButtons() work when the grid is entered. The grid is enabled
    // before it gets the focus, and the focus leaves the fields before toRows() disables them.
    op = Op::None;
    Grid1->setEnabled(true);
    focusNow(Grid1);
    Grid1->refresh();
    setRowsStep();
    focusNow(Grid1);
    toRows();
}

// Writes nothing to the table; the row keeps what it had before the entry was opened.
void DuesPaymentForm::undo()
{
    op = Op::None;
    setRowsStep();
    Grid1->setEnabled(true);
    focusNow(Grid1);
    toRows();
}

// Prints one receipt for the whole document, not just the current row: every row under the same
// prefix with that number becomes a line. If the rows hold documents 12, 12 and 13 and the current
// one has 12, two lines are printed.
void DuesPaymentForm::receipt()
{
    if (!currentRow())
        return;
    // The grid's place is kept here and restored after printing. The request's own fields are also
    // read before the loop, which moves `dues` away from the current row.
    const QVariantList key = Grid1->currentKey();
    receipt::Request r;
    r.templateName = settings_.receiptTemplate;
    r.socio = dues.num(QStringLiteral("socio"));
    r.docPag = dues.num(QStringLiteral("doc_pag"));
    r.dataPag = dues.date(QStringLiteral("data_pag"));
    const QString prefix = rowsPrefix();
    // Keys are in order, so the loop can stop at the first one outside the prefix.
    for (dues.seekPrefix(prefix); !dues.eof() && dues.key().startsWith(prefix); dues.next())
        if (dues.num(QStringLiteral("doc_pag")) == r.docPag)
            r.rows << receipt::duesRow(dues, receiptText());
    QString error;
    if (!receipt::print(db(), r, &error))
        dialogs().info(error);
    Grid1->setCurrentKey(key);
    backToGrid();
}

} // namespace zrm
