#include "accounts_test.h"
void AccountsTest::screenshots() { QSKIP("todo"); }
