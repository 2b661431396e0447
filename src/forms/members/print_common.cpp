#include "forms/members/print_common.h"

#include "platform/db.h"
#include "platform/keys.h"
#include "platform/store.h"
#include "platform/table.h"
#include "ui/form.h"
#include "ui/maintenance.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace zrm::memprint {

ClubData readClub(Db &db)
{
    Table socio(db, QStringLiteral("socio"));
    ClubData c;
    if (socio.isOpen() && socio.first()) {
        c.nome = socio.str(QStringLiteral("nome"));
        c.imagem = socio.str(QStringLiteral("imagem"));
        c.imp_i = socio.str(QStringLiteral("imp_i"));
    }
    return c;
}

QString logoParam(const ClubData &club)
{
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
    b->setFocusPolicy(skipTab ? Qt::ClickFocus : Qt::StrongFocus);
    b->setMinimumWidth(90);
    return b;
}

Activation::Activation(Form *form, std::function<void()> onActivate)
    : QObject(form), form_(form), onActivate_(std::move(onActivate))
{
}

void Activation::start()
{
    if (started_ || !form_)
        return;
    started_ = true;
    QMdiSubWindow *s = form_->subWindow();
    QMdiArea *area = s ? s->mdiArea() : nullptr;
    if (area) {
        connect(area, &QMdiArea::subWindowActivated, this, &Activation::subWindowActivated);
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
    const bool back = mine && last_ != w;
    last_ = w;
    if (back)
        activated();
}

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
