/*
 * Prints one member's account statement. Entering the member field or activating the form sets the
 * default period, and the print button, once its checks pass, runs print(). That calls build() to
 * split the member's movements into debt before the period and rows inside it, publishes the
 * captions and both debts with setPub(), fills the shared table bkrec with the rows and previews
 * it through lcsoc. bkrec has to stay held from the fill until the preview returns.
 */
#include "forms/accounts/lcc.h"

#include "forms/accounts/receipt.h"
#include "forms/members/listing_rows.h"
#include "forms/members/print_common.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/scratch.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/maintenance.h"
#include "ui/picker.h"
#include "ui/registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace zrm {

LccForm::LccForm() : Form(QStringLiteral("lcc")), tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr"))
{
    setCaption(QStringLiteral("Extracto de conta"));
    setIconPicture(QStringLiteral("lista.ico"));

    const memprint::MemberField member = memprint::memberField(this);
    xlocal1 = member.xlocal1;
    nome_local1 = member.nome_local1;
    xdata1 = new DateEdit(this);
    xdata1->setObjectName(QStringLiteral("xdata1"));
    xdata1->setFormat(QStringLiteral("K"));
    xdata2 = new DateEdit(this);
    xdata2->setObjectName(QStringLiteral("xdata2"));
    xdata2->setFormat(QStringLiteral("K"));
    Optiongroup9 = new OptionGroup(this);
    Optiongroup9->setObjectName(QStringLiteral("Optiongroup9"));
    // The values 1 and 2 are what print() reads back: 2 asks for unpaid documents, and anything
    // else gives the whole statement.
    Optiongroup9->addOption(QStringLiteral("Option1"), QStringLiteral("Todos os documentos"), 1);
    Optiongroup9->addOption(QStringLiteral("Option2"), QStringLiteral("Documentos não pagos"), 2);
    Optiongroup9->setValue(1);
    Command1 = memprint::button(QStringLiteral("Command1"), QStringLiteral("Imprimir"), QStringLiteral("wzprint.bmp"), this, false);
    sair = memprint::button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this, true);
    setExitControl(sair);

    vis_local1 = memprint::memberListPicker(this, db(), member);

    QGridLayout *grid = memprint::memberGrid(this, member, vis_local1);
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    grid->addWidget(label(QStringLiteral("Da data :")), 1, 0);
    grid->addWidget(xdata1, 1, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("à data de documento :")), 2, 0);
    grid->addWidget(xdata2, 2, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Tipo :")), 3, 0);
    grid->addWidget(Optiongroup9, 3, 1, Qt::AlignLeft);
    grid->addWidget(vis_local1->panel(), 4, 0, 1, 2);
    // Row 4 keeps at least 170 pixels even while the picker's panel is hidden, so showing it does
    // not push the buttons down.
    grid->setRowMinimumHeight(4, 170);
    grid->setRowStretch(4, 1);
    memprint::buttonRow(grid, Command1, sair);
    setTabOrder(xlocal1, xdata1);
    setTabOrder(xdata1, xdata2);
    setTabOrder(xdata2, Command1);
    for (QRadioButton *o : Optiongroup9->options())
        o->setFocusPolicy(Qt::ClickFocus);

    // Runs each time focus reaches the member field, so returning here also replaces typed dates
    // with the default period. With no members the form closes itself; closingEmpty_ keeps a
    // second entry from queuing another message and close.
    onEnter(xlocal1, [this] {
        vis_local1->hide();
        defaultPeriod();
        if (!closingEmpty_ && !tconcorr.first()) {
            closingEmpty_ = true;
            // Copied now because the lambda runs later, when the member flag may have changed.
            const bool told = pickerToldEmpty_;
            later([this, told] {
                if (!told)
                    dialogs().info(memprint::noMembersMessage());
                closeForm();
            });
        }
    });
    // Remembers that the members table was found empty on the way into the picker, so that the
    // member field's handler closes the form without a second message.
    onEnter(vis_local1->button(), [this] {
        vis_local1->hide();
        pickerToldEmpty_ = !tconcorr.first();
    });
    memprint::memberChecks(this, member, tconcorr, Command1);
    onClick(Command1, [this] {
        if (checks(Command1))
            print();
    });
    onClick(sair, [this] { closeForm(); });

    activation = new memprint::Activation(this, [this] { activate(); });
    xlocal1->setFocus();
}

// The panel is reached through the picker, so it has to be deleted first; the reverse order would
// call panel() on a destroyed object.
LccForm::~LccForm()
{
    delete vis_local1->panel();
    delete vis_local1;
}

void LccForm::opened() { activation->start(); }

// Runs from 1 January of the current year to today: on 15 May 2024 that is 01/01/2024 to
// 15/05/2024.
void LccForm::defaultPeriod()
{
    const QDate today = QDate::currentDate();
    xdata1->setValue(QDate(today.year(), 1, 1));
    xdata2->setValue(today);
}

