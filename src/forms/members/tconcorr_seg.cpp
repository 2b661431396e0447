/*
 * Fills a Variant with the older form's name, icon and captions, switches off photos and
 * unknown-code reports, and passes it to the protected TconcorrForm constructor before registering
 * the class.
 */
#include "forms/members/tconcorr_seg.h"

#include "ui/registry.h"

namespace zrm {

namespace {
TconcorrForm::Variant older()
{
    TconcorrForm::Variant v;
    v.name = QStringLiteral("tconcorr_seg");
    v.icon = QStringLiteral("emply.ico");
    v.clubCaption = QStringLiteral("Assoc./Colec. :");
    v.quotaCaption = QStringLiteral("Quota :");
    v.obsCaption = QStringLiteral("Obs. :");
    v.photos = false;
    v.reportsUnknownCodes = false;
    return v;
}
} // namespace

TconcorrSegForm::TconcorrSegForm() : TconcorrForm(older()) {}

} // namespace zrm

ZRM_REGISTER_FORM("tconcorr_seg", zrm::TconcorrSegForm)
