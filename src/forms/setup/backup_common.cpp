#include "forms/setup/backup_common.h"

#include "libs/shell.h"
#include "platform/launcher.h"
#include "platform/memfile.h"
#include "platform/paths.h"
#include "platform/scratch.h"
#include "platform/store.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zrm {
namespace backup {

namespace {

// A static inside the function is built on first use, so a hook can be set at any moment, even
// while other statics are still being initialised.
std::function<void(int)> &pauseHook()
{
    static std::function<void(int)> h;
    return h;
}

std::function<void()> &quitHook()
{
    static std::function<void()> h;
    return h;
}

// Swallows the user's input while the wait runs; a key press ends it.
class KeyEndsWait : public QObject {
public:
    // The loop is borrowed, not owned; pause() declares it before the filter, so it outlives the
    // filter.
    explicit KeyEndsWait(QEventLoop *loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            loop_->quit();
            // Returning true stops the event here, so the key that ends the wait does not also
            // press a button or type into a field.
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        // Close counts as input too: a click on a window's close button has no effect during the
        // wait.
        case QEvent::Close:
            return true;
        default:
            // Everything else passes, among it painting and timer events, so the screen is still
            // redrawn and the timeout can end the loop.
            return false;
        }
    }

private:
    QEventLoop *loop_;
};

// The hook has precedence, then the shell; the plain exit serves when there is no shell instance.
void quitProgram()
{
    if (quitHook())
        quitHook()();
    else if (Shell *shell = Shell::instance())
        shell->quit();
    else
        QCoreApplication::exit(0);
}

} // namespace

QString expMemFile() { return paths::map(QStringLiteral("data\\expmem.mem")); }
QString impMemFile() { return paths::map(QStringLiteral("data\\impmem.mem")); }

QString loadRemembered(const QString &memFile, const QString &name)
{
    // Without this, a value left by an earlier form would come back as the remembered folder when
    // the file is missing or does not contain the name.
    setPub(name, QString());
    if (paths::exists(memFile))
        memfile::load(memFile);
    return Store::instance().text(name);
}

bool remember(const QString &memFile, const QString &prefix, const QString &name, const QString &folder,
              QString *error)
{
    // The public is set first because save() writes the publics as they are at that moment. The
    // file is rewritten whole, so the other names with the prefix keep their values because
    // loadRemembered() has brought them in before.
    setPub(name, folder);
    return memfile::save(memFile, prefix, error);
}

// Blank text and a drive without mapping both end as an empty string, so the caller has one case
// to test.
QString localFolder(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {};
    const QString local = paths::map(t);
    return local.isEmpty() ? QString() : paths::resolve(local);
}

