/*
 * Collects the parameters for a member listing and turns them into either a report preview or a
 * spreadsheet. Handlers set on entering and leaving fields keep the club and category names in
 * step with the typed codes and run the range checks before the user moves on. The print button
 * starts print(), which publishes the headings, builds one filter from both ranges and the active
 * flag, and then follows one of two paths. The preview reads its rows through
 * memprint::listingRows, while the spreadsheet copies the form's own tconcorr cursor. That cursor
 * is shared with reset(), so print() puts its filter and order back after using it.
 */
#include "forms/members/lconcorr.h"

#include "forms/members/listing_rows.h"
#include "forms/members/print_common.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "platform/xls.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/maintenance.h"
#include "ui/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zrm {

namespace {

// The box only displays a looked-up name, so it is read-only, disabled and out of the focus chain.
// Its width is a share of the widest letter: with an "M" of 10 pixels, 40 characters give 10 * 40
// * 6 / 10 = 240 pixels.
QLineEdit *nameBox(const QString &name, int chars, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setEnabled(false);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('M')) * chars * 6 / 10);
    return e;
}

// What a Windows file name cannot hold; a name with any of them would also
// leave the folder the spreadsheet belongs in.
bool validFileName(const QString &name)
{
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    // Control characters (codes below 32) are refused along with the listed ones. An empty name
    // passes this loop, so emptiness is caught separately in fileCheck().
    for (QChar c : name)
        if (c.unicode() < 32 || bad.contains(c))
            return false;
    // These two names hold no barred character, so they have to be compared as a whole.
    return name != QLatin1String(".") && name != QLatin1String("..");
}

// Kept in the Windows form: writeSheet() maps it to a local folder, and the failure message shows
// it as it stands.
const QString kFolder = QStringLiteral("C:\\ZRMOUT\\");

} // namespace

// writeSheet() passes this list to xls::copyTable together with tconcorr, so each entry has to
// name a field of that table.
QStringList LconcorrForm::sheetColumns()
{
    return {QStringLiteral("numero"),     QStringLiteral("fed"),        QStringLiteral("nome"),
            QStringLiteral("morada_1"),   QStringLiteral("morada_2"),   QStringLiteral("cod_post1"),
            QStringLiteral("cod_post2"),  QStringLiteral("localidade"), QStringLiteral("email"),
            QStringLiteral("telefone"),   QStringLiteral("fax"),        QStringLiteral("telemovel"),
            QStringLiteral("bi"),         QStringLiteral("cc"),         QStringLiteral("nc"),
            QStringLiteral("data_nasc"),  QStringLiteral("associacao"), QStringLiteral("colectivid"),
            QStringLiteral("socpro"),     QStringLiteral("quota"),      QStringLiteral("quotaf"),
            QStringLiteral("seguro"),     QStringLiteral("data_adm"),   QStringLiteral("data_per"),
            QStringLiteral("activo"),     QStringLiteral("categ"),      QStringLiteral("obs")};
}

