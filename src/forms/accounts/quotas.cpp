#include "forms/accounts/quotas.h"

#include "forms/accounts/dues_common.h"
#include "forms/accounts/receipt.h"
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "ui/dialogs.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zrm {

namespace {
const QString kTable = QStringLiteral("quotas");

QString monthKey(qint64 socio, qint64 ano, qint64 mes)
{
    return keys::str(socio, 5) + keys::str(ano, 4) + keys::str(mes, 2);
}
} // namespace

QuotasForm::QuotasForm()
    : Form(QStringLiteral("quotas")),
      tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr")),
      quotas(db(), kTable, kTable),
      categ(db(), QStringLiteral("categ"), QStringLiteral("categ"))
{
    setCaption(QStringLiteral("Gestão de Quotas"));
    setIconPicture(QStringLiteral("situac.ico"));

    xano = numberField(QStringLiteral("xano"), 4, this);
    xsocio = numberField(QStringLiteral("xsocio"), 6, this);
    nomesocio = new QLineEdit(this);
    nomesocio->setObjectName(QStringLiteral("nomesocio"));
    nomesocio->setReadOnly(true);
    nomesocio->setFocusPolicy(Qt::NoFocus);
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
        Grid1->setFixedWidth(50 + 90 + 90 + 100 + 2 * Grid1->frameWidth() + 2);
    }

    xdocpag = numberField(QStringLiteral("xdocpag"), 6, this);
    xdatapag = new DateEdit(this);
    xdatapag->setObjectName(QStringLiteral("xdatapag"));

    pagar = dues::button(QStringLiteral("pagar"), QStringLiteral("Pagar"), {}, this);
    pagarano = dues::button(QStringLiteral("pagarano"), QStringLiteral("Pagar Ano"), {}, this);
    ALTERAR = dues::button(QStringLiteral("ALTERAR"), QStringLiteral("Alterar Pag."), {}, this);
    anular = dues::button(QStringLiteral("anular"), QStringLiteral("Anular Pag."), QStringLiteral("wzdelete.bmp"), this);
    Comprovativo = dues::button(QStringLiteral("Comprovativo"), QStringLiteral("Comprovativo"),
                                QStringLiteral("wzprint.bmp"), this);
    guardar = dues::button(QStringLiteral("guardar"), QStringLiteral("Guardar"), QStringLiteral("wzsave.bmp"), this);
    reverter = dues::button(QStringLiteral("reverter"), QStringLiteral("Desfazer"), QStringLiteral("wzundo.bmp"), this);
    sair = dues::button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this);
    // Tab from the payment date reaches "Guardar", whose check runs on entry.
    guardar->setFocusPolicy(Qt::StrongFocus);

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

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {pagar, pagarano, ALTERAR, anular, Comprovativo})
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
    middle->addWidget(Grid1);
    middle->addSpacing(10);
    middle->addLayout(side);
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
    v->addLayout(middle);
    v->addSpacing(6);
    v->addLayout(bottom);

    setTabOrder(xano, xsocio);
    setTabOrder(xsocio, vis_socio->button());
    setTabOrder(vis_socio->button(), Grid1);
    setTabOrder(Grid1, xdocpag);
    setTabOrder(xdocpag, xdatapag);
    setTabOrder(xdatapag, guardar);

    setExitControl(sair);
    for (QWidget *w : std::initializer_list<QWidget *>{xano, xsocio, Grid1, xdocpag, xdatapag, pagar, pagarano,
                                                       ALTERAR, anular, Comprovativo, guardar, reverter, sair})
        onEnter(w, [this] { vis_socio->hide(); });
    onEnter(xano, [this] { enterYear(); });
    onEnter(xsocio, [this] { enterMember(); });
    onLeave(xsocio, [this] { openMember(); });
    onEnter(Grid1, [this] { rowButtons(); });
    connect(Grid1, &QueryList::currentRowChanged, this, [this] { rowButtons(); });
    onEnter(guardar, [this] { entryComplete(); });

    onClick(pagar, [this] { startPayment(Op::Pay); });
    onClick(pagarano, [this] { startPayment(Op::PayYear); });
    onClick(ALTERAR, [this] { startChange(); });
    onClick(anular, [this] { cancelPayment(); });
    onClick(Comprovativo, [this] { receipt(); });
    onClick(guardar, [this] {
        if (checks(guardar))
            save();
    });
    onClick(reverter, [this] { undo(); });
    onClick(sair, [this] { leave(); });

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
    delete Grid1;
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

void QuotasForm::placePanel()
{
    // Under the member's number, over the months.
    QFrame *p = vis_socio->panel();
    const int left = xsocio->geometry().left();
    const int top = nomesocio->geometry().bottom() + 4;
    const int bottom = sair->geometry().top() - 6;
    p->setGeometry(left, top, qMin(360, width() - left - 10), qMax(140, bottom - top));
}

bool QuotasForm::yearOk() const
{
    const qint64 y = xano->value();
    return y >= 1900 && y <= 2100;
}

