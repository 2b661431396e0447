#pragma once
// cp_socio_seg — the older member account form: the movements form with a
// payment recorded on the movement row itself ("Pagar", for the whole total)
// and its receipt ("Comprovativo"). Nothing in the menus opens it.
#include "forms/accounts/cp_socio.h"

namespace zrm {

class CpSocioSegForm : public CpSocioForm {
    Q_OBJECT
public:
    CpSocioSegForm() : CpSocioForm(QStringLiteral("cp_socio_seg"), true) {}
};

} // namespace zrm
