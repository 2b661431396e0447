/*
 * Keeps the account movements of one member: it lists them and lets the user add, change or remove
 * one, and in the older layout also pay one and print its receipt. Control moves through three
 * steps: memberStep() waits for a member number, listStep() shows the rows, and openEntry() with
 * enterDate() opens the fields for a movement. Focus changes drive it, as leaving the member field
 * runs leaveMember(), which goes to the list when the member has rows and straight to an entry
 * when there are none. The flags cp_geral_alteracao, para_pagamento and existe_pagamento, with the
 * row id in changing_, tell save() whether to add a row or replace one, so they must be set before
 * an entry opens. guardarChecks() has to succeed before save(), because it recomputes the total
 * that save() writes.
 */
#include "forms/accounts/cp_socio.h"

#include "forms/accounts/account_common.h"
#include "forms/accounts/receipt.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/table.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/grid.h"
#include "ui/maintenance.h"
#include "ui/picker.h"
#include "ui/registry.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace zrm {

namespace {
const QString kPaid = QStringLiteral("Ente movimento já tem pagamentos efectuados.");
// Shared by the check on entering the unit price, the one on entering the payment date and the
// final one in amountChecks().
const QString kQuantNeg = QStringLiteral("A quantidade introduzida tem de ser positiva.");

// A button made with tab false takes the focus from a mouse click but is skipped by the Tab key;
// here that is all of them except "Guardar". The focus a click brings also matters, since it runs
// the onEnter hooks set up in build().
QPushButton *button(const QString &name, const QString &caption, QWidget *parent, bool tab)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(tab ? Qt::StrongFocus : Qt::ClickFocus);
    b->setFixedWidth(90);
    return b;
}

// A blank ring typed into "#######/99" reads "       /": its key is blank.
QString ringKey(const QString &ring)
{
    return keys::chave_anilha(ring);
}
// The key is trimmed first, so one made up of nothing but spaces counts as blank too.
bool blankKey(const QString &key) { return key.trimmed().isEmpty(); }
} // namespace

CpSocioForm::CpSocioForm() : Form(QStringLiteral("cp_socio"))
{
    build();
}

// older_ is set in the initializer list because build() reads it for the window width, the grid
// columns and the payment controls. Changing it after construction would leave the other methods
// using widgets that were never created.
CpSocioForm::CpSocioForm(const QString &name, bool older) : Form(name), older_(older)
{
    build();
}

