#pragma once
// cp_geral — "Lançamento de Custos e Proveitos Gerais": the club's own costs
// and income, each on one code of the chart, in a browse and an entry state.
#include "ui/form.h"

#include <QDate>

class QFrame;
class QLineEdit;
class QPushButton;

namespace zrm {

class AmountEdit;
class DateEdit;
class MaskedEdit;
class NumberEdit;
class QueryGrid;
class QueryList;

namespace ledger {

class CpGeralForm : public Form {
    Q_OBJECT
public:
    CpGeralForm();
    ~CpGeralForm() override;

protected:
    void opened() override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void browse();
    void entry();
    void clearFields();
    void novo();
    void alterar();
    void anular();
    void guardar();
    void leaveCode();
    void showPicker();
    void hidePicker();
    void pick(int row);
    void computeTotal();
    bool codeAccepted(qint64 codigo, QString *message) const;
    void reloadGrid(bool toLast);
    void setAlteracao(bool on);

    QueryGrid *grid = nullptr;
    DateEdit *xdata = nullptr;
    NumberEdit *xcodigo = nullptr;
    MaskedEdit *xnome_cp = nullptr;
    QLineEdit *xtipo = nullptr;
    AmountEdit *xquant = nullptr, *xpreco_un = nullptr, *xtotal = nullptr;
    QPushButton *novoB = nullptr, *alterarB = nullptr, *anularB = nullptr, *guardarB = nullptr,
                *reverterB = nullptr, *sairB = nullptr;
    QFrame *panel = nullptr;
    QPushButton *cp_titulo = nullptr, *cp_codigo = nullptr, *cp_nome = nullptr, *cp_tipo = nullptr,
                *cp_mov = nullptr;
    QueryList *cp_list = nullptr;

    QDate remembered;           // the date every new movement starts with
    bool alteracao = false;     // a change is under way
    qint64 changing = 0;        // rowid of the movement being changed
};

} // namespace ledger
} // namespace zrm
