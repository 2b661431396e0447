#pragma once
// Where things are: the program folder, the drive mapping of Windows-style
// paths, and the one case-insensitive resolver every existence check and open
// goes through.
#include <QString>

namespace zrm::paths {

// The program folder: ZRM_HOME when set; otherwise ~/.local/share/zrm on Linux
// (made on first start by ProgramFolder::ensure), the executable's folder on Windows.
QString programFolder();
// For tests and the start: fix the program folder for the rest of the process.
void setProgramFolder(const QString &dir);

QString dataFolder();                  // <program>/data
QString inProgram(const QString &rel); // <program>/<rel>, resolved without regard to case

// Maps a path written the Windows way ("C:\\ZRMOUT", "A:\\", "data\\expmem.mem")
// to a local path: drive letters through zrm.ini's mapping, relative paths
// against the program folder, backslashes to slashes. On Windows unchanged.
// Returns an empty string for a drive that has no mapping (drive A while unset).
QString map(const QString &windowsPath);

// Finds an existing file or folder matching path without regard to the case of
// each component; returns path itself (unchanged) when nothing matches.
QString resolve(const QString &path);
bool exists(const QString &path);        // through resolve()
bool isDir(const QString &path);         // through resolve()

// The per-user temporary folder (made when missing, mode 0700).
QString tempFolder();

} // namespace zrm::paths