void LccForm::activate()
{
    vis_local1->hide();
    Optiongroup9->setValue(1);
    defaultPeriod();
    focusNow(xlocal1);
    xlocal1->selectAll();
}

// Static and free of the form's fields, so it can be called with just a database and the criteria.
// The rows come back in the order the listing reads them, and a member without movements gives no
// rows and two zero debts.
LccForm::Statement LccForm::build(Db &db, qint64 socio, const QString &nome, const QDate &from, const QDate &to,
                                  bool unpaidOnly)
{
    Statement st;
    // The member's movements in one read over the tag's keys that begin with the number.
    const Table::KeyRange member =
        Table::prefixRange(QStringLiteral("cp_socio"), QStringLiteral("cp_socio"), keys::str(socio, 5));
    const memprint::Listing l{QStringLiteral("cp_socio"), QStringLiteral("cp_socio"), member.where, member.binds};
    Decimal periodo(0, 2);
    for (const reports::Row &mov : memprint::listingRows(db, l)) {
        const QDate d = mov.value(QStringLiteral("data")).toDate();
        const Decimal total = mov.value(QStringLiteral("total")).value<Decimal>();
        const Decimal vpago = mov.value(QStringLiteral("vpago")).value<Decimal>();
        // What is still owed on the movement: a total of 50.00 with 20.00 paid leaves 30.00.
        const Decimal divida = (total - vpago).rescaled(2);
        // Compared as date keys: an empty date sorts before every date.
        const QString k = keys::dtos(d);
        // Tested before the unpaid filter, so the earlier debt is the same for both kinds of
        // statement. Undated movements also land here when the period has a start date.
        if (k < keys::dtos(from)) {
            st.anterior += divida;
            continue;
        }
        // Movements after the end date count in neither debt, so the total is the debt up to that
        // date and not the member's whole balance.
        if (k > keys::dtos(to))
            continue;
        // Only exact equality drops a row. Its debt is zero, so skipping it leaves the period's
        // sum unchanged.
        if (unpaidOnly && total == vpago)
            continue;
        periodo += divida;
        Table::Values r;
        for (const char *c : {"data", "codigo", "tipo", "nome_cp", "quant", "preco_un", "total", "pago", "descricao",
                              "anilha1", "anilha2"})
            r << std::pair{QString::fromLatin1(c), mov.value(QLatin1String(c))};
        r << std::pair{QStringLiteral("socio"), QVariant(socio)} << std::pair{QStringLiteral("divida"), QVariant::fromValue(divida)}
          << std::pair{QStringLiteral("nome"), QVariant(nome)};
        st.rows << r;
    }
    st.anterior = st.anterior.rescaled(2);
    // Earlier debt plus the period's: 30.00 from before and 45.00 inside give 75.00.
    st.total = (periodo + st.anterior).rescaled(2);
    return st;
}

void LccForm::print()
{
    const qint64 n = xlocal1->value();
    const bool unpaid = Optiongroup9->value().toInt() == 2;
    const QDate from = xdata1->value();
    const QDate to = xdata2->value();
    setPub(QStringLiteral("tipo_cc"), unpaid ? QStringLiteral("(Apenas os documentos não pagos)")
                                             : QStringLiteral("(Todos os movimentos)"));
    setPub(QStringLiteral("periodos"), QStringLiteral("Da data ") + from.toString(QStringLiteral("dd/MM/yyyy"))
                                           + QStringLiteral(" à data ") + to.toString(QStringLiteral("dd/MM/yyyy")));
    receipt::setClubParams(db());
    const Statement st = build(db(), n, tconcorr.text(QStringLiteral("nome")), from, to, unpaid);
    setPub(QStringLiteral("divida_anterior"), st.anterior.toString());
    setPub(QStringLiteral("divida_total"), st.total.toString());
    bool shown = false;
    {
        receipt::Hold hold;
        QString error;
        // When the hold is refused, fill() is not called and error stays empty; that is how the
        // message below tells a busy table from a failed fill.
        if (!hold.ok() || !receipt::fill(db(), st.rows, &error)) {
            dialogs().info(error.isEmpty() ? QStringLiteral("A tabela de comprovativos está em uso por outro formulário.") : error);
        } else {
            shown = reports::preview(QStringLiteral("lcsoc"),
                                     memprint::listingRows(db(), {QStringLiteral("bkrec"), QStringLiteral("bkrec")}));
        }
    }
    focusNow(xlocal1);
    // The form is reactivated, with its defaults restored, only after a preview was shown; after a
    // failure the option chosen stays as it was.
    if (shown)
        activation->activated();
}

} // namespace zrm

ZRM_REGISTER_FORM("lcc", zrm::LccForm)
