/*
 * Moves members from a fixed-width text export into the register in two steps, with the user's
 * numbering in between. load() checks the files, looks up the header's club and association in two
 * dbf tables, and only then fills bksinc with the members whose licence number is unknown, each
 * with numero 0. import() reads bksinc back, checks the numbers as a whole and copies the numbered
 * rows on. The two share no memory, only that table, so load() has to come first, and running it
 * again discards the numbers typed. Both write their rows inside a Transaction and report through
 * a status and a message.
 */
#include "forms/members/import.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/dbf.h"
#include "platform/fixedtext.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/scratch.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace zrm::sinc {

namespace {

// An export of one club is a few megabytes at most; anything this large is no
// export, and reading it whole would only exhaust memory.
constexpr qint64 kMaxCensusBytes = 64LL * 1024 * 1024;

QString inFolder(const QString &folder, const QString &rest)
{
    QString f = folder.trimmed();
    while (f.size() > 1 && (f.endsWith(QLatin1Char('\\')) || f.endsWith(QLatin1Char('/'))))
        f.chop(1);
    // A blank folder has to stop here: with the separator and the rest appended it would become a
    // path at the root of a drive. The empty result makes isFile() answer false.
    if (f.isEmpty())
        return {};
    return paths::map(f + QLatin1Char('\\') + rest);
}

// True for an existing plain file; a folder that happens to bear the name does not count.
bool isFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(paths::resolve(path));
    return fi.exists() && fi.isFile();
}

// The folder as the user typed it, for messages.
QString shown(const QString &folder, const QString &rest)
{
    QString f = folder.trimmed();
    while (f.endsWith(QLatin1Char('\\')) || f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f + QLatin1Char('\\') + rest;
}

// Both names must be in the catalog. The table pointer is used unchecked and the assertion on the
// column is absent from release builds, so call this with fixed names, not with names that come
// from outside.
const catalog::Column &col(const QString &table, const QString &name)
{
    const catalog::Column *c = catalog::find(table)->column(name);
    Q_ASSERT(c);
    return *c;
}

// Converts a value to the form its column keeps. Values for text and date columns go through here
// before they are bound, because the inserts below write to the tables directly.
QVariant stored(const QString &table, const QString &column, const QVariant &v)
{
    return catalog::toStorage(col(table, column), v);
}

// A number column of the racing product's tables: a numeric field, or a text
// field holding the number.
qint64 dbfNumber(const dbf::File &f, qint64 row, int field)
{
    // Text fields are read with the same wholeNumber() that reads the export's header, so a field
    // holding "07" and a header holding "7" both give 7 and compare equal.
    const char t = f.fields().at(field).type;
    if (t == 'C' || t == 'V')
        return wholeNumber(f.text(row, field));
    return f.num(row, field);
}

// Result for a load that ends early; staged and lines keep their zero defaults.
LoadResult failed(LoadResult::Status s, const QString &message)
{
    LoadResult r;
    r.status = s;
    r.message = message;
    return r;
}

QString brokenTable(const QString &shownPath, const QString &why)
{
    return QStringLiteral("O ficheiro %1 do Sistema NXR não pode ser lido (%2). Nada foi importado.")
        .arg(shownPath, why);
}

// Reads one racing-product table and finds its columns; a message when it
// cannot be used.
bool openNxr(dbf::File &f, const QString &path, const QString &shownPath, const QStringList &fields,
             QList<int> &index, QString &message)
{
    if (!f.open(path)) {
        message = brokenTable(shownPath, f.error());
        return false;
    }
    // The positions come out in the order of the names asked for: with codigo, associ, nome the
    // caller finds them at index 0, 1 and 2. After a false return the list may be partly filled
    // and is not to be used.
    index.clear();
    for (const QString &name : fields) {
        const int i = f.fieldIndex(name);
        if (i < 0) {
            message = brokenTable(shownPath, QStringLiteral("falta o campo %1").arg(name.toUpper()));
            return false;
        }
        index << i;
    }
    return true;
}

// ORDER BY text for a table's tag. The rowid at the end settles ties, so rows with equal keys come
// in the same order on every read.
QString tagOrder(const QString &table, const QString &tag)
{
    return catalog::find(table)->tag(tag)->key.sql + QStringLiteral(", rowid");
}

} // namespace

