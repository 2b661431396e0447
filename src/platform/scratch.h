#pragma once
// Scratch tables: every table whose name begins with "bk" holds no lasting
// data; it is the file data/<name>.db, and data/bk/<name>.db is its pristine
// template. These operations work on files, on every live zrm::Db of the data folder.
#include <QString>
#include <QStringList>

namespace zrm {
class Db;
}

namespace zrm::scratch {

// The scratch reset: detaches the scratch files from every live connection,
// deletes every data/bk*.* file, copies every data/bk/bk*.* template into data
// (write bits restored). A missing template leaves that table absent. Open
// connections attach the new files at their next use, so they read the new rows
// and write into the new files. Fails (changing nothing) when a connection is
// inside a transaction or still reading a scratch table.
bool repoe_bks(const QString &dataDir, QString *error = nullptr);

// Template refresh of one table: data/<name>.db -> data/bk/<name>.db (written
// beside and renamed, so a crash leaves the old template whole).
bool refreshTemplate(const QString &dataDir, const QString &table, QString *error = nullptr);
// Every template: deletes every data/bk/bk*.* file, then copies every data/bk*.db into data/bk.
bool refreshAllTemplates(const QString &dataDir, QString *error = nullptr);
// The rebuild: copies every template over its working copy without deleting first.
bool copyTemplates(const QString &dataDir, QString *error = nullptr);

// Removes every row of a scratch table (the old "zap") on this connection.
bool limpa_bk(Db &db, const QString &table, QString *error = nullptr);

// Names (lower case) of the scratch tables that have a working file / a template.
QStringList workingTables(const QString &dataDir);
QStringList templateTables(const QString &dataDir);

} // namespace zrm::scratch
