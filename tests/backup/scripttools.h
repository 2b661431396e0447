#pragma once
// Helpers of the backup tests: a program folder with the real scripts, running
// one of them as the program would (an argument list, no shell), and a
// snapshot of a folder's files to compare before and after.
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace backuptest {

// Copies the real scripts (scripts/ of the source tree) into <home>/scripts.
bool installScripts(const QString &home);

struct Run {
    int exitCode = -1;
    bool finished = false;
    QString err;
};
// Runs <home>/scripts/<script> with args and waits (up to timeoutMs). The
// environment is the test's, without ZRM_HOME (the scripts find the program
// folder themselves), plus extra.
Run runScript(const QString &home, const QString &script, const QStringList &args,
              const QMap<QString, QString> &extra = {}, int timeoutMs = 60000);

// The same through a wrapper command: wrapper..., the script's path, args.
Run runScriptUnder(const QStringList &wrapper, const QString &home, const QString &script, const QStringList &args);

// The same, started without waiting (the caller owns the process).
QProcess *startScript(const QString &home, const QString &script, const QStringList &args,
                      const QMap<QString, QString> &extra = {});

// relative path -> "d" for a folder, or the SHA-1 of a file's bytes; the
// scripts' outcome file is not among them.
QMap<QString, QString> snapshot(const QString &dir);

// The names stored in an arj archive (arj v).
QStringList archiveNames(const QString &archive);

bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

} // namespace backuptest