// xdocpag, xdatapag, pagar_ and Comprovativo are created in the older layout alone. Code that
// touches them has to test older_ first or be reachable only from there, as pagar() and
// comprovativo() are through their buttons.
void CpSocioForm::build()
{
    setCaption(QStringLiteral("Contas Correntes de Sócios"));
    setIconPicture(QStringLiteral("situac.ico"));   // the member-account picture that ships
    setMinimumSize(older_ ? 840 : 780, 500);
    resize(older_ ? 840 : 780, 500);
    using accounts::label;

    const accounts::MemberRow member = accounts::memberRow(this, db());
    xsocio = member.xsocio;
    socioPicker = member.picker;
    nomesocio = member.nomesocio;

    Grid1 = new QueryGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setGeometry(12, 46, older_ ? 816 : 756, 240);
    // The list starts with an empty query; loadGrid() supplies the real one once a member number
    // is known.
    Grid1->setSource(db().sql(), {});
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    Grid1->addColumn({QStringLiteral("vdata"), QStringLiteral("Data"), 90, {}});
    Grid1->addColumn({QStringLiteral("codigo"), QStringLiteral("Cód"), 45, {}, right});
    Grid1->addColumn({QStringLiteral("tipo"), QStringLiteral("T"), 25, {}});
    Grid1->addColumn({QStringLiteral("nome_cp"), QStringLiteral("Descrição"), older_ ? 190 : 250, {}});
    Grid1->addColumn({QStringLiteral("vquant"), QStringLiteral("Quant."), 80, {}, right});
    Grid1->addColumn({QStringLiteral("vpreco"), QStringLiteral("Preço Un."), 85, {}, right});
    Grid1->addColumn({QStringLiteral("vtotal"), QStringLiteral("Total"), 95, {}, right});
    if (older_) {
        Grid1->addColumn({QStringLiteral("doc_pag"), QStringLiteral("Doc. Pag."), 75, {}, right});
        Grid1->addColumn({QStringLiteral("vdata_pag"), QStringLiteral("Data Pag."), 90, {}});
        // data_pag is named here beside the displayed vdata_pag because updatePayButtons() and
        // comprovativo() read the raw column, the latter parsing it as an ISO date.
        Grid1->setKeyColumns({QStringLiteral("rid"), QStringLiteral("doc"), QStringLiteral("data_pag")});
    } else {
        Grid1->setKeyColumns({QStringLiteral("rid"), QStringLiteral("doc")});
    }
    Grid1->installEventFilter(this);
    xsocio->installEventFilter(this);

    const int y0 = 300;
    label(QStringLiteral("Data :"), this, 12, y0);
    xdata = new DateEdit(this);
    xdata->setObjectName(QStringLiteral("xdata"));
    xdata->setFormat(QStringLiteral("K"));
    xdata->setGeometry(110, y0, 100, 24);
    label(QStringLiteral("Código :"), this, 12, y0 + 30);
    xcodigo = new NumberEdit(3, this);
    xcodigo->setObjectName(QStringLiteral("xcodigo"));
    xcodigo->setFormat(QStringLiteral("K"));
    xcodigo->setGeometry(110, y0 + 30, 50, 24);
    xnome_cp = new MaskedEdit(QString(older_ ? 20 : 30, QLatin1Char('X')), {}, this);
    xnome_cp->setObjectName(QStringLiteral("xnome_cp"));
    xnome_cp->setGeometry(166, y0 + 30, 300, 24);
    label(QStringLiteral("Tipo :"), this, 480, y0 + 30);
    xtipo = accounts::readOnlyText(QStringLiteral("xtipo"), 1, this);
    xtipo->setGeometry(524, y0 + 30, 30, 24);
    label(QStringLiteral("Quantidade :"), this, 12, y0 + 60);
    // Quantity and unit price take a sign, so that the checks can refuse a negative one.
    xquant = accounts::amountField(QStringLiteral("xquant"), this);
    xquant->setAllowNegative(true);
    xquant->setGeometry(110, y0 + 60, 90, 24);
    label(QStringLiteral("Preço Un. :"), this, 214, y0 + 60);
    xpreco_un = accounts::amountField(QStringLiteral("xpreco_un"), this);
    xpreco_un->setAllowNegative(true);
    xpreco_un->setGeometry(290, y0 + 60, 90, 24);
    label(QStringLiteral("Total :"), this, 394, y0 + 60);
    xtotal = new AmountEdit(QStringLiteral("999999.99"), QStringLiteral("999999.99"), this);
    xtotal->setObjectName(QStringLiteral("xtotal"));
    // A negative total is legitimate here: computeTotal() turns the sign round for type "C" in the
    // older layout. The field is disabled because its value is calculated or loaded from a row,
    // not typed.
    xtotal->setAllowNegative(true);
    xtotal->setEnabled(false);
    xtotal->setFocusPolicy(Qt::NoFocus);
    xtotal->setGeometry(444, y0 + 60, 100, 24);
    label(QStringLiteral("Da anilha :"), this, 12, y0 + 90);
    xanilha1 = new MaskedEdit(QStringLiteral("#######/99"), QStringLiteral("K"), this);
    xanilha1->setObjectName(QStringLiteral("xanilha1"));
    xanilha1->setGeometry(110, y0 + 90, 110, 24);
    label(QStringLiteral("à anilha :"), this, 234, y0 + 90);
    xanilha2 = new MaskedEdit(QStringLiteral("#######/99"), QStringLiteral("K"), this);
    xanilha2->setObjectName(QStringLiteral("xanilha2"));
    xanilha2->setGeometry(300, y0 + 90, 110, 24);

    if (older_) {
        label(QStringLiteral("Doc. Pag. :"), this, 434, y0 + 90);
        xdocpag = new NumberEdit(6, this);
        xdocpag->setObjectName(QStringLiteral("xdocpag"));
        xdocpag->setFormat(QStringLiteral("K"));
        xdocpag->setGeometry(510, y0 + 90, 70, 24);
        label(QStringLiteral("Data Pag. :"), this, 590, y0 + 90);
        xdatapag = new DateEdit(this);
        xdatapag->setObjectName(QStringLiteral("xdatapag"));
        xdatapag->setFormat(QStringLiteral("K"));
        xdatapag->setGeometry(666, y0 + 90, 100, 24);
    }
    const int yb = y0 + 150;
    novo_ = button(QStringLiteral("novo"), QStringLiteral("Novo"), this, false);
    ALTERAR = button(QStringLiteral("ALTERAR"), QStringLiteral("Alterar"), this, false);
    anular_ = button(QStringLiteral("anular"), QStringLiteral("Anular"), this, false);
    guardar = button(QStringLiteral("guardar"), QStringLiteral("Guardar"), this, true);
    reverter = button(QStringLiteral("reverter"), QStringLiteral("Desfazer"), this, false);
    sair = button(QStringLiteral("sair"), QStringLiteral("Sair"), this, false);
    QList<QPushButton *> row{novo_, ALTERAR, anular_, guardar, reverter};
    if (older_) {
        pagar_ = button(QStringLiteral("pagar"), QStringLiteral("Pagar"), this, false);
        pagar_->setIcon(QIcon(paths::inProgram(QStringLiteral("bitmaps/webdoc.bmp"))));
        Comprovativo = button(QStringLiteral("Comprovativo"), QStringLiteral("Comprovativo"), this, false);
        Comprovativo->setIcon(QIcon(paths::inProgram(QStringLiteral("bitmaps/list_peq.bmp"))));
        Comprovativo->setFixedWidth(110);
        row << pagar_ << Comprovativo;
    }
    row << sair;
    // Buttons are laid out from their real widths with 8 pixels between them: 90 wide, the first
    // stands at 12, the second at 110, the third at 208. Reading width() is what makes room for
    // "Comprovativo", which is 110 wide.
    int x = 12;
    for (QPushButton *b : row) {
        b->move(x, yb);
        x += b->width() + 8;
    }
    setExitControl(sair);

    // Tab order: member, date, code, description, quantity, unit price, rings, "Guardar".
    QList<QWidget *> chain{xsocio, xdata, xcodigo, xnome_cp, xquant, xpreco_un, xanilha1, xanilha2};
    if (older_)
        chain << xdocpag << xdatapag;
    // "Guardar" closes the chain, so tabbing out of the last field enters it and runs the checks
    // before it is pressed.
    chain << guardar;
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    // The code picker: no button of its own; it opens when the code field is
    // left holding a code that cus_pro does not have.
    {
        Picker::Spec s;
        s.name = QStringLiteral("vis_cp");
        s.title = QStringLiteral("Visualização de Códigos de Custos e Proveitos");
        s.titleName = QStringLiteral("cp_titulo");
        s.listName = QStringLiteral("cp_list");
        s.panelName = QStringLiteral("cp_panel");
        s.select = QStringLiteral("SELECT \"codigo\", \"designacao\", \"tipo\", \"mov\" FROM %1 WHERE \"_deleted\" = 0")
                       .arg(db().ref(QStringLiteral("cus_pro")));
        s.columns = {{QStringLiteral("codigo"), QStringLiteral("Cód."), 50, {}, right},
                     {QStringLiteral("designacao"), QStringLiteral("Descrição"), 280, {}},
                     {QStringLiteral("tipo"), QStringLiteral("Tipo"), 60, {}},
                     {QStringLiteral("mov"), QStringLiteral("Mov"), 60, {}}};
        s.orders = {{QStringLiteral("cp_codigo"), QStringLiteral("Cód."), QStringLiteral("\"codigo\"")},
                    {QStringLiteral("cp_nome"), QStringLiteral("Descrição"), QStringLiteral("\"designacao\", \"codigo\"")}};
        // A picked row is written straight into the three entry fields; onPick below then tidies
        // the description and the type.
        s.fills = {{QStringLiteral("codigo"), xcodigo}, {QStringLiteral("tipo"), xtipo},
                   {QStringLiteral("designacao"), xnome_cp}};
        s.focusTarget = xcodigo;
        codePicker = new Picker(this, s, db().sql());
        codePicker->button()->hide();
        codePicker->panel()->setGeometry(166, 120, 480, 250);
        // This relies on the panel's layout being vertical, with a horizontal row as its second
        // item. If either cast fails the two extra headings are simply left out. They take no
        // focus, so a click on them leaves it where it was.
        if (auto *v = qobject_cast<QVBoxLayout *>(codePicker->panel()->layout())) {
            if (auto *h = qobject_cast<QHBoxLayout *>(v->itemAt(1)->layout())) {
                for (const auto &[n, c] : {std::pair{"cp_tipo", "Tipo"}, std::pair{"cp_mov", "Mov"}}) {
                    auto *b = new QPushButton(QString::fromUtf8(c), codePicker->panel());
                    b->setObjectName(QString::fromLatin1(n));
                    b->setFocusPolicy(Qt::NoFocus);
                    h->addWidget(b);
                }
            }
        }
        // "Cód." sets code order and sends the focus back to the code field.
        QPushButton *byCode = codePicker->orderButtons().value(0);
        connect(byCode, &QPushButton::clicked, this, [this] { focusLater(xcodigo); });
        // The type is trimmed because it is later handed to movementTotal() and stored in the row
        // as it stands. The list goes back to code order for the next opening. With the focus back
        // in the code field, leaving it runs leaveCode(), which applies the code rules to the
        // picked code.
        codePicker->onPick = [this](int) {
            xnome_cp->setValue(xnome_cp->value());
            xtipo->setText(xtipo->text().trimmed());
            codePicker->list()->setOrderBy(QStringLiteral("\"codigo\""));
            focusNow(xcodigo);
        };
    }
    // leaveMember() enables the date just so that entering it opens this picker. Once the picker
    // is open the date is closed again until a member has been chosen.
    connect(socioPicker, &Picker::opened, this, [this] { xdata->setEnabled(false); });
    // A pick puts the name beside the number.
    connect(socioPicker, &Picker::picked, this, [this](int row) {
        nomesocio->setText(socioPicker->list()->value(row, QStringLiteral("nome")).toString().trimmed());
    });

    // Both pickers hide when these receive the focus; quantity and unit price hide the code picker only.
    for (QWidget *w : std::initializer_list<QWidget *>{xsocio, xdata, xcodigo, xanilha1, xanilha2, novo_, ALTERAR, anular_,
                                                       guardar, reverter, sair})
        onEnter(w, [this] { hidePickers(this); });
    onEnter(socioPicker->button(), [this] { codePicker->hide(); });
    onEnter(xquant, [this] { codePicker->hide(); });
    // Quantity is checked as the next field is entered: typing -3 and moving on puts 0.00 back in
    // the quantity and reports it before a price can be given.
    onEnter(xpreco_un, [this] {
        codePicker->hide();
        if (xquant->value().isNegative()) {
            xquant->setValue(Decimal(0, 2));
            fail(kQuantNeg, xquant);
        }
    });
    // The total follows the fields when the price is left, not on each keystroke. A quantity
    // changed after that reaches the total when the price is left again or, at the latest, when
    // guardarChecks() recomputes it.
    onLeave(xpreco_un, [this] { computeTotal(); });
    onEnter(xsocio, [this] { memberStep(); });
    onLeave(xsocio, [this] { leaveMember(); });
    onEnter(xdata, [this] { enterDate(); });
    onLeave(xcodigo, [this] { leaveCode(); });
    onEnter(guardar, [this] { guardarChecks(); });
    // The checks run when the button receives the focus and once more on the click. The second run
    // is the one that decides whether save() is called, since the result of the first is not kept.
    onClick(guardar, [this] {
        if (guardarChecks())
            save();
    });
    onClick(novo_, [this] { novo(); });
    onClick(ALTERAR, [this] { alterar(); });
    onClick(anular_, [this] { anular(); });
    onClick(reverter, [this] { desfazer(); });
    onClick(sair, [this] { sairClicked(); });
    if (older_) {
        onEnter(xdatapag, [this] {
            if (xquant->value().isNegative()) {
                xquant->setValue(Decimal(0, 2));
                fail(kQuantNeg, xquant);
            }
        });
        onLeave(xdatapag, [this] { computeTotal(); });
        onEnter(xdocpag, [this] { hidePickers(this); });
        // The two payment buttons depend on the current row, so they are set again when the list
        // is entered and whenever the row changes.
        onEnter(Grid1, [this] { updatePayButtons(); });
        connect(Grid1, &QueryList::currentRowChanged, this, [this] { updatePayButtons(); });
        onClick(pagar_, [this] { pagar(); });
        onClick(Comprovativo, [this] { comprovativo(); });
    }
}

