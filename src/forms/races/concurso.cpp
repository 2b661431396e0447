/*
 * Keeps one race at a time, found by year and number: it is looked up, edited, checked, stored,
 * deleted or printed, along with a release time for each zone. The zone times pass through the
 * working table horast, which is emptied on key entry, refilled from tzonas and horas by the
 * look-up, edited in the grid, and copied back to horas by the save. Entering the save button runs
 * finalCheck(), whose result stays in a flag that save() reads, so the check must come before the
 * save. horast is shared by open copies of the form, which is why a second copy announces itself
 * and closes. The race-list pages are written at the final check, after the commit or on closing,
 * according to the zones mode.
 */
#include "forms/races/concurso.h"

#include "forms/races/race_rules.h"
#include "forms/races/racelist.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/list.h"
#include "ui/picker.h"
#include "ui/registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zrm {

namespace {

// These letters are both the values of the yes/no option groups and what goes into the columns, so
// one comparison serves the screen and the table.
const QString S = QStringLiteral("S");
const QString N = QStringLiteral("N");

// Texts of the checks made while fields are entered; the final check brings its own text in
// refusal->message.
const QString msgYear = QStringLiteral("Preencha correctamente o ano de concurso.");
const QString msgNumber = QStringLiteral("Preencha o numero de concurso.");
const QString msgTime = QStringLiteral("A hora está incorrecta.");
const QString msgGroup = QStringLiteral("Introduza o grupo a que pertence a prova não oficial.");
const QString msgDateYear = QStringLiteral("O ano da data tem de ser igual ao ano do concurso.");

// One digit anywhere is enough: "12:  :  " counts as typed, "  :  :  " does not.
bool hasDigit(const QString &s)
{
    for (QChar c : s)
        if (c.isDigit())
            return true;
    return false;
}

// A time or coordinate field as stored: blank when nothing was typed in it
// (the shown template alone, "  :  :").
QString stored(const MaskedEdit *e)
{
    const QString v = e->value();
    // The conditional covers the whole "or": a digit or a minus sign keeps the text exactly as it
    // stands, template characters included, and anything else is stored as an empty text.
    return hasDigit(v) || v.contains(QLatin1Char('-')) ? v : QString();
}

MaskedEdit *timeField(const QString &name, QWidget *parent)
{
    auto *e = new MaskedEdit(QStringLiteral("99:99:99"), QStringLiteral("K"), parent);
    e->setObjectName(name);
    MaintenanceForm::fitChars(e, 8);
    return e;
}

// The width in characters is given apart from the mask because the two may differ: xGRUPO has a
// mask of one character in a field two wide.
MaskedEdit *maskField(const QString &name, const QString &mask, int chars, QWidget *parent)
{
    auto *e = new MaskedEdit(mask, QStringLiteral("K"), parent);
    e->setObjectName(name);
    MaintenanceForm::fitChars(e, chars);
    return e;
}

// The "Hora" cells of the zone grid: typed through "99:99:99", rewritten into
// two-digit parts when the cell is left.
class HoraDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The view passes the parent, which owns the editor, so nothing here has to delete it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new MaskedEdit(QStringLiteral("99:99:99"), QStringLiteral("K"), parent);
        e->setObjectName(QStringLiteral("Grid2_hora"));
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The unchecked cast holds because createEditor() above makes nothing but MaskedEdit;
        // another editor type there would need a change here and in setModelData().
        static_cast<MaskedEdit *>(editor)->setValue(index.data().toString());
        static_cast<MaskedEdit *>(editor)->selectAll();
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Writing to the model raises the grid's itemChanged, and that handler puts the time into
        // horast. The delegate itself never touches the table.
        model->setData(index, races::rewriteTime(static_cast<MaskedEdit *>(editor)->value()));
    }
};

} // namespace

// These three tables stay open as long as the form does, so their current row is shared state
// between its methods. Tables such as horas, tzonas and hmortas are opened locally where they are
// needed.
ConcursoForm::ConcursoForm()
    : MaintenanceForm(QStringLiteral("concurso")),
      concurso(db(), QStringLiteral("concurso"), QStringLiteral("concurso")),
      horast(db(), QStringLiteral("horast"), QStringLiteral("horast")),
      grupos(db(), QStringLiteral("grupos"), QStringLiteral("grupos"))
{
    setCaption(QStringLiteral("Tabela de Concursos"));
    setIconPicture(QStringLiteral("concurso.ico"));
    cycle().newKeyDisablesAnular = false;
    cycle().deleteQuestion = QStringLiteral("Deseja anular Concurso ?");
    cycle().deleteTitle = QStringLiteral("Anulação de Concursos");
    cycle().duplicateMessage = QStringLiteral(
        "Este concurso já foi gravado noutra janela entretanto. Nada foi gravado.");
    cycle().vanishedMessage = QStringLiteral(
        "Este concurso foi anulado noutra janela entretanto. Nada foi gravado.");

    // One copy at a time: the working copy of the zone times is the form's own
    // while it is open. A second copy says so and closes, touching nothing.
    second_ = openCopies_++ > 0;
    // The working copy starts empty with every opening of the form.
    if (!second_)
        db().exec(QStringLiteral("DELETE FROM ") + db().ref(QStringLiteral("horast")));

    build();
}

// Counts the living copies of the form. The constructor compares the value before its increment:
// the first copy sees 0 and works normally, the next sees 1 and becomes the second one.
int ConcursoForm::openCopies_ = 0;

// A refused copy was counted too, so it must also be taken off here; otherwise the count would
// stay above zero and the next opening would be refused.
ConcursoForm::~ConcursoForm() { --openCopies_; }

void ConcursoForm::opened()
{
    MaintenanceForm::opened();
    // The box and the closing are put off through later(), so that neither happens while the form
    // is still in the middle of opening.
    if (second_)
        later([this] {
            dialogs().info(QStringLiteral("A Tabela de Concursos já está aberta noutra janela."));
            closeForm();
        });
}

