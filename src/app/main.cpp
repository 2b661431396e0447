// The program: the main window, the single-instance check, the splash, the
// application object, the login, the logo and the menu, then the event loop.
// Named forms ("zrm concurso") open after the login; "zrm --run …" is the
// command-line caller, which needs no display.
#include "libs/cli.h"
#include "libs/shell.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    // Before any window-system object: the caller runs without a display.
    if (zrm::cli::wanted(argc, argv))
        return zrm::cli::main(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zrm"));

    // Qt's own dialog texts in Portuguese: Debian ships the Brazilian base
    // catalogue and the European one for the rest.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QTranslator base, rest;
    if (base.load(QStringLiteral("qtbase_pt_BR"), dir))
        app.installTranslator(&base);
    if (rest.load(QStringLiteral("qt_pt_PT"), dir))
        app.installTranslator(&rest);

    int rc = 0;
    {
        zrm::Shell shell;
        zrm::Shell::StartOptions options;
        // What Qt leaves of the command line: the forms to open after the login.
        options.forms = QApplication::arguments().mid(1);
        if (!shell.start(options))
            return 0;
        rc = app.exec();
    } // the application object, the forms and their tables go with the shell
    return rc;
}
