/*
 * Asks for a period and an order and previews the matching sales. imprimir() publishes the heading
 * texts, has ledger::fillListing gather the rows for a Selection, then reads them back through
 * bklcpRows in the chosen order for the template. opened() starts the activation, whose callback
 * is defaults(), and a preview that was shown signals the activation again.
 */
#include "forms/accounts/lcp_gv.h"

#include "forms/ledger/listings.h"
#include "forms/ledger/money.h"
#include "forms/members/print_common.h"
#include "platform/db.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace zrm::accounts {

LcpGvForm::LcpGvForm() : Form(QStringLiteral("lcp_gv"))
{
    setCaption(QStringLiteral("Listagem de anillhas vendidas"));
    setIconPicture(QStringLiteral("lista.ico"));
    xDATA1 = new DateEdit(this);
    xDATA1->setObjectName(QStringLiteral("xDATA1"));
    xdata2 = new DateEdit(this);
    xdata2->setObjectName(QStringLiteral("xdata2"));
    Optiongroup1 = new OptionGroup(this);
    Optiongroup1->setObjectName(QStringLiteral("Optiongroup1"));
    // addOption returns the new button, so its focus policy is set on the spot; with click-only
    // focus, Tab goes from the end date to the print button.
    Optiongroup1->addOption(QStringLiteral("Optiongroup1_Option1"), QStringLiteral("Data de movimento"), 1)
        ->setFocusPolicy(Qt::ClickFocus);
    Optiongroup1->addOption(QStringLiteral("Optiongroup1_Option2"), QStringLiteral("Anilha"), 2)
        ->setFocusPolicy(Qt::ClickFocus);
    Optiongroup1->setValue(1);
    imprimirB = memprint::button(QStringLiteral("imprimir"), QStringLiteral("Imprimir"), QStringLiteral("wzprint.bmp"),
                                 this, false);
    sairB = memprint::button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this, true);
    auto *g = new QGridLayout(this);
    g->setContentsMargins(14, 12, 14, 10);
    g->setVerticalSpacing(8);
    g->addWidget(new QLabel(QStringLiteral("Da data :"), this), 0, 0);
    g->addWidget(xDATA1, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("à data de lançamento :"), this), 1, 0);
    g->addWidget(xdata2, 1, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Ordenação :"), this), 2, 0);
    g->addWidget(Optiongroup1, 2, 1, Qt::AlignLeft);
    g->setRowStretch(3, 1);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(imprimirB);
    b->addWidget(sairB);
    g->addLayout(b, 4, 0, 1, 2);
    g->setColumnStretch(1, 1);
    setTabOrder(xDATA1, xdata2);
    setTabOrder(xdata2, imprimirB);
    onClick(imprimirB, [this] { imprimir(); });
    setExitControl(sairB);
    onClick(sairB, [this] { closeForm(); });
    activation = new memprint::Activation(this, [this] { defaults(); });
    // Also run here, so the fields hold a period and an order before the activation calls it.
    defaults();
    xDATA1->setFocus();
}

void LcpGvForm::opened() { activation->start(); }

// On 14 May the period becomes 1 January to 14 May of the same year, ordered by movement date.
void LcpGvForm::defaults()
{
    const QDate today = QDate::currentDate();
    xDATA1->setValue(QDate(today.year(), 1, 1));
    xdata2->setValue(today);
    Optiongroup1->setValue(1);
    focusNow(xDATA1);
}

void LcpGvForm::imprimir()
{
    const memprint::ClubData club = memprint::readClub(db());
    memprint::setClubName(club);
    setPub(QStringLiteral("nome_imagem"), memprint::logoParam(club));
    setPub(QStringLiteral("titulo"), QStringLiteral("Listagem de Anilhas vendidas"));
    setPub(QStringLiteral("seleccao1"), QStringLiteral("Da data de lançamento ") + ledger::dmy(xDATA1->value())
                                            + QStringLiteral(" à data ") + ledger::dmy(xdata2->value()));
    // Emptied so that this listing sets these parameters itself and doesn't rely on what they held
    // before.
    for (const char *p : {"seleccao2", "seleccao3", "seleccao4", "seleccao5", "seleccao6", "tipo"})
        setPub(QString::fromLatin1(p), QString());
    ledger::Selection s;
    s.d1 = xDATA1->value();
    s.d2 = xdata2->value();
    // Both ends of the code range are the same, which narrows the selection to that single code;
    // the quotas and fed switches below are off, leaving contas as the one source.
    s.c1 = 111;
    s.c2 = 111;
    s.contas = true;
    s.quotas = false;
    s.fed = false;
    QString err;
    // On failure the reason is shown and the fields stay as typed, since neither the preview nor
    // the activation is reached.
    if (!ledger::fillListing(db(), s, &err)) {
        dialogs().info(err);
        return;
    }
    // The option plays no part in what fillListing gathers; it only picks the order name given to
    // bklcpRows, bklpom for the ring and bklcpp for the movement date.
    const bool byRing = Optiongroup1->value().toInt() == 2;
    const bool shown = reports::preview(QStringLiteral("lcp_pgv"),
                                        ledger::bklcpRows(db(), byRing ? QStringLiteral("bklpom") : QStringLiteral("bklcpp")));
    if (shown)
        activation->activated();
}

} // namespace zrm::accounts

ZRM_REGISTER_FORM("lcp_gv", zrm::accounts::LcpGvForm)
