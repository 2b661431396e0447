/*
 * Records payments of a member's movements, prints their receipts and annuls them, keeping `vpago`
 * in cp_socio in step with the lines of cp_pag. Control runs as a chain of focus and click
 * handlers: the member look-up leads to the grid of payments, pagar() copies the unpaid movements
 * to `bkpag`, pickMovement() opens the payment fields, and save() writes after guardarChecks() has
 * passed. Which widgets are enabled is the form's state: noMember(), linesShown(), enterPagar()
 * and setPaymentEnabled() switch it, and sairClicked() even reads it to decide what to do. The
 * hidden `xdoc_s` carries the picked movement's number from pickMovement() to the checks and the
 * save.
 */
#include "forms/accounts/cp_pag.h"

#include "forms/accounts/account_common.h"
#include "forms/accounts/receipt.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/scratch.h"
#include "platform/table.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/grid.h"
#include "ui/list.h"
#include "ui/picker.h"
#include "ui/registry.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zrm {

namespace {
const QString kOtherMember = QStringLiteral("O numero de documento indicado já foi lançado noutro sócio.");

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::ClickFocus);    // reached only by clicking
    b->setFixedWidth(100);
    return b;
}

// Zero at two decimals, used both to reset the amount fields and as the bound an amount to pay
// must exceed.
Decimal zero2() { return Decimal(0, 2); }

const QString kIncoherent =
    QStringLiteral("Existe incoerência de dados. Execute a opção 'Utilitário> Reconstrução de Acumulados'.");

// A movement numbers are given again once the highest one is removed, so a
// number alone may now name another member's movement: the member must match too.
bool seekMovement(Table &mov, qint64 doc, qint64 socio)
{
    // Walks the records that share the number until the member matches, and leaves `mov` on that
    // record, which callers then read or replace. With number 120 held by members 7 and 31, a
    // search for member 31 steps over the first. The key is the number alone, so `mov` has to be
    // open on tag cp_socdoc.
    for (bool ok = mov.seek(keys::str(doc, 14)); ok && !mov.eof() && mov.num(QStringLiteral("doc")) == doc; ok = mov.next())
        if (mov.num(QStringLiteral("socio")) == socio)
            return true;
    // Reached when the number is not found or belongs to other members only; `mov` is then not on
    // a usable record.
    return false;
}
} // namespace

// Shared by all copies of the form: the constructor raises it and the destructor lowers it,
// including for a copy that refused to open.
int CpPagForm::openCopies_ = 0;

