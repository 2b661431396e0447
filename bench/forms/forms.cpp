// zrm_bench_forms [program-folder]: the time each registered form takes to
// open on a large club's data folder made by zrm_bench_gen (500 members, 20
// years of dues and movements). Without an argument a temporary program folder
// is made. Prints one line a form; exits 1 when a form takes 100 ms or more.
#include "../common/benchfolder.h"
#include "platform/paths.h"
#include "platform/programfolder.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/mainwindow.h"
#include "ui/registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace zrm;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    QString home = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("zrm"));
    if (argc <= 1 && !makeBenchFolder(home, tmp.filePath(QStringLiteral("drives")), QStringLiteral(ZRM_BENCH_GEN)))
        return 2;
    qputenv("ZRM_HOME", QFile::encodeName(home));
    paths::setProgramFolder(home);

    ScriptedDialogs boxes;
    boxes.onUnanswered = [](const QString &) {};
    DialogsScope scope(&boxes);
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "the main window did not become active\n");

    int slow = 0;
    for (const QString &name : registry::names()) {
        if (name == QLatin1String("login"))
            continue;
        QList<double> runs;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            Form *f = window.openForm(name);
            QCoreApplication::processEvents();
            runs << t.nsecsElapsed() / 1e6;
            if (f)
                window.closeAllForms();
            QCoreApplication::processEvents();
        }
        std::sort(runs.begin(), runs.end());
        const double median = runs[1];
        if (median >= 100)
            ++slow;
        std::printf("%-14s %8.1f ms%s\n", qPrintable(name), median, median >= 100 ? "  SLOW" : "");
    }
    return slow ? 1 : 0;
}
