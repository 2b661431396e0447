#pragma once
// The racing tables that come with the data folder, loaded from the racing
// product's own .dbf files: its folder's data\ holds one file per table
// (hmortas, locals, tsorteio, tzonas, tenv, tmov, tpombos, tpontosp, tconfig),
// and one tmov<zone> and tcon<zone> per zone. Names are matched without regard
// to case.
//
//   zrm::Db db;
//   const auto r = zrm::racingload::load(db, zrm::racingload::folder(db));
//   if (!r.ok) show(r.error); else show(r.text());
//
// Only files whose size, time or content hash changed since the last load are
// read. Each loaded table is replaced whole by the file's rows that are not
// deleted: columns matched by name (extra ones ignored), a text or number wider
// than ours widens our column. Texts are decoded by the file's language byte,
// else by zrm.ini [dbf] codepage. The whole load is one transaction: a damaged
// file, a missing column or a zone file whose name is not a safe zone code
// refuses the load with a message naming the file (and the column), and
// nothing changes. Of the product's tconfig only associacao, anoepoca and
// distrito are taken, each only where zrm.ini [racing] leaves it blank.
#include <QString>
#include <QStringList>

#include <functional>

namespace zrm {
class Db;
}

namespace zrm::racingload {

// The racing product's folder as set in zrm.ini [racing] nxr_folder, or
// "C:\NXR" followed by the season year (tconfig's anoepoca, else this year),
// as the user knows it (before the drive mapping).
QString folder(Db &db);

struct Report {
    bool ok = false;
    QString error;               // why nothing was loaded (ok false)
    bool folderMissing = false;  // the product's data folder does not exist
    QStringList loaded;          // "tmov: 600000 registos", in load order
    QStringList unchanged;       // tables whose files were not read again
    qint64 rows = 0;             // rows written
    // What the load did, in the user's words: lines for a message box, and
    // one line for a terminal.
    QString text() const;
    QString line() const;
};

// done/total are bytes of the files being read; what is the file.
using Progress = std::function<void(qint64 done, qint64 total, const QString &what)>;

// Loads the changed tables from nxrFolder (a path as the user writes it,
// mapped through the drives of zrm.ini). Runs its own transaction; call it
// with no transaction open on db.
Report load(Db &db, const QString &nxrFolder, const Progress &progress = {});

// The start-up's load on the data folder dataDir: the changed tables of
// folder(). Returns what to tell the user, empty when no file changed or the
// product has no folder on this machine.
QString loadAtStart(const QString &dataDir, const Progress &progress = {});

} // namespace zrm::racingload