CpPagForm::CpPagForm() : Form(QStringLiteral("cp_pag"))
{
    // One copy at a time: the list of open movements (`bkpag`) is the form's
    // own while it is open. A second copy says so and closes, touching nothing.
    second_ = openCopies_++ > 0;
    setCaption(QStringLiteral("Pagamentos de Sócios"));
    setIconPicture(QStringLiteral("situac.ico"));   // the member-account picture that ships
    setMinimumSize(800, 500);
    resize(800, 500);
    using accounts::label;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    const accounts::MemberRow member = accounts::memberRow(this, db());
    xsocio = member.xsocio;
    socioPicker = member.picker;
    nomesocio = member.nomesocio;
    connect(socioPicker, &Picker::picked, this, [this](int row) {
        nomesocio->setText(socioPicker->list()->value(row, QStringLiteral("nome")).toString().trimmed());
    });

    Grid1 = new QueryGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setGeometry(12, 46, 776, 250);
    Grid1->addColumn({QStringLiteral("vdata_s"), QStringLiteral("Data"), 90, {}});
    Grid1->addColumn({QStringLiteral("codigo_s"), QStringLiteral("Cód"), 45, {}, right});
    Grid1->addColumn({QStringLiteral("desc_s"), QStringLiteral("Descrição"), 260, {}});
    Grid1->addColumn({QStringLiteral("vtotal_s"), QStringLiteral("Total Doc."), 95, {}, right});
    Grid1->addColumn({QStringLiteral("doc_pag"), QStringLiteral("Doc. Pag."), 80, {}, right});
    Grid1->addColumn({QStringLiteral("vdata_pag"), QStringLiteral("Data Pag."), 90, {}});
    Grid1->addColumn({QStringLiteral("vvalor"), QStringLiteral("Valor Pago"), 95, {}, right});
    // comprovativo() uses this key to find the same row again after a reload, so loadGrid() has to
    // keep selecting these three columns.
    Grid1->setKeyColumns({QStringLiteral("rid"), QStringLiteral("data_pag"), QStringLiteral("doc_s")});
    Grid1->setFocusPolicy(Qt::ClickFocus);
    xsocio->installEventFilter(this);

    const int y0 = 308;
    label(QStringLiteral("Movimento :"), this, 12, y0);
    xdata_s = new DateEdit(this);
    xdata_s->setObjectName(QStringLiteral("xdata_s"));
    xdata_s->setGeometry(110, y0, 100, 24);
    xcodigo_s = new NumberEdit(3, this);
    xcodigo_s->setObjectName(QStringLiteral("xcodigo_s"));
    xcodigo_s->setGeometry(216, y0, 45, 24);
    xdesc_s = new MaskedEdit(QString(20, QLatin1Char('X')), {}, this);
    xdesc_s->setObjectName(QStringLiteral("xdesc_s"));
    xdesc_s->setGeometry(266, y0, 220, 24);
    label(QStringLiteral("Total :"), this, 500, y0);
    xtotal_s = new AmountEdit(QStringLiteral("999999.99"), QStringLiteral("999999.99"), this);
    xtotal_s->setObjectName(QStringLiteral("xtotal_s"));
    xtotal_s->setAllowNegative(true);
    xtotal_s->setGeometry(550, y0, 100, 24);
    // Display only: pickMovement() fills these from the chosen movement, and setPaymentEnabled()
    // leaves them out so that they stay disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{xdata_s, xcodigo_s, xdesc_s, xtotal_s}) {
        w->setEnabled(false);
        w->setFocusPolicy(Qt::NoFocus);
    }
    // Holds the picked movement's number out of sight; guardarChecks() and save() look the
    // movement up by it together with the member. It is 0 while no movement is picked.
    xdoc_s = new NumberEdit(12, this);
    xdoc_s->setObjectName(QStringLiteral("xdoc_s"));
    xdoc_s->hide();
    xdoc_s->setFocusPolicy(Qt::NoFocus);

    label(QStringLiteral("Doc. Pag. :"), this, 12, y0 + 34);
    xdoc_pag = new NumberEdit(6, this);
    xdoc_pag->setObjectName(QStringLiteral("xdoc_pag"));
    xdoc_pag->setFormat(QStringLiteral("K"));
    xdoc_pag->setGeometry(110, y0 + 34, 80, 24);
    label(QStringLiteral("Data Pag. :"), this, 210, y0 + 34);
    xdata_pag = new DateEdit(this);
    xdata_pag->setObjectName(QStringLiteral("xdata_pag"));
    xdata_pag->setFormat(QStringLiteral("K"));
    xdata_pag->setGeometry(290, y0 + 34, 100, 24);
    label(QStringLiteral("Observações :"), this, 12, y0 + 64);
    xdescricao = new MaskedEdit(QString(30, QLatin1Char('X')), {}, this);
    xdescricao->setObjectName(QStringLiteral("xdescricao"));
    xdescricao->setGeometry(110, y0 + 64, 300, 24);
    label(QStringLiteral("Valor :"), this, 12, y0 + 94);
    xvalor = accounts::amountField(QStringLiteral("xvalor"), this);
    xvalor->setGeometry(110, y0 + 94, 100, 24);
    QWidget *chain[] = {xsocio, xdoc_pag, xdata_pag, xdescricao, xvalor};
    for (size_t i = 0; i + 1 < std::size(chain); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    const int yb = y0 + 140;
    pagar_ = button(QStringLiteral("pagar"), QStringLiteral("Pagar"), this);
    guardar = button(QStringLiteral("guardar"), QStringLiteral("Guardar"), this);
    reverter = button(QStringLiteral("reverter"), QStringLiteral("Desfazer"), this);
    anular = button(QStringLiteral("anular"), QStringLiteral("Anular Pag."), this);
    Comprovativo = button(QStringLiteral("Comprovativo"), QStringLiteral("Comprovativo"), this);
    sair = button(QStringLiteral("sair"), QStringLiteral("Sair"), this);
    int x = 12;
    // Six buttons 100 wide at a step of 110 leave gaps of 10: they start at 12, 122 and so on up
    // to 562, so the last ends at 662, inside the minimum width of 800.
    for (QPushButton *b : {pagar_, guardar, reverter, anular, Comprovativo, sair}) {
        b->move(x, yb);
        x += 110;
    }
    setExitControl(sair);

    // The open-movements picker: its header buttons only label the columns.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("doc_panel"));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);
    auto *title = new QPushButton(QStringLiteral("Visualização de documentos não pagos"), panel);
    title->setObjectName(QStringLiteral("doc_titulo"));
    title->setFocusPolicy(Qt::NoFocus);
    v->addWidget(title);
    auto *h = new QHBoxLayout;
    h->setSpacing(0);
    const QList<std::pair<QString, QString>> heads{{"doc_data", "Data"}, {"doc_codigo", "Cod."}, {"doc_nome", "Descrição"},
                                                   {"doc_total", "Total"}, {"doc_vpago", "Valor Pago"}};
    for (const auto &[n, c] : heads) {
        auto *b = new QPushButton(c, panel);
        b->setObjectName(n);
        b->setFocusPolicy(Qt::NoFocus);
        // These widths repeat those of the `doc_list` columns below (90, 45, 300, 90, 90); change
        // both together or the captions no longer stand over their columns.
        b->setFixedWidth(n == QLatin1String("doc_nome") ? 300 : n == QLatin1String("doc_codigo") ? 45 : 90);
        h->addWidget(b);
    }
    h->addStretch(1);
    v->addLayout(h);
    doc_list = new QueryList(panel);
    doc_list->setObjectName(QStringLiteral("doc_list"));
    doc_list->addColumn({QStringLiteral("vdata"), QStringLiteral("Data"), 90, {}});
    doc_list->addColumn({QStringLiteral("codigo"), QStringLiteral("Cod."), 45, {}, right});
    doc_list->addColumn({QStringLiteral("nome_cp"), QStringLiteral("Descrição"), 300, {}});
    doc_list->addColumn({QStringLiteral("vtotal"), QStringLiteral("Total"), 90, {}, right});
    doc_list->addColumn({QStringLiteral("vvpago"), QStringLiteral("Valor Pago"), 90, {}, right});
    doc_list->setKeyColumns({QStringLiteral("doc")});
    v->addWidget(doc_list, 1);
    // The panel lies over the grid and the first row of fields, so it stays hidden until pagar()
    // has something to list.
    panel->setGeometry(60, 90, 640, 260);
    panel->hide();
    docPanel = panel;
    connect(doc_list, &QueryList::rowDoubleClicked, this, [this](int row) { pickMovement(row); });

    // Both pickers hide whenever another field or button of the form receives the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || !isAncestorOf(now))
            return;
        if (!docPanel->isAncestorOf(now))
            docPanel->hide();
        // The picker's own button is exempt, because the focus it receives when clicked would
        // otherwise hide the panel that the click is meant to show.
        if (!socioPicker->panel()->isAncestorOf(now) && now != socioPicker->button())
            socioPicker->hide();
    });

    // Entering the member field drops the form back to its starting state, so a new look-up never
    // inherits a half-entered payment.
    onEnter(xsocio, [this] { noMember(); });
    onLeave(xsocio, [this] { leaveMember(); });
    onEnter(pagar_, [this] { enterPagar(); });
    onClick(pagar_, [this] { pagar(); });
    onEnter(xdoc_pag, [this] {
        if (!xdoc_pag->hasFocus())
            return;     // the form handed the focus elsewhere meanwhile
        if (!memberKnown_) {
            socioPicker->open();
            return;
        }
        // The member is locked while a payment is being entered: the checks and the save read
        // `xsocio` again, and it must still be the member whose movement was picked.
        xsocio->setEnabled(false);
        socioPicker->button()->setEnabled(false);
    });
    onLeave(xdoc_pag, [this] { leaveDoc(); });
    onEnter(xdata_pag, [this] { enterDataPag(); });
    // The checks run when the button receives the focus and again on the click; only the result of
    // the click leads to save().
    onEnter(guardar, [this] { guardarChecks(); });
    onClick(guardar, [this] {
        if (guardarChecks())
            save();
    });
    onClick(reverter, [this] { desfazer(); });
    onClick(anular, [this] { anularPag(); });
    onClick(Comprovativo, [this] { comprovativo(); });
    onClick(sair, [this] { sairClicked(); });
}

