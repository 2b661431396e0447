/*
 * Shows a small dialog that takes one member number and three print options, then previews that
 * member's card. The constructor wires the focus and click handlers; each activation clears the
 * state of the member table and returns to the number field. Printing goes through the checks on
 * the button first, then print() hands the options and picture names over as public variables and
 * the member as a filtered row set. The focus handlers, activate() and print() share one tconcorr
 * cursor, so each of them clears its filter and sets its order instead of relying on what the
 * others left.
 */
#include "forms/members/lcs.h"

#include "forms/members/print_common.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/maintenance.h"
#include "ui/picker.h"
#include "ui/registry.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zrm {

namespace {
// Click-only focus keeps the boxes out of the Tab path, so Tab leads from the member number
// straight to the print button. They start ticked: an untouched form asks for photo, date and
// frame.
QCheckBox *option(const QString &name, QWidget *parent)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(name);
    c->setFocusPolicy(Qt::ClickFocus);
    c->setChecked(true);
    return c;
}
} // namespace

LcsForm::LcsForm()
    : Form(QStringLiteral("lcs")),
      tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr")),
      pimagem(db(), QStringLiteral("pimagem"), QStringLiteral("pimagem"))
{
    setCaption(QStringLiteral("Emissão de Cartões de Sócios"));
    setIconPicture(QStringLiteral("lista.ico"));

    const memprint::MemberField member = memprint::memberField(this);
    xlocal1 = member.xlocal1;
    nome_local1 = member.nome_local1;
    com_fotografia = option(QStringLiteral("com_fotografia"), this);
    com_data = option(QStringLiteral("com_data"), this);
    com_moldura = option(QStringLiteral("com_moldura"), this);
    imprimir = memprint::button(QStringLiteral("imprimir"), QStringLiteral("Imprimir"), QStringLiteral("wzprint.bmp"),
                                this, false);
    sair = memprint::button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this, true);

    vis_local1 = memprint::memberListPicker(this, db(), member);

    QGridLayout *grid = memprint::memberGrid(this, member, vis_local1);
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    grid->addWidget(label(QStringLiteral("Com Fotografia :")), 1, 0);
    grid->addWidget(com_fotografia, 1, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Com Data de Admissão :")), 2, 0);
    grid->addWidget(com_data, 2, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Com moldura :")), 3, 0);
    grid->addWidget(com_moldura, 3, 1, Qt::AlignLeft);
    grid->setRowMinimumHeight(4, 150);   // room for the member list under the options
    grid->setRowStretch(4, 1);
    memprint::buttonRow(grid, imprimir, sair);
    setTabOrder(xlocal1, imprimir);

    // The filter has to go before first(): a leftover one could make a filled table look empty and
    // close the form.
    onEnter(xlocal1, [this] {
        vis_local1->hide();
        tconcorr.setFilter(QString());
        tconcorr.setOrder(QStringLiteral("tconcorr"));
        if (!tconcorr.first())
            noMembers();
    });
    // Remembers whether the table was empty at this moment, so that noMembers() can close the form
    // later without repeating the message.
    onEnter(vis_local1->button(), [this] {
        vis_local1->hide();
        tconcorr.setFilter(QString());
        tconcorr.setOrder(QStringLiteral("tconcorr"));
        pickerToldEmpty = !tconcorr.first();
    });
    memprint::memberChecks(this, member, tconcorr, imprimir);
    onClick(imprimir, [this] {
        if (checks(imprimir))
            print();
    });
    onClick(sair, [this] { closeForm(); });

    activation = new memprint::Activation(this, [this] { activate(); });
    xlocal1->setFocus();
}

LcsForm::~LcsForm()
{
    // The member list reads through the form's connection: it goes first.
    delete vis_local1->panel();
    // Goes after its panel, because panel() is asked of this object. Both go here in the body,
    // while the Table members still exist; left to the parent widget, they would outlive them.
    delete vis_local1;
}

void LcsForm::opened() { activation->start(); }

void LcsForm::resizeEvent(QResizeEvent *e)
{
    Form::resizeEvent(e);
    placePanel();
}

void LcsForm::placePanel()
{
    // Over the right-hand side, below the member's number.
    QFrame *p = vis_local1->panel();
    const int top = nome_local1->geometry().bottom() + 4;
    // A form 640 wide puts the list at 330, leaving 10 pixels on its right; below 314 the left
    // edge stays at 4.
    const int left = qMax(4, width() - 300 - 10);
    p->setGeometry(left, top, 300, qMax(120, sair->geometry().top() - top - 6));
}

void LcsForm::activate()
{
    vis_local1->hide();
    tconcorr.setFilter(QString());
    tconcorr.setOrder(QStringLiteral("tconcorr"));
    focusNow(xlocal1);
    xlocal1->selectAll();
}

void LcsForm::noMembers()
{
    // Read and cleared now, then captured by value, so the deferred step keeps this answer
    // whatever happens to the flag in between.
    const bool told = pickerToldEmpty;
    pickerToldEmpty = false;
    later([this, told] {
        if (!told)
            dialogs().info(memprint::noMembersMessage());
        closeForm();
    });
}

void LcsForm::print()
{
    setPub(QStringLiteral("_com_fotografia"), com_fotografia->isChecked());
    setPub(QStringLiteral("_com_data"), com_data->isChecked());
    setPub(QStringLiteral("_com_moldura"), com_moldura->isChecked());
    const memprint::ClubData club = memprint::readClub(db());
    memprint::setClubName(club);
    setPub(QStringLiteral("nome_imagem"), memprint::logoParam(club));
    const qint64 n = xlocal1->value();
    // "gg" stands in only when the member has no pimagem row; a row found passes on its imagem
    // value as it is.
    setPub(QStringLiteral("nome_imagem_socio"),
           pimagem.seek(keys::str(n, 5)) ? pimagem.str(QStringLiteral("imagem")) : QStringLiteral("gg"));

    tconcorr.setOrder(QStringLiteral("tconcorr"));
    tconcorr.setFilter(QStringLiteral("\"numero\" = ?"), {n});
    const bool shown = reports::preview(QStringLiteral("cartao"), reports::rowsOf(tconcorr));
    // The one-member filter must not outlive the preview, or later lookups in this cursor would
    // see that member alone.
    tconcorr.setFilter(QString());
    tconcorr.first();
    focusNow(xlocal1);
    if (shown)
        activation->activated();    // the preview closed: the form is active again
}

} // namespace zrm

ZRM_REGISTER_FORM("lcs", zrm::LcsForm)
