/*
 * Holds the program's fixed texts and flags, draws and times the splash, and opens the about box.
 * settings() supplies the caption, version and trademark that splashPicture() paints and
 * doAboutBox() puts on labels. A splash goes through start(), which starts the clock, then
 * waitRest(), which runs a local event loop for the time left; eventFilter() and mousePressEvent()
 * cut that loop short through interrupted_ and loop_.
 */
#include "libs/tlw_app.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace zrm::tlw_app {

const Settings &settings()
{
    static const Settings s = [] {
        Settings x;
        x.caption = QStringLiteral("Sistema ZRM - Solmarim");
        x.version = QStringLiteral("Versão ") + programVersion();
        x.trademark = QStringLiteral("ZRM é uma marca de Solmarim");
        x.startMenu = QStringLiteral("tlw_main");
        x.navMenu = QStringLiteral("tlw_go");
        x.aboutBox = true;
        x.aboutBoxClass = QStringLiteral("app_aboutbox");
        return x;
    }();
    return s;
}

QString programVersion()
{
#ifdef ZRM_VERSION
    return QStringLiteral(ZRM_VERSION);
#else
    return QStringLiteral("13.01");
#endif
}

QString startTitle() { return QStringLiteral("Sistema ZRM (Versão ") + programVersion() + u')'; }

namespace {
QPixmap splashPicture()
{
    QPixmap pm(420, 180);
    pm.fill(QColor(0xf4, 0xf1, 0xe8));
    QPainter p(&pm);
    p.setPen(QColor(0x30, 0x30, 0x60));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    QFont f = p.font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 30, pm.width(), 40), Qt::AlignCenter, settings().caption);
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 80, pm.width(), 30), Qt::AlignCenter, settings().version);
    f.setPointSize(9);
    p.setFont(f);
    p.drawText(QRect(0, 130, pm.width(), 30), Qt::AlignCenter, settings().trademark);
    return pm;
}
} // namespace

Splash::Splash() : QSplashScreen(splashPicture())
{
    setObjectName(QStringLiteral("app_splash"));
    setWindowTitle(settings().caption);
}

void Splash::start()
{
    shown_.start();
    show();
    raise();
    QCoreApplication::processEvents();
}

void Splash::waitRest(int totalMs)
{
    if (!shown_.isValid())
        return;
    // With 3000 ms asked for and 1200 already gone, 1800 remain; start-up work that took longer
    // than the total leaves no wait.
    const qint64 rest = totalMs - shown_.elapsed();
    if (rest <= 0 || interrupted_)
        return;
    QEventLoop loop;
    loop_ = &loop;
    // Installed on qApp, the filter sees events for the other windows too, so a key pressed in any
    // of them ends the wait.
    qApp->installEventFilter(this);
    QTimer::singleShot(int(rest), &loop, &QEventLoop::quit);
    loop.exec();
    qApp->removeEventFilter(this);
    // loop is a local of this call, so the pointer is cleared before it goes; a later click would
    // otherwise call quit() on a destroyed loop.
    loop_ = nullptr;
}

bool Splash::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        interrupted_ = true;
        if (loop_)
            loop_->quit();
        return true; // the key or click only ends the wait
    default:
        break;
    }
    return QSplashScreen::eventFilter(watched, event);
}

// The base class is not called because it would hide the splash on a click. A click before
// waitRest() is kept in interrupted_, and the wait is then skipped.
void Splash::mousePressEvent(QMouseEvent *)
{
    interrupted_ = true;
    if (loop_)
        loop_->quit();
}

static Application *s_app = nullptr;

Application::Application()
{
    setObjectName(QStringLiteral("app_application"));
    s_app = this;
}

Application::~Application()
{
    // If a newer object has taken over s_app, destroying the older one must leave it in place.
    if (s_app == this)
        s_app = nullptr;
}

Application *Application::instance() { return s_app; }

void Application::doAboutBox(QWidget *parent)
{
    if (!settings().aboutBox)
        return;
    auto *box = new QDialog(parent);
    box->setObjectName(settings().aboutBoxClass);
    // The box frees itself when closed, since show() returns at once and nobody here keeps the
    // pointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(settings().caption);
    box->setModal(true);
    auto *lay = new QVBoxLayout(box);
    for (const QString &line : {settings().caption, settings().version, settings().trademark}) {
        auto *l = new QLabel(line, box);
        l->setAlignment(Qt::AlignCenter);
        lay->addWidget(l);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    lay->addWidget(buttons);
    box->show();
    box->raise();
    box->activateWindow();
}

} // namespace zrm::tlw_app
