#pragma once
// lcp_gv — "Listagem de anillhas vendidas": the ring sales (code 111) of a
// period through the merge of the club's money, by movement date or by ring,
// previewed through "lcp_pgv".
#include "ui/form.h"

class QPushButton;

namespace zrm {

class DateEdit;
class OptionGroup;
namespace memprint {
class Activation;
}

namespace accounts {

class LcpGvForm : public Form {
    Q_OBJECT
public:
    LcpGvForm();

protected:
    void opened() override;

private:
    void imprimir();
    void defaults();
    DateEdit *xDATA1 = nullptr, *xdata2 = nullptr;
    OptionGroup *Optiongroup1 = nullptr;
    QPushButton *imprimirB = nullptr, *sairB = nullptr;
    memprint::Activation *activation = nullptr;
};

} // namespace accounts
} // namespace zrm
