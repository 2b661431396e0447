#pragma once
// configur — "Configuração da Aplicação": the one row of tconfig that steers the
// racing side, and the public tconfig_ settings refreshed from it on each save.
#include "ui/form.h"
#include "platform/table.h"

class QPushButton;
class QRadioButton;

namespace zrm {

class NumberEdit;
class MaskedEdit;
class OptionGroup;

namespace configur {
// Refreshes every public tconfig_ setting the settings form owns from the first
// row of tconfig (nothing when the table has no row). The start-up work may call
// it too, so the readers see the stored values before the form is first saved.
bool refreshSettings(Db &db);
}

class ConfigurForm : public Form {
    Q_OBJECT
public:
    ConfigurForm();

private:
    void load();
    bool saveChecks();
    void save();
    void entityChosen();
    void fourthChosen();
    OptionGroup *choice(const QString &name, const QList<std::pair<QString, QString>> &options);

    NumberEdit *xq_tipo3 = nullptr, *xq_tipo5 = nullptr, *xq_tipo7 = nullptr, *xq_tipo4 = nullptr,
               *xpm_perc = nullptr, *xpm_lugar = nullptr, *xq_tipo6 = nullptr;
    MaskedEdit *xnome_tipo4 = nullptr;
    OptionGroup *des_sep = nullptr, *nometipo7 = nullptr, *bor_sep = nullptr, *tem_tipo4 = nullptr,
                *premios = nullptr, *zeropontos = nullptr, *nometipo4 = nullptr, *nometipo5 = nullptr,
                *temzonas = nullptr, *nometipo6 = nullptr, *coord = nullptr, *sexo = nullptr, *order = nullptr;
    QPushButton *guardar = nullptr, *desfazer = nullptr, *sair = nullptr;
};

} // namespace zrm