CpPagForm::~CpPagForm() { --openCopies_; }

bool CpPagForm::eventFilter(QObject *o, QEvent *e)
{
    // The member field is left with Tab or Enter even when no other field is
    // enabled yet: the look-up runs and decides where the focus goes.
    if (o == xsocio && accounts::isMemberLeaveKey(e)) {
        // While a failure is pending the look-up is not run, but the key is still swallowed.
        if (!failurePending()) {
            leaveMember();
            // The focus is still here only if the look-up did not hand it on, as with an unknown
            // member. Moving to `xdoc_pag` then runs its enter handler, which opens the member
            // picker. A known member has already sent the focus to the grid or to `pagar_`.
            if (xsocio->hasFocus() && xdoc_pag->isEnabled())
                focusNow(xdoc_pag);
        }
        // The key counts as handled, so the normal Tab or Enter processing does not move the focus
        // a second time.
        return true;
    }
    return Form::eventFilter(o, e);
}

qint64 CpPagForm::docOwner(Db &db, qint64 doc)
{
    // The sort repeats the tag's order, with rowid settling ties, so the same line is chosen every
    // time. Callers read 0 as a number nobody has used yet, and their own member as leave to add
    // another line under it.
    return db.scalar(QStringLiteral("SELECT \"socio\" FROM %1 WHERE \"_deleted\" = 0 AND \"doc_pag\" = ? "
                                    "ORDER BY \"socio\", \"data_s\", rowid LIMIT 1")
                         .arg(db.ref(QStringLiteral("cp_pag"))),
                     {doc})
        .toLongLong();
}

