/*
 * Finds the members with a given licence number and previews them. confirm() narrows tconcorr to
 * that number, copies the matching rows into a list, and hands the list to the report together
 * with a lookup over colect. The Activation object runs activate(), which zeroes and selects the
 * box; it is started when the form opens and told again when a preview has closed.
 */
#include "forms/members/con_nlf.h"

#include "forms/members/print_common.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/fields.h"
#include "ui/maintenance.h"
#include "ui/registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zrm {

ConNlfForm::ConNlfForm()
    : Form(QStringLiteral("con_nlf")),
      concurso(db(), QStringLiteral("concurso"), QStringLiteral("concurso")),
      colect(db(), QStringLiteral("colect"), QStringLiteral("colect")),
      tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr"))
{
    setCaption(QStringLiteral("Consulta por Número de Licença Federativa"));
    setIconPicture(QStringLiteral("lista.ico"));

    xnlf = numberField(QStringLiteral("xnlf"), 5, this);   // "99999", whole content selected on entry
    const memprint::LookupButtons b = memprint::lookupLayout(this, QStringLiteral("Número de Licença Federativa :"), xnlf);
    confirmar = b.confirmar;
    sair = b.sair;

    activation = new memprint::Activation(this, [this] { activate(); });
    onClick(confirmar, [this] { confirm(); });
    onClick(sair, [this] { closeForm(); });
    xnlf->setFocus();
}

ConNlfForm::~ConNlfForm() = default;

void ConNlfForm::opened() { activation->start(); }

void ConNlfForm::activate()
{
    xnlf->setValue(0);
    focusNow(xnlf);
    xnlf->selectAll();
}

void ConNlfForm::confirm()
{
    setPub(QStringLiteral("titulo"), QStringLiteral("Listagem de Sócios por N.L.F."));
    setPub(QStringLiteral("tipo"), QString());
    memprint::setClubName(memprint::readClub(db()));

    tconcorr.setOrder(QStringLiteral("tconcorr"));
    // The number is bound as a parameter, and only rows whose fed equals it exactly remain.
    tconcorr.setFilter(QStringLiteral("\"fed\" = ?"), {xnlf->value()});
    // The rows are taken into a list here, which lets the code below test for emptiness after the
    // filter is gone.
    const QList<reports::Row> rows = reports::rowsOf(tconcorr);
    bool shown = false;
    if (rows.isEmpty())
        fail(QStringLiteral("Não existe nenhum sócio com este Número de Licença Federativa."), xnlf);
    else
        shown = reports::preview(QStringLiteral("lcon_nlf"), rows, memprint::memberLookup(&colect));
    // Lifted whether or not something was found, so the next search starts from the full table;
    // first() then leaves the old position.
    tconcorr.setFilter(QString());
    tconcorr.first();
    if (rows.isEmpty())
        return;     // the box puts the focus back in the box
    focusNow(xnlf);
    if (shown)
        activation->activated();    // the preview closed: the form is active again
}

} // namespace zrm

ZRM_REGISTER_FORM("con_nlf", zrm::ConNlfForm)
