#pragma once
// quotasf — "Gestão de Quotas de Federação", and its twin quotass — "Gestão de
// Pagamento de Seguro": the yearly rows of one year, rebuilt from the member
// register each time the year is left, with the payment of one row at a time,
// its change, its cancelling and the receipt of a payment document.
// Steps: year, rows (with the payment entry open or not).
#include "platform/table.h"
#include "ui/form.h"

#include <QDate>

class QPushButton;

namespace zrm {

class DateEdit;
class NumberEdit;
class QueryGrid;

class YearlyDuesForm : public Form {
    Q_OBJECT
public:
    // Where the two twins differ.
    struct Spec {
        QString form;           // form name and table name (its tag has the same name)
        QString caption;
        QString amount;         // the member's yearly amount: quotaf / seguro
        QString receiptTemplate;
        QString (*receiptText)(qint64 ano);
    };
    static Spec federation();
    static Spec insurance();

    enum class Step { Year, Rows, Entry };

    explicit YearlyDuesForm(const Spec &spec);
    ~YearlyDuesForm() override;

    Step step() const { return saida; }
    QDate proposedDate() const { return xdata; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enterYear();
    void leaveYear(bool byKey);
    bool rebuild(qint64 year, QString *error);
    void loadGrid();
    void toRows();
    void rowButtons();
    bool currentRow();
    void startPayment();
    void startChange();
    void cancelPayment();
    void openEntry(qint64 doc, const QDate &date);
    bool entryComplete();
    void save();
    void undo();
    void receipt();
    void leave();
    void lockAll();
    void backToGrid();

    Spec spec_;
    Step saida = Step::Year;
    QDate xdata;
    qint64 entryRow = 0;
    bool paying = false;        // the entry is a new payment (not a change)
    qint64 ano = 0;             // the year shown

    NumberEdit *xano = nullptr;
    QueryGrid *Grid1 = nullptr;
    NumberEdit *xdocpag = nullptr;
    DateEdit *xdatapag = nullptr;
    QPushButton *pagar = nullptr, *ALTERAR = nullptr, *anular = nullptr, *Comprovativo = nullptr,
                *guardar = nullptr, *reverter = nullptr, *sair = nullptr;

    Table tconcorr;
    Table dues;
    Table categ;
};

} // namespace zrm
