/*
 * Brings members from an NXR folder and a Tavrel folder into the staging table bksinc, shows them
 * in a grid for correction and then imports them. SincForm clears the staging table on opening,
 * fills it through sinc::load() and has StagingModel read it back. Each accepted edit goes from
 * StagingDelegate through the model straight into the table, because sinc::import() is handed the
 * database and not the model. The enabled state of the folder fields, the grid and the import
 * button tells which step the user is in, and folderCheck() is the gate between choosing folders
 * and working on rows. Much of the control flow hangs on focus: leaving the Tavrel field starts a
 * load, so changes that move the focus must be made with care.
 */
#include "forms/members/sinc.h"

#include "forms/members/import.h"
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/paths.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/maintenance.h"
#include "ui/registry.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zrm {

namespace {

// The values are the grid's column numbers and also index kColumns and the widths in the
// constructor. A new column has to be added in the same place in those arrays, and in header(),
// data() and setData().
enum GridColumn { ColNumero, ColFed, ColNome, ColDataAdm, ColQuota, ColQuotaf, ColSeguro, ColCount };

// Database column names in GridColumn order; setData() finds the catalogue column through them.
const char *const kColumns[ColCount] = {"numero", "fed", "nome", "data_adm", "quota", "quotaf", "seguro"};

QString header(int c)
{
    switch (c) {
    case ColNumero: return QStringLiteral("Socio");
    case ColFed: return QStringLiteral("Lic Fed");
    case ColNome: return QStringLiteral("Nome");
    case ColDataAdm: return QStringLiteral("Data Adm.");
    case ColQuota: return QStringLiteral("Quota Mensal");
    case ColQuotaf: return QStringLiteral("Quota Fed.");
    case ColSeguro: return QStringLiteral("Seguro");
    default: return {};
    }
}

const QString kDateMask = QStringLiteral("99/99/9999");
// Serves both as the length of the folder fields' mask and as the limit pickFolder() checks, so
// the two cannot drift apart.
constexpr int kFolderChars = 100;

// The editors of the grid's editable columns: the member number through
// "99999", the admission date day/month/year, the amounts through "99999.99".
class StagingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        switch (index.column()) {
        case ColNumero: {
            auto *e = new NumberEdit(5, parent);
            e->setFormat(QStringLiteral("K"));
            return e;
        }
        case ColDataAdm: {
            auto *e = new MaskedEdit(kDateMask, QStringLiteral("K"), parent);
            return e;
        }
        case ColQuota:
        case ColQuotaf:
        case ColSeguro:
            return new AmountEdit(parent);
        default:
            // No editor for the licence number and the name, which flags() leaves read-only as
            // well.
            return nullptr;
        }
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        // The masked editor works on text, so the date is turned into day/month/year here and back
        // in setModelData(). A row without a valid date opens an empty editor.
        if (index.column() == ColDataAdm) {
            if (auto *e = qobject_cast<MaskedEdit *>(editor))
                e->setValue(v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString());
            return;
        }
        setFieldValue(editor, v);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (index.column() == ColDataAdm) {
            auto *e = qobject_cast<MaskedEdit *>(editor);
            if (!e)
                return;
            // An impossible or unfinished date keeps the date the row had.
            const QDate d = QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
            if (d.isValid())
                model->setData(index, d, Qt::EditRole);
            return;
        }
        // The model may still refuse the value, in which case the row keeps what it had.
        model->setData(index, fieldValue(editor), Qt::EditRole);
    }
};

} // namespace

// ---- StagingModel ----

StagingModel::StagingModel(Db &db, QObject *parent) : QAbstractTableModel(parent), db_(db) {}

