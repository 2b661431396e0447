/*
 * Declares a maintenance form that, besides the key hooks, handles its own row display because of
 * the S/N option group.
 */
#pragma once
// categ — "Tabela de Categorias": the member categories; category 1 belongs to the system.
#include "ui/maintenance.h"

class QRadioButton;

namespace zrm {

class MaskedEdit;
class NumberEdit;
class OptionGroup;

class CategForm : public MaintenanceForm {
    Q_OBJECT
public:
    CategForm();
    ~CategForm() override;

protected:
    QString seekKey() const override;
    bool keyEmpty() const override;
    void keyFromRow() override;
    void resetKey() override;
    Table::Values keyValues() const override;
    // Has to stay in step with detailValues(): what one reads from nome and paga, the other writes
    // back.
    void showRow() override;
    void clearDetails() override;
    void clearForNoRow() override;
    Table::Values detailValues() const override;
    bool entryChecks(QWidget *entered) override;
    QVariantList listKey() const override;
    void keyFromList(int row) override;
    QString deleteGuard() override;
    // Together with save() this protects category 1; a new way of changing rows needs the same
    // test.
    bool beforeDelete() override;
    void print(QPushButton *button) override;
    void save() override;

private:
    NumberEdit *xcodigo;
    MaskedEdit *xnome;
    // Holds "S" or "N"; option1 and option2 are its two buttons.
    OptionGroup *optiongroup1;
    QRadioButton *option1, *option2;
    Table categ;
};

} // namespace zrm
