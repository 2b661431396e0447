#include "forms/races/cop_fic.h"

#include "forms/races/racelist.h"
#include "forms/members/print_common.h"
#include "forms/setup/backup_common.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/memfile.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "platform/table.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/picker.h"
#include "ui/registry.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zrm {

namespace cop_fic {

// Year 2014 with number 7 gives "4007", and 2009 with number 12 gives "9012". Races ten years
// apart therefore share a code. The extra +10 and second remainder keep the digit non-negative,
// since % in C++ can yield a negative result.
QString raceCode(int year, int number)
{
    return QString::number(((year % 10) + 10) % 10) + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

// The choice of files counts for one race only; with all races it is ignored. Neither "P" nor "S"
// falls through to the last pair, so "T" and an unset value both mean all the files of the race.
// The names follow no common pattern between floppy and folder, so each pair is spelled out.
QString scriptFor(bool floppy, bool oneRace, const QString &files)
{
    if (!oneRace)
        return floppy ? QStringLiteral("cot_fict") : QStringLiteral("cotfict");
    if (files == QLatin1String("P"))
        return floppy ? QStringLiteral("cop_ficp") : QStringLiteral("copficp");
    if (files == QLatin1String("S"))
        return floppy ? QStringLiteral("cop_fict") : QStringLiteral("copfict");
    return floppy ? QStringLiteral("cop_fic") : QStringLiteral("cop_ficc");
}

} // namespace cop_fic

namespace {

const QString kRemembered = QStringLiteral("__expcfic");
// The pages of a whole season onto a slow medium; a copy that hangs longer is a failure.
constexpr int copyTimeoutMs = 600000;

// The local path of a results folder setting (written the program's way,
// "C:\NXR", or as a local path); empty after saying why when it is unset or
// not there.
QString resultsFolder(const QString &setting, const QString &iniName)
{
    const QString value = Store::instance().text(setting).trimmed();
    if (value.isEmpty()) {
        dialogs().info(QStringLiteral("A pasta das classificações não está definida (%1, na secção [racing] do zrm.ini).")
                           .arg(iniName));
        return {};
    }
    const QString local = paths::map(value);
    if (local.isEmpty() || !paths::isDir(local)) {
        dialogs().info(QStringLiteral("A pasta das classificações %1 não existe.").arg(value));
        return {};
    }
    return local;
}

// Builds a field that shows race data and takes no input: it is read-only and, with NoFocus, is
// skipped by both Tab and mouse. The minimum width allows half an "M" per character plus 16
// pixels, as average text is narrower than capitals.
QLineEdit *display(const char *name, QWidget *parent, int chars)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('M')) * chars / 2 + 16);
    return e;
}

// An unknown or blank type gives an empty text, so the field stays blank rather than showing a raw
// code.
QString typeText(const QString &tipo)
{
    const QString t = tipo.trimmed();
    if (t == QLatin1String("V")) return QStringLiteral("VELOCIDADE");
    if (t == QLatin1String("M")) return QStringLiteral("MEIO-FUNDO");
    if (t == QLatin1String("F")) return QStringLiteral("FUNDO");
    if (t == QLatin1String("G")) return QStringLiteral("GRANDE FUNDO");
    return {};
}

// Reads the public setting on each call instead of caching it, so a change of coordinate system is
// picked up the next time labels or coordinates are filled.
bool geographic() { return Store::instance().text(QStringLiteral("tconfig_coord")) == QLatin1String("G"); }

} // namespace

