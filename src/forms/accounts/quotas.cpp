/*
 * Takes the user through year, member and months, with saida holding the current step. Leaving the
 * member field checks the member, fills in the year's missing months in one transaction and only
 * then loads the grid. Payments run through DuesPaymentForm, for which this class supplies the row
 * prefix, the receipt text and its own write for a whole year. Those overrides read socio and ano,
 * so both are set before the grid is loaded. leave() walks the steps back one at a time.
 */
#include "forms/accounts/quotas.h"

#include "forms/accounts/dues_common.h"
#include "forms/accounts/receipt.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "ui/fields.h"
#include "ui/grid.h"
#include "ui/maintenance.h"
#include "ui/picker.h"
#include "ui/registry.h"

#include <QFrame>
#include <QResizeEvent>
#include <QShowEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QToolButton>

namespace zrm {

namespace {
const QString kTable = QStringLiteral("quotas");

// The key holds the member in 5 places, the year in 4 and the month in 2. rowsPrefix() builds the
// same first two parts, so the widths and their order must change in both places together.
QString monthKey(qint64 socio, qint64 ano, qint64 mes)
{
    return keys::str(socio, 5) + keys::str(ano, 4) + keys::str(mes, 2);
}
} // namespace

QuotasForm::QuotasForm()
    : DuesPaymentForm({QStringLiteral("quotas"), kTable, QStringLiteral("\"mes\", "), QStringLiteral("~~"),
                       QStringLiteral("Lquota"),
                       QStringLiteral("Esta quota foi anulada noutra janela entretanto. Nada foi gravado."),
                       QStringLiteral("Esta quota foi paga noutra janela entretanto. Nada foi gravado.")})
{
    setCaption(QStringLiteral("Gestão de Quotas"));
    setIconPicture(QStringLiteral("situac.ico"));

    xano = numberField(QStringLiteral("xano"), 4, this);
    xsocio = numberField(QStringLiteral("xsocio"), 6, this);
    nomesocio = new QLineEdit(this);
    nomesocio->setObjectName(QStringLiteral("nomesocio"));
    nomesocio->setReadOnly(true);
    nomesocio->setFocusPolicy(Qt::NoFocus);
    // Six tenths of thirty capital Ms, the room of about 18 of them.
    nomesocio->setMinimumWidth(nomesocio->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('M'))) * 6 / 10);

    Picker::Spec s;
    s.name = QStringLiteral("vis_socio");
    s.title = QStringLiteral("Visualização de Sócio");
    s.titleName = QStringLiteral("TITULO_SOCIO");
    s.listName = QStringLiteral("SOCIO_LIST");
    s.panelName = QStringLiteral("SOCIO_PANEL");
    s.select = QStringLiteral("SELECT numero, nome FROM ") + db().ref(QStringLiteral("tconcorr"))
               + QStringLiteral(" WHERE _deleted = 0");
    s.columns = {{QStringLiteral("numero"), QStringLiteral("Cód."), 55, QStringLiteral("numero"),
                  Qt::AlignRight | Qt::AlignVCenter},
                 {QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("nome, numero")}};
    s.orders = {{QStringLiteral("SOCIO_COD"), QStringLiteral("Cód."), QStringLiteral("numero")},
                {QStringLiteral("SOCIO_NOME"), QStringLiteral("Nome"), QStringLiteral("nome, numero")}};
    s.fills = {{QStringLiteral("numero"), xsocio}, {QStringLiteral("nome"), nomesocio}};
    s.focusTarget = xsocio;
    s.emptyMessage = QStringLiteral("Tem de preencher a Tabela de Sócios.");
    vis_socio = new Picker(this, s, db().sql());
    vis_socio->button()->setToolTip(QStringLiteral("Visualização de Sócio"));
    // In the Tab order right after the member: Tab leaves the member field for it.
    vis_socio->button()->setFocusPolicy(Qt::StrongFocus);

    Grid1 = new QueryGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->addColumn({QStringLiteral("mes"), QStringLiteral("Mes"), 50, {}, Qt::AlignRight | Qt::AlignVCenter});
    Grid1->addColumn({QStringLiteral("valor_t"), QStringLiteral("Valor"), 90, {}, Qt::AlignRight | Qt::AlignVCenter});
    Grid1->addColumn({QStringLiteral("doc_pag"), QStringLiteral("Doc. Pag."), 90, {}, Qt::AlignRight | Qt::AlignVCenter});
    Grid1->addColumn({QStringLiteral("data_t"), QStringLiteral("Data Pag."), 100, {}, Qt::AlignCenter});
    Grid1->setKeyColumns({QStringLiteral("rid")});
    Grid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        // Twelve rows and the header, all at once.
        const int row = Grid1->fontMetrics().height() + 8;
        Grid1->setFixedHeight(row * 12 + Grid1->header()->sizeHint().height() + 2 * Grid1->frameWidth() + 4);
        // 50 + 90 + 90 + 100 = 330 repeats the four column widths above. Both scroll bars are off,
        // so a wider or an added column has to be counted here too or it is cut off.
        Grid1->setFixedWidth(50 + 90 + 90 + 100 + 2 * Grid1->frameWidth() + 2);
    }

    makePaymentControls();
    // Every unpaid month of the year at once: with "Pagar" in the row buttons.
    pagarano = dues::button(QStringLiteral("pagarano"), QStringLiteral("Pagar Ano"), {}, this);
    extraPay = {pagarano};

    auto *top = new QGridLayout;
    top->setHorizontalSpacing(6);
    top->addWidget(new QLabel(QStringLiteral("Ano :"), this), 0, 0);
    top->addWidget(xano, 0, 1, Qt::AlignLeft);
    top->addWidget(new QLabel(QStringLiteral("Sócio :"), this), 1, 0);
    auto *member = new QHBoxLayout;
    member->setSpacing(4);
    member->addWidget(xsocio);
    member->addWidget(vis_socio->button());
    member->addWidget(nomesocio, 1);
    top->addLayout(member, 1, 1);
    top->setColumnStretch(1, 1);

    layOut(top, false);

    setTabOrder(xano, xsocio);
    setTabOrder(xsocio, vis_socio->button());
    setTabOrder(vis_socio->button(), Grid1);
    entryTabOrder();

    setExitControl(sair);
    // Entering one of these controls closes the member list. The picker's own button is left out,
    // as the list is opened from there.
    for (QWidget *w : std::initializer_list<QWidget *>{xano, xsocio, Grid1, xdocpag, xdatapag, pagar, pagarano,
                                                       ALTERAR, anular, Comprovativo, guardar, reverter, sair})
        onEnter(w, [this] { vis_socio->hide(); });
    onEnter(xano, [this] { enterYear(); });
    onEnter(xsocio, [this] { enterMember(); });
    onLeave(xsocio, [this] { openMember(); });
    wirePayment();
    // Op::PayYear is what later makes writePayment() go through all twelve months instead of
    // handing over to the base class.
    onClick(pagarano, [this] { startPayment(Op::PayYear); });

    xdata = QDate::currentDate();
    xano->setValue(QDate::currentDate().year());
    xdocpag->setValue(0);
    xdatapag->setValue(QDate());
    lockAll();
    xano->setFocus();
}

