/*
 * Registers under "quotass" the yearly dues form, which YearlyDuesForm runs on the insurance()
 * settings.
 */
#include "forms/accounts/quotass.h"

#include "ui/registry.h"

namespace zrm {
namespace {
class QuotassForm : public YearlyDuesForm {
public:
    QuotassForm() : YearlyDuesForm(insurance()) {}
};
} // namespace
} // namespace zrm

ZRM_REGISTER_FORM("quotass", zrm::QuotassForm)
