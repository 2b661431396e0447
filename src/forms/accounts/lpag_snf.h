#pragma once
// lpag_snf — "Listagem de Pagamentos de Quotas da Federação", and its twins
// lpag_sn (monthly club dues of one month) and lpag_sns (sports insurance):
// for a range of members, the active paying members who paid the period, or
// those who did not. A run marks every member in the scratch columns `var_c`
// and `var_n` of `tconcorr` and previews a template over the marked members.
#include "platform/decimal.h"
#include "platform/table.h"
#include "ui/form.h"

class QLineEdit;
class QPushButton;

namespace zrm {

class NumberEdit;
class OptionGroup;
namespace memprint {
class Activation;
}

class DuesListForm : public Form {
    Q_OBJECT
public:
    // Where the three lists differ.
    struct Spec {
        QString form;
        QString caption;
        QString table;          // quotas, quotasf, quotass
        bool monthly = false;   // one month of one year (quotas)
        QString amount;         // the yearly amount that makes var_c "N" when 0 ("" for the monthly list)
        QString paidTemplate, unpaidTemplate;
        QString paidTitle, unpaidTitle;   // followed by the period
    };
    static Spec monthlyDues();
    static Spec federation();
    static Spec insurance();

    // The first year the lists accept; the year field's four digits are the
    // only upper bound, so the current season is never refused.
    static constexpr int kFirstYear = 1950;

    explicit DuesListForm(const Spec &spec);
    ~DuesListForm() override;

protected:
    void opened() override;

private:
    void defaults();
    QString memberName(qint64 numero);
    void names();
    bool monthCheck(const QString &zeroMessage);
    bool printChecks();
    void run();
    bool mark(QString *error);
    QString period() const;

    Spec spec_;
    NumberEdit *xlocal1 = nullptr, *xlocal2 = nullptr, *xmes = nullptr, *xano = nullptr;
    QLineEdit *nome_local1 = nullptr, *nome_local2 = nullptr;
    OptionGroup *Optiongroup1 = nullptr;
    QPushButton *Command1 = nullptr, *sair = nullptr;
    memprint::Activation *activation = nullptr;

    Table tconcorr;
};

} // namespace zrm
