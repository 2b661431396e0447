/*
 * Finds the backup archive and hands the restore to the external script `repor`. The constructor
 * puts the remembered folder in its field and ties the action button to restore(). That method
 * turns the chosen drive or folder into two paths, one shown in messages and one looked up on
 * disk, and starts the script only once the archive is found and the user has confirmed.
 */
#include "forms/setup/repor.h"

#include "platform/paths.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/registry.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

namespace zrm {

namespace {
const QString archiveName = QStringLiteral("ZRMSEG.ARJ");
}

Repor::Repor()
    : CopyForm(QStringLiteral("repor"), QStringLiteral("Reposição de Cópias"),
               {QStringLiteral("ATENÇÃO : Vai repor cópias de segurança."),
                QStringLiteral("Esta reposição vai sobrepor toda a informação da aplicação."),
                QStringLiteral("No fim do processo a aplicação é encerrada.")},
               QStringLiteral("reposicao"), QStringLiteral("Reposição"))
{
    // Once enabled, "Localização :" stays so.
    setFloppyDisables(false);
    // The name read here is one of the two that restore() passes to backup::remember; keep them in
    // step.
    showFolder(backup::loadRemembered(backup::impMemFile(), QStringLiteral("__imprep")));
    checkEmptyFolderOnEntry();
    onClick(action, [this] { restore(); });
}

void Repor::opened()
{
    // The one form that keeps its minimise and maximise buttons.
    later([this] {
        if (QMdiSubWindow *s = subWindow()) {
            s->setWindowFlags(s->windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
            // Qt hides a widget whose window flags change, so it must be shown again.
            s->show();
        }
    });
}

void Repor::restore()
{
    if (!checks(action))
        return;
    if (!dialogs().question(QStringLiteral("Confirma reposição de cópias de segurança ?"),
                            QStringLiteral("Reposição de Cópias")))
        return;

    const bool floppy = floppyChosen();
    const QString folder = typedFolder();
    QString shown, local;
    if (floppy) {
        shown = QStringLiteral("A:\\") + archiveName;
        local = paths::driveFolder(QLatin1Char('A'));
    } else {
        // The archive named the way the folder was typed.
        const QChar sep = folder.contains(QLatin1Char('/')) && !folder.contains(QLatin1Char('\\'))
            ? QLatin1Char('/') : QLatin1Char('\\');
        // "C:/copias" gives "C:/copias/ZRMSEG.ARJ"; "C:\copias\" already ends in its separator and
        // gets no second one.
        shown = folder + (folder.endsWith(sep) ? QString() : QString(sep)) + archiveName;
        local = backup::localFolder(folder);
    }
    // An empty local folder stays empty; joined, it would become "/ZRMSEG.ARJ" and be looked up at
    // the root.
    const QString archive = local.isEmpty() ? QString() : paths::resolve(local + QLatin1Char('/') + archiveName);
    if (archive.isEmpty() || !QFileInfo(archive).isFile()) {
        fail(QStringLiteral("O Ficheiro %1 não existe.").arg(shown), floppy ? static_cast<QWidget *>(disquete) : xdestino);
        return;
    }
    if (backup::insideData(local)) {
        fail(backup::insideDataMessage(), floppy ? static_cast<QWidget *>(disquete) : xdestino);
        return;
    }

    // Reached only after the archive is accepted, so a refused folder is not remembered. Failing
    // to remember it only informs: the restore goes on.
    if (!floppy) {
        QString error;
        if (!backup::remember(backup::impMemFile(), QStringLiteral("__imp"), QStringLiteral("__imprep"), folder, &error))
            dialogs().info(QStringLiteral("Não foi possível guardar a localização em data\\impmem.mem. %1").arg(error).trimmed());
    }
    if (!backup::scriptReady(QStringLiteral("repor")))
        return;
    backup::finish(this, QStringLiteral("repor"), backup::targetArgument(paths::resolve(local)));
}

} // namespace zrm

ZRM_REGISTER_FORM("repor", zrm::Repor)