// Replaces the rows in memory with those of bksinc. When the query fails the model is left empty,
// lastError() has the reason, and the reset is still closed so that the view stays in step.
bool StagingModel::reload()
{
    beginResetModel();
    rows_.clear();
    bool ok = false;
    const catalog::TableDef *t = catalog::find(QStringLiteral("bksinc"));
    // The rowid is read along because setData() addresses the row by it; the member number can
    // itself be edited. It also settles the order of rows with equal keys.
    QSqlQuery q = db_.exec(QStringLiteral("SELECT rowid, \"numero\", \"fed\", \"nome\", \"data_adm\", \"quota\", "
                                          "\"quotaf\", \"seguro\" FROM %1 ORDER BY %2, rowid")
                               .arg(db_.ref(QStringLiteral("bksinc")), t->tag(QStringLiteral("bksinc"))->key.sql),
                           {}, &ok);
    if (ok) {
        while (q.next()) {
            Row r;
            r.rowid = q.value(0).toLongLong();
            r.numero = q.value(1).toLongLong();
            r.fed = q.value(2).toLongLong();
            r.nome = q.value(3).toString().trimmed();
            // Dates are stored as ISO text. A blank or unreadable one becomes an invalid QDate,
            // which data() shows as an empty cell.
            r.data_adm = QDate::fromString(q.value(4).toString(), Qt::ISODate);
            // Amounts are stored as whole hundredths: 1250 becomes 12.50.
            r.quota = Decimal::fromUnits(q.value(5).toLongLong(), 2);
            r.quotaf = Decimal::fromUnits(q.value(6).toLongLong(), 2);
            r.seguro = Decimal::fromUnits(q.value(7).toLongLong(), 2);
            rows_ << r;
        }
        error_.clear();
    } else {
        error_ = db_.lastError();
    }
    endResetModel();
    return ok;
}

// Empties the grid but not the staging table, which sinc::clearStaging() clears in opened().
void StagingModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

int StagingModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int StagingModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColCount; }

QVariant StagingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row &r = rows_[index.row()];
    const int c = index.column();
    if (role == Qt::TextAlignmentRole)
        return c == ColNome ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // The edit role hands out typed values (number, QDate, Decimal) for the delegate, while the
    // display role below gives formatted text.
    if (role == Qt::EditRole) {
        switch (c) {
        case ColNumero: return r.numero;
        case ColFed: return r.fed;
        case ColNome: return r.nome;
        case ColDataAdm: return r.data_adm;
        case ColQuota: return QVariant::fromValue(r.quota);
        case ColQuotaf: return QVariant::fromValue(r.quotaf);
        case ColSeguro: return QVariant::fromValue(r.seguro);
        default: return {};
        }
    }
    if (role == Qt::DisplayRole) {
        switch (c) {
        case ColNumero: return QString::number(r.numero);
        case ColFed: return QString::number(r.fed);
        case ColNome: return r.nome;
        case ColDataAdm: return r.data_adm.isValid() ? r.data_adm.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        case ColQuota: return r.quota.format(QStringLiteral("999999.99")).trimmed();
        case ColQuotaf: return r.quotaf.format(QStringLiteral("999999.99")).trimmed();
        case ColSeguro: return r.seguro.format(QStringLiteral("999999.99")).trimmed();
        default: return {};
        }
    }
    return {};
}

QVariant StagingModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return header(section);
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags StagingModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int c = index.column();
    if (c == ColNumero || c == ColDataAdm || c == ColQuota || c == ColQuotaf || c == ColSeguro)
        f |= Qt::ItemIsEditable;
    return f;
}

