/*
 * Makes the older member account form available under the name "cp_socio_seg".
 */
#include "forms/accounts/cp_socio_seg.h"

#include "ui/registry.h"

ZRM_REGISTER_FORM("cp_socio_seg", zrm::CpSocioSegForm)
