#pragma once
// Tests of the member forms tconcorr and tconcorr_seg, driven through their
// named controls on small fixtures.
#include "platform/table.h"
#include "support/formdriver.h"

#include <QObject>
#include <QString>

// A row written through the table layer; deleted: written, then soft-deleted.
// Two associations, two clubs (3/ABC "Os Unidos", 1/XYZ "Lisboetas"), two
// categories, members 10 (Ana Silva, 3/ABC), 20 (Bruno Costa, 1/XYZ,
// proposed by 10 unless noProposer) and 5 (Carla, inactive).
void fixture(FormDriver &d, bool noProposer = false);
// Types a number into the number field and leaves it (the look-up runs).
bool typeNumber(FormDriver &d, qint64 n);

class MembersFormTest : public QObject {
    Q_OBJECT
private slots:
    void lookUp();
    void tabAfterLookUpSelects();
    void onlyClubDefault();
    void numberZero_data();
    void numberZero();
    void fieldChecks();
    void proposerChecks();
    void saveChecks_data();
    void saveChecks();
    void saveNewAndChanged();
    void undoAndSair();
    void deletion_data();
    void deletion();
    void deletionAnswerNoAndLast();
    void photoChoice_data();
    void photoChoice();
    void photoStoredAndMissing();
    void pickers();
    void pickerEmptyTables();
    void browsePage();
    void olderForm();
    void olderFormSilentCodes();
    void screenshot();
};