// The three tables open in the order that bears their own name, which reset() relies on when it
// takes the first and last rows as range ends. The body builds the widgets, lays them out, sets
// the Tab chain and connects the handlers last, when all the widgets they use exist.
LconcorrForm::LconcorrForm()
    : Form(QStringLiteral("lconcorr")),
      categ(db(), QStringLiteral("categ"), QStringLiteral("categ")),
      colect(db(), QStringLiteral("colect"), QStringLiteral("colect")),
      tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr"))
{
    setCaption(QStringLiteral("Listagem de Sócios"));
    setIconPicture(QStringLiteral("lista.ico"));

    xassocia1 = numberField(QStringLiteral("xassocia1"), 2, this);
    xcolect1 = textField(QStringLiteral("xcolect1"), 3, this, QStringLiteral("!"));
    nome_colectividade1 = nameBox(QStringLiteral("nome_colectividade1"), 40, this);
    xassocia2 = numberField(QStringLiteral("xassocia2"), 2, this);
    xcolect2 = textField(QStringLiteral("xcolect2"), 3, this, QStringLiteral("!"));
    nome_colectividade2 = nameBox(QStringLiteral("nome_colectividade2"), 40, this);
    // Category codes have three digits: the boxes take three, so that every
    // category can bound the range.
    xcateg1 = numberField(QStringLiteral("xcateg1"), 3, this);
    nome_categoria1 = nameBox(QStringLiteral("nome_categoria1"), 30, this);
    xcateg2 = numberField(QStringLiteral("xcateg2"), 3, this);
    nome_categoria2 = nameBox(QStringLiteral("nome_categoria2"), 30, this);

    concorrentes = new OptionGroup(this);
    concorrentes->setObjectName(QStringLiteral("concorrentes"));
    // The last argument is the value the group reports, and activos() compares it with "N". The
    // other three groups use the numbers 1 and 2, and reset() has to set these same values.
    opt_activos = concorrentes->addOption(QStringLiteral("activos"), QStringLiteral("Activos"), QStringLiteral("S"));
    concorrentes->addOption(QStringLiteral("nao_activos"), QStringLiteral("Não activos"), QStringLiteral("N"));
    ordenacao = new OptionGroup(this);
    ordenacao->setObjectName(QStringLiteral("ordenacao"));
    ordenacao->addOption(QStringLiteral("numerica"), QStringLiteral("Numérica"), 1);
    ordenacao->addOption(QStringLiteral("alfabetica"), QStringLiteral("Alfabética"), 2);
    tipo = new OptionGroup(this);
    tipo->setObjectName(QStringLiteral("tipo"));
    opt_simples = tipo->addOption(QStringLiteral("simples"), QStringLiteral("Simples"), 1);
    tipo->addOption(QStringLiteral("com_valores"), QStringLiteral("Com valores"), 2);
    destino = new OptionGroup(this);
    destino->setObjectName(QStringLiteral("destino"));
    QRadioButton *impressora = destino->addOption(QStringLiteral("impressora"), QStringLiteral("Impressora"), 1);
    QRadioButton *ficheiro = destino->addOption(QStringLiteral("ficheiro_excel"), QStringLiteral("Ficheiro Excel"), 2);
    // The destination buttons take focus by mouse only, as does the file name box, which keeps
    // them out of the Tab walk.
    for (QRadioButton *b : destino->options())
        b->setFocusPolicy(Qt::ClickFocus);
    xdestino = textField(QStringLiteral("xdestino"), 8, this, QStringLiteral("K!"));
    xdestino->setFocusPolicy(Qt::ClickFocus);

    imprimir = memprint::button(QStringLiteral("imprimir"), QStringLiteral("Imprimir"), QStringLiteral("wzprint.bmp"),
                                this, false);
    sair = memprint::button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this, true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(14, 10, 14, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    auto *title = new QLabel(QStringLiteral("Parâmetros"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 5);
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    grid->addWidget(label(QStringLiteral("Da colectividade :")), 1, 0);
    grid->addWidget(xassocia1, 1, 1);
    grid->addWidget(label(QStringLiteral("/")), 1, 2);
    grid->addWidget(xcolect1, 1, 3);
    grid->addWidget(nome_colectividade1, 1, 4);
    grid->addWidget(label(QStringLiteral("à colectividade :")), 2, 0);
    grid->addWidget(xassocia2, 2, 1);
    grid->addWidget(label(QStringLiteral("/")), 2, 2);
    grid->addWidget(xcolect2, 2, 3);
    grid->addWidget(nome_colectividade2, 2, 4);
    grid->addWidget(label(QStringLiteral("Da categoria :")), 3, 0);
    grid->addWidget(xcateg1, 3, 1);
    grid->addWidget(nome_categoria1, 3, 3, 1, 2);
    grid->addWidget(label(QStringLiteral("à categoria :")), 4, 0);
    grid->addWidget(xcateg2, 4, 1);
    grid->addWidget(nome_categoria2, 4, 3, 1, 2);
    grid->addWidget(label(QStringLiteral("Concorrentes:")), 5, 0);
    grid->addWidget(concorrentes, 5, 1, 1, 4, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Ordenação :")), 6, 0);
    grid->addWidget(ordenacao, 6, 1, 1, 4, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Tipo :")), 7, 0);
    grid->addWidget(tipo, 7, 1, 1, 4, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Destino :")), 8, 0);
    auto *dest = new QHBoxLayout;
    dest->addWidget(destino);
    dest->addSpacing(12);
    dest->addWidget(label(QStringLiteral("C:\\ZRMOUT\\")));
    dest->addWidget(xdestino);
    dest->addStretch(1);
    grid->addLayout(dest, 8, 1, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(imprimir);
    buttons->addWidget(sair);
    grid->addLayout(buttons, 9, 0, 1, 5);
    grid->setColumnStretch(4, 1);

    // The Tab key walks the ranges, the first three choices and "Imprimir".
    QList<QWidget *> order = {xassocia1, xcolect1, xassocia2, xcolect2, xcateg1, xcateg2};
    for (OptionGroup *g : {concorrentes, ordenacao, tipo})
        for (QRadioButton *b : g->options())
            order << b;
    order << imprimir;
    // Qt sets the Tab order pair by pair, so each widget is linked to the one before it; the list
    // must already be in its final order here.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Entering the first field restores the defaults of the whole form, not just of this field, so
    // choices made earlier are lost when the user comes back to it.
    onEnter(xassocia1, [this] { reset(); });
    onEnter(xassocia2, [this] { club1Name(); });
    onLeave(xcolect2, [this] { club2Name(); });
    // The second club's name is refreshed before the check, so the form already shows what was
    // typed if a message appears. The result of report() is not needed here, since it moves the
    // focus itself.
    onEnter(xcateg1, [this] {
        club2Name();
        Failures f;
        clubCheck(f);
        report(f);
    });
    onLeave(xcateg1, [this] { categ1Name(); });
    onEnter(xcateg2, [this] { categ2Name(); });
    onLeave(xcateg2, [this] { categ2Name(); });
    // Only the clubs are checked here, whereas the handler of the first option button below also
    // checks the categories.
    onEnter(opt_simples, [this] {
        club2Name();
        Failures f;
        clubCheck(f);
        report(f);
    });
    onEnter(opt_activos, [this] {
        club2Name();
        categ2Name();
        Failures f;
        clubCheck(f);
        categCheck(f);
        report(f);
    });
    // The order of the checks decides where the focus ends, because report() sends it to the last
    // failure. With a missing file name and a wrong category range both messages appear, and the
    // focus goes to xcateg2.
    onEnter(imprimir, [this] {
        allNames();
        Failures f;
        fileCheck(f);
        clubCheck(f);
        categCheck(f);
        report(f);
    });
    // The file name can be typed only while the spreadsheet is the destination; reset() sets the
    // same state when it selects the printer.
    onClick(impressora, [this] { xdestino->setEnabled(false); });
    onClick(ficheiro, [this] { xdestino->setEnabled(true); });
    // print() does not check the ranges itself, so it must run only after checks() has accepted
    // the form.
    onClick(imprimir, [this] {
        if (checks(imprimir))
            print();
    });
    onClick(sair, [this] { closeForm(); });

    xdestino->setEnabled(false);
    xassocia1->setFocus();
}

LconcorrForm::~LconcorrForm() = default;

// These keys are text, and they serve twice: clubCheck() compares them with each other, and
// print() binds them against the SQL form of the same key. Both forms must keep the same layout or
// the range would select other clubs.
QString LconcorrForm::clubKey1() const { return keys::chave_clube(xassocia1->value(), xcolect1->value()); }
QString LconcorrForm::clubKey2() const { return keys::chave_clube(xassocia2->value(), xcolect2->value()); }
// Each of these tests only for the second option, so a group with no value counts as active,
// numeric, simple and printer.
bool LconcorrForm::activos() const { return concorrentes->value().toString() != QLatin1String("N"); }
bool LconcorrForm::numerica() const { return ordenacao->value().toInt() != 2; }
bool LconcorrForm::simples() const { return tipo->value().toInt() != 2; }
bool LconcorrForm::excel() const { return destino->value().toInt() == 2; }

void LconcorrForm::reset()
{
    xdestino->setValue(QString());
    xdestino->setEnabled(false);
    concorrentes->setValue(QStringLiteral("S"));
    ordenacao->setValue(1);
    tipo->setValue(1);
    destino->setValue(1);

    // A filter left on the table would make first() miss members that exist, so it is cleared
    // before the table is tested for being empty.
    tconcorr.setFilter(QString());
    tconcorr.setOrder(QStringLiteral("tconcorr"));
    if (!tconcorr.first()) {
        // Only a register that was read and holds nobody is empty: a read that
        // failed (a table that did not open, a database another program holds)
        // says so, and the form closes as well, since it has nothing to list.
        const QString message = emptyOrUnreadable();
        // The dialog and the closing are put off until the entry handler that called reset() has
        // returned. The message is captured by value, since the local variable is gone by then.
        later([this, message] {
            dialogs().info(message);
            closeForm();
        });
        return;
    }
    // The range starts as wide as it can be: the first and the last category in table order. Names
    // come straight from the current row, so no look-up is needed; a table with one row gives the
    // same code at both ends.
    if (categ.first()) {
        xcateg1->setValue(categ.num(QStringLiteral("codigo")));
        nome_categoria1->setText(categ.text(QStringLiteral("nome")));
        categ.last();
        xcateg2->setValue(categ.num(QStringLiteral("codigo")));
        nome_categoria2->setText(categ.text(QStringLiteral("nome")));
    } else {
        // With no categories both codes are 0. categCheck() then finds 0 < 0 false and stops at
        // its second test, asking for the second code.
        xcateg1->setValue(0);
        xcateg2->setValue(0);
        nome_categoria1->clear();
        nome_categoria2->clear();
    }
    // The clubs are handled in the same way, with the association number and the club code
    // together marking each end.
    if (colect.first()) {
        xassocia1->setValue(colect.num(QStringLiteral("associ")));
        xcolect1->setValue(colect.text(QStringLiteral("codigo")));
        nome_colectividade1->setText(colect.text(QStringLiteral("nome")));
        colect.last();
        xassocia2->setValue(colect.num(QStringLiteral("associ")));
        xcolect2->setValue(colect.text(QStringLiteral("codigo")));
        nome_colectividade2->setText(colect.text(QStringLiteral("nome")));
    } else {
        xassocia1->setValue(0);
        xcolect1->setValue(QString());
        nome_colectividade1->clear();
        xassocia2->setValue(0);
        xcolect2->setValue(QString());
        nome_colectividade2->clear();
    }
    // The value is selected so that typing replaces it.
    xassocia1->selectAll();
}

QString LconcorrForm::emptyOrUnreadable()
{
    // Taken before the count below runs, so that the reason the first read failed is kept.
    QString why = tconcorr.lastError();
    if (tconcorr.isOpen()) {
        // Rows marked as deleted are not counted, so a table holding nothing else is reported as
        // empty. A count above zero means the members are there but could not be read, and the
        // table's own error is shown; an invalid count replaces it with the database's error.
        const QVariant members = db().scalar(
            QStringLiteral("SELECT count(*) FROM %1 WHERE \"_deleted\" = 0").arg(db().ref(QStringLiteral("tconcorr"))));
        if (members.isValid() && members.toLongLong() == 0)
            return QStringLiteral("Ainda não existem concorrentes registados na aplicação.");
        if (!members.isValid())
            why = db().lastError();
    }
    return QStringLiteral("Não foi possível ler o registo de sócios.\n") + why;
}

void LconcorrForm::club1Name()
{
    nome_colectividade1->setText(memprint::clubName(colect, xassocia1->value(), xcolect1->value()));
}

void LconcorrForm::club2Name()
{
    nome_colectividade2->setText(memprint::clubName(colect, xassocia2->value(), xcolect2->value()));
}

void LconcorrForm::categ1Name() { nome_categoria1->setText(memprint::categName(categ, xcateg1->value())); }
void LconcorrForm::categ2Name() { nome_categoria2->setText(memprint::categName(categ, xcateg2->value())); }

// print() copies the texts of these boxes into the headings, so all four are refreshed together
// when the focus reaches the print button.
void LconcorrForm::allNames()
{
    club1Name();
    club2Name();
    categ1Name();
    categ2Name();
}

void LconcorrForm::fileCheck(Failures &f)
{
    // A name made only of spaces counts as missing. With the printer as destination this check
    // cannot fail.
    if (excel() && xdestino->value().trimmed().isEmpty())
        f.append({QStringLiteral("Tem de indicar o nome de ficheiro."), xdestino});
}

void LconcorrForm::clubCheck(Failures &f)
{
    // Equal keys pass, so a range may hold a single club. When both ends are blank the keys are
    // equal too, and the second test catches them.
    if (clubKey2() < clubKey1())
        f.append({QStringLiteral("O código da segunda colectividade tem de ser superior á primeira."), xassocia2});
    else if (xassocia2->value() == 0 || xcolect2->value().trimmed().isEmpty())
        f.append({QStringLiteral("Tem de preencher o segundo código de colectividade."), xassocia2});
}

void LconcorrForm::categCheck(Failures &f)
{
    // A range of 5 to 5 passes, 7 to 3 gets the first message and 0 to 0 the second. At most one
    // failure is added, so the same field is not reported twice.
    if (xcateg2->value() < xcateg1->value())
        f.append({QStringLiteral("O código da segunda categoria tem de ser superior á primeira."), xcateg2});
    else if (xcateg2->value() == 0)
        f.append({QStringLiteral("Tem de preencher o segundo código de categoria."), xcateg2});
}

bool LconcorrForm::report(const Failures &f)
{
    // Only the last failure carries its widget. With three failures the first two pass nullptr,
    // and the third moves the focus.
    for (int i = 0; i < f.size(); ++i)
        fail(f[i].first, i + 1 == f.size() ? f[i].second : nullptr);
    return f.isEmpty();
}

void LconcorrForm::print()
{
    const bool act = activos(), num = numerica();
    // The headings are published before either output is produced. Inactive members by name, for
    // example, give "Sócio não activos por ordem alfabética."
    setPub(QStringLiteral("titulo"),
           QString(act ? QStringLiteral("Sócio activos") : QStringLiteral("Sócio não activos"))
               + (num ? QStringLiteral(" por ordem numérica.") : QStringLiteral(" por ordem alfabética.")));
    setPub(QStringLiteral("tipo"), QString());
    setPub(QStringLiteral("seleccao1"),
           QStringLiteral("Da colectividade ") + keys::str(xassocia1->value(), 2) + QLatin1Char('/')
               + keys::pad(xcolect1->value(), 3) + QLatin1Char(' ') + nome_colectividade1->text().trimmed()
               + QStringLiteral(" à colectividade ") + keys::str(xassocia2->value(), 2) + QLatin1Char('/')
               + keys::pad(xcolect2->value(), 3) + QLatin1Char(' ') + nome_colectividade2->text().trimmed());
    // The second code in two positions, widened for a three-digit code.
    const qint64 c2 = xcateg2->value();
    setPub(QStringLiteral("seleccao2"),
           QStringLiteral("Da categoria ") + keys::str(xcateg1->value(), 3) + QLatin1Char(' ')
               + nome_categoria1->text().trimmed() + QStringLiteral(" à categoria ")
               + keys::str(c2, c2 > 99 ? 3 : 2) + QLatin1Char(' ') + nome_categoria2->text().trimmed());
    const memprint::ClubData club = memprint::readClub(db());
    memprint::setClubName(club);
    setPub(QStringLiteral("nome_imagem"), memprint::logoParam(club));

    if (excel()) {
        const QString name = xdestino->value().trimmed().toUpper();
        // Checked before tconcorr is filtered, so returning here leaves the cursor as it was.
        if (!validFileName(name)) {
            fail(QStringLiteral("O nome de ficheiro não pode ter nenhum destes caracteres: \\ / : * ? \" < > |"),
                 xdestino);
            return;
        }
    }

    const QString order = num ? QStringLiteral("tconcorr") : QStringLiteral("tconcora");
    // Both ranges include their ends. The flag is tested by exclusion: the active list leaves out
    // "N" and the inactive list leaves out "S", so a member with some other non-null value appears
    // in both.
    const QString where = keys::sql::chave_clube(QStringLiteral("associacao"), QStringLiteral("colectivid")).sql
                          + QStringLiteral(" BETWEEN ? AND ? AND \"categ\" BETWEEN ? AND ? AND \"activo\" <> ?");
    // The values must follow the order of the question marks: two club keys, two category codes,
    // then the excluded flag.
    const QVariantList binds{clubKey1(), clubKey2(), xcateg1->value(), xcateg2->value(),
                             act ? QStringLiteral("N") : QStringLiteral("S")};
    bool done = true;
    QString error;
    if (excel()) {
        // The spreadsheet is copied from the form's cursor, so order and filter have to be set
        // before writeSheet() runs.
        tconcorr.setOrder(order);
        tconcorr.setFilter(where, binds);
        done = writeSheet(&error);
    } else {
        memprint::Listing l{QStringLiteral("tconcorr"), order, where, binds};
        // Joining both names into the rows spares the template a look-up per member;
        // memberLookup() below serves the rows that have no such name.
        l.club = l.category = true;
        const QList<reports::Row> rows = memprint::listingRows(db(), l, &error);
        // An empty list without an error is not a failure and still goes to the preview. This
        // early return needs no clean-up, because this branch never filtered tconcorr.
        if (!error.isEmpty()) {
            fail(QStringLiteral("Não foi possível ler o registo de sócios.\n") + error, xassocia1);
            return;
        }
        reports::preview(simples() ? QStringLiteral("lcon") : QStringLiteral("lcon_v"), rows,
                         memprint::memberLookup(&colect, &categ));
    }
    // Done before the result is examined, so the cursor is restored even when the spreadsheet
    // failed. The error text was already copied into a local string.
    tconcorr.setFilter(QString());
    tconcorr.setOrder(QStringLiteral("tconcorr"));
    tconcorr.first();
    if (!done) {
        fail(QStringLiteral("Não foi possível criar o ficheiro ") + kFolder + xdestino->value().trimmed().toUpper()
                 + QStringLiteral(".xls: ") + error,
             xdestino);
        return;
    }
    if (excel())
        dialogs().fileCreated();
    // The focus goes back to the first field, whose entry handler is reset().
    focusNow(xassocia1);
}

// Expects tconcorr to be ordered and filtered already, and error to be non-null, since it is
// written without a test. Every false return sets a reason here or leaves that to copyTable().
bool LconcorrForm::writeSheet(QString *error)
{
    const QString folder = paths::map(kFolder);
    if (folder.isEmpty()) {
        *error = QStringLiteral("a unidade C: não está configurada.");
        return false;
    }
    // mkpath() creates missing parent folders too and also succeeds when the folder already
    // exists.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("a pasta não pode ser criada.");
        return false;
    }
    const QString file = xdestino->value().trimmed().toUpper() + QStringLiteral(".xls");
    const QString target = QDir(folder).filePath(file);
    // A file of the same name in another case is the same file for the user.
    const QString existing = paths::resolve(target);
    // The copy comes first and the older file is removed only after it succeeds, so a failed copy
    // does not cost the user that file.
    if (!xls::copyTable(tconcorr, sheetColumns(), target, error))
        return false;
    // Removal needs three things: a path that differs from the new file's, a regular file, and the
    // same folder. Without the first test the sheet just written would be deleted.
    if (existing != target && QFileInfo(existing).isFile()
        && QFileInfo(existing).absolutePath() == QFileInfo(target).absolutePath())
        QFile::remove(existing);
    return true;
}

} // namespace zrm

// Stands outside the namespace, hence the qualified class name. The key is the same name that the
// constructor gives to Form.
ZRM_REGISTER_FORM("lconcorr", zrm::LconcorrForm)
