/*
 * Builds a new data folder under a temporary name and moves it into place once it is complete.
 * create() vets the target and picks the temporary path, then build() writes the lasting tables
 * and their first rows in one transaction, makes the scratch files, closes the database and copies
 * those files as templates. The error text of a failed step travels up through the shared error
 * pointer, and create() then deletes the temporary folder.
 */
#include "platform/datafolder.h"
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/schema.h"
#include "platform/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <memory>

namespace zrm::datafolder {

namespace {

// Returns false whatever happens, so a caller can record the message and leave in one statement; a
// null error pointer drops the text.
bool fail(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

// num_bal holds the codigo of a bal_tes row: 111 carries 103, "Venda de anilhas" in both tables.
// Rows with mov "N" are headings, with an empty tipo and num_bal 0.
struct CusPro {
    int codigo;
    const char *designacao;
    const char *tipo;
    const char *mov;
    int num_bal;
};

// grupo names the codigo of the line above this one, and 0 ends the chain: 103 leads to 2, 2 to 6,
// and 6 has grupo 0. In the rows below, a line has the same tipo as its group, so keep both in
// step when adding one.
struct BalTes {
    int codigo;
    const char *descricao;
    const char *tipo;
    int grupo;
};

// Needs the lasting tables to exist already and runs inside build()'s transaction, so stopping at
// the first failed row leaves nothing half filled: the caller returns and the rows before it are
// rolled back.
bool fillInitialRows(Db &db, QString *error)
{
    // Copies the message out while the Table still lives, since each one is local to this
    // function.
    auto check = [&](Table &t, bool ok) {
        if (!ok)
            fail(error, t.lastError());
        return ok;
    };
    Table categ(db, QStringLiteral("categ"));
    if (!check(categ, categ.append({{"codigo", 1}, {"nome", QStringLiteral("Efectivo")}, {"paga", QStringLiteral("S")}})))
        return false;

    static const CusPro codes[] = {
        {110, "Vendas", "", "N", 0},
        {111, "Venda de anilhas", "P", "S", 103},
        {112, "Venda de artigos diversos", "P", "S", 104},
        {120, "Quotizações", "", "N", 0},
        {121, "Quotas de sócios", "P", "S", 101},
        {141, "Quotas federação recebidas", "P", "S", 102},
        {142, "Quotas federação pagas", "C", "S", 201},
        {143, "Seguro desportivo recebido", "P", "S", 105},
        {144, "Seguro desportivo pago", "C", "S", 202},
    };
    Table cus(db, QStringLiteral("cus_pro"));
    for (const CusPro &c : codes)
        if (!check(cus, cus.append({{"codigo", c.codigo},
                                     {"designacao", QString::fromUtf8(c.designacao)},
                                     {"tipo", QString::fromUtf8(c.tipo)},
                                     {"mov", QString::fromUtf8(c.mov)},
                                     {"num_bal", c.num_bal}})))
            return false;

    static const BalTes lines[] = {
        {1, "Recebimentos de quotas", "P", 6},
        {2, "Recebimentos de vendas e serviços", "P", 6},
        {3, "Outros recebimentos", "P", 6},
        {4, "Pagamentos de fornecimentos e serviços", "C", 7},
        {5, "Outros pagamentos", "C", 7},
        {6, "Total de recebimentos", "P", 0},
        {7, "Total de pagamentos", "C", 0},
        {101, "Quotas de sócios", "P", 1},
        {102, "Quotas da federação cobradas", "P", 1},
        {103, "Venda de anilhas", "P", 2},
        {104, "Venda de artigos diversos", "P", 2},
        {105, "Seguro desportivo cobrado", "P", 3},
        {106, "Subsídios e donativos", "P", 3},
        {107, "Outros proveitos", "P", 3},
        {201, "Quotas entregues à federação", "C", 5},
        {202, "Seguro desportivo pago", "C", 5},
        {203, "Compra de anilhas", "C", 4},
        {204, "Prémios e troféus", "C", 4},
        {205, "Transporte de pombos", "C", 4},
        {206, "Rendas, água e electricidade", "C", 4},
        {207, "Outros custos", "C", 5},
    };
    Table bal(db, QStringLiteral("bal_tes"));
    for (const BalTes &b : lines)
        if (!check(bal, bal.append({{"codigo", b.codigo},
                                     {"descricao", QString::fromUtf8(b.descricao)},
                                     {"tipo", QString::fromUtf8(b.tipo)},
                                     {"grupo", b.grupo}})))
            return false;

    Table iparam(db, QStringLiteral("i_param"));
    return check(iparam, iparam.appendBlank());
}

// Expects a dir that does not exist yet. On failure it leaves whatever it has made, and create()
// removes it.
bool build(const QString &dir, QString *error)
{
    if (!QDir().mkpath(dir + QLatin1String("/bk")))
        return fail(error, QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(dir)));
    {
        // The enclosing block ends the connection before the template copies start, so the files
        // are closed when they are copied and when the folder is renamed.
        Db db(dir, Db::Open::Create);
        if (!db.isOpen())
            return fail(error, db.lastError());
        {
            // An early return from this block destroys tx uncommitted, which rolls back the tables
            // and rows made so far.
            Transaction tx(db);
            if (!tx.ok())
                return fail(error, db.lastError());
            for (const catalog::TableDef &t : catalog::tables())
                if (!t.scratch() && !schema::createTable(db, t, error))
                    return false;
            if (!fillInitialRows(db, error))
                return false;
            // Committing also brings the transaction depth back to 0, without which Db::attach()
            // would refuse the scratch files that follow.
            if (!tx.commit())
                return fail(error, db.lastError());
        }
        // Each scratch table is its own file (made outside a transaction: ATTACH needs it).
        for (const catalog::TableDef &t : catalog::tables()) {
            if (!t.scratch())
                continue;
            if (!schema::createTable(db, t, error))
                return false;
            // Must come before the copy loop, so that the template carries this row too.
            if (t.name == QLatin1String("bklogo")) {
                // The start-up stores the logo in the row the table opens on.
                Table logo(db, t.name);
                if (!logo.appendBlank())
                    return fail(error, logo.lastError());
            }
        }
    }
    // Templates: pristine copies of the fresh scratch files.
    for (const catalog::TableDef &t : catalog::tables()) {
        if (!t.scratch())
            continue;
        const QString file = t.name + QLatin1String(".db");
        // QFile::copy does not overwrite, so a file already present in bk would make this fail.
        if (!QFile::copy(dir + QLatin1Char('/') + file, dir + QLatin1String("/bk/") + file))
            return fail(error, QStringLiteral("Não foi possível copiar %1.").arg(file));
    }
    return true;
}

} // namespace

bool create(const QString &dataDir, QString *error)
{
    const QFileInfo target(dataDir);
    // Cleaning drops a trailing slash; otherwise fileName() below would be empty for a path such
    // as "data/".
    const QString path = QDir::cleanPath(target.absoluteFilePath());
    if (target.exists()) {
        if (!target.isDir())
            return fail(error, QStringLiteral("%1 não é uma pasta.").arg(QDir::toNativeSeparators(path)));
        // Hidden and system entries count as content, so a folder holding nothing but a dot file
        // is refused.
        if (!QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            return fail(error, QStringLiteral("A pasta %1 já tem dados.").arg(QDir::toNativeSeparators(path)));
    }
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return fail(error, QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(parent)));
    // A sibling of the target, so the final rename stays within one parent folder. For "data",
    // process 4711 and random value 0xbeef the name is ".data.new-4711-0000beef"; process number
    // and random part keep parallel or repeated runs apart.
    const QString tmp = parent + QStringLiteral("/.%1.new-%2-%3")
                                     .arg(QFileInfo(path).fileName())
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QString err;
    if (!build(tmp, &err)) {
        QDir(tmp).removeRecursively();
        return fail(error, err);
    }
    // rename() will not replace an existing folder, so the empty one goes first. rmdir() refuses a
    // folder with content, so files that appeared there since the check above are kept and the
    // call fails instead.
    if (target.exists() && !QDir().rmdir(path)) {
        QDir(tmp).removeRecursively();
        return fail(error, QStringLiteral("Não foi possível substituir a pasta %1.").arg(QDir::toNativeSeparators(path)));
    }
    if (!QDir().rename(tmp, path)) {
        QDir(tmp).removeRecursively();
        return fail(error, QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(path)));
    }
    return true;
}

} // namespace zrm::datafolder
