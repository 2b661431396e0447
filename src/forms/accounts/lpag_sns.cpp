/*
 * Registers the sports-insurance list under its own name, with insurance() as its only difference.
 */
#include "forms/accounts/lpag_sns.h"

#include "ui/registry.h"

namespace zrm {
namespace {
class LpagSnsForm : public DuesListForm {
public:
    LpagSnsForm() : DuesListForm(insurance()) {}
};
} // namespace
} // namespace zrm

ZRM_REGISTER_FORM("lpag_sns", zrm::LpagSnsForm)
