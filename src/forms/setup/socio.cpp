/*
 * Edits the single row of table `socio` and lets the user browse for a logo bitmap. The
 * constructor builds the widgets, makes sure the row exists and calls load(), which copies it into
 * the fields. The picker works on `pending_`, the logo path shown but not yet stored:
 * entryChosen() sets it, save() writes it with the fields, and undo() reloads the row and so drops
 * it. After a successful save the name and the print option are published to the rest of the
 * program and the form closes.
 */
#include "forms/setup/socio.h"

#include "libs/startup.h"
#include "platform/db.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/maintenance.h"
#include "ui/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zrm {

namespace {
// Each list entry carries its kind and full path under these roles, so the handlers need not parse
// the displayed text, where folders stand in brackets.
constexpr int kEntryKind = Qt::UserRole;       // "dir" or "file"
constexpr int kEntryPath = Qt::UserRole + 1;

// Cuts white space at the end only, where trimmed() would also cut leading blanks. An all-blank
// string gives an empty one.
QString rtrim(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}
} // namespace

QString SocioForm::blankPicture()
{
    return paths::inProgram(QStringLiteral("LOGO/_VAZIO.BMP"));
}

SocioForm::SocioForm() : Form(QStringLiteral("socio")), socio(db(), QStringLiteral("socio"))
{
    setCaption(QStringLiteral("Dados Próprios"));
    setIconPicture(QStringLiteral("ficha.ico"));

    xcodigo = numberField(QStringLiteral("xcodigo"), 5, this);
    xnome = textField(QStringLiteral("xnome"), 39, this);
    xmorada_1 = textField(QStringLiteral("xmorada_1"), 39, this);
    xmorada_2 = textField(QStringLiteral("xmorada_2"), 38, this);
    xcod_post1 = numberField(QStringLiteral("xcod_post1"), 4, this);
    // The second part of the postal code is a text column, unlike the first, so it gets a masked
    // text field and not a number field.
    xcod_post2 = new MaskedEdit(QStringLiteral("999"), QStringLiteral("KR"), this);
    xcod_post2->setObjectName(QStringLiteral("xcod_post2"));
    MaintenanceForm::fitChars(xcod_post2, 4);
    xlocalidade = textField(QStringLiteral("xlocalidade"), 40, this);
    xtelefone = textField(QStringLiteral("xtelefone"), 15, this);
    xfax = textField(QStringLiteral("xfax"), 15, this);
    xemail = textField(QStringLiteral("xemail"), 40, this);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Adds one line to the grid: the caption on the left, the widgets side by side on the right.
    // An empty caption makes no label, as for the second address line. The row number comes from
    // rowCount(), so the order of the calls is the order on screen.
    auto row = [&](const QString &caption, const QList<QWidget *> &ws) {
        const int r = grid->rowCount();
        if (!caption.isEmpty()) {
            auto *l = new QLabel(caption, this);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setBuddy(ws.first());
            grid->addWidget(l, r, 0);
        }
        auto *h = new QHBoxLayout;
        for (QWidget *w : ws)
            h->addWidget(w);
        h->addStretch(1);
        grid->addLayout(h, r, 1);
    };
    row(QStringLiteral("Código Cliente :"), {xcodigo});
    row(QStringLiteral("Nome :"), {xnome});
    row(QStringLiteral("Morada :"), {xmorada_1});
    row({}, {xmorada_2});
    row(QStringLiteral("Código Postal :"), {xcod_post1, new QLabel(QStringLiteral("-"), this), xcod_post2});
    row(QStringLiteral("Localidade :"), {xlocalidade});
    row(QStringLiteral("Telefone :"), {xtelefone});
    row(QStringLiteral("Fax :"), {xfax});
    row(QStringLiteral("Email :"), {xemail});
    // An empty row after the last one takes the spare height, which keeps the fields together at
    // the top.
    grid->setRowStretch(grid->rowCount(), 1);

    // The logo block and the option.
    auto *logoBox = new QGroupBox(QStringLiteral("Logotipo"), this);
    logoBox->setObjectName(QStringLiteral("logotipo"));
    auto *lv = new QVBoxLayout(logoBox);
    logo = new QLabel(logoBox);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedSize(170, 120);
    logo->setAlignment(Qt::AlignCenter);
    logo->setFrameShape(QFrame::StyledPanel);
    seleccionar = pictureButton(QStringLiteral("seleccionar"), QStringLiteral("Seleccionar"), {}, logoBox);
    lv->addWidget(logo, 0, Qt::AlignHCenter);
    lv->addWidget(seleccionar, 0, Qt::AlignHCenter);

    auto *impBox = new QGroupBox(QStringLiteral("Imprime Logo?"), this);
    auto *iv = new QHBoxLayout(impBox);
    ximp_i = new OptionGroup(impBox);
    ximp_i->setObjectName(QStringLiteral("ximp_i"));
    option1 = ximp_i->addOption(QStringLiteral("option1"), QStringLiteral("Sim"), QStringLiteral("S"));
    option2 = ximp_i->addOption(QStringLiteral("option2"), QStringLiteral("Não"), QStringLiteral("N"));
    iv->addWidget(ximp_i);

    // The logo picker, hidden until "Seleccionar".
    picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("picker"));
    auto *pv = new QVBoxLayout(picker);
    pv->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(QStringLiteral("Seleccione o ficheiro"), picker);
    heading->setObjectName(QStringLiteral("titulo_ficheiros"));
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    pasta = new QLabel(picker);
    pasta->setObjectName(QStringLiteral("pasta"));
    pasta->setWordWrap(true);
    lista = new QListWidget(picker);
    lista->setObjectName(QStringLiteral("lista_ficheiros"));
    lista->setMinimumHeight(140);
    aceitar = pictureButton(QStringLiteral("aceitar"), QStringLiteral("Aceitar"), {}, picker);
    sair_ficheiros = pictureButton(QStringLiteral("sair_ficheiros"), QStringLiteral("Sair"), {}, picker);
    auto *pb = new QHBoxLayout;
    pb->addWidget(aceitar);
    pb->addWidget(sair_ficheiros);
    pv->addWidget(heading);
    pv->addWidget(pasta);
    pv->addWidget(lista, 1);
    pv->addLayout(pb);
    picker->setFixedWidth(230);
    picker->hide();

    auto *side = new QVBoxLayout;
    side->addWidget(logoBox);
    side->addWidget(impBox);
    side->addStretch(1);

    guardar = pictureButton(QStringLiteral("guardar"), QStringLiteral("Guardar"), QStringLiteral("wzsave.bmp"), this);
    reverter = pictureButton(QStringLiteral("reverter"), QStringLiteral("Desfazer"), QStringLiteral("wzundo.bmp"), this);
    sair = pictureButton(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(guardar);
    buttons->addWidget(reverter);
    buttons->addStretch(1);
    buttons->addWidget(sair);

    auto *body = new QHBoxLayout;
    body->addLayout(grid, 1);
    body->addLayout(side);
    body->addWidget(picker);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(body, 1);
    outer->addLayout(buttons);

    // The tab order: the fields; the buttons are reached with the mouse.
    const QList<QWidget *> fields{xcodigo, xnome, xmorada_1, xmorada_2, xcod_post1, xcod_post2,
                                  xlocalidade, xtelefone, xfax, xemail, option1, option2};
    // Links each field to the next; the bound stops at the last but one, since the last has no
    // successor.
    for (int i = 0; i + 1 < fields.size(); ++i)
        setTabOrder(fields[i], fields[i + 1]);

    // Going back to a field, or to one of the three buttons below, closes the picker. The picker's
    // own widgets are left out, or it would close as soon as it was used.
    for (QWidget *w : fields)
        onEnter(w, [this] { hidePicker(); });
    for (QWidget *w : {static_cast<QWidget *>(guardar), static_cast<QWidget *>(reverter),
                       static_cast<QWidget *>(seleccionar)})
        onEnter(w, [this] { hidePicker(); });
    // openPicker() disables this button while the list is in use; leaving the list gives it back.
    onLeave(lista, [this] { seleccionar->setEnabled(true); });
    onClick(seleccionar, [this] { openPicker(); });
    // Accepting only has to close the picker, because entryChosen() has already made the selected
    // picture the pending one.
    onClick(aceitar, [this] { hidePicker(); });
    onClick(sair_ficheiros, [this] { hidePicker(); });
    onClick(guardar, [this] { save(); });
    onClick(reverter, [this] { undo(); });
    onClick(sair, [this] { closeForm(); });
    // Two signals with separate jobs: moving the selection, by key or mouse, previews a picture,
    // while activating an entry (double click or Enter, depending on the platform) opens a folder.
    connect(lista, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { entryChosen(item); });
    connect(lista, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { entryActivated(item); });

    // The one row: made blank the first time, and it stays.
    socio.first();
    if (socio.eof()) {
        Transaction tx(db());
        if (!socio.appendBlank() || !tx.commit())
            later([this] { dialogs().info(QStringLiteral("Não foi possível gravar: ") + socio.lastError()); });
        // Moves to the row just added, so that load() reads from it.
        socio.first();
    }
    // Must come after all widgets are built and the table is placed on its row, since it fills
    // every field from the current record.
    load();
    xcodigo->setFocus();
}

