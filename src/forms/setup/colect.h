#pragma once
// colect — "Tabela de Colectividades": the clubs, keyed by association and code.
#include "ui/maintenance.h"

class QLineEdit;

namespace zrm {

class MaskedEdit;
class NumberEdit;
class Picker;

class ColectForm : public MaintenanceForm {
    Q_OBJECT
public:
    ColectForm();
    ~ColectForm() override;

protected:
    QString seekKey() const override;
    bool keyEmpty() const override;
    void keyFromRow() override;
    void resetKey() override;
    Table::Values keyValues() const override;
    void clearForFresh() override;
    bool entryChecks(QWidget *entered) override;
    QVariantList listKey() const override;
    void keyFromList(int row) override;
    QString deleteGuard() override;
    void print(QPushButton *button) override;

    void keyEntered() override;
    void showStored() override;
    void browse() override;
    void afterUndoNew() override {}
    void afterDelete() override;

private:
    // The association number's row, seeking it in `associ`.
    bool associationExists();
    // The key prefix: the association in two characters and the code as typed.
    QString prefix() const;
    void codeEntered();

    NumberEdit *xassoci;
    QLineEdit *nome_associacao;
    MaskedEdit *xcodigo;
    MaskedEdit *xnome, *xmorada_1, *xmorada_2, *xcod_post2, *xlocalidade, *xtelefone, *xfax, *xemail;
    NumberEdit *xcod_post1;
    QPushButton *imprimir2 = nullptr;
    QPushButton *imprimir = nullptr;
    Picker *vis_ASS = nullptr;
    bool vem_visualizacao = false;     // the return flag
    Table associ;
    Table colect;
};

} // namespace zrm