QString censusFile(const QString &tavrelFolder) { return inFolder(tavrelFolder, QStringLiteral("miskar2")); }
QString nxrClubsFile(const QString &nxrFolder) { return inFolder(nxrFolder, QStringLiteral("data\\colect.dbf")); }
QString nxrAssociationsFile(const QString &nxrFolder)
{
    return inFolder(nxrFolder, QStringLiteral("data\\associ.dbf"));
}
bool censusExists(const QString &tavrelFolder) { return isFile(censusFile(tavrelFolder)); }
bool nxrExists(const QString &nxrFolder) { return isFile(nxrClubsFile(nxrFolder)); }

QString censusMissingMessage()
{
    return QStringLiteral("Não existem ficheiros Tavrel na localização indicada. Se tem o Tavrel instalado neste "
                          "computador, execute a opção 'Diversos> Exportação de Dados do Recenceamento'");
}

QString nxrMissingMessage() { return QStringLiteral("Não existem ficheiros de Sistema NXR na localização indicada."); }

// Takes at most 18 digits, which always fit a qint64, so a long run of digits cannot overflow;
// digits beyond the 18th are left unread. "  0123/4" gives 123: the blanks are skipped, the
// leading zero adds nothing and the slash ends the number.
qint64 wholeNumber(const QString &field)
{
    int i = 0;
    while (i < field.size() && field[i] == QLatin1Char(' '))
        ++i;
    qint64 n = 0;
    int digits = 0;
    while (i < field.size() && field[i] >= QLatin1Char('0') && field[i] <= QLatin1Char('9') && digits < 18) {
        n = n * 10 + (field[i].unicode() - '0');
        ++i;
        ++digits;
    }
    return n;
}

bool isHeaderLine(const QString &line) { return line.startsWith(QLatin1String("As")); }
bool isSeparatorLine(const QString &line) { return line.startsWith(QLatin1Char('=')); }

// Reads association and club from fixed columns. The club passes through a number and back to text
// to drop zeros and blanks: "007" becomes 7 and then "7", the form that load() compares with the
// clubs table. Blank columns give association 0 and club "0".
Header parseHeader(const QString &line)
{
    Header h;
    h.associacao = wholeNumber(fixedtext::slice(line, 13, 14));
    h.clube = QString::number(wholeNumber(fixedtext::slice(line, 31, 33)));
    return h;
}