// The order matters: fields exist before the pickers and rows that point to them, the zone page is
// added as tab 2 before anything enables or disables that tab, and the page-change handler is
// replaced after finish().
void ConcursoForm::build()
{
    QWidget *p = editPage();
    xano = numberField(QStringLiteral("xano"), 4, p);
    xnumero = numberField(QStringLiteral("xnumero"), 3, p);
    xnome = textField(QStringLiteral("xnome"), 40, p);

    Optiongroup1 = new OptionGroup(p);
    Optiongroup1->setObjectName(QStringLiteral("Optiongroup1"));
    // The last argument is the letter written to the column tipo, so changing it changes stored
    // data and not just the screen.
    Optiongroup1->addOption(QStringLiteral("tipo_v"), QStringLiteral("Velocidade"), QStringLiteral("V"));
    Optiongroup1->addOption(QStringLiteral("tipo_m"), QStringLiteral("Meio Fundo"), QStringLiteral("M"));
    Optiongroup1->addOption(QStringLiteral("tipo_f"), QStringLiteral("Fundo"), QStringLiteral("F"));
    Optiongroup1->addOption(QStringLiteral("tipo_g"), QStringLiteral("Grande Fundo"), QStringLiteral("G"));

    xdata = new DateEdit(p);
    xdata->setObjectName(QStringLiteral("xdata"));
    xdata->setFormat(QStringLiteral("K"));
    xhorasolta = timeField(QStringLiteral("xhorasolta"), p);
    xtempomorto = timeField(QStringLiteral("xtempomorto"), p);
    xtempomort1 = timeField(QStringLiteral("xtempomort1"), p);
    xtempomort2 = timeField(QStringLiteral("xtempomort2"), p);

    xmeridiana = numberField(QStringLiteral("xmeridiana"), 7, p);
    xperpendic = numberField(QStringLiteral("xperpendic"), 7, p);
    xgrau1 = maskField(QStringLiteral("xgrau1"), QStringLiteral("X99"), 3, p);
    xmin1 = maskField(QStringLiteral("xmin1"), QStringLiteral("99"), 2, p);
    xseg1 = maskField(QStringLiteral("xseg1"), QStringLiteral("99.9"), 4, p);
    xgrau2 = maskField(QStringLiteral("xgrau2"), QStringLiteral("X99"), 3, p);
    xmin2 = maskField(QStringLiteral("xmin2"), QStringLiteral("99"), 2, p);
    xseg2 = maskField(QStringLiteral("xseg2"), QStringLiteral("99.9"), 4, p);

    xn_concorr = numberField(QStringLiteral("xn_concorr"), 7, p);

    // simFirst only decides which button stands first; the values are S and N either way. In all
    // four groups the first button is the one clearDetails() chooses.
    auto options = [p](const QString &name, const QString &prefix, bool simFirst) {
        auto *g = new OptionGroup(p);
        g->setObjectName(name);
        if (simFirst) {
            g->addOption(prefix + QStringLiteral("_sim"), QStringLiteral("Sim"), S);
            g->addOption(prefix + QStringLiteral("_nao"), QStringLiteral("Não"), N);
        } else {
            g->addOption(prefix + QStringLiteral("_nao"), QStringLiteral("Não"), N);
            g->addOption(prefix + QStringLiteral("_sim"), QStringLiteral("Sim"), S);
        }
        return g;
    };
    Optiongroup2 = options(QStringLiteral("Optiongroup2"), QStringLiteral("oficial"), true);
    Optiongroup3 = options(QStringLiteral("Optiongroup3"), QStringLiteral("nop"), false);
    Optiongroup4 = options(QStringLiteral("Optiongroup4"), QStringLiteral("noc"), false);
    Optiongroup5 = options(QStringLiteral("Optiongroup5"), QStringLiteral("premios"), true);
    // Option buttons are chosen with the mouse; Tab skips them.
    for (OptionGroup *g : {Optiongroup1, Optiongroup2, Optiongroup3, Optiongroup4, Optiongroup5})
        for (QRadioButton *b : g->options())
            b->setFocusPolicy(Qt::ClickFocus);

    xGRUPO = maskField(QStringLiteral("xGRUPO"), QStringLiteral("X"), 2, p);
    xGRUPO->setFormat(QStringLiteral("K!"));
    nome_grupo = new QLineEdit(p);
    nome_grupo->setObjectName(QStringLiteral("nome_grupo"));
    // The group name is looked up in grupos and is not a column of the race, so it is shown but
    // cannot be typed in or reached with Tab.
    nome_grupo->setReadOnly(true);
    nome_grupo->setFocusPolicy(Qt::NoFocus);
    fitChars(nome_grupo, 30);

    // The group picker: its own button, so that an empty group table opens
    // nothing and shows nothing.
    VIS_grupo = new QToolButton(p);
    VIS_grupo->setObjectName(QStringLiteral("VIS_grupo"));
    VIS_grupo->setIcon(QIcon(paths::inProgram(QStringLiteral("bitmaps/wzlocate.bmp"))));
    VIS_grupo->setFocusPolicy(Qt::ClickFocus);
    {
        Picker::Spec s;
        s.name = QStringLiteral("VIS_grupo_list");
        s.title = QStringLiteral("Visualização de Grupos");
        s.titleName = QStringLiteral("G_TITULO");
        s.listName = QStringLiteral("G_LIST");
        s.panelName = QStringLiteral("G_panel");
        // Deleted rows stay in the table with a mark, and a query written by hand has to leave
        // them out itself.
        s.select = QStringLiteral("SELECT codigo, nome FROM ") + db().ref(QStringLiteral("grupos"))
                   + QStringLiteral(" WHERE \"_deleted\" = 0");
        s.columns = {{QStringLiteral("codigo"), QStringLiteral("Grupo"), 60, QStringLiteral("codigo")},
                     {QStringLiteral("nome"), QStringLiteral("Designação"), 0, QStringLiteral("nome, codigo")}};
        s.orders = {{QStringLiteral("G_CODIGO"), QStringLiteral("Grupo"), QStringLiteral("codigo")},
                    {QStringLiteral("G_NOME"), QStringLiteral("Designação"), QStringLiteral("nome, codigo")}};
        // A pick copies the code into the field that is saved and the name into the one that is
        // only shown.
        s.fills = {{QStringLiteral("codigo"), xGRUPO}, {QStringLiteral("nome"), nome_grupo}};
        groupPicker = new Picker(this, s, db().sql());
        groupPicker->button()->hide();
        groupPicker->button()->setFocusPolicy(Qt::NoFocus);
        groupPicker->onPick = [this](int) {
            // A disabled field cannot take the focus, so it is enabled before the focus is sent to
            // it.
            xGRUPO->setEnabled(true);
            focusLater(xGRUPO);
        };
        if (!groupPicker->orderButtons().isEmpty())
            groupPicker->orderButtons().first()->setFixedWidth(60);
        connect(groupPicker, &Picker::opened, this, [this] {
            const QPoint at = xGRUPO->mapTo(this, QPoint(0, xGRUPO->height() + 2));
            // The panel opens just below the code field but is pushed back inside the form with 10
            // pixels to spare. In a form 500 wide with the field at x = 300, min(300, 500 - 330)
            // gives 170, and the panel ends at 490. In a very small form qMax keeps the corner at
            // 0 rather than negative.
            groupPicker->panel()->setGeometry(qMax(0, qMin(at.x(), width() - 330)), qMax(0, qMin(at.y(), height() - 200)),
                                              320, 190);
            // Without this the panel could lie behind widgets of the form that were stacked above
            // it.
            groupPicker->panel()->raise();
        });
    }
    onClick(VIS_grupo, [this] {
        if (grupos.count() == 0) {
            focusLater(xGRUPO);
            return;
        }
        groupPicker->open();
    });

    // The release-place picker.
    {
        Picker::Spec s;
        s.name = QStringLiteral("vis_locals");
        s.title = QStringLiteral("Visualização de Locais de Solta");
        s.titleName = QStringLiteral("l_titulo");
        s.listName = QStringLiteral("l_list");
        s.panelName = QStringLiteral("l_panel");
        // Each coordinate column selected here must also be in the hidden column list below,
        // because placePicked() reads the values from the list by these names.
        s.select = QStringLiteral("SELECT codigo, nome, grau1, min1, seg1, grau2, min2, seg2, meridiana, perpendic FROM ")
                   + db().ref(QStringLiteral("locals")) + QStringLiteral(" WHERE \"_deleted\" = 0");
        s.columns = {{QStringLiteral("codigo"), QStringLiteral("Código"), 90, QStringLiteral("codigo")},
                     {QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("nome, codigo")}};
        s.orders = {{QStringLiteral("l_codigo"), QStringLiteral("Código"), QStringLiteral("codigo")},
                    {QStringLiteral("l_nome"), QStringLiteral("Nome"), QStringLiteral("nome, codigo")}};
        s.focusTarget = xnome;
        s.emptyMessage = QStringLiteral("A tabela de locais de solta está vazia.");
        vis_locals = new Picker(this, s, db().sql());
        // The coordinates ride along in hidden columns: a pick copies them.
        int hidden = 2;
        // Columns 0 and 1 are the visible code and name, so the eight added here take the indexes
        // 2 to 9 and each is hidden as it is added.
        for (const char *c : {"grau1", "min1", "seg1", "grau2", "min2", "seg2", "meridiana", "perpendic"}) {
            vis_locals->list()->addColumn(QString::fromLatin1(c), QString(), 10);
            vis_locals->list()->setColumnHidden(hidden++, true);
        }
        vis_locals->onPick = [this](int row) { placePicked(row); };
        if (!vis_locals->orderButtons().isEmpty())
            vis_locals->orderButtons().first()->setFixedWidth(90);
        connect(vis_locals, &Picker::opened, this, [this] {
            const QPoint at = xnome->mapTo(this, QPoint(0, xnome->height() + 2));
            // Same placing as the group panel, for a panel of 400 by 240 with the same margin of
            // 10.
            vis_locals->panel()->setGeometry(qMax(0, qMin(at.x(), width() - 410)), qMax(0, qMin(at.y(), height() - 250)),
                                             400, 240);
            vis_locals->panel()->raise();
        });
        // Esc leaves the list for the race name, copying nothing.
        auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), vis_locals->list());
        // The shortcut works only while the list itself has the focus, so Esc keeps its usual
        // meaning in the rest of the form.
        esc->setContext(Qt::WidgetShortcut);
        connect(esc, &QShortcut::activated, this, [this] {
            vis_locals->hide();
            focusLater(xnome);
        });
    }

    addRow(QStringLiteral("Ano / Numero :"), {xano, new QLabel(QStringLiteral("/"), p), xnumero});
    addRow(QStringLiteral("Nome :"), {xnome, vis_locals->button()});
    addRow(QStringLiteral("Tipo :"), {Optiongroup1});
    addRow(QStringLiteral("Data :"), {xdata});
    addRow(QStringLiteral("Hora de Solta"), {xhorasolta});
    addCaptionRow(QStringLiteral("Tempos Mortos"), QStringLiteral("l_tempos"));
    addRow(QStringLiteral("1ª noite :"), {xtempomorto});
    addRow(QStringLiteral("2ª noite :"), {xtempomort1});
    addRow(QStringLiteral("3ª noite :"), {xtempomort2});
    addCaptionRow(QStringLiteral("Coordenadas"), QStringLiteral("l_coordenadas"));
    // addRow() returns the grid row and the caption sits in its column 0. The caption is kept with
    // its fields so that showCoordinateKind() can hide them together.
    auto captionOf = [this](int row) { return grid()->itemAtPosition(row, 0)->widget(); };
    int r = addRow(QStringLiteral("Meridiana :"), {xmeridiana});
    // rectangular_ and geographic_ hold the two alternative sets of coordinate widgets; just one
    // set is visible at a time.
    rectangular_ << xmeridiana << captionOf(r);
    r = addRow(QStringLiteral("Perpendicular :"), {xperpendic});
    rectangular_ << xperpendic << captionOf(r);
    r = addRow(QStringLiteral("Latitude :"), {xgrau1, xmin1, xseg1});
    geographic_ << xgrau1 << xmin1 << xseg1 << captionOf(r);
    r = addRow(QStringLiteral("Longitude :"), {xgrau2, xmin2, xseg2});
    geographic_ << xgrau2 << xmin2 << xseg2 << captionOf(r);
    addRow(QStringLiteral("Número de Concorrentes :"), {xn_concorr});
    addRow(QStringLiteral("Prova Oficial :"), {Optiongroup2, xGRUPO, VIS_grupo, nome_grupo});
    addRow(QStringLiteral("Pontos para Pombos?"), {Optiongroup3});
    addRow(QStringLiteral("Pontos para Concorrentes?"), {Optiongroup4});
    addRow(QStringLiteral("Prova com prémios monetários ?"), {Optiongroup5});

    setKeyFields({xano, xnumero});
    // The buttons are registered one by one because they, and not their group, receive the focus.
    for (QRadioButton *b : Optiongroup1->options())
        addDetail(b);
    // This order, with the release time after the three dead times, is the one entryBefore()
    // relies on. The rows on the screen show the release time first.
    addDetails({xnome, xdata, xtempomorto, xtempomort1, xtempomort2, xhorasolta, xmeridiana, xperpendic, xgrau1,
                xmin1, xseg1, xgrau2, xmin2, xseg2, xn_concorr});
    for (QRadioButton *b : Optiongroup2->options())
        addDetail(b);
    addDetail(xGRUPO);
    for (OptionGroup *g : {Optiongroup3, Optiongroup4, Optiongroup5})
        for (QRadioButton *b : g->options())
            addDetail(b);
    addDetail(VIS_grupo);
    addDetail(vis_locals->button());
    imprimir = addPrintButton(QStringLiteral("imprimir"), QStringLiteral("Imprimir"));
    addPicker(vis_locals, true);
    setTable(&concurso, QStringLiteral("concurso"));

    // Field handlers.
    onLeave(xano, [this] { lookUp(); });
    // A new number may mean another race, so the zone page, whose rows belong to the previous one,
    // is shut until editing begins again.
    onEnter(xnumero, [this] {
        pages()->setTabEnabled(2, false);
        hidePickers(this);
        VIS_grupo->setEnabled(false);
    });
    onLeave(xdata, [this] { deadTimeDefaults(); });
    // The pointer is captured by value because the handlers run long after the loop variable is
    // gone.
    for (MaskedEdit *t : {xhorasolta, xtempomorto, xtempomort1, xtempomort2})
        onLeave(t, [t] { t->setValue(races::rewriteTime(t->value())); });
    onLeave(xgrau1, [this] { xgrau1->setValue(races::rewriteDegrees(xgrau1->value())); });
    onLeave(xgrau2, [this] { xgrau2->setValue(races::rewriteDegrees(xgrau2->value())); });
    onLeave(xmin1, [this] { xmin1->setValue(races::rewriteMinutes(xmin1->value())); });
    onLeave(xmin2, [this] { xmin2->setValue(races::rewriteMinutes(xmin2->value())); });
    onLeave(xseg1, [this] { xseg1->setValue(races::rewriteSeconds(xseg1->value())); });
    onLeave(xseg2, [this] { xseg2->setValue(races::rewriteSeconds(xseg2->value())); });
    onLeave(xGRUPO, [this] { groupLeft(); });
    // Whether the group and the points may be chosen depends on the official option, so the
    // enabled states are worked out again after a change in any of these groups.
    for (OptionGroup *g : {Optiongroup2, Optiongroup3, Optiongroup4})
        connect(g, &OptionGroup::valueChanged, this, [this] { officialRules(); });
    // The check runs when the focus reaches the save button, before the save itself, and leaves
    // its verdict in finalCheckPassed_.
    onEnter(guardar(), [this] { finalCheck(); });

    buildZonePage();

    QueryList *l = list1();
    l->setSource(db().sql(), QStringLiteral("SELECT ano, numero, nome FROM ") + db().ref(QStringLiteral("concurso"))
                                 + QStringLiteral(" WHERE \"_deleted\" = 0"));
    l->addColumn(QStringLiteral("ano"), QStringLiteral("Ano"), 60, QStringLiteral("ano, numero"));
    l->addColumn(QStringLiteral("numero"), QStringLiteral("Num."), 60, QStringLiteral("ano, numero"));
    l->addColumn(QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("nome, ano, numero"));
    l->setKeyColumns({QStringLiteral("ano"), QStringLiteral("numero")});
    l->setGridLines(true);
    addOrderButton(l->makeOrderButton(0, this, QStringLiteral("ordem_ano")), 60);
    addOrderButton(l->makeOrderButton(1, this, QStringLiteral("ordem_numero")), 60);
    addOrderButton(l->makeOrderButton(2, this, QStringLiteral("ordem_nome")), 0);

    // "Sair": with zones, the race lists of every zone are written as the form closes.
    connect(this, &Form::closing, this, [this] {
        // A failed write is only reported; it does not stop the form from closing. A second copy
        // writes nothing, since it never worked on the data.
        if (!second_ && racelist::zonesMode() == racelist::Zones::With
            && !racelist::writeListsWithZones(db(), Store::instance().text(QStringLiteral("nome_socio"))))
            dialogs().info(QStringLiteral("As listas de concursos das zonas não foram escritas. ") + racelist::lastError());
    });

    finish();

    // Three pages: the cycle's two and the zone times.
    disconnect(pages(), &QTabWidget::currentChanged, this, nullptr);
    // The connection just dropped would otherwise run beside this one and react to page changes as
    // well.
    connect(pages(), &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) {
            browse();
        } else if (index == 2) {
            // The grid is filled on every visit because horast may have been rebuilt for another
            // race since the last one.
            loadZoneGrid();
            // Column 2 is the time, the only editable one, so typing can start at once. An empty
            // grid has no cell to select.
            if (Grid2->rowCount() > 0)
                Grid2->setCurrentCell(0, 2);
            focusLater(Grid2);
        } else {
            // The focus is settled after the page change is over, and nothing is done when the
            // year field already has it.
            later([this] {
                if (QApplication::focusWidget() != xano)
                    focusKey();
            });
        }
    });
    // The form opens with the defaults of a new race and no zone page, as no key has been given
    // yet.
    clearDetails();
    pages()->setTabEnabled(2, false);
}

