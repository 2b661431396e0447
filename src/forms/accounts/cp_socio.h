#pragma once
// cp_socio — "Contas Correntes de Sócios": a member's account movements
// (charges the member owes the club), entered, changed and cancelled one at a
// time; ring ranges for code 111; document numbers across all members.
#include "ui/form.h"

#include "platform/decimal.h"

#include <QDate>

#include "platform/table.h"

class QLineEdit;
class QPushButton;

namespace zrm {

class AmountEdit;
class DateEdit;
class MaskedEdit;
class NumberEdit;
class Picker;
class QueryGrid;

class CpSocioForm : public Form {
    Q_OBJECT
public:
    CpSocioForm();
    ~CpSocioForm() override;
    // The older form (cp_socio_seg) shares the cycle: payments recorded on the
    // movement row itself, for its whole total, and its receipt.
    CpSocioForm(const QString &name, bool older);

    // The codes no member movement may take (monthly dues, federation dues, insurance).
    static bool isDuesCode(qint64 codigo) { return codigo == 121 || (codigo >= 141 && codigo <= 144); }

protected:
    void opened() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void memberStep();
    void leaveMember();
    void enterDate();
    void leaveCode();
    void listStep();
    void resetEntry();
    void emptyEntry();
    void openEntry();
    void setEntryEnabled(bool on);
    void computeTotal();
    bool guardarChecks();
    // Shared by both forms' checks before a save; each fails on its control.
    bool codeFound(Table &codes, qint64 codigo);
    bool amountChecks(const Decimal &total);
    bool ringAndCodeChecks(Table &codes, qint64 codigo);
    void save();
    void alterar();
    void anular();
    void novo();
    void desfazer();
    void sairClicked();
    void loadGrid(bool toLast);
    qint64 currentRowid() const;
    // The older form's additions.
    void build();
    void setPaymentFields(bool on);
    void updatePayButtons();
    void pagar();
    void comprovativo();
    bool paidOnRow(const Table &mov) const;
    bool olderChecks();

    NumberEdit *xsocio = nullptr;
    QLineEdit *nomesocio = nullptr;
    QueryGrid *Grid1 = nullptr;
    DateEdit *xdata = nullptr;
    NumberEdit *xcodigo = nullptr;
    MaskedEdit *xnome_cp = nullptr;
    QLineEdit *xtipo = nullptr;
    AmountEdit *xquant = nullptr;
    AmountEdit *xpreco_un = nullptr;
    AmountEdit *xtotal = nullptr;
    MaskedEdit *xanilha1 = nullptr;
    MaskedEdit *xanilha2 = nullptr;
    QPushButton *novo_ = nullptr;
    QPushButton *ALTERAR = nullptr;
    QPushButton *anular_ = nullptr;
    QPushButton *guardar = nullptr;
    QPushButton *reverter = nullptr;
    QPushButton *sair = nullptr;
    Picker *socioPicker = nullptr;
    Picker *codePicker = nullptr;

    QDate remembered_;
    bool cp_geral_alteracao = false;   // the change flag
    qint64 changing_ = 0;              // rowid of the movement being changed
    bool ringsOn_ = false;
    bool isMember_ = false;

    const bool older_ = false;
    NumberEdit *xdocpag = nullptr;
    DateEdit *xdatapag = nullptr;
    QPushButton *pagar_ = nullptr;
    QPushButton *Comprovativo = nullptr;
    bool para_pagamento = false;     // a payment is being entered
    bool existe_pagamento = false;   // the movement being changed was paid
    Decimal exactTotal_;             // the older form's total, before the column's two decimals
};

} // namespace zrm
