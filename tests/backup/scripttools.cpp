/*
 * Runs the program's scripts as child processes and reads folders and arj archives back into
 * values that tests can compare. installScripts has to come first, since prepare points the
 * process at the copy under the home folder. runScript and runScriptUnder pass through prepare and
 * finish and come back with a Run; startScript stops after the start and hands out the live
 * process. snapshot and archiveNames only read, so they can be called before and after a run.
 */
#include "scripttools.h"

#include "libs/backup_outcome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace backuptest {

bool installScripts(const QString &home)
{
    const QDir src(QStringLiteral(ZRM_SOURCE_DIR "/scripts"));
    const QString dst = home + QStringLiteral("/scripts");
    if (!QDir().mkpath(dst))
        return false;
    const QStringList files = src.entryList(QDir::Files);
    for (const QString &f : files) {
        // QFile::copy does not overwrite, so an earlier copy has to go first.
        QFile::remove(dst + '/' + f);
        if (!QFile::copy(src.filePath(f), dst + '/' + f))
            return false;
    }
    // An empty source folder counts as a failure, as there would be no script to run.
    return !files.isEmpty();
}

namespace {
void prepare(QProcess &p, const QString &home, const QString &script, const QStringList &args,
             const QMap<QString, QString> &extra, const QStringList &wrapper = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ZRM_HOME"));
    // Comes after the removal, so a test can still set ZRM_HOME through extra.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir::tempPath());
    const QString path = home + QStringLiteral("/scripts/") + script;
    if (wrapper.isEmpty()) {
        p.setProgram(path);
        p.setArguments(args);
    } else {
        p.setProgram(wrapper.first());
        // With wrapper {a, b} and args {c} the command is a, b, the script's path, c.
        p.setArguments(wrapper.mid(1) + QStringList{path} + args);
    }
    // A script that asks something reads end of file at once instead of waiting for a person.
    p.setStandardInputFile(QProcess::nullDevice());
}

Run finish(QProcess &p, int timeoutMs)
{
    p.start();
    Run r;
    // A script that cannot be started keeps exitCode -1 and finished false, with the reason in
    // err.
    if (!p.waitForStarted(10000)) {
        r.err = p.errorString();
        return r;
    }
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    // A script that crashed or was killed after the timeout gives -1, apart from the codes a
    // script returns itself.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}
} // namespace

QProcess *startScript(const QString &home, const QString &script, const QStringList &args,
                      const QMap<QString, QString> &extra)
{
    auto *p = new QProcess;
    prepare(*p, home, script, args, extra);
    p->start();
    return p;
}

Run runScript(const QString &home, const QString &script, const QStringList &args,
              const QMap<QString, QString> &extra, int timeoutMs)
{
    QProcess p;
    prepare(p, home, script, args, extra);
    return finish(p, timeoutMs);
}

Run runScriptUnder(const QStringList &wrapper, const QString &home, const QString &script, const QStringList &args)
{
    QProcess p;
    prepare(p, home, script, args, {}, wrapper);
    return finish(p, 60000);
}

QMap<QString, QString> snapshot(const QString &dir)
{
    QMap<QString, QString> out;
    const QDir base(dir);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = base.relativeFilePath(path);
        if (it.fileName() == zrm::backup_outcome::fileName())
            continue;
        if (it.fileInfo().isDir())
            out.insert(rel, QStringLiteral("d"));
        else
            out.insert(rel, QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex()));
    }
    return out;
}

QStringList archiveNames(const QString &archive)
{
    QProcess p;
    p.start(QStringLiteral("arj"), {QStringLiteral("v"), archive});
    p.closeWriteChannel();
    p.waitForFinished(30000);
    QStringList names;
    // A listing line "001) data/a" yields "data/a"; lines without the number and bracket are
    // dropped.
    static const QRegularExpression line(QStringLiteral("^[0-9]+\\) (.*)$"));
    for (const QString &l : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n')) {
        const auto m = line.match(l);
        if (m.hasMatch())
            names << m.captured(1);
    }
    names.sort();
    return names;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace backuptest