void QuotasForm::lockAll()
{
    op = Op::None;
    Grid1->setEnabled(false);
    xdocpag->setValue(0);
    xdatapag->setValue(QDate());
    xdocpag->setEnabled(false);
    xdatapag->setEnabled(false);
    for (QPushButton *b : {guardar, reverter, pagar, pagarano, ALTERAR, anular, Comprovativo})
        b->setEnabled(false);
}

void QuotasForm::enterYear()
{
    saida = Step::Year;
    lockAll();
}

void QuotasForm::enterMember()
{
    if (!yearOk()) {
        fail(QStringLiteral("Introduza um ano correcto."), xano);
        return;
    }
    saida = Step::Member;
    lockAll();
}

void QuotasForm::openMember()
{
    if (!yearOk())
        return;
    const qint64 n = xsocio->value();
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
        for (qint64 mes = 1; ok && mes <= 12; ++mes) {
            if (!quotas.seek(monthKey(n, y, mes)))
                ok = quotas.append({{QStringLiteral("socio"), n},
                                    {QStringLiteral("ano"), y},
                                    {QStringLiteral("mes"), mes},
                                    {QStringLiteral("valor"), QVariant::fromValue(quota)},
                                    {QStringLiteral("doc_pag"), 0},
                                    {QStringLiteral("data_pag"), QDate()}});
            else if (quotas.num(QStringLiteral("doc_pag")) <= 0 && quotas.dec(QStringLiteral("valor")) != quota)
                ok = quotas.set(QStringLiteral("valor"), QVariant::fromValue(quota));
        }
        if (!ok || !tx.commit()) {
            const QString why = quotas.lastError().isEmpty() ? db().lastError() : quotas.lastError();
            tx.rollback();
            fail(QStringLiteral("Não foi possível criar as quotas do sócio: ") + why, xsocio);
            return;
        }
    }
    socio = n;
    ano = y;
    loadGrid();
    Grid1->setCurrentRow(0);
    toRows();
    later([this] {
        // Not when the user went on to the member list.
        if (!isClosing() && saida == Step::Rows && Grid1->isEnabled() && !vis_socio->isOpen())
            focusNow(Grid1);
    });
}

void QuotasForm::loadGrid()
{
    const QString key = catalog::find(kTable)->tag(kTable)->key.sql;
    const QString prefix = keys::str(socio, 5) + keys::str(ano, 4);
    Grid1->setSource(db().sql(),
                     QStringLiteral("SELECT rowid AS rid, \"mes\", ") + dues::sqlAmount(QStringLiteral("valor"))
                         + QStringLiteral(" AS valor_t, \"doc_pag\", ") + dues::sqlDate(QStringLiteral("data_pag"))
                         + QStringLiteral(" AS data_t, ") + key + QStringLiteral(" AS k FROM ") + db().ref(kTable)
                         + QStringLiteral(" WHERE \"_deleted\" = 0 AND ") + key + QStringLiteral(" >= ? AND ") + key
                         + QStringLiteral(" <= ?"),
                     {prefix, prefix + QStringLiteral("~~")});
    Grid1->setOrderBy(QStringLiteral("k"));
}

void QuotasForm::toRows()
{
    saida = Step::Rows;
    op = Op::None;
    Grid1->setEnabled(true);
    xdocpag->setValue(0);
    xdatapag->setValue(QDate());
    xdocpag->setEnabled(false);
    xdatapag->setEnabled(false);
    guardar->setEnabled(false);
    reverter->setEnabled(false);
    rowButtons();
}

bool QuotasForm::currentMonth()
{
    const QVariant rid = Grid1->currentValue(QStringLiteral("rid"));
    return rid.isValid() && quotas.goTo(rid.toLongLong());
}

void QuotasForm::rowButtons()
{
    if (saida != Step::Rows || op != Op::None)
        return;
    bool free = false, paid = false;
    if (currentMonth() && quotas.dec(QStringLiteral("valor")) > Decimal(0)) {
        free = dues::unpaid(quotas.num(QStringLiteral("doc_pag")), quotas.date(QStringLiteral("data_pag")));
        paid = !free;
    }
    pagar->setEnabled(free);
    pagarano->setEnabled(free);
    Comprovativo->setEnabled(paid);
    ALTERAR->setEnabled(paid);
    anular->setEnabled(paid);
}

void QuotasForm::backToGrid()
{
    if (isClosing())
        return;
    if (saida == Step::Rows && Grid1->isEnabled())
        focusNow(Grid1);
    rowButtons();
}

void QuotasForm::startPayment(Op which)
{
    if (!dialogs().question(QStringLiteral("Deseja efectuar pagamento ?"), QStringLiteral("Pagamentos"))) {
        backToGrid();
        return;
    }
    if (!currentMonth()) {
        backToGrid();
        return;
    }
    entryRow = quotas.recno();
    op = which;
    openEntry(dues::nextDoc(db(), kTable), xdata);
}

void QuotasForm::startChange()
{
    if (!dialogs().question(QStringLiteral("Deseja alterar Pagamento ?"), QStringLiteral("Alteração de Pagamentos"))) {
        backToGrid();
        return;
    }
    if (!currentMonth()) {
        backToGrid();
        return;
    }
    entryRow = quotas.recno();
    op = Op::Change;
    openEntry(quotas.num(QStringLiteral("doc_pag")), quotas.date(QStringLiteral("data_pag")));
}

