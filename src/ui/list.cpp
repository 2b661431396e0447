#include "ui/list.h"
#include "ui/grid.h"

#include <QPushButton>

namespace zrm {

class QueryListModel {};

QueryList::QueryList(QWidget *parent) : QTreeView(parent), model_(nullptr) {}
QueryList::~QueryList() = default;
void QueryList::setSource(const QSqlDatabase &db, const QString &select, const QVariantList &binds)
{
    db_ = db; select_ = select; binds_ = binds;
}
void QueryList::addColumn(const QString &column, const QString &title, int width, const QString &orderBy)
{
    addColumn(Column{column, title, width, orderBy});
}
void QueryList::addColumn(const Column &c) { columns_ << c; }
void QueryList::setHeaderShown(bool on) { setHeaderHidden(!on); }
void QueryList::setGridLines(bool) {}
bool QueryList::setOrder(int column) { order_ = column; return true; }
bool QueryList::setOrderBy(const QString &o) { orderBy_ = o; return true; }
bool QueryList::refresh() { return true; }
QPushButton *QueryList::makeOrderButton(int column, QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(columns_.value(column).title, parent);
    b->setObjectName(name);
    return b;
}
QPushButton *QueryList::makeOrderButton(const QString &caption, const QString &, QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}
int QueryList::rowCount() const { return 0; }
int QueryList::currentRow() const { return -1; }
void QueryList::setCurrentRow(int) {}
QVariant QueryList::value(int, const QString &) const { return {}; }
QVariant QueryList::currentValue(const QString &) const { return {}; }
QVariantList QueryList::key(int) const { return {}; }
QVariantList QueryList::currentKey() const { return {}; }
bool QueryList::setCurrentKey(const QVariantList &) { return false; }
int QueryList::find(const QString &, const QVariant &) const { return -1; }
void QueryList::focusOutEvent(QFocusEvent *e) { QTreeView::focusOutEvent(e); }
void QueryList::currentChanged(const QModelIndex &c, const QModelIndex &p) { QTreeView::currentChanged(c, p); }
void QueryList::mousePressEvent(QMouseEvent *e) { QTreeView::mousePressEvent(e); }
void QueryList::keyPressEvent(QKeyEvent *e) { QTreeView::keyPressEvent(e); }
bool QueryList::load(const QString &) { return true; }

QueryGrid::QueryGrid(QWidget *parent) : QueryList(parent) {}

} // namespace zrm
