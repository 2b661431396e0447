#pragma once
// con_anilha — "Consulta de anilha": which member bought a ring, by the ring
// ranges of the member-account movements; the buyers go to bk_c_p and are
// previewed through "lcon_ani".
#include "ui/form.h"

class QPushButton;

namespace zrm {

class Db;
class MaskedEdit;
namespace memprint {
class Activation;
}

namespace accounts {

// The search itself: empties bk_c_p and appends one row per movement (not
// deleted, in the order of tag cp_socio) whose ring range covers `ring`
// (compared through chave_anilha). Movements without a range are not
// searched. Returns the number of rows, -1 on a fault (*error).
int searchRing(Db &db, const QString &ring, QString *error = nullptr);

class ConAnilhaForm : public Form {
    Q_OBJECT
public:
    ConAnilhaForm();

protected:
    void opened() override;

private:
    void confirmar();
    MaskedEdit *anilha = nullptr;
    QPushButton *confirmarB = nullptr, *sairB = nullptr;
    memprint::Activation *activation = nullptr;
};

} // namespace accounts
} // namespace zrm
