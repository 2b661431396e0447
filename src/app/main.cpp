// The program: the main window, the single-instance check, the splash, the
// application object, the login, the logo and the menu, then the event loop.
#include "libs/shell.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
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
        if (!shell.start({}))
            return 0;
        rc = app.exec();
    } // the application object, the forms and their tables go with the shell
    return rc;
}