void CpPagForm::opened()
{
    // Set before anything else because clearFields() proposes this date as the payment date.
    xdata = QDate::currentDate();
    if (second_) {
        later([this] {
            dialogs().info(QStringLiteral("Os Pagamentos de Sócios já estão abertos noutra janela."));
            closeForm();
        });
        // Leaving here keeps the second copy from emptying `bkpag`, which the first copy may be
        // showing in its list.
        return;
    }
    QString error;
    db().use(QStringLiteral("bkpag"));
    // A failure to empty the list is reported but does not stop the form from opening; pagar()
    // empties it again before each use.
    if (!scratch::limpa_bk(db(), QStringLiteral("bkpag"), &error))
        dialogs().info(error);
    hidePickers(this);
    docPanel->hide();
    clearFields();
    focusNow(xsocio);
    noMember();
}

void CpPagForm::clearFields()
{
    // Forgets the picked movement as well, since `xdoc_s` goes back to 0. The member number and
    // name are not touched, so the form can return to that member's lines.
    xdata_s->setValue(QDate());
    xcodigo_s->setValue(0);
    xdesc_s->setValue(QString());
    xtotal_s->setValue(zero2());
    xdoc_s->setValue(0);
    xdoc_pag->setValue(0);
    xdata_pag->setValue(xdata);
    xdescricao->setValue(QString());
    xvalor->setValue(zero2());
}

void CpPagForm::setPaymentEnabled(bool on)
{
    // Saving and undoing go with the fields: both buttons can be used only while a payment is open
    // for entry.
    for (QWidget *w : std::initializer_list<QWidget *>{xdoc_pag, xdata_pag, xdescricao, xvalor, guardar, reverter})
        w->setEnabled(on);
}

void CpPagForm::handTo(QWidget *w)
{
    QuietFocus q(this);
    // Qt ignores setFocus() on a disabled widget, so enabling has to come first. Callers that need
    // the target's enter step call it themselves, as leaveMember() does with enterPagar() and
    // sairClicked() with noMember().
    w->setEnabled(true);
    w->setFocus(Qt::OtherFocusReason);
}

void CpPagForm::noMember()
{
    // State with no member settled: only the member field, its picker and the exit button can be
    // used. The rows of the grid are disabled here, not removed; sairClicked() is what empties
    // them.
    memberKnown_ = false;
    xsocio->setEnabled(true);
    socioPicker->button()->setEnabled(true);
    sair->setEnabled(true);
    Grid1->setEnabled(false);
    setPaymentEnabled(false);
    for (QPushButton *b : {pagar_, anular, Comprovativo})
        b->setEnabled(false);
    clearFields();
}

void CpPagForm::loadGrid(bool toLast)
{
    // The member's rows through the tag's index, not a scan of every payment.
    const Table::KeyRange member =
        Table::prefixRange(QStringLiteral("cp_pag"), QStringLiteral("cp_pag"), keys::str(xsocio->value(), 5));
    // Dates and amounts are selected twice: formatted under the v names for display, and raw for
    // sorting, for the row key and for the receipt's date. `rid` is the rowid by which anularPag()
    // and comprovativo() reach the stored line.
    Grid1->setSource(db().sql(),
                     QStringLiteral("SELECT rowid AS rid, %1, \"codigo_s\", \"desc_s\", %2, \"doc_pag\", %3, %4, "
                                    "\"data_s\", \"data_pag\", \"valor\", \"doc_s\", \"descricao\" FROM %5 "
                                    "WHERE \"_deleted\" = 0 AND %6")
                         .arg(accounts::dateSql(QStringLiteral("data_s"), QStringLiteral("vdata_s")),
                              accounts::moneySql(QStringLiteral("total_s"), QStringLiteral("vtotal_s")),
                              accounts::dateSql(QStringLiteral("data_pag"), QStringLiteral("vdata_pag")),
                              accounts::moneySql(QStringLiteral("valor"), QStringLiteral("vvalor")),
                              db().ref(QStringLiteral("cp_pag")), member.where),
                     member.binds);
    // The tag's order (member, movement date); equal keys in the order written.
    Grid1->setOrderBy(QStringLiteral("\"data_s\", rid"));
    // On an empty grid the last row works out as 0 - 1 = -1, the same as asking for no current
    // row.
    Grid1->setCurrentRow(toLast ? Grid1->rowCount() - 1 : -1);
}

