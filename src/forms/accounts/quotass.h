#pragma once
// quotass — "Gestão de Pagamento de Seguro": the yearly sports insurance, the
// twin of the federation-dues form (forms/accounts/quotasf.h) on `quotass`.
#include "forms/accounts/quotasf.h"
