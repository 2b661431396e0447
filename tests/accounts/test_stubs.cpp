#include "accounts_test.h"
void AccountsTest::paymentPartAndFull() { QSKIP("todo"); }
void AccountsTest::paymentOverBalanceRefused() { QSKIP("todo"); }
void AccountsTest::paymentDocNumberRules() { QSKIP("todo"); }
void AccountsTest::paymentNothingOpen() { QSKIP("todo"); }
void AccountsTest::paymentAnular() { QSKIP("todo"); }
void AccountsTest::paymentMovementGone() { QSKIP("todo"); }
void AccountsTest::receiptRowsAndParams() { QSKIP("todo"); }
void AccountsTest::receiptNoClubRow() { QSKIP("todo"); }
void AccountsTest::receiptHelpers() { QSKIP("todo"); }
void AccountsTest::screenshots() { QSKIP("todo"); }
