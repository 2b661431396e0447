/*
 * Does the data work of the start: loads changed racing tables, publishes settings into the shared
 * Store, makes the working folders, resets the scratch tables, stores the logo and brings older
 * tables up to the catalog. prepare() runs these steps in a fixed order and hands them one Result,
 * to which they add messages and flags. A step that fails leaves its message and the later ones
 * still run, except that createCpPag waits for upgradeCpSocio to succeed. The table upgrades here
 * first look for a column or table that marks them as done, so a later start skips them.
 */
#include "libs/startup.h"

#include "forms/races/configur.h"
#include "libs/tlw_app.h"
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/paths.h"
#include "platform/schema.h"
#include "platform/scratch.h"
#include "platform/store.h"
#include "platform/table.h"
#include "progs/racingload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace zrm::startup {

namespace {

// The reason goes on a line of its own and is dropped when empty, so callers can pass an error
// text without testing it.
QString cannotOpen(const QString &table, const QString &why)
{
    QString m = QStringLiteral("Não foi possível abrir a tabela %1.").arg(table);
    if (!why.isEmpty())
        m += u'\n' + why;
    return m;
}

QString cannotUpgrade(const QString &table, const QString &why)
{
    QString m = QStringLiteral("Não foi possível actualizar a tabela %1.").arg(table);
    if (!why.isEmpty())
        m += u'\n' + why;
    return m;
}

QString cannotCreateTable(const QString &table, const QString &why)
{
    QString m = QStringLiteral("Não foi possível criar a tabela %1.").arg(table);
    if (!why.isEmpty())
        m += u'\n' + why;
    return m;
}

// Makes a folder when missing; `shown` is the name the user knows it by.
void makeFolder(const QString &path, const QString &shown, QStringList &problems)
{
    // Tested first because the message further down quotes the path, and here there is none to
    // quote.
    if (path.isEmpty()) {
        problems << QStringLiteral("Não foi possível criar a pasta %1: a unidade não está definida em zrm.ini.")
                        .arg(shown);
        return;
    }
    // An existing folder is looked for under the resolved path, but a missing one is created under
    // the path as given. mkpath also makes missing parents.
    const QString existing = paths::resolve(path);
    if (QFileInfo(existing).isDir())
        return;
    if (!QDir().mkpath(path))
        problems << QStringLiteral("Não foi possível criar a pasta %1 (%2).")
                        .arg(shown, QDir::toNativeSeparators(path));
}

// Null when either the table or the column is not in the catalog; addColumns gives the same
// message for both.
const catalog::Column *declared(const QString &table, const QString &column)
{
    const catalog::TableDef *def = catalog::find(table);
    return def ? def->column(column) : nullptr;
}

// Adds the catalog's columns to a table; false (with *why) at the first failure.
bool addColumns(Db &db, const QString &table, const QStringList &cols, QString *why)
{
    // Stops at the first failure with the earlier columns already added, so callers hold a
    // Transaction around this and commit only on true. `why` is written without a test and must
    // not be null.
    for (const QString &c : cols) {
        const catalog::Column *col = declared(table, c);
        if (!col) {
            *why = QStringLiteral("A coluna %1 não está definida.").arg(c);
            return false;
        }
        if (!schema::addColumn(db, table, *col, why))
            return false;
    }
    return true;
}

// The value a setting takes from a column of a row (blank when the table is empty).
QVariant settingValue(const Table &t, const QString &column)
{
    // The caller must have placed the table on its first row. An empty table gives the column's
    // own blank, and a column the table does not have gives an empty string.
    if (!t.eof())
        return t.value(column);
    const catalog::Column *c = t.column(column);
    return c ? c->blank() : QVariant(QString());
}

QVariant trimmedText(const QVariant &v)
{
    // Values that are not strings pass through unchanged, so a number keeps its type in the Store.
    return v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v;
}

// The public settings and the working folders.
void settingsAndFolders(const QString &programDir, const QString &dataDir, Result &r)
{
    Store &s = Store::instance();
    {
        Db db(dataDir);
        // The club's name and the title.
        Table socio(db, QStringLiteral("socio"));
        if (!socio.isOpen()) {
            r.problems << cannotOpen(QStringLiteral("socio"), socio.lastError());
        } else if (socio.first()) {
            r.hasClub = true;
            r.clubName = socio.text(QStringLiteral("nome"));
        }
        // Set even when socio could not be opened or is empty, so the caller has a title to show
        // in every case.
        r.title = mainTitle(r.hasClub, r.clubName);
        s.set(QStringLiteral("_nome_socio"), r.hasClub ? socio.str(QStringLiteral("nome")) : QString());
        // Set only when missing: a value already there is kept, unlike _nome_socio, which is
        // overwritten on each run.
        if (!s.contains(QStringLiteral("nome_socio")))
            s.set(QStringLiteral("nome_socio"), QString());

        // Report switches, and the internet accounts blank until read.
        s.set(QStringLiteral("__rodape"), QString());
        s.set(QStringLiteral("imprime_pontos"), false);
        // Blanking the whole list first means that an unreadable or empty i_param still leaves
        // each name defined, with nothing left over from an earlier run.
        for (const QString &name : internetSettings())
            s.set(name, QString());

        // The internet accounts.
        Table ip(db, QStringLiteral("i_param"));
        if (!ip.isOpen()) {
            r.problems << cannotOpen(QStringLiteral("i_param"), ip.lastError());
        } else if (ip.first()) {
            // Column nxr_user goes to setting __nxr_user, tlw_port to __tlw_port, and so on. The
            // password columns are kept out of the inner loop because they go through cutPassword
            // instead of a plain trim.
            for (const char *acc : {"nxr", "tlw"}) {
                const QString a = QString::fromLatin1(acc);
                for (const char *part : {"user", "prox", "port"})
                    s.set(QStringLiteral("__%1_%2").arg(a, QLatin1String(part)),
                          ip.text(QStringLiteral("%1_%2").arg(a, QLatin1String(part))).trimmed());
                s.set(QStringLiteral("__%1_pass").arg(a), cutPassword(ip.text(a + QStringLiteral("_pass"))));
            }
            // The second set, with the suffix h, is read for nxr alone: nxr_userh goes to
            // __nxr_userh.
            for (const char *part : {"user", "prox", "port"})
                s.set(QStringLiteral("__nxr_%1h").arg(QLatin1String(part)),
                      ip.text(QStringLiteral("nxr_%1h").arg(QLatin1String(part))).trimmed());
            s.set(QStringLiteral("__nxr_passh"), cutPassword(ip.text(QStringLiteral("nxr_passh"))));
        }

        // The logo switch.
        s.set(QStringLiteral("__socio_logo"),
              socio.isOpen() && socio.first() ? socio.str(QStringLiteral("imp_i")) : QString());
        s.set(QStringLiteral("__versao"), tlw_app::programVersion());

        // The race settings that the race and results forms read.
        racingIntoTconfig(db, &r.problems);
        // Must come after the blanking loop above, which would otherwise wipe the __nxr_acttlw
        // that this call fills.
        racingSettings(&r.problems);
        // Opened only after racingIntoTconfig has written the zrm.ini values, so the settings
        // below are read from the updated row.
        Table tc(db, QStringLiteral("tconfig"));
        if (!tc.isOpen()) {
            r.problems << cannotOpen(QStringLiteral("tconfig"), tc.lastError());
            // Without the table the three settings still get a value, so their readers find them
            // defined.
            s.set(QStringLiteral("tconfig_associacao"), qint64(0));
            s.set(QStringLiteral("tconfig_ano_epoca"), qint64(0));
            s.set(QStringLiteral("tconfig_distrito"), QString());
        } else {
            // The result is not tested: on an empty table settingValue falls back to the column's
            // blank.
            tc.first();
            s.set(QStringLiteral("tconfig_associacao"), trimmedText(settingValue(tc, QStringLiteral("associacao"))));
            s.set(QStringLiteral("tconfig_ano_epoca"), trimmedText(settingValue(tc, QStringLiteral("anoepoca"))));
            s.set(QStringLiteral("tconfig_distrito"), settingValue(tc, QStringLiteral("distrito")));
            // The other race settings too, so their readers see the stored
            // values before the settings form is first saved.
            configur::refreshSettings(db);
        }
    } // every table closed

    // The working folders.
    const QString exp = QDir(programDir).filePath(QStringLiteral("EXP"));
    // The setting is filled before the folder is made: it takes the resolved path when the folder
    // is there, and otherwise the path that makeFolder is about to create.
    const QString expFound = paths::resolve(exp);
    s.set(QStringLiteral("__local_pasta"), QDir::toNativeSeparators(QFileInfo(expFound).isDir() ? expFound : exp));
    makeFolder(exp, QStringLiteral("EXP"), r.problems);
    makeFolder(QDir(programDir).filePath(QStringLiteral("ajuda")), QStringLiteral("ajuda"), r.problems);
    makeRacingFolders(&r.problems);
    for (const QString &w : {QStringLiteral("C:\\ZRMOUT"), QStringLiteral("C:\\ZRMIN")})
        makeFolder(paths::map(w), w, r.problems);
}

// The program folder's logo into bklogo, for the report templates.
void storeLogo(const QString &programDir, const QString &dataDir, Result &r)
{
    const QString file = paths::resolve(QDir(programDir).filePath(QStringLiteral("logo.bmp")));
    // Having no logo.bmp is not a problem: nothing is reported, bklogo is left as it is and
    // logoStored stays false.
    if (!QFileInfo(file).isFile())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        r.problems << QStringLiteral("Não foi possível ler o ficheiro logo.bmp.");
        return;
    }
    // The raw bytes of the file are what gets stored. The reader only checks that they look like a
    // supported image; nothing is decoded or converted.
    const QByteArray bytes = f.readAll();
    QImageReader reader(file);
    if (!reader.canRead()) {
        r.problems << QStringLiteral("O ficheiro logo.bmp não é uma imagem válida; o logotipo não foi guardado.");
        return;
    }
    Db db(dataDir);
    Table logo(db, QStringLiteral("bklogo"));
    if (!logo.isOpen()) {
        r.problems << cannotOpen(QStringLiteral("bklogo"), logo.lastError());
        return;
    }
    Transaction tx(db);
    // A template without a row gets one, so the picture has somewhere to go.
    const bool ok = (logo.first() || logo.appendBlank()) && logo.set(QStringLiteral("logos"), bytes);
    // commit() is reached only when the row exists and took the picture. The table's own error is
    // preferred for the message; the database's error covers the rest, such as a failed commit.
    if (!ok || !tx.commit()) {
        r.problems << cannotUpgrade(QStringLiteral("bklogo"), logo.lastError().isEmpty() ? db.lastError() : logo.lastError());
        return;
    }
    r.logoStored = true;
}

