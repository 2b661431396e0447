/*
 * Previews address labels for a range of member numbers, filtered by active state and laid out by
 * one of three templates. Entering the first number field proposes the whole range, leaving either
 * field refreshes the name beside it, and entering the print button checks the range before
 * print() may run. All these steps move the same tconcorr cursor, and the name lookups need it
 * unfiltered and in number order, which is why print() restores both once the preview returns.
 */
#include "forms/members/mailing.h"

#include "forms/members/print_common.h"
#include "platform/keys.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/maintenance.h"
#include "ui/registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zrm {

namespace {

// A box for display only: disabled and without focus, it is filled by the lookups and never typed
// into. Its minimum width is 24 capital M's in the current font.
QLineEdit *nameBox(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setEnabled(false);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
    return e;
}

// Gives an empty text for 0 and for a number not found, so a stale name is wiped from its box. The
// seek moves the table's current row and relies on the number order being set.
QString memberName(Table &t, qint64 numero)
{
    if (numero != 0 && t.seek(keys::str(numero, 5)))
        return t.text(QStringLiteral("nome"));
    return {};
}

} // namespace

// The template suffix runs one behind the layout number: 2 gives "mailing1" and 3 gives
// "mailing2", while 1 and any other value give plain "mailing".
QString MailingForm::templateOf(int formato)
{
    switch (formato) {
    case 2: return QStringLiteral("mailing1");
    case 3: return QStringLiteral("mailing2");
    default: return QStringLiteral("mailing");
    }
}

