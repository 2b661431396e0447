#pragma once
// quotas — "Gestão de Quotas": the twelve monthly club dues of one member and
// year, created when the member's year is opened, with the payment of a month
// or of every unpaid month of the year, its change, its cancelling and the
// receipt of a payment document. Steps: year, member, months.
#include "platform/table.h"
#include "ui/form.h"

#include <QDate>

class QLineEdit;
class QPushButton;

namespace zrm {

class DateEdit;
class NumberEdit;
class Picker;
class QueryGrid;

class QuotasForm : public Form {
    Q_OBJECT
public:
    enum class Step { Year, Member, Rows };
    enum class Op { None, Pay, PayYear, Change };

    QuotasForm();
    ~QuotasForm() override;

    Step step() const { return saida; }
    Op pending() const { return op; }
    QDate proposedDate() const { return xdata; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void placePanel();
    bool yearOk() const;
    void enterYear();
    void enterMember();
    void openMember();
    void loadGrid();
    void toRows();
    void rowButtons();
    bool currentMonth();            // quotas on the selected month
    void startPayment(Op which);
    void startChange();
    void cancelPayment();
    void openEntry(qint64 doc, const QDate &date);
    void closeEntry();
    bool entryComplete();
    void save();
    void undo();
    void receipt();
    void leave();
    void lockAll();
    void backToGrid();

    Step saida = Step::Year;
    Op op = Op::None;
    QDate xdata;
    qint64 entryRow = 0;            // the month the entry was opened on
    qint64 socio = 0;               // the member whose months are shown
    qint64 ano = 0;

    NumberEdit *xano = nullptr;
    NumberEdit *xsocio = nullptr;
    QLineEdit *nomesocio = nullptr;
    Picker *vis_socio = nullptr;
    QueryGrid *Grid1 = nullptr;
    NumberEdit *xdocpag = nullptr;
    DateEdit *xdatapag = nullptr;
    QPushButton *pagar = nullptr, *pagarano = nullptr, *ALTERAR = nullptr, *anular = nullptr,
                *Comprovativo = nullptr, *guardar = nullptr, *reverter = nullptr, *sair = nullptr;

    Table tconcorr;
    Table quotas;
    Table categ;
};

} // namespace zrm