// bklcp gains the ring columns, then the tax-return box with its tags.
void upgradeBklcp(const QString &dataDir, Result &r)
{
    const QString t = QStringLiteral("bklcp");
    {
        Db db(dataDir);
        if (!db.use(t) || !schema::tableExists(db, t)) {
            r.problems << cannotOpen(t, db.lastError());
            return;
        }
        // anilha1 stands for both ring columns, as they are added in one transaction. This group
        // and the next commit separately, so one can fail and the other still go through.
        if (!schema::hasColumn(db, t, QStringLiteral("anilha1"))) {
            QString why;
            Transaction tx(db);
            if (addColumns(db, t, {QStringLiteral("anilha1"), QStringLiteral("anilha2")}, &why) && tx.commit())
                r.bklcpAnilhas = true;
            else
                r.problems << cannotUpgrade(t, why.isEmpty() ? db.lastError() : why);
        }
        if (!schema::hasColumn(db, t, QStringLiteral("modelo22"))) {
            QString why;
            Transaction tx(db);
            // The chain stops at the first failure, so the two columns and both tags are committed
            // together or not at all. That is why finding modelo22 is enough to skip the whole
            // group.
            if (addColumns(db, t, {QStringLiteral("modelo22"), QStringLiteral("totmod")}, &why)
                && schema::buildTag(db, t, QStringLiteral("bklcpm"), &why)
                && schema::buildTag(db, t, QStringLiteral("bklpom"), &why) && tx.commit())
                r.bklcpModelo22 = true;
            else
                r.problems << cannotUpgrade(t, why.isEmpty() ? db.lastError() : why);
        }
        db.detachScratch();
    }
    // Runs after the block above has closed its Db, and only when a column group was really added.
    // The scratch reset restores tables from their templates, so without this the next start would
    // bring back bklcp without the new columns.
    if (r.bklcpAnilhas || r.bklcpModelo22) {
        QString why;
        if (scratch::refreshTemplate(dataDir, t, &why))
            r.bklcpTemplate = true;
        else
            r.problems << QStringLiteral("Não foi possível actualizar o modelo da tabela bklcp.\n") + why;
    }
}

