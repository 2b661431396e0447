#include <QtTest>
int runFixedTextTests(int, char **) { return 0; }
