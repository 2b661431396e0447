/*
 * Runs one registered operation from the command line without windows. Units register their
 * options and operations in two shared tables during static initialisation; main() then parses the
 * arguments, checks them against the chosen operation and hands over to work(). That goes through
 * data folder, login, instance lock, database and settings in an order that matters, and each
 * failure ends the run with its own exit code. Standard output carries only the summary or the
 * help text; prompts, progress and refusals go to standard error.
 */
#include "libs/cli.h"

#include "forms/races/configur.h"
#include "libs/login.h"
#include "libs/startup.h"
#include "platform/db.h"
#include "platform/instancelock.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace zrm::cli {

namespace {

void err(const QString &line)
{
    std::fputs(qUtf8Printable(line + u'\n'), stderr);
    std::fflush(stderr);
}

void out(const QString &line)
{
    std::fputs(qUtf8Printable(line + u'\n'), stdout);
    std::fflush(stdout);
}

bool stdinIsTerminal()
{
#ifdef Q_OS_UNIX
    return isatty(STDIN_FILENO) == 1;
#else
    return false;
#endif
}

// One line of standard input, without its line end; false at its end.
bool readLine(QString *line)
{
    std::string s;
    if (!std::getline(std::cin, s))
        return false;
    // Input piped with CRLF line ends would otherwise leave a carriage return at the end of the
    // name or password.
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
    *line = QString::fromStdString(s);
    return true;
}

} // namespace

// Asks on the terminal (the prompt on standard error, so that standard output
// holds only the result); the password is read without echo.
bool ask(const QString &prompt, bool secret, QString *answer)
{
    const bool terminal = stdinIsTerminal();
    if (terminal) {
        std::fputs(qUtf8Printable(prompt), stderr);
        std::fflush(stderr);
    }
#ifdef Q_OS_UNIX
    termios old{};
    // Echo is switched off only if the current settings could be read, since those are what is
    // restored afterwards.
    const bool hide = terminal && secret && tcgetattr(STDIN_FILENO, &old) == 0;
    if (hide) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed ahead but not yet read, so the answer starts after
        // the prompt.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = readLine(answer);
    if (hide) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // The user's Enter was not echoed, so the line break is written here.
        std::fputs("\n", stderr);
    }
    return ok;
#else
    Q_UNUSED(secret);
    return readLine(answer);
#endif
}

namespace {

struct Parsed {
    bool help = false;
    QString operation;
    QMap<QString, QString> values;
    QString error;
};

// "--run desempz --zona 5" and "--run desempz --zona=5" both give the operation "desempz" with
// zona = "5". Parsing stops at the first error. Whether the operation exists and uses these
// options is left to main().
Parsed parse(const QStringList &args)
{
    Parsed p;
    bool afterRun = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            p.help = true;
            continue;
        }
        if (a == QLatin1String("--run")) {
            afterRun = true;
            continue;
        }
        if (a.startsWith(QLatin1String("--"))) {
            QString name = a.mid(2), value;
            const int eq = name.indexOf(u'=');
            // Only the first "=" separates, so a value may contain others.
            if (eq >= 0) {
                value = name.mid(eq + 1);
                name = name.left(eq);
            } else if (i + 1 < args.size()) {
                // The next argument is consumed as the value whatever it looks like, so one
                // starting with a dash is accepted too.
                value = args.at(++i);
            } else {
                p.error = QStringLiteral("Falta o valor da opção --%1.").arg(name);
                return p;
            }
            if (!findOption(name)) {
                p.error = QStringLiteral("Opção desconhecida: --%1.").arg(name);
                return p;
            }
            // An option given twice keeps its last value.
            p.values.insert(name, value);
            continue;
        }
        // Only the first bare word after --run names the operation; a bare word before --run, or a
        // second one after it, is refused as surplus.
        if (afterRun && p.operation.isEmpty()) {
            p.operation = a;
            continue;
        }
        p.error = QStringLiteral("Argumento a mais: %1.").arg(a);
        return p;
    }
    return p;
}