CpSocioForm::~CpSocioForm() = default;

void CpSocioForm::opened()
{
    // This must come before resetEntry(), which takes its starting date from remembered_. From
    // then on save() replaces it with the date last used.
    remembered_ = QDate::currentDate();
    cp_geral_alteracao = false;
    QString error;
    // The stored totals are recalculated before a member's rows can be shown. A failure is
    // reported and the form still opens.
    if (!accounts::recalcula_totais(db(), QStringLiteral("cp_socio"), &error))
        dialogs().info(error);
    codePicker->hide();
    resetEntry();
    xdata->setValue(QDate::currentDate());
    xanilha1->setEnabled(false);
    xanilha2->setEnabled(false);
    focusNow(xsocio);
    memberStep();
}

bool CpSocioForm::eventFilter(QObject *o, QEvent *e)
{
    // The member field is left with Tab or Enter even when no other field is
    // enabled yet (member step): the look-up runs and decides where to go.
    if (o == xsocio && accounts::isMemberLeaveKey(e)) {
        // While a failure is pending the key is swallowed without a look-up, so a message still
        // being dealt with does not start a second one.
        if (!failurePending()) {
            leaveMember();
            // The focus is still here when leaveMember() found no such member: its other two
            // outcomes move it to the list or the date. It enabled the date, so the focus is moved
            // there and enterDate() is called directly, which looks the number up again and opens
            // the member picker.
            if (xsocio->hasFocus() && xdata->isEnabled()) {
                {
                    QuietFocus q(this);
                    xdata->setFocus(Qt::TabFocusReason);
                }
                enterDate();
            }
        }
        return true;
    }
    // Enter on a cell of the list starts a new movement, as "Novo" does.
    if (o == Grid1 && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Unlike the member field above, a pending failure does not consume the key here; it goes
        // on to Form::eventFilter().
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !failurePending()) {
            novo();
            return true;
        }
    }
    return Form::eventFilter(o, e);
}

