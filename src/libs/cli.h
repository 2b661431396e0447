#pragma once
// The command-line caller of the operations that no form starts:
//
//   zrm --run desempz --zona N
//   zrm --run calitot --ano 2026 --numero 3
//   zrm --help
//
// It needs no display: main() sends such a command line here before any
// window-system object exists. It asks the user name and the password (on the
// terminal without echo; from standard input, one a line, when that is not a
// terminal) and checks them as the login does, refuses while the program runs
// on the same program folder and holds the instance lock while it works. Each
// operation is one transaction; one line on standard output says what it
// changed; every refusal is one message on standard error and a non-zero exit.
//
// Operations and options are registered by the unit that holds them, with a
// static object (the units of libs/ and forms/ always link):
//
//   namespace {
//   const bool registered = [] {
//       zrm::cli::addOption({"pasta", "PASTA", "the folder to read"});
//       return zrm::cli::add({"carrega", "what it does", {"pasta"}, [](zrm::cli::Run &r, QString *summary,
//                                                                   QString *error) { ...; return true; }});
//   }();
//   }
//
// The caller has checked the user, holds the lock and has filled the public
// race settings before run() is called; run() checks its own option values.
#include "progs/meter.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace zrm {
class Db;
}

namespace zrm::cli {

// Exit codes.
enum Exit { Done = 0, Refused = 1, Usage = 2, Running = 3, BadLogin = 4 };

// An option of the command line: --name VALUE (or --name=VALUE).
struct Option {
    QString name;       // "zona"
    QString valueName;  // "CÓDIGO"
    QString help;       // one line
};

// What an operation gets.
struct Run {
    Db &db;
    QMap<QString, QString> values;                 // option name -> value as given
    std::function<void(const QString &)> progress; // one line on the terminal
    progs::Progress meter;                         // work done of all: the share, every tenth, on the terminal
    QString value(const QString &option) const { return values.value(option); }
};

struct Operation {
    QString name;          // the name on the command line
    QString help;          // one line
    QStringList options;   // the options it needs, every one required (registered names)
    // Does the work in one transaction of its own (scratch tables opened before
    // it begins: SQLite attaches none inside one). True with *summary the one
    // line of what changed; false with *error why nothing was changed.
    std::function<bool(Run &, QString *summary, QString *error)> run;
};

// Registration (from static initialisers; see above). An option name already
// known with the same text is accepted again; add() refuses a second operation
// of the same name.
bool addOption(const Option &option);
bool add(const Operation &operation);

// What is registered: options in the order added, operations by name.
QList<Option> options();
QList<Operation> operations();
const Operation *find(const QString &name);
const Option *findOption(const QString &name);

// Whether a command line is for this caller (--run or --help among its arguments).
bool wanted(int argc, char **argv);
// The whole run: makes the (window-less) application object; returns the exit code.
int main(int argc, char **argv);

// --tipo of an operation: V, M, F or G (upper case); false with *error otherwise.
bool raceType(const Run &r, QString *tipo, QString *error);

// Asks one value on the terminal (the prompt on standard error); a secret one
// without echo. From standard input, one a line, when that is no terminal.
// False at the end of the input.
bool ask(const QString &prompt, bool secret, QString *answer);

// The text of --help.
QString usage();

} // namespace zrm::cli
