/*
 * Five selection forms that turn the user's choices into a printed listing of the club's money.
 * Each print() publishes the texts the report shows, has a fill function of money.cpp refresh the
 * general movements and rebuild the scratch table bklcp in one transaction, then opens a preview
 * on those rows. A failed fill shows its error and ends the print, so a preview only ever follows
 * a committed fill.
 */
#include "forms/ledger/listings.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/store.h"
#include "platform/table.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/registry.h"

#include <QLineEdit>
#include <QSqlQuery>

namespace zrm::ledger {

namespace {

// The same key names an option when the form is built and when print() asks for it through
// option(), so both must use these constants.
const QString kContas = QStringLiteral("Optiongroup1");
const QString kQuotas = QStringLiteral("Optiongroup2");
const QString kValores = QStringLiteral("Optiongroup3");
const QString kFed = QStringLiteral("Optiongroup4");

SelectionForm::Option contas() { return {kContas, QStringLiteral("Com contas correntes : "), true}; }
SelectionForm::Option quotas() { return {kQuotas, QStringLiteral("Com quotas de sócios : "), true}; }
SelectionForm::Option valores() { return {kValores, QStringLiteral("Com valores :"), true}; }
SelectionForm::Option fed() { return {kFed, QStringLiteral("Com quota e Seg. Fed.: "), false}; }

// The title of the movement listing and of the totals by code.
QString listingTitle(bool c, bool q)
{
    // The case of both choices is tested first; otherwise a listing with accounts and dues would
    // be titled as accounts only. The federation choice leaves the title unchanged.
    QString t = QStringLiteral("Listagem de Movimentos ");
    if (c && q)
        t += QStringLiteral(" (com quotas e conta corrente de sócios)");
    else if (c)
        t += QStringLiteral(" (com conta corrente de sócios)");
    else if (q)
        t += QStringLiteral(" (com quotas de sócios)");
    return t;
}

} // namespace

// ---- lcp_g ----

LcpGForm::LcpGForm()
    : SelectionForm(QStringLiteral("lcp_g"), QStringLiteral("Listagem de Movimentos"), true,
                    QStringLiteral("à data de lançamento :"), {contas(), quotas(), valores(), fed()})
{
}

// The rows come straight from fillListing, already in the order of tag bklcpp, so bklcp is not
// read a second time.
void LcpGForm::print()
{
    commonParameters();
    const Selection s = selection();
    setPub(QStringLiteral("seleccao1"), seleccao1(s.c1, nome_cp1->text(), s.c2, nome_cp2->text()));
    setPub(QStringLiteral("seleccao2"), seleccao2());
    setPub(QStringLiteral("titulo"), listingTitle(s.contas, s.quotas));
    QString err;
    QList<reports::Row> rows;
    if (!fillListing(db(), s, &err, &rows)) {
        dialogs().info(err);
        return;
    }
    // The values option picks only the report layout; the rows are the same either way.
    reports::preview(option(kValores) ? QStringLiteral("lcp_pg") : QStringLiteral("lcp_pgv"), rows);
}

// ---- lcp_c ----

LcpCForm::LcpCForm()
    : SelectionForm(QStringLiteral("lcp_c"), QStringLiteral("Listagem por código"), true,
                    QStringLiteral("à data de lançamento :"), {contas(), quotas(), fed()})
{
}

// Prints one row a code, with costs summed in quant and income in preco_un. The rows are read back
// from bklcp in the order of tag bklcp, so this must happen before another fill empties the table.
void LcpCForm::print()
{
    commonParameters();
    const Selection s = selection();
    setPub(QStringLiteral("seleccao1"), seleccao1(s.c1, nome_cp1->text(), s.c2, nome_cp2->text()));
    setPub(QStringLiteral("seleccao2"), seleccao2());
    setPub(QStringLiteral("titulo"), listingTitle(s.contas, s.quotas));
    QString err;
    if (!fillTotals(db(), s, &err)) {
        dialogs().info(err);
        return;
    }
    reports::preview(QStringLiteral("lcp_pc"), bklcpRows(db(), QStringLiteral("bklcp")));
}

// ---- lmod22 ----

Lmod22Form::Lmod22Form()
    : SelectionForm(QStringLiteral("lmod22"), QStringLiteral("Mapa de apoio ao preenchimento de Modelo 22"), true,
                    QStringLiteral("à data de lançamento :"), {contas(), quotas()})
{
}

void Lmod22Form::print()
{
    commonParameters();
    Selection s = selection();
    // This form offers no federation option, and fillModelo22 clears the flag on its own copy too.
    s.fed = false;
    QString t = QStringLiteral("Mapa de apoio ao preenchimento ao Modelo 22");
    if (s.contas && s.quotas)
        t += QStringLiteral(" (com quotas e conta corrente)");
    else if (s.contas)
        t += QStringLiteral(" (com conta corrente de sócios)");
    else if (s.quotas)
        t += QStringLiteral(" (com quotas de sócios)");
    setPub(QStringLiteral("titulo"), t);
    setPub(QStringLiteral("seleccao1"), seleccao1(s.c1, nome_cp1->text(), s.c2, nome_cp2->text()));
    setPub(QStringLiteral("seleccao2"), seleccao2());
    QString err;
    if (!fillModelo22(db(), s, &err)) {
        dialogs().info(err);
        return;
    }
    // Tag bklcpm orders by the Modelo 22 box and then the code, which keeps the rows sharing one
    // box total together.
    reports::preview(QStringLiteral("lmod22"), bklcpRows(db(), QStringLiteral("bklcpm")));
}

// ---- anexo2, anexo2_seg ----

Anexo2Form::Anexo2Form(bool older)
    : SelectionForm(older ? QStringLiteral("anexo2_seg") : QStringLiteral("anexo2"),
                    older ? QStringLiteral("Emissão Anexo 2") : QStringLiteral("Emissão Mapa Tesouraria"), false,
                    older ? QStringLiteral("à data de lançamento :") : QStringLiteral("à data :"), {}),
      older_(older)
{
}

// Serves both treasury maps. The newer one asks fillTreasury for an opening balance and includes
// federation dues and insurance; the older one has neither.
void Anexo2Form::print()
{
    commonParameters();
    const QDate d1 = xDATA1->value(), d2 = xdata2->value();
    const Chart chart = Chart::read(db());
    setPub(QStringLiteral("titulo"), QStringLiteral("Mapa de Tesouraria - Anexo II"));
    // There is no code choice here: the text names the whole chart, the same range fillTreasury
    // works out for itself. An empty chart gives code 0 and a blank name.
    setPub(QStringLiteral("seleccao1"), seleccao1(chart.lowest(), chart.designacao(chart.lowest()), chart.highest(),
                                                  chart.designacao(chart.highest())));
    setPub(QStringLiteral("seleccao2"), seleccao2());
    // An empty date is published as blanks between slashes. In the newer map an empty first date
    // puts only undated movements in the opening balance.
    setPub(QStringLiteral("__data1"), dmy(d1));
    setPub(QStringLiteral("__data2"), dmy(d2));
    const Decimal zero(0, 2);
    // Zeros go in before the fill, so a failed run does not leave the balances of an earlier one
    // published.
    if (!older_) {
        setPub(QStringLiteral("__saldo_inicial"), QVariant::fromValue(zero));
        setPub(QStringLiteral("__saldo_final"), QVariant::fromValue(zero));
    }
    Treasury t;
    QString err;
    if (!fillTreasury(db(), d1, d2, !older_, &t, &err)) {
        dialogs().info(err);
        return;
    }
    for (const TreasuryLine &l : std::as_const(t.lines))
        setPub(QStringLiteral("__VALOR") + QString::number(l.codigo), QVariant::fromValue(l.saldo.abs()));
    if (!older_) {
        setPub(QStringLiteral("__saldo_inicial"), QVariant::fromValue(t.saldoInicial));
        setPub(QStringLiteral("__saldo_final"), QVariant::fromValue(t.saldoFinal));
    }
    reports::preview(QStringLiteral("lanexo2"), bklcpRows(db(), QStringLiteral("bklcp")));
    // The opening balance holds only while the print runs.
    if (!older_)
        Store::instance().remove(QStringLiteral("__saldo_inicial"));
}

} // namespace zrm::ledger

// The ids repeat those the constructors pass to SelectionForm. Registration takes a type and no
// arguments, so the older map has its own subclass that passes true.
ZRM_REGISTER_FORM("lcp_g", zrm::ledger::LcpGForm)
ZRM_REGISTER_FORM("lcp_c", zrm::ledger::LcpCForm)
ZRM_REGISTER_FORM("lmod22", zrm::ledger::Lmod22Form)
ZRM_REGISTER_FORM("anexo2", zrm::ledger::Anexo2Form)
ZRM_REGISTER_FORM("anexo2_seg", zrm::ledger::Anexo2SegForm)