QString targetArgument(const QString &localFolder)
{
    // cleanPath() drops a trailing slash except for the root, hence the test before adding one:
    // "/home/x/" becomes "/home/x" and then "/home/x/" again, while "/" stays "/" and does not
    // turn into "//".
    QString dir = QDir::cleanPath(QFileInfo(localFolder).absoluteFilePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

bool insideData(const QString &localFolder)
{
    // The canonical form follows links and "..", so a link into the data folder is recognised. It
    // is empty for a path that does not exist, and the answer is then false; callers check first
    // that the folder is there.
    const QString dir = QFileInfo(localFolder).canonicalFilePath();
    const QString data = QFileInfo(paths::dataFolder()).canonicalFilePath();
    // The slash added to the prefix keeps neighbours apart: with data in "/srv/data",
    // "/srv/data/old" is inside but "/srv/data2" is not.
    return !dir.isEmpty() && !data.isEmpty() && (dir == data || dir.startsWith(data + QLatin1Char('/')));
}

QString insideDataMessage() { return QStringLiteral("A localização indicada não pode ser a pasta de dados."); }

QString floppyArgument()
{
    // An unset drive has to stop here, because targetArgument() gives any text a trailing slash
    // and the result would no longer be empty.
    const QString a = paths::driveFolder(QLatin1Char('A'));
    return a.isEmpty() ? QString() : targetArgument(paths::resolve(a));
}

void pause(int ms)
{
    // With a hook set there is no event loop, no filter and no change of cursor.
    if (pauseHook()) {
        pauseHook()(ms);
        return;
    }
    QEventLoop loop;
    KeyEndsWait filter(&loop);
    // Installed on the application, the filter sees the events of every window before their
    // receivers do, so it must go again as soon as the loop ends.
    qApp->installEventFilter(&filter);
    // The loop is the timer's receiver: when a key ends the wait early, the shot still pending is
    // dropped together with the loop.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Override cursors are stacked, so each one set needs exactly one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    loop.exec();
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&filter);
}

void finish(Form *from, const QString &script, const QString &target)
{
    // Guarded pointers, because the form or the main window may be gone by the time the queued
    // step has run its wait. The cast gives null for a form that does not stand in a MainWindow.
    QPointer<MainWindow> main = from ? qobject_cast<MainWindow *>(from->window()) : nullptr;
    QPointer<Form> form(from);
    // Not inside the form's own handler: the form is closed on the way.
    QTimer::singleShot(0, qApp, [main, form, script, target] {
        pause(5000);
        // Every form goes, and with it its connection: nothing of the program
        // holds the data folder when the script starts.
        QList<QPointer<QWidget>> windows;
        // The windows are noted before closing, while the list still has them. A window that
        // closing has already deleted turns its guarded pointer to null, and deleting null does
        // nothing.
        if (main) {
            for (QMdiSubWindow *s : main->mdi()->subWindowList())
                windows << QPointer<QWidget>(s);
            main->closeAllForms();
        } else if (form) {
            windows << QPointer<QWidget>(form.data());
            form->closeForm();
        }
        // Gone now, not at the next turn of the event loop.
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        QString error;
        // On failure the function returns before the quit, so the program stays open, though its
        // forms are closed by now.
        if (!launcher::startDetached(script, {target}, &error)) {
            dialogs().info(error.isEmpty() ? QStringLiteral("Não foi possível executar %1.").arg(script) : error);
            return;
        }
        quitProgram();
    });
}

bool scriptReady(const QString &script)
{
    // isFile() also turns away a folder that bears the script's name. The message shows the full
    // path, or the bare name when no path could be formed.
    const QString path = launcher::scriptPath(script);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return true;
    dialogs().info(QStringLiteral("O Ficheiro %1 não existe.").arg(QDir::toNativeSeparators(path.isEmpty() ? script : path)));
    return false;
}

bool runCopy(const QString &script, const QStringList &arguments, const QString &failure, int timeoutMs)
{
    if (!scriptReady(script))
        return false;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int code = launcher::run(script, arguments, &error, timeoutMs);
    QApplication::restoreOverrideCursor();
    if (code == 0)
        return true;
    dialogs().info((failure + QLatin1Char(' ') + error).trimmed());
    return false;
}

void setPauseHook(std::function<void(int)> hook) { pauseHook() = std::move(hook); }
void setQuitHook(std::function<void()> hook) { quitHook() = std::move(hook); }

} // namespace backup

CopyForm::CopyForm(const QString &name, const QString &caption, const QStringList &warnings,
                   const QString &actionName, const QString &actionCaption)
    : Form(name)
{
    setCaption(caption);
    setProgramIcon();
    auto *layout = new QVBoxLayout(this);
    int n = 0;
    for (const QString &w : warnings) {
        auto *l = new QLabel(w, this);
        l->setObjectName(QStringLiteral("aviso%1").arg(++n));
        if (n == 1) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        layout->addWidget(l);
    }
    layout->addSpacing(12);

    auto *grid = new QGridLayout;
    auto *lblDestino = new QLabel(QStringLiteral("Destino :"), this);
    lblDestino->setObjectName(QStringLiteral("lbl_destino"));
    destino = new OptionGroup(this);
    destino->setObjectName(QStringLiteral("destino"));
    disquete = destino->addOption(QStringLiteral("disquete"), QStringLiteral("Disquete"), 1);
    outra = destino->addOption(QStringLiteral("outra"), QStringLiteral("Outra Localização"), 2);
    if (auto *row = qobject_cast<QBoxLayout *>(destino->layout()))
        row->addStretch();
    // Reached with the mouse only.
    disquete->setFocusPolicy(Qt::ClickFocus);
    outra->setFocusPolicy(Qt::ClickFocus);
    grid->addWidget(lblDestino, 0, 0);
    grid->addWidget(destino, 0, 1);

    auto *lblLocal = new QLabel(QStringLiteral("Localização :"), this);
    lblLocal->setObjectName(QStringLiteral("lbl_localizacao"));
    xdestino = new MaskedEdit(QString(30, QLatin1Char('X')), QStringLiteral("!K"), this);
    xdestino->setObjectName(QStringLiteral("xdestino"));
    xdestino->setFocusPolicy(Qt::ClickFocus);
    xdestino->setMinimumWidth(xdestino->fontMetrics().horizontalAdvance(QString(31, QLatin1Char('M'))));
    grid->addWidget(lblLocal, 1, 0);
    grid->addWidget(xdestino, 1, 1);
    layout->addLayout(grid);
    layout->addSpacing(12);

    auto *buttons = new QHBoxLayout;
    action = new QPushButton(actionCaption, this);
    action->setObjectName(actionName);
    sair = new QPushButton(QStringLiteral("Sair"), this);
    sair->setObjectName(QStringLiteral("sair"));
    buttons->addStretch();
    buttons->addWidget(action);
    buttons->addWidget(sair);
    layout->addLayout(buttons);

    xdestino->setEnabled(false);
    disquete->setChecked(true);
    connect(destino, &OptionGroup::valueChanged, this, [this](const QVariant &v) { chosen(v.toInt() == 2); });
    onClick(sair, [this] { closeForm(); });
    action->setFocus();
}

