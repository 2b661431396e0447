/*
 * Keeps the yearly dues of all members for one year, in a grid where rows are paid one at a time.
 * Leaving the year field drives the form: leaveYear() checks the year, rebuild() brings the table
 * in line with the member register in one transaction, and the grid is then loaded and takes the
 * focus. `saida` holds the current step, and the overrides report it to DuesPaymentForm, which
 * supplies the payment controls. `ano` is the year the rows belong to and changes only after a
 * successful rebuild. A Spec supplies the table, the amount column and the receipt text, so one
 * class serves both dues.
 */
#include "forms/accounts/quotasf.h"

#include "forms/accounts/dues_common.h"
#include "forms/accounts/receipt.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "ui/fields.h"
#include "ui/grid.h"
#include "ui/maintenance.h"
#include "ui/registry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSqlQuery>

namespace zrm {

// `quotasf` names both the form and the table that rebuild() writes. `quotaf` is the column of
// `tconcorr` that gives a member's amount; a member with 0 there gets no row.
YearlyDuesForm::Spec YearlyDuesForm::federation()
{
    return {QStringLiteral("quotasf"), QStringLiteral("Gestão de Quotas de Federação"), QStringLiteral("quotaf"),
            QStringLiteral("Lquotaf"), &receipt::federationText};
}

// The same flow over table `quotass`, with the amount taken from column `seguro`. The function
// pointer gives receiptText() the wording for this kind of dues.
YearlyDuesForm::Spec YearlyDuesForm::insurance()
{
    return {QStringLiteral("quotass"), QStringLiteral("Gestão de Pagamento de Seguro"), QStringLiteral("seguro"),
            QStringLiteral("Lquotas"), &receipt::insuranceText};
}

YearlyDuesForm::YearlyDuesForm(const Spec &spec)
    : DuesPaymentForm({spec.form, spec.form, QStringLiteral("\"socio\", \"nome\", "), QStringLiteral("~~~~~"),
                       spec.receiptTemplate,
                       QStringLiteral("Esta linha foi anulada noutra janela entretanto. Nada foi gravado."),
                       QStringLiteral("Esta linha foi paga noutra janela entretanto. Nada foi gravado.")}),
      spec_(spec)
{
    setCaption(spec.caption);
    setIconPicture(QStringLiteral("situac.ico"));

    xano = numberField(QStringLiteral("xano"), 4, this);
    xano->installEventFilter(this);

    Grid1 = new QueryGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->addColumn({QStringLiteral("socio"), QStringLiteral("Socio"), 60, {}, Qt::AlignRight | Qt::AlignVCenter});
    Grid1->addColumn({QStringLiteral("nome"), QStringLiteral("Nome"), 280, {}});
    Grid1->addColumn({QStringLiteral("valor_t"), QStringLiteral("Valor"), 80, {}, Qt::AlignRight | Qt::AlignVCenter});
    Grid1->addColumn({QStringLiteral("doc_pag"), QStringLiteral("Doc. Pag."), 80, {}, Qt::AlignRight | Qt::AlignVCenter});
    Grid1->addColumn({QStringLiteral("data_t"), QStringLiteral("Data Pag."), 90, {}, Qt::AlignCenter});
    Grid1->setKeyColumns({QStringLiteral("rid")});
    Grid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal bar off, the columns must fit: 60 + 280 + 80 + 80 + 90 = 590 pixels,
    // plus the vertical bar and 6 to spare. A change of a column width has to be made here too.
    Grid1->setMinimumSize(60 + 280 + 80 + 80 + 90 + Grid1->verticalScrollBar()->sizeHint().width() + 6, 300);

    makePaymentControls();

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Ano :"), this));
    top->addWidget(xano);
    top->addStretch(1);

    layOut(top, true);

    setTabOrder(xano, Grid1);
    entryTabOrder();

    setExitControl(sair);
    onEnter(xano, [this] { enterYear(); });
    onLeave(xano, [this] { leaveYear(false); });
    wirePayment();

    xdata = QDate::currentDate();
    // The current year is only proposed. Its rows are prepared when the field is left, so opening
    // the form does not by itself change the table.
    xano->setValue(QDate::currentDate().year());
    lockAll();
    xano->setFocus();
}

YearlyDuesForm::~YearlyDuesForm() = default;

bool YearlyDuesForm::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the year with the keyboard: in the year step nothing else takes
    // the focus, so the keys that leave a field run the rebuild themselves.
    if (watched == xano && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter) {
            // While a failure is pending the key is swallowed without a second rebuild. True is
            // returned in both cases, so Tab or Enter never moves the focus by itself; leaveYear()
            // decides where it goes.
            if (!failurePending())
                leaveYear(true);
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void YearlyDuesForm::enterYear()
{
    saida = Step::Year;
    lockAll();
}

// Runs the whole passage from the year to its rows. `byKey` tells whether the keyboard filter
// called it or the field lost the focus in another way, which decides how the grid gets the focus
// at the end.
void YearlyDuesForm::leaveYear(bool byKey)
{
    xdocpag->setValue(0);
    xdatapag->setValue(QDate());
    xdocpag->setEnabled(false);
    xdatapag->setEnabled(false);
    // Zero, the value leave() puts in the field, returns without a message and without touching
    // the table, so an empty year does not trap the user. Otherwise 1999 is refused and 2000 is
    // the first year accepted.
    const qint64 y = xano->value();
    if (y == 0)
        return;
    // No upper year but the field's four digits: the coming seasons are accepted.
    if (y < 2000) {
        fail(QStringLiteral("Introduza um ano correcto."), xano);
        return;
    }
    QString error;
    if (!rebuild(y, &error)) {
        fail(QStringLiteral("Não foi possível preparar o ano: ") + error, xano);
        return;
    }
    // Set after the rebuild has succeeded, so a refused year or a failed rebuild leaves `ano` as
    // it was.
    ano = y;
    loadGrid();
    Grid1->setCurrentRow(0);
    toRows();
    if (byKey) {
        QuietFocus quiet(this);
        focusNow(Grid1);
    } else {
        // Here the focus is already on its way to another widget, so the move to the grid waits
        // until that has finished. By then the form may be closing or back in the year step, hence
        // the tests.
        later([this] {
            if (!isClosing() && saida == Step::Rows && Grid1->isEnabled())
                focusNow(Grid1);
        });
    }
    rowButtons();
}

// Compares the year's rows with the register and writes the differences. Paid rows are kept,
// whatever the member's state is now; unpaid rows follow the register and are inserted, updated or
// marked as deleted. The writes share one transaction, and on failure the function returns false
// with the database's message in `error`.
bool YearlyDuesForm::rebuild(qint64 year, QString *error)
{
    Db &d = db();
    const QString table = d.ref(spec_.form);
    const QString members = d.ref(QStringLiteral("tconcorr"));
    const QString cats = d.ref(QStringLiteral("categ"));

    // The year's rows not removed, by member: the first one of each.
    struct Existing {
        qint64 rid;
        bool paid;
        QString nome;
        qint64 valor;
    };
    QHash<qint64, Existing> rows;
    QList<qint64> extra;   // a second unpaid row of one member and year
    QSqlQuery q = d.exec(QStringLiteral("SELECT rowid, \"socio\", \"doc_pag\", \"nome\", \"valor\" FROM ") + table
                             + QStringLiteral(" WHERE \"_deleted\" = 0 AND \"ano\" = ? ORDER BY rowid"),
                         {year});
    if (!q.isActive()) {
        *error = d.lastError();
        return false;
    }
    // Rows come in rowid order, so the first one met stands for its member. With unpaid rows 40
    // and 57 for one member, 40 is kept and 57 goes to `extra` for removal.
    while (q.next()) {
        const qint64 socio = q.value(1).toLongLong();
        Existing e{q.value(0).toLongLong(), q.value(2).toLongLong() > 0, q.value(3).toString(), q.value(4).toLongLong()};
        if (!rows.contains(socio))
            rows.insert(socio, e);
        else if (!e.paid)
            extra << e.rid;
    }
    q.finish();

    Transaction tx(d);
    if (!tx.ok()) {
        *error = d.lastError();
        return false;
    }
    bool ok = true;
    // Does nothing while `ok` is false, so callers need not test each statement. Removal sets
    // `_deleted`; the row itself stays in the table.
    auto run = [&](const QString &sql, const QVariantList &binds) {
        if (ok) {
            d.exec(sql, binds, &ok);
        }
    };
    const QString remove = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET \"_deleted\" = 1 WHERE rowid = ?");
    for (qint64 rid : extra)
        run(remove, {rid});

    // A qualifying member: in the register, active, a paying category, a yearly amount.
    QSqlQuery m = d.exec(QStringLiteral("SELECT t.\"numero\", t.\"nome\", t.\"") + spec_.amount
                             + QStringLiteral("\", (t.\"activo\" = 'S' AND t.\"") + spec_.amount
                             + QStringLiteral("\" > 0 AND EXISTS (SELECT 1 FROM ") + cats
                             + QStringLiteral(" c WHERE c.\"_deleted\" = 0 AND c.\"codigo\" = t.\"categ\" AND "
                                              "c.\"paga\" = 'S')) FROM ")
                             + members + QStringLiteral(" t WHERE t.\"_deleted\" = 0 ORDER BY t.\"numero\""),
                         {}, &ok);
    struct Member {
        qint64 numero;
        QString nome;
        qint64 amount;
        bool qualifies;
    };
    // The members are copied out and the query finished before the loop below starts writing, so
    // no read stays open across those writes.
    QList<Member> list;
    while (ok && m.next())
        list << Member{m.value(0).toLongLong(), m.value(1).toString(), m.value(2).toLongLong(), m.value(3).toBool()};
    m.finish();

    // Holds the members found in the register, qualifying or not. The last loop removes unpaid
    // rows of members missing from it, and it must not run after an early break, when members not
    // yet reached would look missing; its test of `ok` prevents that.
    QSet<qint64> seen;
    for (const Member &mb : list) {
        if (!ok)
            break;
        seen.insert(mb.numero);
        auto it = rows.find(mb.numero);
        if (it == rows.end()) {
            if (mb.qualifies)
                run(QStringLiteral("INSERT INTO ") + table
                        + QStringLiteral(" (\"socio\", \"nome\", \"ano\", \"valor\", \"doc_pag\", \"data_pag\") "
                                         "VALUES (?, ?, ?, ?, 0, '')"),
                    {mb.numero, mb.nome, year, mb.amount});
        } else if (it->paid) {
            // A paid row takes only a corrected name. Its amount, document and date record a
            // payment made and stay untouched, even if the yearly amount has changed since.
            if (it->nome != mb.nome)
                run(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET \"nome\" = ? WHERE rowid = ?"),
                    {mb.nome, it->rid});
        } else if (!mb.qualifies) {
            // An unpaid row goes when its member is no longer active, has left the paying
            // categories or has an amount of 0.
            run(remove, {it->rid});
        } else if (it->nome != mb.nome || it->valor != mb.amount) {
            // An unpaid row stands for a fresh one: the member's current name and amount.
            run(QStringLiteral("UPDATE ") + table
                    + QStringLiteral(" SET \"nome\" = ?, \"valor\" = ?, \"doc_pag\" = 0, \"data_pag\" = '' WHERE rowid = ?"),
                {mb.nome, mb.amount, it->rid});
        }
    }
    // Unpaid rows of members no longer in the register.
    for (auto it = rows.cbegin(); ok && it != rows.cend(); ++it)
        if (!it->paid && !seen.contains(it.key()))
            run(remove, {it->rid});
    // The message is read before the rollback, which is a further operation on the same
    // connection.
    if (!ok || !tx.commit()) {
        *error = d.lastError();
        tx.rollback();
        return false;
    }
    return true;
}

QString YearlyDuesForm::rowsPrefix() const
{
    // Uses `ano`, the year that was rebuilt, and not the field, which may already hold another
    // value.
    return keys::str(ano, 4);
}

QString YearlyDuesForm::receiptText()
{
    return spec_.receiptText(ano);
}

// Goes back one step at a time: from the rows to an empty year field, and from the year out of the
// form. With the year set to 0, leaving the field again does not start a rebuild.
void YearlyDuesForm::leave()
{
    if (saida == Step::Year) {
        closeForm();
        return;
    }
    xano->setValue(0);
    focusNow(xano);
    saida = Step::Year;
    lockAll();
}

namespace {
// Registration names a type and passes no arguments, so this class fixes the Spec in a default
// constructor.
class QuotasfForm : public YearlyDuesForm {
public:
    QuotasfForm() : YearlyDuesForm(federation()) {}
};
} // namespace

} // namespace zrm

ZRM_REGISTER_FORM("quotasf", zrm::QuotasfForm)