void ConcursoForm::buildZonePage()
{
    // It is made without a parent because addTab() hands it to the tab widget, which then owns it.
    page3_ = new QWidget;
    page3_->setObjectName(QStringLiteral("page3"));
    pages()->addTab(page3_, QStringLiteral("&Horas de Solta"));
    auto *v = new QVBoxLayout(page3_);
    Grid2 = new QTableWidget(0, 3, page3_);
    Grid2->setObjectName(QStringLiteral("Grid2"));
    Grid2->setHorizontalHeaderLabels({QStringLiteral("Zona"), QStringLiteral("Nome"), QStringLiteral("Hora")});
    Grid2->verticalHeader()->hide();
    Grid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid2->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any way of reaching a cell opens its editor. The zone and name cells stay closed because
    // loadZoneGrid() leaves the editable flag off them.
    Grid2->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The grid is given as the parent because a view does not take ownership of a delegate set on
    // it.
    Grid2->setItemDelegateForColumn(2, new HoraDelegate(Grid2));
    Grid2->setColumnWidth(0, 60);
    Grid2->setColumnWidth(1, 260);
    Grid2->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(Grid2);

    // An edited time goes into the working copy at once.
    connect(Grid2, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // The flag keeps the filling of the grid from being taken for typing, and the row test
        // skips cells that have no record number yet.
        if (fillingGrid_ || item->column() != 2 || item->row() >= gridRows_.size())
            return;
        // The grid row leads to its record through gridRows_; when that record can no longer be
        // reached, nothing is written.
        if (horast.goTo(gridRows_[item->row()]))
            horast.set(QStringLiteral("hora"), item->text());
    });
    // Passing through a cell writes it in two-digit parts.
    connect(Grid2, &QTableWidget::currentCellChanged, this, [this](int, int, int prevRow, int prevCol) {
        // prevRow is -1 when no cell was current before, and only leaving the time column calls
        // for a rewrite.
        if (prevRow >= 0 && prevCol == 2)
            zoneCellLeft(prevRow);
    });
}

