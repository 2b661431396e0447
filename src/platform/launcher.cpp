/*
 * Starts scripts from the program folder, either detached or waiting for the exit code. Both ways
 * check the name, then offer the launch to the hook, and only without a hook look for the file and
 * start a process. The hook is one slot shared by the whole process, which Recorder borrows and
 * gives back.
 */
#include "platform/launcher.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace zrm::launcher {

namespace {

// A local static is built on first use, so the slot is ready even for calls made during static
// initialisation.
Hook &hookSlot()
{
    static Hook h;
    return h;
}

// Returns an empty string for a bad name. One extension is removed: "segur.bat" gives "segur",
// while "segur.bat.sh" leaves "segur.bat", whose dot is refused.
QString plainName(const QString &baseName)
{
    QString n = baseName.trimmed();
    if (n.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive) || n.endsWith(QLatin1String(".sh"), Qt::CaseInsensitive))
        n = n.left(n.lastIndexOf(QLatin1Char('.')));
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]{0,63}$"));
    return re.match(n).hasMatch() ? n : QString();
}

// Returns false so that a caller can set the message and leave in one statement; error may be
// null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The program and arguments that run a script without a command-line shell
// reading the arguments.
void command(const QString &script, const QStringList &arguments, QString *program, QStringList *args)
{
#ifdef Q_OS_WIN
    // A .bat file has only cmd.exe to run it.
    *program = QStringLiteral("cmd.exe");
    *args = QStringList{QStringLiteral("/d"), QStringLiteral("/c"), QDir::toNativeSeparators(script)} + arguments;
#else
    // Callers have already checked that the script is a file, so a failed test here means a
    // missing permission bit.
    const QFileInfo fi(script);
    if (fi.isExecutable()) {
        *program = fi.absoluteFilePath();
        *args = arguments;
    } else {
        // Lost its executable bit (copied by hand, restored from an archive).
        *program = QStringLiteral("/bin/sh");
        *args = QStringList{fi.absoluteFilePath()} + arguments;
    }
#endif
}

// The script runs in the program folder and is told which one it is (the
// program's folder may have been set without ZRM_HOME, or differ from it).
void prepare(QProcess &p, const QString &program, const QStringList &args)
{
    p.setProgram(program);
    p.setArguments(args);
    p.setWorkingDirectory(paths::programFolder());
    // setProcessEnvironment() replaces the whole environment, so start from the inherited one to
    // keep PATH and the rest.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZRM_HOME"), QDir::toNativeSeparators(paths::programFolder()));
    p.setProcessEnvironment(env);
    // A script that asks for input gets end of file instead of waiting for a user.
    p.setStandardInputFile(QProcess::nullDevice());
}

} // namespace

QString scriptPath(const QString &baseName)
{
    const QString n = plainName(baseName);
    if (n.isEmpty())
        return {};
#ifdef Q_OS_WIN
    const QString ext = QStringLiteral(".bat");
#else
    const QString ext = QStringLiteral(".sh");
#endif
    return paths::inProgram(QStringLiteral("scripts/") + n + ext);
}

void setHook(Hook hook) { hookSlot() = std::move(hook); }

Hook currentHook() { return hookSlot(); }

bool startDetached(const QString &baseName, const QStringList &arguments, QString *error)
{
    const QString script = scriptPath(baseName);
    if (script.isEmpty())
        return fail(error, QStringLiteral("Nome de procedimento inválido: %1").arg(baseName));
    // Asked before the file check, so launches can be recorded with no script on disk; bad names
    // are still refused.
    if (hookSlot())
        return hookSlot()(Launch{plainName(baseName), script, arguments, true}) == 0;
    if (!QFileInfo(script).isFile())
        return fail(error, QStringLiteral("O ficheiro %1 não existe.").arg(script));
    QString program;
    QStringList args;
    command(script, arguments, &program, &args);
    QProcess p;
    prepare(p, program, args);
    // The member function is needed here: it uses the folder, environment and input set on p. The
    // script does not depend on p, which may go out of scope.
    if (!p.startDetached())
        return fail(error, QStringLiteral("Não foi possível executar %1.").arg(script));
    return true;
}

int run(const QString &baseName, const QStringList &arguments, QString *error, int timeoutMs)
{
    const QString script = scriptPath(baseName);
    if (script.isEmpty()) {
        fail(error, QStringLiteral("Nome de procedimento inválido: %1").arg(baseName));
        return -1;
    }
    if (hookSlot())
        return hookSlot()(Launch{plainName(baseName), script, arguments, false});
    if (!QFileInfo(script).isFile()) {
        fail(error, QStringLiteral("O ficheiro %1 não existe.").arg(script));
        return -1;
    }
    QString program;
    QStringList args;
    command(script, arguments, &program, &args);
    QProcess p;
    prepare(p, program, args);
    // The script's output goes straight to this program's own output and does not collect in
    // memory.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted()) {
        fail(error, QStringLiteral("Não foi possível executar %1.").arg(script));
        return -1;
    }
    // A short script may have ended already; waitForFinished() would then return false and look
    // like a timeout.
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(timeoutMs)) {
        p.kill();
        // Wait for the killed process to end before p is destroyed.
        p.waitForFinished();
        fail(error, QStringLiteral("O procedimento %1 não terminou a tempo.").arg(script));
        return -1;
    }
    // After a crash exitCode() has no meaning, so it must not be returned.
    if (p.exitStatus() != QProcess::NormalExit) {
        fail(error, QStringLiteral("O procedimento %1 terminou em erro.").arg(script));
        return -1;
    }
    return p.exitCode();
}

Recorder::Recorder() : previous_(currentHook())
{
    // The hook holds this object's address, so it must be removed before the object dies. Nested
    // recorders have to end in reverse order, as each restores the hook it found.
    setHook([this](const Launch &l) {
        launches << l;
        return exitCode;
    });
}

Recorder::~Recorder() { setHook(previous_); }

} // namespace zrm::launcher