QuotasForm::~QuotasForm()
{
    // The lists read through the form's connection: they go first.
    delete vis_socio->panel();
    delete vis_socio;
}

void QuotasForm::resizeEvent(QResizeEvent *e)
{
    Form::resizeEvent(e);
    placePanel();
}

void QuotasForm::showEvent(QShowEvent *e)
{
    Form::showEvent(e);
    placePanel();
}

// The panel is placed by hand from the geometry of other widgets, so it is computed again on each
// resize and show. It is at most 360 wide and keeps 10 pixels free on the right: with the member
// field at 60, a form 400 wide gives 330, one 600 wide gives 360. The height does not go below
// 140, even if the panel then reaches past the top of sair.
void QuotasForm::placePanel()
{
    // Under the member's number, over the months.
    QFrame *p = vis_socio->panel();
    const int left = xsocio->geometry().left();
    const int top = nomesocio->geometry().bottom() + 4;
    const int bottom = sair->geometry().top() - 6;
    p->setGeometry(left, top, qMin(360, width() - left - 10), qMax(140, bottom - top));
}

// Both ends are included: 1900 and 2100 pass, 1899 and 2101 do not.
bool QuotasForm::yearOk() const
{
    const qint64 y = xano->value();
    return y >= 1900 && y <= 2100;
}

void QuotasForm::enterYear()
{
    saida = Step::Year;
    lockAll();
}

void QuotasForm::enterMember()
{
    // saida is not touched on a bad year, so the form does not count as being in the member step.
    if (!yearOk()) {
        fail(QStringLiteral("Introduza um ano correcto."), xano);
        return;
    }
    saida = Step::Member;
    lockAll();
}

