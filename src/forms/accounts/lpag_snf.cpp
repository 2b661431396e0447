/*
 * Lists the active members who paid, or did not pay, a kind of dues in a given month or year. One
 * form class serves monthly dues, federation dues and sports insurance, and a Spec supplies the
 * table, titles, templates and amount column that differ. On printing, run() has mark() write two
 * working columns on the member rows, var_c (is due to pay) and var_n (amount paid), and then
 * lists the members by those columns. Marking must therefore succeed before the listing is read.
 */
#include "forms/accounts/lpag_snf.h"

#include "forms/accounts/dues_common.h"
#include "forms/members/listing_rows.h"
#include "forms/members/print_common.h"
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/store.h"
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

// Leaves the amount column unset, so mark() decides who is due to pay from the member's category
// alone. The monthly flag creates the month field and selects the key layout with the month in it.
DuesListForm::Spec DuesListForm::monthlyDues()
{
    Spec s;
    s.form = QStringLiteral("lpag_sn");
    s.caption = QStringLiteral("Listagem de Pagamentos de quotas");
    s.table = QStringLiteral("quotas");
    s.monthly = true;
    s.paidTemplate = QStringLiteral("lpags");
    s.unpaidTemplate = QStringLiteral("lpagn");
    s.paidTitle = QStringLiteral("Sócios activos que pagaram no mês ");
    s.unpaidTitle = QStringLiteral("Sócios activos que não pagaram no mês ");
    return s;
}

// The amount column quotaf is read from the member row: a member with 0 there is not due to pay
// and appears in neither list, whatever the category says.
DuesListForm::Spec DuesListForm::federation()
{
    Spec s;
    s.form = QStringLiteral("lpag_snf");
    s.caption = QStringLiteral("Listagem de Pagamentos de Quotas da Federação");
    s.table = QStringLiteral("quotasf");
    s.amount = QStringLiteral("quotaf");
    s.paidTemplate = QStringLiteral("lpagsf");
    s.unpaidTemplate = QStringLiteral("lpagnf");
    s.paidTitle = QStringLiteral("Sócios activos que pagaram quota federativa no ano ");
    s.unpaidTitle = QStringLiteral("Sócios activos que não pagaram quota federativa no ano ");
    return s;
}

// Works as the federation variant does, with seguro as the member's amount column and quotass as
// the dues table.
DuesListForm::Spec DuesListForm::insurance()
{
    Spec s;
    s.form = QStringLiteral("lpag_sns");
    s.caption = QStringLiteral("Listagem de Pagamentos de Seguro Desportivo");
    s.table = QStringLiteral("quotass");
    s.amount = QStringLiteral("seguro");
    s.paidTemplate = QStringLiteral("lpagss");
    s.unpaidTemplate = QStringLiteral("lpagns");
    s.paidTitle = QStringLiteral("Sócios activos que pagaram seguro desportivo no ano ");
    s.unpaidTitle = QStringLiteral("Sócios activos que não pagaram seguro desportivo no ano ");
    return s;
}

namespace {
// The box shows a name and takes neither typing nor focus. Its minimum width is 60% of forty
// capital Ms, multiplied before dividing to keep the integer precision: Ms of 10 pixels give 400 *
// 6 / 10 = 240.
QLineEdit *nameBox(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('M'))) * 6 / 10);
    return e;
}
} // namespace