// Blanks the values but leaves the enabled state alone. The date is the exception: it starts at
// remembered_, so a run of movements for the same day needs it typed once. exactTotal_ is cleared
// with the field so that an earlier product cannot outlive its quantity and price.
void CpSocioForm::resetEntry()
{
    xdata->setValue(remembered_);
    xcodigo->setValue(0);
    xnome_cp->setValue(QString());
    xtipo->clear();
    xquant->setValue(Decimal(0, 2));
    xpreco_un->setValue(Decimal(0, 2));
    xtotal->setValue(Decimal(0, 2));
    xanilha1->setValue(QString());
    xanilha2->setValue(QString());
    ringsOn_ = false;
    exactTotal_ = Decimal(0, 2);
    if (older_) {
        xdocpag->setValue(0);
        xdatapag->setValue(QDate());
    }
}

// Used while the list is shown, when nothing is being entered and a date would mislead. novo()
// calls resetEntry() to bring the remembered date back.
void CpSocioForm::emptyEntry()
{
    resetEntry();
    xdata->setValue(QDate());
}

void CpSocioForm::setEntryEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{xdata, xcodigo, xnome_cp, xquant, xpreco_un})
        w->setEnabled(on);
    // Both conditions must hold: the entry is open and leaveCode() has accepted code 111, which is
    // what sets ringsOn_.
    xanilha1->setEnabled(on && ringsOn_);
    xanilha2->setEnabled(on && ringsOn_);
    // Closing the entry closes the payment fields too, but opening it does not open them: that is
    // decided separately by openEntry() and pagar().
    if (!on)
        setPaymentFields(false);
}

void CpSocioForm::setPaymentFields(bool on)
{
    if (!older_)
        return;
    xdocpag->setEnabled(on);
    xdatapag->setEnabled(on);
}

// Either value is enough: a row with a payment date but number 0 counts as paid. This is separate
// from vpago, which blocks a change outright, whereas this one leads to a confirmation.
bool CpSocioForm::paidOnRow(const Table &mov) const
{
    return mov.num(QStringLiteral("doc_pag")) != 0 || !mov.date(QStringLiteral("data_pag")).isNull();
}

void CpSocioForm::updatePayButtons()
{
    // With the list disabled an entry or the member step is in progress and has set the buttons
    // itself. A row change caused by loadGrid() at that point must not undo that; listStep() calls
    // here again after enabling the list.
    if (!older_ || !Grid1->isEnabled())
        return;
    const bool any = Grid1->currentRow() >= 0;
    const bool paid = any && (Grid1->currentValue(QStringLiteral("doc_pag")).toLongLong() != 0
                              || !Grid1->currentValue(QStringLiteral("data_pag")).toString().trimmed().isEmpty());
    // Without a current row paid is false, so "Pagar" is enabled and "Comprovativo" is not.
    // pagar() copes with this by going back to the list when it gets no row id.
    pagar_->setEnabled(!paid);
    Comprovativo->setEnabled(paid);
}

// The starting state, where the member number, its picker and "Sair" are the controls left open.
// Clearing the change flags here means that leaveMember() can open a first entry without setting
// them itself. The member number and name are not cleared; sairClicked() does that before calling.
void CpSocioForm::memberStep()
{
    hidePickers(this);
    cp_geral_alteracao = false;
    changing_ = 0;
    para_pagamento = existe_pagamento = false;
    resetEntry();
    xsocio->setEnabled(true);
    socioPicker->button()->setEnabled(true);
    sair->setEnabled(true);
    setEntryEnabled(false);
    Grid1->setEnabled(false);
    for (QPushButton *b : {novo_, guardar, reverter, anular_, ALTERAR})
        b->setEnabled(false);
    if (older_) {
        pagar_->setEnabled(false);
        Comprovativo->setEnabled(false);
    }
}

void CpSocioForm::loadGrid(bool toLast)
{
    // The member's rows through the tag's index: a member's few hundred rows
    // out of the whole club's history.
    const Table::KeyRange member =
        Table::prefixRange(QStringLiteral("cp_socio"), QStringLiteral("cp_socio"), keys::str(xsocio->value(), 5));
    // The placeholders are filled by number and not by position, so %6, the payment date, may
    // stand before %5, the table. Raw data, doc_pag and data_pag are read beside their formatted
    // versions because the sorting and the payment logic need the stored values.
    Grid1->setSource(db().sql(),
                     QStringLiteral("SELECT rowid AS rid, %1, \"codigo\", \"tipo\", \"nome_cp\", %2, %3, %4, "
                                    "\"data\", \"doc\", \"doc_pag\", \"data_pag\", %6 FROM %5 WHERE \"_deleted\" = 0 AND %7")
                         .arg(accounts::dateSql(QStringLiteral("data"), QStringLiteral("vdata")),
                              accounts::moneySql(QStringLiteral("quant"), QStringLiteral("vquant")),
                              accounts::moneySql(QStringLiteral("preco_un"), QStringLiteral("vpreco")),
                              accounts::moneySql(QStringLiteral("total"), QStringLiteral("vtotal")),
                              db().ref(QStringLiteral("cp_socio")),
                              accounts::dateSql(QStringLiteral("data_pag"), QStringLiteral("vdata_pag")), member.where),
                     member.binds);
    // The tag's order: member, date, document number.
    Grid1->setOrderBy(QStringLiteral("\"data\", \"doc\", rid"));
    // On an empty list this gives -1, meaning no current row. Callers passing false place the
    // cursor themselves.
    if (toLast)
        Grid1->setCurrentRow(Grid1->rowCount() - 1);
}

// Callers must treat a result of 0 or less as no row before passing it to goTo().
qint64 CpSocioForm::currentRowid() const
{
    return Grid1->currentValue(QStringLiteral("rid")).toLongLong();
}

// Decides the next step from the number typed. An unknown member leaves the entry blank with just
// the date enabled, a member with rows gets the list on its last row, and a member without rows
// goes directly to a new entry.
void CpSocioForm::leaveMember()
{
    bool found = false;
    const QString name = accounts::memberName(db(), xsocio->value(), &found);
    isMember_ = found;
    if (!found) {
        nomesocio->clear();
        resetEntry();
        xdata->setEnabled(true);    // entering it opens the member picker
        return;
    }
    nomesocio->setText(name);
    loadGrid(true);
    if (Grid1->rowCount() > 0) {
        listStep();
    } else {
        resetEntry();
        openEntry();
    }
}

