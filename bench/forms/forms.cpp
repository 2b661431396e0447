// zrm_bench_forms [program-folder]: the time each registered form takes to
// open, and the member field of the account forms (a member's 800 movements
// shown), on a large club's data folder made by zrm_bench_gen (500 members, 20
// years of dues and movements) and on one four times as large. Prints the
// figure at 1×, at 4× and the growth; exits 1 when a figure misses its target:
// cp_socio and cp_socio_seg open under 50 ms and their member field, and
// cp_pag's, under 10 ms, at both sizes (flat in the size of the history); every
// other form opens under 100 ms. With a program folder, measures that one alone.
#include "../common/benchfolder.h"
#include "../common/scaled.h"
#include "platform/paths.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/mainwindow.h"
#include "ui/registry.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace zrm;

namespace {

const QStringList kAccountForms{QStringLiteral("cp_socio"), QStringLiteral("cp_socio_seg")};
const QStringList kMemberForms{QStringLiteral("cp_socio"), QStringLiteral("cp_socio_seg"), QStringLiteral("cp_pag")};
constexpr qint64 kMember = 250;   // 800 movements at every size

// Closed and gone: a form that allows one copy at a time counts itself until deleted.
void closeAll(MainWindow &window)
{
    window.closeAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int measure(const QString &home)
{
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

    for (const QString &name : registry::names()) {
        if (name == QLatin1String("login"))
            continue;
        bench::report(QStringLiteral("open ") + name, bench::timeMs([&] {
            window.openForm(name);
            QCoreApplication::processEvents();
            closeAll(window);
            return true;
        }, 3));
    }
    // The member typed and the field left: the look-up and the member's list.
    for (const QString &name : kMemberForms) {
        QList<double> runs;
        for (int i = 0; i < 3; ++i) {
            Form *f = window.openForm(name);
            QCoreApplication::processEvents();
            QPointer<QWidget> field = f ? f->findChild<QWidget *>(QStringLiteral("xsocio")) : nullptr;
            if (!field) {
                std::fprintf(stderr, "%s has no xsocio\n", qPrintable(name));
                break;
            }
            field->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(field, QString::number(kMember));
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            QTest::keyClick(field, Qt::Key_Tab);
            QCoreApplication::processEvents();
            runs << t.nsecsElapsed() / 1e6;
            closeAll(window);
        }
        bench::report(QStringLiteral("member ") + name, bench::median(runs));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--measure"))
        return measure(args[1]);

    QTemporaryDir tmp;
    QMap<QString, double> at1, at4;
    const auto make = [&](int scale, const QString &home) {
        return makeBenchFolder(home, home + QStringLiteral("-drives"), QStringLiteral(ZRM_BENCH_GEN), scale);
    };
    if (!bench::atScales(app.applicationFilePath(), args, tmp.path(), make, &at1, &at4))
        return 2;
    bench::header();
    bool miss = false;
    for (auto it = at1.cbegin(); it != at1.cend(); ++it) {
        const QString &key = it.key();
        const QString form = key.section(QLatin1Char(' '), 1);
        bench::Row r{key.startsWith(QLatin1String("member ")) ? form + QStringLiteral(", member field") : form};
        r.at1 = it.value();
        r.at4 = at4.value(key, -1);
        if (key.startsWith(QLatin1String("member "))) {
            r.limit = 10;
            r.flat = true;
            r.target = QStringLiteral("< 10 ms, flat");
        } else if (kAccountForms.contains(form)) {
            r.limit = 50;
            r.flat = true;
            r.target = QStringLiteral("< 50 ms, flat");
        } else {
            r.limit = 100;
            r.target = QStringLiteral("< 100 ms");
        }
        miss |= bench::print(r);
    }
    return miss ? 1 : 0;
}