DuesListForm::DuesListForm(const Spec &spec)
    : Form(spec.form), spec_(spec), tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr"))
{
    setCaption(spec.caption);
    setIconPicture(QStringLiteral("lista.ico"));

    xlocal1 = numberField(QStringLiteral("xlocal1"), 5, this);
    nome_local1 = nameBox(QStringLiteral("nome_local1"), this);
    xlocal2 = numberField(QStringLiteral("xlocal2"), 5, this);
    nome_local2 = nameBox(QStringLiteral("nome_local2"), this);
    // The field exists only in the monthly variant. The other methods test the pointer to tell the
    // variants apart, so it must stay null for the yearly ones.
    if (spec.monthly)
        xmes = numberField(QStringLiteral("xmes"), 2, this);
    xano = numberField(QStringLiteral("xano"), 4, this);
    Optiongroup1 = new OptionGroup(this);
    Optiongroup1->setObjectName(QStringLiteral("Optiongroup1"));
    Optiongroup1->addOption(QStringLiteral("Option1"), QStringLiteral("Sócios que pagaram"), 1);
    Optiongroup1->addOption(QStringLiteral("Option2"), QStringLiteral("Sócios que não pagaram"), 2);
    Command1 = memprint::button(QStringLiteral("Command1"), QStringLiteral("Imprimir"), QStringLiteral("wzprint.bmp"),
                                this, false);
    sair = memprint::button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this, true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(14, 12, 14, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    grid->addWidget(label(QStringLiteral("Do sócio :")), 0, 0);
    auto *r1 = new QHBoxLayout;
    r1->addWidget(xlocal1);
    r1->addWidget(nome_local1, 1);
    grid->addLayout(r1, 0, 1);
    grid->addWidget(label(QStringLiteral("ao sócio:")), 1, 0);
    auto *r2 = new QHBoxLayout;
    r2->addWidget(xlocal2);
    r2->addWidget(nome_local2, 1);
    grid->addLayout(r2, 1, 1);
    auto *r3 = new QHBoxLayout;
    if (spec.monthly) {
        grid->addWidget(label(QStringLiteral("Do mês / ano :")), 2, 0);
        r3->addWidget(xmes);
        r3->addWidget(label(QStringLiteral("/")));
    } else {
        grid->addWidget(label(QStringLiteral("Do ano :")), 2, 0);
    }
    r3->addWidget(xano);
    r3->addStretch(1);
    grid->addLayout(r3, 2, 1);
    grid->addWidget(label(QStringLiteral("Tipo de listagem :")), 3, 0, Qt::AlignTop);
    grid->addWidget(Optiongroup1, 3, 1, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(sair);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // The Tab order is built as a list so that the month can be left out where there is no such
    // field.
    QList<QWidget *> order = {xlocal1, xlocal2};
    if (xmes)
        order << xmes;
    order << xano;
    for (QRadioButton *b : Optiongroup1->options())
        order << b;
    order << Command1;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    setExitControl(sair);
    // An empty members table leaves nothing to list, so the form tells the user and closes,
    // through later() rather than inside the focus handler.
    onEnter(xlocal1, [this] {
        tconcorr.setFilter(QString());
        if (!tconcorr.first())
            later([this] {
                dialogs().info(QStringLiteral("Ainda não existem sócios registados na aplicação."));
                closeForm();
            });
    });
    onEnter(xlocal2, [this] { nome_local1->setText(memberName(xlocal1->value())); });
    // Reaching the year means the month has been passed, so it is checked at that point; the
    // result is not needed because fail() is given the month field.
    if (spec.monthly)
        onEnter(xano, [this] { monthCheck(QStringLiteral("Preencha o mês que deseja importar.")); });
    // The names are refreshed first, since a number may have changed without focus passing through
    // the other member field.
    onEnter(Command1, [this] {
        names();
        printChecks();
    });
    onClick(Command1, [this] {
        if (checks(Command1))
            run();
    });
    onClick(sair, [this] { closeForm(); });

    activation = new memprint::Activation(this, [this] { defaults(); });
    xlocal1->setFocus();
}

DuesListForm::~DuesListForm() = default;

void DuesListForm::opened() { activation->start(); }

// Proposes the widest range, from the first member to the last, for the current month and year. An
// empty table gives 0 and 0 with blank names.
void DuesListForm::defaults()
{
    tconcorr.setFilter(QString());
    tconcorr.setOrder(QStringLiteral("tconcorr"));
    qint64 first = 0, last = 0;
    if (tconcorr.first()) {
        // Both numbers are read into locals before memberName() is called, because its seek moves
        // the same table's current row.
        first = tconcorr.num(QStringLiteral("numero"));
        tconcorr.last();
        last = tconcorr.num(QStringLiteral("numero"));
    }
    xlocal1->setValue(first);
    xlocal2->setValue(last);
    nome_local1->setText(memberName(first));
    nome_local2->setText(memberName(last));
    const QDate today = QDate::currentDate();
    if (xmes)
        xmes->setValue(today.month());
    xano->setValue(today.year());
    Optiongroup1->setValue(1);
    xlocal1->selectAll();
}

// Returns an empty name for 0 or an unknown number. The seek relies on the tconcorr order and on
// the five-wide key.
QString DuesListForm::memberName(qint64 numero)
{
    if (numero != 0 && tconcorr.seek(keys::str(numero, 5)))
        return tconcorr.text(QStringLiteral("nome"));
    return {};
}

void DuesListForm::names()
{
    nome_local1->setText(memberName(xlocal1->value()));
    nome_local2->setText(memberName(xlocal2->value()));
}

// The yearly variants have no month and pass. The caller words the message for an empty month,
// while 13 or more gets the fixed one.
bool DuesListForm::monthCheck(const QString &zeroMessage)
{
    if (!xmes)
        return true;
    if (xmes->value() == 0) {
        fail(zeroMessage, xmes);
        return false;
    }
    if (xmes->value() > 12) {
        fail(QStringLiteral("Preencha um mês válido."), xmes);
        return false;
    }
    return true;
}

// Stops at the first failure. Equal numbers are accepted, so 7 to 7 lists a single member, and the
// first number may stay 0 because only the second is required.
bool DuesListForm::printChecks()
{
    if (xlocal2->value() < xlocal1->value()) {
        fail(QStringLiteral("O código do segundo sócio tem de ser superior ao primeiro."), xlocal2);
        return false;
    }
    if (xlocal2->value() == 0) {
        fail(QStringLiteral("Tem de preencher o segundo sócio."), xlocal2);
        return false;
    }
    if (!monthCheck(QStringLiteral("Preencha o mês que deseja analisar.")))
        return false;
    if (xano->value() == 0) {
        fail(QStringLiteral("Preencha o ano que deseja analisar."), xano);
        return false;
    }
    if (xano->value() < kFirstYear) {
        fail(QStringLiteral("Preencha um ano válido."), xano);
        return false;
    }
    return true;
}

// Gives the end of the title: 10/2024 for monthly dues, 2024 for the yearly ones.
QString DuesListForm::period() const
{
    if (xmes)
        return keys::str(xmes->value(), 2) + QLatin1Char('/') + keys::str(xano->value(), 4);
    return keys::str(xano->value(), 4);
}

// Writes the marks for the chosen range and period on the member rows themselves. On failure it
// rolls back, puts the database's message in error and returns false, leaving the previous marks
// in place.
bool DuesListForm::mark(QString *error)
{
    Db &d = db();
    const QString members = d.ref(QStringLiteral("tconcorr"));
    const QString dues = d.ref(spec_.table);
    const QString cats = d.ref(QStringLiteral("categ"));
    // The period row, found by its tag's key as the dues forms find it.
    const QString key = catalog::find(spec_.table)->tag(spec_.table)->key.sql;
    // The expression must reproduce the tag's key exactly, padding and order included. For member
    // 12 in October 2024 the monthly key is "   12202410", member first; the yearly key is "2024
    // 12", year first.
    QString wanted;
    QVariantList periodBinds;
    if (spec_.monthly) {
        wanted = QStringLiteral("printf('%5d', t.\"numero\") || ?");
        periodBinds << keys::str(xano->value(), 4) + keys::str(xmes->value(), 2);
    } else {
        wanted = QStringLiteral("? || printf('%5d', t.\"numero\")");
        periodBinds << keys::str(xano->value(), 4);
    }
    // The category's pays mark, taken from the first row not removed. A member whose category is
    // missing counts as N.
    const QString paga = QStringLiteral("COALESCE((SELECT c.\"paga\" FROM ") + cats
                         + QStringLiteral(" c WHERE c.\"_deleted\" = 0 AND c.\"codigo\" = t.\"categ\" ORDER BY c.rowid "
                                          "LIMIT 1), 'N')");
    // Where the variant has an amount column, a zero amount overrides the category and gives N.
    const QString varC = spec_.amount.isEmpty()
                             ? paga
                             : QStringLiteral("CASE WHEN t.\"") + spec_.amount + QStringLiteral("\" = 0 THEN 'N' ELSE ")
                                   + paga + QStringLiteral(" END");
    // The value counts only when the dues row has a payment document: a valor of 1500 with
    // document 37 gives 1500, the same valor with document 0 gives 0. A member with no row for the
    // period also gets 0 and so counts as unpaid.
    const QString varN = QStringLiteral("COALESCE((SELECT CASE WHEN p.\"doc_pag\" > 0 THEN p.\"valor\" ELSE 0 END FROM ")
                         + dues + QStringLiteral(" p WHERE p.\"_deleted\" = 0 AND ") + key + QStringLiteral(" = ")
                         + wanted + QStringLiteral(" ORDER BY p.rowid LIMIT 1), 0)");

    // Clearing and marking share one transaction, so a failure between them cannot leave the
    // members half marked.
    Transaction tx(d);
    bool ok = tx.ok();
    // Clears marks on all members, not just the range, because the listing in run() filters by
    // marks and never by number. After a run for 1 to 100, a run for 20 to 30 would otherwise
    // still list the others. The condition avoids rewriting rows that are already clear.
    if (ok)
        d.exec(QStringLiteral("UPDATE ") + members + QStringLiteral(" SET \"var_c\" = ' ', \"var_n\" = 0 WHERE "
                                                                    "\"var_c\" <> ' ' OR \"var_n\" <> 0"),
               {}, &ok);
    if (ok) {
        // The binds follow the order of the question marks in the statement: the period in the SET
        // part, then the two member numbers in the WHERE part.
        QVariantList binds = periodBinds;
        binds << xlocal1->value() << xlocal2->value();
        d.exec(QStringLiteral("UPDATE ") + members + QStringLiteral(" AS t SET \"var_c\" = ") + varC
                   + QStringLiteral(", \"var_n\" = ") + varN
                   + QStringLiteral(" WHERE t.\"_deleted\" = 0 AND t.\"numero\" BETWEEN ? AND ?"),
               binds, &ok);
    }
    if (!ok || !tx.commit()) {
        *error = d.lastError();
        tx.rollback();
        return false;
    }
    return true;
}

// Publishes the titles and club data, marks the members and previews the list. Any option other
// than 2 is taken as the paid list.
void DuesListForm::run()
{
    const bool paid = Optiongroup1->value().toInt() != 2;
    const memprint::ClubData club = memprint::readClub(db());
    memprint::setClubName(club);
    setPub(QStringLiteral("nome_imagem"), memprint::logoParam(club));
    setPub(QStringLiteral("seleccao1"), QStringLiteral("Do sócio ") + QString::number(xlocal1->value())
                                            + QStringLiteral(" ao sócio ") + QString::number(xlocal2->value()));
    setPub(QStringLiteral("titulo"), (paid ? spec_.paidTitle : spec_.unpaidTitle) + period());
    // Both totals go back to 0 on each run, before the template is opened.
    setPub(QStringLiteral("__total_socio"), 0);
    setPub(QStringLiteral("__total_valor"), 0);

    QString error;
    // Listing after a failed marking would show the members of an earlier run, so the run ends
    // here.
    if (!mark(&error)) {
        dialogs().info(QStringLiteral("Não foi possível marcar os sócios: ") + error);
        focusNow(xlocal1);
        return;
    }
    Table colect(db(), QStringLiteral("colect"), QStringLiteral("colect"));
    // A member marked S with var_n 1500 goes to the paid list and one with 0 to the unpaid list.
    // Members marked N, outside the range or inactive are in neither.
    memprint::Listing l{QStringLiteral("tconcorr"), QStringLiteral("tconcorr"),
                        QStringLiteral("\"var_c\" = 'S' AND \"activo\" = 'S' AND \"var_n\" ")
                            + (paid ? QStringLiteral("> 0") : QStringLiteral("<= 0"))};
    // The club table is optional: if it did not open, the listing is read without it and the
    // lookup below receives null.
    l.club = colect.isOpen();
    const QList<reports::Row> rows = memprint::listingRows(db(), l, &error);
    // Only a read error stops the run; a list with no members still goes to the preview.
    if (!error.isEmpty()) {
        dialogs().info(QStringLiteral("Não foi possível ler o registo de sócios.\n") + error);
        focusNow(xlocal1);
        return;
    }
    // The lookup is given a pointer to colect, so that local table has to outlive this call.
    reports::preview(paid ? spec_.paidTemplate : spec_.unpaidTemplate, rows,
                     memprint::memberLookup(colect.isOpen() ? &colect : nullptr));
    focusNow(xlocal1);
    // The preview closing brings the user back to the form.
    activation->activated();
}

namespace {
// Adds nothing but the choice of Spec; the whole behaviour comes from the base class.
class LpagSnfForm : public DuesListForm {
public:
    LpagSnfForm() : DuesListForm(federation()) {}
};
} // namespace

} // namespace zrm

// The registered name matches the form name set in federation(), and the two should be changed
// together.
ZRM_REGISTER_FORM("lpag_snf", zrm::LpagSnfForm)