// Cuts one member line by column position. It rejects nothing: a field without digits gives 0 and
// an impossible date gives a null date, so the caller has to tell header and separator lines apart
// beforehand.
Member parseMember(const QString &line)
{
    Member m;
    m.fed = wholeNumber(fixedtext::slice(line, 1, 5));
    m.nome = fixedtext::slice(line, 8, 37);
    m.morada_1 = fixedtext::slice(line, 41, 70);
    m.morada_2 = fixedtext::slice(line, 74, 103);
    m.cod_post1 = wholeNumber(fixedtext::slice(line, 173, 176));
    // The dash decides where the locality starts. "1000-205 LISBOA" from column 173 gives 1000,
    // then "205" from 178 to 180 and the locality from 182; "4700 BRAGA" has a blank at 177, so
    // its locality starts at 178 and cod_post2 stays empty.
    if (fixedtext::slice(line, 177, 177) == QLatin1String("-")) {
        m.cod_post2 = fixedtext::slice(line, 178, 180);
        m.localidade = fixedtext::slice(line, 182, 202);
    } else {
        m.localidade = fixedtext::slice(line, 178, 202);
    }
    // The shape is tested first so that only two digits, two digits and four digits between
    // slashes reach the date parser. "31/02/1980" has the shape but is no real day, and so ends as
    // a null date.
    static const QRegularExpression dateShape(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d\\d\\d$"));
    const QString d = fixedtext::slice(line, 205, 214);
    if (dateShape.match(d).hasMatch())
        m.data_nasc = QDate::fromString(d, QStringLiteral("dd/MM/yyyy"));
    if (!m.data_nasc.isValid())
        m.data_nasc = QDate();
    m.telefone = fixedtext::slice(line, 217, 231);
    return m;
}

// Stops at the first character below 0x20 or equal to 0x7F, which includes a tab. Counting from 1
// lets load() use the result both as a condition and as the line number in its message.
int brokenLine(const QStringList &lines)
{
    for (int i = 0; i < lines.size(); ++i)
        for (QChar c : lines[i])
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return i + 1;
    return 0;
}

// The second table is emptied only if the first one was, so *error describes the step that failed.
bool clearStaging(Db &db, QString *error)
{
    return scratch::limpa_bk(db, QStringLiteral("bkexp"), error) &&
           scratch::limpa_bk(db, QStringLiteral("bksinc"), error);
}

// The order of the steps matters: export file, staging tables, content of the export, club,
// association, licence numbers, and only then the writing. Each check returns with its own status,
// so the insert loop at the end works with a resolved header and a complete set of known licences.
LoadResult load(Db &db, const QString &nxrFolder, const QString &tavrelFolder, const Progress &progress,
                const QDate &today)
{
    using S = LoadResult::Status;
    // Tested before the staging tables are touched: with a wrong folder, the rows of an earlier
    // load and the numbers typed into them stay as they are.
    if (!censusExists(tavrelFolder))
        return failed(S::CensusMissing, censusMissingMessage());

    // A load always starts afresh.
    QString err;
    // From here on the previous staging is gone, and a load that fails further down leaves no old
    // rows behind. If db.use() fails, err is still empty and the connection's own error goes into
    // the message.
    if (!db.use(QStringLiteral("bkexp")) || !db.use(QStringLiteral("bksinc")) || !clearStaging(db, &err))
        return failed(S::DbError, QStringLiteral("Não foi possível preparar a importação: %1")
                                      .arg(err.isEmpty() ? db.lastError() : err));

    const QString census = censusFile(tavrelFolder);
    const QString censusShown = shown(tavrelFolder, QStringLiteral("miskar2"));
    // The size has to be tested before readLines(), which brings the whole file into memory.
    if (QFileInfo(census).size() > kMaxCensusBytes)
        return failed(S::CensusBroken,
                      QStringLiteral("O ficheiro %1 não é uma exportação do Tavrel (é demasiado grande). "
                                     "Nada foi importado.")
                          .arg(censusShown));
    const auto lines = fixedtext::readLines(census, std::nullopt, &err);
    if (!lines)
        return failed(S::CensusBroken, QStringLiteral("O ficheiro %1 não pode ser lido. Nada foi importado.\n%2")
                                           .arg(censusShown, err));
    if (const int bad = brokenLine(*lines))
        return failed(S::CensusBroken,
                      QStringLiteral("O ficheiro %1 está danificado: a linha %2 contém caracteres inválidos. "
                                     "Nada foi importado.")
                          .arg(censusShown)
                          .arg(bad));

    // The header: the first one met counts.
    Header header;
    // Counted only to explain an empty result later: no member lines at all, or member lines whose
    // licences are all known.
    qint64 memberLines = 0;
    // Later header lines are passed over and are not counted as members. If no header is met, the
    // defaults stay and the search below looks for association 0 and club "0".
    bool headerSeen = false;
    for (const QString &line : *lines) {
        if (isHeaderLine(line)) {
            if (!headerSeen)
                header = parseHeader(line);
            headerSeen = true;
        } else if (!isSeparatorLine(line)) {
            ++memberLines;
        }
    }

    // The club and the association in the racing product.
    if (!nxrExists(nxrFolder))
        return failed(S::NxrMissing, nxrMissingMessage());
    // Filled by openNxr() for either table when it cannot be used.
    QString message;
    dbf::File clubs;
    QList<int> cf;
    if (!openNxr(clubs, nxrClubsFile(nxrFolder), shown(nxrFolder, QStringLiteral("data\\colect.dbf")),
                 {QStringLiteral("codigo"), QStringLiteral("associ"), QStringLiteral("nome")}, cf, message))
        return failed(S::NxrBroken, message);
    QString clubName;
    bool clubFound = false;
    // Association and club code must match together, as a club's code identifies it only within
    // its association. The code is compared as text, so the table must hold it without leading
    // zeros, like header.clube.
    for (qint64 r : clubs.liveRows()) {
        if (dbfNumber(clubs, r, cf[1]) == header.associacao && clubs.text(r, cf[0]) == header.clube) {
            clubName = clubs.text(r, cf[2]);
            clubFound = true;
            break;
        }
    }
    // A separate flag is needed because a club that is found may have an empty name.
    if (!clubFound)
        return failed(S::NoClub, QStringLiteral("A colectividade que consta no ficheiro de Tavrel não existe nos "
                                                "ficheiros de Sistema NXR indicado."));
    const QString assocPath = nxrAssociationsFile(nxrFolder);
    // nxrExists() looked at the clubs table alone, so this second table needs its own test; the
    // user gets the same message for both.
    if (!isFile(assocPath))
        return failed(S::NxrMissing, nxrMissingMessage());
    dbf::File assocs;
    QList<int> af;
    if (!openNxr(assocs, assocPath, shown(nxrFolder, QStringLiteral("data\\associ.dbf")),
                 {QStringLiteral("codigo"), QStringLiteral("nome")}, af, message))
        return failed(S::NxrBroken, message);
    QString assocName;
    bool assocFound = false;
    for (qint64 r : assocs.liveRows()) {
        if (dbfNumber(assocs, r, af[0]) == header.associacao) {
            assocName = assocs.text(r, af[1]);
            assocFound = true;
            break;
        }
    }
    if (!assocFound)
        return failed(S::NoAssociation, QStringLiteral("A associação que consta no ficheiro de Tavrel não existe "
                                                       "nos ficheiros de Sistema NXR indicado."));

    // Licence numbers the register holds (active or not; deleted rows do not count).
    QSet<qint64> known;
    {
        // The block ends the query's life before the transaction below begins.
        bool ok = false;
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"fed\" FROM %1 WHERE \"_deleted\" = 0")
                                  .arg(db.ref(QStringLiteral("tconcorr"))),
                              {}, &ok);
        if (!ok)
            return failed(S::DbError, QStringLiteral("Não foi possível ler os sócios: %1").arg(db.lastError()));
        while (q.next())
            known.insert(q.value(0).toLongLong());
    }

    const QString exp = db.ref(QStringLiteral("bkexp"));
    const QString sinc = db.ref(QStringLiteral("bksinc"));
    // All outside input has been checked by now, so what can still fail is the database. Returns
    // between here and the commit leave the staged rows uncommitted.
    Transaction tx(db);
    if (!tx.ok())
        return failed(S::DbError, QStringLiteral("Não foi possível preparar a importação: %1").arg(db.lastError()));
    auto dbFail = [](const QSqlQuery &q) {
        return failed(S::DbError, QStringLiteral("Não foi possível preparar a importação: %1").arg(errorText(q.lastError())));
    };

    QSqlQuery qe(db.sql());
    if (!qe.prepare(QStringLiteral("INSERT INTO %1 (\"texto\") VALUES (?)").arg(exp)))
        return dbFail(qe);
    // The order is a contract with the value list v in the loop below, which is bound by position.
    // A column added or moved here must be added or moved there too: numero is 0, fed is 1, and
    // categ, the last, is 19.
    static const QStringList sincCols = {
        QStringLiteral("numero"),   QStringLiteral("fed"),        QStringLiteral("nome"),
        QStringLiteral("data_adm"), QStringLiteral("quota"),      QStringLiteral("quotaf"),
        QStringLiteral("seguro"),   QStringLiteral("data_nasc"),  QStringLiteral("morada_1"),
        QStringLiteral("morada_2"), QStringLiteral("cod_post1"),  QStringLiteral("cod_post2"),
        QStringLiteral("localidade"), QStringLiteral("telefone"), QStringLiteral("associacao"),
        QStringLiteral("nome_a"),   QStringLiteral("colectivid"), QStringLiteral("nome_c"),
        QStringLiteral("activo"),   QStringLiteral("categ")};
    QStringList names, marks;
    for (const QString &c : sincCols) {
        names << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    QSqlQuery qs(db.sql());
    if (!qs.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(sinc, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")))))
        return dbFail(qs);

    const QString T = QStringLiteral("bksinc");
    // The first of January of today's year: a load on 17 May 2026 gives 1 January 2026. import()
    // compares against the same rule to see whether the user changed the dates.
    const QDate admission(today.year(), 1, 1);
    // The values that are the same for every row are converted once, ahead of the loop.
    const QVariant sAdm = stored(T, QStringLiteral("data_adm"), admission);
    const QVariant sZero = stored(T, QStringLiteral("quota"), QVariant::fromValue(Decimal(0, 2)));
    const QVariant sAssoc = stored(T, QStringLiteral("associacao"), header.associacao);
    const QVariant sNomeA = stored(T, QStringLiteral("nome_a"), assocName);
    const QVariant sClub = stored(T, QStringLiteral("colectivid"), header.clube);
    const QVariant sNomeC = stored(T, QStringLiteral("nome_c"), clubName);
    const QVariant sActivo = stored(T, QStringLiteral("activo"), QStringLiteral("S"));
    const int texto = col(QStringLiteral("bkexp"), QStringLiteral("texto")).width;

    const qint64 total = lines->size();
    qint64 done = 0, staged = 0;
    for (const QString &line : *lines) {
        // Every line goes to bkexp, headers, separators and known members included, padded to the
        // width of texto. Only bksinc is selective.
        qe.bindValue(0, keys::pad(line, texto));
        if (!qe.exec())
            return dbFail(qe);
        if (!isHeaderLine(line) && !isSeparatorLine(line)) {
            const Member m = parseMember(line);
            if (!known.contains(m.fed)) {
                // The leading 0 in numero means "not numbered yet": import() passes over rows that
                // still have it. The closing 1 is categ, the category.
                const QVariantList v = {
                    qint64(0), m.fed, stored(T, QStringLiteral("nome"), m.nome), sAdm, sZero, sZero, sZero,
                    stored(T, QStringLiteral("data_nasc"), m.data_nasc),
                    stored(T, QStringLiteral("morada_1"), m.morada_1),
                    stored(T, QStringLiteral("morada_2"), m.morada_2), m.cod_post1,
                    stored(T, QStringLiteral("cod_post2"), m.cod_post2),
                    stored(T, QStringLiteral("localidade"), m.localidade),
                    stored(T, QStringLiteral("telefone"), m.telefone), sAssoc, sNomeA, sClub, sNomeC, sActivo,
                    qint64(1)};
                for (int i = 0; i < v.size(); ++i)
                    qs.bindValue(i, v[i]);
                if (!qs.exec())
                    return dbFail(qs);
                ++staged;
            }
        }
        // Counts lines, not staged rows, so done reaches total whatever was skipped. With 2500
        // lines, progress is called at 1000, 2000 and 2500.
        ++done;
        if (progress && (done % 1000 == 0 || done == total))
            progress(done, total);
    }
    // Resets both inserts so that neither is still active when the transaction ends.
    qe.finish();
    qs.finish();

    if (staged == 0) {
        // Nothing to stage: the buffer is of no use either.
        tx.rollback();
        // With 40 member lines that are all known the status is AllKnown; with only headers and
        // separators it is NoMemberLines. Either way the rollback also takes back the lines
        // written to bkexp.
        return failed(memberLines == 0 ? S::NoMemberLines : S::AllKnown,
                      memberLines == 0
                          ? QStringLiteral("Não existem dados do Tavrel a importar.")
                          : QStringLiteral("Os dados existentes no Tavrel já existem no Sistema ZRM (controlo "
                                           "efectuado pelo numero de licença federativa)."));
    }
    if (!tx.commit())
        return failed(S::DbError, QStringLiteral("Não foi possível preparar a importação: %1").arg(db.lastError()));
    LoadResult r;
    r.staged = staged;
    r.lines = total;
    return r;
}

// Works in three passes: read all staged rows into memory, check the numbers, then write. The
// first two passes need no transaction because they change nothing; the last one appends member,
// association and club together.
ImportResult import(Db &db, const Progress &progress, const QDate &today)
{
    using S = ImportResult::Status;
    ImportResult r;
    // Sets the failure on r and returns a copy of it. Counters raised before the failure remain in
    // the copy, so they mean something only when ok() is true.
    auto dbFail = [&r](const QString &why) {
        r.status = S::DbError;
        r.message = QStringLiteral("Não foi possível importar os sócios. Nada foi gravado.\n%1").arg(why);
        return r;
    };
    if (!db.use(QStringLiteral("bksinc")))
        return dbFail(db.lastError());

    // One staged row. values goes unchanged into the register; the other members repeat what the
    // checks and the look-ups need by name.
    struct Row {
        qint64 numero, fed;
        QVariantList values;      // stored values for tconcorr, in the insert's column order
        qint64 associacao;
        QString colectivid;       // padded
        QString nome_a, nome_c;   // padded
    };
    // Serves both the SELECT on bksinc and the INSERT into tconcorr, so each value lands in the
    // column of the same name. The reads by number below depend on this order: data_adm is 3, the
    // three amounts are 5 to 7, associacao is 14 and colectivid 15.
    static const QStringList fromStaged = {
        QStringLiteral("numero"),   QStringLiteral("fed"),       QStringLiteral("nome"),
        QStringLiteral("data_adm"), QStringLiteral("data_nasc"), QStringLiteral("quota"),
        QStringLiteral("quotaf"),   QStringLiteral("seguro"),    QStringLiteral("morada_1"),
        QStringLiteral("morada_2"), QStringLiteral("cod_post1"), QStringLiteral("cod_post2"),
        QStringLiteral("localidade"), QStringLiteral("telefone"), QStringLiteral("associacao"),
        QStringLiteral("colectivid")};
    QStringList select;
    for (const QString &c : fromStaged)
        select << QLatin1Char('"') + c + QLatin1Char('"');
    // Appended after the list, at 16 and 17, because these two names go to the associations and
    // clubs tables and not to the member row.
    select << QStringLiteral("\"nome_a\"") << QStringLiteral("\"nome_c\"");

    QList<Row> rows;
    const QDate admission(today.year(), 1, 1);
    // The text a row still has when the user left the date alone, for example "2026-01-01",
    // provided load() and import() ran with the same year.
    const QString admissionStored = admission.toString(Qt::ISODate);
    bool datesChanged = false, amountsGiven = false;
    {
        bool ok = false;
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(select.join(QLatin1String(", ")), db.ref(QStringLiteral("bksinc")),
                                       tagOrder(QStringLiteral("bksinc"), QStringLiteral("bksinc"))),
                              {}, &ok);
        if (!ok)
            return dbFail(db.lastError());
        while (q.next()) {
            Row row;
            row.numero = q.value(0).toLongLong();
            row.fed = q.value(1).toLongLong();
            for (int i = 0; i < fromStaged.size(); ++i)
                row.values << q.value(i);
            row.associacao = q.value(14).toLongLong();
            row.colectivid = q.value(15).toString();
            row.nome_a = q.value(16).toString();
            row.nome_c = q.value(17).toString();
            // Noted over every row, numbered or not.
            if (q.value(3).toString() != admissionStored)
                datesChanged = true;
            // One positive amount in one row is enough to drop the advice about amounts.
            if (q.value(5).toLongLong() > 0 || q.value(6).toLongLong() > 0 || q.value(7).toLongLong() > 0)
                amountsGiven = true;
            rows << row;
        }
    }

    // The checks: nothing is written when one fails.
    QSet<qint64> numbers;
    // Only positive numbers take part, so many rows at 0 are no duplicates. Numbers 0, 12, 12 set
    // both flags; 0, 0, 0 set neither and end as NoNumbers. The loop runs to its end, as both
    // answers concern the whole list.
    bool any = false, duplicate = false;
    for (const Row &row : rows) {
        if (row.numero <= 0)
            continue;
        any = true;
        if (numbers.contains(row.numero))
            duplicate = true;
        numbers.insert(row.numero);
    }
    if (!any) {
        r.status = S::NoNumbers;
        r.message = QStringLiteral("Tem de preencher os numero de sócios.");
        return r;
    }
    if (duplicate) {
        r.status = S::Duplicates;
        r.message = QStringLiteral("Não podem existir numeros de sócios duplicados.");
        return r;
    }

    // What the register and the set-up tables hold already (deleted rows do
    // not count), read inside the transaction that writes.
    Transaction tx(db);
    if (!tx.ok())
        return dbFail(db.lastError());
    QSet<qint64> members, assocs;
    QSet<QString> clubs;
    {
        bool ok = false;
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"numero\" FROM %1 WHERE \"_deleted\" = 0")
                                  .arg(db.ref(QStringLiteral("tconcorr"))),
                              {}, &ok);
        if (!ok)
            return dbFail(db.lastError());
        while (q.next())
            members.insert(q.value(0).toLongLong());
        q = db.exec(QStringLiteral("SELECT \"codigo\" FROM %1 WHERE \"_deleted\" = 0")
                        .arg(db.ref(QStringLiteral("associ"))),
                    {}, &ok);
        if (!ok)
            return dbFail(db.lastError());
        while (q.next())
            assocs.insert(q.value(0).toLongLong());
        q = db.exec(QStringLiteral("SELECT \"associ\", \"codigo\" FROM %1 WHERE \"_deleted\" = 0")
                        .arg(db.ref(QStringLiteral("colect"))),
                    {}, &ok);
        if (!ok)
            return dbFail(db.lastError());
        // The key joins association and code, and must come from chave_clube() here and in the
        // write loop alike, or a club already present would not be recognised.
        while (q.next())
            clubs.insert(keys::chave_clube(q.value(0).toLongLong(), q.value(1).toString()));
    }

    QStringList names, marks;
    for (const QString &c : fromStaged) {
        names << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    // These two have no counterpart in the SELECT: each imported member becomes active in category
    // 1, whatever the staging row holds.
    names << QStringLiteral("\"activo\"") << QStringLiteral("\"categ\"");
    marks << QStringLiteral("?") << QStringLiteral("?");

    QSqlQuery qm(db.sql()), qa(db.sql()), qc(db.sql());
    if (!qm.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(db.ref(QStringLiteral("tconcorr")), names.join(QLatin1String(", ")),
                             marks.join(QLatin1String(", ")))) ||
        !qa.prepare(QStringLiteral("INSERT INTO %1 (\"codigo\", \"nome\") VALUES (?, ?)")
                        .arg(db.ref(QStringLiteral("associ")))) ||
        !qc.prepare(QStringLiteral("INSERT INTO %1 (\"associ\", \"codigo\", \"nome\") VALUES (?, ?, ?)")
                        .arg(db.ref(QStringLiteral("colect")))))
        return dbFail(errorText(db.sql().lastError()));

    const QVariant activo = stored(QStringLiteral("tconcorr"), QStringLiteral("activo"), QStringLiteral("S"));
    const QString aName = QStringLiteral("associ"), cName = QStringLiteral("colect");
    QStringList skipped;
    const qint64 total = rows.size();
    qint64 done = 0;
    for (const Row &row : rows) {
        // Counted before the row can be skipped, so the progress reaches the total even if the
        // last rows have no number.
        ++done;
        if (progress && (done % 1000 == 0 || done == total))
            progress(done, total);
        if (row.numero <= 0)
            continue;
        // A number already taken does not stop the import. The row is reported and left out before
        // its association or club is looked at, so a skipped row adds neither. If all numbered
        // rows are skipped, the result is still Done, with imported at 0.
        if (members.contains(row.numero)) {
            skipped << QStringLiteral("O numero de sócio ") + keys::str(row.numero, 5) +
                           QStringLiteral(" já existe. Depois do procedimento concluido volte a esta opção e "
                                          "seleccione outro numero para o sócio indicado.");
            continue;
        }
        for (int i = 0; i < row.values.size(); ++i)
            qm.bindValue(i, row.values[i]);
        // The 16 copied values take positions 0 to 15, so activo is bound at 16 and categ at 17,
        // the order in which they were appended to names.
        qm.bindValue(row.values.size(), activo);
        qm.bindValue(row.values.size() + 1, qint64(1));
        if (!qm.exec())
            return dbFail(errorText(qm.lastError(), QStringLiteral("tconcorr")));
        members.insert(row.numero);
        ++r.imported;
        // The sets grow with each insert, so a missing association or club is added once: three
        // members of one new club give imported 3 and clubsAdded 1.
        if (!assocs.contains(row.associacao)) {
            qa.bindValue(0, row.associacao);
            // The staged name carries the padding of its bksinc column; the blanks come off so
            // that the value is stored afresh for the target column.
            qa.bindValue(1, stored(aName, QStringLiteral("nome"), row.nome_a.trimmed()));
            if (!qa.exec())
                return dbFail(errorText(qa.lastError(), aName));
            assocs.insert(row.associacao);
            ++r.associationsAdded;
        }
        const QString key = keys::chave_clube(row.associacao, row.colectivid);
        if (!clubs.contains(key)) {
            qc.bindValue(0, row.associacao);
            qc.bindValue(1, stored(cName, QStringLiteral("codigo"), row.colectivid.trimmed()));
            qc.bindValue(2, stored(cName, QStringLiteral("nome"), row.nome_c.trimmed()));
            if (!qc.exec())
                return dbFail(errorText(qc.lastError(), cName));
            clubs.insert(key);
            ++r.clubsAdded;
        }
    }
    qm.finish();
    qa.finish();
    qc.finish();
    // Nothing counts as imported until this succeeds. The skipped messages and the advice are
    // added to the result only afterwards, so a failed import carries neither.
    if (!tx.commit())
        return dbFail(db.lastError());

    r.skipped = skipped;
    if (!datesChanged)
        r.advice << QStringLiteral("Não alterou as datas de admissão. Sugere-se que posteriormente as actualize na "
                                   "ficha de cada sócio.");
    if (!amountsGiven)
        r.advice << QStringLiteral("Não introduziu valores de quotas. Caso deseje controlar quotas pagas e não pagas "
                                   "deverá preencher esses valores nas fichas de sócios.");
    return r;
}

} // namespace zrm::sinc