void ConcursoForm::zoneCellLeft(int row)
{
    // The item may be missing, for instance when the grid is being emptied while one of its cells
    // is current.
    QTableWidgetItem *item = Grid2->item(row, 2);
    if (!item)
        return;
    const QString t = races::rewriteTime(item->text());
    // Setting the text raises itemChanged and so a write to horast; comparing first avoids that
    // write when the time already has its final form.
    if (t != item->text())
        item->setText(t);
}

// Rebuilds the grid from horast in zone order. gridRows_ is filled in the same loop, so entry i is
// always the record number behind grid row i; a change to one must be matched in the other.
void ConcursoForm::loadZoneGrid()
{
    fillingGrid_ = true;
    gridRows_.clear();
    Grid2->setRowCount(0);
    horast.setOrder(QStringLiteral("horast"));
    int row = 0;
    for (bool ok = horast.first(); ok && !horast.eof(); ok = horast.next()) {
        Grid2->insertRow(row);
        auto *z = new QTableWidgetItem(horast.str(QStringLiteral("zona")));
        // The editable flag is left out on purpose: the zone and its name come from tzonas and are
        // not changed here.
        z->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *n = new QTableWidgetItem(horast.text(QStringLiteral("nome")));
        n->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *h = new QTableWidgetItem(horast.text(QStringLiteral("hora")));
        Grid2->setItem(row, 0, z);
        Grid2->setItem(row, 1, n);
        Grid2->setItem(row, 2, h);
        gridRows_ << horast.recno();
        ++row;
    }
    fillingGrid_ = false;
}

