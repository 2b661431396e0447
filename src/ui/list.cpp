/*
 * Runs a SELECT with a chosen ORDER BY, copies the whole result into a table model and shows it as
 * a list with one selected row. The setup calls read nothing; setOrder(), setOrderBy() and
 * refresh() all go through load(), the one place that queries the database. value(), key() and
 * find() then answer from the rows in memory, by lower-case column name. A counter raised around
 * moves made by code keeps them from being reported as the user's choice. The grid variant at the
 * end changes only the header and the cell drawing.
 */
#include "ui/list.h"
#include "ui/grid.h"
#include "platform/db.h"

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyledItemDelegate>

namespace zrm {

// The rows of the query, read once.
class QueryListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A tree view asks for the children of each row too; answering 0 for a valid parent keeps the
    // list flat.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(titles.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A row can hold more values than there are titles: with two shown columns and one extra
        // key column it has three, and the third is reached only through value(). It can also hold
        // fewer, when a column was added after the last read.
        if (!index.isValid() || index.row() >= rows.size() || index.column() >= titles.size()
            || index.column() >= rows[index.row()].size())
            return {};
        const QVariant &v = rows[index.row()][index.column()];
        if (role == Qt::DisplayRole)
            return display(v);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(aligns.value(index.column(), Qt::AlignLeft | Qt::AlignVCenter));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return titles.value(section);
        return {};
    }

    static QString display(const QVariant &v)
    {
        // Only trailing blanks go: "AB  " has size 4, n stops at 2 and "AB" is left. A text of
        // blanks, or a null, gives "".
        QString s = v.toString();
        int n = int(s.size());
        while (n > 0 && s[n - 1] == QLatin1Char(' '))
            --n;
        return s.left(n);
    }

    void reset(QVector<QVector<QVariant>> &&r)
    {
        // A reset invalidates the view's indexes, the current one included, so load() must set the
        // current row again afterwards.
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }

    // The view learns of the column at once, so its width holds before the
    // first rows are read (an empty grid shows its columns as set).
    void addColumn(const QString &title, Qt::Alignment align)
    {
        const int at = int(titles.size());
        beginInsertColumns({}, at, at);
        titles << title;
        aligns << align;
        endInsertColumns();
    }

    QStringList titles;
    QList<Qt::Alignment> aligns;
    QVector<QVector<QVariant>> rows;
    QStringList names;    // query column names (lower case), in column order, then extra key columns
};

namespace {
// Rows a little taller than the text, so accents over capitals ("ANTÓNIO") are not clipped.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(o, i);
        s.setHeight(qMax(s.height(), o.fontMetrics.height() + 6));
        return s;
    }
};

class LinesDelegate : public RowDelegate {
public:
    using RowDelegate::RowDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        // The cell is painted first, or the selection's background would cover the lines. Only the
        // right and bottom edges are drawn, so neighbouring cells share one line.
        QStyledItemDelegate::paint(p, o, i);
        p->save();
        p->setPen(o.palette.color(QPalette::Mid));
        p->drawLine(o.rect.topRight(), o.rect.bottomRight());
        p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
        p->restore();
    }
};

// The text form in which keys are compared, so that the number 12 and the text "12  " are equal.
QString norm(const QVariant &v)
{
    return QueryListModel::display(v);
}
} // namespace

QueryList::QueryList(QWidget *parent) : QTreeView(parent), model_(new QueryListModel(this))
{
    setModel(model_);
    setItemDelegate(new RowDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view measure one row for all of them, which matters with thousands of rows.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    // This arrives on the mouse release, when the press has already made the row current. Whether
    // it was current before is known only from the flag set in mousePressEvent().
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (!i.isValid())
            return;
        // A click on the row that was current already chooses it too (the
        // move to another row has chosen that one on the press).
        if (pressedOnCurrent_ && i.row() == currentRow())
            emit rowChosen(i.row());
        pressedOnCurrent_ = false;
        emit rowClicked(i.row());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit rowDoubleClicked(i.row());
    });
}

QueryList::~QueryList() = default;

void QueryList::setSource(const QSqlDatabase &db, const QString &select, const QVariantList &binds)
{
    // Only the name is kept, and load() looks the connection up each time, so the list holds no
    // handle that would outlive it.
    connection_ = db.connectionName();
    select_ = select;
    binds_ = binds;
}

void QueryList::addColumn(const QString &column, const QString &title, int width, const QString &orderBy)
{
    addColumn(Column{column, title, width, orderBy});
}

