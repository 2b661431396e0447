#pragma once
// lcc — "Extracto de conta": one member's movements of a period with what is
// still owed on each, the debt before the period and the total debt, printed
// through `bkrec` and the template `lcsoc`.
#include "ui/form.h"

#include "platform/decimal.h"
#include "platform/table.h"

#include <QDate>

class QLineEdit;
class QPushButton;

namespace zrm {

class DateEdit;
class NumberEdit;
class OptionGroup;
class Picker;
namespace memprint {
class Activation;
}

class LccForm : public Form {
    Q_OBJECT
public:
    LccForm();
    ~LccForm() override;

    // The statement's rows and debts, for the form and for tests.
    struct Statement {
        QList<Table::Values> rows;
        Decimal anterior{0, 2};
        Decimal total{0, 2};
    };
    static Statement build(Db &db, qint64 socio, const QString &nome, const QDate &from, const QDate &to, bool unpaidOnly);

protected:
    void opened() override;

private:
    void activate();
    void defaultPeriod();
    void print();

    Table tconcorr;
    NumberEdit *xlocal1 = nullptr;
    QLineEdit *nome_local1 = nullptr;
    DateEdit *xdata1 = nullptr;
    DateEdit *xdata2 = nullptr;
    OptionGroup *Optiongroup9 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *sair = nullptr;
    Picker *vis_local1 = nullptr;
    memprint::Activation *activation = nullptr;
    bool closingEmpty_ = false;
    bool pickerToldEmpty_ = false;
};

} // namespace zrm
