// Two operations of the command-line caller (libs/cli.h) for what comes with
// the data folder: carrega_nxr loads the racing product's tables on demand
// (a script runs it right after the product wrote them); escreve_i_param asks
// the internet accounts on the terminal and writes i_param's row.
#include "libs/cli.h"

#include "platform/db.h"
#include "platform/paths.h"
#include "platform/table.h"
#include "progs/racingload.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace zrm::cli {

namespace {

bool refuse(QString *error, const QString &m)
{
    *error = m;
    return false;
}

bool loadNxr(Run &r, QString *summary, QString *error)
{
    const QString folder = racingload::folder(r.db);
    r.progress(QStringLiteral("carrega_nxr: a ler as tabelas de %1\\data…").arg(folder));
    const racingload::Report rep = racingload::load(r.db, folder, [&](qint64 done, qint64 total, const QString &) {
        if (r.meter)
            r.meter(done, total);
    });
    if (!rep.ok) {
        // The caller says "Nada foi alterado." itself.
        QString why = rep.error;
        why.remove(QStringLiteral(" Nada foi carregado."));
        return refuse(error, why);
    }
    *summary = QStringLiteral("carrega_nxr: ") + rep.line();
    return true;
}

// One account of i_param: the column prefix and how the prompts name it.
struct Account {
    const char *user, *pass, *server, *port;
    const char *what;
};

const Account kAccounts[] = {
    {"nxr_user", "nxr_pass", "nxr_prox", "nxr_port", "do serviço de resultados"},
    {"tlw_user", "tlw_pass", "tlw_prox", "tlw_port", "do serviço de ficheiros de sócios"},
    {"nxr_userh", "nxr_passh", "nxr_proxh", "nxr_porth", "do sítio do histórico"},
};

// The stored form of a password: its four characters at positions 3, 6, 9 and
// 12 among filler characters (startup::cutPassword takes them out); blank for
// no password.
QString hidePassword(const QString &password)
{
    if (password.isEmpty())
        return {};
    static const QString filler = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString out;
    for (int i = 1; i <= 16; ++i) {
        if (i % 3 == 0 && i <= 12)
            out += password.at(i / 3 - 1);
        else
            out += filler.at(QRandomGenerator::system()->bounded(int(filler.size())));
    }
    return out;
}

// The data folder and zrm.ini readable by their owner only: i_param holds the
// passwords in a form that gives them back.
bool makePrivate(QString *error)
{
    const QString data = paths::dataFolder();
    const QString ini = QDir(paths::programFolder()).filePath(QStringLiteral("zrm.ini"));
    if (!QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return refuse(error, QStringLiteral("Não foi possível reservar a pasta de dados %1 ao seu dono.")
                                 .arg(QDir::toNativeSeparators(data)));
    if (QFile::exists(ini) && !QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return refuse(error, QStringLiteral("Não foi possível reservar o ficheiro %1 ao seu dono.")
                                 .arg(QDir::toNativeSeparators(ini)));
    return true;
}

bool writeIparam(Run &r, QString *summary, QString *error)
{
    const int width = 40;   // every column of i_param
    QList<std::pair<QString, QString>> values;
    auto plain = [&](const char *column, const QString &prompt) {
        QString v;
        if (!ask(prompt, false, &v))
            return refuse(error, QStringLiteral("Faltam valores de i_param."));
        v = v.trimmed();
        if (v.size() > width)
            return refuse(error, QStringLiteral("O valor de %1 tem no máximo %2 caracteres.")
                                     .arg(QLatin1String(column)).arg(width));
        values.append({QLatin1String(column), v});
        return true;
    };
    for (const Account &a : kAccounts) {
        const QString what = QString::fromUtf8(a.what);
        if (!plain(a.user, QStringLiteral("Utilizador %1 (%2): ").arg(what, QLatin1String(a.user))))
            return false;
        QString pass, again;
        if (!ask(QStringLiteral("Senha %1 (%2): ").arg(what, QLatin1String(a.pass)), true, &pass)
            || !ask(QStringLiteral("Repita a senha %1: ").arg(what), true, &again))
            return refuse(error, QStringLiteral("Faltam valores de i_param."));
        if (pass != again)
            return refuse(error, QStringLiteral("As duas senhas %1 não são iguais.").arg(what));
        if (!pass.isEmpty() && pass.size() != 4)
            return refuse(error, QStringLiteral("A senha %1 tem quatro caracteres.").arg(what));
        values.append({QLatin1String(a.pass), hidePassword(pass)});
        if (!plain(a.server, QStringLiteral("Servidor %1 (%2): ").arg(what, QLatin1String(a.server)))
            || !plain(a.port, QStringLiteral("Porta %1 (%2): ").arg(what, QLatin1String(a.port))))
            return false;
    }

    if (!makePrivate(error))
        return false;
    Table ip(r.db, QStringLiteral("i_param"));
    if (!ip.isOpen())
        return refuse(error, QStringLiteral("Não foi possível abrir a tabela i_param.\n") + ip.lastError());
    Transaction tx(r.db);
    if (!(ip.first() || ip.appendBlank()))
        return refuse(error, QStringLiteral("Não foi possível gravar a tabela i_param.\n") + ip.lastError());
    for (const auto &[column, value] : values)
        if (!ip.set(column, value))
            return refuse(error, QStringLiteral("Não foi possível gravar a tabela i_param.\n") + ip.lastError());
    if (!tx.commit())
        return refuse(error, QStringLiteral("Não foi possível gravar a tabela i_param.\n") + r.db.lastError());
    *summary = QStringLiteral("escreve_i_param: as três contas de internet gravadas em i_param; a pasta de dados e "
                              "o zrm.ini só o seu dono os pode ler. Valem a partir da próxima entrada no programa.");
    return true;
}

const bool registered = [] {
    add({QStringLiteral("carrega_nxr"),
         QStringLiteral("carrega as tabelas do Sistema NXR que mudaram desde o último carregamento"), {}, loadNxr});
    add({QStringLiteral("escreve_i_param"),
         QStringLiteral("pede as contas de internet (as senhas sem eco, duas vezes) e grava-as em i_param"), {},
         writeIparam});
    return true;
}();

} // namespace

} // namespace zrm::cli