// cp_geral_alteracao and changing_ are not reset here: novo(), alterar() and pagar() set both
// before an entry opens.
void CpSocioForm::listStep()
{
    hidePickers(this);
    {
        // The list takes the focus before the other controls are disabled, because Qt moves the
        // focus on by itself when the focused widget is disabled, and that could land in a field
        // whose hook starts another step. It has to be enabled first, both to accept the focus and
        // for updatePayButtons() to act.
        QuietFocus q(this);
        Grid1->setEnabled(true);
        Grid1->setFocus(Qt::OtherFocusReason);
    }
    emptyEntry();
    ringsOn_ = false;
    setEntryEnabled(false);
    xsocio->setEnabled(false);
    for (QPushButton *b : {novo_, anular_, ALTERAR, sair})
        b->setEnabled(true);
    guardar->setEnabled(false);
    reverter->setEnabled(false);
    if (older_) {
        para_pagamento = existe_pagamento = false;
        pagar_->setEnabled(false);
        Comprovativo->setEnabled(false);
        updatePayButtons();
    }
    focusLater(Grid1);
}

void CpSocioForm::openEntry()
{
    ringsOn_ = false;   // the ring fields wait for the code field to take 111
    for (QWidget *w : std::initializer_list<QWidget *>{xdata, xcodigo, xnome_cp, xquant, xpreco_un})
        w->setEnabled(true);
    // Closing the ring fields does not empty them. When a stored row with code 111 is changed, its
    // rings stay in the fields and save() writes them back even if the code field is never
    // visited.
    xanilha1->setEnabled(false);
    xanilha2->setEnabled(false);
    // The payment fields open only for a change to a movement already paid. For a new movement
    // existe_pagamento is false and they stay closed.
    setPaymentFields(existe_pagamento);
    guardar->setEnabled(true);
    reverter->setEnabled(true);
    {
        QuietFocus q(this);
        xdata->setFocus(Qt::OtherFocusReason);
    }
    Grid1->setEnabled(false);
    // The entry step itself begins as the date field is entered.
    QWidget *d = xdata;
    // By the time this runs the focus may have gone elsewhere, and starting the date step then
    // would disable controls the user is already in.
    later([this, d] {
        if (d->hasFocus())
            enterDate();
    });
}

void CpSocioForm::enterDate()
{
    // The step is abandoned only when another widget of this form has the focus. If no widget has
    // it, or it lies outside the form, the step goes on.
    if (!xdata->hasFocus() && QApplication::focusWidget() != nullptr && isAncestorOf(QApplication::focusWidget()))
        return;     // the form has handed the focus elsewhere meanwhile
    hidePickers(this);
    // From here the member is fixed: changing the number in mid-entry would file the movement
    // under someone else. "Sair" or a return to the member step opens it again.
    xsocio->setEnabled(false);
    socioPicker->button()->setEnabled(false);
    bool found = false;
    // Looked up again because the date can also be reached with an unknown number, which
    // leaveMember() allows so that the picker opens from here.
    const QString name = accounts::memberName(db(), xsocio->value(), &found);
    isMember_ = found;
    if (!found) {
        socioPicker->button()->setEnabled(true);
        socioPicker->open();
        socioPicker->button()->setEnabled(false);
        return;
    }
    nomesocio->setText(name);
    Grid1->setEnabled(false);
    guardar->setEnabled(true);
    reverter->setEnabled(true);
    sair->setEnabled(true);
    novo_->setEnabled(false);
    anular_->setEnabled(false);
    ALTERAR->setEnabled(false);
    if (older_) {
        pagar_->setEnabled(false);
        Comprovativo->setEnabled(false);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{xcodigo, xnome_cp, xquant, xpreco_un})
        w->setEnabled(true);
}

// A code missing from cus_pro opens the picker. One that exists may still be refused: no movement
// allowed, type "C", or the reserved 121, the first match giving the message. A refused code is
// put back to 0. ringAndCodeChecks() repeats these rules at saving.
void CpSocioForm::leaveCode()
{
    Table codes(db(), QStringLiteral("cus_pro"), QStringLiteral("cus_pro"));
    const qint64 codigo = xcodigo->value();
    if (!codes.seek(keys::str(codigo, 3))) {
        codePicker->open();
        return;
    }
    QString message;
    if (codes.text(QStringLiteral("mov")) == QLatin1String("N"))
        message = QStringLiteral("O código é de não movimento.");
    else if (codes.text(QStringLiteral("tipo")) == QLatin1String("C"))
        message = QStringLiteral("Só pode lançar códigos sinalizados como proveitos (P).");
    else if (codigo == 121)
        message = QStringLiteral("Este codigo está reservado para o registo de quotas.");
    if (!message.isEmpty()) {
        xcodigo->setValue(0);
        fail(message, xdata);
        return;
    }
    // Switching to a code other than 111 closes the ring fields again, and save() then stores them
    // empty whatever they still hold.
    ringsOn_ = codigo == 111;
    xanilha1->setEnabled(ringsOn_);
    xanilha2->setEnabled(ringsOn_);
    // While a stored row is being changed its own description and type are kept, so wording edited
    // for that movement is not overwritten by the standard text of the code.
    if (!cp_geral_alteracao) {
        xnome_cp->setValue(codes.text(QStringLiteral("designacao")));
        xtipo->setText(codes.text(QStringLiteral("tipo")));
    }
}

// The older layout keeps the product in exactTotal_ and shows it with two decimals: 1.25 times
// 0.33 gives 0.4125, shown as 0.41, and type "C" makes exactTotal_ -0.4125. The other layout
// leaves the sign and the rounding to movementTotal().
void CpSocioForm::computeTotal()
{
    if (older_) {
        // Without rounding: the column keeps two decimals when the row is written.
        Decimal t = Decimal::mul(xquant->value(), xpreco_un->value(), 4);
        exactTotal_ = xtipo->text().trimmed() == QLatin1String("C") ? -t : t;
        xtotal->setValue(exactTotal_.rescaled(2));
        return;
    }
    xtotal->setValue(accounts::movementTotal(xquant->value(), xpreco_un->value(), xtipo->text()));
}

