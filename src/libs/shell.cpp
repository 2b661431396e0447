#include "libs/shell.h"

#include "libs/backup_outcome.h"
#include "libs/botoes.h"
#include "libs/login.h"
#include "libs/startup.h"
#include "libs/tlw_app.h"
#include "menus/tlw_main.h"
#include "platform/instancelock.h"
#include "platform/paths.h"
#include "platform/programfolder.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/mainwindow.h"
#include "ui/registry.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <utility>

namespace zrm {

namespace {
Shell *s_shell = nullptr;
// What the shell opens, for a look from outside (QT_LOGGING_RULES="zrm.forms=true").
Q_LOGGING_CATEGORY(lcForms, "zrm.forms", QtWarningMsg)
} // namespace

Shell::Shell() : owned_(std::make_unique<MainWindow>()), window_(owned_.get()), last_(std::make_unique<startup::Result>())
{
    attach();
}

Shell::Shell(MainWindow *window) : window_(window), last_(std::make_unique<startup::Result>())
{
    attach();
}

void Shell::attach()
{
    s_shell = this;
    window_->setObjectName(QStringLiteral("_screen"));
}

Shell::~Shell()
{
    if (s_shell == this)
        s_shell = nullptr;
}

Shell *Shell::instance() { return s_shell; }
Login *Shell::login() const { return login_; }
Botoes *Shell::toolbar() const { return toolbar_; }
LogoArea *Shell::logo() const { return window_->mdi(); }

const startup::Result &Shell::lastStartup() const { return *last_; }

bool Shell::start(const StartOptions &o)
{
    const QString caption = tlw_app::settings().caption;
    QString error;
    if (!programfolder::ensure(&error)) {
        dialogs().message(cannotRun() + QStringLiteral("\n\n") + error, caption, BoxIcon::Critical);
        return false;
    }
    backup_outcome::tidy(paths::programFolder());
    // One program per program folder: a second start shows the message and
    // leaves the running one, its window, menu and forms as they are.
    lock_ = std::make_unique<InstanceLock>(paths::dataFolder());
    switch (lock_->tryLock()) {
    case InstanceLock::Result::Acquired:
        // A refused second start rings here: the running program comes to the front.
        bell_ = std::make_unique<InstanceBell>(paths::dataFolder());
        connect(bell_.get(), &InstanceBell::rung, this, [this] {
            if (window_->isMinimized())
                window_->showMaximized();
            window_->raise();
            window_->activateWindow();
        });
        bell_->listen();
        break;
    case InstanceLock::Result::Running:
        lock_.reset();
        InstanceBell::ring(paths::dataFolder());
        dialogs().message(alreadyRunning(), caption, BoxIcon::Exclamation);
        return false;
    case InstanceLock::Result::Failed:
        error = lock_->errorString();
        lock_.reset();
        dialogs().message(cannotRun() + QStringLiteral("\n\n") + error, caption, BoxIcon::Critical);
        return false;
    }

    // The first title, maximised.
    window_->setWindowTitle(tlw_app::startTitle());
    if (o.maximise) {
        // Without a window manager (a bare X server) "maximised" means nothing:
        // the window then takes the screen's free area itself.
        if (QScreen *screen = window_->screen())
            window_->setGeometry(screen->availableGeometry());
        window_->showMaximized();
    }
    else
        window_->show();

    // The splash.
    std::unique_ptr<tlw_app::Splash> splash;
    if (o.showSplash) {
        splash = std::make_unique<tlw_app::Splash>();
        splash->start();
    }
    // The application object.
    app_ = std::make_unique<tlw_app::Application>();
    app_->setReferenceName(QStringLiteral("goApp"));
    app_->setMediatorName(QStringLiteral("app_mediator"));
    // The splash stays until its time has passed (the time taken so far counts).
    if (splash) {
        splash->waitRest(o.splashMs);
        splash->close();
        splash.reset();
    }
    // The login, the logo, the menu; the event loop is the caller's.
    if (!showLogin()) {
        // Without its login the program would be open to anyone: it does not run.
        dialogs().message(cannotRun(), caption, BoxIcon::Critical);
        app_.reset();
        return false;
    }
    placeLogo();
    installMenu();
    pendingForms_ = o.forms;
    qCInfo(lcForms, "opened login: %s", qUtf8Printable(Login::formCaption()));
    return true;
}

Login *Shell::showLogin()
{
    if (login_)
        return login_;
    login_ = qobject_cast<Login *>(window_->openForm(QStringLiteral("login")));
    if (login_) {
        window_->activateWindow();
        if (QMdiSubWindow *s = login_->subWindow())
            window_->mdi()->setActiveSubWindow(s);
    }
    return login_;
}

void Shell::placeLogo()
{
    // The logo container of the main window is its MDI area, which paints
    // tlw.bmp of the program folder on its background.
    window_->loadLogo();
    window_->mdi()->show();
}

void Shell::installMenu()
{
    QMenuBar *bar = window_->menuBar();
    tlw_main::Handlers h;
    h.open = [this](const QString &form) { openForm(form); };
    h.about = [this] { about(); };
    h.quit = [this] { quit(); };
    h.available = [](const QString &form) { return registry::has(form); };
    tlw_main::install(bar, h);
    // The login keeps the whole bar disabled until the start-up work.
    if (login_ && !login_->accepted())
        bar->setEnabled(false);
}

Botoes *Shell::createToolbar()
{
    if (toolbar_)
        return toolbar_;
    toolbar_ = new Botoes([this](const QString &form) { openForm(form); },
                          [](const QString &form) { return registry::has(form); }, window_);
    toolbar_->setObjectName(QStringLiteral("tbrDesktop"));
    window_->addTopToolBar(toolbar_);
    toolbar_->show();
    return toolbar_;
}

void Shell::runStartup(Login *login)
{
    // The menu bar is live again; the toolbar.
    window_->menuBar()->setEnabled(true);
    createToolbar();
    // The data work.
    // A load of the racing product's tables that lasts shows how far it is.
    std::unique_ptr<QProgressDialog> meter;
    *last_ = startup::prepare(paths::programFolder(), [&](qint64 done, qint64 total, const QString &file) {
        if (!meter) {
            meter = std::make_unique<QProgressDialog>(window_);
            meter->setWindowTitle(QStringLiteral("Sistema NXR"));
            meter->setCancelButton(nullptr);
            meter->setWindowModality(Qt::WindowModal);
            meter->setMinimumDuration(500);
            meter->setRange(0, 1000);
        }
        meter->setLabelText(QStringLiteral("A carregar as tabelas do Sistema NXR (%1)…").arg(file));
        meter->setValue(total > 0 ? int(done * 1000 / total) : 0);
    });
    meter.reset();
    window_->setWindowTitle(last_->title);
    // The login form is released.
    if (login)
        login->closeForm();
    // Problems the work met, after the login has gone.
    const QStringList problems = last_->problems;
    const QStringList forms = std::exchange(pendingForms_, {});
    QTimer::singleShot(0, this, [this, problems, forms] {
        for (const QString &p : problems)
            dialogs().info(p);
        openNamedForms(forms);
    });
    backup_outcome::show(paths::programFolder());
    emit startupDone();
}

void Shell::openForm(const QString &name)
{
    if (registry::has(name))
        window_->openForm(name);
}

void Shell::openNamedForms(const QStringList &names)
{
    for (const QString &name : names) {
        // The login belongs to the start: it is no form to open again.
        if (registry::has(name) && name.compare(QLatin1String("login"), Qt::CaseInsensitive) != 0) {
            if (Form *f = window_->openForm(name))
                qCInfo(lcForms, "opened %s: %s", qUtf8Printable(name), qUtf8Printable(f->windowTitle()));
        } else {
            qCInfo(lcForms, "message: %s", qUtf8Printable(noSuchForm(name)));
            dialogs().info(noSuchForm(name));
        }
    }
}

void Shell::about()
{
    if (!app_)
        app_ = std::make_unique<tlw_app::Application>();
    app_->doAboutBox(window_);
}

void Shell::quit()
{
    window_->closeAllForms();
    emit quitting();
    if (quitHandler_)
        quitHandler_();
    else
        QCoreApplication::exit(0);
}

} // namespace zrm
