/*
 * Registers the dues list form with its monthly settings under lpag_sn.
 */
#include "forms/accounts/lpag_sn.h"

#include "ui/registry.h"

namespace zrm {
namespace {
class LpagSnForm : public DuesListForm {
public:
    LpagSnForm() : DuesListForm(monthlyDues()) {}
};
} // namespace
} // namespace zrm

ZRM_REGISTER_FORM("lpag_sn", zrm::LpagSnForm)
