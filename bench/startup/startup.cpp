// zrm_bench_startup [program-folder]: the time from the login's "Ok" to the
// ready main window (menu live, toolbar docked, title with the club, login
// gone) on a large club's data folder made by zrm_bench_gen. Without an
// argument a temporary program folder is made. Exits 1 when the median run
// takes half a second or more.
#include "libs/botoes.h"
#include "libs/login.h"
#include "libs/shell.h"
#include "../common/benchfolder.h"
#include "platform/paths.h"
#include "platform/programfolder.h"
#include "ui/dialogs.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace zrm;

namespace {

QTextStream out(stdout);

// One start: the login filled in, then "Ok" clicked; returns the milliseconds
// until the main window is ready.
double oneStart(bool *ok)
{
    ScriptedDialogs boxes;
    DialogsScope scope(&boxes);
    MainWindow window;
    Shell shell(&window);
    shell.setQuitHandler([] {});
    window.resize(1200, 800);
    window.show();
    Login *login = shell.showLogin();
    shell.placeLogo();
    shell.installMenu();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "the main window did not become active\n");
    auto *name = login->findChild<QLineEdit *>(QStringLiteral("xutilizador"));
    auto *pass = login->findChild<QLineEdit *>(QStringLiteral("xsenha"));
    auto *okButton = login->findChild<QPushButton *>(QStringLiteral("ok"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("ZRM"));
    pass->setFocus();
    QTest::keyClicks(pass, QStringLiteral("SOL"));
    QCoreApplication::processEvents();

    QElapsedTimer t;
    t.start();
    QTest::mouseClick(okButton, Qt::LeftButton); // the press runs the checks, the release the work
    while (!(shell.toolbar() && window.menuBar()->isEnabled() && window.forms().isEmpty()) && t.elapsed() < 10000)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    *ok = shell.toolbar() && window.windowTitle().startsWith(QStringLiteral("Sistema Solmarim")) && boxes.boxes().isEmpty();
    if (!boxes.boxes().isEmpty())
        std::fprintf(stderr, "message: %s\n", qPrintable(boxes.texts().join(QLatin1Char('\n'))));
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    QString home;
    if (argc > 1) {
        home = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    } else {
        home = tmp.path() + QStringLiteral("/zrm");
        QElapsedTimer g;
        g.start();
        if (!makeBenchFolder(home, tmp.path(), QStringLiteral(ZRM_BENCH_GEN)))
            return 2;
        out << "large data folder made in " << g.elapsed() << " ms\n";
    }
    qputenv("ZRM_HOME", home.toLocal8Bit());
    paths::setProgramFolder(home);

    QList<double> runs;
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        const double ms = oneStart(&ok);
        if (!ok) {
            std::fprintf(stderr, "start %d did not reach the ready window\n", i + 1);
            return 2;
        }
        runs << ms;
        out << "start " << (i + 1) << ": " << QString::number(ms, 'f', 1) << " ms from \"Ok\" to the ready window\n";
        out.flush();
    }
    std::sort(runs.begin(), runs.end());
    const double median = runs.at(runs.size() / 2);
    out << "median " << QString::number(median, 'f', 1) << " ms (limit 500 ms)\n";
    return median < 500.0 ? 0 : 1;
}
