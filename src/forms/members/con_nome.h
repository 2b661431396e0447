#pragma once
// con_nome — "Consulta por Nome": the members whose name holds a text,
// gathered in the scratch table bk_c_p and previewed as the report "lcon_nom".
#include "platform/table.h"
#include "ui/form.h"

#include <memory>

class QPushButton;

namespace zrm {

class MaskedEdit;
namespace memprint {
class Activation;
}

class ConNomeForm : public Form {
    Q_OBJECT
public:
    ConNomeForm();
    ~ConNomeForm() override;

protected:
    void opened() override;

private:
    void activate();
    void confirm();
    // Empties bk_c_p and fills it with the members found; false (and *error) on a write fault.
    bool gather(const QString &search, QString *error);

    MaskedEdit *xnlf = nullptr;
    QPushButton *confirmar = nullptr;
    QPushButton *sair = nullptr;
    memprint::Activation *activation = nullptr;
    Table concurso;     // opened with the form's set; nothing here reads it
    Table colect;
    Table tconcorr;
    std::unique_ptr<Table> bk_c_p;   // opened by the first confirmation, kept until the form closes
};

} // namespace zrm