void QueryList::addColumn(const Column &c)
{
    columns_ << c;
    model_->addColumn(c.title, c.align);
    // The position in columns_ is also the section in the view and the index in the model's
    // titles, so the two lists must grow together.
    const int i = int(columns_.size()) - 1;
    if (c.width > 0)
        setColumnWidth(i, c.width);
}

void QueryList::setHeaderShown(bool on)
{
    setHeaderHidden(!on);
}

void QueryList::setGridLines(bool on)
{
    if (on)
        setItemDelegate(new LinesDelegate(this));
    else
        setItemDelegate(new RowDelegate(this));
}

bool QueryList::setOrder(int column)
{
    // An index out of range changes nothing: the rows, the order and the last error stay as they
    // were.
    if (column < 0 || column >= columns_.size())
        return false;
    order_ = column;
    return load(columns_[column].orderBy);
}

bool QueryList::setOrderBy(const QString &orderBy)
{
    order_ = -1;
    // The text must match exactly: with "codigo" and "nome, codigo" as column orders, "nome,
    // codigo" gives 1 while "nome" gives -1. If two columns share a text, the last one wins.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].orderBy == orderBy)
            order_ = i;
    return load(orderBy);
}

bool QueryList::refresh()
{
    // The key is taken before load(), which moves to the first row. If the key is no longer there,
    // that first row stays current.
    const QVariantList k = currentKey();
    const bool ok = load(orderBy_);
    if (ok && !k.isEmpty())
        setCurrentKey(k);
    return ok;
}

bool QueryList::load(const QString &orderBy)
{
    orderBy_ = orderBy;
    error_.clear();
    // The order of names is the order of values in each stored row: shown columns first, then key
    // columns not shown. Columns codigo and nome with keys Codigo and id give codigo, nome, id.
    QStringList names;
    for (const Column &c : columns_)
        names << c.column.toLower();
    for (const QString &k : keyColumns_)
        if (!names.contains(k.toLower()))
            names << k.toLower();
    model_->names = names;

    QVector<QVector<QVariant>> rows;
    // The false keeps a closed connection from being opened here. Without an open connection or a
    // select text the list is simply emptied, and load() still returns true.
    const QSqlDatabase db = connection_.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(connection_, false);
    if (db.isValid() && db.isOpen() && !select_.isEmpty()) {
        QSqlQuery q(db);
        // Each row is read once, in order, so the driver need not keep earlier rows for moving
        // back.
        q.setForwardOnly(true);
        QString sql = select_;
        if (!orderBy.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + orderBy;
        if (!q.prepare(sql)) {
            error_ = errorText(q.lastError());
            model_->reset({});
            return false;
        }
        // Values are bound by position, in the order of the placeholders in the select text.
        for (const QVariant &b : binds_)
            q.addBindValue(b);
        if (!q.exec()) {
            error_ = errorText(q.lastError());
            model_->reset({});
            return false;
        }
        const QSqlRecord rec = q.record();
        // Maps each name to its place in the result, so the SELECT may give its columns in another
        // order. A missing column fails the load even when no row matches.
        QList<int> at;
        for (const QString &n : names) {
            const int i = rec.indexOf(n);
            if (i < 0) {
                error_ = QStringLiteral("the list's query has no column %1").arg(n);
                model_->reset({});
                return false;
            }
            at << i;
        }
        while (q.next()) {
            QVector<QVariant> r;
            r.reserve(at.size());
            for (int i : at)
                r << q.value(i);
            rows << std::move(r);
        }
    }
    // Without this, landing on the first row after a read would count as a choice by the user. It
    // is a counter because setCurrentRow() raises it again inside: 1, 2, 1, then 0.
    ++programmatic_;
    model_->reset(std::move(rows));
    // A model reset gives the header's sections their default size again.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].width > 0)
            setColumnWidth(i, columns_[i].width);
    setCurrentRow(model_->rows.isEmpty() ? -1 : 0);
    --programmatic_;
    return true;
}

QPushButton *QueryList::makeOrderButton(int column, QWidget *parent, const QString &name)
{
    // The caption is read now, so the column must be added before its button is made; the order
    // text is looked up at each click.
    const Column c = columns_.value(column);
    auto *b = new QPushButton(c.title, parent);
    if (!name.isEmpty())
        b->setObjectName(name);
    // The click must not give the button the focus, since the handler hands it to the list.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, column] {
        setOrder(column);
        setFocus(Qt::OtherFocusReason);
    });
    return b;
}