// Creates the controls first, then the race picker that fills xano and xnumero, then the layout,
// and wires the handlers last. The one-letter values given to the options here are what floppy(),
// oneRace() and scriptFor() compare against, so they must change together.
CopFicForm::CopFicForm() : Form(QStringLiteral("cop_fic"))
{
    setCaption(QStringLiteral("Cópia de ficheiros de Classificações Gerais"));

    destino = new OptionGroup(this);
    destino->setObjectName(QStringLiteral("destino"));
    disquete = destino->addOption(QStringLiteral("disquete"), QStringLiteral("Disquete"), QStringLiteral("D"));
    outra = destino->addOption(QStringLiteral("outra"), QStringLiteral("Outra Localização"), QStringLiteral("O"));
    xlocal = new MaskedEdit(QString(30, QLatin1Char('X')), QStringLiteral("!"), this);
    xlocal->setObjectName(QStringLiteral("xlocal"));
    dados = new OptionGroup(this);
    dados->setObjectName(QStringLiteral("dados"));
    uma = dados->addOption(QStringLiteral("uma"), QStringLiteral("Uma prova"), QStringLiteral("U"));
    todas = dados->addOption(QStringLiteral("todas"), QStringLiteral("Todas as provas"), QStringLiteral("T"));
    ficheiros = new OptionGroup(this);
    ficheiros->setObjectName(QStringLiteral("ficheiros"));
    todos = ficheiros->addOption(QStringLiteral("todos"), QStringLiteral("Todos"), QStringLiteral("T"));
    prova = ficheiros->addOption(QStringLiteral("prova"), QStringLiteral("Prova"), QStringLiteral("P"));
    totais = ficheiros->addOption(QStringLiteral("totais"), QStringLiteral("Totais"), QStringLiteral("S"));
    // The stretch takes up the spare width, which keeps the options together at the left of their
    // row.
    for (OptionGroup *g : {destino, dados, ficheiros})
        if (auto *l = qobject_cast<QHBoxLayout *>(g->layout()))
            l->addStretch();
    xano = new NumberEdit(4, this);
    xano->setObjectName(QStringLiteral("xano"));
    xano->setFormat(QStringLiteral("K"));
    xnumero = new NumberEdit(3, this);
    xnumero->setObjectName(QStringLiteral("xnumero"));
    xnumero->setFormat(QStringLiteral("K"));
    xnome = display("xnome", this, 40);
    xdata = display("xdata", this, 10);
    xtipo = display("xtipo", this, 12);
    xcoord1 = display("xcoord1", this, 12);
    xcoord2 = display("xcoord2", this, 12);
    lcoord1 = new QLabel(QStringLiteral("Meridiana :"), this);
    lcoord1->setObjectName(QStringLiteral("lcoord1"));
    lcoord2 = new QLabel(QStringLiteral("Perpendicular :"), this);
    lcoord2->setObjectName(QStringLiteral("lcoord2"));
    confirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    confirmar->setObjectName(QStringLiteral("confirmar"));
    sair = new QPushButton(QStringLiteral("Sair"), this);
    sair->setObjectName(QStringLiteral("sair"));

    {
        Picker::Spec s;
        s.name = QStringLiteral("vis_con");
        s.title = QStringLiteral("Visualização de tabela de Concursos");
        s.titleName = QStringLiteral("C_TITULO");
        s.listName = QStringLiteral("C_LIST");
        s.select = QStringLiteral("SELECT ano, numero, nome, tipo FROM ") + db().ref(QStringLiteral("concurso"))
            + QStringLiteral(" WHERE \"_deleted\" = 0");
        s.columns = {{QStringLiteral("ano"), QStringLiteral("Ano"), 45, QStringLiteral("ano, numero")},
                     {QStringLiteral("numero"), QStringLiteral("Numero"), 50, QStringLiteral("ano, numero")},
                     {QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("nome, ano, numero")},
                     {QStringLiteral("tipo"), QStringLiteral("T"), 25, QStringLiteral("ano, numero")}};
        s.orders = {{QStringLiteral("C_ANO"), QStringLiteral("Ano"), QStringLiteral("ano, numero")},
                    {QStringLiteral("C_NUMERO"), QStringLiteral("Numero"), QStringLiteral("ano, numero")},
                    {QStringLiteral("C_NOME"), QStringLiteral("Nome"), QStringLiteral("nome, ano, numero")},
                    {QStringLiteral("C_T"), QStringLiteral("T"), QStringLiteral("ano, numero")}};
        // The chosen row's ano and numero go into the same fields the user can type in, so a
        // picked race and a typed one follow the same path from here on.
        s.fills = {{QStringLiteral("ano"), xano}, {QStringLiteral("numero"), xnumero}};
        s.focusTarget = xano;
        s.emptyMessage = QStringLiteral("Tem de preencher a Tabela de Concursos.");
        vis_con = new Picker(this, s, db().sql());
        // The argument of the signal is not used: the race is looked up again by the year and
        // number in the fields.
        connect(vis_con, &Picker::picked, this, [this](int) {
            if (findRace())
                showRace();
        });
        // Places the list over the form with a margin of 10 pixels, at least 300 wide and 160
        // high. On a form of 600 by 400 it becomes 580 by 200. raise() puts it above the sibling
        // controls it overlaps.
        connect(vis_con, &Picker::opened, this, [this] {
            vis_con->panel()->setGeometry(10, 10, qMax(300, width() - 20), qMax(160, height() / 2));
            vis_con->panel()->raise();
        });
    }

    // Layout.
    auto *outer = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Destino :"), this), 0, 0);
    top->addWidget(destino, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Localização :"), this), 1, 0);
    top->addWidget(xlocal, 1, 1);
    auto *dadosBox = new QGroupBox(QStringLiteral("Dados de"), this);
    (new QHBoxLayout(dadosBox))->addWidget(dados);
    top->addWidget(dadosBox, 2, 0, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Ficheiros :"), this), 3, 0);
    top->addWidget(ficheiros, 3, 1);
    auto *race = new QHBoxLayout;
    race->addWidget(xano);
    race->addWidget(new QLabel(QStringLiteral("/"), this));
    race->addWidget(xnumero);
    race->addWidget(vis_con->button());
    race->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Do concurso :"), this), 4, 0);
    top->addLayout(race, 4, 1);
    outer->addLayout(top);
    auto *box = new QGroupBox(QStringLiteral("Dados do Concurso"), this);
    auto *g = new QGridLayout(box);
    g->addWidget(xnome, 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Data :"), box), 1, 0);
    g->addWidget(xdata, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo :"), box), 1, 2);
    g->addWidget(xtipo, 1, 3);
    g->addWidget(lcoord1, 2, 0);
    g->addWidget(xcoord1, 2, 1);
    g->addWidget(lcoord2, 2, 2);
    g->addWidget(xcoord2, 2, 3);
    outer->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirmar);
    buttons->addWidget(sair);
    outer->addLayout(buttons);

    // QRadioButton emits clicked for a press, not when code calls setChecked(), so code that sets
    // a group's value must also bring the dependent fields up to date itself, as start() does.
    connect(disquete, &QRadioButton::clicked, this, [this] { destinationChosen(); });
    connect(outra, &QRadioButton::clicked, this, [this] { destinationChosen(); });
    connect(uma, &QRadioButton::clicked, this, [this] { scopeChosen(); });
    connect(todas, &QRadioButton::clicked, this, [this] { scopeChosen(); });
    onEnter(uma, [this] { onOneRace(); });
    onEnter(confirmar, [this] { confirmChecks(); });
    // confirm() does not look the race up again and uses the year and number as they stand, so it
    // must run only after the checks have passed.
    onClick(confirmar, [this] {
        if (checks(confirmar))
            confirm();
    });
    setExitControl(sair);
    onClick(sair, [this] { closeForm(); });
    // The form starts afresh each time it is activated (coming back from another window).
    activation = new memprint::Activation(this, [this] { start(); });
}

// The activation helper is created in the constructor but started here, once the form has been
// opened.
void CopFicForm::opened()
{
    activation->start();
}

// Puts the form back to floppy, one race and no race chosen. The value of dados must be set before
// scopeChosen(), which reads it to decide what is enabled. ficheiros is not touched here;
// onOneRace() sets it to "T".
void CopFicForm::start()
{
    // The folder remembered from the last copy to a folder.
    const QString remembered = backup::loadRemembered(backup::expMemFile(), kRemembered);
    // Cut to 30 characters, the length of the field's mask. The folder is filled in although the
    // field is disabled, so it is ready if the user switches to the other destination.
    xlocal->setValue(remembered.left(30));
    xlocal->setEnabled(false);
    destino->setValue(QStringLiteral("D"));
    dados->setValue(QStringLiteral("U"));
    scopeChosen();
    xano->setValue(0);
    xnumero->setValue(0);
    clearRace(true);
    focusNow(uma);
}

// Brings the labels in line with the current coordinate system, resets the choice of files to all,
// and makes sure there is at least one race to work with.
void CopFicForm::onOneRace()
{
    const bool geo = geographic();
    lcoord1->setText(geo ? QStringLiteral("Latitude :") : QStringLiteral("Meridiana :"));
    lcoord2->setText(geo ? QStringLiteral("Longitude :") : QStringLiteral("Perpendicular :"));
    // A name on display marks that a race was chosen. Its data is read again so that the
    // coordinates match the labels just set, and so that details cleared after a copy come back.
    if (xnome->text().trimmed().size() && findRace())
        showRace();
    ficheiros->setValue(QStringLiteral("T"));
    Table concurso(db(), QStringLiteral("concurso"), QStringLiteral("concurso"));
    if (!concurso.first()) {
        // The message and the closing are handed to later() rather than run inside this handler,
        // which is still busy with the control that was entered.
        later([this] {
            dialogs().info(QStringLiteral("Ainda não existem concursos registados na aplicação."));
            closeForm();
        });
    }
}

// The typed folder stays in the disabled field, so switching to the floppy and back does not lose
// it.
void CopFicForm::destinationChosen() { xlocal->setEnabled(!floppy()); }

// Year, number, picker and file choice make sense for one race only, so they are disabled together
// for all races. Their values are kept, and confirm() disregards them in that case.
void CopFicForm::scopeChosen()
{
    const bool one = oneRace();
    xano->setEnabled(one);
    xnumero->setEnabled(one);
    vis_con->button()->setEnabled(one);
    for (QRadioButton *b : ficheiros->options())
        b->setEnabled(one);
}

// Tests against the other option, so an unset group counts as floppy; oneRace() likewise treats an
// unset group as one race.
bool CopFicForm::floppy() const { return destino->value().toString() != QLatin1String("O"); }
bool CopFicForm::oneRace() const { return dados->value().toString() != QLatin1String("T"); }

// Tells whether the year and number in the fields name a stored race, without changing what is
// displayed.
bool CopFicForm::findRace()
{
    Table concurso(db(), QStringLiteral("concurso"), QStringLiteral("concurso"));
    return concurso.seek(keys::chave_concurso(xano->value(), xnumero->value()));
}

// Does its own seek, because the table findRace() used is gone when that returns. If the race is
// not found, the fields keep what they had.
void CopFicForm::showRace()
{
    Table c(db(), QStringLiteral("concurso"), QStringLiteral("concurso"));
    if (!c.seek(keys::chave_concurso(xano->value(), xnumero->value())))
        return;
    xnome->setText(c.str(QStringLiteral("nome")));
    const QDate d = c.date(QStringLiteral("data"));
    xdata->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    xtipo->setText(typeText(c.str(QStringLiteral("tipo"))));
    if (geographic()) {
        // Degrees, minutes and seconds are joined as stored, so 41, 09 and 30 show as 41-09-30.
        xcoord1->setText(c.str("grau1") + QLatin1Char('-') + c.str("min1") + QLatin1Char('-') + c.str("seg1"));
        xcoord2->setText(c.str("grau2") + QLatin1Char('-') + c.str("min2") + QLatin1Char('-') + c.str("seg2"));
    } else {
        xcoord1->setText(QString::number(c.num(QStringLiteral("meridiana"))));
        xcoord2->setText(QString::number(c.num(QStringLiteral("perpendic"))));
    }
}

// With alsoName false the name stays, and onOneRace() takes that as the sign that a race is still
// chosen.
void CopFicForm::clearRace(bool alsoName)
{
    if (alsoName)
        xnome->clear();
    xdata->clear();
    xtipo->clear();
    xcoord1->clear();
    xcoord2->clear();
}

// An unknown race resets year, number and details before the refusal, so nothing of an earlier
// race stays on screen. A known one is shown again, so the user sees the race that will be copied.
// The folder is checked afterwards, and for emptiness only; confirm() tests whether it exists.
bool CopFicForm::confirmChecks()
{
    if (oneRace()) {
        if (!findRace()) {
            xano->setValue(0);
            xnumero->setValue(0);
            clearRace(true);
            fail(QStringLiteral("Este concurso não existe."), xano);
            return false;
        }
        showRace();
    }
    if (!floppy() && xlocal->value().trimmed().isEmpty()) {
        fail(QStringLiteral("Tem de indicar a localização."), xlocal);
        return false;
    }
    return true;
}

void CopFicForm::confirm()
{
    const bool toFloppy = floppy();
    const QString typed = xlocal->value().trimmed();
    QString target;
    if (toFloppy) {
        if (!paths::driveReady(QLatin1Char('A'))) {
            dialogs().info(QStringLiteral("Introduza a disquete na drive A: ou então está estragada."));
            afterConfirm();
            return;
        }
        target = backup::floppyArgument();
    } else {
        setPub(QStringLiteral("__local_pasta"), typed);
        const QString local = backup::localFolder(typed);
        if (local.isEmpty() || !QFileInfo(local).isDir()) {
            dialogs().info(QStringLiteral("A localização indicada não existe."));
            afterConfirm();
            return;
        }
        target = backup::targetArgument(local);
    }

    // The scripts copy from tconfig_nxro; at the club level the placeholders
    // go to tconfig_nxrco. Without either folder nothing is started.
    const QString nxro = resultsFolder(QStringLiteral("tconfig_nxro"), QStringLiteral("results_folder"));
    const bool club = Store::instance().text(QStringLiteral("tconfig_col_ass")) == QLatin1String("3");
    if (nxro.isEmpty()
        || (club && resultsFolder(QStringLiteral("tconfig_nxrco"), QStringLiteral("club_results_folder")).isEmpty())) {
        afterConfirm();
        return;
    }

    const QString results = racelist::outputFolder();
    racelist::copyNota(results);
    if (Store::instance().text(QStringLiteral("tconfig_temzonas")) == QLatin1String("N"))
        racelist::ensurePlaceholders(db(), results);

    if (!toFloppy) {
        QString error;
        if (!backup::remember(backup::expMemFile(), QStringLiteral("__exp"), kRemembered, typed, &error))
            dialogs().info(QStringLiteral("Não foi possível guardar a localização em data\\expmem.mem. %1").arg(error).trimmed());
    }

    QStringList args;
    if (oneRace())
        args << cop_fic::raceCode(int(xano->value()), int(xnumero->value()));
    args << nxro << target;
    const QString script = cop_fic::scriptFor(toFloppy, oneRace(), ficheiros->value().toString());
    // The copy is waited for, so that its failure is told and not "done".
    if (backup::runCopy(script, args, QStringLiteral("Os ficheiros de classificações não foram copiados."),
                        copyTimeoutMs))
        dialogs().done();
    afterConfirm();
}

// Runs after success and failure alike. Focus goes to the year for another race, or to the first
// scope option when the year is disabled. The cast gives both branches of the conditional a common
// pointer type.
void CopFicForm::afterConfirm()
{
    clearRace(false);
    focusLater(xano->isEnabled() ? static_cast<QWidget *>(xano) : uma);
}

} // namespace zrm

ZRM_REGISTER_FORM("cop_fic", zrm::CopFicForm)