// Besides testing the code, this leaves the caller's table on its row, and ringAndCodeChecks()
// reads mov and tipo from there. It must therefore run first.
bool CpSocioForm::codeFound(Table &codes, qint64 codigo)
{
    if (!codes.seek(keys::str(codigo, 3))) {
        fail(QStringLiteral("O código de Custo/Proveito não existe ou não está preenchido."), xcodigo);
        return false;
    }
    return true;
}

// The signs are tested separately before the total, since -2 times -3 gives a perfectly ordinary
// 6. A negative field is set back to 0.00 before the message. The total is passed in because the
// older layout tests exactTotal_ and the other one the displayed value.
bool CpSocioForm::amountChecks(const Decimal &total)
{
    if (xquant->value().isNegative()) {
        xquant->setValue(Decimal(0, 2));
        fail(kQuantNeg, xquant);
        return false;
    }
    if (xpreco_un->value().isNegative()) {
        xpreco_un->setValue(Decimal(0, 2));
        fail(QStringLiteral("O preço unitário introduzido tem de ser positivo."), xpreco_un);
        return false;
    }
    if (total.isZero()) {
        fail(QStringLiteral("Tem de introduzir uma quantidade e valor."), xquant);
        return false;
    }
    return true;
}

bool CpSocioForm::ringAndCodeChecks(Table &codes, qint64 codigo)
{
    // Equal rings pass, so a single ring is entered by giving the same number twice. The
    // comparison uses the keys built by ringKey() and not the text as typed.
    if (codigo == 111 && ringKey(xanilha2->value()) < ringKey(xanilha1->value())) {
        fail(QStringLiteral("O código da 2ª anilha tem de ser igual ou maior que o código da 1ª anilha."), xanilha1);
        return false;
    }
    // The code field's own rules hold too (a code picked and never left).
    if (codes.text(QStringLiteral("mov")) == QLatin1String("N") || codes.text(QStringLiteral("tipo")) == QLatin1String("C")
        || codigo == 121) {
        fail(QStringLiteral("O código de Custo/Proveito não existe ou não está preenchido."), xcodigo);
        return false;
    }
    return true;
}

bool CpSocioForm::guardarChecks()
{
    hidePickers(this);
    // Recomputed first so that the tests see the present quantity and price even when the price
    // field was not left after the last edit.
    computeTotal();
    if (older_)
        return olderChecks();
    const qint64 codigo = xcodigo->value();
    // The refusal of 141 to 144 belongs to this layout alone, as the older one has already gone to
    // its own checks.
    if (codigo >= 141 && codigo <= 144) {
        fail(QStringLiteral("Não pode efectuar lançamento neste código interno."), xcodigo);
        return false;
    }
    Table codes(db(), QStringLiteral("cus_pro"), QStringLiteral("cus_pro"));
    // The chain stops at the first failure, so the user gets one message at a time, and the code
    // row is in place before the last check reads it.
    return codeFound(codes, codigo) && amountChecks(xtotal->value()) && ringAndCodeChecks(codes, codigo);
}

bool CpSocioForm::olderChecks()
{
    const qint64 codigo = xcodigo->value();
    Table codes(db(), QStringLiteral("cus_pro"), QStringLiteral("cus_pro"));
    if (!codeFound(codes, codigo) || !amountChecks(exactTotal_))
        return false;
    // On a paid movement being changed, clearing both is accepted: save() then writes number 0 and
    // no date, and paidOnRow() no longer counts the row as paid. For a plain movement neither flag
    // is set and this test does not apply.
    const bool hasDoc = xdocpag->value() != 0;
    const bool hasDate = !xdatapag->value().isNull();
    // A payment needs both; a paid movement being changed keeps both or neither,
    // so a row is never half paid (a receipt gathered by number 0).
    if ((para_pagamento && (!hasDoc || !hasDate)) || (existe_pagamento && hasDoc != hasDate)) {
        fail(QStringLiteral("Tem de preencher o numero de documento e data de pagamento."), xdocpag);
        return false;
    }
    return ringAndCodeChecks(codes, codigo);
}

