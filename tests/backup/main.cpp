// The backup suite: the scripts run for real, then the forms through the driver.
// Function names on the command line go to the class that has them.
#include "forms_test.h"
#include "scripts_test.h"

#include <QApplication>
#include <QMetaMethod>
#include <QTest>

namespace {

bool hasFunction(const QObject &o, const QByteArray &name)
{
    const QMetaObject *m = o.metaObject();
    for (int i = m->methodOffset(); i < m->methodCount(); ++i)
        if (m->method(i).name() == name)
            return true;
    return false;
}

int run(QObject &test, const QStringList &args)
{
    QStringList mine{args.first()};
    bool named = false, any = false;
    for (const QString &a : args.mid(1)) {
        if (!a.startsWith('-') && !a.contains('/') ) {
            named = true;
            const QByteArray fn = a.section(':', 0, 0).toUtf8();
            if (!hasFunction(test, fn))
                continue;
            any = true;
        }
        mine << a;
    }
    if (named && !any)
        return 0;
    return QTest::qExec(&test, mine);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int failed = 0;
    // The scripts have no window: the run under Xvfb (for the focus) skips them.
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") {
        ScriptsTest t;
        failed += run(t, args);
    }
    {
        BackupFormsTest t;
        failed += run(t, args);
    }
    return failed;
}