void CpPagForm::leaveMember()
{
    // Has three outcomes: an unknown member only opens the way to `xdoc_pag`, a member with
    // payments gets the grid, and a member without any goes straight on to `pagar_`.
    bool found = false;
    const QString name = accounts::memberName(db(), xsocio->value(), &found);
    memberKnown_ = found;
    if (!found) {
        nomesocio->clear();
        xdoc_pag->setEnabled(true);     // reaching it opens the member picker
        return;
    }
    nomesocio->setText(name);
    loadGrid(true);
    if (Grid1->rowCount() > 0) {
        linesShown(true);
        return;
    }
    Grid1->setEnabled(false);
    handTo(pagar_);
    enterPagar();
}

void CpPagForm::linesShown(bool fromMember)
{
    // The focus moves to the grid before the other controls are disabled, because Qt passes the
    // focus on by itself when the widget holding it is disabled.
    handTo(Grid1);
    xsocio->setEnabled(false);
    // Right after the look-up the picker button stays usable, so another member can still be
    // chosen; on return from a payment, receipt or annulment it is locked.
    if (!fromMember)
        socioPicker->button()->setEnabled(false);
    setPaymentEnabled(false);
    for (QPushButton *b : {pagar_, anular, Comprovativo, sair})
        b->setEnabled(true);
    docPanel->hide();
}

// Runs when `pagar_` receives the focus and also directly from leaveMember(). It freezes the
// member and the grid before a movement is chosen.
void CpPagForm::enterPagar()
{
    Grid1->setEnabled(false);
    xsocio->setEnabled(false);
    socioPicker->button()->setEnabled(false);
    pagar_->setEnabled(true);
}

void CpPagForm::pagar()
{
    Table bkpag(db(), QStringLiteral("bkpag"), QStringLiteral("bkpag"));
    Table mov(db(), QStringLiteral("cp_socio"), QStringLiteral("cp_socio"));
    if (!bkpag.isOpen() || !mov.isOpen()) {
        // If `bkpag` did open, the failure must be that of cp_socio, so its message is the one
        // shown.
        dialogs().info(bkpag.isOpen() ? mov.lastError() : bkpag.lastError());
        return;
    }
    const qint64 socio = xsocio->value();
    {
        // Emptying and refilling share one transaction, so the list changes as a whole.
        Transaction tx(db());
        scratch::limpa_bk(db(), QStringLiteral("bkpag"));
        // Positions on the member's first movement in tag order and walks on until another
        // member's record or the end of the table.
        for (bool ok = mov.seekPrefix(keys::str(socio, 5)); ok && !mov.eof(); mov.next()) {
            if (mov.num(QStringLiteral("socio")) != socio)
                break;
            // Only movements with something left to pay are copied: a total of 50.00 with 20.00
            // paid is listed, one with 50.00 paid is not.
            if (!(mov.dec(QStringLiteral("vpago")) < mov.dec(QStringLiteral("total"))))
                continue;
            Table::Values row;
            for (const char *c : {"socio", "data", "codigo", "tipo", "nome_cp", "quant", "preco_un", "total", "doc", "vpago"})
                row << std::pair{QString::fromLatin1(c), mov.value(QLatin1String(c))};
            bkpag.append(row);
        }
        tx.commit();
    }
    // Covers both a member with no movements and one whose movements are all paid; the panel is
    // then never shown.
    if (bkpag.count() == 0) {
        fail(QStringLiteral("Este sócio não tem movimentos para pagamento."), pagar_);
        return;
    }
    doc_list->setSource(db().sql(),
                        QStringLiteral("SELECT %1, \"codigo\", \"nome_cp\", %2, %3, \"doc\", \"total\", \"vpago\", \"data\" "
                                       "FROM %4 WHERE \"_deleted\" = 0")
                            .arg(accounts::dateSql(QStringLiteral("data"), QStringLiteral("vdata")),
                                 accounts::moneySql(QStringLiteral("total"), QStringLiteral("vtotal")),
                                 accounts::moneySql(QStringLiteral("vpago"), QStringLiteral("vvpago")),
                                 db().ref(QStringLiteral("bkpag"))));
    doc_list->setOrderBy(QStringLiteral("\"socio\", \"data\", \"codigo\", rowid"));
    doc_list->setCurrentRow(0);
    // The panel has to be visible before its list can hold the focus. As the list lies inside the
    // panel, the focus handler in the constructor leaves it open.
    docPanel->show();
    docPanel->raise();
    focusNow(doc_list);
}

