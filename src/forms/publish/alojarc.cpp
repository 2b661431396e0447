/*
 * Publishes club race results: the user names a race by year and number, fetches the list of clubs
 * by FTP, picks a club and confirms, and the result files are built and then copied to a folder or
 * uploaded. The steps lean on each other: the race checks run when either action button is
 * entered, picking a club is what enables Confirmar, and going back to the year undoes that pick.
 * Settings travel through the public store and two MEM files, which are read when the window is
 * activated and written during the race checks. The flags running and leaving hold off work that
 * would overlap a delivery or a pending close.
 */
#include "forms/publish/alojarc.h"

#include "forms/publish/delivery.h"
#include "forms/publish/results_files.h"
#include "platform/db.h"
#include "platform/dbf.h"
#include "platform/keys.h"
#include "platform/memfile.h"
#include "platform/paths.h"
#include "platform/scratch.h"
#include "platform/store.h"
#include "platform/table.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zrm {

namespace {

// Kept in its Windows spelling, which is also what raceChecks puts in the store; local file work
// passes it through paths::map first.
const QString kBuildFolder = QStringLiteral("C:\\NXROUT\\NET");
const QString kTitle = QStringLiteral("Alojamento de Classificações");

QString memPath(const QString &name) { return paths::map(QStringLiteral("DATA\\") + name); }

// Turns the one-letter race type into the words shown on the form. Blanks around the letter are
// ignored, so "V " gives VELOCIDADE; a letter that is not listed gives an empty text and leaves
// the field blank.
QString typeName(const QString &t)
{
    const QString c = t.trimmed();
    if (c == QLatin1String("V"))
        return QStringLiteral("VELOCIDADE");
    if (c == QLatin1String("M"))
        return QStringLiteral("MEIO-FUNDO");
    if (c == QLatin1String("F"))
        return QStringLiteral("FUNDO");
    if (c == QLatin1String("G"))
        return QStringLiteral("GRANDE FUNDO");
    return {};
}

QLineEdit *readOnly(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    // Without focus the field is passed over by Tab and by clicks, so the focus moves straight
    // between the controls whose entry handlers do the checking.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// A pick list under its title, in a panel shown and hidden as one.
QTableWidget *list(const QString &name, const QString &titleName, const QString &title, const QStringList &headers,
                   QWidget *panel)
{
    // The layout belongs to the panel, so hiding the panel takes title and table away together.
    // The caller still has to place the panel in its own grid.
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(title, panel);
    caption->setObjectName(titleName);
    caption->setAlignment(Qt::AlignCenter);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    box->addWidget(caption);
    auto *t = new QTableWidget(0, int(headers.size()), panel);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);   // names shown whole
    box->addWidget(t);
    // Starts hidden; showList brings it up and makes room for it.
    panel->hide();
    return t;
}

// Reads a stored setting by way of its text, so a number and its written form are both accepted: "
// 2 " gives 2. An empty or non-numeric value gives the fallback, while a stored 0 is a valid
// number and stays 0.
int settingInt(const QString &name, int fallback)
{
    bool ok = false;
    const int v = pub(name).toString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

AlojarcForm::AlojarcForm() : Form(QStringLiteral("alojarc"))
{
    setCaption(QStringLiteral("Alojamento de Classificações na internet - Colectividades"));
    auto *grid = new QGridLayout(this);
    int row = 0;

    // A label is added at row and its field at row++, so the two share a grid line and the counter
    // moves on once per line.
    grid->addWidget(new QLabel(QStringLiteral("Até à prova :"), this), row, 0);
    auto *key = new QHBoxLayout;
    xano = new NumberEdit(4, this);
    xano->setObjectName(QStringLiteral("xano"));
    xnumero = new NumberEdit(3, this);
    xnumero->setObjectName(QStringLiteral("xnumero"));
    vis_concurso = new QPushButton(QStringLiteral("..."), this);
    vis_concurso->setObjectName(QStringLiteral("vis_concurso"));
    key->addWidget(xano);
    key->addWidget(new QLabel(QStringLiteral("/"), this));
    key->addWidget(xnumero);
    key->addWidget(vis_concurso);
    key->addStretch();
    grid->addLayout(key, row++, 1);

    racesPanel = new QWidget(this);
    racesList = list(QStringLiteral("lista_concursos"), QStringLiteral("titulo_concursos"),
                     QStringLiteral("Visualização de tabela de Concursos"),
                     {QStringLiteral("Ano"), QStringLiteral("Numero"), QStringLiteral("Nome"), QStringLiteral("T")},
                     racesPanel);
    grid->addWidget(racesPanel, row++, 0, 1, 2);

    auto *dados = new QGroupBox(QStringLiteral("Dados do Concurso"), this);
    auto *dg = new QGridLayout(dados);
    xnome = readOnly(QStringLiteral("xnome"), dados);
    xdata = readOnly(QStringLiteral("xdata"), dados);
    xtipo = readOnly(QStringLiteral("xtipo"), dados);
    xmeridiana = readOnly(QStringLiteral("xmeridiana"), dados);
    xperpendic = readOnly(QStringLiteral("xperpendic"), dados);
    xlatitude = readOnly(QStringLiteral("xlatitude"), dados);
    xlongitude = readOnly(QStringLiteral("xlongitude"), dados);
    lmeridiana = new QLabel(QStringLiteral("Meridiana :"), dados);
    lperpendic = new QLabel(QStringLiteral("Perpendicular :"), dados);
    llatitude = new QLabel(QStringLiteral("Latitude :"), dados);
    llongitude = new QLabel(QStringLiteral("Longitude :"), dados);
    dg->addWidget(xnome, 0, 0, 1, 4);
    dg->addWidget(new QLabel(QStringLiteral("Data :"), dados), 1, 0);
    dg->addWidget(xdata, 1, 1);
    dg->addWidget(new QLabel(QStringLiteral("Tipo :"), dados), 1, 2);
    dg->addWidget(xtipo, 1, 3);
    dg->addWidget(lmeridiana, 2, 0);
    dg->addWidget(xmeridiana, 2, 1);
    dg->addWidget(lperpendic, 2, 2);
    dg->addWidget(xperpendic, 2, 3);
    dg->addWidget(llatitude, 3, 0);
    dg->addWidget(xlatitude, 3, 1);
    dg->addWidget(llongitude, 3, 2);
    dg->addWidget(xlongitude, 3, 3);
    grid->addWidget(dados, row++, 0, 1, 2);

    auto *publicar = new QGroupBox(QStringLiteral("Dados a publicar"), this);
    auto *pl = new QVBoxLayout(publicar);
    Check1 = new CheckField(QStringLiteral("Campeonato Normal"), publicar);
    Check1->setObjectName(QStringLiteral("Check1"));
    // The user sees this box but cannot change it: it shows the setting loaded by activate, and
    // saveSettings writes the same state back.
    Check1->setEnabled(false);
    Check3 = new CheckField(QStringLiteral("Pombos Designados"), publicar);
    Check3->setObjectName(QStringLiteral("Check3"));
    // enterYear hides this box again and unticks it, so the state loaded by activate does not
    // outlast the first entry into the year.
    Check3->hide();
    Check5 = new CheckField(QStringLiteral("Campeonato de Borrachos"), publicar);
    Check5->setObjectName(QStringLiteral("Check5"));
    pl->addWidget(Check1);
    pl->addWidget(Check3);
    pl->addWidget(Check5);
    grid->addWidget(publicar, row++, 0, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Os melhores concorrentes e pombos para Totais:"), this), row, 0);
    Spinner1 = new QSpinBox(this);
    Spinner1->setObjectName(QStringLiteral("Spinner1"));
    // The upper limit is also the default that activate sets, so a form without saved settings
    // opens at 99999.
    Spinner1->setRange(0, 99999);
    grid->addWidget(Spinner1, row++, 1);

    grid->addWidget(new QLabel(QStringLiteral("Pombos com zero pontos ?"), this), row, 0);
    Optiongroup4 = new OptionGroup(this);
    Optiongroup4->setObjectName(QStringLiteral("Optiongroup4"));
    Optiongroup4->addOption(QStringLiteral("Option1"), QStringLiteral("Não"), 1);
    Optiongroup4->addOption(QStringLiteral("Option2"), QStringLiteral("Sim"), 2);
    // "Não" when the form opens; a choice made stays when the user comes back from another window.
    Optiongroup4->setValue(1);
    grid->addWidget(Optiongroup4, row++, 1);

    grid->addWidget(new QLabel(QStringLiteral("Destino :"), this), row, 0);
    Optiongroup3 = new OptionGroup(this);
    Optiongroup3->setObjectName(QStringLiteral("Optiongroup3"));
    Optiongroup3->addOption(QStringLiteral("Option1"), QStringLiteral("Internet"), 1);
    Optiongroup3->addOption(QStringLiteral("Option2"), QStringLiteral("Outra Localização"), 2);
    grid->addWidget(Optiongroup3, row++, 1);
    xdestino = new MaskedEdit(QString(100, QLatin1Char('X')), QStringLiteral("!"), this);
    xdestino->setObjectName(QStringLiteral("xdestino"));
    grid->addWidget(xdestino, row++, 0, 1, 2);

    seleccionar = new QPushButton(QStringLiteral("Seleccionar Alojamento"), this);
    seleccionar->setObjectName(QStringLiteral("seleccionar"));
    grid->addWidget(seleccionar, row++, 0, 1, 2);
    clubsPanel = new QWidget(this);
    clubsList = list(QStringLiteral("lista_clubes"), QStringLiteral("titulo_clubes"), QStringLiteral("Seleccione o seu Clube"),
                     {QStringLiteral("Código"), QStringLiteral("Nome")}, clubsPanel);
    grid->addWidget(clubsPanel, row++, 0, 1, 2);
    mail = new QPushButton(QStringLiteral("Se o seu clube não surgir na lista envie um mail ") + delivery::supportEmail(), this);
    mail->setObjectName(QStringLiteral("mail"));
    mail->hide();
    grid->addWidget(mail, row++, 0, 1, 2);
    nome_clube = new QLabel(this);
    nome_clube->setObjectName(QStringLiteral("nome_clube"));
    grid->addWidget(nome_clube, row++, 0, 1, 2);
    clube_aloja = new QLineEdit(this);
    clube_aloja->setObjectName(QStringLiteral("clube_aloja"));
    // Holds the code of the picked club behind the name shown in nome_clube. confirm does nothing
    // while it is empty and passes it on as the club code for the delivery.
    clube_aloja->hide();

    // Kept hidden: the history update is switched off from this form.
    Optiongroup1 = new OptionGroup(this);
    Optiongroup1->setObjectName(QStringLiteral("Optiongroup1"));
    Optiongroup1->addOption(QStringLiteral("Option1"), QStringLiteral("Sim"), 1);
    Optiongroup1->addOption(QStringLiteral("Option2"), QStringLiteral("Não"), 2);
    Optiongroup1->hide();
    xtexto = new MaskedEdit(QString(15, QLatin1Char('X')), {}, this);
    xtexto->setObjectName(QStringLiteral("xtexto"));
    // Emptied at each activation; its value goes along as the note of the history data.
    xtexto->hide();

    Ligacao = new QGroupBox(QStringLiteral("Ligação Internet"), this);
    Ligacao->setObjectName(QStringLiteral("Ligacao"));
    auto *ll = new QVBoxLayout(Ligacao);
    xprogresso = readOnly(QStringLiteral("xprogresso"), Ligacao);
    ll->addWidget(xprogresso);
    Ligacao->hide();
    grid->addWidget(Ligacao, row++, 0, 1, 2);
    Label15 = new QLabel(this);
    Label15->setObjectName(QStringLiteral("Label15"));
    grid->addWidget(Label15, row++, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    confirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    confirmar->setObjectName(QStringLiteral("confirmar"));
    sair = new QPushButton(QStringLiteral("Sair"), this);
    sair->setObjectName(QStringLiteral("sair"));
    buttons->addStretch();
    buttons->addWidget(confirmar);
    buttons->addWidget(sair);
    grid->addLayout(buttons, row++, 0, 1, 2);
    setExitControl(sair);

    // Entering the year starts the choice over: the club is dropped and Confirmar is disabled, so
    // a club picked for one race is not carried to another.
    onEnter(xano, [this] { enterYear(); });
    onEnter(xnumero, [this] { racesPanel->hide(); });
    onEnter(sair, [this] { racesPanel->hide(); });
    onClick(vis_concurso, [this] { openRaceList(); });
    // A click on the name column (section 2) lists the races by name, and the other columns by
    // race key. The rows are read again through the table's tag rather than sorted in the widget,
    // where numbers are text and "10" would come before "9".
    connect(racesList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        fillRaces(section == 2 ? QStringLiteral("concursa") : QStringLiteral("concurso"));
        racesList->setFocus();
    });
    connect(racesList, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { pickRace(r); });
    // Entering the button already runs the race checks, which also hide both lists; the click goes
    // on to the download only when checks returns true.
    onEnter(seleccionar, [this] { raceChecks(); });
    onClick(seleccionar, [this] {
        if (checks(seleccionar))
            download();
    });
    // Whichever header is clicked, the rows are sorted by the code in column 0. The codes compare
    // as text, and the table in the database is not read again.
    connect(clubsList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) {
        clubsList->sortItems(0);
        clubsList->setFocus();
    });
    connect(clubsList, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { pickClub(r); });
    // The checks run again here because the race fields or the destination may have changed since
    // the club list was fetched.
    onEnter(confirmar, [this] {
        mail->hide();
        raceChecks();
    });
    onClick(confirmar, [this] {
        if (checks(confirmar))
            confirm();
    });
    onClick(sair, [this] { closeForm(); });
    connect(Optiongroup3, &OptionGroup::valueChanged, this, [this] { destinationChanged(); });
}

void AlojarcForm::opened()
{
    // The signal covers later returns to the window, and the direct call below covers the first
    // showing. A return is ignored while running is set, because activate clears race fields that
    // confirm still reads after the build, such as the race name.
    if (QMdiSubWindow *w = subWindow())
        connect(w, &QMdiSubWindow::aboutToActivate, this, [this] {
            if (!running && !isClosing() && isVisible())
                activate();
        });
    activate();
}

// Each time the form becomes the active window: fresh race fields, the saved settings.
void AlojarcForm::activate()
{
    clearRace();
    Ligacao->hide();
    Label15->setText(QStringLiteral(" "));
    Label15->show();
    // Only the pair of coordinates in use is shown: "G" gives latitude and longitude, any other
    // value gives meridian and perpendicular. fillRace fills both pairs regardless, so visibility
    // alone decides what the user sees.
    const bool geo = pub(QStringLiteral("tconfig_coord")).toString().trimmed() == QLatin1String("G");
    for (QWidget *w : {static_cast<QWidget *>(xlatitude), static_cast<QWidget *>(xlongitude),
                       static_cast<QWidget *>(llatitude), static_cast<QWidget *>(llongitude)})
        w->setVisible(geo);
    for (QWidget *w : {static_cast<QWidget *>(xmeridiana), static_cast<QWidget *>(xperpendic),
                       static_cast<QWidget *>(lmeridiana), static_cast<QWidget *>(lperpendic)})
        w->setVisible(!geo);

    // Defaults go in before the file is loaded, so a first run without expalo.MEM starts with the
    // Internet destination and no folder.
    setPub(QStringLiteral("__expalol"), QString());
    setPub(QStringLiteral("__expaloo"), 1);
    if (QFile::exists(memPath(QStringLiteral("expalo.MEM"))))
        memfile::load(memPath(QStringLiteral("expalo.MEM")));
    {
        QuietFocus quiet(this);
        // Only 1 means Internet. A stored 2 selects the other location, and a value that is not a
        // number falls back to 1.
        const bool internet = settingInt(QStringLiteral("__expaloo"), 1) == 1;
        Optiongroup3->setValue(internet ? 1 : 2);
        // The saved folder appears only when the folder destination is selected; in Internet mode
        // the field is emptied and disabled.
        xdestino->setValue(internet ? QString() : pub(QStringLiteral("__expalol")).toString());
        xdestino->setEnabled(!internet);
    }

    // These names all begin with "__oo", the text saveSettings hands to memfile::save. As above,
    // the defaults must come before the load, or they would overwrite the saved values.
    for (const char *n : {"__oo4", "__oo5", "__oo6", "__oo7", "__oo8", "__ooption1", "__ooption3", "__ooption5"})
        setPub(QString::fromLatin1(n), 1);
    setPub(QStringLiteral("__oomelhores"), 99999);
    if (QFile::exists(memPath(QStringLiteral("alojar.MEM"))))
        memfile::load(memPath(QStringLiteral("alojar.MEM")));
    xtexto->setValue(QString());
    // A box is ticked for exactly 1; a saved 0 unticks it, and a missing or unreadable value
    // counts as 1.
    Check1->setChecked(settingInt(QStringLiteral("__ooption1"), 1) == 1);
    Check3->setChecked(settingInt(QStringLiteral("__ooption3"), 1) == 1);
    Check5->setChecked(settingInt(QStringLiteral("__ooption5"), 1) == 1);
    Spinner1->setValue(settingInt(QStringLiteral("__oomelhores"), 99999));
    clearPick();
    // The year field's own checks run now: the focus may already be on it.
    later([this] {
        focusNow(xano);
        enterYear();
    });
}

// The window grows to make room for a list it shows, so the race data around
// it keep their height.
void AlojarcForm::showList(QWidget *panel)
{
    panel->show();
    if (QMdiSubWindow *w = subWindow()) {
        // Showing the panel changes the layout, which must be recalculated before the size hint is
        // read. expandedTo takes the larger of each side, so the window never shrinks: 600x500
        // with a hint of 580x640 becomes 600x640.
        layout()->activate();
        w->resize(w->size().expandedTo(w->sizeHint()));
    }
}

// Only the enabled state follows the choice. A folder already typed stays in the field, so
// switching to Internet and back does not lose it.
void AlojarcForm::destinationChanged()
{
    const bool other = Optiongroup3->value().toInt() == 2;
    xdestino->setEnabled(other);
}

// Empties the race on screen by setting year and number to 0 and blanking the details. The two
// plane coordinates go back to "0" rather than blank because they are shown as numbers.
void AlojarcForm::clearRace()
{
    xano->setValue(0);
    xnumero->setValue(0);
    for (QLineEdit *e : {xnome, xdata, xtipo, xlatitude, xlongitude})
        e->clear();
    xmeridiana->setText(QStringLiteral("0"));
    xperpendic->setText(QStringLiteral("0"));
}

// Forgets the chosen club. Confirmar stays disabled until pickClub enables it again.
void AlojarcForm::clearPick()
{
    confirmar->setEnabled(false);
    clube_aloja->clear();
    nome_clube->clear();
}

// Puts the form back to the point before a club is picked, then makes sure there is a race to
// choose at all. It runs on each entry into the year field and once more directly from activate.
void AlojarcForm::enterYear()
{
    clearPick();
    racesPanel->hide();
    clubsPanel->hide();
    mail->hide();
    Check3->hide();
    Check3->setChecked(false);
    // Value 2 is "Não"; confirm asks for the history update only on 1, so this keeps it off.
    Optiongroup1->setValue(2);
    Table races(db(), QStringLiteral("concurso"), QStringLiteral("concurso"));
    if (!races.isOpen() || races.count() == 0) {
        // The form closes after the box: nothing else of it may run.
        if (!leaving) {
            leaving = true;
            later([this] {
                dialogs().info(QStringLiteral("Ainda não existem concursos registados na aplicação."));
                closeForm();
            });
        }
    }
}

// Fills and shows the race list, by race key at first. With no races to list it reports that and
// names the year field for the focus.
void AlojarcForm::openRaceList()
{
    racesPanel->hide();
    Table races(db(), QStringLiteral("concurso"), QStringLiteral("concurso"));
    if (!races.isOpen() || races.count() == 0) {
        fail(QStringLiteral("Tem de preencher a Tabela de Concursos."), xano);
        return;
    }
    fillRaces(QStringLiteral("concurso"));
    showList(racesPanel);
    focusLater(racesList);
}

// The race list in the order of a tag of concurso: by race key, or by name.
void AlojarcForm::fillRaces(const QString &tag)
{
    Table races(db(), QStringLiteral("concurso"), tag);
    // Removes the old rows but keeps the headers, so a click on a header can refill the list in
    // place.
    racesList->setRowCount(0);
    for (races.first(); !races.eof(); races.next()) {
        const int r = racesList->rowCount();
        racesList->insertRow(r);
        racesList->setItem(r, 0, new QTableWidgetItem(QString::number(races.num(QStringLiteral("ano")))));
        racesList->setItem(r, 1, new QTableWidgetItem(QString::number(races.num(QStringLiteral("numero")))));
        racesList->setItem(r, 2, new QTableWidgetItem(races.text(QStringLiteral("nome"))));
        // The list shows the type as its stored letter; the words from typeName appear only in the
        // race data.
        racesList->setItem(r, 3, new QTableWidgetItem(races.text(QStringLiteral("tipo"))));
    }
    // A current row gives the arrow keys a place to start from.
    if (racesList->rowCount() > 0)
        racesList->setCurrentCell(0, 0);
}

// Takes the race from a double-clicked row, shows its data at once and closes the list. The focus
// then returns to the year, whose entry handler drops any club picked earlier.
void AlojarcForm::pickRace(int row)
{
    if (row < 0 || row >= racesList->rowCount())
        return;
    {
        QuietFocus quiet(this);
        // The key is read back from the text of the cells, so columns 0 and 1 must go on holding
        // year and number.
        xano->setValue(racesList->item(row, 0)->text().toLongLong());
        xnumero->setValue(racesList->item(row, 1)->text().toLongLong());
    }
    fillRace();
    racesPanel->hide();
    focusLater(xano);
}

// The race of year and number into the read-only fields; false when it is not there.
void AlojarcForm::fillRace()
{
    Table races(db(), QStringLiteral("concurso"), QStringLiteral("concurso"));
    // A key that is not found leaves the fields as they were. raceChecks seeks the same key first
    // and clears the fields itself when that fails.
    if (!races.seek(keys::chave_concurso(xano->value(), xnumero->value())))
        return;
    xnome->setText(races.text(QStringLiteral("nome")));
    const QDate d = races.date(QStringLiteral("data"));
    // A race without a valid date shows an empty field.
    xdata->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    xtipo->setText(typeName(races.str(QStringLiteral("tipo"))));
    xmeridiana->setText(QString::number(races.num(QStringLiteral("meridiana"))));
    xperpendic->setText(QString::number(races.num(QStringLiteral("perpendic"))));
    // The three stored parts are joined by hyphens without conversion: 41, 09 and 30 show as
    // 41-09-30.
    xlatitude->setText(races.str(QStringLiteral("grau1")) + QLatin1Char('-') + races.str(QStringLiteral("min1")) +
                       QLatin1Char('-') + races.str(QStringLiteral("seg1")));
    xlongitude->setText(races.str(QStringLiteral("grau2")) + QLatin1Char('-') + races.str(QStringLiteral("min2")) +
                        QLatin1Char('-') + races.str(QStringLiteral("seg2")));
}

// Copies the controls to the store first and then writes two files: alojar.MEM for what is
// published and expalo.MEM for the destination. activate reads both back, so names and meanings
// must match there.
void AlojarcForm::saveSettings()
{
    setPub(QStringLiteral("__ooption1"), Check1->isChecked() ? 1 : 0);
    setPub(QStringLiteral("__ooption3"), Check3->isChecked() ? 1 : 0);
    setPub(QStringLiteral("__ooption5"), Check5->isChecked() ? 1 : 0);
    setPub(QStringLiteral("__oomelhores"), Spinner1->value());
    memfile::save(memPath(QStringLiteral("alojar.MEM")), QStringLiteral("__oo"));
    // Any choice other than 2 is stored as 1, the Internet destination.
    setPub(QStringLiteral("__expaloo"), Optiongroup3->value().toInt() == 2 ? 2 : 1);
    setPub(QStringLiteral("__expalol"), xdestino->value().trimmed());
    memfile::save(memPath(QStringLiteral("expalo.MEM")), QStringLiteral("__expalo"));
}

// The checks of both buttons; false (with its message under way) when one fails.
bool AlojarcForm::raceChecks()
{
    racesPanel->hide();
    clubsPanel->hide();
    // Zeroed before the seek, so a race that does not exist leaves no earlier race in the store.
    setPub(QStringLiteral("__final_ano"), 0);
    setPub(QStringLiteral("__final_num"), 0);
    Table races(db(), QStringLiteral("concurso"), QStringLiteral("concurso"));
    // The same key serves twice: as the full key of concurso, and as the start of the keys in tmov
    // to find whether the race has movements.
    const QString key = keys::chave_concurso(xano->value(), xnumero->value());
    if (!races.seek(key)) {
        clearRace();
        fail(QStringLiteral("Este concurso não existe."), xano);
        return false;
    }
    fillRace();
    setPub(QStringLiteral("__final_ano"), races.num(QStringLiteral("ano")));
    setPub(QStringLiteral("__final_num"), races.num(QStringLiteral("numero")));
    setPub(QStringLiteral("__especialidade"), races.str(QStringLiteral("tipo")));

    Table tmov(db(), QStringLiteral("tmov"), QStringLiteral("tmov"));
    bool ok = true;
    // Must be read before the prefix seek below, which moves the same cursor. It separates an
    // empty table from one that merely lacks this race.
    const bool noMovements = !tmov.first();
    const bool other = Optiongroup3->value().toInt() == 2;
    // A folder with a colon is a drive path and goes through paths::map; one without is taken as
    // typed. confirm applies the same test, so the folder checked here is the one delivered to.
    const QString folder = xdestino->value().trimmed();
    // The tests form one chain, so only the first failure is reported. A failure sets ok and does
    // not return, because the settings and store values below are still written.
    if (!tmov.seekPrefix(key)) {
        // With no movement at all, the season's message follows and sends the focus back.
        fail(QStringLiteral("Não existem movimentos nesta prova."), noMovements ? nullptr : xano);
        ok = false;
    } else if (other && folder.isEmpty()) {
        fail(QStringLiteral("Tem de indicar uma localização."), xdestino);
        ok = false;
    } else if (other && !paths::isDir(folder.contains(QLatin1Char(':')) ? paths::map(folder) : folder)) {
        fail(QStringLiteral("A localização indicada não existe."), xdestino);
        ok = false;
    }
    // Saved even when a check above failed, so the choices made are kept for the next activation.
    // A race that does not exist returns earlier and saves nothing.
    saveSettings();

    Table socio(db(), QStringLiteral("socio"));
    // Taken from the first row of socio, or left empty when the table has none.
    setPub(QStringLiteral("nome_socio"), socio.first() ? socio.text(QStringLiteral("nome")) : QString());
    // The store gets the Windows spelling, while the folder created on disk is the mapped one.
    // mkpath also creates missing parents and succeeds when the folder is already there.
    setPub(QStringLiteral("__alojar_pasta"), kBuildFolder);
    const QString build = paths::map(kBuildFolder);
    if (!build.isEmpty())
        QDir().mkpath(build);
    if (noMovements) {
        // Clearing sets year and number back to 0, so the user has to choose a race again once
        // there are movements.
        clearRace();
        fail(QStringLiteral("Ainda não existem movimentos lançados."), xano);
        return false;
    }
    // The seek left the cursor elsewhere, so it goes back to the start: __colect is read from the
    // first movement of the table, whichever race was chosen.
    if (!tmov.first())
        return false;
    setPub(QStringLiteral("__colect"), tmov.str(QStringLiteral("colectivid")));
    return ok;
}

// Shows a text in the status bar of the first main window found going up the parents, or logs a
// warning when there is none. An empty text is ignored, so callers may pass an error without
// testing it.
void AlojarcForm::print(const QString &text)
{
    if (text.isEmpty())
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *main = qobject_cast<QMainWindow *>(w)) {
            main->statusBar()->showMessage(text);
            return;
        }
    qWarning("%s", qPrintable(text));
}

// Fetches the club list, replaces the stored one and shows it. Missing parameters or a failed
// connection end it with a message; a later failure is only printed, and the clubs already stored
// are shown.
void AlojarcForm::download()
{
    const QString user = pub(QStringLiteral("__nxr_user")).toString(), pass = pub(QStringLiteral("__nxr_pass")).toString();
    const QString prox = pub(QStringLiteral("__nxr_prox")).toString(), port = pub(QStringLiteral("__nxr_port")).toString();
    Ligacao->show();
    xprogresso->setText(QStringLiteral("A estabelecer ligação ...."));
    // All four parameters must hold more than blanks before a connection is tried.
    if (user.trimmed().isEmpty() || pass.trimmed().isEmpty() || prox.trimmed().isEmpty() || port.trimmed().isEmpty()) {
        Ligacao->hide();
        fail(QStringLiteral("Os parametros de internet não são válidos."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool connected = ftp.open(user, pass, prox, port);
    // Restored straight after the call, before any return, so the wait cursor cannot stay on
    // behind the message.
    QApplication::restoreOverrideCursor();
    if (!connected) {
        Ligacao->hide();
        fail(QStringLiteral("Existem anomalias na análise de alojamentos. Efectue uma cópia de segurança de dados em "
                            "'Utilitários' e envie para ") +
             delivery::supportEmail() + QStringLiteral(" descrevendo o problema."));
        return;
    }
    xprogresso->setText(QStringLiteral("Ligação efectuada...."));
    const QString local = paths::map(kBuildFolder + QStringLiteral("\\clubes.nxr"));
    // Removes an earlier copy first, so that an old list is not left there when the fetch fails.
    QFile::remove(local);
    const bool fetched = ftp.fetch(QStringLiteral("clubes.nxr"), local);
    if (!fetched)
        print(ftp.lastError());
    // Closed before the import, which needs only the local file.
    ftp.close();
    if (fetched) {
        dbf::File file;
        if (!file.open(local)) {
            print(file.error());
        } else {
            // The list is replaced whole, or kept as it was.
            Table clubes(db(), QStringLiteral("clubes"), QStringLiteral("clubes"));
            Transaction tx(db());
            // ok carries the result through the delete and the appends. The first failure stops
            // the loop, and the test after it then skips the commit.
            bool ok = db().exec(QStringLiteral("DELETE FROM %1").arg(db().ref(QStringLiteral("clubes")))).isActive();
            // A column missing from the file gives a negative index, and its value is then stored
            // as empty text.
            const int codigo = file.fieldIndex(QStringLiteral("codigo")), nome = file.fieldIndex(QStringLiteral("nome"));
            for (qint64 r = 0; ok && r < file.count(); ++r) {
                // Records deleted in a DBF file stay in it, marked, until it is packed, so they
                // are still met here and must be passed over.
                if (file.deleted(r))
                    continue;
                ok = clubes.append({{QStringLiteral("codigo"), codigo >= 0 ? file.text(r, codigo) : QString()},
                                    {QStringLiteral("nome"), nome >= 0 ? file.text(r, nome) : QString()}});
            }
            if (!ok || !tx.commit())
                print(db().lastError());
        }
    }
    // Reached after a failed fetch or import as well, so the user can still choose from the stored
    // clubs.
    showClubs();
    Ligacao->hide();
}

// Fills the list from the database, not from the fetched file, so it shows what was really stored.
// The mail button comes up with it, even when the list is empty.
void AlojarcForm::showClubs()
{
    Table clubes(db(), QStringLiteral("clubes"), QStringLiteral("clubes"));
    clubsList->setRowCount(0);
    for (clubes.first(); !clubes.eof(); clubes.next()) {
        const int r = clubsList->rowCount();
        clubsList->insertRow(r);
        clubsList->setItem(r, 0, new QTableWidgetItem(clubes.text(QStringLiteral("codigo"))));
        clubsList->setItem(r, 1, new QTableWidgetItem(clubes.text(QStringLiteral("nome"))));
    }
    mail->show();
    showList(clubsPanel);
    focusLater(clubsList);
}

// Keeps the code and name of the double-clicked club and opens the way to confirm.
void AlojarcForm::pickClub(int row)
{
    if (row < 0 || row >= clubsList->rowCount())
        return;
    clube_aloja->setText(clubsList->item(row, 0)->text());
    nome_clube->setText(clubsList->item(row, 1)->text());
    // Must come before the focus request, since a disabled button cannot take the focus. Entering
    // Confirmar then runs the race checks, which also hide this list.
    confirmar->setEnabled(true);
    focusLater(confirmar);
}

// Builds the result files, delivers them, removes them and closes the form. When the build fails
// the form stays open with the club still chosen, so the user can try again.
void AlojarcForm::confirm()
{
    if (clube_aloja->text().isEmpty())
        return;
    // Set before the first progress call, because handling events there could let the window be
    // activated again and clear the race.
    running = true;
    // Starts from the options in the store, then the controls on screen replace the ones set
    // below. The folder is not replaced, and the delivery and both removals use it.
    results::Options o = results::Options::fromStore();
    o.chosenYear = int(xano->value());
    o.chosenNumber = int(xnumero->value());
    o.designated = Check3->isChecked();
    o.juniors = Check5->isChecked();
    o.zeroPoints = Optiongroup4->value().toInt() == 2;
    o.best = Spinner1->value();
    o.progress = [this](const QString &s) {
        Label15->setText(s);
        // Lets the label repaint during the long build while holding back clicks and keys, so
        // Confirmar cannot be pressed a second time.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool built = results::buildAll(db(), o, &error);
    QApplication::restoreOverrideCursor();
    if (!built) {
        running = false;
        // A build that failed part way may have left some files behind; they are removed before
        // the message is shown.
        delivery::removeResultFiles(o.folder);
        dialogs().info(QStringLiteral("Não foi possível criar os ficheiros de classificações: ") + error);
        return;
    }

    // Delivery: folder copy or FTP upload, then history and member upload when they apply.
    const Store &st = Store::instance();
    delivery::Run run;
    run.buildFolder = o.folder;
    run.toFolder = Optiongroup3->value().toInt() == 2;
    const QString folder = xdestino->value().trimmed();
    // The same mapping rule as in raceChecks. In Internet mode toFolder is false, whatever text
    // the field still holds.
    run.folder = folder.contains(QLatin1Char(':')) ? paths::map(folder) : folder;
    run.designated = o.designated;
    run.juniors = o.juniors;
    // A setting that is empty or not a number gives 0.
    run.association = st.value(QStringLiteral("tconfig_associacao")).toString().trimmed().toInt();
    run.clubCode = clube_aloja->text();
    run.results = {st.text(QStringLiteral("__nxr_user")), st.text(QStringLiteral("__nxr_pass")),
                   st.text(QStringLiteral("__nxr_prox")), st.text(QStringLiteral("__nxr_port"))};
    // False as long as enterYear's value 2 stands, since the group is hidden and the user cannot
    // change it.
    run.historyOption = Optiongroup1->value().toInt() == 1;
    run.history.account = {st.text(QStringLiteral("__nxr_userh")), st.text(QStringLiteral("__nxr_passh")),
                           st.text(QStringLiteral("__nxr_proxh")), st.text(QStringLiteral("__nxr_porth"))};
    run.history.inFolder = paths::map(QStringLiteral("C:\\NXRIN"));
    run.history.clubEntity = st.text(QStringLiteral("tconfig_col_ass")).trimmed() == QLatin1String("3");
    run.history.aloja = st.text(QStringLiteral("__nxr_aloja"));
    run.history.clubName = st.text(QStringLiteral("_nome_socio"));
    run.history.raceYear = o.chosenYear;
    run.history.raceNumber = o.chosenNumber;
    run.history.raceName = xnome->text();
    run.history.note = xtexto->value();
    // Exactly "S", after trimming, turns the member upload on; an empty setting leaves it off.
    run.memberUpload = st.text(QStringLiteral("__nxr_acttlw")).trimmed() == QLatin1String("S");
    run.members.account = {st.text(QStringLiteral("__tlw_user")), st.text(QStringLiteral("__tlw_pass")),
                           st.text(QStringLiteral("__tlw_prox")), st.text(QStringLiteral("__tlw_port"))};
    // Reuses the history's folder and entity flag, so the run.history fields have to be filled
    // before these lines.
    run.members.inFolder = run.history.inFolder;
    run.members.outFolder = paths::map(QStringLiteral("C:\\NXROUT"));
    run.members.clubEntity = run.history.clubEntity;
    delivery::Progress progress;
    // The three callbacks write to the widgets of this form, so it must stay alive until deliver
    // returns; closeForm comes only at the end.
    progress.showGroup = [this](bool on) { Ligacao->setVisible(on); };
    progress.caption = [this](const QString &s) { Ligacao->setTitle(s); };
    progress.text = [this](const QString &s) {
        xprogresso->setText(s);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const delivery::Outcome out = delivery::deliver(ftp, db(), run, progress);
    // Each message replaces the one before it in the status bar, so the last one is what remains
    // visible.
    for (const QString &e : out.printed)
        print(e);
    // The built files go whatever the outcome of the delivery, so a new attempt has to build them
    // again.
    delivery::removeResultFiles(o.folder);
    if (!out.message.isEmpty())
        dialogs().info(out.message, out.title.isEmpty() ? QStringLiteral("Aviso") : out.title);
    clearRace();
    // Cleared only after the outcome box has closed, so a return to the window while it is open
    // does not start activate.
    running = false;
    closeForm();
}

} // namespace zrm

// The name matches the one the constructor gives to Form, so the two should change together.
ZRM_REGISTER_FORM("alojarc", zrm::AlojarcForm)
