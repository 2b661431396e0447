#pragma once
// tconcorr_seg — the older member form, kept beside tconcorr: the same window,
// fields, cycle, save checks, deletion and pickers, without the photo, with
// silent club and category fields (the save's checks still refuse a code that
// does not exist) and a few captions of its own.
#include "forms/members/tconcorr.h"

namespace zrm {

class TconcorrSegForm : public TconcorrForm {
    Q_OBJECT
public:
    TconcorrSegForm();
};

} // namespace zrm