QPushButton *QueryList::makeOrderButton(const QString &caption, const QString &orderBy, QWidget *parent,
                                        const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    if (!name.isEmpty())
        b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, orderBy] {
        setOrderBy(orderBy);
        setFocus(Qt::OtherFocusReason);
    });
    return b;
}

int QueryList::rowCount() const
{
    return int(model_->rows.size());
}

int QueryList::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void QueryList::setCurrentRow(int row)
{
    ++programmatic_;
    // A row past the end is clamped: with 5 rows, 9 becomes 4. The move emits currentRowChanged
    // but not rowChosen.
    if (row < 0 || model_->rows.isEmpty()) {
        setCurrentIndex(QModelIndex());
        clearSelection();
    } else {
        row = qMin(row, rowCount() - 1);
        const QModelIndex i = model_->index(row, 0);
        setCurrentIndex(i);
        scrollTo(i);
    }
    --programmatic_;
}

QVariant QueryList::value(int row, const QString &column) const
{
    // The names are filled by load(), so before the first read each look-up gives an invalid
    // value, as do an unknown column and a row out of range.
    const int c = int(model_->names.indexOf(column.toLower()));
    if (row < 0 || row >= rowCount() || c < 0)
        return {};
    return model_->rows[row][c];
}

QVariant QueryList::currentValue(const QString &column) const
{
    return value(currentRow(), column);
}

QVariantList QueryList::key(int row) const
{
    QVariantList out;
    if (row < 0 || row >= rowCount())
        return out;
    const QStringList cols = keyColumns_.isEmpty() && !columns_.isEmpty() ? QStringList{columns_[0].column}
                                                                          : keyColumns_;
    for (const QString &c : cols)
        out << value(row, c);
    return out;
}

QVariantList QueryList::currentKey() const
{
    return key(currentRow());
}

bool QueryList::setCurrentKey(const QVariantList &k)
{
    if (k.isEmpty())
        return false;
    // Blanks are trimmed at both ends, so 12 equals " 12 " but not "012". A key with another
    // number of values matches no row.
    QStringList want;
    for (const QVariant &v : k)
        want << norm(v).trimmed();
    for (int r = 0; r < rowCount(); ++r) {
        const QVariantList have = key(r);
        bool same = have.size() == want.size();
        for (int i = 0; same && i < have.size(); ++i)
            same = norm(have[i]).trimmed() == want[i];
        if (same) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

int QueryList::find(const QString &column, const QVariant &v) const
{
    // A null cell reads as empty text, so looking for an empty value finds the first blank or null
    // cell.
    const QString want = norm(v).trimmed();
    for (int r = 0; r < rowCount(); ++r)
        if (norm(value(r, column)).trimmed() == want)
            return r;
    return -1;
}

void QueryList::focusOutEvent(QFocusEvent *e)
{
    QTreeView::focusOutEvent(e);
    // A popup such as a context menu takes the focus only for a while, so it does not count as
    // leaving the list.
    if (e->reason() != Qt::PopupFocusReason)
        emit focusLeft();
}

void QueryList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    const int row = current.isValid() ? current.row() : -1;
    if (current.isValid())
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit currentRowChanged(row);
    // currentRowChanged reports moves by code as well; rowChosen is kept for moves made while no
    // programmatic change is under way.
    if (programmatic_ == 0 && row >= 0)
        emit rowChosen(row);
}

void QueryList::mousePressEvent(QMouseEvent *e)
{
    // This must be worked out before the base handles the press, because the base makes the
    // pressed row current.
    const QModelIndex at = indexAt(e->position().toPoint());
    pressedOnCurrent_ = at.isValid() && at.row() == currentRow();
    QTreeView::mousePressEvent(e);
}

void QueryList::keyPressEvent(QKeyEvent *e)
{
    // Enter chooses the current row, whether the user moved to it or not.
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // The keypad's Enter carries KeypadModifier, which the test above masks out; Enter with Shift
    // or Ctrl chooses nothing here.
    if (enter && currentRow() >= 0)
        emit rowChosen(currentRow());
    QTreeView::keyPressEvent(e);
}

// ---- grid

QueryGrid::QueryGrid(QWidget *parent) : QueryList(parent)
{
    setHeaderShown(true);
    setGridLines(true);
    // Columns keep their own widths, so the last one does not grow to fill the view.
    header()->setStretchLastSection(false);
}

} // namespace zrm