// ---- the key ----

QString ConcursoForm::seekKey() const { return keys::chave_concurso(xano->value(), xnumero->value()); }
// Only the number decides: year 2008 with number 0 is still an empty key.
bool ConcursoForm::keyEmpty() const { return xnumero->value() == 0; }

void ConcursoForm::keyFromRow()
{
    xano->setValue(concurso.num(QStringLiteral("ano")));
    xnumero->setValue(concurso.num(QStringLiteral("numero")));
}

void ConcursoForm::resetKey()
{
    xano->setValue(0);
    xnumero->setValue(0);
}

Table::Values ConcursoForm::keyValues() const
{
    return {{QStringLiteral("ano"), xano->value()}, {QStringLiteral("numero"), xnumero->value()}};
}

QVariantList ConcursoForm::listKey() const { return {xano->value(), xnumero->value()}; }

void ConcursoForm::keyFromList(int row)
{
    xano->setValue(list1()->value(row, QStringLiteral("ano")).toLongLong());
    xnumero->setValue(list1()->value(row, QStringLiteral("numero")).toLongLong());
}

// The setting is read anew at each call, so nothing here has to be refreshed when it changes.
bool ConcursoForm::zonesInUse() const
{
    return Store::instance().text(QStringLiteral("tconfig_temzonas")) == S;
}

// ---- showing a race ----

void ConcursoForm::showRow()
{
    xnome->setValue(concurso.text(QStringLiteral("nome")));
    xdata->setValue(concurso.date(QStringLiteral("data")));
    xhorasolta->setValue(concurso.text(QStringLiteral("horasolta")));
    xtempomorto->setValue(concurso.text(QStringLiteral("tempomorto")));
    xtempomort1->setValue(concurso.text(QStringLiteral("tempomort1")));
    xtempomort2->setValue(concurso.text(QStringLiteral("tempomort2")));
    xmeridiana->setValue(concurso.num(QStringLiteral("meridiana")));
    xperpendic->setValue(concurso.num(QStringLiteral("perpendic")));
    xgrau1->setValue(concurso.text(QStringLiteral("grau1")));
    xmin1->setValue(concurso.text(QStringLiteral("min1")));
    xseg1->setValue(concurso.text(QStringLiteral("seg1")));
    xgrau2->setValue(concurso.text(QStringLiteral("grau2")));
    xmin2->setValue(concurso.text(QStringLiteral("min2")));
    xseg2->setValue(concurso.text(QStringLiteral("seg2")));
    xn_concorr->setValue(concurso.num(QStringLiteral("n_concorr")));
    const QString grupo = concurso.text(QStringLiteral("grupo"));
    xGRUPO->setValue(grupo);
    // An empty code is not looked up, and a code without a row in grupos shows an empty name
    // instead of the one from the race shown before.
    nome_grupo->setText(!grupo.isEmpty() && grupos.seek(keys::pad(grupo, 1)) ? grupos.text(QStringLiteral("nome"))
                                                                              : QString());
    Optiongroup1->setValue(concurso.text(QStringLiteral("tipo")));
    // A blank column falls to a default: official S, both points N, prizes S. These are the same
    // choices clearDetails() makes for a new race.
    Optiongroup2->setValue(concurso.text(QStringLiteral("oficial")) == N ? N : S);
    Optiongroup3->setValue(concurso.text(QStringLiteral("nop")) == S ? S : N);
    Optiongroup4->setValue(concurso.text(QStringLiteral("noc")) == S ? S : N);
    Optiongroup5->setValue(concurso.text(QStringLiteral("premios")) == N ? N : S);
    // officialRules() empties the group name of an official race, so the name is taken before the
    // call and put back after it.
    const QString name = nome_grupo->text();
    officialRules();
    nome_grupo->setText(name);
}

void ConcursoForm::clearDetails()
{
    for (QWidget *w : std::initializer_list<QWidget *>{xnome, xdata, xhorasolta, xtempomorto, xtempomort1,
                                                       xtempomort2, xmeridiana, xperpendic, xgrau1, xmin1, xseg1,
                                                       xgrau2, xmin2, xseg2, xn_concorr, xGRUPO})
        clearField(w);
    nome_grupo->clear();
    // A new race starts as type V, official, without points for pigeons or competitors and with
    // prizes. officialRules() comes last so that the enabled states match these values.
    Optiongroup1->setValue(QStringLiteral("V"));
    Optiongroup2->setValue(S);
    Optiongroup3->setValue(N);
    Optiongroup4->setValue(N);
    Optiongroup5->setValue(S);
    officialRules();
}

void ConcursoForm::officialRules()
{
    // Anything other than N counts as official, including a group with no button chosen.
    // finalCheck() and detailValues() read it the same way, and the three must agree.
    const bool official = Optiongroup2->value().toString() != N;
    // Disabling the widget that has the focus makes Qt move the focus elsewhere; the guard stands
    // around that, so the move is not treated as the user leaving one field and entering another.
    QuietFocus quiet(this);
    xGRUPO->setEnabled(!official);
    VIS_grupo->setEnabled(!official);
    // Only the shown name goes. The code stays in its disabled field and is dropped when
    // detailValues() builds the row.
    if (official)
        nome_grupo->clear();
    for (OptionGroup *g : {Optiongroup3, Optiongroup4})
        for (QRadioButton *b : g->options())
            b->setEnabled(!official);
}

void ConcursoForm::showCoordinateKind()
{
    // Any setting other than "G" means rectangular coordinates.
    const bool geo = Store::instance().text(QStringLiteral("tconfig_coord")) == QStringLiteral("G");
    for (QWidget *w : geographic_)
        w->setVisible(geo);
    for (QWidget *w : rectangular_)
        w->setVisible(!geo);
}

// ---- key state ----

void ConcursoForm::keyEntered()
{
    if (second_)
        return;
    pages()->setTabEnabled(2, false);
    racelist::copyNota();
    // The zone rows of the previous race must not remain while a new key is typed; lookUp() fills
    // the table again.
    db().exec(QStringLiteral("DELETE FROM ") + db().ref(QStringLiteral("horast")));
    hidePickers(this);
    VIS_grupo->setEnabled(false);
    showCoordinateKind();
    // With zones each zone has its own release time in the grid, so the single field is disabled.
    xhorasolta->setEnabled(!zonesInUse());
    // The club name is published here because the race-list writers are later given nome_socio
    // from the store.
    setPub(QStringLiteral("nome_socio"), clubName());
    concurso.setOrder(QStringLiteral("concurso"));
    MaintenanceForm::keyEntered();
}

