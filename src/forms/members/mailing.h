#pragma once
// mailing — "Etiquetas de Sócios": address labels for a range of member
// numbers, active or not, by number or by name, in one of three layouts.
#include "platform/table.h"
#include "ui/form.h"

class QLineEdit;
class QPushButton;

namespace zrm {

class NumberEdit;
class OptionGroup;

class MailingForm : public Form {
    Q_OBJECT
public:
    MailingForm();
    ~MailingForm() override;

    // The label template of a layout (1 to 3).
    static QString templateOf(int formato);

private:
    void reset();
    void name1();
    void name2();
    void print();

    NumberEdit *xnumero1 = nullptr, *xnumero2 = nullptr;
    QLineEdit *nome_concorr1 = nullptr, *nome_concorr2 = nullptr;
    OptionGroup *socios = nullptr, *ordenacao = nullptr, *formato = nullptr;
    QPushButton *imprimir = nullptr;
    QPushButton *sair = nullptr;

    Table colect;
    Table tconcorr;
};

} // namespace zrm
