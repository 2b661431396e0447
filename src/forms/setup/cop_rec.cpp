#include "forms/setup/cop_rec.h"

#include "forms/setup/backup_common.h"
#include "platform/paths.h"
#include "ui/dialogs.h"
#include "ui/registry.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zrm {

namespace {
const QString noCensus = QStringLiteral(
    "Ainda não existem ficheiros gerados pelo TAVREL em 'C:\\VKT'. Tem de executar a opção "
    "'EXPORTAR DADOS DO RECENCEAMENTO' em 'DIVERSOS' no programa TAVREL.");
const QString noDisk = QStringLiteral("Introduza a disquete na drive A: ou então está estragada.");
// The copy of two small files; a medium that hangs longer is a failure.
constexpr int copyTimeoutMs = 120000;
} // namespace

CopRec::CopRec() : Form(QStringLiteral("cop_rec"))
{
    setCaption(QStringLiteral("Cópia de ficheiros de TAVREL"));
    setProgramIcon();
    auto *layout = new QVBoxLayout(this);
    const QStringList lines{QStringLiteral("Vai copiar ficheiros do TAVREL para disquete"),
                            QStringLiteral("para serem enviados para a Associação."), QString(),
                            QStringLiteral("Este procedimento deve ser executado depois de efectuado"),
                            QStringLiteral("o recenseamento no TAVREL.")};
    int n = 0;
    for (const QString &line : lines) {
        auto *l = new QLabel(line, this);
        l->setObjectName(QStringLiteral("aviso%1").arg(++n));
        layout->addWidget(l);
    }
    auto *buttons = new QHBoxLayout;
    confirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    confirmar->setObjectName(QStringLiteral("confirmar"));
    sair = new QPushButton(QStringLiteral("Sair"), this);
    sair->setObjectName(QStringLiteral("sair"));
    sair->setFocusPolicy(Qt::ClickFocus);
    buttons->addStretch();
    buttons->addWidget(confirmar);
    buttons->addWidget(sair);
    layout->addLayout(buttons);

    // Each time "Confirmar" receives the focus, the first time as the form opens.
    onEnter(confirmar, [this] {
        if (!censusReady())
            later([this] { checkCensus(); });
    });
    onClick(confirmar, [this] { copy(); });
    onClick(sair, [this] { closeForm(); });
    confirmar->setFocus();
}

QString CopRec::censusFolder() { return paths::map(QStringLiteral("C:\\VKT")); }

bool CopRec::censusReady()
{
    const QString file = paths::map(QStringLiteral("c:\\vkt\\lonvade"));
    // An empty mapping counts as "not ready" before it is resolved, and a folder with the export's
    // name does not pass as the file.
    return !file.isEmpty() && QFileInfo(paths::resolve(file)).isFile();
}

bool CopRec::checkCensus()
{
    if (censusReady())
        return true;
    dialogs().info(noCensus);
    closeForm();
    return false;
}

void CopRec::copy()
{
    if (!checkCensus())
        return;
    if (!paths::driveReady(QLatin1Char('A'))) {
        dialogs().info(noDisk);
        // Back on "Confirmar": its check runs again.
        focusNow(confirmar);
        checkCensus();
        return;
    }
    // The copy is waited for, so that its failure is told and not "done".
    if (!backup::runCopy(QStringLiteral("cop_rec"),
                         {backup::targetArgument(paths::resolve(censusFolder())), backup::floppyArgument()},
                         QStringLiteral("Os ficheiros do TAVREL não foram copiados para a disquete."), copyTimeoutMs)) {
        focusNow(confirmar);
        return;
    }
    dialogs().done();
    closeForm();
}

} // namespace zrm

ZRM_REGISTER_FORM("cop_rec", zrm::CopRec)