void ConcursoForm::showStored()
{
    // The race exists already, so from here on deadTimeDefaults() leaves its times alone.
    novo_ = false;
    MaintenanceForm::showStored();
}

// Outside the key state nothing happens, which also keeps rebuildHorast() from overwriting zone
// times typed during an edit. The base look-up runs first, then the zone rows are made for the
// same key.
void ConcursoForm::lookUp()
{
    // Either key field left: the key on the form is always the one looked up,
    // so the save appends or replaces the right row.
    if (state() != State::Key)
        return;
    MaintenanceForm::lookUp();
    rebuildHorast();
}

// Makes one row with an empty time for each zone in tzonas, then lays the race's stored times over
// them, so a zone added since the last save appears too. A stored time whose zone is no longer in
// tzonas finds no row and is left out, and the next save then removes it from horas.
void ConcursoForm::rebuildHorast()
{
    if (second_)
        return;
    const qint64 ano = xano->value();
    const qint64 numero = xnumero->value();
    // The emptying and the refilling belong together: one transaction keeps a half-filled copy
    // from being left behind.
    Transaction tx(db());
    db().exec(QStringLiteral("DELETE FROM ") + db().ref(QStringLiteral("horast")));
    Table tzonas(db(), QStringLiteral("tzonas"), QStringLiteral("tzonas"));
    for (bool ok = tzonas.first(); ok && !tzonas.eof(); ok = tzonas.next())
        horast.append({{QStringLiteral("ano"), ano},
                       {QStringLiteral("numero"), numero},
                       {QStringLiteral("zona"), tzonas.str(QStringLiteral("zona"))},
                       {QStringLiteral("nome"), tzonas.text(QStringLiteral("nomezona"))},
                       {QStringLiteral("hora"), QString()}});
    Table horas(db(), QStringLiteral("horas"));
    horas.setFilter(QStringLiteral("\"ano\" = ? AND \"numero\" = ?"), {ano, numero});
    horast.setOrder(QStringLiteral("horast"));
    for (bool ok = horas.first(); ok && !horas.eof(); ok = horas.next()) {
        // The order key is the race key followed by the zone in exactly two characters, so a zone
        // "G" has to be sought as "G ".
        if (horast.seek(keys::chave_concurso(ano, numero) + keys::pad(horas.str(QStringLiteral("zona")), 2)))
            horast.set(QStringLiteral("hora"), horas.str(QStringLiteral("hora")));
    }
    tx.commit();
}

// ---- entry checks ----

bool ConcursoForm::entryBefore(QWidget *c)
{
    // The time field before this control.
    MaskedEdit *before = nullptr;
    // Each field is tested when the next one is entered, not when it is left. Controls not named
    // here have no time to test and go straight on to the year and the number.
    if (c == xtempomort1)
        before = xtempomorto;
    else if (c == xtempomort2)
        before = xtempomort1;
    else if (c == xhorasolta)
        before = xtempomort2;
    else if (c == xmeridiana || c == xgrau1)
        // With zones the single release time is disabled and never entered:
        // the third night's dead time is tested here instead.
        before = xhorasolta->isEnabled() ? xhorasolta : xtempomort2;
    // The first failing test shows its message, sends the focus back to the field concerned and
    // returns false, so detailEntered() does not begin the edit.
    if (before && !races::timeValid(before->value())) {
        fail(msgTime, before);
        return false;
    }
    // The year field's four digits are the only upper bound.
    if (xano->value() < 1990) {
        fail(msgYear, xano);
        return false;
    }
    if (xnumero->value() == 0) {
        fail(msgNumber, xnumero);
        return false;
    }
    return true;
}

void ConcursoForm::detailEntered(QWidget *control)
{
    // Entering a picker's own button must not hide the pickers, or the list would be closed just
    // as it is being used.
    const bool pickerButton = control == VIS_grupo || control == vis_locals->button();
    if (!pickerButton)
        hidePickers(this);
    if (!entryBefore(control))
        return;
    // The edit starts only once the fields before this control have passed. The tests in
    // entryAfter() come later and do not undo it.
    enterEditState();
    entryAfter(control);
}

void ConcursoForm::entryAfter(QWidget *c)
{
    // An unofficial race needs a group that exists; this is where a missing or unknown one is
    // first noticed while the form is being filled in.
    if (c == xtempomorto || c == xhorasolta) {
        groupCheck();
    } else if (c == xn_concorr) {
        // A missing or invalid date counts as year 0 and therefore gets the same message as a date
        // in the wrong year.
        const int year = xdata->value().isValid() ? xdata->value().year() : 0;
        if (year != xano->value())
            fail(msgDateYear, xdata);
    }
}

void ConcursoForm::enterEditState()
{
    MaintenanceForm::enterEditState();
    // The zone page opens only during an edit and only with zones in use; by then lookUp() has
    // filled horast for this key.
    pages()->setTabEnabled(2, zonesInUse());
    VIS_grupo->setEnabled(Optiongroup2->value().toString() == N);
}

// A successful search leaves grupos standing on the group's row. groupCheck() and groupLeft() read
// the name from there straight afterwards, so no other search may come in between.
bool ConcursoForm::groupExists(const QString &code)
{
    // The code is turned into capitals and made one character wide to fit the key: "a" finds group
    // "A". A blank code is never sought.
    return !code.trimmed().isEmpty() && grupos.seek(keys::pad(code.toUpper(), 1));
}

bool ConcursoForm::groupCheck()
{
    // An official race has no group, so whatever is left in the field is not tested.
    if (Optiongroup2->value().toString() != N)
        return true;
    if (groupExists(xGRUPO->value())) {
        nome_grupo->setText(grupos.text(QStringLiteral("nome")));
        return true;
    }
    nome_grupo->clear();
    fail(msgGroup, xGRUPO);
    return false;
}

// Only brings the shown name up to date and raises no message, so the user can leave a wrong code
// to open the picker or change the official option. groupCheck() is the one that refuses.
void ConcursoForm::groupLeft()
{
    nome_grupo->setText(groupExists(xGRUPO->value()) ? grupos.text(QStringLiteral("nome")) : QString());
}

// Proposes the dead times of a new race from hmortas as the date is left. A stored race keeps its
// own times, but in a new one each leaving of the date replaces what the three fields hold.
void ConcursoForm::deadTimeDefaults()
{
    if (!novo_)
        return;
    const QDate d = xdata->value();
    Table hmortas(db(), QStringLiteral("hmortas"), QStringLiteral("hmortas"));
    MaskedEdit *fields[3] = {xtempomorto, xtempomort1, xtempomort2};
    for (int i = 0; i < 3; ++i) {
        // Night i is looked up under the date plus i days: a race on 31 May reads 31 May, 1 June
        // and 2 June. A night without a row, or an invalid date, empties its field, so no proposal
        // from an earlier date remains.
        if (d.isValid() && hmortas.seek(keys::dtos(d.addDays(i))))
            fields[i]->setValue(hmortas.text(QStringLiteral("hora")));
        else
            fields[i]->setValue(QString());
    }
}

