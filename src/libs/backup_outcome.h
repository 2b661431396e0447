#pragma once
// How the last backup or restore ended. The program quits before its script
// does (forms/setup/backup_common.h), so the script writes its outcome into
// ".zrm-outcome" in the program folder (scripts/zrm_backup.sh) and the next
// start tells it, once, after the login.
//
// While a script works, that file also lists what it has made: its work files
// and folders, the medium arj writes on, the old data folder moved aside. A
// script killed before its end leaves them behind; the next start removes
// them (and nothing else) before it takes the instance lock, since the data
// folder itself may be the one moved aside.
#include <QString>

namespace zrm::backup_outcome {

QString fileName();   // ".zrm-outcome"

// Removes what a killed run of a script left behind, and marks its outcome as
// interrupted. Does nothing while that script is still alive.
void tidy(const QString &programDir);

struct Outcome {
    QString text;         // what to tell; empty when there is nothing
    bool failed = false;
};
// The outcome to tell, taken: the file goes, so it is told once.
Outcome take(const QString &programDir);

// Tells take()'s outcome once the current event is over: a failure as a
// warning, a success briefly, as information.
void show(const QString &programDir);

} // namespace zrm::backup_outcome
