/*
 * Builds and runs the maintenance form for members: a page of fields for one member, three pickers
 * for codes, a browse list and, in variants with photos, a picture box. The base MaintenanceForm
 * drives the cycle of key state and edit state and calls the overrides here to seek a number, show
 * or clear the fields, check them and gather the values to write. Code fields are resolved by
 * seeking the club, category and member tables, which leaves those tables on the row found so that
 * the name can be read from it. A number is looked up first, then its details are edited, and
 * save() or remove() does the writing inside one transaction. The path in foto_ travels beside the
 * fields and reaches its own table during save().
 */
#include "forms/members/tconcorr.h"

#include "forms/members/member_common.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/list.h"
#include "ui/picker.h"
#include "ui/registry.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zrm {

namespace {
// Column name of the member number, used as the key of the form's table, of the browse list and of
// the proposer picker, so the three must agree on it.
const QString kNumero = QStringLiteral("numero");
const QString kNoNumber = QStringLiteral("Preencha o numero de sócio.");

// Makes a box for a name looked up from a code. It is read-only, disabled and skipped by the
// focus, and build() leaves it out of addDetails(), so entering the edit state does not open it
// for typing.
QLineEdit *nameBox(const QString &name, int chars, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setEnabled(false);
    e->setFocusPolicy(Qt::NoFocus);
    MaintenanceForm::fitChars(e, chars);
    return e;
}

// Amount boxes get the K format, the letter that marks a field whose whole value is selected on
// entry so that typing replaces it.
AmountEdit *amountField(const QString &name, QWidget *parent)
{
    auto *a = new AmountEdit(parent);
    a->setObjectName(name);
    a->setFormat(QStringLiteral("K"));
    MaintenanceForm::fitChars(a, 10);
    return a;
}

DateEdit *dateField(const QString &name, QWidget *parent)
{
    auto *d = new DateEdit(parent);
    d->setObjectName(name);
    MaintenanceForm::fitChars(d, 11);
    return d;
}

// Caption for a second or third field within a row, set to the right so that it sits against the
// field it belongs to.
QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

// Without arguments the defaults of Variant decide the name, icon, captions, photo box and
// handling of unknown codes.
TconcorrForm::TconcorrForm() : TconcorrForm(Variant{}) {}

// The member table is opened twice on purpose: tconcorr stands on the member being shown or saved,
// while socios is free to seek the proposer. With one object, looking up a proposer would move the
// form off its own member, and the photo read after it in showRow() would be the proposer's.
TconcorrForm::TconcorrForm(const Variant &variant)
    : MaintenanceForm(variant.name),
      v_(variant),
      categ(db(), QStringLiteral("categ"), QStringLiteral("categ")),
      colect(db(), QStringLiteral("colect"), QStringLiteral("colect")),
      associ(db(), QStringLiteral("associ"), QStringLiteral("associ")),
      tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr")),
      socios(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr")),
      pimagem(db(), QStringLiteral("pimagem"), QStringLiteral("pimagem"))
{
    setCaption(QStringLiteral("Tabela de Sócios"));
    setIconPicture(v_.icon);
    tconcorr.first();
    Cycle &c = cycle();
    c.existingCaption = QStringLiteral("Alteração de Sócio");
    c.newCaption = QStringLiteral("Novo Sócio");
    c.lookUpEmptyKey = true;
    c.newKeyDisablesAnular = false;
    c.refusalKeepsState = false;
    c.deleteQuestion = QStringLiteral("Deseja anular Sócio ?");
    c.deleteTitle = QStringLiteral("Anulação de Sócios");
    // Both messages promise that nothing was written. save() keeps that promise because a refusal
    // from openRowForSave() stops the chain before tx.commit().
    c.duplicateMessage = QStringLiteral("Este sócio já foi gravado noutra janela entretanto. Nada foi gravado.");
    c.vanishedMessage = QStringLiteral("Este sócio foi anulado noutra janela entretanto. Nada foi gravado.");
    // Runs last because it reads v_, hands the tables to the pickers' sources and to setTable(),
    // and closes the setup with finish().
    build();
}

TconcorrForm::~TconcorrForm() = default;

void TconcorrForm::build()
{
    QWidget *p = editPage();
    xnumero = numberField(QStringLiteral("xnumero"), 5, p);
    xassociacao = numberField(QStringLiteral("xassociacao"), 2, p);
    xcolectivid = textField(QStringLiteral("xcolectivid"), 3, p, QStringLiteral("K!"));
    fitChars(xcolectivid, 4);
    nome_colectividade = nameBox(QStringLiteral("nome_colectividade"), 34, p);
    xnome = textField(QStringLiteral("xnome"), 40, p);
    xmorada_1 = textField(QStringLiteral("xmorada_1"), 39, p);
    xmorada_2 = textField(QStringLiteral("xmorada_2"), 38, p);
    xcod_post1 = numberField(QStringLiteral("xcod_post1"), 4, p);
    // The second part of the postal code is masked text, not a number, and is read back with
    // text(): "007" keeps its zeros, where a number field would reduce it to 7.
    xcod_post2 = new MaskedEdit(QStringLiteral("999"), QStringLiteral("K"), p);
    xcod_post2->setObjectName(QStringLiteral("xcod_post2"));
    fitChars(xcod_post2, 4);
    xlocalidade = textField(QStringLiteral("xlocalidade"), 40, p);
    fitChars(xlocalidade, 28);
    xtelefone = textField(QStringLiteral("xtelefone"), 15, p);
    xfax = textField(QStringLiteral("xfax"), 15, p);
    xtelemovel = textField(QStringLiteral("xtelemovel"), 15, p);
    xemail = textField(QStringLiteral("xemail"), 40, p);
    optiongroup2 = new OptionGroup(p);
    optiongroup2->setObjectName(QStringLiteral("optiongroup2"));
    option1 = optiongroup2->addOption(QStringLiteral("option1"), QStringLiteral("Sim"), QStringLiteral("S"));
    option2 = optiongroup2->addOption(QStringLiteral("option2"), QStringLiteral("Não"), QStringLiteral("N"));
    // The two buttons take the focus by mouse click and not by Tab, so keyboard entry passes over
    // them from field to field.
    for (QRadioButton *o : {option1, option2})
        o->setFocusPolicy(Qt::ClickFocus);
    xdata_adm = dateField(QStringLiteral("xdata_adm"), p);
    xdata_per = dateField(QStringLiteral("xdata_per"), p);
    xquota = amountField(QStringLiteral("xquota"), p);
    xquotaf = amountField(QStringLiteral("xquotaf"), p);
    xseguro = amountField(QStringLiteral("xseguro"), p);
    xcateg = numberField(QStringLiteral("xcateg"), 3, p);
    nome_categoria = nameBox(QStringLiteral("nome_categoria"), 30, p);
    xdata_nasc = dateField(QStringLiteral("xdata_nasc"), p);
    xnc = textField(QStringLiteral("xnc"), 15, p);
    xbi = textField(QStringLiteral("xbi"), 15, p);
    xcc = textField(QStringLiteral("xcc"), 15, p);
    xfed = numberField(QStringLiteral("xfed"), 5, p);
    xsocpro = numberField(QStringLiteral("xsocpro"), 5, p);
    nome_proponente = nameBox(QStringLiteral("nome_proponente"), 34, p);
    xobs = textField(QStringLiteral("xobs"), 150, p);
    // Lifts the width limits so that the remarks field fills the three grid columns it is given
    // below instead of keeping a width meant for 150 characters.
    xobs->setMinimumWidth(0);
    xobs->setMaximumWidth(QWIDGETSIZE_MAX);

    // ---- the pickers ----
    {
        Picker::Spec s;
        s.name = QStringLiteral("vis_tconcorr");
        s.title = QStringLiteral("Visualização de Colectividades");
        s.titleName = QStringLiteral("tconcorr_titulo");
        s.listName = QStringLiteral("tconcorr_list");
        // Rows flagged in _deleted stay in the table, so the sources of the pickers and of the
        // browse list each have to leave them out themselves.
        s.select = QStringLiteral("SELECT associ, codigo, nome FROM ") + db().ref(QStringLiteral("colect"))
                   + QStringLiteral(" WHERE \"_deleted\" = 0");
        // A club is identified by association and code together, as in clubFound(). Sorting by
        // either column therefore uses the pair, and sorting by name adds the pair to settle equal
        // names.
        s.columns = {{QStringLiteral("associ"), QStringLiteral("Assoc."), 60, QStringLiteral("associ, codigo")},
                     {QStringLiteral("codigo"), QStringLiteral("Colec."), 60, QStringLiteral("associ, codigo")},
                     {QStringLiteral("nome"), QStringLiteral("Designação"), 0, QStringLiteral("nome, associ, codigo")}};
        s.orders = {{QStringLiteral("tconcorr_associa"), QStringLiteral("Assoc."), QStringLiteral("associ, codigo")},
                    {QStringLiteral("tconcorr_colect"), QStringLiteral("Colec."), QStringLiteral("associ, codigo")},
                    {QStringLiteral("tconcorr_designacao"), QStringLiteral("Designação"),
                     QStringLiteral("nome, associ, codigo")}};
        // A pick fills both halves of the club key. Filling the code alone could leave it paired
        // with the association of another club.
        s.fills = {{QStringLiteral("associ"), xassociacao}, {QStringLiteral("codigo"), xcolectivid}};
        s.focusTarget = xassociacao;
        s.emptyMessage = QStringLiteral("Tem de preencher a Tabela de Colectividades.");
        vis_tconcorr = new Picker(this, s, db().sql());
        // The fills cover the codes, so the name is taken from the picked list row here, without
        // another seek.
        connect(vis_tconcorr, &Picker::picked, this, [this](int row) {
            nome_colectividade->setText(
                vis_tconcorr->list()->value(row, QStringLiteral("nome")).toString().trimmed());
        });
        // The count is tested because at() must not be called beyond the end of the list. The 60
        // pixels repeat the widths of the first two columns, which keeps the buttons above them;
        // change both together.
        if (vis_tconcorr->orderButtons().size() == 3) {
            vis_tconcorr->orderButtons().at(0)->setFixedWidth(60);
            vis_tconcorr->orderButtons().at(1)->setFixedWidth(60);
        }
    }
    {
        Picker::Spec s;
        s.name = QStringLiteral("vis_categ");
        s.title = QStringLiteral("Visualização de Categorias");
        s.titleName = QStringLiteral("cat_titulo");
        s.listName = QStringLiteral("cat_list");
        s.select = QStringLiteral("SELECT codigo, nome FROM ") + db().ref(QStringLiteral("categ"))
                   + QStringLiteral(" WHERE \"_deleted\" = 0");
        s.columns = {{QStringLiteral("codigo"), QStringLiteral("Código"), 70, QStringLiteral("codigo")},
                     {QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("nome, codigo")}};
        s.orders = {{QStringLiteral("cat_codigo"), QStringLiteral("Código"), QStringLiteral("codigo")},
                    {QStringLiteral("cat_nome"), QStringLiteral("Nome"), QStringLiteral("nome, codigo")}};
        // The category is a single code, so one fill is enough; its name again comes from the
        // picked row through the handler below.
        s.fills = {{QStringLiteral("codigo"), xcateg}};
        s.focusTarget = xcateg;
        s.emptyMessage = QStringLiteral("Tem de preencher a Tabela de Categorias.");
        vis_categ = new Picker(this, s, db().sql());
        connect(vis_categ, &Picker::picked, this, [this](int row) {
            nome_categoria->setText(vis_categ->list()->value(row, QStringLiteral("nome")).toString().trimmed());
        });
        if (!vis_categ->orderButtons().isEmpty())
            vis_categ->orderButtons().first()->setFixedWidth(70);
    }
    {
        Picker::Spec s;
        s.name = QStringLiteral("vis_socio");
        s.title = QStringLiteral("Visualização de Sócios");
        s.titleName = QStringLiteral("soc_titulo");
        s.listName = QStringLiteral("soc_list");
        s.select = QStringLiteral("SELECT numero, nome FROM ") + db().ref(QStringLiteral("tconcorr"))
                   + QStringLiteral(" WHERE \"_deleted\" = 0");
        // The number is added as a tie-breaker: two members of the same name numbered 12 and 40
        // are listed as 12, then 40. The column and the order button share this text so that both
        // sort alike.
        const QString byNome = byName(QStringLiteral("nome")) + QStringLiteral(", numero");
        s.columns = {{kNumero, QStringLiteral("Código"), 70, QStringLiteral("numero")},
                     {QStringLiteral("nome"), QStringLiteral("Nome"), 0, byNome}};
        s.orders = {{QStringLiteral("soc_codigo"), QStringLiteral("Código"), QStringLiteral("numero")},
                    {QStringLiteral("soc_nome"), QStringLiteral("Nome"), byNome}};
        // The pick goes to the proposer field, not to xnumero, so choosing a proposer does not
        // change which member is being edited.
        s.fills = {{kNumero, xsocpro}};
        s.focusTarget = xsocpro;
        s.emptyMessage = QStringLiteral("Tem de introduzir fichas de sócios.");
        vis_socio = new Picker(this, s, db().sql());
        connect(vis_socio, &Picker::picked, this, [this](int row) {
            nome_proponente->setText(vis_socio->list()->value(row, QStringLiteral("nome")).toString().trimmed());
        });
        if (!vis_socio->orderButtons().isEmpty())
            vis_socio->orderButtons().first()->setFixedWidth(70);
    }
    // The panel is placed at each opening and not once here, because its position depends on the
    // size of the form at that moment.
    connect(vis_tconcorr, &Picker::opened, this, [this] { placePanel(vis_tconcorr, xcolectivid); });
    connect(vis_categ, &Picker::opened, this, [this] { placePanel(vis_categ, xcateg); });
    connect(vis_socio, &Picker::opened, this, [this] { placePanel(vis_socio, xsocpro); });

    // ---- the page: captions beside the fields, the photo on the right ----
    auto section = [&](const QString &caption) { addCaptionRow(caption); };
    // Passes on the grid row that addRow() reports; the row of the member number is kept in first
    // to place the photo box beside it.
    auto row = [&](const QString &caption, const QList<QWidget *> &ws) { return addRow(caption, ws); };
    const int first = row(QStringLiteral("Sócio :"), {xnumero});
    row(v_.clubCaption, {xassociacao, new QLabel(QStringLiteral("/"), p), xcolectivid, vis_tconcorr->button(),
                         nome_colectividade});
    section(QStringLiteral("Dados Pessoais"));
    row(QStringLiteral("Nome :"), {xnome});
    row(QStringLiteral("Morada :"), {xmorada_1});
    row({}, {xmorada_2});
    row(QStringLiteral("C. Postal :"), {xcod_post1, new QLabel(QStringLiteral("-"), p), xcod_post2, xlocalidade});
    row(QStringLiteral("Telefone :"), {xtelefone, label(QStringLiteral("Fax :"), p), xfax});
    row(QStringLiteral("Telemóvel :"), {xtelemovel, label(QStringLiteral("Email :"), p), xemail});
    row(QStringLiteral("Data nascimento :"), {xdata_nasc, label(QStringLiteral("Contrib. :"), p), xnc});
    row(QStringLiteral("BI :"), {xbi, label(QStringLiteral("C.Cidadão :"), p), xcc});
    section(QStringLiteral("Situação"));
    row(QStringLiteral("Activo :"), {optiongroup2, label(QStringLiteral("Admissão :"), p), xdata_adm,
                                     label(QStringLiteral("Perda :"), p), xdata_per});
    row(QStringLiteral("Categoria :"), {xcateg, vis_categ->button(), nome_categoria});
    row(QStringLiteral("Proponente :"), {xsocpro, vis_socio->button(), nome_proponente});
    row(QStringLiteral("L.Feder. :"), {xfed});
    section(QStringLiteral("Valores"));
    row(v_.quotaCaption, {xquota, new QLabel(QStringLiteral("€"), p), label(QStringLiteral("Quota Fed. :"), p),
                          xquotaf, new QLabel(QStringLiteral("€"), p), label(QStringLiteral("Seguro Desp. :"), p),
                          xseguro, new QLabel(QStringLiteral("€"), p)});
    // Taken after the other rows have been added, so it is the next free row. A row added below
    // this point would need its own count.
    const int obsRow = grid()->rowCount();
    if (!v_.obsCaption.isEmpty())
        grid()->addWidget(label(v_.obsCaption, p), obsRow, 0);
    // Covers columns 1 to 3, so it also runs below the photo box, which occupies column 3 higher
    // up.
    grid()->addWidget(xobs, obsRow, 1, 1, 3);

    // imgdisplay and command1 are created in this branch alone. Code that touches them has to test
    // the pointer or v_.photos first.
    if (v_.photos) {
        auto *box = new QFrame(p);
        box->setObjectName(QStringLiteral("fotografico"));
        box->setFrameShape(QFrame::StyledPanel);
        auto *v = new QVBoxLayout(box);
        auto *caption = new QLabel(QStringLiteral("Fotográfico"), box);
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        v->addWidget(caption);
        imgdisplay = new QLabel(box);
        imgdisplay->setObjectName(QStringLiteral("imgdisplay"));
        imgdisplay->setFixedSize(150, 180);
        imgdisplay->setAlignment(Qt::AlignCenter);
        imgdisplay->setFrameShape(QFrame::Box);
        v->addWidget(imgdisplay, 0, Qt::AlignHCenter);
        command1 = pictureButton(QStringLiteral("command1"), QStringLiteral("Seleccionar Foto"), {}, box);
        v->addWidget(command1);
        v->addStretch(1);
        // Starts beside the member number and spans 12 rows in column 3. The top alignment keeps
        // the box at its own height instead of stretching it along the span.
        grid()->addWidget(box, first, 3, 12, 1, Qt::AlignTop);
        onClick(command1, [this] { choosePhoto(); });
    }

    setKeyFields({xnumero});
    // The option buttons are registered one by one, not through their group. A new input field has
    // to be added here and also to clearFields(), showRow() and detailValues(), or it will miss
    // part of the cycle.
    addDetails({xassociacao, xcolectivid, xnome, xmorada_1, xmorada_2, xcod_post1, xcod_post2, xlocalidade,
                xtelefone, xfax, xtelemovel, xemail, option1, option2, xdata_adm, xdata_per, xquota, xquotaf,
                xseguro, xcateg, xdata_nasc, xnc, xbi, xcc, xfed, xsocpro, xobs});
    addDetails({vis_tconcorr->button(), vis_categ->button(), vis_socio->button()});
    if (command1)
        addDetail(command1);
    // The pickers stay enabled in both states: their buttons enter the edit state.
    addPicker(vis_tconcorr, true);
    addPicker(vis_categ, true);
    addPicker(vis_socio, true);
    setTable(&tconcorr, QStringLiteral("tconcorr"));

    // Leaving a code field resolves it at once. Entering the save button runs the full list, which
    // covers fields the user never visited.
    onLeave(xcolectivid, [this] { clubLeft(); });
    onLeave(xcateg, [this] { categoryLeft(); });
    onLeave(xsocpro, [this] { proposerLeft(); });
    onEnter(guardar(), [this] { saveCheckList(); });

    QueryList *l = list1();
    l->setObjectName(QStringLiteral("list1"));
    l->setSource(db().sql(), QStringLiteral("SELECT numero, nome FROM ") + db().ref(QStringLiteral("tconcorr"))
                                 + QStringLiteral(" WHERE \"_deleted\" = 0"));
    l->addColumn(kNumero, QStringLiteral("Número"), 80, QStringLiteral("numero"));
    l->addColumn(QStringLiteral("nome"), QStringLiteral("Nome"), 0, byName(QStringLiteral("nome")) + QStringLiteral(", numero"));
    // The key column must match listKey(), which returns the member number as its one value.
    l->setKeyColumns({kNumero});
    l->setGridLines(true);
    // The arguments 0 and 1 are column positions, so the number and name columns have to be added
    // before, in that order. The width 80 repeats that of the number column.
    addOrderButton(l->makeOrderButton(0, this, QStringLiteral("command4")), 80);
    addOrderButton(l->makeOrderButton(1, this, QStringLiteral("command2")), 0);

    finish();
}

// ---- the key ----

QString TconcorrForm::seekKey() const { return keys::str(xnumero->value(), 5); }
// Zero stands for no number; resetKey(), entryChecks() and remove() rely on the same meaning.
bool TconcorrForm::keyEmpty() const { return xnumero->value() == 0; }
void TconcorrForm::keyFromRow() { xnumero->setValue(tconcorr.num(kNumero)); }
void TconcorrForm::resetKey() { xnumero->setValue(0); }
// Supplies the number for writing. detailValues() leaves it out, so the key and the details stay
// two separate sets.
Table::Values TconcorrForm::keyValues() const { return {{kNumero, xnumero->value()}}; }
QVariantList TconcorrForm::listKey() const { return {xnumero->value()}; }

void TconcorrForm::keyFromList(int row)
{
    xnumero->setValue(list1()->value(row, kNumero).toLongLong());
}

// ---- showing a member ----

void TconcorrForm::keyEntered()
{
    // The number and the club picker's button are enabled before the base class takes over the
    // change to the key state.
    xnumero->setEnabled(true);
    vis_tconcorr->button()->setEnabled(true);
    // The proposer picker and the browse page may have left other orders.
    tconcorr.setOrder(QStringLiteral("tconcorr"));
    // Changing the order does not say which row is current, so the table is put on its first row
    // explicitly.
    tconcorr.first();
    if (v_.photos)
        showPhoto(members::blankPhoto());
    MaintenanceForm::keyEntered();
}

// A member read from the table is not a new one, so the flag is dropped before the base class
// shows the row.
void TconcorrForm::showStored()
{
    novo_ = false;
    MaintenanceForm::showStored();
}

void TconcorrForm::lookUp()
{
    MaintenanceForm::lookUp();
    // The look-up runs once the next field already has the focus; the value it
    // put there must stay selected, so that typing replaces it as on any entry.
    auto *next = qobject_cast<MaskedEdit *>(QApplication::focusWidget());
    // Three conditions guard the selection: the focus is on a masked field, the field belongs to
    // this form, and its format has K. Otherwise the cursor and selection stay untouched.
    if (next && isAncestorOf(next) && next->format().contains(QLatin1Char('K')))
        next->selectAll();
}

// Copies the current row of tconcorr into the fields. The table must already stand on the wanted
// member, since nothing here seeks it.
void TconcorrForm::showRow()
{
    const Table &t = tconcorr;
    xassociacao->setValue(t.num(QStringLiteral("associacao")));
    xcolectivid->setValue(t.text(QStringLiteral("colectivid")));
    xnome->setValue(t.text(QStringLiteral("nome")));
    xmorada_1->setValue(t.text(QStringLiteral("morada_1")));
    xmorada_2->setValue(t.text(QStringLiteral("morada_2")));
    xcod_post1->setValue(t.num(QStringLiteral("cod_post1")));
    xcod_post2->setValue(t.text(QStringLiteral("cod_post2")));
    xlocalidade->setValue(t.text(QStringLiteral("localidade")));
    xtelefone->setValue(t.text(QStringLiteral("telefone")));
    xfax->setValue(t.text(QStringLiteral("fax")));
    xtelemovel->setValue(t.text(QStringLiteral("telemovel")));
    xemail->setValue(t.text(QStringLiteral("email")));
    xcateg->setValue(t.num(QStringLiteral("categ")));
    xdata_adm->setValue(t.date(QStringLiteral("data_adm")));
    xdata_per->setValue(t.date(QStringLiteral("data_per")));
    xquota->setValue(t.dec(QStringLiteral("quota")));
    xquotaf->setValue(t.dec(QStringLiteral("quotaf")));
    xseguro->setValue(t.dec(QStringLiteral("seguro")));
    xfed->setValue(t.num(QStringLiteral("fed")));
    xobs->setValue(t.text(QStringLiteral("obs")));
    xsocpro->setValue(t.num(QStringLiteral("socpro")));
    xbi->setValue(t.text(QStringLiteral("bi")));
    xcc->setValue(t.text(QStringLiteral("cc")));
    xnc->setValue(t.text(QStringLiteral("nc")));
    xdata_nasc->setValue(t.date(QStringLiteral("data_nasc")));
    // A value other than N, in either case, shows as active. An empty column therefore appears as
    // "Sim", and a later save writes S.
    const bool inactive = t.text(QStringLiteral("activo")).compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
    optiongroup2->setValue(inactive ? QStringLiteral("N") : QStringLiteral("S"));
    // Has to follow the assignments above, because the names are looked up from the codes now in
    // the fields and not from the row.
    showNames();
    if (v_.photos)
        showPhoto(members::storedPhoto(pimagem, t.num(kNumero)));
}

// Resolves the three codes from the fields. A code that is not found gives an empty name without a
// message, so showing an old member with a stale code does not interrupt the user.
void TconcorrForm::showNames()
{
    nome_colectividade->setText(clubFound() ? colect.text(QStringLiteral("nome")) : QString());
    nome_categoria->setText(categoryFound() ? categ.text(QStringLiteral("nome")) : QString());
    const qint64 socpro = xsocpro->value();
    // Zero means no proposer and is not sought. The key is built with width 5, exactly as
    // seekKey() builds it for the member itself.
    nome_proponente->setText(socpro > 0 && socios.seek(keys::str(socpro, 5)) ? socios.text(QStringLiteral("nome"))
                                                                             : QString());
}

bool TconcorrForm::clubFound()
{
    // Seeking has a side effect the callers depend on: after true, colect stands on the club and
    // its name can be read directly.
    return colect.seek(keys::chave_clube(xassociacao->value(), xcolectivid->value()));
}

// As with the club, a true result leaves categ on the category found. The width 3 is that of the
// field.
bool TconcorrForm::categoryFound() { return categ.seek(keys::str(xcateg->value(), 3)); }

// Empties the fields, the looked-up names and the photo, and sets the member active. With
// newMember the club is filled in when the table holds exactly one; with none, or with two or
// more, it stays empty for the user to enter.
void TconcorrForm::clearFields(bool newMember)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             xassociacao, xcolectivid, xnome, xmorada_1, xmorada_2, xcod_post1, xcod_post2, xlocalidade, xtelefone,
             xfax, xtelemovel, xemail, xdata_adm, xdata_per, xquota, xquotaf, xseguro, xcateg, xdata_nasc, xnc, xbi,
             xcc, xfed, xsocpro, xobs})
        clearField(w);
    nome_colectividade->clear();
    nome_categoria->clear();
    nome_proponente->clear();
    optiongroup2->setValue(QStringLiteral("S"));
    // The only club of the table is every new member's club.
    if (newMember && colect.count() == 1 && colect.first()) {
        // Comes after the clearing loop, which would otherwise wipe the values again. first() in
        // the condition has put colect on the row read here.
        xassociacao->setValue(colect.num(QStringLiteral("associ")));
        xcolectivid->setValue(colect.text(QStringLiteral("codigo")));
        nome_colectividade->setText(colect.text(QStringLiteral("nome")));
    }
    if (v_.photos)
        showPhoto(members::blankPhoto());
}

