/*
 * Hands BackupForm the texts, the remembered-folder name and the two script names of the total
 * backup, with the check for an empty folder turned on.
 */
#include "forms/setup/segur.h"

#include "ui/registry.h"

namespace zrm {

Segur::Segur()
    : BackupForm({QStringLiteral("segur"), QStringLiteral("Cópia de Segurança Total"),
                  {QStringLiteral("ATENÇÃO : Vai executar cópias de segurança."),
                   QStringLiteral("No fim do processo a aplicação é encerrada.")},
                  QStringLiteral("__expseg"), QStringLiteral("segur"), QStringLiteral("segurc"),
                  /*emptyFolderCheck=*/true})
{
}

} // namespace zrm

ZRM_REGISTER_FORM("segur", zrm::Segur)
