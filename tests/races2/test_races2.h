#pragma once
#include <QObject>

class TestRaces2 : public QObject {
    Q_OBJECT
private slots:
    void init();
    // race-list pages
    void siteWithoutZones();
    void siteWithoutGroups();
    void placeholdersKeepExistingPages();
    void siteWithZones();
    void zonesWithoutZoneRows();
};