// Checks the value, converts it for storage, writes it to bksinc and changes the row in memory
// last. Any refusal or write fault returns false before the memory is touched, so the grid keeps
// showing what was there before.
bool StagingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_.size() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Row &r = rows_[index.row()];
    const int c = index.column();
    QVariant v;
    if (c == ColNumero) {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // The same range as the five-digit editor: 0 and 99999 pass, 100000 and -1 do not.
        if (!ok || n < 0 || n > 99999)
            return false;
        v = n;
    } else if (c == ColDataAdm) {
        const QDate d = value.toDate();
        // An admission date can be changed but not emptied.
        if (!d.isValid())
            return false;
        v = d;
    } else {
        Decimal d;
        // The amount editor may deliver a Decimal, which is taken as it is; anything else is read
        // as text with two decimals, and text that does not parse is refused.
        if (value.metaType() == QMetaType::fromType<Decimal>()) {
            d = value.value<Decimal>();
        } else {
            auto p = Decimal::parse(value.toString(), 2);
            if (!p)
                return false;
            d = *p;
        }
        // 9999999 units at two decimals is 99999.99, so that amount is accepted and 100000.00
        // refused. Zero is allowed.
        if (d.isNegative() || d > Decimal::fromUnits(9999999, 2))
            return false;
        // Brought to two decimals so that the value kept in memory has the same scale as one read
        // by reload().
        v = QVariant::fromValue(d.rescaled(2));
    }
    const catalog::Column *col = catalog::find(QStringLiteral("bksinc"))->column(QLatin1String(kColumns[c]));
    const QVariant s = catalog::toStorage(*col, v);
    // A value the catalogue cannot turn into its stored form stops here, before any SQL runs.
    if (!s.isValid())
        return false;
    bool ok = false;
    // The column name comes from the catalogue and is placed in the text, as names cannot be
    // bound; the value and the rowid are bound.
    QSqlQuery q = db_.exec(QStringLiteral("UPDATE %1 SET \"%2\" = ? WHERE rowid = ?")
                               .arg(db_.ref(QStringLiteral("bksinc")), col->name),
                           {s, r.rowid}, &ok);
    q.finish();
    if (!ok) {
        error_ = db_.lastError();
        return false;
    }
    switch (c) {
    case ColNumero: r.numero = v.toLongLong(); break;
    case ColDataAdm: r.data_adm = v.toDate(); break;
    case ColQuota: r.quota = v.value<Decimal>(); break;
    case ColQuotaf: r.quotaf = v.value<Decimal>(); break;
    case ColSeguro: r.seguro = v.value<Decimal>(); break;
    default: break;
    }
    // The rows are not sorted again after a change of number, so the row being edited stays where
    // it is until the next reload().
    emit dataChanged(index, index);
    return true;
}

// ---- SincForm ----