SocioForm::~SocioForm() = default;

// Reads the record the table stands on without moving, so callers position it first. It also
// resets `pending_`, which discards a picture picked but not saved.
void SocioForm::load()
{
    xcodigo->setValue(socio.num(QStringLiteral("codigo")));
    xnome->setValue(socio.text(QStringLiteral("nome")));
    xmorada_1->setValue(socio.text(QStringLiteral("morada_1")));
    xmorada_2->setValue(socio.text(QStringLiteral("morada_2")));
    xcod_post1->setValue(socio.num(QStringLiteral("cod_post1")));
    xcod_post2->setValue(socio.text(QStringLiteral("cod_post2")));
    xlocalidade->setValue(socio.text(QStringLiteral("localidade")));
    xtelefone->setValue(socio.text(QStringLiteral("telefone")));
    xfax->setValue(socio.text(QStringLiteral("fax")));
    xemail->setValue(socio.text(QStringLiteral("email")));
    // Anything but "S", a blank in a new row included, counts as "N", so one of the two options is
    // set after loading.
    ximp_i->setValue(socio.text(QStringLiteral("imp_i")) == QLatin1String("S") ? QStringLiteral("S")
                                                                               : QStringLiteral("N"));
    const QString stored = socio.text(QStringLiteral("imagem")).trimmed();
    // The stored path is used only if it names an existing file, not a folder. Otherwise the blank
    // picture becomes the pending logo, and the next save writes its path over the old one.
    if (!stored.isEmpty() && paths::exists(stored) && !paths::isDir(stored)) {
        pending_ = stored;
        showPicture(stored);
    } else {
        pending_ = blankPicture();
        showPicture(pending_);
    }
}