// The credentials are asked before the lock is taken, so a prompt left waiting does not keep the
// program from starting. Everything that reads or writes the database comes after the lock.
int work(const Operation &op, const QMap<QString, QString> &values)
{
    const QString dataDir = paths::dataFolder();
    if (!QFileInfo(QDir(dataDir).filePath(QStringLiteral("tlw.db"))).isFile()) {
        err(QStringLiteral("Não existe a pasta de dados %1: o programa ainda não foi instalado nesta pasta.")
                .arg(QDir::toNativeSeparators(dataDir)));
        return Refused;
    }
    const QString running =
        QStringLiteral("O programa está aberto sobre esta pasta (%1): feche-o antes de correr %2. Nada foi alterado.")
            .arg(QDir::toNativeSeparators(paths::programFolder()), op.name);
    // Said before asking anything; the lock taken below is what counts.
    if (InstanceLock::isHeld(dataDir)) {
        err(running);
        return Running;
    }

    QString name, pass;
    if (!ask(QStringLiteral("Utilizador: "), false, &name) || !ask(QStringLiteral("Senha: "), true, &pass)) {
        err(QStringLiteral("Faltam o utilizador e a senha. Nada foi alterado."));
        return BadLogin;
    }

    // Declared before the database, so it is destroyed after it: the lock is still held while the
    // connection goes away.
    InstanceLock lock(dataDir);
    switch (lock.tryLock()) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::Running:
        err(running);
        return Running;
    case InstanceLock::Result::Failed:
        err(QStringLiteral("Não foi possível reservar a pasta de dados: %1").arg(lock.errorString()));
        return Refused;
    }

    Db db(dataDir);
    if (!db.isOpen()) {
        err(QStringLiteral("Não foi possível abrir a base de dados tlw.db.\n") + db.lastError());
        return Refused;
    }
    const QString typedName = login::asTyped(name), typedPass = login::asTyped(pass);
    const login::Check c = login::checkPair(db, typedName, typedPass);
    if (c != login::Check::Ok) {
        err(login::message(c) + QStringLiteral(" Nada foi alterado."));
        return BadLogin;
    }
    // The race settings the operations read, as the start-up work fills them.
    configur::refreshSettings(db);
    // Problems with the settings are reported but do not stop the run.
    QStringList problems;
    startup::racingSettings(&problems);
    for (const QString &p : problems)
        err(p);

    // The share done, at each further tenth (a terminal or a log keeps ten lines).
    int told = -1;
    // With 37 of 200 done, 370 / 200 gives tenth 1 and prints "10 %"; further calls stay silent
    // until 40 are done. Starting from -1 lets the first call print "0 %", and the lower bound of
    // 1 avoids dividing by a zero total.
    const auto meter = [&told](qint64 done, qint64 total) {
        const int tenth = int(done * 10 / std::max<qint64>(total, 1));
        if (tenth > told) {
            told = tenth;
            err(QStringLiteral("  %1 %").arg(tenth * 10));
        }
    };
    Run run{db, values, [](const QString &line) { err(line); }, meter};
    QString summary, error;
    if (!op.run(run, &summary, &error)) {
        err(QStringLiteral("%1: %2 Nada foi alterado.").arg(op.name, error));
        return Refused;
    }
    // Reached only after success, so a caller reading standard output gets a summary or nothing.
    out(summary);
    // As the login does, once the pair has let the user in and the work is done
    // (a refused run changes nothing at all).
    QString storedName, stored;
    if (login::readUser(db, &storedName, &stored))
        login::upgradeStoredPassword(db, stored, typedPass);
    return Done;
}

} // namespace

namespace {
// A static inside a function is built at its first use, so registrations from other units' static
// initialisers work in whatever order these run. operationMap() relies on the same.
QList<Option> &optionList()
{
    static QList<Option> list;
    return list;
}
// By name, so that --help lists them in a fixed order whatever the link order.
std::map<QString, Operation> &operationMap()
{
    static std::map<QString, Operation> map;
    return map;
}
} // namespace

// Several units may register the same option, provided the value name and help text match; a
// differing text returns false and leaves the first registration standing.
bool addOption(const Option &option)
{
    if (const Option *known = findOption(option.name))
        return known->valueName == option.valueName && known->help == option.help;
    optionList().append(option);
    return true;
}

