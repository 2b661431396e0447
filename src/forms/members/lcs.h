#pragma once
// lcs — "Emissão de Cartões de Sócios": the membership card of one member,
// previewed through the label template "cartao".
#include "platform/table.h"
#include "ui/form.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zrm {

class NumberEdit;
class Picker;
namespace memprint {
class Activation;
}

class LcsForm : public Form {
    Q_OBJECT
public:
    LcsForm();
    ~LcsForm() override;

protected:
    void opened() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void activate();
    void noMembers();
    void print();
    void placePanel();

    NumberEdit *xlocal1 = nullptr;
    QLineEdit *nome_local1 = nullptr;
    QCheckBox *com_fotografia = nullptr, *com_data = nullptr, *com_moldura = nullptr;
    QPushButton *imprimir = nullptr;
    QPushButton *sair = nullptr;
    Picker *vis_local1 = nullptr;
    memprint::Activation *activation = nullptr;
    bool pickerToldEmpty = false;   // the picker has just shown the no-member message

    Table tconcorr;
    Table pimagem;
};

} // namespace zrm
