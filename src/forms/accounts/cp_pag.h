#pragma once
// cp_pag — "Pagamentos de Sócios": payments against a member's movements.
// A payment line applies one amount, under one payment document number, to one
// movement; the movement's paid amount `vpago` follows its lines.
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
class QueryList;

class CpPagForm : public Form {
    Q_OBJECT
public:
    CpPagForm();
    ~CpPagForm() override;

    // The member of the first line (in tag order: member, movement date) that
    // bears payment document `doc`; 0 when none does.
    static qint64 docOwner(Db &db, qint64 doc);

protected:
    void opened() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void noMember();
    void leaveMember();
    void linesShown(bool fromMember = false);
    void loadGrid(bool toLast);
    void enterPagar();
    void pagar();
    void pickMovement(int row);
    void leaveDoc();
    void enterDataPag();
    bool guardarChecks();
    void save();
    void anularPag();
    void comprovativo();
    void desfazer();
    void sairClicked();
    void clearFields();
    void setPaymentEnabled(bool on);
    void handTo(QWidget *w);

    NumberEdit *xsocio = nullptr;
    QLineEdit *nomesocio = nullptr;
    QueryGrid *Grid1 = nullptr;
    DateEdit *xdata_s = nullptr;
    NumberEdit *xcodigo_s = nullptr;
    MaskedEdit *xdesc_s = nullptr;
    AmountEdit *xtotal_s = nullptr;
    NumberEdit *xdoc_s = nullptr;
    NumberEdit *xdoc_pag = nullptr;
    DateEdit *xdata_pag = nullptr;
    MaskedEdit *xdescricao = nullptr;
    AmountEdit *xvalor = nullptr;
    QPushButton *pagar_ = nullptr;
    QPushButton *guardar = nullptr;
    QPushButton *reverter = nullptr;
    QPushButton *anular = nullptr;
    QPushButton *Comprovativo = nullptr;
    QPushButton *sair = nullptr;
    Picker *socioPicker = nullptr;
    QWidget *docPanel = nullptr;
    QueryList *doc_list = nullptr;

    static int openCopies_;
    bool second_ = false;
    QDate xdata;            // the day the form was opened: the proposed payment date
    bool memberKnown_ = false;
};

} // namespace zrm
