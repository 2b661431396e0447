// zrm_bench_forms [program-folder]: the time each registered form takes to
// open on a large club's data folder made by zrm_bench_gen (500 members, 20
// years of dues and movements). Without an argument a temporary program folder
// is made. Prints one line a form; exits 1 when a form takes 100 ms or more.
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

namespace {

bool makeFolder(const QString &home, const QString &drives)
{
    programfolder::Options o;
    o.drives.insert(QLatin1Char('C'), drives + QStringLiteral("/c"));
    o.drives.insert(QLatin1Char('A'), drives + QStringLiteral("/a"));
    QDir().mkpath(drives + QStringLiteral("/c"));
    QDir().mkpath(drives + QStringLiteral("/a"));
    QString err;
    if (!programfolder::create(home, o, &err)) {
        std::fprintf(stderr, "program folder: %s\n", qPrintable(err));
        return false;
    }
    QDir(home + QStringLiteral("/data")).removeRecursively();
    QProcess gen;
    gen.setProcessChannelMode(QProcess::ForwardedChannels);
    gen.start(QStringLiteral(ZRM_BENCH_GEN), {home + QStringLiteral("/data")});
    if (!gen.waitForFinished(600000) || gen.exitCode() != 0) {
        std::fprintf(stderr, "zrm_bench_gen failed\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    QString home = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("zrm"));
    if (argc <= 1 && !makeFolder(home, tmp.filePath(QStringLiteral("drives"))))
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