void SocioForm::showPicture(const QString &file)
{
    QPixmap pm(paths::resolve(file));
    // A file that is absent or cannot be read as an image leaves the frame empty, without a
    // message.
    if (pm.isNull()) {
        logo->setPixmap(QPixmap());
        logo->setText(QString());
        return;
    }
    // The label is fixed at 170 x 120, so the picture must fit 166 x 116 with its proportions
    // kept: one of 400 x 400 is drawn at 116 x 116.
    logo->setPixmap(pm.scaled(logo->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Starts in the LOGO folder each time, not in the folder last browsed. The list is filled before
// the picker is shown and the window refitted.
void SocioForm::openPicker()
{
    fillList(paths::inProgram(QStringLiteral("LOGO")));
    picker->show();
    fitWindow();
    seleccionar->setEnabled(false);
    lista->setFocus();
}

void SocioForm::hidePicker()
{
    // This runs on each entry into a field, so the window is refitted only if the picker was
    // really showing.
    if (picker->isVisible()) {
        picker->hide();
        fitWindow();
    }
    seleccionar->setEnabled(true);
}

// Activating the layout first makes the size hint count the picker as it is now, shown or hidden.
// Inside an MDI area the subwindow has to be resized, as it frames the form; without one the form
// resizes itself.
void SocioForm::fitWindow()
{
    // The window grows by the picker's width while it shows, and shrinks back.
    layout()->activate();
    if (QWidget *w = subWindow())
        w->adjustSize();
    else
        adjustSize();
}

void SocioForm::fillList(const QString &folder)
{
    // Cleaning the path resolves the "[..]" entry: from "C:/X/LOGO" it carries "C:/X/LOGO/..",
    // which becomes "C:/X" here.
    folder_ = QDir::cleanPath(folder);
    pasta->setText(QDir::toNativeSeparators(folder_));
    // Clearing and refilling can change the current item; with the signals blocked, entryChosen()
    // is not called for a picture the user did not pick.
    QSignalBlocker block(lista);
    lista->clear();
    const QDir dir(folder_);
    auto add = [this](const QString &text, const QString &kind, const QString &path) {
        // Created with the list as parent, the item is appended to it and owned by it, so clear()
        // deletes it.
        auto *it = new QListWidgetItem(text, lista);
        it->setData(kEntryKind, kind);
        it->setData(kEntryPath, path);
    };
    // A root folder has no parent to go up to, so it gets no "[..]" entry.
    if (!dir.isRoot())
        add(QStringLiteral("[..]"), QStringLiteral("dir"), dir.absoluteFilePath(QStringLiteral("..")));
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        add(QLatin1Char('[') + fi.fileName() + QLatin1Char(']'), QStringLiteral("dir"), fi.absoluteFilePath());
    // "*.bmp" in any case.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (fi.fileName().toUpper().endsWith(QLatin1String(".BMP")))
            add(fi.fileName(), QStringLiteral("file"), fi.absoluteFilePath());
}

void SocioForm::entryChosen(QListWidgetItem *item)
{
    // A picture entry becomes the pending logo at once; folders only move the list.
    if (!item || item->data(kEntryKind).toString() != QLatin1String("file"))
        return;
    pending_ = item->data(kEntryPath).toString();
    showPicture(pending_);
}

void SocioForm::entryActivated(QListWidgetItem *item)
{
    // toString() gives the path as a string of its own, which matters because fillList() deletes
    // this item when it clears the list.
    if (item && item->data(kEntryKind).toString() == QLatin1String("dir"))
        fillList(item->data(kEntryPath).toString());
}

void SocioForm::save()
{
    socio.first();
    // Only an explicit "Não" is stored as "N".
    const QString imp = option2->isChecked() ? QStringLiteral("N") : QStringLiteral("S");
    bool ok = false;
    {
        Transaction tx(db());
        if (socio.eof())
            socio.appendBlank();
        // The chain stops at the first failure, so commit() is reached only with a transaction
        // open, a row present and the fields replaced.
        ok = tx.ok() && !socio.eof()
             && socio.replace({{QStringLiteral("codigo"), xcodigo->value()},
                               {QStringLiteral("nome"), xnome->value()},
                               {QStringLiteral("morada_1"), xmorada_1->value()},
                               {QStringLiteral("morada_2"), xmorada_2->value()},
                               {QStringLiteral("cod_post1"), xcod_post1->value()},
                               {QStringLiteral("cod_post2"), xcod_post2->value()},
                               {QStringLiteral("localidade"), xlocalidade->value()},
                               {QStringLiteral("fax"), xfax->value()},
                               {QStringLiteral("telefone"), xtelefone->value()},
                               {QStringLiteral("email"), xemail->value()},
                               {QStringLiteral("imagem"), pending_},
                               {QStringLiteral("imp_i"), imp}})
             && tx.commit();
    }
    if (!ok) {
        // The database's own error comes first; the table's text is used if that is empty. The
        // form stays open with what was typed.
        QString why = db().lastError();
        if (why.isEmpty())
            why = socio.lastError();
        dialogs().info(QStringLiteral("Não foi possível gravar: ") + why);
        return;
    }
    // Reads the row back, so the name published below is the one stored and not the one typed.
    socio.refresh();
    const QString nome = socio.str(QStringLiteral("nome"));
    setPub(QStringLiteral("_nome_socio"), nome);
    setPub(QStringLiteral("nome_socio"), nome);
    setPub(QStringLiteral("__socio_logo"), imp);
    // The title gets the name without trailing blanks, while the public variables above keep it as
    // read.
    if (auto *mw = qobject_cast<QMainWindow *>(window()))
        mw->setWindowTitle(startup::mainTitle(true, rtrim(nome)));
    closeForm();
}

void SocioForm::undo()
{
    // The stored row again, in every field.
    socio.first();
    load();
    hidePicker();
    focusLater(xnome);
}

} // namespace zrm

ZRM_REGISTER_FORM("socio", zrm::SocioForm)
