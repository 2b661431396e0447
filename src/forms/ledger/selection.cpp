/*
 * Builds a form for choosing a period, optionally a code range, and yes/no options, and turns the
 * choices into a Selection and into report parameters. The constructor creates and wires the
 * widgets; entering the first field runs restoreDefaults(), and the print button goes through
 * printNow(), which refreshes the code names before handing over to print(). The code fields exist
 * only when the form was built with codes, so code that touches them tests codes_ first. groups
 * and options_ are parallel lists, matched by index.
 */
#include "forms/ledger/selection.h"

#include "forms/members/print_common.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/store.h"
#include "ui/fields.h"
#include "ui/maintenance.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zrm::ledger {

SelectionForm::SelectionForm(const QString &name, const QString &caption, bool codes, const QString &data2Label,
                             const QList<Option> &options)
    : Form(name), options_(options), codes_(codes)
{
    setCaption(caption);
    setIconPicture(QStringLiteral("lista.ico"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(14, 12, 14, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int row = 0;
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    auto nameField = [this](const QString &n) {
        auto *e = new QLineEdit(this);
        e->setObjectName(n);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
        return e;
    };
    if (codes) {
        xcp1 = numberField(QStringLiteral("xcp1"), 3, this);
        xcp2 = numberField(QStringLiteral("xcp2"), 3, this);
        nome_cp1 = nameField(QStringLiteral("nome_cp1"));
        nome_cp2 = nameField(QStringLiteral("nome_cp2"));
        grid->addWidget(label(QStringLiteral("Do código :")), row, 0);
        auto *h1 = new QHBoxLayout;
        h1->addWidget(xcp1);
        h1->addWidget(nome_cp1, 1);
        grid->addLayout(h1, row++, 1);
        grid->addWidget(label(QStringLiteral("ao código :")), row, 0);
        auto *h2 = new QHBoxLayout;
        h2->addWidget(xcp2);
        h2->addWidget(nome_cp2, 1);
        grid->addLayout(h2, row++, 1);
    }
    xDATA1 = new DateEdit(this);
    xDATA1->setObjectName(QStringLiteral("xDATA1"));
    xdata2 = new DateEdit(this);
    xdata2->setObjectName(QStringLiteral("xdata2"));
    grid->addWidget(label(QStringLiteral("Da data :")), row, 0);
    grid->addWidget(xDATA1, row++, 1, Qt::AlignLeft);
    grid->addWidget(label(data2Label), row, 0);
    grid->addWidget(xdata2, row++, 1, Qt::AlignLeft);
    // Appends one group per option in the order of options, which restoreDefaults() and option()
    // rely on when they use the same index for both lists. The buttons take focus by click only,
    // so Tab does not stop on them.
    for (const Option &o : options) {
        auto *g = new OptionGroup(this);
        g->setObjectName(o.name);
        g->addOption(o.name + QStringLiteral("_Option1"), QStringLiteral("Sim"), kSim)->setFocusPolicy(Qt::ClickFocus);
        g->addOption(o.name + QStringLiteral("_Option2"), QStringLiteral("Não"), kNao)->setFocusPolicy(Qt::ClickFocus);
        g->setFocusPolicy(Qt::NoFocus);
        g->setValue(o.sim ? kSim : kNao);
        groups << g;
        grid->addWidget(label(o.label), row, 0);
        grid->addWidget(g, row++, 1, Qt::AlignLeft);
    }
    Command1 = memprint::button(QStringLiteral("Command1"), QStringLiteral("Imprimir"), QStringLiteral("wzprint.bmp"),
                                this, false);
    sair = memprint::button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this, true);
    // An empty row takes the spare height, which keeps the buttons at the bottom when the form
    // grows.
    grid->setRowStretch(row++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(sair);
    grid->addLayout(buttons, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    if (codes) {
        setTabOrder(xcp1, xcp2);
        setTabOrder(xcp2, xDATA1);
    }
    setTabOrder(xDATA1, xdata2);
    setTabOrder(xdata2, Command1);

    // The cast gives both branches a common pointer type, which the conditional operator needs.
    QWidget *first = codes ? static_cast<QWidget *>(xcp1) : xDATA1;
    onEnter(first, [this] { restoreDefaults(); });
    if (codes) {
        // A code's name is looked up on entering the field after it, when its number has been
        // typed: xcp2 fills the first name, xDATA1 the second.
        onEnter(xcp2, [this] { nome_cp1->setText(codeName(xcp1->value())); });
        onEnter(xDATA1, [this] { nome_cp2->setText(codeName(xcp2->value())); });
    }
    onClick(Command1, [this] { printNow(); });
    setExitControl(sair);
    onClick(sair, [this] { closeForm(); });
    // Comes after the wiring, so the entry handler of the first field is already in place when
    // focus is requested.
    first->setFocus();
}

// Reads the chart afresh for each lookup; a code that the chart lacks gives an empty name.
QString SelectionForm::codeName(qint64 codigo)
{
    return Chart::read(db()).designacao(codigo);
}

// Overwrites whatever was entered. On 15 March 2024 the period becomes 1 January 2024 to 15 March
// 2024; the codes span the lowest to the highest of the chart.
void SelectionForm::restoreDefaults()
{
    const QDate today = QDate::currentDate();
    xDATA1->setValue(QDate(today.year(), 1, 1));
    xdata2->setValue(today);
    for (int i = 0; i < groups.size(); ++i)
        groups[i]->setValue(options_[i].sim ? kSim : kNao);
    if (codes_) {
        const Chart chart = Chart::read(db());
        xcp1->setValue(chart.lowest());
        xcp2->setValue(chart.highest());
        nome_cp1->setText(chart.designacao(chart.lowest()));
        nome_cp2->setText(chart.designacao(chart.highest()));
        xcp1->selectAll();
    }
}

// Without code fields the range keeps the Selection defaults, 0 to 999. The three switches are
// always assigned, so an option the form does not offer ends up false, even contas and quotas,
// which default to true.
Selection SelectionForm::selection() const
{
    Selection s;
    s.d1 = xDATA1->value();
    s.d2 = xdata2->value();
    if (codes_) {
        s.c1 = xcp1->value();
        s.c2 = xcp2->value();
    }
    s.contas = option(QStringLiteral("Optiongroup1"));
    s.quotas = option(QStringLiteral("Optiongroup2"));
    s.fed = option(QStringLiteral("Optiongroup4"));
    return s;
}

// The name must match exactly, including case; an unknown name counts as "Não".
bool SelectionForm::option(const QString &name) const
{
    for (int i = 0; i < groups.size(); ++i)
        if (options_[i].name == name)
            return groups[i]->value().toInt() == kSim;
    return false;
}

// Blanks the texts first so that none remains from an earlier report; a caller must therefore set
// its own title and selection texts after this call.
void SelectionForm::commonParameters()
{
    for (const char *p : {"titulo", "tipo", "seleccao1", "seleccao2", "seleccao3", "seleccao4", "seleccao5",
                          "seleccao6"})
        setPub(QString::fromLatin1(p), QString());
    const memprint::ClubData club = memprint::readClub(db());
    memprint::setClubName(club);
    setPub(QStringLiteral("nome_imagem"), memprint::logoParam(club));
}

// Only trailing blanks of the names are dropped: 100 with "Renda  " and 199 with "Bar" give "Do
// código  100-Renda ao código 199-Bar".
QString SelectionForm::seleccao1(qint64 c1, const QString &n1, qint64 c2, const QString &n2) const
{
    auto rtrim = [](QString s) {
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    };
    return QStringLiteral("Do código  ") + keys::str(c1, 3) + QLatin1Char('-') + rtrim(n1) + QStringLiteral(" ao código ")
           + keys::str(c2, 3) + QLatin1Char('-') + rtrim(n2);
}

// An empty date still prints its slashes, as dmy() returns them between blanks.
QString SelectionForm::seleccao2() const
{
    return QStringLiteral("Da data de lançamento ") + dmy(xDATA1->value()) + QStringLiteral(" à data ")
           + dmy(xdata2->value());
}

void SelectionForm::printNow()
{
    // The names follow the codes printed, also when "Imprimir" is clicked
    // straight from a code field.
    if (codes_) {
        nome_cp1->setText(codeName(xcp1->value()));
        nome_cp2->setText(codeName(xcp2->value()));
    }
    print();
    // Focus returns to the field whose entry handler restores the defaults, so the chosen values
    // have to be read inside print().
    focusNow(codes_ ? static_cast<QWidget *>(xcp1) : xDATA1);
}

} // namespace zrm::ledger