// Expects guardarChecks() to have succeeded just before, as amounts and codes are not tested again
// here. A change or a payment is written as the removal of the old row and the addition of a new
// one inside one transaction, so the movement gets a new row and a new document number.
void CpSocioForm::save()
{
    const QString k1 = ringKey(xanilha1->value());
    const QString k2 = ringKey(xanilha2->value());
    Table mov(db(), QStringLiteral("cp_socio"), QStringLiteral("cp_socio"));
    if (!mov.isOpen()) {
        dialogs().info(mov.lastError());
        return;
    }
    if (!older_ && !blankKey(k1) && !blankKey(k2)) {
        // Every movement not removed, of every member, in the tag's order
        // (member, date, number); one read, keys built as the tag builds them.
        QSqlQuery q = db().exec(QStringLiteral("SELECT rowid, \"socio\", \"anilha1\", \"anilha2\" FROM %1 "
                                               "WHERE \"_deleted\" = 0 ORDER BY \"socio\", \"data\", \"doc\", rowid")
                                    .arg(db().ref(QStringLiteral("cp_socio"))));
        while (q.next()) {
            // The row being changed is skipped; otherwise keeping its rings would clash with
            // itself.
            if (cp_geral_alteracao && q.value(0).toLongLong() == changing_)
                continue;
            const QString a1 = ringKey(q.value(2).toString());
            const QString a2 = ringKey(q.value(3).toString());
            // Rows without rings are passed over, but a row with just one of the two filled in is
            // still compared.
            if (blankKey(a1) && blankKey(a2))
                continue;
            // Two ranges overlap unless one starts after the other ends. With 100 to 120 stored,
            // 110 to 130 is refused, since 110 is not above 120 and 130 is not below 100, while
            // 121 to 130 passes. The ends belong to the range, so starting at 120 is refused as
            // well.
            if (!(k1 > a2) && !(k2 < a1)) {
                const qint64 owner = q.value(1).toLongLong();
                q.finish();
                fail(QStringLiteral("O intervalo de anilhas indicado está sobreposto com anilhas adquiridas pelo sócio ")
                         + keys::str(owner, 5) + QLatin1Char('.'),
                     xanilha1);
                return;
            }
        }
        // Ends the long read before the transaction below begins to write.
        q.finish();
    }
    const qint64 codigo = xcodigo->value();
    Transaction tx(db());
    // changing_ is 0 when "Alterar" was used on an empty list; nothing is removed then and the
    // entry is added as a new movement.
    if ((cp_geral_alteracao || para_pagamento) && changing_ > 0) {
        if (!mov.goTo(changing_) || !mov.remove()) {
            dialogs().info(mov.lastError().isEmpty() ? QStringLiteral("O movimento a alterar já não existe.") : mov.lastError());
            return;
        }
    }
    if ((cp_geral_alteracao || para_pagamento) && changing_ > 0) {
        // Paid meanwhile in the payments form: a movement with payments is never changed.
        if (mov.dec(QStringLiteral("vpago")) > Decimal(0, 2)) {
            // The old row has already been removed at this point, so the rollback is what brings
            // it back before the list is shown again.
            tx.rollback();
            fail(kPaid, nullptr);
            listStep();
            return;
        }
    }
    // The number is taken after the changed row has been removed.
    const qint64 doc = receipt::nextDocNumber(db(), QStringLiteral("cp_socio"), QStringLiteral("doc"));
    // Ring numbers belong to code 111; with another code both columns are stored empty.
    const bool rings = codigo == 111;
    Table::Values row{
        {QStringLiteral("socio"), xsocio->value()},
        {QStringLiteral("data"), xdata->value()},
        {QStringLiteral("codigo"), codigo},
        {QStringLiteral("tipo"), xtipo->text()},
        {QStringLiteral("nome_cp"), xnome_cp->value()},
        {QStringLiteral("quant"), QVariant::fromValue(xquant->value())},
        {QStringLiteral("preco_un"), QVariant::fromValue(xpreco_un->value())},
        {QStringLiteral("total"), QVariant::fromValue(xtotal->value())},
        {QStringLiteral("anilha1"), rings && !blankKey(k1) ? xanilha1->value() : QString()},
        {QStringLiteral("anilha2"), rings && !blankKey(k2) ? xanilha2->value() : QString()},
        {QStringLiteral("doc"), doc}};
    // The payment columns are passed only for a payment or a change to a paid row; a plain
    // movement is added without them.
    const bool payFields = older_ && (para_pagamento || existe_pagamento);
    // Index 7 is the total in the list above, counting from 0. An entry inserted before it would
    // make this overwrite another column.
    if (older_)
        row[7].second = QVariant::fromValue(exactTotal_.rescaled(2));
    if (payFields)
        row << std::pair{QStringLiteral("doc_pag"), QVariant(xdocpag->value())}
            << std::pair{QStringLiteral("data_pag"), QVariant(xdatapag->value())};
    if (!mov.append(row) || !tx.commit()) {
        const QString e = mov.lastError().isEmpty() ? db().lastError() : mov.lastError();
        tx.rollback();
        dialogs().info(QStringLiteral("O movimento não foi gravado: ") + e);
        return;
    }
    // Read before the flags are cleared below, because para_pagamento decides which date is
    // carried on: after a payment the next one starts with the same payment date.
    remembered_ = older_ && para_pagamento ? xdatapag->value() : xdata->value();
    cp_geral_alteracao = false;
    para_pagamento = existe_pagamento = false;
    changing_ = 0;
    // The cursor goes to the last row in date order, which need not be the row just saved: a
    // movement dated before the latest one is listed higher up.
    loadGrid(true);
    listStep();
}

// The flags are cleared before openEntry(), which reads existe_pagamento to decide on the payment
// fields. changing_ at 0 makes save() add a row and remove none.
void CpSocioForm::novo()
{
    para_pagamento = existe_pagamento = false;
    cp_geral_alteracao = false;
    changing_ = 0;
    resetEntry();
    openEntry();
}

// Loads the current row into the entry and marks it for replacement; the stored row is untouched
// until save(). An amount in vpago stops the change, while a payment number or date asks for one
// more confirmation in the older layout.
void CpSocioForm::alterar()
{
    if (!dialogs().question(QStringLiteral("Deseja alterar Lançamento ?"), QStringLiteral("Alteração de Lançamentos"))) {
        listStep();
        return;
    }
    Table mov(db(), QStringLiteral("cp_socio"));
    const qint64 rid = currentRowid();
    const bool has = rid > 0 && mov.goTo(rid);
    if (has && mov.dec(QStringLiteral("vpago")) > Decimal(0, 2)) {
        fail(kPaid, nullptr);
        listStep();
        return;
    }
    const bool paid = older_ && has && paidOnRow(mov);
    if (paid && !dialogs().question(QStringLiteral("ATENÇÂO: Este movimento já se encontra pago. Mesmo assim confirma alteração?"),
                                    QStringLiteral("Alteração de Lançamentos"))) {
        listStep();
        return;
    }
    para_pagamento = false;
    // Setting this for a paid row makes openEntry() open the payment fields and save() write them
    // back. Without it the replacement row would lose its payment.
    existe_pagamento = paid;
    if (older_) {
        xdocpag->setValue(has ? mov.num(QStringLiteral("doc_pag")) : 0);
        xdatapag->setValue(has ? mov.date(QStringLiteral("data_pag")) : QDate());
    }
    cp_geral_alteracao = true;
    changing_ = has ? rid : 0;
    // On an empty list the entry opens blank (empty date, code 0).
    xdata->setValue(has ? mov.date(QStringLiteral("data")) : QDate());
    xcodigo->setValue(has ? mov.num(QStringLiteral("codigo")) : 0);
    xtipo->setText(has ? mov.text(QStringLiteral("tipo")) : QString());
    xnome_cp->setValue(has ? mov.text(QStringLiteral("nome_cp")) : QString());
    xquant->setValue(has ? mov.dec(QStringLiteral("quant")) : Decimal(0, 2));
    xpreco_un->setValue(has ? mov.dec(QStringLiteral("preco_un")) : Decimal(0, 2));
    xtotal->setValue(has ? mov.dec(QStringLiteral("total")) : Decimal(0, 2));
    xanilha1->setValue(has ? mov.text(QStringLiteral("anilha1")) : QString());
    xanilha2->setValue(has ? mov.text(QStringLiteral("anilha2")) : QString());
    openEntry();
}

