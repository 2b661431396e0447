#pragma once
// zrm::QueryList — a list over a query: columns, one order per column (the
// order buttons above it), the current row <-> its key, and the signals the
// forms react to. Rows are read at once into memory (thousands of rows in a few
// milliseconds), so moving to a key never waits on the database.
//
//   auto *list = new zrm::QueryList(this);
//   list->setObjectName("List1");
//   list->setSource(db().sql(), "SELECT codigo, nome FROM " + db().ref("associ") + " WHERE _deleted=0");
//   list->addColumn("codigo", "Código", 60, "codigo");          // column, title, width, ORDER BY text
//   list->addColumn("nome", "Nome", 300, "nome, codigo");
//   list->setKeyColumns({"codigo"});
//   QPushButton *byCode = list->makeOrderButton(0, this);     // captioned "Código"
//   list->setOrder(0);                                         // reads the rows
//   list->setCurrentKey({12});
//   connect(list, &zrm::QueryList::rowChosen, ...);           // click or keyboard move
//
// ORDER BY texts are the programmer's SQL over the query's columns; bound
// values go through setSource's binds.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <QVariant>
#include <QVector>

class QPushButton;

namespace zrm {

class QueryListModel;

class QueryList : public QTreeView {
    Q_OBJECT
public:
    struct Column {
        QString column;     // name in the query's result
        QString title;
        int width = 0;      // pixels; 0 = stretch
        QString orderBy;    // SQL ORDER BY text for this column's order ("" = no order)
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit QueryList(QWidget *parent = nullptr);
    ~QueryList() override;

    // The query (without ORDER BY) and its bound values.
    void setSource(const QSqlDatabase &db, const QString &select, const QVariantList &binds = {});
    void addColumn(const QString &column, const QString &title, int width = 0,
                   const QString &orderBy = {});
    void addColumn(const Column &c);
    const QList<Column> &columns() const { return columns_; }
    // The columns that make the key of a row (default: the first column).
    void setKeyColumns(const QStringList &columns) { keyColumns_ = columns; }
    // Shows the column titles above the list (off by default: order buttons do that).
    void setHeaderShown(bool on);
    // Lines between the columns.
    void setGridLines(bool on);

    // Re-reads the rows in the given column's order (or the order by text) and
    // puts the current row on the first row. False (and lastError()) on a query fault.
    bool setOrder(int column);
    bool setOrderBy(const QString &orderBy);
    int order() const { return order_; }
    // Re-reads in the current order, keeping the current key when it is still there.
    bool refresh();
    QString lastError() const { return error_; }

    // A button captioned with the column's title that switches to its order and
    // gives the list the focus (named `name` when given).
    QPushButton *makeOrderButton(int column, QWidget *parent, const QString &name = {});
    // The same for any ORDER BY text.
    QPushButton *makeOrderButton(const QString &caption, const QString &orderBy, QWidget *parent,
                                 const QString &name = {});

    int rowCount() const;
    int currentRow() const;                     // -1 when none
    void setCurrentRow(int row);                // clamps; -1 clears
    QVariant value(int row, const QString &column) const;
    QVariant currentValue(const QString &column) const;
    QVariantList key(int row) const;
    QVariantList currentKey() const;            // empty when no row
    // Moves to the first row whose key equals `key` (compared as text without
    // trailing blanks); false, and the current row unchanged, when none.
    bool setCurrentKey(const QVariantList &key);
    // Rows whose value in `column` equals value, for tests.
    int find(const QString &column, const QVariant &value) const;

signals:
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    // The user chose a row: moved to it (click or keyboard), clicked the
    // current row, or pressed Enter on it; never a move of the program's.
    void rowChosen(int row);
    void currentRowChanged(int row);
    void focusLeft();

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool load(const QString &orderBy);
    QueryListModel *model_;
    QString connection_;    // by name: the form's Db removes its connection when it closes
    QString select_;
    QVariantList binds_;
    QList<Column> columns_;
    QStringList keyColumns_;
    QString orderBy_;
    int order_ = -1;
    QString error_;
    int programmatic_ = 0;
    bool userMove_ = false;
    bool pressedOnCurrent_ = false;
};

} // namespace zrm
