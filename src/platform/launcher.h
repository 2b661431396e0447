#pragma once
// The batch scripts beside the program: "segur" is scripts/segur.sh in the
// program folder (scripts\segur.bat on Windows). A script is started with an
// argument list and no shell: each argument reaches it as one word, blanks and
// quotes included. It runs in the program folder, with ZRM_HOME set to it.
//
// Form tests record launches instead of running them:
//   zrm::launcher::Recorder rec;          // while it lives, nothing is started
//   ... click "Segurança" ...
//   QCOMPARE(rec.launches.at(0).baseName, "segurc");
//   QCOMPARE(rec.launches.at(0).arguments, QStringList{"/TMP/X/"});
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zrm::launcher {

struct Launch {
    QString baseName;      // "segur"
    QString script;        // the script's path (may not exist)
    QStringList arguments;
    bool detached = false; // started without waiting
};

// The script of a base name ("segur", or "segur.bat" as the forms name it),
// resolved without regard to case. Empty when the name is not a plain name
// (letters, digits, '_' and '-'): a name never reaches outside scripts/.
QString scriptPath(const QString &baseName);

// Starts the script and does not wait for it (it outlives the program).
// False, with *error, when the name is bad, the script is missing or it could
// not be started.
bool startDetached(const QString &baseName, const QStringList &arguments, QString *error = nullptr);

// Runs the script and waits for it (at most timeoutMs, -1 for no limit; the
// script is killed when the time runs out). Returns its exit code, or -1 when it
// could not be started, crashed or timed out (*error says which).
int run(const QString &baseName, const QStringList &arguments, QString *error = nullptr, int timeoutMs = -1);

// The test seam: while a hook is set, startDetached() and run() call it instead
// of starting anything; its result is run()'s exit code (startDetached()
// succeeds when it is 0). An empty function removes the hook.
using Hook = std::function<int(const Launch &)>;
void setHook(Hook hook);
Hook currentHook();

// Records every launch while it lives and answers exitCode; restores the
// previous hook when it goes.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    QList<Launch> launches;
    int exitCode = 0;

private:
    Hook previous_;
};

} // namespace zrm::launcher
