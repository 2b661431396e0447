#pragma once
// zrm.ini: the installation settings in the program folder.
//
//   [login]
//   default_password=SOL      ; the password of the default user row, made when `user` is empty
//   [drives]
//   C=                        ; the folder that stands for drive C: (empty: the user's home)
//   A=                        ; the removable medium of the backups (empty: unset, unreadable)
//   [text]
//   codepage=CP850            ; outside text files (the census export is a DOS file)
//   [dbf]
//   codepage=CP1252           ; .dbf tables whose header names no code page
//   [racing]
//   results_folder=resultados ; the race settings that no form sets (libs/startup_racing
//   season_year=2027          ; reads them and says what each one means)
//   nxr_folder=               ; the racing product's folder (empty: C:\NXR + the season year)
//
// Every reader takes the default when the file or the key is missing. A drive
// folder may start with "~/" for the user's home. Values are re-read when the
// file changes on disk.
#include <QChar>
#include <QMap>
#include <QString>

namespace zrm::ini {

// <program folder>/zrm.ini
QString file();

// [login] default_password, upper case, at most eight characters; empty when
// missing (the login then makes no default row).
QString defaultPassword();

// The folder a drive letter stands for (absolute, "~/" expanded), or an empty
// string when the letter has no mapping. Drive C defaults to the user's home;
// every other letter is unmapped until zrm.ini sets it.
QString driveFolder(QChar letter);
// Sets (or, with an empty folder, clears) one drive's folder in zrm.ini.
bool setDriveFolder(QChar letter, const QString &folder);

// [text] codepage: the code page of outside text files; "CP850" when missing.
QString codePage();
// [dbf] codepage: the code page of .dbf tables without a code-page mark in
// their header (the racing product writes Windows texts); "CP1252" when missing.
QString dbfCodePage();

// A key of [racing] as written, trimmed; empty when missing. *present tells
// whether the key is in the file at all.
QString racing(const QString &key, bool *present = nullptr);

// Sets (or, with an empty value, blanks) one key of [racing] in zrm.ini.
bool setRacing(const QString &key, const QString &value);

// Writes a new zrm.ini at path with the defaults, plus any drive folders given
// (tests map C: and A: into their own temporary folder). Atomic; refuses to
// replace an existing file.
bool writeDefaults(const QString &path, const QMap<QChar, QString> &drives = {}, QString *error = nullptr);

// Forget the cached values (after writing zrm.ini by other means).
void reload();

} // namespace zrm::ini
