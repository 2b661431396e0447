#pragma once
// The program folder made on first start from the installed resources
// (ZRM_RESOURCES; else share/zrm beside the installed program's bin/; else the
// build's resources folder): forms/, bitmaps/,
// scripts/ (executable), LOGO/_vazio.bmp and FOTOS/_VAZIO.BMP (the blank
// picture), the program's logo tlw.bmp (and nota.bmp of the results site),
// zrm.ini with its defaults, and a fresh data folder.
//
// An existing program folder is never touched. A new one is built in a
// temporary folder beside it and renamed into place, so a crash leaves either
// no program folder or a whole one.
#include <QChar>
#include <QMap>
#include <QString>

namespace zrm::programfolder {

// Where the installed resources are.
QString resourcesDir();

struct Options {
    // Drive folders written into the new zrm.ini (tests map C: and A: into
    // their own temporary folder so nothing reaches the user's home).
    QMap<QChar, QString> drives;
};

// Makes paths::programFolder() when it does not exist (or is an empty folder).
// True when it exists afterwards; false, with *error, when it could not be made.
bool ensure(QString *error = nullptr);

// Brings the program's own files of an existing program folder (forms/,
// bitmaps/, scripts/) up to the installed ones: a missing or changed file is
// written anew, whole; nothing else of the folder (data, pictures, zrm.ini) is
// touched. ensure() runs it on every start. Returns how many files it wrote,
// or -1 when one could not be written (the rest are still brought up).
int refreshResources(const QString &dir);

// Makes a program folder at dir (for tests and the set-up): refused when dir
// exists and is not an empty folder.
bool create(const QString &dir, const Options &options = {}, QString *error = nullptr);

} // namespace zrm::programfolder