SincForm::SincForm() : Form(QStringLiteral("sinc"))
{
    setCaption(QStringLiteral("Sincronização com NXR e Tavrel"));
    setIconPicture(QStringLiteral("mail03.ico"));

    const QString year = QString::number(QDate::currentDate().year());
    // In 2031, for instance, this gives C:\NXR2031. It is the field's first value and the folder
    // where the chooser starts.
    nxrStart_ = QStringLiteral("C:\\NXR") + year;
    tavrelStart_ = QStringLiteral("C:\\VKT");

    auto folderField = [this](const QString &name) {
        // One X for each of the 100 characters accepted. The field is only about 50 characters
        // wide and scrolls for longer paths.
        auto *e = new MaskedEdit(QString(kFolderChars, QLatin1Char('X')), QStringLiteral("K!"), this);
        e->setObjectName(name);
        MaintenanceForm::fitChars(e, 50);
        return e;
    };
    xnxr = folderField(QStringLiteral("xnxr"));
    xtavrel = folderField(QStringLiteral("xtavrel"));

    auto locate = [this](const QString &name) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        const QPixmap pm(paths::inProgram(QStringLiteral("bitmaps/wzlocate.bmp")));
        if (!pm.isNull())
            b->setIcon(QIcon(pm));
        // Clicking it must not count as leaving the folder field.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    vis_nxr = locate(QStringLiteral("vis_nxr"));
    vis_tavrel = locate(QStringLiteral("vis_tavrel"));

    carregar = pictureButton(QStringLiteral("carregar"), QStringLiteral("Importar"), QStringLiteral("imp_peq.bmp"), this);
    // Out of the Tab order, but a click still gives it the focus, which the folder check on entry
    // depends on.
    carregar->setFocusPolicy(Qt::ClickFocus);
    guardar = pictureButton(QStringLiteral("guardar"), QStringLiteral("Importar"), QStringLiteral("wzsave.bmp"), this);
    guardar->setFocusPolicy(Qt::StrongFocus);
    sair = pictureButton(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this);
    sair->setFocusPolicy(Qt::ClickFocus);
    setExitControl(sair);

    model_ = new StagingModel(db(), this);
    grelha = new QTableView(this);
    grelha->setObjectName(QStringLiteral("grelha"));
    grelha->setModel(model_);
    grelha->setItemDelegate(new StagingDelegate(grelha));
    grelha->setSelectionBehavior(QAbstractItemView::SelectRows);
    grelha->setSelectionMode(QAbstractItemView::SingleSelection);
    grelha->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A single click or a key press opens the editor, with no double click needed.
    grelha->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grelha->verticalHeader()->setDefaultSectionSize(grelha->fontMetrics().height() + 6);
    grelha->verticalHeader()->hide();
    grelha->setFocusPolicy(Qt::StrongFocus);
    const int cw = grelha->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Every column in sight at the opening size: the name takes the width the
    // others leave, and the grid is never narrower than all of them need.
    const int widths[ColCount] = {8, 8, 34, 12, 12, 11, 10};
    // Starts with the frame and the always visible scroll bar, then adds every column, to give the
    // smallest width that shows them all.
    int needed = 2 * grelha->frameWidth() + grelha->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grelha);
    for (int c = 0; c < ColCount; ++c) {
        const int title = grelha->horizontalHeader()->fontMetrics().horizontalAdvance(
                              model_->headerData(c, Qt::Horizontal).toString()) + cw * 2;
        // The wider of the estimated contents and the title with two digits of margin. With digits
        // 7 pixels wide, the name gets 34 * 7 = 238 unless its title needs more.
        const int w = qMax(cw * widths[c], title);
        grelha->setColumnWidth(c, w);
        needed += w;
    }
    // The name takes up any spare width; the minimum width set next keeps it from being squeezed
    // below its share.
    grelha->horizontalHeader()->setSectionResizeMode(ColNome, QHeaderView::Stretch);
    grelha->setMinimumWidth(needed);

    progresso = new QProgressBar(this);
    progresso->setObjectName(QStringLiteral("progresso"));
    progresso->setTextVisible(true);
    progresso->hide();

    // Layout.
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    for (const char *line : {"Esta opção importa dados de sócios não existentes com base em dados de NXR e TAVREL.",
                             "(Associação e Colectividade) e TAVREL (Sócios). Para alterar numero de sócio,",
                             "data de admissão ou valores de quotas e seguro basta digitar dados no",
                             "respectivo campo."}) {
        auto *l = new QLabel(QString::fromUtf8(line), this);
        v->addWidget(l);
    }
    auto *box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(box);
    auto *heading = new QLabel(QStringLiteral("Localização de Ficheiros NXR e Miskar"), box);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    g->addWidget(heading, 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Localização de Sistema NXR :"), box), 1, 0);
    g->addWidget(xnxr, 1, 1);
    g->addWidget(vis_nxr, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Localização de ficheiro Tavrel :"), box), 2, 0);
    g->addWidget(xtavrel, 2, 1);
    g->addWidget(vis_tavrel, 2, 2);
    // Spans both folder rows, since the load needs the two folders together.
    g->addWidget(carregar, 1, 3, 2, 1);
    g->setColumnStretch(1, 1);
    v->addWidget(box);
    v->addWidget(grelha, 1);
    v->addWidget(progresso);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(guardar);
    buttons->addWidget(sair);
    v->addLayout(buttons);
    resize(cw * 110, 520);

    setTabOrder(xnxr, xtavrel);
    setTabOrder(xtavrel, grelha);
    setTabOrder(grelha, guardar);

    connect(vis_nxr, &QToolButton::clicked, this, [this] {
        // While a failure is still being handled the click is ignored, so that no folder dialog
        // opens on top of it.
        if (!failurePending())
            pickFolder(xnxr, QStringLiteral("Localização Sistema NXR"), nxrStart_);
    });
    connect(vis_tavrel, &QToolButton::clicked, this, [this] {
        if (!failurePending())
            pickFolder(xtavrel, QStringLiteral("Localização de Tavrel"), tavrelStart_);
    });

    onEnter(xnxr, [this] {
        // The form's own move into the grid after a load is on its way.
        if (gridFocusPending_)
            return;
        // Going back to the first folder means choosing again: the grid and the import button stay
        // off until the folders have been checked once more.
        setGridEnabled(false);
        guardar->setEnabled(false);
    });
    // The second folder cannot be filled in before the first one is found; the focus goes back to
    // it.
    onEnter(xtavrel, [this] {
        if (!sinc::nxrExists(xnxr->value()))
            fail(sinc::nxrMissingMessage(), xnxr);
    });
    // Leaving the Tavrel field is enough to start the load, without the button. The missing folder
    // cases are answered by load() itself.
    onLeave(xtavrel, [this] { load(); });
    onEnter(carregar, [this] { folderCheck(); });
    onClick(carregar, [this] {
        // The mouse press ran the check already; a click without the focus
        // moving (the button had it) checks again.
        if (folderCheck())
            load();
    });
    onClick(guardar, [this] { runImport(); });
    onClick(sair, [this] { closeForm(); });
}

SincForm::~SincForm() = default;

// Starts from an empty staging table and the default folders. A fault in clearing is told to the
// user, but the form still opens.
void SincForm::opened()
{
    QString err;
    if (!sinc::clearStaging(db(), &err))
        dialogs().info(QStringLiteral("Não foi possível preparar a importação: %1").arg(err));
    model_->clear();
    xnxr->setValue(nxrStart_);
    xtavrel->setValue(tavrelStart_);
    setGridEnabled(false);
    guardar->setEnabled(false);
    // Queued, so the first folder takes the focus once the opening is over.
    focusLater(xnxr);
}

void SincForm::setGridEnabled(bool on)
{
    // Qt moves the focus away from a widget that gets disabled, and the fields have handlers on
    // entering and leaving, so the change is made under QuietFocus.
    QuietFocus quiet(this);
    grelha->setEnabled(on);
}

QString SincForm::folderText(const QString &chosen)
{
#ifdef Q_OS_WIN
    return chosen;
#else
    // A folder under a mapped drive is written the way the defaults are
    // ("C:\\VKT"), which also keeps it short.
    const QString clean = QDir::cleanPath(chosen);
    // The longest mapped folder that contains the choice wins. With D on /mnt and E on /mnt/data,
    // /mnt/data/VKT becomes E:\VKT and not D:\data\VKT. When two letters share a folder the first
    // is kept.
    QString best;
    int bestLength = -1;
    for (char l = 'A'; l <= 'Z'; ++l) {
        const QString root = paths::driveFolder(QLatin1Char(l));
        if (root.isEmpty())
            continue;
        const QString r = QDir::cleanPath(root);
        if (r.size() <= bestLength)
            continue;
        // The slash is part of the comparison so that a drive on /mnt/c does not claim /mnt/cd.
        if (clean == r || clean.startsWith(r + QLatin1Char('/'))) {
            QString rest = clean.mid(r.size());
            rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
            // Happens when the drive's own folder is chosen: the rest is empty and the result is
            // "C:\" rather than "C:".
            if (!rest.startsWith(QLatin1Char('\\')))
                rest.prepend(QLatin1Char('\\'));
            best = QString(QLatin1Char(l)) + QLatin1Char(':') + rest;
            bestLength = int(r.size());
        }
    }
    // A folder under no mapped drive is kept exactly as chosen.
    return bestLength >= 0 ? best : chosen;
#endif
}

void SincForm::pickFolder(MaskedEdit *field, const QString &caption, const QString &startDir)
{
    const QString chosen = dialogs().getFolder(caption, paths::map(startDir));
    if (chosen.isEmpty()) {
        // Cancelling empties the field.
        field->setValue(QString());
    } else {
        const QString text = folderText(chosen);
        // Exactly 100 characters still fit. With 101 the message is shown and the field keeps its
        // former text.
        if (text.size() > kFolderChars) {
            // Cut to the field, it would name another folder.
            dialogs().info(QStringLiteral("A pasta escolhida tem mais de %1 caracteres. Escolha outra pasta.")
                               .arg(kFolderChars));
        } else {
            field->setValue(text);
        }
    }
    // folderCheck() disables the folder fields, and a disabled field cannot take the focus.
    if (field->isEnabled())
        focusNow(field);
}

// On success it locks both folder fields and turns the import button on, the one place that does
// so. On failure it sends the user to the folder at fault and returns false. The Tavrel folder is
// tested first, so it is the one reported when both are missing.
bool SincForm::folderCheck()
{
    if (!sinc::censusExists(xtavrel->value())) {
        setGridEnabled(false);
        fail(sinc::censusMissingMessage(), xtavrel);
        return false;
    }
    if (!sinc::nxrExists(xnxr->value())) {
        fail(sinc::nxrMissingMessage(), xnxr);
        return false;
    }
    {
        // The field being disabled may hold the focus, and leaving xtavrel is what starts a load,
        // so the handlers must not take this for the user moving on.
        QuietFocus quiet(this);
        xnxr->setEnabled(false);
        xtavrel->setEnabled(false);
    }
    guardar->setEnabled(true);
    sair->setEnabled(true);
    return true;
}

// Checks the folders again on the way, which also locks their fields and enables the import. When
// the check fails, the focus is left to the failure.
void SincForm::toGrid()
{
    if (folderCheck())
        focusLater(grelha);
}

void SincForm::progress(qint64 done, qint64 total)
{
    // Without a known total the bar stays in the busy state set by showProgress().
    if (total <= 0)
        return;
    // The bar counts in int, so larger totals are capped: 3000000000 is shown as INT_MAX.
    progresso->setMaximum(int(qMin<qint64>(total, INT_MAX)));
    progresso->setValue(int(qMin<qint64>(done, INT_MAX)));
    // Painted now: the work runs inside a handler, where events must wait.
    progresso->repaint();
}

void SincForm::showProgress()
{
    // A range of 0 to 0 makes Qt show a busy bar; the first progress() call with a total turns it
    // into a normal one.
    progresso->setRange(0, 0);
    progresso->setValue(0);
    progresso->show();
    // Laid out and painted now: the work that follows runs inside a handler.
    if (layout())
        layout()->activate();
    progresso->repaint();
}

// Fills bksinc from the two folders and shows the result. Every failure path turns the grid off
// and ends in fail() on a folder field; success queues the move into the grid.
void SincForm::load()
{
    const QString nxr = xnxr->value(), tavrel = xtavrel->value();
    // The old rows leave the grid first, so that a failed load does not leave them on show.
    model_->clear();
    showProgress();
    const sinc::LoadResult r = sinc::load(db(), nxr, tavrel, [this](qint64 d, qint64 t) { progress(d, t); });
    progresso->hide();
    using S = sinc::LoadResult::Status;
    // Here the Tavrel field alone is at fault, so the focus goes there and not to the first folder
    // as in the other failures.
    if (r.status == S::CensusMissing) {
        setGridEnabled(false);
        fail(r.message, xtavrel);
        return;
    }
    if (!r.ok()) {
        // A failed load: back to choosing folders.
        setGridEnabled(false);
        xnxr->setEnabled(true);
        xtavrel->setEnabled(true);
        fail(r.message, xnxr);
        return;
    }
    // The staging table was filled but could not be read back. The folder fields are enabled again
    // because an earlier check may have locked them, and the focus could not return to them
    // otherwise.
    if (!model_->reload()) {
        setGridEnabled(false);
        xnxr->setEnabled(true);
        xtavrel->setEnabled(true);
        fail(QStringLiteral("Não foi possível ler os sócios a importar: %1").arg(model_->lastError()), xnxr);
        return;
    }
    setGridEnabled(true);
    // With no rows to import the index is invalid, which simply leaves the grid without a current
    // cell.
    grelha->setCurrentIndex(model_->index(0, ColNumero));
    // Whatever control the user went to, the grid is where the form goes next.
    gridFocusPending_ = true;
    // The flag is set before this is queued, so that an entry into xnxr in between does not switch
    // the grid and the import button off. It is dropped first thing here, which makes later
    // entries count again.
    later([this] {
        gridFocusPending_ = false;
        // Enabled once more because a handler that ran in between, such as a failed folderCheck(),
        // may have turned it off.
        setGridEnabled(true);
        toGrid();
    });
}

void SincForm::runImport()
{
    showProgress();
    // The import works from the staging table; the edits are already there because setData()
    // stores each one at once.
    const sinc::ImportResult r = sinc::import(db(), [this](qint64 d, qint64 t) { progress(d, t); });
    progresso->hide();
    if (!r.ok()) {
        dialogs().info(r.message);
        // After a database fault the form stays as it is. Any other refusal leads back to the
        // grid, where the rows can be corrected and the import tried again.
        if (r.status == sinc::ImportResult::Status::DbError)
            return;
        setGridEnabled(true);
        toGrid();
        return;
    }
    // Reached after a successful import: the skipped rows are told first and then the advice, one
    // box per message, before the form closes.
    for (const QString &m : r.skipped)
        dialogs().info(m);
    for (const QString &m : r.advice)
        dialogs().info(m);
    closeForm();
}

} // namespace zrm

// The name matches the one the constructor passes to Form.
ZRM_REGISTER_FORM("sinc", zrm::SincForm)