// cp_socio gains the paid amount and the document number; every row is
// numbered in storage order (hidden deleted rows too, so every number stays unique).
bool upgradeCpSocio(Db &db, Result &r)
{
    // The return value tells prepare() whether cp_socio has vpago and doc, which createCpPag
    // needs. It is true both for a table upgraded now and for one upgraded earlier.
    const QString t = QStringLiteral("cp_socio");
    if (!schema::tableExists(db, t)) {
        r.problems << cannotOpen(t, db.lastError());
        return false;
    }
    if (schema::hasColumn(db, t, QStringLiteral("vpago")))
        return true;
    QString why;
    Transaction tx(db);
    bool ok = addColumns(db, t, {QStringLiteral("vpago"), QStringLiteral("doc")}, &why);
    if (ok) {
        const QString ref = db.ref(t);
        // row_number() closes the gaps in rowid: rows with rowid 3, 7 and 9 get doc 1, 2 and 3.
        db.exec(QStringLiteral("UPDATE %1 AS t SET doc = n.rn FROM (SELECT rowid AS r, row_number() OVER "
                               "(ORDER BY rowid) AS rn FROM %1) AS n WHERE t.rowid = n.r")
                    .arg(ref),
                {}, &ok);
    }
    // The tags over the document number come with it.
    if (const catalog::TableDef *def = catalog::find(t); ok && def)
        for (const catalog::Tag &tag : def->tags)
            if (!(ok = schema::buildTag(db, t, tag, &why)))
                break;
    // `why` is filled by the schema calls; when the UPDATE or the commit is what failed it is
    // empty, and the database's error is used.
    if (!ok || !tx.commit()) {
        r.problems << cannotUpgrade(t, why.isEmpty() ? db.lastError() : why);
        return false;
    }
    r.cpSocioUpgraded = true;
    return true;
}