// Copies the name and the kind of coordinates in use from the picked place; the other kind keeps
// what it had. The place's code is not kept, so the race has no link to it and later changes to
// the place do not reach the race.
void ConcursoForm::placePicked(int row)
{
    QueryList *l = vis_locals->list();
    auto v = [l, row](const char *c) { return l->value(row, QString::fromLatin1(c)); };
    xnome->setValue(v("nome").toString().trimmed());
    if (Store::instance().text(QStringLiteral("tconfig_coord")) == QStringLiteral("G")) {
        xgrau1->setValue(v("grau1").toString());
        xmin1->setValue(v("min1").toString());
        xseg1->setValue(v("seg1").toString());
        xgrau2->setValue(v("grau2").toString());
        xmin2->setValue(v("min2").toString());
        xseg2->setValue(v("seg2").toString());
    } else {
        xmeridiana->setValue(v("meridiana").toLongLong());
        xperpendic->setValue(v("perpendic").toLongLong());
    }
    focusLater(xnome);
}

// ---- final check and save ----

void ConcursoForm::normaliseCoordinates()
{
    // The same rewriting as on leaving each field, repeated for all six because values set by a
    // pick or read from the row may never have passed through a leave handler.
    xgrau1->setValue(races::rewriteDegrees(xgrau1->value()));
    xmin1->setValue(races::rewriteMinutes(xmin1->value()));
    xseg1->setValue(races::rewriteSeconds(xseg1->value()));
    xgrau2->setValue(races::rewriteDegrees(xgrau2->value()));
    xmin2->setValue(races::rewriteMinutes(xmin2->value()));
    xseg2->setValue(races::rewriteSeconds(xseg2->value()));
}

void ConcursoForm::finalCheck()
{
    // The flag is cleared first, so an early return or a refusal can never leave the approval of
    // an earlier check standing.
    finalCheckPassed_ = false;
    if (state() != State::Edit)
        return;
    hidePickers(this);
    races::RaceInput in;
    in.ano = xano->value();
    in.seasonYear = Store::instance().value(QStringLiteral("tconfig_ano_epoca")).toLongLong();
    in.data = xdata->value();
    in.grau1 = xgrau1->value();
    in.min1 = xmin1->value();
    in.seg1 = xseg1->value();
    in.grau2 = xgrau2->value();
    in.min2 = xmin2->value();
    in.seg2 = xseg2->value();
    in.oficial = Optiongroup2->value().toString() != N;
    in.grupo = xGRUPO->value();
    // The rules get the group search as a function and need no table of their own. An empty result
    // means that nothing was refused.
    const auto refusal = races::checkRace(in, [this](const QString &c) { return groupExists(c); });
    // The zone times are tested whatever the chain gave: read them before a
    // refused year sends the form back to key entry.
    QList<std::pair<QString, QString>> times;
    horast.setOrder(QStringLiteral("horast"));
    for (bool ok = horast.first(); ok && !horast.eof(); ok = horast.next())
        times << std::pair{horast.str(QStringLiteral("zona")), horast.str(QStringLiteral("hora"))};
    const QString zoneRefusal = races::zoneTimeRefusal(times);

    QWidget *chainTarget = nullptr;
    if (refusal) {
        if (refusal->test == 1) {
            // The edit is abandoned: key state with the empty key.
            QuietFocus quiet(this);
            // Back in the key state the edit is over, so a save that follows stops at its own
            // state test.
            resetKey();
            toKeyState();
        } else if (refusal->emptiesField) {
            // Some refusals ask for the wrong value to be wiped as well, so that the field is
            // empty when the focus returns to it.
            clearField(control(refusal->control));
        }
        chainTarget = control(refusal->control);
    }
    // This comes after checkRace(), which has therefore judged the coordinates as they stood in
    // the fields.
    normaliseCoordinates();

    if (refusal && !zoneRefusal.isEmpty()) {
        // Both boxes, the chain's first; the focus then goes to the chain's
        // field (a refused year has left the zone page behind).
        fail(refusal->message);
        fail(zoneRefusal, chainTarget);
    } else if (refusal) {
        fail(refusal->message, chainTarget);
    } else if (!zoneRefusal.isEmpty()) {
        // With zones the page of the zone times takes the focus; without
        // them (the page is disabled) the focus stays on "Guardar".
        fail(zoneRefusal);
        // The change of page is put off because this code runs while the focus is still arriving
        // at the save button.
        if (pages()->isTabEnabled(2))
            later([this] { pages()->setCurrentIndex(2); });
    }
    // The index is written whatever the checks gave, and a failure does not hold back the save.
    // The text is kept here and shown by save() once the race is stored.
    indexError_.clear();
    if (racelist::zonesMode() == racelist::Zones::With
        && !racelist::writeIndexWithZones(db(), Store::instance().text(QStringLiteral("nome_socio"))))
        indexError_ = racelist::lastError();
    finalCheckPassed_ = !refusal && zoneRefusal.isEmpty();
}

bool ConcursoForm::saveChecks()
{
    // Both must hold: the general field checks and the verdict left by the last entry into the
    // save button.
    return checks(guardar()) && finalCheckPassed_;
}

Table::Values ConcursoForm::detailValues() const
{
    // For an official race both points columns become N and the group empty, whatever the widgets
    // show, because officialRules() only disables them and does not reset their values.
    const bool official = Optiongroup2->value().toString() != N;
    const QString tipo = Optiongroup1->value().toString();
    // The times go through stored(), so an untouched template is saved as blank, while the
    // coordinates are saved as the fields hold them. A race with no type chosen is stored as V.
    Table::Values v = {{QStringLiteral("nome"), xnome->value()},
                       {QStringLiteral("data"), xdata->value()},
                       {QStringLiteral("tempomorto"), stored(xtempomorto)},
                       {QStringLiteral("tempomort1"), stored(xtempomort1)},
                       {QStringLiteral("tempomort2"), stored(xtempomort2)},
                       {QStringLiteral("horasolta"), stored(xhorasolta)},
                       {QStringLiteral("meridiana"), xmeridiana->value()},
                       {QStringLiteral("perpendic"), xperpendic->value()},
                       {QStringLiteral("n_concorr"), xn_concorr->value()},
                       {QStringLiteral("grau1"), xgrau1->value()},
                       {QStringLiteral("min1"), xmin1->value()},
                       {QStringLiteral("seg1"), xseg1->value()},
                       {QStringLiteral("grau2"), xgrau2->value()},
                       {QStringLiteral("min2"), xmin2->value()},
                       {QStringLiteral("seg2"), xseg2->value()},
                       {QStringLiteral("tipo"), tipo.isEmpty() ? QStringLiteral("V") : tipo},
                       {QStringLiteral("nop"), official ? N : (Optiongroup3->value().toString() == N ? N : S)},
                       {QStringLiteral("noc"), official ? N : (Optiongroup4->value().toString() == N ? N : S)},
                       {QStringLiteral("oficial"), official ? S : N},
                       {QStringLiteral("grupo"), official ? QString() : xGRUPO->value().toUpper()},
                       {QStringLiteral("premios"), Optiongroup5->value().toString() == S ? S : N}};
    return v;
}

