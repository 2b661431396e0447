#pragma once
// zrm::Picker — the `vis_` pattern: a small button beside a coded field that
// shows a hidden panel (a title button with no action, one order button per
// order, a list of code and name) over a table; double-clicking a row fills the
// field(s) and gives the coded field the focus.
//
//   zrm::Picker::Spec s;
//   s.name = "vis_ASS";                       // the button's objectName
//   s.title = "Visualização de Associações Distritais";
//   s.titleName = "C_TITULO"; s.listName = "C_LIST";
//   s.select = "SELECT codigo, nome FROM " + db().ref("associ") + " WHERE _deleted=0";
//   s.columns = {{"codigo", "Código", 50, "codigo"}, {"nome", "Nome", 250, "nome, codigo"}};
//   s.orders = {{"C_CODIGO", "Código", "codigo"}, {"C_NOME", "Nome", "nome, codigo"}};
//   s.fills = {{"codigo", xassoci}};          // list column -> field (first = focus target)
//   s.emptyMessage = "Tem de preencher a Tabela de Associações.";
//   auto *p = new zrm::Picker(this, s, db().sql());   // this: the Form
//   p->button()->move(..); p->panel()->setGeometry(..);
//   connect(p, &zrm::Picker::picked, this, [this] { vemVisualizacao = true; });
//
// The button goes through Form::onClick, so a click while a check of the form
// has failed does nothing; the form's enter handler on the button (it receives
// the focus when clicked) can refuse by calling fail(). The form hides the panel
// (hide()) when a key or detail field receives the focus.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include "ui/list.h"

class QFrame;
class QPushButton;
class QToolButton;
class QWidget;

namespace zrm {

class Form;

class Picker : public QObject {
    Q_OBJECT
public:
    struct Order {
        QString name;       // objectName of the order button ("C_CODIGO")
        QString caption;    // "Código"
        QString orderBy;    // SQL ORDER BY text
    };
    struct Fill {
        QString column;     // a column of the list's query
        QWidget *field;     // receives the value (a zrm::Field, or a QLineEdit/QLabel)
    };
    struct Spec {
        QString name;                   // the button's objectName ("vis_ASS")
        QString picture = QStringLiteral("wzlocate.bmp");
        QString title;                  // the title button's caption
        QString titleName;              // objectName of the title button
        QString listName;               // objectName of the list
        QString panelName;              // objectName of the panel (default: name + "_panel")
        QString select;                 // SQL without ORDER BY; rows not deleted
        QVariantList binds;
        QList<QueryList::Column> columns;
        QList<Order> orders;            // the first is the order when opened
        QList<Fill> fills;
        QWidget *focusTarget = nullptr; // after a pick and after the empty message (default: first fill's field)
        QString emptyMessage;           // shown ("Aviso") when the table has no row
    };

    Picker(Form *form, const Spec &spec, const QSqlDatabase &db);
    ~Picker() override;

    QToolButton *button() const { return button_; }
    QFrame *panel() const { return panel_; }
    QPushButton *titleButton() const { return title_; }
    QList<QPushButton *> orderButtons() const { return orderButtons_; }
    QueryList *list() const { return list_; }

    // Opens the panel as the button does (the enter checks of the button aside).
    void open();
    void hide();
    bool isOpen() const;

    // Replaces what a double click does after the fills (default: focus the target).
    std::function<void(int row)> onPick;

signals:
    void opened();
    void picked(int row);

private:
    void pick(int row);
    QPointer<Form> form_;
    Spec spec_;
    QToolButton *button_ = nullptr;
    QFrame *panel_ = nullptr;
    QPushButton *title_ = nullptr;
    QList<QPushButton *> orderButtons_;
    QueryList *list_ = nullptr;
};

// Hides every picker panel of a form (call from the key and detail fields' enter handlers).
void hidePickers(QWidget *form);

} // namespace zrm
