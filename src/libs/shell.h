#pragma once
// The application shell: the main window with its menu, toolbar, logo and
// title, the start of the program in its order, and the start-up work after
// the login. main() and the tests go through the same steps.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zrm {

class Botoes;
class InstanceBell;
class InstanceLock;
class Login;
class LogoArea;
class MainWindow;
namespace startup { struct Result; }
namespace tlw_app { class Application; }

class Shell : public QObject {
    Q_OBJECT
public:
    struct StartOptions {
        int splashMs = 3000;   // how long the splash stays up at least
        bool showSplash = true;
        bool maximise = true;
        // Forms opened by name after the login and the start-up work, in order.
        QStringList forms;
    };

    // Owns a new main window.
    Shell();
    // Works on a main window made elsewhere (tests' form driver); not owned.
    explicit Shell(MainWindow *window);
    ~Shell() override;

    static Shell *instance();

    MainWindow *window() const { return window_; }
    tlw_app::Application *app() const { return app_.get(); }
    Login *login() const;
    Botoes *toolbar() const;   // tbrDesktop, after the start-up work
    // oLogo: the MDI area of the main window, its background the logo tlw.bmp.
    LogoArea *logo() const;

    // The whole start up to the event loop: single-instance check, title and
    // maximised window, splash, application object, login, logo, menu.
    // False when the program must end now (already running, or it cannot run);
    // the reason has been shown.
    bool start(const StartOptions &options);
    // Messages of the start.
    static QString alreadyRunning() { return QStringLiteral("Application already running."); }
    static QString cannotRun() { return QStringLiteral("Application cannot run."); }

    // The steps, for start() and the tests.
    Login *showLogin();
    void placeLogo();
    void installMenu();       // tlw_main on the menu bar
    Botoes *createToolbar();  // tbrDesktop, docked at the top and shown

    // The start-up work, run by the login's "Ok" once its checks have passed;
    // ends by releasing the login form.
    void runStartup(Login *login);
    // The result of the last start-up work (for tests).
    const startup::Result &lastStartup() const;

    // Opens a form by name, a new copy each time (menu entries, toolbar buttons).
    void openForm(const QString &name);
    // The forms named on the command line, after the start-up work: each as the
    // menu opens it; an unknown name gets its message and the rest still open.
    void openNamedForms(const QStringList &names);
    static QString noSuchForm(const QString &name)
    {
        return QStringLiteral("Não existe o formulário %1.").arg(name);
    }
    void about();
    // The exit procedure: closes every form and table at once, without asking,
    // and ends the event loop.
    void quit();
    // Tests: what quit() does instead of ending the event loop.
    void setQuitHandler(std::function<void()> h) { quitHandler_ = std::move(h); }

signals:
    void startupDone();
    void quitting();

private:
    void attach();

    std::unique_ptr<MainWindow> owned_;
    MainWindow *window_ = nullptr;
    std::unique_ptr<tlw_app::Application> app_;
    std::unique_ptr<InstanceLock> lock_;
    std::unique_ptr<InstanceBell> bell_;
    std::unique_ptr<startup::Result> last_;
    QPointer<Login> login_;
    QPointer<Botoes> toolbar_;
    std::function<void()> quitHandler_;
    QStringList pendingForms_;
};

} // namespace zrm