// Expects to run inside the transaction opened by save(): any step that returns false leaves it
// uncommitted, so the race row and its zone times change together or not at all.
bool ConcursoForm::writeDetails()
{
    if (!MaintenanceForm::writeDetails())
        return false;
    const qint64 ano = xano->value();
    const qint64 numero = xnumero->value();
    // The release times per zone: the race's rows replaced by the working copy.
    Table horas(db(), QStringLiteral("horas"));
    horas.setFilter(QStringLiteral("\"ano\" = ? AND \"numero\" = ?"), {ano, numero});
    for (bool ok = horas.first(); ok && !horas.eof(); ok = horas.next())
        if (!horas.remove())
            return false;
    // The filter was only there to limit the removal to this race, and it is lifted before the new
    // rows are added.
    horas.setFilter({});
    horast.setOrder(QStringLiteral("horast"));
    // Every zone is copied, those with an empty time too, so horas ends up with exactly one row
    // for each row of horast.
    for (bool ok = horast.first(); ok && !horast.eof(); ok = horast.next())
        if (!horas.append({{QStringLiteral("zona"), horast.str(QStringLiteral("zona"))},
                           {QStringLiteral("nome"), horast.str(QStringLiteral("nome"))},
                           {QStringLiteral("hora"), horast.str(QStringLiteral("hora"))},
                           {QStringLiteral("ano"), ano},
                           {QStringLiteral("numero"), numero}}))
            return false;
    // The working copy is emptied in the same transaction, so when the commit does not take place
    // the typed zone times are still there for another try.
    bool ok = false;
    db().exec(QStringLiteral("DELETE FROM ") + db().ref(QStringLiteral("horast")), {}, &ok);
    return ok;
}

void ConcursoForm::save()
{
    if (state() != State::Edit || !saveChecks())
        return;
    bool written = false;
    QString refusal;
    {
        Transaction tx(db());
        // The steps run from left to right and the first failure skips the rest: begin, open the
        // row to be added or replaced, write it, commit. The block ends before any message, so no
        // transaction stays open while a box waits for an answer.
        written = tx.ok() && openRowForSave(&refusal) && writeDetails() && tx.commit();
    }
    // A refusal explains itself, for example that the race was changed in another window; the
    // general write error is shown only when there is no such text.
    if (!refusal.isEmpty())
        dialogs().info(refusal);
    else if (!written)
        showWriteError();
    // The form stays in the edit state with all that was typed, so the save can be repeated.
    if (!written)
        return;
    // With zones the only possible error is the one finalCheck() kept. Without zones the pages are
    // written here, after the commit, so that they already include this race.
    QString pagesError = indexError_;
    if (racelist::zonesMode() == racelist::Zones::Without
        && !racelist::writeSiteWithoutZones(db(), Store::instance().text(QStringLiteral("nome_socio"))))
        pagesError = racelist::lastError();
    novo_ = false;
    {
        // Going back to the key state moves the focus and changes fields; the guard keeps these
        // moves apart from the user's own.
        QuietFocus quiet(this);
        toKeyState();
    }
    // The race is stored; the club is told that its site is behind.
    if (!pagesError.isEmpty())
        fail(QStringLiteral("O concurso foi gravado, mas as páginas dos concursos não foram escritas. ") + pagesError);
}

void ConcursoForm::browse()
{
    // Browsing can lead to another race, for which horast has not been filled.
    pages()->setTabEnabled(2, false);
    concurso.setOrder(QStringLiteral("concurso"));
    MaintenanceForm::browse();
}

// ---- deletion and printing ----

QString ConcursoForm::deleteGuard()
{
    const qint64 ano = xano->value();
    const qint64 numero = xnumero->value();
    Table tsorteio(db(), QStringLiteral("tsorteio"));
    // A row of tsorteio can name five races, in numbered pairs of columns. For k = 2 both places
    // of %1 are replaced and the test reads "ano2" = ? AND "numero2" = ?.
    for (int k = 1; k <= 5; ++k) {
        const QString where = QStringLiteral("\"ano%1\" = ? AND \"numero%1\" = ?").arg(k);
        if (tsorteio.exists(where, {ano, numero}))
            return QStringLiteral("Este concurso não pode ser anulado porque existe na tabela de sorteios.");
    }
    const QString key = keys::chave_concurso(ano, numero);
    Table tenv(db(), QStringLiteral("tenv"), QStringLiteral("tenv"));
    // The race key is the beginning of this table's order key, so a single row of the race,
    // whoever it belongs to, is enough to block the deletion.
    if (tenv.seekPrefix(key))
        return QStringLiteral("Este concurso não pode ser anulado porque existe na tabela de pombos enviados.");
    Table tmov(db(), QStringLiteral("tmov"), QStringLiteral("tmov"));
    if (tmov.seekPrefix(key))
        return QStringLiteral("Este concurso não pode ser anulado porque já tem movimentos registados.");
    // An empty text means that nothing stands in the way and the deletion may go on.
    return {};
}

bool ConcursoForm::deleteRow()
{
    // The zone times go first, then the race.
    Table horas(db(), QStringLiteral("horas"));
    // The filter limits the removal to this race's rows; without it the loop would clear the zone
    // times of every race.
    horas.setFilter(QStringLiteral("\"ano\" = ? AND \"numero\" = ?"), {xano->value(), xnumero->value()});
    for (bool ok = horas.first(); ok && !horas.eof(); ok = horas.next())
        if (!horas.remove())
            return false;
    // Removes the row on which concurso stands, so nothing between the look-up and this point may
    // move that table. If a zone time could not be removed, this line is not reached.
    return concurso.remove();
}

void ConcursoForm::print(QPushButton *)
{
    setPub(QStringLiteral("nome_socio"), clubName());
    // A separate table object walks through the rows, so printing does not move the form's own
    // concurso away from the race on the screen. The report shows stored rows, not changes still
    // unsaved.
    Table t(db(), QStringLiteral("concurso"), QStringLiteral("concurso"));
    reports::preview(QStringLiteral("lconcurs"), reports::rowsOf(t));
}

} // namespace zrm

// The text is the name under which the form is registered; the class is written with its namespace
// because the macro stands outside it.
ZRM_REGISTER_FORM("concurso", zrm::ConcursoForm)
