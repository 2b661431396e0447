#include <QtTest>
int runFtpTests(int, char **) { return 0; }
