#pragma once
// The application object and its settings: caption, version, trademark line,
// the start-up menu, the splash and the about box.
#include <QElapsedTimer>
#include <QObject>
#include <QSplashScreen>
#include <QString>

class QWidget;
class QEventLoop;

namespace zrm::tlw_app {

// Settings of the application object (app_application).
struct Settings {
    QString caption;        // "Sistema ZRM - Solmarim"
    QString version;        // "Versão 13.01"
    QString trademark;      // the maker's trademark line
    QString company;        // none
    QString startMenu;      // "tlw_main"
    QString navMenu;        // "tlw_go"
    bool aboutBox = true;
    QString aboutBoxClass;  // "app_aboutbox"
    bool startupForm = false;  // would be app_favoritepicker
    bool favourites = false;
    bool userPreferences = false;
    bool startupToolbar = false; // would be app_standardtoolbar
};
const Settings &settings();

// The program's version ("13.01") and the main window's first title
// ("Sistema ZRM (Versão 13.01)").
QString programVersion();
QString startTitle();

// The framework's standard toolbar: never shown (the start-up toolbar is off),
// but its New and Open buttons name these pictures of the bitmaps folder.
inline constexpr const char *standardToolbarNewPicture = "pombo.ico";
inline constexpr const char *standardToolbarOpenPicture = "colec.ico";

// The splash (app_splash): caption, version and trademark line, no image.
class Splash : public QSplashScreen {
    Q_OBJECT
public:
    Splash();
    // Shows the splash and notes the time.
    void start();
    // Waits until `totalMs` have passed since start(); a key press or a mouse
    // click anywhere ends the wait at once. Measured on a monotonic clock, so a
    // start just before midnight waits no longer than on any other moment.
    void waitRest(int totalMs = 3000);
    qint64 elapsedMs() const { return shown_.isValid() ? shown_.elapsed() : 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QElapsedTimer shown_;
    bool interrupted_ = false;
    QEventLoop *loop_ = nullptr;
};

// The application object goApp (app_application). One per process.
class Application : public QObject {
    Q_OBJECT
public:
    Application();
    ~Application() override;
    static Application *instance(); // goApp, or nullptr before it exists

    const Settings &settings() const { return tlw_app::settings(); }
    QString caption() const { return settings().caption; }
    QString referenceName() const { return refName_; }     // "goApp"
    QString mediatorName() const { return mediatorName_; } // "app_mediator"
    void setReferenceName(const QString &n) { refName_ = n; }
    void setMediatorName(const QString &n) { mediatorName_ = n; }

    // The framework's about box: modal, with the caption, version and trademark.
    // It does not block the caller; it closes with its OK button.
    void doAboutBox(QWidget *parent = nullptr);

private:
    QString refName_;
    QString mediatorName_;
};

} // namespace zrm::tlw_app
