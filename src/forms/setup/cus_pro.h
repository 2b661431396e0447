#pragma once
// cus_pro — "Tabela de Custos e Proveitos": the chart of cost and income codes,
// with the system's internal codes and the guards against recorded movements.
#include "ui/maintenance.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zrm {

class MaskedEdit;
class NumberEdit;
class OptionGroup;

class CusProForm : public MaintenanceForm {
    Q_OBJECT
public:
    CusProForm();
    ~CusProForm() override;

    // The internal codes: never created or deleted; of those that take
    // movements only the Modelo 22 box and the treasury-map line change.
    static bool isInternal(qint64 code);

protected:
    QString seekKey() const override;
    bool keyEmpty() const override;
    void keyFromRow() override;
    void resetKey() override;
    Table::Values keyValues() const override;
    void showRow() override;
    void clearDetails() override;
    void clearForFresh() override;
    Table::Values detailValues() const override { return {}; }
    bool entryChecks(QWidget *entered) override;
    QVariantList listKey() const override;
    void keyFromList(int row) override;
    QString deleteGuard() override;
    bool beforeDelete() override;
    void print(QPushButton *button) override;

    void keyEntered() override;
    void detailEntered(QWidget *control) override;
    void save() override;

private:
    // Type options, Modelo 22 box and picker button follow "Movimento".
    void followMovement();
    void openLinePicker();
    void hideLinePicker();
    void pickLine(int row);
    QString lineText(qint64 line);
    bool usedBySocio(qint64 code);
    bool usedByGeral(qint64 code);
    // The writes of "Guardar" (inside its transaction); the messages to show after it.
    bool writeCode(QStringList *messages, QString *refusal);

    NumberEdit *xcodigo;
    MaskedEdit *xdesignacao, *xmodelo22;
    OptionGroup *Optiongroup1, *Optiongroup2;
    QRadioButton *opt_custo, *opt_proveito, *opt_sim, *opt_nao;
    QLineEdit *xanexo2;
    NumberEdit *xnum_bal;
    QToolButton *vis_ASS;
    QFrame *panel;
    QPushButton *C_TITULO;
    QueryList *C_LIST;
    Table bal_tes;
    Table cus_pro;
};

} // namespace zrm
