#include "forms/setup/segurd.h"

#include "ui/registry.h"

namespace zrm {

// No check on entering "Segurança": an empty folder is a folder that does not exist.
Segurd::Segurd()
    : BackupForm({QStringLiteral("segurd"), QStringLiteral("Cópia de Segurança de Dados"),
                  {QStringLiteral("ATENÇÃO : Vai executar cópias de segurança de dados."),
                   QStringLiteral("No fim do processo a aplicação é encerrada.")},
                  QStringLiteral("__expsegd"), QStringLiteral("segurd"), QStringLiteral("segurdc"),
                  /*emptyFolderCheck=*/false})
{
}

} // namespace zrm

ZRM_REGISTER_FORM("segurd", zrm::Segurd)