void TconcorrForm::clearDetails() { clearFields(true); }
// A number without a row gets plain empty fields: no club is suggested, unlike in the other two
// calls.
void TconcorrForm::clearForNoRow() { clearFields(false); }
void TconcorrForm::clearForFresh() { clearFields(true); }

// Remembers the path for save() and draws the picture. A file that cannot be read leaves the box
// blank, but foto_ keeps the path, so save() passes on the same path and not an empty one.
void TconcorrForm::showPhoto(const QString &path)
{
    foto_ = path;
    if (!imgdisplay)
        return;
    QImageReader reader(path);
    // Must be set before read(): it turns the picture according to the orientation stored in the
    // file.
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull()) {
        imgdisplay->clear();
        return;
    }
    // The 4 pixels leave room for the frame, so a box of 150 by 180 gives 146 by 176. A picture of
    // 1460 by 1000 is limited by its width and becomes 146 by 100.
    imgdisplay->setPixmap(QPixmap::fromImage(
        img.scaled(imgdisplay->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// ---- checks ----

bool TconcorrForm::entryChecks(QWidget *)
{
    // Any number other than zero lets the entry go on. With zero the field is reset and goes to
    // fail() together with the message.
    if (xnumero->value() != 0)
        return true;
    xnumero->setValue(0);
    fail(kNoNumber, xnumero);
    return false;
}

// Shows the name of the club or deals with an unknown one. Where the variant does not report
// unknown codes, the typed code stays and just the name is emptied; saveCheckList() still refuses
// it later.
void TconcorrForm::clubLeft()
{
    if (clubFound()) {
        nome_colectividade->setText(colect.text(QStringLiteral("nome")));
        return;
    }
    if (!v_.reportsUnknownCodes) {
        nome_colectividade->clear();
        return;
    }
    // Leaving both halves empty is no error here, so the message needs an association above zero
    // or a code that is not blank. The fields are reset in either case.
    if (xassociacao->value() > 0 || !xcolectivid->value().trimmed().isEmpty())
        fail(QStringLiteral("O clube não existe."));
    xassociacao->setValue(0);
    xcolectivid->setValue({});
    nome_colectividade->clear();
}

void TconcorrForm::categoryLeft()
{
    if (categoryFound()) {
        nome_categoria->setText(categ.text(QStringLiteral("nome")));
        return;
    }
    // The name is emptied before the variant is asked, so an unknown code does not keep the name
    // of the previous category. The code itself is reset to 0 just where unknown codes are
    // reported.
    nome_categoria->clear();
    if (!v_.reportsUnknownCodes)
        return;
    if (xcateg->value() > 0)
        fail(QStringLiteral("A categoria não existe."));
    xcateg->setValue(0);
}

// Accepts an empty proposer, and otherwise one that exists and is not the member itself. Unlike
// the club and category, an unknown number is reported and reset in every variant.
void TconcorrForm::proposerLeft()
{
    const qint64 n = xsocpro->value();
    if (n > 0 && socios.seek(keys::str(n, 5))) {
        nome_proponente->setText(socios.text(QStringLiteral("nome")));
    } else {
        if (n > 0)
            fail(QStringLiteral("O sócio proponente não existe."));
        xsocpro->setValue(0);
        nome_proponente->clear();
    }
    // Looks at the field again and not at n, since an unknown number has been reset to 0 by now.
    // Member 120 entering 120 is found in the table first and then refused here.
    if (xsocpro->value() != 0 && xsocpro->value() == xnumero->value()) {
        fail(QStringLiteral("O sócio proponente não pode ser igual ao numero de sócio."));
        xsocpro->setValue(0);
        nome_proponente->clear();
    }
}

// Checks name, club, category and admission date in that order and stops at the first failure, so
// one pass gives one message. It applies to all variants, including those that let an unknown code
// stand when its field is left.
void TconcorrForm::saveCheckList()
{
    // An empty name and one of a single character are both refused; two characters pass.
    if (xnome->value().size() < 2) {
        fail(QStringLiteral("Preencha o nome do concorrente."), xnome);
        return;
    }
    if (!clubFound()) {
        nome_colectividade->clear();
        fail(QStringLiteral("Preencha a colectividade."), xassociacao);
        return;
    }
    // Refreshes the name as well, because a code may have changed without its leave handler having
    // run.
    nome_colectividade->setText(colect.text(QStringLiteral("nome")));
    if (!categoryFound()) {
        nome_categoria->clear();
        fail(QStringLiteral("Preencha a categoria."), xcateg);
        return;
    }
    nome_categoria->setText(categ.text(QStringLiteral("nome")));
    if (xdata_adm->value().isNull()) {
        fail(QStringLiteral("Preencha a data de admissão."), xdata_adm);
        return;
    }
}

// The click checks again: a mouse release may come before a queued refusal.
bool TconcorrForm::saveChecks() { return checks(guardar()); }

// ---- writing ----

Table::Values TconcorrForm::detailValues() const
{
    // The column names and kinds mirror showRow(). Amounts are wrapped with fromValue() because
    // Decimal is not a type QVariant takes by itself. The active flag comes from the "Não" button,
    // so with neither button checked the member is saved as active.
    return {{QStringLiteral("nome"), xnome->value()},
            {QStringLiteral("morada_1"), xmorada_1->value()},
            {QStringLiteral("morada_2"), xmorada_2->value()},
            {QStringLiteral("cod_post1"), xcod_post1->value()},
            {QStringLiteral("cod_post2"), xcod_post2->value()},
            {QStringLiteral("localidade"), xlocalidade->value()},
            {QStringLiteral("telefone"), xtelefone->value()},
            {QStringLiteral("fax"), xfax->value()},
            {QStringLiteral("telemovel"), xtelemovel->value()},
            {QStringLiteral("email"), xemail->value()},
            {QStringLiteral("associacao"), xassociacao->value()},
            {QStringLiteral("colectivid"), xcolectivid->value()},
            {QStringLiteral("categ"), xcateg->value()},
            {QStringLiteral("data_adm"), xdata_adm->value()},
            {QStringLiteral("data_per"), xdata_per->value()},
            {QStringLiteral("quota"), QVariant::fromValue(xquota->value())},
            {QStringLiteral("quotaf"), QVariant::fromValue(xquotaf->value())},
            {QStringLiteral("seguro"), QVariant::fromValue(xseguro->value())},
            {QStringLiteral("fed"), xfed->value()},
            {QStringLiteral("obs"), xobs->value()},
            {QStringLiteral("socpro"), xsocpro->value()},
            {QStringLiteral("bi"), xbi->value()},
            {QStringLiteral("cc"), xcc->value()},
            {QStringLiteral("nc"), xnc->value()},
            {QStringLiteral("data_nasc"), xdata_nasc->value()},
            {QStringLiteral("activo"), option2->isChecked() ? QStringLiteral("N") : QStringLiteral("S")}};
}

void TconcorrForm::save()
{
    // Outside the edit state, or after a failed check, the method returns before a transaction is
    // opened.
    if (state() != State::Edit || !saveChecks())
        return;
    bool written = false;
    QString refusal;
    QString why;
    {
        // The member and its photo row land together or not at all.
        Transaction tx(db());
        // The chain stops at the first failure: no details are written unless the row was opened.
        // A refusal fills its own text, which separates "not allowed" from a write that failed.
        written = tx.ok() && openRowForSave(&refusal) && writeDetails();
        if (written && v_.photos && !members::writePhotoRow(pimagem, xnumero->value(), foto_)) {
            // Kept because the failure belongs to the photo table. In the other failures why stays
            // empty when it reaches showWriteError().
            why = pimagem.lastError();
            written = false;
        }
        // Commits after member and photo have both succeeded. The transaction object ends with
        // this block, so no message box below is shown while it is open.
        written = written && tx.commit();
    }
    if (!refusal.isEmpty())
        dialogs().info(refusal);
    else if (!written)
        showWriteError(why);
    // The form goes back to the key state after a commit; without one, this step is skipped.
    if (written) {
        novo_ = false;
        toKeyState();
    }
}

// After a new member is given up, the table returns to its own order and first row, since the
// number on the form has no row to stand on.
void TconcorrForm::afterUndoNew()
{
    // The number typed stays: the form shows it again with empty fields.
    tconcorr.setOrder(QStringLiteral("tconcorr"));
    tconcorr.first();
}

void TconcorrForm::remove()
{
    // The number is taken once, before the question, so the refusal test and the deletion work on
    // the same member whatever happens to the field meanwhile.
    const qint64 n = xnumero->value();
    // No member on the form: nothing to delete, nothing to ask.
    if (n == 0) {
        toKeyState();
        return;
    }
    if (!dialogs().question(cycle().deleteQuestion, cycle().deleteTitle)) {
        toKeyState();
        return;
    }
    QString refusal;
    QString error;
    bool deleted = false;
    {
        Transaction tx(db());
        if (!tx.ok()) {
            error = db().lastError();
        } else {
            // Asked inside the transaction that also deletes, so the test and the deletion form
            // one unit. A refusal skips the deletion and the commit.
            refusal = members::deletionRefusal(db(), n);
            if (refusal.isEmpty()) {
                deleted = members::deleteMember(db(), n, &error) && tx.commit();
                // Covers a failed commit, and a failed deletion that left no text, so the message
                // below has a cause to show from the database.
                if (!deleted && error.isEmpty())
                    error = db().lastError();
            }
        }
    }
    if (!refusal.isEmpty())
        dialogs().info(refusal);
    else if (!deleted)
        dialogs().info(error + QStringLiteral("\nNada foi anulado."));
    // The deleted number no longer names a member, so the key moves to the first row. After a
    // refusal or an error it stays where it was.
    if (deleted) {
        novo_ = false;
        keyToFirstRow();
    }
    toKeyState();
}

// ---- the photo ----

void TconcorrForm::choosePhoto()
{
    // A photo can be chosen in the edit state alone, because the path is held in foto_ until
    // save() writes it with the member.
    if (state() != State::Edit)
        return;
    const QString fotos = members::photoFolder();
    if (!paths::isDir(fotos)) {
        // Nothing can lie in a folder that is not there.
        dialogs().info(members::outsideFolderMessage());
        return;
    }
    const QString chosen = dialogs().getOpenFile(
        {}, fotos, QStringLiteral("Images (*.bmp *.jpg *.png *.tif *.BMP *.JPG *.PNG *.TIF)"),
        QStringLiteral("Fotografia"));
    activateWindow();
    if (chosen.isEmpty())
        return;
    // Name, folder, path length and readability are tested in turn. Each failure shows its message
    // and returns, leaving foto_ and the picture shown as they were.
    if (!members::photoNameAllowed(QFileInfo(chosen).fileName())) {
        dialogs().info(members::badNameMessage());
        return;
    }
    if (!members::photoInFolder(chosen)) {
        dialogs().info(members::outsideFolderMessage());
        return;
    }
    // The photo row holds 254 characters: a longer path would be cut.
    if (QFileInfo(chosen).absoluteFilePath().size() > 254) {
        dialogs().info(members::tooLongMessage());
        return;
    }
    // Tests the content and not the extension: a text file renamed to .jpg is refused here.
    if (!QImageReader(chosen).canRead()) {
        dialogs().info(members::unreadableMessage());
        return;
    }
    // Passes the same absolute form that was measured above, so the length test holds for the path
    // that save() hands on. Nothing is written yet.
    showPhoto(QFileInfo(chosen).absoluteFilePath());
}

// Puts a picker's panel just below its field, in the form's coordinates, and raises it above the
// other widgets so that they do not cover it.
void TconcorrForm::placePanel(Picker *p, QWidget *under)
{
    const QPoint at = under->mapTo(this, QPoint(0, under->height() + 2));
    const int w = 380;
    const int h = 230;
    int top = at.y();
    // Too low, the panel goes above the field. In a form 600 high with a field 24 high at 400, top
    // is 426 and 426 + 230 = 656 does not fit, so it becomes 400 - 230 - 2 = 168. qMax() keeps it
    // from starting above the form.
    if (top + h > height())
        top = qMax(0, under->mapTo(this, QPoint(0, 0)).y() - h - 2);
    // Keeps the right edge inside: in a form 800 wide, a field at 500 gives left = 420. The inner
    // qMax() keeps the upper bound at 0 or more when the form is narrower than the panel, as
    // qBound() needs.
    const int left = qBound(0, at.x(), qMax(0, width() - w));
    p->panel()->setGeometry(left, top, w, h);
    p->panel()->raise();
}

} // namespace zrm

// Stands outside the namespace, hence the qualified class name. The text is the name under which
// the form is registered.
ZRM_REGISTER_FORM("tconcorr", zrm::TconcorrForm)
