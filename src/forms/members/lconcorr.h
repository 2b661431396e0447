#pragma once
// lconcorr — "Listagem de Sócios": the members of a range of clubs and of
// categories, active or not, by number or by name, previewed as "lcon" /
// "lcon_v" or written as a spreadsheet into C:\ZRMOUT.
#include "platform/table.h"
#include "ui/form.h"

#include <QList>
#include <QPair>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zrm {

class MaskedEdit;
class NumberEdit;
class OptionGroup;

class LconcorrForm : public Form {
    Q_OBJECT
public:
    LconcorrForm();
    ~LconcorrForm() override;

    // The 27 columns of the member spreadsheet, in their order.
    static QStringList sheetColumns();

private:
    using Failures = QList<QPair<QString, QWidget *>>;

    void reset();
    // Why the first member could not be read: the register is empty, or the read failed.
    QString emptyOrUnreadable();
    void club1Name();
    void club2Name();
    void categ1Name();
    void categ2Name();
    void allNames();
    void fileCheck(Failures &f);
    void clubCheck(Failures &f);
    void categCheck(Failures &f);
    // Shows every failure in order; the focus ends in the last one's field.
    bool report(const Failures &f);
    void print();
    bool writeSheet(QString *error);

    QString clubKey1() const;
    QString clubKey2() const;
    bool activos() const;
    bool numerica() const;
    bool simples() const;
    bool excel() const;

    NumberEdit *xassocia1 = nullptr, *xassocia2 = nullptr;
    MaskedEdit *xcolect1 = nullptr, *xcolect2 = nullptr;
    QLineEdit *nome_colectividade1 = nullptr, *nome_colectividade2 = nullptr;
    NumberEdit *xcateg1 = nullptr, *xcateg2 = nullptr;
    QLineEdit *nome_categoria1 = nullptr, *nome_categoria2 = nullptr;
    OptionGroup *concorrentes = nullptr, *ordenacao = nullptr, *tipo = nullptr, *destino = nullptr;
    QRadioButton *opt_activos = nullptr, *opt_simples = nullptr;
    MaskedEdit *xdestino = nullptr;
    QPushButton *imprimir = nullptr;
    QPushButton *sair = nullptr;

    Table categ;
    Table colect;
    Table tconcorr;
};

} // namespace zrm
