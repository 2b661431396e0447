#pragma once
// grupos — "Manutenção de Grupos para Concursos não Oficiais": the groups a
// non-official race belongs to; a group a race names cannot be deleted.
#include "ui/maintenance.h"

namespace zrm {

class MaskedEdit;

class GruposForm : public MaintenanceForm {
    Q_OBJECT
public:
    GruposForm();
    ~GruposForm() override;

protected:
    QString seekKey() const override;
    bool keyEmpty() const override;
    void keyFromRow() override;
    void resetKey() override;
    Table::Values keyValues() const override;
    bool entryChecks(QWidget *entered) override;
    bool saveChecks() override;
    QVariantList listKey() const override;
    void keyFromList(int row) override;
    QString deleteGuard() override;
    void afterDelete() override;
    void print(QPushButton *button) override;

private:
    QString code() const;
    MaskedEdit *xcodigo;
    MaskedEdit *xnome;
    Table grupos;
};

} // namespace zrm
