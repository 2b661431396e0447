/*
 * Declares the one test class for race pages, settings, groups and file copies; Qt Test finds its
 * cases as private slots and runs them in this order.
 */
#pragma once
#include <QObject>

class TestRaces2 : public QObject {
    Q_OBJECT
private slots:
    // Called by Qt Test before each test function, and again before each data row.
    void init();
    // race-list pages
    void siteWithoutZones();
    void siteWithoutGroups();
    void placeholdersKeepExistingPages();
    void siteWithZones();
    void zonesWithoutZoneRows();
    // settings form
    void settingsEmptyTable();
    void settingsChecks();
    void settingsClubLevelAndReload();
    // groups
    void groupsSaveAndChecks();
    void groupsDeleteGuardAndPrint();
    // Supplies the rows for groupKeys, paired by the name ending.
    void groupKeys_data();
    void groupKeys();
    // copy of classification files
    void copyNoRaces();
    void copyFloppyOneRace();
    void copyFolderChecksAndMemory();
    void copyStartsAfreshOnActivation();
    void copyAllRacesAndZones();
    void copyRefusedOrFailed_data();
    void copyRefusedOrFailed();
    void copyScripts();
    void screenshots();
    // a new installation's first race
    void firstRaceOfTheSeason();
};
