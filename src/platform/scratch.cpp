/*
 * Copies table files between a data folder and its bk subfolder, where the templates are kept, and
 * empties a single table through SQL. Work that replaces files in the data folder runs as a
 * function handed to withScratchDetached, which first makes the live connections of that folder
 * let go of their scratch files and afterwards has them attach again. Template refreshes go the
 * opposite way: they leave the connections attached and just refuse to start while one is in a
 * transaction. Errors travel as a false result plus a message in the optional error string.
 */
#include "platform/scratch.h"
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/db_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <filesystem>
#include <functional>

namespace zrm::scratch {

namespace {

bool fail(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

// The test looks at the start of the name alone, so side files such as bkx.db-journal count too
// and are deleted or copied along with bkx.db.
bool isScratchFile(const QString &fileName) { return fileName.startsWith(QLatin1String("bk"), Qt::CaseInsensitive); }

QStringList scratchFiles(const QString &dir)
{
    QStringList out;
    // QDir::Files matters here: the template folder is itself called bk and would pass the prefix
    // test if directories were listed. A folder that does not exist gives an empty list.
    const QStringList all = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &f : all)
        if (isScratchFile(f))
            out << f;
    return out;
}

QString bkDir(const QString &dataDir) { return dataDir + QLatin1String("/bk"); }

// Copies src to dst through a temporary file and a rename, so dst is either the
// old file or the whole new one; the copy is made writable (QFile::copy keeps
// the source's permissions, and a template may be read-only).
bool copyFile(const QString &src, const QString &dst, QString *error)
{
    // The temporary file lies beside dst, so the rename stays within one file system.
    const QString tmp = dst + QLatin1String(".tmp-copy");
    // QFile::copy refuses to overwrite, so a temporary file left by an interrupted run would make
    // this copy fail.
    QFile::remove(tmp);
    if (!QFile::copy(src, tmp))
        return fail(error, QStringLiteral("Não foi possível copiar %1.").arg(QDir::toNativeSeparators(src)));
    QFile::setPermissions(tmp, QFile::permissions(tmp) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::error_code ec;
    // std::filesystem::rename replaces an existing dst, which QFile::rename would refuse to do.
    std::filesystem::rename(QFile::encodeName(tmp).toStdString(), QFile::encodeName(dst).toStdString(), ec);
    if (ec) {
        QFile::remove(tmp);
        return fail(error, QStringLiteral("Não foi possível substituir %1.").arg(QDir::toNativeSeparators(dst)));
    }
    return true;
}

QList<Db *> connectionsOn(const QString &dataDir)
{
    QList<Db *> out;
    for (Db *db : Db::live())
        if (sameFolder(db->dataDir(), dataDir))
            out << db;
    return out;
}

// Runs fn with every scratch file detached from every live connection of the
// folder, then lets them attach again (the Tables that were open at once).
bool withScratchDetached(const QString &dataDir, QString *error, const std::function<bool(QString *)> &fn)
{
    const QList<Db *> dbs = connectionsOn(dataDir);
    // The whole list is checked before the first detach, so a refusal here leaves the connections
    // as they were.
    for (Db *db : dbs)
        if (db->inTransaction())
            return fail(error, QStringLiteral("Há uma gravação em curso; tente de novo."));
    for (Db *db : dbs)
        DbAccess::emitDetaching(*db);
    bool ok = true;
    for (Db *db : dbs)
        if (!db->detachScratch()) {
            ok = fail(error, db->lastError());
            break;
        }
    if (ok)
        ok = fn(error);
    // Runs on the failure paths as well: connections already detached when a later one refused, or
    // when fn failed, must be attached again.
    for (Db *db : dbs) {
        DbAccess::reattachPinned(*db);
        DbAccess::emitReplaced(*db);
    }
    return ok;
}

} // namespace

QStringList workingTables(const QString &dataDir)
{
    QStringList out;
    // Keeps names ending in .db and drops those three characters: BkLista.db gives bklista, while
    // bklista.db-journal is passed over.
    for (const QString &f : scratchFiles(dataDir))
        if (f.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            out << f.chopped(3).toLower();
    return out;
}

QStringList templateTables(const QString &dataDir) { return workingTables(bkDir(dataDir)); }

bool repoe_bks(const QString &dataDir, QString *error)
{
    return withScratchDetached(dataDir, error, [&](QString *err) {
        bool ok = true;
        // A failed delete does not stop the loop, so the message ends up naming the last file that
        // could not be removed. Copying waits until the old files are gone, because a leftover
        // journal could be applied to a fresh template.
        for (const QString &f : scratchFiles(dataDir))
            if (!QFile::remove(dataDir + QLatin1Char('/') + f))
                ok = fail(err, QStringLiteral("Não foi possível apagar %1.").arg(f));
        if (!ok)
            return false;
        for (const QString &f : scratchFiles(bkDir(dataDir)))
            if (!copyFile(bkDir(dataDir) + QLatin1Char('/') + f, dataDir + QLatin1Char('/') + f, err))
                ok = false;
        return ok;
    });
}

bool copyTemplates(const QString &dataDir, QString *error)
{
    // With no delete step, a working file that has no template stays as it is, where repoe_bks
    // would remove it.
    return withScratchDetached(dataDir, error, [&](QString *err) {
        bool ok = true;
        for (const QString &f : scratchFiles(bkDir(dataDir)))
            if (!copyFile(bkDir(dataDir) + QLatin1Char('/') + f, dataDir + QLatin1Char('/') + f, err))
                ok = false;
        return ok;
    });
}

bool refreshTemplate(const QString &dataDir, const QString &table, QString *error)
{
    // The name goes into file paths below, so both checks come before a path is built.
    const QString name = table.toLower();
    if (!catalog::validName(name) || !catalog::isScratch(name))
        return fail(error, QStringLiteral("Nome de tabela inválido: %1").arg(table));
    // The file is copied while connections keep it attached; during a transaction the copy could
    // catch it half written.
    for (Db *db : connectionsOn(dataDir))
        if (db->inTransaction())
            return fail(error, QStringLiteral("Há uma gravação em curso; tente de novo."));
    const QString src = dataDir + QLatin1Char('/') + name + QLatin1String(".db");
    if (!QFileInfo::exists(src))
        return fail(error, QStringLiteral("Não existe a tabela %1.").arg(name));
    QDir().mkpath(bkDir(dataDir));
    // Other files of the old template (a journal) go first.
    for (const QString &f : scratchFiles(bkDir(dataDir)))
        if (f.startsWith(name + QLatin1Char('.'), Qt::CaseInsensitive) &&
            f.compare(name + QLatin1String(".db"), Qt::CaseInsensitive) != 0)
            QFile::remove(bkDir(dataDir) + QLatin1Char('/') + f);
    // The loop above skips the .db file itself, so the old template stays in place until the
    // rename replaces it. The dot in its prefix keeps bkab.db out when the name is bka.
    return copyFile(src, bkDir(dataDir) + QLatin1Char('/') + name + QLatin1String(".db"), error);
}

bool refreshAllTemplates(const QString &dataDir, QString *error)
{
    for (Db *db : connectionsOn(dataDir))
        if (db->inTransaction())
            return fail(error, QStringLiteral("Há uma gravação em curso; tente de novo."));
    QDir().mkpath(bkDir(dataDir));
    // Clearing the folder first means a table without a working file ends up without a template.
    // The first file that cannot be deleted ends the call before a copy is made.
    for (const QString &f : scratchFiles(bkDir(dataDir)))
        if (!QFile::remove(bkDir(dataDir) + QLatin1Char('/') + f))
            return fail(error, QStringLiteral("Não foi possível apagar %1.").arg(f));
    bool ok = true;
    for (const QString &t : workingTables(dataDir))
        if (!copyFile(dataDir + QLatin1Char('/') + t + QLatin1String(".db"),
                      bkDir(dataDir) + QLatin1Char('/') + t + QLatin1String(".db"), error))
            ok = false;
    return ok;
}

bool limpa_bk(Db &db, const QString &table, QString *error)
{
    // Guards the unconditional DELETE below: a table with lasting data must not reach it.
    if (!catalog::isScratch(table))
        return fail(error, QStringLiteral("%1 não é uma tabela temporária.").arg(table));
    const QString ref = db.ref(table);
    if (ref.isEmpty())
        return fail(error, db.lastError());
    bool ok = false;
    // This takes the rows out of the table for good, unlike Table::remove, which sets a flag.
    QSqlQuery q = db.exec(QStringLiteral("DELETE FROM %1").arg(ref), {}, &ok);
    q.finish();
    return ok ? true : fail(error, db.lastError());
}

} // namespace zrm::scratch
