#pragma once
// `segur`: the total backup ("Cópia de Segurança Total") of the whole program
// folder, by scripts segur (removable medium) or segurc (folder); the program
// quits once the script has started.
#include "forms/setup/backup_common.h"

namespace zrm {

class Segur : public BackupForm {
    Q_OBJECT
public:
    Segur();
};

} // namespace zrm
