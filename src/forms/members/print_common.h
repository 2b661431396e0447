#pragma once
// What the member look-up and printing forms share: the club's own data as
// report parameters, the relation of a member row to its club and category,
// and the "activated" moment of a form (it opens, or the user comes back to it
// from another window or from the preview).
#include "reports/data.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QGridLayout;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class QWidget;

namespace zrm {

class Db;
class Form;
class NumberEdit;
class Picker;
class Table;

namespace memprint {

// The first row of `socio`, read afresh at each print ("" when it is empty).
struct ClubData {
    QString nome;       // as stored (padded)
    QString imagem;     // as stored
    QString imp_i;
};
ClubData readClub(Db &db);

// `nome_imagem`: "gg" (the blank picture) when the logo is switched off,
// else the logo file as stored.
QString logoParam(const ClubData &club);

// Sets `nome_socio` from the club's data.
void setClubName(const ClubData &club);

// The name of a club (trailing blanks removed), "" when no club has the key.
QString clubName(Table &colect, qint64 associacao, const QString &codigo);
// The name of a category, "" when none has the code.
QString categName(Table &categ, qint64 codigo);

// Relates a member row (`associacao`, `colectivid`, `categ`) to its club row
// ("colect") and, when categ is given, to its category row ("categ").
// The tables must outlive the report's layout (they are the form's own).
reports::Lookup memberLookup(Table *colect, Table *categ = nullptr);

// A button of these forms: picture from the bitmaps folder; in the Tab order
// unless `skipTab`.
QPushButton *button(const QString &name, const QString &caption, const QString &picture,
                    QWidget *parent, bool skipTab);

// The printing forms for one member ("Do sócio :"): the number "xlocal1"
// (0 at first), its name "nome_local1" (read-only, out of the Tab order) and
// the picker "vis_local1" over tconcorr.
struct MemberField {
    NumberEdit *xlocal1 = nullptr;
    QLineEdit *nome_local1 = nullptr;
};
MemberField memberField(QWidget *form);
// "Ainda não existem sócios registados na aplicação."
QString noMembersMessage();
// "Visualização de tabela de Sócios", "Código" / "Nome"; an empty register is
// told with noMembersMessage().
Picker *memberListPicker(Form *form, Db &db, const MemberField &field);
// The form's grid with "Do sócio :", the number, the picker's button and the
// name on its first row.
QGridLayout *memberGrid(QWidget *form, const MemberField &field, Picker *picker);
// The print and exit buttons on the grid's bottom row (5), right-aligned.
void buttonRow(QGridLayout *grid, QPushButton *print, QPushButton *exit);
// Leaving the number shows the member's name ("" for none); entering the print
// button fails "O sócio não existe." (back to the number) unless there is one.
void memberChecks(Form *form, const MemberField &field, Table &tconcorr, QWidget *printButton);

// Calls `onActivate` each time the form becomes the active window: when it
// opens and when the user comes back to it from another form. A message box
// closing is not such a moment; the preview closing is, and the forms call
// `activated()` themselves after it (a modal preview leaves the sub-window
// active for the MDI area).
// The look-up forms: one labelled field above "Confirmar" and "Sair", laid
// out on the form with the Tab order field → "Confirmar".
struct LookupButtons {
    QPushButton *confirmar;
    QPushButton *sair;
};
LookupButtons lookupLayout(QWidget *form, const QString &label, QWidget *field);

class Activation : public QObject {
    Q_OBJECT
public:
    Activation(Form *form, std::function<void()> onActivate);
    // From the form's opened(): connects to its MDI area and runs the first activation.
    void start();
    // Runs the activation now (queued after the current handler).
    void activated();

private:
    void subWindowActivated(QMdiSubWindow *w);
    QPointer<Form> form_;
    std::function<void()> onActivate_;
    QPointer<QMdiSubWindow> last_;
    bool started_ = false;
};

} // namespace memprint
} // namespace zrm
