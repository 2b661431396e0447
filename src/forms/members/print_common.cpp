/*
 * Reads the club's data for the reports, resolves a member's club and category names, and builds
 * the widgets that the member printing and look-up forms share. A printing form makes a
 * MemberField, hands it to memberListPicker() and memberGrid(), adds its buttons with buttonRow(),
 * and lets memberChecks() tie the number to the member table. The tables belong to the caller:
 * seeks move their current row, and the stored handlers keep using them after the call returns.
 * Activation stands apart and turns the MDI area's window changes into one queued callback for
 * each real return to the form.
 */
#include "forms/members/print_common.h"

#include "platform/db.h"
#include "platform/keys.h"
#include "platform/store.h"
#include "platform/table.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/maintenance.h"
#include "ui/picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

namespace zrm::memprint {

ClubData readClub(Db &db)
{
    Table socio(db, QStringLiteral("socio"));
    ClubData c;
    // A table that does not open and an empty one end alike, with every field empty. logoParam()
    // then hands on the empty imagem, since an empty imp_i is not "N".
    if (socio.isOpen() && socio.first()) {
        c.nome = socio.str(QStringLiteral("nome"));
        c.imagem = socio.str(QStringLiteral("imagem"));
        c.imp_i = socio.str(QStringLiteral("imp_i"));
    }
    return c;
}

QString logoParam(const ClubData &club)
{
    // Just "N" switches the logo off, so "n" and " N " give "gg" too, while a blank or any other
    // value keeps the stored picture.
    if (club.imp_i.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("gg");
    return club.imagem;
}

void setClubName(const ClubData &club)
{
    setPub(QStringLiteral("nome_socio"), club.nome);
}

QString clubName(Table &colect, qint64 associacao, const QString &codigo)
{
    // The club's key takes both the association and the code. The seek moves colect's current row,
    // which text() then reads, so a caller walking the same Table loses its place.
    if (colect.seek(keys::chave_clube(associacao, codigo)))
        return colect.text(QStringLiteral("nome"));
    return {};
}

QString categName(Table &categ, qint64 codigo)
{
    if (categ.seek(keys::str(codigo, 3)))
        return categ.text(QStringLiteral("nome"));
    return {};
}

// The returned function keeps the two bare pointers and seeks again for each row it is given. A
// null table, an unknown relation or a key without a row gives an empty Row.
reports::Lookup memberLookup(Table *colect, Table *categ)
{
    return [colect, categ](const QString &relation, const reports::Row &r) -> reports::Row {
        if (colect && relation.compare(QLatin1String("colect"), Qt::CaseInsensitive) == 0) {
            if (colect->seek(keys::chave_clube(r.value(QStringLiteral("associacao")).toLongLong(),
                                               r.value(QStringLiteral("colectivid")).toString())))
                return colect->record();
            return {};
        }
        if (categ && relation.compare(QLatin1String("categ"), Qt::CaseInsensitive) == 0) {
            if (categ->seek(keys::str(r.value(QStringLiteral("categ")).toLongLong(), 3)))
                return categ->record();
            return {};
        }
        return {};
    };
}

QPushButton *button(const QString &name, const QString &caption, const QString &picture, QWidget *parent,
                    bool skipTab)
{
    QPushButton *b = pictureButton(name, caption, picture, parent);
    // ClickFocus keeps the button out of the Tab order but still gives it the focus on a mouse
    // click; StrongFocus allows both ways.
    b->setFocusPolicy(skipTab ? Qt::ClickFocus : Qt::StrongFocus);
    b->setMinimumWidth(90);
    return b;
}

MemberField memberField(QWidget *form)
{
    MemberField f;
    f.xlocal1 = numberField(QStringLiteral("xlocal1"), 5, form);
    f.xlocal1->setValue(0);
    f.nome_local1 = new QLineEdit(form);
    f.nome_local1->setObjectName(QStringLiteral("nome_local1"));
    f.nome_local1->setReadOnly(true);
    f.nome_local1->setFocusPolicy(Qt::NoFocus);
    // Room for 22 capital M's, as a minimum: memberGrid() gives the name the stretch of its row,
    // so it grows with the form.
    f.nome_local1->setMinimumWidth(f.nome_local1->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22);
    return f;
}

QString noMembersMessage()
{
    return QStringLiteral("Ainda não existem sócios registados na aplicação.");
}

Picker *memberListPicker(Form *form, Db &db, const MemberField &field)
{
    Picker::Spec s;
    s.name = QStringLiteral("vis_local1");
    s.title = QStringLiteral("Visualização de tabela de Sócios");
    s.titleName = QStringLiteral("local_titulo");
    s.listName = QStringLiteral("local_list");
    s.panelName = QStringLiteral("local_panel");
    s.select = QStringLiteral("SELECT \"numero\", \"nome\" FROM %1 WHERE \"_deleted\" = 0").arg(db.ref(QStringLiteral("tconcorr")));
    // The number follows the name in the sort, so that members of the same name keep a fixed
    // order.
    s.columns = {{QStringLiteral("numero"), QStringLiteral("Código"), 50, QStringLiteral("\"numero\""), Qt::AlignRight | Qt::AlignVCenter},
                 {QStringLiteral("nome"), QStringLiteral("Nome"), 200, byName(QStringLiteral("nome")) + QStringLiteral(", \"numero\"")}};
    s.orders = {{QStringLiteral("local_codigo"), QStringLiteral("Código"), QStringLiteral("\"numero\"")},
                {QStringLiteral("local_nome"), QStringLiteral("Nome"), byName(QStringLiteral("nome")) + QStringLiteral(", \"numero\"")}};
    // Both fields are filled from the chosen row, so the name shows without waiting for the number
    // to be left.
    s.fills = {{QStringLiteral("numero"), field.xlocal1}, {QStringLiteral("nome"), field.nome_local1}};
    s.focusTarget = field.xlocal1;
    // An empty register: the picker says so, and the member field receiving
    // the focus then closes the form without saying it twice.
    s.emptyMessage = noMembersMessage();
    auto *p = new Picker(form, s, db.sql());
    p->button()->setToolTip(QStringLiteral("Visualização de tabela de Sócios"));
    return p;
}

// Installs the grid as the form's layout, so the form must not have one yet. Row 0 is used here
// and row 5 by buttonRow(), which leaves rows 1 to 4 for the form's own fields.
QGridLayout *memberGrid(QWidget *form, const MemberField &field, Picker *picker)
{
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(14, 12, 14, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Do sócio :"), form), 0, 0);
    auto *member = new QHBoxLayout;
    member->setSpacing(4);
    member->addWidget(field.xlocal1);
    member->addWidget(picker->button());
    member->addWidget(field.nome_local1, 1);
    grid->addLayout(member, 0, 1);
    return grid;
}

void buttonRow(QGridLayout *grid, QPushButton *print, QPushButton *exit)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(exit);
    grid->addLayout(buttons, 5, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

// Both handlers hold tconcorr by reference, so the table must live as long as they can run. They
// also move its current row.
void memberChecks(Form *form, const MemberField &field, Table &tconcorr, QWidget *printButton)
{
    NumberEdit *xlocal1 = field.xlocal1;
    QLineEdit *nome = field.nome_local1;
    form->onLeave(xlocal1, [xlocal1, nome, &tconcorr] {
        const qint64 n = xlocal1->value();
        // Number 0 means no member and clears the name without a seek.
        nome->setText(n != 0 && tconcorr.seek(keys::str(n, 5)) ? tconcorr.text(QStringLiteral("nome")) : QString());
    });
    form->onEnter(printButton, [form, xlocal1, nome, &tconcorr] {
        const qint64 n = xlocal1->value();
        // Sought again rather than trusting the name on show: the row may have changed since the
        // number was left.
        if (n != 0 && tconcorr.seek(keys::str(n, 5)))
            nome->setText(tconcorr.text(QStringLiteral("nome")));
        else
            form->fail(QStringLiteral("O sócio não existe."), xlocal1);
    });
}

Activation::Activation(Form *form, std::function<void()> onActivate)
    : QObject(form), form_(form), onActivate_(std::move(onActivate))
{
}

void Activation::start()
{
    // A second call would connect the signal twice and run each return twice.
    if (started_ || !form_)
        return;
    started_ = true;
    QMdiSubWindow *s = form_->subWindow();
    QMdiArea *area = s ? s->mdiArea() : nullptr;
    if (area) {
        connect(area, &QMdiArea::subWindowActivated, this, &Activation::subWindowActivated);
        // A sub-window that is already active sends no signal for it, so the first activation is
        // run here. Otherwise subWindowActivated() runs it when the signal comes, as last_ is
        // still null.
        if (area->activeSubWindow() == s) {
            last_ = s;
            activated();
        }
    } else {
        activated();
    }
}

void Activation::activated()
{
    if (!form_ || form_->isClosing())
        return;
    // The form can be destroyed before the queued call runs. The guarded pointer is tested first
    // because this object is the form's child and goes with it.
    QPointer<Form> f = form_;
    form_->later([this, f] {
        if (f && !f->isClosing() && onActivate_)
            onActivate_();
    });
}

void Activation::subWindowActivated(QMdiSubWindow *w)
{
    // A box or the preview over the main window gives nullptr and then the same
    // sub-window again: that is no coming back.
    if (!w || !form_)
        return;
    const bool mine = w == form_->subWindow();
    // With this form as A: the sequence A, null, A leaves last_ at A and gives no return, while A,
    // B, A finds last_ at B and does.
    const bool back = mine && last_ != w;
    last_ = w;
    if (back)
        activated();
}

// Sets the form's layout, so the form must have none yet. "Sair" is made with skipTab and is
// reached by mouse, not by Tab.
LookupButtons lookupLayout(QWidget *form, const QString &label, QWidget *field)
{
    LookupButtons b;
    b.confirmar = button(QStringLiteral("confirmar"), QStringLiteral("Confirmar"), QStringLiteral("pushb.bmp"), form, false);
    b.sair = button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), form, true);
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(14);
    grid->addWidget(new QLabel(label, form), 0, 0);
    grid->addWidget(field, 0, 1, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(b.confirmar);
    buttons->addWidget(b.sair);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    QWidget::setTabOrder(field, b.confirmar);
    return b;
}

} // namespace zrm::memprint