void CpPagForm::pickMovement(int row)
{
    Table bkpag(db(), QStringLiteral("bkpag"));
    const qint64 doc = doc_list->value(row, QStringLiteral("doc")).toLongLong();
    // Without a matching copy nothing changes and the list stays open.
    if (!bkpag.locate(QStringLiteral("\"doc\" = ?"), {doc}))
        return;
    xdata_s->setValue(bkpag.date(QStringLiteral("data")));
    xcodigo_s->setValue(bkpag.num(QStringLiteral("codigo")));
    xdesc_s->setValue(bkpag.text(QStringLiteral("nome_cp")).left(20));
    xtotal_s->setValue(bkpag.dec(QStringLiteral("total")));
    xdoc_s->setValue(doc);
    // Proposes the whole balance: a total of 50.00 with 20.00 paid gives 30.00. It may be lowered
    // for a part payment, while guardarChecks() refuses more.
    xvalor->setValue((bkpag.dec(QStringLiteral("total")) - bkpag.dec(QStringLiteral("vpago"))).rescaled(2));
    // A number is only proposed. Typing one this member already used adds the payment to that
    // document, and leaveDoc() then brings its date and remarks.
    xdoc_pag->setValue(receipt::nextDocNumber(db(), QStringLiteral("cp_pag")));
    xdata_pag->setValue(xdata);
    xdescricao->setValue(QString());
    docPanel->hide();
    // The payment fields must be enabled before focusNow() below, since a disabled `xdoc_pag`
    // cannot take the focus. The other actions are locked until the payment is saved or undone.
    setPaymentEnabled(true);
    for (QPushButton *b : {pagar_, anular, Comprovativo})
        b->setEnabled(false);
    Grid1->setEnabled(false);
    xsocio->setEnabled(false);
    socioPicker->button()->setEnabled(false);
    focusNow(xdoc_pag);
}

// Lines under one payment document share its date and remarks, so a number already used by this
// member brings both over. A new number, or another member's, puts back the defaults; the latter
// is refused later by enterDataPag() or guardarChecks().
void CpPagForm::leaveDoc()
{
    const qint64 doc = xdoc_pag->value();
    Table lines(db(), QStringLiteral("cp_pag"), QStringLiteral("cp_pag"));
    // The first line bearing the number, in tag order.
    const bool found = doc > 0 && lines.locate(QStringLiteral("\"doc_pag\" = ?"), {doc});
    if (found && lines.num(QStringLiteral("socio")) == xsocio->value()) {
        xdata_pag->setValue(lines.date(QStringLiteral("data_pag")));
        xdescricao->setValue(lines.text(QStringLiteral("descricao")));
    } else {
        xdata_pag->setValue(xdata);
        xdescricao->setValue(QString());
    }
}

void CpPagForm::enterDataPag()
{
    const qint64 doc = xdoc_pag->value();
    if (doc == 0) {
        xdoc_pag->setValue(0);
        fail(QStringLiteral("O numero de documento deverá ser maior que 0."), xdoc_pag);
        return;
    }
    const qint64 owner = docOwner(db(), doc);
    // A number may be repeated within one member but not across members. A clash is replaced by a
    // fresh proposal before the message is given.
    if (owner != 0 && owner != xsocio->value()) {
        xdoc_pag->setValue(receipt::nextDocNumber(db(), QStringLiteral("cp_pag")));
        fail(kOtherMember, xdoc_pag);
    }
}

