/*
 * Declares the Qt Test suite for the backup, restore, rebuild and census-copy forms. QTest runs
 * the private slots in declaration order, and a slot ending in _data is called first to supply the
 * rows for the slot named without that ending.
 */
#pragma once
#include <QObject>

class BackupFormsTest : public QObject {
    Q_OBJECT
private slots:
    /* Qt Test calls this before each test, and again before each row of a test with data;
       cleanup() follows each in the same way. */
    void init();
    void cleanup();

    void openingShowsTheRememberedFolder_data();
    void openingShowsTheRememberedFolder();
    void emptyFolder_data();
    void emptyFolder();
    void missingFolderChangesNothing_data();
    void missingFolderChangesNothing();
    void folderInsideTheDataFolder_data();
    void folderInsideTheDataFolder();
    void unreadableFloppy_data();
    void unreadableFloppy();
    void answeredNoResetsAndRemembers();
    void resetWhileAnotherFormReadsAScratchTable();
    void answeredYesStartsTheScriptAndQuits_data();
    void answeredYesStartsTheScriptAndQuits();
    void scriptThatCannotStart_data();
    void scriptThatCannotStart();
    void floppyBackupKeepsTheRememberedFolder();
    void thirtyCharacterFolder();
    void familyFileKeepsEveryFolder();
    void floppyDisablesTheFieldAgain();

    void restoreAnsweredNo();
    void restoreWithoutArchive_data();
    void restoreWithoutArchive();
    void restoreFromAFolder();
    void restoreEmptyFolder();

    void rebuild();
    void rebuildFailureIsTold();

    void censusCopyWithoutCensusFiles();
    void censusCopyWithoutDisk();
    void censusCopyWaitsForItsScript_data();
    void censusCopyWaitsForItsScript();
    void censusCopyForReal();

    void dataBackupThroughTheFormForReal();
    void pauseEndsOnAKey();
};
