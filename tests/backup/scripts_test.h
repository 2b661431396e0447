/*
 * Tests of the backup and restore scripts, run by Qt Test, which calls the private slots in the
 * order they are declared. A slot ending in _data runs before the slot of the same name and fills
 * its table of rows; the test body then runs once for each row.
 */
#pragma once
#include <QObject>

class ScriptsTest : public QObject {
    Q_OBJECT
private slots:
    void dataBackupThenRestoreBringsTheDataBack();
    void damagedArchiveIsRefused_data();
    void damagedArchiveIsRefused();
    void backupReplacesAnOlderArchiveWhole();
    void failedBackupKeepsTheOlderArchive_data();
    void failedBackupKeepsTheOlderArchive();
    void totalBackupIntoTheProgramFolder();
    void missingFolderDoesNothing();
    void folderWithBlanksIsOneArgument();
    void censusCopy();
    void scriptWaitsForTheProgramToEnd();
    void scriptGivesUpWhenTheProgramStays();
    void programCannotStartWhileAScriptWorks_data();
    void programCannotStartWhileAScriptWorks();

    void restoreRefusesNamesNoBackupHolds_data();
    void restoreRefusesNamesNoBackupHolds();
    void arjThatNeverEndsIsAFailure_data();
    void arjThatNeverEndsIsAFailure();
    void linkInTheBackupIsRefused_data();
    void linkInTheBackupIsRefused();
    void killedRunLeavesNothingBehind_data();
    void killedRunLeavesNothingBehind();
    void fullMediumIsToldAtTheNextStart();
};