// Stops at the first failed check and names the field concerned. On success nothing has been
// written; save() reads the movement afresh.
bool CpPagForm::guardarChecks()
{
    const qint64 doc = xdoc_pag->value();
    if (doc <= 0) {
        fail(QStringLiteral("Tem de preencher o documento de pagamento."), xdoc_pag);
        return false;
    }
    if (xdata_pag->value().isNull()) {
        xdata_pag->setValue(xdata);
        fail(QStringLiteral("Tem de introduzir uma data de pagamento."), xdata_pag);
        return false;
    }
    if (xvalor->value() <= zero2()) {
        xvalor->setValue(zero2());
        fail(QStringLiteral("Tem de preencher o valor a pagar."), xvalor);
        return false;
    }
    // Repeats the test of enterDataPag(), because the save button can be clicked without ever
    // passing through the date field.
    const qint64 owner = docOwner(db(), doc);
    if (owner != 0 && owner != xsocio->value()) {
        xdoc_pag->setValue(receipt::nextDocNumber(db(), QStringLiteral("cp_pag")));
        fail(kOtherMember, xdoc_pag);
        return false;
    }
    Table mov(db(), QStringLiteral("cp_socio"), QStringLiteral("cp_socdoc"));
    if (!seekMovement(mov, xdoc_s->value(), xsocio->value())) {
        fail(kIncoherent, xvalor);
        return false;
    }
    const Decimal saldo = (mov.dec(QStringLiteral("total")) - mov.dec(QStringLiteral("vpago"))).rescaled(2);
    // An excess is cut to the balance but not saved: with 30.00 open, typing 35.00 leaves 30.00 in
    // the field, and the user has to confirm again.
    if (xvalor->value() > saldo) {
        xvalor->setValue(saldo);
        fail(QStringLiteral("O valor indicado é maior que o saldo do documento a pagamento."), xvalor);
        return false;
    }
    return true;
}

void CpPagForm::save()
{
    Table mov(db(), QStringLiteral("cp_socio"), QStringLiteral("cp_socdoc"));
    Table lines(db(), QStringLiteral("cp_pag"));
    Transaction tx(db());
    // Read again inside the transaction: the balance is the one stored now.
    if (!seekMovement(mov, xdoc_s->value(), xsocio->value())) {
        tx.rollback();
        fail(kIncoherent, xvalor);
        return;
    }
    const Decimal valor = xvalor->value();
    const Decimal vpago = mov.dec(QStringLiteral("vpago")) + valor;
    // Paying exactly the balance passes: 20.00 paid plus 30.00 equals a total of 50.00. Only a
    // higher sum is refused.
    if (vpago > mov.dec(QStringLiteral("total"))) {
        tx.rollback();
        fail(QStringLiteral("O valor indicado é maior que o saldo do documento a pagamento."), xvalor);
        return;
    }
    // The movement's new `vpago` and the payment line belong together: the line is appended only
    // if the update succeeded, and the transaction keeps one from being stored without the other.
    // The line carries its own copy of the movement's date, code, description and total, so the
    // grid needs no join; `doc_s` with `socio` is its link back.
    const bool ok = mov.replace({{QStringLiteral("vpago"), QVariant::fromValue(vpago.rescaled(2))}})
        && lines.append({{QStringLiteral("data_s"), mov.date(QStringLiteral("data"))},
                         {QStringLiteral("codigo_s"), mov.num(QStringLiteral("codigo"))},
                         {QStringLiteral("desc_s"), mov.str(QStringLiteral("nome_cp")).left(20)},
                         {QStringLiteral("total_s"), QVariant::fromValue(mov.dec(QStringLiteral("total")))},
                         {QStringLiteral("doc_pag"), xdoc_pag->value()},
                         {QStringLiteral("data_pag"), xdata_pag->value()},
                         {QStringLiteral("valor"), QVariant::fromValue(valor)},
                         {QStringLiteral("descricao"), xdescricao->value()},
                         {QStringLiteral("socio"), xsocio->value()},
                         {QStringLiteral("doc_s"), mov.num(QStringLiteral("doc"))}});
    if (!ok || !tx.commit()) {
        // The error text is collected before the rollback. The fields keep their contents, so the
        // user can try again.
        const QString e = !mov.lastError().isEmpty() ? mov.lastError() : (!lines.lastError().isEmpty() ? lines.lastError() : db().lastError());
        tx.rollback();
        dialogs().info(QStringLiteral("O pagamento não foi gravado: ") + e);
        return;
    }
    clearFields();
    loadGrid(true);
    linesShown();
}

