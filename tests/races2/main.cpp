/*
 * Runs the TestRaces2 tests under one QApplication, returning QTest's result.
 */
#include "test_races2.h"
#include <QApplication>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestRaces2 t;
    return QTest::qExec(&t, argc, argv);
}
