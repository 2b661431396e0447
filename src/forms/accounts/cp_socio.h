#pragma once
// cp_socio — "Contas Correntes de Sócios": a member's account movements
// (charges the member owes the club), entered, changed and cancelled one at a
// time; ring ranges for code 111; document numbers across all members.
#include "ui/form.h"

#include "platform/decimal.h"

#include <QDate>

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
    void save();
    void alterar();
    void anular();
    void novo();
    void desfazer();
    void sairClicked();
    void loadGrid(bool toLast);
    qint64 currentRowid() const;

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
};

} // namespace zrm