void CpPagForm::anularPag()
{
    if (!dialogs().question(QStringLiteral("Deseja anular pagamento ?"), QStringLiteral("Anulação de pagamentos")))
        return;
    const qint64 rid = Grid1->currentValue(QStringLiteral("rid")).toLongLong();
    Table lines(db(), QStringLiteral("cp_pag"));
    // With no current row `rid` is 0; nothing is removed and the grid is merely reloaded.
    if (rid > 0 && lines.goTo(rid)) {
        // Taken from the line before it is removed, as the recount needs both to find the
        // movement's other lines.
        const qint64 docS = lines.num(QStringLiteral("doc_s"));
        const qint64 socio = lines.num(QStringLiteral("socio"));
        Table mov(db(), QStringLiteral("cp_socio"), QStringLiteral("cp_socdoc"));
        Transaction tx(db());
        bool ok = lines.remove();
        // A full recount over the member's remaining lines of the movement, not a subtraction.
        QList<Decimal> values;
        QSqlQuery q = db().exec(QStringLiteral("SELECT \"valor\" FROM %1 WHERE \"_deleted\" = 0 AND \"doc_s\" = ? "
                                               "AND \"socio\" = ?")
                                    .arg(db().ref(QStringLiteral("cp_pag"))),
                                {docS, socio}, &ok);
        while (ok && q.next())
            values << Decimal::fromUnits(q.value(0).toLongLong(), 2);
        q.finish();
        // A movement that can no longer be found does not block the annulment, since `ok` keeps
        // its value. Otherwise `vpago` becomes the sum of the lines left: of 20.00 and 30.00,
        // annulling the second leaves 20.00.
        if (ok && seekMovement(mov, docS, socio))
            ok = mov.replace({{QStringLiteral("vpago"), QVariant::fromValue(Decimal::sum(values, 2))}});
        if (!ok || !tx.commit()) {
            tx.rollback();
            dialogs().info(QStringLiteral("O pagamento não foi anulado: ") + db().lastError());
        }
    }
    loadGrid(false);
    linesShown();
}

void CpPagForm::comprovativo()
{
    const int current = Grid1->currentRow();
    // Row and key are noted now because loadGrid(false) below leaves no row selected.
    const QVariantList key = Grid1->currentKey();
    receipt::Request r;
    r.templateName = QStringLiteral("LREC");
    r.socio = xsocio->value();
    r.docPag = Grid1->currentValue(QStringLiteral("doc_pag")).toLongLong();
    // Needs the raw ISO date; the formatted `vdata_pag` is for display only.
    r.dataPag = QDate::fromString(Grid1->currentValue(QStringLiteral("data_pag")).toString(), Qt::ISODate);
    {
        Table lines(db(), QStringLiteral("cp_pag"));
        Table mov(db(), QStringLiteral("cp_socio"), QStringLiteral("cp_socdoc"));
        // The member's lines in list order.
        for (int i = 0; i < Grid1->rowCount(); ++i) {
            // One payment document may cover several movements, so every line of the grid with the
            // selected number goes on the receipt, not just the current one.
            if (Grid1->value(i, QStringLiteral("doc_pag")).toLongLong() != r.docPag)
                continue;
            if (!lines.goTo(Grid1->value(i, QStringLiteral("rid")).toLongLong()))
                continue;
            const bool has = seekMovement(mov, lines.num(QStringLiteral("doc_s")), r.socio);
            // The row is built while both tables stand on the right records, before the next turn
            // moves them. A line whose movement is gone is still passed on, with a null movement.
            r.rows << receipt::paymentRow(lines, has ? &mov : nullptr);
        }
    }
    QString error;
    if (!receipt::print(db(), r, &error))
        dialogs().info(error);
    loadGrid(false);
    // Goes back to the same payment by its key; if that fails, to the row number it had before.
    if (key.isEmpty() || !Grid1->setCurrentKey(key))
        Grid1->setCurrentRow(current);
    linesShown();
}

// Nothing of the payment has been stored at this point, so dropping it only means clearing the
// fields and going back to the lines.
void CpPagForm::desfazer()
{
    clearFields();
    setPaymentEnabled(false);
    linesShown();
}

void CpPagForm::sairClicked()
{
    // Leaves in two steps: an enabled member field means no member is settled and the form closes;
    // otherwise the button only returns to the choice of member.
    if (xsocio->isEnabled()) {
        closeForm();
        return;
    }
    docPanel->hide();
    socioPicker->hide();
    xsocio->setValue(0);
    nomesocio->clear();
    // A query that yields no rows empties the grid. The sort order goes with it, since `data_s` is
    // not a column of this query.
    Grid1->setSource(db().sql(), QStringLiteral("SELECT 0 AS rid WHERE 0"));
    Grid1->setOrderBy({});
    handTo(xsocio);
    noMember();
}

namespace {
ZRM_REGISTER_FORM("cp_pag", CpPagForm)
}

} // namespace zrm
