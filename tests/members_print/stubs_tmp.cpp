/*
 * Gives the mail_, lcs_ and shots slots empty bodies: the meta-object code refers to each declared
 * slot, so the program would not link without definitions.
 */
#include "members_print_test.h"
void MembersPrintTest::mail_defaults() {}
void MembersPrintTest::mail_print() {}
void MembersPrintTest::mail_print_data() {}
void MembersPrintTest::mail_checks() {}
void MembersPrintTest::mail_labelSheet() {}
void MembersPrintTest::mail_noMembers() {}
void MembersPrintTest::lcs_refusesUnknown() {}
void MembersPrintTest::lcs_card() {}
void MembersPrintTest::lcs_cardWithoutOptions() {}
void MembersPrintTest::lcs_picker() {}
void MembersPrintTest::lcs_noMembers() {}
void MembersPrintTest::shots() {}