void QuotasForm::openEntry(qint64 doc, const QDate &date)
{
    xdocpag->setEnabled(true);
    xdatapag->setEnabled(true);
    guardar->setEnabled(true);
    reverter->setEnabled(true);
    xdocpag->setValue(doc);
    xdatapag->setValue(date);
    focusNow(xdocpag);
    xdocpag->selectAll();
    Grid1->setEnabled(false);
    for (QPushButton *b : {pagar, pagarano, ALTERAR, anular, Comprovativo})
        b->setEnabled(false);
}

void QuotasForm::cancelPayment()
{
    if (!dialogs().question(QStringLiteral("Deseja anular Pagamento ?"), QStringLiteral("Anulação de pagamentos"))) {
        backToGrid();
        return;
    }
    // The grid first: the button the user pressed is disabled once the row is unpaid.
    if (Grid1->isEnabled())
        focusNow(Grid1);
    if (currentMonth()) {
        Transaction tx(db());
        if (!quotas.replace({{QStringLiteral("doc_pag"), 0}, {QStringLiteral("data_pag"), QDate()}}) || !tx.commit()) {
            const QString why = quotas.lastError().isEmpty() ? db().lastError() : quotas.lastError();
            tx.rollback();
            dialogs().info(QStringLiteral("Não foi possível anular o pagamento: ") + why);
        }
    }
    Grid1->refresh();
    backToGrid();
}

bool QuotasForm::entryComplete()
{
    if (op == Op::None)
        return true;
    if (xdocpag->value() == 0 || !xdatapag->value().isValid()) {
        fail(QStringLiteral("Tem de preencher o numero de documento e data de pagamento."), xdocpag);
        return false;
    }
    return true;
}

void QuotasForm::save()
{
    if (op == Op::None)
        return;
    const qint64 doc = xdocpag->value();
    const QDate date = xdatapag->value();
    // Another copy of the form may have removed or paid the month meanwhile.
    if (op != Op::PayYear) {
        QString stale;
        if (!quotas.goTo(entryRow))
            stale = QStringLiteral("Esta quota foi anulada noutra janela entretanto. Nada foi gravado.");
        else if (op == Op::Pay
                 && !dues::unpaid(quotas.num(QStringLiteral("doc_pag")), quotas.date(QStringLiteral("data_pag"))))
            stale = QStringLiteral("Esta quota foi paga noutra janela entretanto. Nada foi gravado.");
        if (!stale.isEmpty()) {
            undo();
            Grid1->refresh();
            rowButtons();
            fail(stale, Grid1);
            return;
        }
    }
    bool ok = true;
    {
        Transaction tx(db());
        ok = tx.ok();
        if (op == Op::PayYear) {
            for (qint64 mes = 1; ok && mes <= 12; ++mes)
                if (quotas.seek(monthKey(socio, ano, mes)) && quotas.num(QStringLiteral("doc_pag")) <= 0)
                    ok = quotas.replace({{QStringLiteral("doc_pag"), doc}, {QStringLiteral("data_pag"), date}});
        } else {
            ok = ok && quotas.goTo(entryRow)
                 && quotas.replace({{QStringLiteral("doc_pag"), doc}, {QStringLiteral("data_pag"), date}});
        }
        if (!ok || !tx.commit()) {
            const QString why = quotas.lastError().isEmpty() ? db().lastError() : quotas.lastError();
            tx.rollback();
            fail(QStringLiteral("Não foi possível gravar o pagamento: ") + why, xdocpag);
            return;
        }
    }
    if (op != Op::PayYear)
        xdata = date;
    op = Op::None;
    Grid1->setEnabled(true);
    focusNow(Grid1);
    Grid1->refresh();
    focusNow(Grid1);
    toRows();
}

void QuotasForm::undo()
{
    op = Op::None;
    Grid1->setEnabled(true);
    focusNow(Grid1);
    toRows();
}

void QuotasForm::receipt()
{
    if (!currentMonth())
        return;
    const QVariantList key = Grid1->currentKey();
    receipt::Request r;
    r.templateName = QStringLiteral("Lquota");
    r.socio = socio;
    r.docPag = quotas.num(QStringLiteral("doc_pag"));
    r.dataPag = quotas.date(QStringLiteral("data_pag"));
    const QString prefix = keys::str(socio, 5) + keys::str(ano, 4);
    for (quotas.seekPrefix(prefix); !quotas.eof() && quotas.key().startsWith(prefix); quotas.next())
        if (quotas.num(QStringLiteral("doc_pag")) == r.docPag)
            r.rows << receipt::duesRow(quotas, receipt::monthlyText(quotas.num(QStringLiteral("mes")), ano));
    QString error;
    if (!receipt::print(db(), r, &error))
        dialogs().info(error);
    Grid1->setCurrentKey(key);
    backToGrid();
}

void QuotasForm::leave()
{
    switch (saida) {
    case Step::Rows:
        op = Op::None;
        xsocio->setValue(0);
        nomesocio->clear();
        focusNow(xsocio);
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
