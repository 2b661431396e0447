#pragma once
// `repor`: the restore ("Reposição de Cópias") of the archive ZRMSEG.ARJ from
// the removable medium or a folder, by script repor; the program quits once the
// script has started.
#include "forms/setup/backup_common.h"

namespace zrm {

class Repor : public CopyForm {
    Q_OBJECT
public:
    Repor();

protected:
    void opened() override;

private:
    void restore();
};

} // namespace zrm