MailingForm::MailingForm()
    : Form(QStringLiteral("mailing")),
      colect(db(), QStringLiteral("colect"), QStringLiteral("colect")),
      tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr"))
{
    setCaption(QStringLiteral("Etiquetas de Sócios"));
    setIconPicture(QStringLiteral("lista.ico"));

    xnumero1 = numberField(QStringLiteral("xnumero1"), 5, this);
    nome_concorr1 = nameBox(QStringLiteral("nome_concorr1"), this);
    xnumero2 = numberField(QStringLiteral("xnumero2"), 5, this);
    nome_concorr2 = nameBox(QStringLiteral("nome_concorr2"), this);

    socios = new OptionGroup(this);
    socios->setObjectName(QStringLiteral("socios"));
    socios->addOption(QStringLiteral("activos"), QStringLiteral("Activos"), QStringLiteral("S"));
    socios->addOption(QStringLiteral("nao_activos"), QStringLiteral("Não activos"), QStringLiteral("N"));
    ordenacao = new OptionGroup(this);
    ordenacao->setObjectName(QStringLiteral("ordenacao"));
    ordenacao->addOption(QStringLiteral("numerica"), QStringLiteral("Numérica"), 1);
    ordenacao->addOption(QStringLiteral("alfabetica"), QStringLiteral("Alfabética"), 2);
    formato = new OptionGroup(this);
    formato->setObjectName(QStringLiteral("formato"));
    formato->addOption(QStringLiteral("formato1"), QStringLiteral("Formato 1"), 1);
    formato->addOption(QStringLiteral("formato2"), QStringLiteral("Formato 2"), 2);
    formato->addOption(QStringLiteral("formato3"), QStringLiteral("Formato 3"), 3);
    // Options take focus by mouse only, which leaves Tab with the path first number, second
    // number, print button.
    for (OptionGroup *g : {socios, ordenacao, formato})
        for (QRadioButton *b : g->options())
            b->setFocusPolicy(Qt::ClickFocus);
    socios->setValue(QStringLiteral("S"));
    ordenacao->setValue(1);
    formato->setValue(1);

    imprimir = memprint::button(QStringLiteral("imprimir"), QStringLiteral("Imprimir"), QStringLiteral("wzprint.bmp"),
                                this, false);
    sair = memprint::button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this, true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(14, 12, 14, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    grid->addWidget(label(QStringLiteral("Do sócio :")), 0, 0);
    grid->addWidget(xnumero1, 0, 1);
    grid->addWidget(nome_concorr1, 0, 2);
    grid->addWidget(label(QStringLiteral("ao sócio :")), 1, 0);
    grid->addWidget(xnumero2, 1, 1);
    grid->addWidget(nome_concorr2, 1, 2);
    grid->addWidget(label(QStringLiteral("Sócios :")), 2, 0);
    grid->addWidget(socios, 2, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Ordenação :")), 3, 0);
    grid->addWidget(ordenacao, 3, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Formato :")), 4, 0);
    grid->addWidget(formato, 4, 1, 1, 2, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(imprimir);
    buttons->addWidget(sair);
    grid->addLayout(buttons, 5, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    setTabOrder(xnumero1, xnumero2);
    setTabOrder(xnumero2, imprimir);

    // Runs on each entry, so coming back to this field replaces a typed range with the full one.
    onEnter(xnumero1, [this] { reset(); });
    onLeave(xnumero1, [this] { name1(); });
    onLeave(xnumero2, [this] { name2(); });
    // Both names are looked up again before the range is judged. The order of the tests picks the
    // message: 5 to 0 fails as a reversed range, and 0 to 0 reaches the test for an empty second
    // number. Equal numbers pass, so 7 to 7 selects a single member.
    onEnter(imprimir, [this] {
        name1();
        name2();
        if (xnumero2->value() < xnumero1->value())
            fail(QStringLiteral("O código do segundo sócio tem de ser superior ao primeiro."), xnumero2);
        else if (xnumero2->value() == 0)
            fail(QStringLiteral("Tem de preencher o segundo código de sócio."), xnumero2);
    });
    onClick(imprimir, [this] {
        if (checks(imprimir))
            print();
    });
    onClick(sair, [this] { closeForm(); });
    xnumero1->setFocus();
}

MailingForm::~MailingForm() = default;

void MailingForm::reset()
{
    // Without a filter and in number order, first() and last() give the lowest and highest member
    // numbers of the whole table.
    tconcorr.setFilter(QString());
    tconcorr.setOrder(QStringLiteral("tconcorr"));
    if (!tconcorr.first()) {
        // An empty table leaves no range to propose: the message and the closing are handed to
        // later(), and the return keeps the fields below from being filled without a row.
        later([this] {
            dialogs().info(QStringLiteral("Ainda não existem sócios registados na aplicação."));
            closeForm();
        });
        return;
    }
    xnumero1->setValue(tconcorr.num(QStringLiteral("numero")));
    nome_concorr1->setText(tconcorr.text(QStringLiteral("nome")));
    tconcorr.last();
    xnumero2->setValue(tconcorr.num(QStringLiteral("numero")));
    nome_concorr2->setText(tconcorr.text(QStringLiteral("nome")));
    // Only the layout falls back to its default here; the active state and the sort order keep the
    // user's last choice.
    formato->setValue(1);
    xnumero1->selectAll();
}

void MailingForm::name1() { nome_concorr1->setText(memberName(tconcorr, xnumero1->value())); }
void MailingForm::name2() { nome_concorr2->setText(memberName(tconcorr, xnumero2->value())); }

void MailingForm::print()
{
    memprint::setClubName(memprint::readClub(db()));
    // Anything other than "N" counts as active, so the filter below always receives "S" or "N".
    const bool activos = socios->value().toString() != QLatin1String("N");
    // The order is set on the cursor itself, since the preview takes its rows from there: 2 sorts
    // by name through "tconcora", anything else by number.
    tconcorr.setOrder(ordenacao->value().toInt() == 2 ? QStringLiteral("tconcora") : QStringLiteral("tconcorr"));
    // BETWEEN includes both ends: 10 to 20 covers members 10 and 20 as well.
    tconcorr.setFilter(QStringLiteral("\"numero\" BETWEEN ? AND ? AND \"activo\" = ?"),
                       {xnumero1->value(), xnumero2->value(), activos ? QStringLiteral("S") : QStringLiteral("N")});
    reports::preview(templateOf(formato->value().toInt()), reports::rowsOf(tconcorr), memprint::memberLookup(&colect));
    // name1() and name2() seek by number, so the filter and the name order must be gone before
    // focus returns to the fields.
    tconcorr.setFilter(QString());
    tconcorr.setOrder(QStringLiteral("tconcorr"));
    tconcorr.first();
    focusNow(xnumero1);
}

} // namespace zrm

ZRM_REGISTER_FORM("mailing", zrm::MailingForm)
