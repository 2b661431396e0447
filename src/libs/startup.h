#pragma once
// The start-up work that runs once, after the login has let the user in: the
// public settings, the working folders, the scratch reset, the logo for the
// report templates and the upgrades of tables written by older versions.
//
// prepare() is the data part (no widget): it returns what the main window must
// show and every problem met. The shell (StartupWork in libs/startupwork.h) runs
// it between enabling the menu and releasing the login form.
#include "progs/racingload.h"

#include <QString>
#include <QStringList>

namespace zrm {
class Db;
}

namespace zrm::startup {

struct Result {
    QString clubName;          // `nome` of socio's first row, without trailing spaces
    bool hasClub = false;      // socio has a row
    QString title;             // "Sistema Solmarim - <name>" or "Sistema Solmarim"
    QStringList problems;      // one message per table or folder the work could not handle

    // What changed, for the caller's record and the tests.
    bool bklcpAnilhas = false;   // anilha1/anilha2 added
    bool bklcpModelo22 = false;  // modelo22/totmod and both tags added
    bool bklcpTemplate = false;  // bklcp's template refreshed
    bool cpSocioUpgraded = false;
    bool cusProUpgraded = false;
    bool cpPagCreated = false;
    int paymentsMigrated = 0;
    bool bkpagCreated = false;
    bool logoStored = false;
};

// The main window's title for a club name (empty: no club).
QString mainTitle(bool hasClub, const QString &clubName);
// A password setting from its i_param column: the characters at positions 3, 6,
// 9 and 12 (1-based) of the trimmed column, joined; missing positions give nothing.
QString cutPassword(const QString &column);

// The fourteen internet settings, in the order they are listed.
QStringList internetSettings();

// zrm.ini's [racing] (libs/startup_racing.cpp), the race settings that no form
// sets. Each key that cannot be read adds one message naming it to *problems.
// racingSettings: the public settings it fills alone (tconfig_nxro and
// tconfig_nxrco as written, the readers map drive letters; tconfig_geral,
// tconfig_pontos_g, __nxr_acttlw). racingIntoTconfig: season_year, association
// and district, when set, into the first row of tconfig (appended when there is
// none), before the start-up work reads that row. makeRacingFolders: the
// results folders, made when missing.
void racingSettings(QStringList *problems);
void racingIntoTconfig(Db &db, QStringList *problems);
void makeRacingFolders(QStringList *problems);

// The name tags whose index was built before names had their own collation
// are built again with it (libs/startup_names.cpp), one transaction each; the
// count rebuilt. Each failure adds one message naming its table to *problems.
int upgradeNameTags(Db &db, QStringList *problems);

// Runs the data part of the start-up work on the program folder `programDir`
// (its data folder is programDir/data). Each upgrade is one transaction: a crash
// leaves the table as it was before that step and the next start does it again.
// It first loads the racing product's tables whose files changed (progress
// tells how far that load is).
Result prepare(const QString &programDir, const racingload::Progress &progress = {});

} // namespace zrm::startup
