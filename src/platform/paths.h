#pragma once
// Where things are: the program folder, the drive mapping of Windows-style
// paths, and the one case-insensitive resolver every existence check and open
// goes through.
#include <QChar>
#include <QString>

namespace zrm::paths {

// The program folder: ZRM_HOME when set; otherwise ~/.local/share/zrm on Linux
// (made on first start by programfolder::ensure), the executable's folder on Windows.
QString programFolder();
// For tests and the start: fix the program folder for the rest of the process.
void setProgramFolder(const QString &dir);

QString dataFolder();                  // <program>/data
QString inProgram(const QString &rel); // <program>/<rel>, resolved without regard to case

// Maps a path written the Windows way ("C:\\ZRMOUT", "A:\\", "data\\expmem.mem")
// to a local path: drive letters through zrm.ini's mapping, relative paths
// against the program folder, backslashes to slashes. On Windows drive paths
// are left as they are.
// Returns an empty string for a drive that has no mapping (drive A while unset)
// and for an empty or blank text. The result goes through resolve().
QString map(const QString &windowsPath);

// The folder a drive letter stands for ("" when unmapped): zrm.ini's mapping.
QString driveFolder(QChar letter);
// Whether a drive can be read now: mapped, an existing folder, and listable
// (drive A while unset, or with its medium missing, is not).
bool driveReady(QChar letter);

// Finds an existing file or folder matching path without regard to the case of
// each component (an exact match first); the components past the last one that
// exists are kept as written, so the result also names a new file in an existing
// folder ("DATA/EXPMEM.MEM" -> "<program>/data/EXPMEM.MEM" when only data/ exists).
// Takes local paths: pass Windows-style texts through map(), which resolves them.
QString resolve(const QString &path);
bool exists(const QString &path);        // through resolve()
bool isDir(const QString &path);         // through resolve()

// The per-user temporary folder (made when missing, mode 0700).
QString tempFolder();

} // namespace zrm::paths