// Removes the current row under the same conditions as a change: an amount in vpago refuses it,
// and a payment number or date has to be confirmed. The list is reloaded even when the row was
// kept.
void CpSocioForm::anular()
{
    if (!dialogs().question(QStringLiteral("Deseja anular Lançamento ?"), QStringLiteral("Anulação de Lançamentos")))
        return;
    Table mov(db(), QStringLiteral("cp_socio"));
    const qint64 rid = currentRowid();
    if (rid > 0 && mov.goTo(rid)) {
        if (mov.dec(QStringLiteral("vpago")) > Decimal(0, 2)) {
            fail(kPaid, nullptr);
        } else if (older_ && paidOnRow(mov)
                   && !dialogs().question(QStringLiteral("ATENÇÂO: Este movimento já se encontra pago. Mesmo assim confirma anulação?"),
                                          QStringLiteral("Anulação de Lançamentos"))) {
            // kept
        } else {
            Transaction tx(db());
            if (!mov.remove() || !tx.commit())
                dialogs().info(mov.lastError());
        }
    }
    // The position is kept so that the cursor ends on the row that followed the removed one.
    // Removing the last of five rows, index 4, leaves four, so the cursor goes to index 3; with no
    // rows left it becomes -1.
    const int row = Grid1->currentRow();
    loadGrid(false);
    Grid1->setCurrentRow(qMin(row, Grid1->rowCount() - 1));
    listStep();
}

// Drops the entry without writing anything. It goes to the list even when the member has no rows,
// which is one way for "Alterar" to be used on an empty list.
void CpSocioForm::desfazer()
{
    para_pagamento = existe_pagamento = false;
    cp_geral_alteracao = false;
    changing_ = 0;
    loadGrid(true);
    listStep();
}

// Whether the member field is enabled tells the steps apart. At the member step the form closes;
// from the list or an entry the first press goes back to the member step and a second one closes.
void CpSocioForm::sairClicked()
{
    if (xsocio->isEnabled()) {
        closeForm();
        return;
    }
    hidePickers(this);
    cp_geral_alteracao = false;
    para_pagamento = existe_pagamento = false;
    changing_ = 0;
    xsocio->setValue(0);
    nomesocio->clear();
    // Enabled before focusNow(), since a disabled widget cannot take the focus, and memberStep()
    // disables the list and the entry after the focus has left them.
    xsocio->setEnabled(true);
    focusNow(xsocio);
    memberStep();
}

// Prepares the payment of the current row: its data is loaded for display and only the payment
// number and date can be edited. save() then replaces the row with one that carries both.
void CpSocioForm::pagar()
{
    if (!dialogs().question(QStringLiteral("Deseja efectuar pagamento ?"), QStringLiteral("Pagamentos"))) {
        listStep();
        return;
    }
    Table mov(db(), QStringLiteral("cp_socio"));
    const qint64 rid = currentRowid();
    if (rid <= 0 || !mov.goTo(rid)) {
        listStep();
        return;
    }
    if (mov.dec(QStringLiteral("vpago")) > Decimal(0, 2)) {
        fail(kPaid, nullptr);
        listStep();
        return;
    }
    cp_geral_alteracao = false;
    existe_pagamento = false;
    para_pagamento = true;
    changing_ = rid;
    xdata->setValue(mov.date(QStringLiteral("data")));
    xcodigo->setValue(mov.num(QStringLiteral("codigo")));
    xtipo->setText(mov.text(QStringLiteral("tipo")));
    xnome_cp->setValue(mov.text(QStringLiteral("nome_cp")));
    xquant->setValue(mov.dec(QStringLiteral("quant")));
    xpreco_un->setValue(mov.dec(QStringLiteral("preco_un")));
    xtotal->setValue(mov.dec(QStringLiteral("total")));
    xanilha1->setValue(mov.text(QStringLiteral("anilha1")));
    xanilha2->setValue(mov.text(QStringLiteral("anilha2")));
    // Loading the row fills the total field but not exactTotal_, which the older layout checks and
    // saves, so it is worked out from the loaded quantity, price and type.
    computeTotal();
    // The next free number is only a proposal: it can be typed over, and giving several movements
    // the same number puts them on one receipt in comprovativo().
    xdocpag->setValue(receipt::nextDocNumber(db(), QStringLiteral("cp_socio"), QStringLiteral("doc_pag")));
    xdatapag->setValue(remembered_);
    // The payment step.
    xdocpag->setEnabled(true);
    xdatapag->setEnabled(true);
    {
        QuietFocus q(this);
        xdocpag->setFocus(Qt::OtherFocusReason);
    }
    // Disabled after the focus has moved to the payment number, so that closing the list or the
    // button just pressed does not send the focus off to another field.
    for (QWidget *w : std::initializer_list<QWidget *>{xdata, xcodigo, xnome_cp, xquant, xpreco_un, xanilha1, xanilha2,
                                                       Grid1, xsocio, novo_, anular_, ALTERAR, pagar_, Comprovativo})
        w->setEnabled(false);
    guardar->setEnabled(true);
    reverter->setEnabled(true);
    sair->setEnabled(true);
}

// Prints one receipt for the payment number of the current row. All of the member's listed
// movements with that number go on it: if three rows carry 17, printing from one of them lists all
// three, with the payment date taken from the current row.
void CpSocioForm::comprovativo()
{
    const int current = Grid1->currentRow();
    receipt::Request r;
    r.templateName = QStringLiteral("LREC");
    r.socio = xsocio->value();
    r.docPag = Grid1->currentValue(QStringLiteral("doc_pag")).toLongLong();
    r.dataPag = QDate::fromString(Grid1->currentValue(QStringLiteral("data_pag")).toString(), Qt::ISODate);
    {
        Table mov(db(), QStringLiteral("cp_socio"));
        // The member's movements in list order.
        for (int i = 0; i < Grid1->rowCount(); ++i) {
            if (Grid1->value(i, QStringLiteral("doc_pag")).toLongLong() != r.docPag)
                continue;
            // The list supplies just the row id; the receipt line is built from the stored row. A
            // row that can no longer be reached is left out.
            if (mov.goTo(Grid1->value(i, QStringLiteral("rid")).toLongLong()))
                r.rows << receipt::olderMovementRow(mov);
        }
    }
    QString error;
    if (!receipt::print(db(), r, &error))
        dialogs().info(error);
    loadGrid(false);
    // Printing removes nothing from the list, so the same index is used again without the limit
    // that anular() needs.
    Grid1->setCurrentRow(current);
    listStep();
}

namespace {
ZRM_REGISTER_FORM("cp_socio", CpSocioForm)
}

} // namespace zrm
