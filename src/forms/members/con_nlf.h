#pragma once
// con_nlf — "Consulta por Número de Licença Federativa": the members that hold
// a federation licence number, previewed as the report "lcon_nlf".
#include "platform/table.h"
#include "ui/form.h"

class QPushButton;

namespace zrm {

class NumberEdit;
namespace memprint {
class Activation;
}

class ConNlfForm : public Form {
    Q_OBJECT
public:
    ConNlfForm();
    ~ConNlfForm() override;

protected:
    void opened() override;

private:
    void activate();
    void confirm();

    NumberEdit *xnlf = nullptr;
    QPushButton *confirmar = nullptr;
    QPushButton *sair = nullptr;
    memprint::Activation *activation = nullptr;
    Table concurso;     // opened with the form's set; nothing here reads it
    Table colect;
    Table tconcorr;
};

} // namespace zrm