// Whatever is not 2 counts as the floppy, also a group without a value, which converts to 0.
bool CopyForm::floppyChosen() const { return destino->value().toInt() != 2; }

QString CopyForm::typedFolder() const { return xdestino->value().trimmed(); }

void CopyForm::showFolder(const QString &folder) { xdestino->setValue(folder.left(30)); }

void CopyForm::checkEmptyFolderOnEntry()
{
    onEnter(action, [this] {
        if (outra->isChecked() && typedFolder().isEmpty())
            fail(QStringLiteral("Tem de indicar a localização."), xdestino);
    });
}

// With floppyDisables_ off, going back to the floppy leaves the field enabled. The typed text is
// kept in either case.
void CopyForm::chosen(bool other)
{
    if (other) {
        xdestino->setEnabled(true);
    } else if (floppyDisables_) {
        // Disabling a field that has the focus makes Qt move the focus elsewhere; quiet is in
        // scope around exactly that step.
        QuietFocus quiet(this);
        xdestino->setEnabled(false);
    }
}

} // namespace zrm

namespace zrm {

BackupForm::BackupForm(const Kind &kind)
    : CopyForm(kind.name, kind.caption, kind.warnings, QStringLiteral("seguranca"), QStringLiteral("Segurança")),
      kind_(kind)
{
    // Loading also makes the other values of the file public, which remember() needs when it
    // rewrites the file.
    showFolder(backup::loadRemembered(backup::expMemFile(), kind_.remembered));
    if (kind_.emptyFolderCheck)
        checkEmptyFolderOnEntry();
    onClick(action, [this] { backup(); });
}

void BackupForm::backup()
{
    // Kinds without the entry check rely on the folder test further down, which refuses an empty
    // field as well.
    if (kind_.emptyFolderCheck && !checks(action))
        return;
    const bool floppy = floppyChosen();
    const QString folder = typedFolder();
    QString local;
    if (floppy) {
        if (!paths::driveReady(QLatin1Char('A'))) {
            fail(QStringLiteral("Introduza a disquete na drive A: ou então está estragada."), disquete);
            return;
        }
    } else {
        setPub(QStringLiteral("__local_pasta"), folder);
        local = backup::localFolder(folder);
        // An unmapped drive gives an empty local path, and isDir() refuses a plain file. This has
        // to come before insideData(), which cannot judge a folder that does not exist.
        if (folder.isEmpty() || local.isEmpty() || !QFileInfo(local).isDir()) {
            fail(QStringLiteral("A localização indicada não existe."), xdestino);
            return;
        }
        if (backup::insideData(local)) {
            fail(backup::insideDataMessage(), xdestino);
            return;
        }
    }

    // The scratch tables go into the copy as their templates; the other open
    // forms read the new files.
    QString error;
    if (!scratch::repoe_bks(paths::dataFolder(), &error)) {
        dialogs().info(QStringLiteral("Não foi possível repor os ficheiros temporários. %1").arg(error).trimmed());
        return;
    }

    QString target;
    if (floppy) {
        target = backup::floppyArgument();
    } else {
        target = backup::targetArgument(local);
        // A folder that cannot be remembered is reported but does not stop the backup.
        if (!backup::remember(backup::expMemFile(), QStringLiteral("__exp"), kind_.remembered, folder, &error))
            dialogs().info(QStringLiteral("Não foi possível guardar a localização em data\\expmem.mem. %1").arg(error).trimmed());
    }

    // Asked after the scratch tables are reset and the folder is saved, so answering no leaves
    // both of these done.
    if (!dialogs().question(QStringLiteral("Confirma cópias de segurança ?"), QStringLiteral("Cópias de Segurança")))
        return;
    const QString script = floppy ? kind_.floppyScript : kind_.folderScript;
    // Tested while the forms are still open: finish() closes them before it tries to start the
    // script.
    if (!backup::scriptReady(script))
        return;
    backup::finish(this, script, target);
}

} // namespace zrm
