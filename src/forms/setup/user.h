#pragma once
// user — "Alterar Utilizador": the single user's name and a new password, typed twice.
#include "ui/form.h"

class QPushButton;

namespace zrm {

class MaskedEdit;
class PasswordEdit;

class UserForm : public Form {
    Q_OBJECT
public:
    UserForm();
    ~UserForm() override;

private:
    void showStoredName();
    bool checksAtSave();
    void save();

    MaskedEdit *xutilizador;
    PasswordEdit *xnovasenha, *xconfirmacao;
    QPushButton *guardar, *sair;
};

} // namespace zrm
