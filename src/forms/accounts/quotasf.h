#pragma once
// quotasf — "Gestão de Quotas de Federação", and its twin quotass — "Gestão de
// Pagamento de Seguro": the yearly rows of one year, rebuilt from the member
// register each time the year is left, with the payment of one row at a time,
// its change, its cancelling and the receipt of a payment document.
// Steps: year, rows (with the payment entry open or not).
#include "forms/accounts/dues_payment.h"

namespace zrm {

class NumberEdit;

class YearlyDuesForm : public DuesPaymentForm {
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool rowsShown() const override { return saida == Step::Rows; }
    bool entryOpen() const override { return saida == Step::Entry; }
    void setRowsStep() override { saida = Step::Rows; }
    void entryOpening() override { saida = Step::Entry; }
    QString rowsPrefix() const override;
    QString receiptText() override;
    void leave() override;

    void enterYear();
    void leaveYear(bool byKey);
    bool rebuild(qint64 year, QString *error);

    Spec spec_;
    Step saida = Step::Year;
    qint64 ano = 0;             // the year shown

    NumberEdit *xano = nullptr;
};

} // namespace zrm
