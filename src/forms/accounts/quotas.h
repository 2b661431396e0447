#pragma once
// quotas — "Gestão de Quotas": the twelve monthly club dues of one member and
// year, created when the member's year is opened, with the payment of a month
// or of every unpaid month of the year, its change, its cancelling and the
// receipt of a payment document. Steps: year, member, months.
#include "forms/accounts/dues_payment.h"

class QLineEdit;
class QPushButton;

namespace zrm {

class NumberEdit;
class Picker;

class QuotasForm : public DuesPaymentForm {
    Q_OBJECT
public:
    enum class Step { Year, Member, Rows };

    QuotasForm();
    ~QuotasForm() override;

    Step step() const { return saida; }
    Op pending() const { return op; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    bool rowsShown() const override { return saida == Step::Rows; }
    bool entryOpen() const override { return op != Op::None; }
    void setRowsStep() override { saida = Step::Rows; }
    QString rowsPrefix() const override;
    QString receiptText() override;
    bool writePayment(qint64 doc, const QDate &date) override;
    void leave() override;

    void placePanel();
    bool yearOk() const;
    void enterYear();
    void enterMember();
    void openMember();

    Step saida = Step::Year;
    qint64 socio = 0;               // the member whose months are shown
    qint64 ano = 0;

    NumberEdit *xano = nullptr;
    NumberEdit *xsocio = nullptr;
    QLineEdit *nomesocio = nullptr;
    Picker *vis_socio = nullptr;
    QPushButton *pagarano = nullptr;
};

} // namespace zrm
