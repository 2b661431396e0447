// The backup suite: the scripts run for real, then the forms through the driver.
#include "scripts_test.h"

#include <QApplication>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    {
        ScriptsTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    return failed;
}
