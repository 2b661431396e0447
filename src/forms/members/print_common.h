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

class QMdiSubWindow;
class QPushButton;
class QWidget;

namespace zrm {

class Db;
class Form;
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