// The key is in lower case, so "Calitot" and "calitot" collide. emplace() does not overwrite: the
// first operation stays and the second gets false.
bool add(const Operation &operation)
{
    return operationMap().emplace(operation.name.toLower(), operation).second;
}

QList<Option> options() { return optionList(); }

QList<Operation> operations()
{
    QList<Operation> list;
    for (const auto &[name, op] : operationMap())
        list.append(op);
    return list;
}

// Letter case is ignored here, unlike in findOption(). The pointer stays valid when more
// operations are added, because std::map does not move its entries.
const Operation *find(const QString &name)
{
    const auto it = operationMap().find(name.toLower());
    return it == operationMap().end() ? nullptr : &it->second;
}

// The pointer leads into a list that may move its items when it grows, so it should not be kept
// across a call to addOption().
const Option *findOption(const QString &name)
{
    for (const Option &o : optionList())
        if (o.name == name)
            return &o;
    return nullptr;
}

// Works on the raw arguments because no application object exists yet. Only a whole argument
// counts: "--run=desempz" does not match.
bool wanted(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--run" || a == "--help" || a == "-h")
            return true;
    }
    return false;
}

QString usage()
{
    QString t;
    QTextStream s(&t);
    s << "Utilização:\n"
         "  zrm [FORMULÁRIO…]              abre o programa e, depois da entrada, os formulários indicados\n"
         "  zrm --run OPERAÇÃO [opções]    corre uma operação sem janelas\n"
         "  zrm --help                     mostra este texto\n"
         "\n"
         "Operações:\n";
    for (const Operation &o : operations()) {
        QString line = QStringLiteral("  ") + o.name;
        // An option name that was not registered is left out of the line.
        for (const QString &n : o.options)
            if (const Option *opt = findOption(n))
                line += QStringLiteral(" --%1 %2").arg(opt->name, opt->valueName);
        s << line << "\n      " << o.help << "\n";
    }
    s << "\nOpções:\n";
    for (const Option &o : options())
        s << QStringLiteral("  --%1 %2").arg(o.name, o.valueName).leftJustified(24) << ' ' << o.help << "\n";
    s << "\n"
         "Pede o utilizador e a senha da entrada no sistema (sem eco no terminal; linha a linha da\n"
         "entrada padrão quando esta não é um terminal). Recusa enquanto o programa estiver aberto\n"
         "sobre a mesma pasta. Cada operação é uma só transacção: corre inteira ou não muda nada.\n"
         "Saída: 0 feito, 1 recusado, 2 linha de comando errada, 3 programa aberto,\n"
         "4 utilizador ou senha errados.\n";
    return t;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zrm"));
    const Parsed p = parse(QCoreApplication::arguments());
    if (!p.error.isEmpty()) {
        err(p.error + QStringLiteral(" Veja zrm --help."));
        return Usage;
    }
    // Comes after the error check, so a faulty command line is refused even with --help; without
    // an error, help wins over --run and nothing is run.
    if (p.help) {
        std::fputs(qUtf8Printable(usage()), stdout);
        return Done;
    }
    if (p.operation.isEmpty()) {
        err(QStringLiteral("Falta a operação. Veja zrm --help."));
        return Usage;
    }
    const Operation *op = find(p.operation);
    if (!op) {
        err(QStringLiteral("Operação desconhecida: %1. Veja zrm --help.").arg(p.operation));
        return Usage;
    }
    // An option that is known but belongs to another operation is refused, not ignored.
    for (auto it = p.values.cbegin(); it != p.values.cend(); ++it)
        if (!op->options.contains(it.key())) {
            err(QStringLiteral("A operação %1 não usa a opção --%2.").arg(op->name, it.key()));
            return Usage;
        }
    // Every option of the operation is required, and a blank value counts as missing: "--zona="
    // passes parse() and is refused here.
    for (const QString &n : op->options)
        if (p.values.value(n).trimmed().isEmpty()) {
            err(QStringLiteral("A operação %1 precisa da opção --%2.").arg(op->name, n));
            return Usage;
        }
    return work(*op, p.values);
}

} // namespace zrm::cli
