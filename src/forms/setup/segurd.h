#pragma once
// `segurd`: the data backup ("Cópia de Segurança de Dados") of the data folder,
// by scripts segurd (removable medium) or segurdc (folder); the program quits
// once the script has started.
#include "forms/setup/backup_common.h"

namespace zrm {

class Segurd : public BackupForm {
    Q_OBJECT
public:
    Segurd();
};

} // namespace zrm