// Runs when the member field is left. Each refusal returns before socio, ano and the grid change,
// and only a member who passes all the checks gets rows written.
void QuotasForm::openMember()
{
    // No message here, since enterMember() reports the bad year.
    if (!yearOk())
        return;
    const qint64 n = xsocio->value();
    // The seek also places tconcorr on the member, and the name, quota, category and active flag
    // below are read from that row. Zero clears the name quietly; an unknown number also opens the
    // member list.
    if (n == 0 || !tconcorr.seek(keys::str(n, 5))) {
        nomesocio->clear();
        if (n > 0)
            later([this] {
                if (!isClosing())
                    vis_socio->open();
            });
        return;
    }
    nomesocio->setText(tconcorr.text(QStringLiteral("nome")));
    const Decimal quota = tconcorr.dec(QStringLiteral("quota"));
    if (quota <= Decimal(0)) {
        fail(QStringLiteral("Este sócio não tem a quota mensal definida na sua ficha."), xsocio);
        return;
    }
    if (!dues::categoryPays(categ, tconcorr.num(QStringLiteral("categ")))) {
        fail(QStringLiteral("Este sócio tem uma categoria que não paga quotas."), xsocio);
        return;
    }
    if (tconcorr.text(QStringLiteral("activo")).trimmed() == QLatin1String("N")) {
        fail(QStringLiteral("Este sócio está sinalizado como não activo."), xsocio);
        return;
    }

    const qint64 y = xano->value();
    {
        // The twelve months in one transaction: all of them, or none.
        Transaction tx(db());
        bool ok = tx.ok();
        // A missing month is added as unpaid, with document 0 and no date. An existing unpaid
        // month takes the member's current quota, while a paid one keeps the amount it was paid
        // at. If the quota goes from 5 to 6 with months 1 to 3 paid, those stay at 5 and months 4
        // to 12 become 6. Opening the same year again adds nothing twice.
        for (qint64 mes = 1; ok && mes <= 12; ++mes) {
            if (!dues.seek(monthKey(n, y, mes)))
                ok = dues.append({{QStringLiteral("socio"), n},
                                    {QStringLiteral("ano"), y},
                                    {QStringLiteral("mes"), mes},
                                    {QStringLiteral("valor"), QVariant::fromValue(quota)},
                                    {QStringLiteral("doc_pag"), 0},
                                    {QStringLiteral("data_pag"), QDate()}});
            else if (dues.num(QStringLiteral("doc_pag")) <= 0 && dues.dec(QStringLiteral("valor")) != quota)
                ok = dues.set(QStringLiteral("valor"), QVariant::fromValue(quota));
        }
        if (!ok || !tx.commit()) {
            // The error text is fetched before the rollback, which could replace it. The table's
            // own message comes first, and the connection's is used when that is empty.
            const QString why = dues.lastError().isEmpty() ? db().lastError() : dues.lastError();
            tx.rollback();
            fail(QStringLiteral("Não foi possível criar as quotas do sócio: ") + why, xsocio);
            return;
        }
    }
    // Set only after the commit and before loadGrid(), because rowsPrefix() builds the grid's
    // range from these two.
    socio = n;
    ano = y;
    loadGrid();
    Grid1->setCurrentRow(0);
    toRows();
    // The focus change waits until the current event is done, so the conditions are tested when it
    // runs; by then the form may be closing or in another step.
    later([this] {
        // Not when the user went on to the member list.
        if (!isClosing() && saida == Step::Rows && Grid1->isEnabled() && !vis_socio->isOpen())
            focusNow(Grid1);
    });
}

QString QuotasForm::rowsPrefix() const
{
    return keys::str(socio, 5) + keys::str(ano, 4);
}

QString QuotasForm::receiptText()
{
    return receipt::monthlyText(dues.num(QStringLiteral("mes")), ano);
}

// Only the whole-year payment is handled here. All its months get the same document and date, and
// months already paid are skipped, so their earlier document stays. With months 1 to 4 paid, 5 to
// 12 are written. The first failed write ends the loop and gives false.
bool QuotasForm::writePayment(qint64 doc, const QDate &date)
{
    if (op != Op::PayYear)
        return DuesPaymentForm::writePayment(doc, date);
    bool ok = true;
    for (qint64 mes = 1; ok && mes <= 12; ++mes)
        if (dues.seek(monthKey(socio, ano, mes)) && dues.num(QStringLiteral("doc_pag")) <= 0)
            ok = dues.replace({{QStringLiteral("doc_pag"), doc}, {QStringLiteral("data_pag"), date}});
    return ok;
}

// One step back for each call: months to member, member to year, and from the year the form
// closes.
void QuotasForm::leave()
{
    switch (saida) {
    case Step::Rows:
        // Cleared first, since entryOpen() is true as long as op is set.
        op = Op::None;
        xsocio->setValue(0);
        nomesocio->clear();
        focusNow(xsocio);
        // Assigned after the focus change, so this step stands whatever the focus handlers set,
        // and before lockAll().
        saida = Step::Member;
        lockAll();
        break;
    case Step::Member:
        focusNow(xano);
        saida = Step::Year;
        lockAll();
        break;
    case Step::Year:
        closeForm();
        break;
    }
}

} // namespace zrm

ZRM_REGISTER_FORM("quotas", zrm::QuotasForm)