// cus_pro gains the tax-return box.
void upgradeCusPro(Db &db, Result &r)
{
    const QString t = QStringLiteral("cus_pro");
    if (!schema::tableExists(db, t)) {
        r.problems << cannotOpen(t, db.lastError());
        return;
    }
    // cusProUpgraded stays false here, since it tells only of a change made in this run.
    if (schema::hasColumn(db, t, QStringLiteral("modelo22")))
        return;
    QString why;
    Transaction tx(db);
    if (addColumns(db, t, {QStringLiteral("modelo22")}, &why) && tx.commit())
        r.cusProUpgraded = true;
    else
        r.problems << cannotUpgrade(t, why.isEmpty() ? db.lastError() : why);
}

int decimalsOf(const QList<catalog::Column> &cols, const QString &name)
{
    for (const catalog::Column &c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c.decimals;
    // A column that is not found counts as having no decimals.
    return 0;
}

// An SQL factor that brings a stored count of 10^-from to 10^-to.
QString rescale(const QString &expr, int from, int to)
{
    // Amounts are stored as whole counts, so changing the decimals means multiplying or dividing
    // by a power of ten. From 2 to 3 decimals 1250 (12.50) becomes 1250 * 10 = 12500; from 3 to 2,
    // 12345 becomes round(12345 / 10.0) = 1235. The ".0" forces a real division, as an integer one
    // would drop the fraction before round() sees it.
    if (from == to)
        return expr;
    qint64 f = 1;
    for (int i = 0; i < qAbs(to - from); ++i)
        f *= 10;
    return to > from ? QStringLiteral("(%1 * %2)").arg(expr).arg(f)
                     : QStringLiteral("CAST(round(%1 / %2.0) AS INTEGER)").arg(expr).arg(f);
}

// cp_pag is created and the payments of the older model move into it, in
// one transaction: a crash leaves neither the table nor half the lines, and the
// next start creates it and migrates again.
void createCpPag(Db &db, Result &r)
{
    const QString t = QStringLiteral("cp_pag");
    // An existing table is taken to mean that the move is done too, because both are committed
    // together.
    if (schema::tableExists(db, t))
        return;
    const catalog::TableDef *def = catalog::find(t);
    if (!def) {
        r.problems << cannotCreateTable(t, {});
        return;
    }
    QString why;
    Transaction tx(db);
    bool ok = schema::createTable(db, *def, &why);
    int moved = 0;
    const QString soc = QStringLiteral("cp_socio");
    // Read from the table itself, not the catalog, because the older model's payment columns are
    // what is being looked for. upgradeCpSocio has run by now, so vpago and doc are there.
    const QList<catalog::Column> socCols = schema::columns(db, soc);
    auto has = [&](const char *c) {
        for (const catalog::Column &x : socCols)
            if (x.name.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Only a table of the older model holds payments to move.
    if (ok && has("doc_pag") && has("data_pag")) {
        const QString sref = db.ref(soc);
        const QString pref = db.ref(t);
        // The source scale comes from the real cp_socio and the target scales of cp_pag from the
        // catalog, with 2 decimals when the catalog lacks the column.
        const int dTot = decimalsOf(socCols, QStringLiteral("total"));
        const int dVpago = decimalsOf(socCols, QStringLiteral("vpago"));
        const int dTotalS = def->column(QStringLiteral("total_s")) ? def->column(QStringLiteral("total_s"))->decimals : 2;
        const int dValor = def->column(QStringLiteral("valor")) ? def->column(QStringLiteral("valor"))->decimals : 2;
        // The count, the INSERT and the UPDATE share this condition, so the number reported, the
        // lines copied and the purchases marked as paid are the same rows. Deleted rows stay out,
        // although they were given a document number.
        const QString where = QStringLiteral("_deleted = 0 AND doc_pag > 0");
        QSqlQuery n = db.exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(sref, where), {}, &ok);
        if (ok && n.next())
            moved = n.value(0).toInt();
        // Ends the SELECT before the same transaction starts writing.
        n.finish();
        // Each purchase with a payment document becomes one line that pays it in full, so `total`
        // feeds both total_s and valor. The name is padded with 20 spaces and then cut to 20
        // characters: a name of 5 gets 15 spaces, one of 30 loses its last 10. The line's doc_s is
        // the purchase's doc number.
        if (ok)
            db.exec(QStringLiteral("INSERT INTO %1 (data_s, codigo_s, desc_s, total_s, doc_pag, data_pag, valor, socio, doc_s) "
                                   "SELECT data, codigo, substr(nome_cp || '%2', 1, 20), %3, doc_pag, data_pag, %4, socio, doc "
                                   "FROM %5 WHERE %6 ORDER BY rowid")
                        .arg(pref, QString(20, u' '), rescale(QStringLiteral("total"), dTot, dTotalS),
                             rescale(QStringLiteral("total"), dTot, dValor), sref, where),
                    {}, &ok);
        // The moved purchases count as fully paid: vpago takes the whole total, brought to its own
        // decimals.
        if (ok)
            db.exec(QStringLiteral("UPDATE %1 SET vpago = %2 WHERE %3")
                        .arg(sref, rescale(QStringLiteral("total"), dTot, dVpago), where),
                    {}, &ok);
    }
    if (!ok || !tx.commit()) {
        r.problems << cannotCreateTable(t, why.isEmpty() ? db.lastError() : why);
        return;
    }
    r.cpPagCreated = true;
    r.paymentsMigrated = moved;
}

// bkpag, the scratch list of the payments form; every template is then
// refreshed so the next start restores it with the rest.
void createBkpag(const QString &dataDir, Result &r)
{
    const QString t = QStringLiteral("bkpag");
    {
        Db db(dataDir);
        if (db.exists(t))
            return;
        const catalog::TableDef *def = catalog::find(t);
        QString why;
        // When the catalog has no such table `why` is empty, and the message is its first line
        // alone.
        if (!def || !schema::createTable(db, *def, &why)) {
            r.problems << cannotCreateTable(t, why);
            return;
        }
        // The scratch tables are let go and the Db closed before the templates are refreshed from
        // the same data folder.
        db.detachScratch();
    }
    r.bkpagCreated = true;
    QString why;
    if (!scratch::refreshAllTemplates(dataDir, &why))
        r.problems << QStringLiteral("Não foi possível actualizar os modelos das tabelas de trabalho.\n") + why;
}

} // namespace

QString mainTitle(bool hasClub, const QString &clubName)
{
    // hasClub alone picks the form of the title; the name itself is not tested.
    return hasClub ? QStringLiteral("Sistema Solmarim - ") + clubName : QStringLiteral("Sistema Solmarim");
}

QString cutPassword(const QString &column)
{
    const QString t = column.trimmed();
    QString out;
    // Positions count from 1 after trimming, so leading spaces do not shift them: "abcdefghijkl"
    // gives "cfil", "abcdefg" gives "cf", and anything shorter than 3 gives an empty string.
    for (int pos : {3, 6, 9, 12})
        if (pos <= t.size())
            out += t.at(pos - 1);
    return out;
}

QStringList internetSettings()
{
    // settingsAndFolders blanks all of these and then fills twelve from i_param; __nxr_aloja and
    // __nxr_acttlw are not read from that table.
    return {QStringLiteral("__nxr_user"),  QStringLiteral("__nxr_pass"),  QStringLiteral("__nxr_prox"),
            QStringLiteral("__nxr_port"),  QStringLiteral("__nxr_userh"), QStringLiteral("__nxr_passh"),
            QStringLiteral("__nxr_proxh"), QStringLiteral("__nxr_porth"), QStringLiteral("__tlw_user"),
            QStringLiteral("__tlw_pass"),  QStringLiteral("__tlw_prox"),  QStringLiteral("__tlw_port"),
            QStringLiteral("__nxr_aloja"), QStringLiteral("__nxr_acttlw")};
}

Result prepare(const QString &programDir, const racingload::Progress &progress)
{
    Result r;
    const QString dataDir = QDir(programDir).filePath(QStringLiteral("data"));
    // The racing product's changed tables, before the settings read tconfig.
    if (const QString loaded = racingload::loadAtStart(dataDir, progress); !loaded.isEmpty())
        r.problems << loaded;
    settingsAndFolders(programDir, dataDir, r);

    // The scratch reset (every table is closed here).
    QString why;
    // The reset comes before the bklcp and bkpag steps, because restoring the templates after them
    // could undo their work.
    if (!scratch::repoe_bks(dataDir, &why))
        r.problems << QStringLiteral("Não foi possível repor as tabelas de trabalho.\n") + why;

    storeLogo(programDir, dataDir, r);
    upgradeBklcp(dataDir, r);
    {
        Db db(dataDir);
        if (!db.isOpen()) {
            r.problems << QStringLiteral("Não foi possível abrir a base de dados tlw.db.\n") + db.lastError();
        } else {
            // One Db serves these four steps and is closed before createBkpag opens its own.
            const bool socioReady = upgradeCpSocio(db, r);
            upgradeCusPro(db, r);
            upgradeNameTags(db, &r.problems);
            if (socioReady)
                createCpPag(db, r);
        }
    }
    // Runs even when the database above could not be opened, and comes last so that the refresh of
    // all templates follows the other upgrades.
    createBkpag(dataDir, r);
    return r;
}

} // namespace zrm::startup
