/*
 * Declares the form as a set of MaintenanceForm overrides around one key field, with no row
 * display or save of its own.
 */
#pragma once
// associ — "Tabela de Associações Distritais": the district associations.
#include "ui/maintenance.h"

namespace zrm {

class MaskedEdit;
class NumberEdit;

class AssociForm : public MaintenanceForm {
    Q_OBJECT
public:
    AssociForm();
    ~AssociForm() override;

protected:
    QString seekKey() const override;
    bool keyEmpty() const override;
    void keyFromRow() override;
    void resetKey() override;
    Table::Values keyValues() const override;
    bool entryChecks(QWidget *entered) override;
    QVariantList listKey() const override;
    void keyFromList(int row) override;
    QString deleteGuard() override;
    void print(QPushButton *button) override;

private:
    // The whole key; 0 means empty.
    NumberEdit *xcodigo;
    MaskedEdit *xnome, *xmorada_1, *xmorada_2, *xlocalidade, *xtelefone, *xfax, *xemail;
    NumberEdit *xcod_post1, *xcod_post2;
    // Consulted by deleteGuard() for clubs that still use the association; the form maintains
    // associ.
    Table colect;
    Table associ;
};

} // namespace zrm
