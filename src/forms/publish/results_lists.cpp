/*
 * Builds export lists as ready-made text lines in bk1, and thins out line tables by zone and race
 * type. passa_conco() and passa_colect() first empty bk1 and bk_c_p, then gather their rows in
 * memory and write them out as joined text. apaga() and apaga1() are two entries to filter(),
 * which tells lines apart by character position. No state is kept between calls: data passes
 * through the tables, and a failure comes back as false with its message in an optional string.
 */
#include "forms/publish/results_lists.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/fixedtext.h"
#include "platform/keys.h"
#include "platform/scratch.h"
#include "platform/schema.h"
#include "platform/store.h"
#include "platform/table.h"

#include <QSqlQuery>

#include <utility>

namespace zrm::results {

namespace {

namespace F = fixedtext;

// Hands back false so that a caller can store the message and leave in one statement; a null error
// just drops the message.
bool fail(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

int setting(const char *name)
{
    bool ok = false;
    // Blank or non-numeric text gives 1, the setting that keeps lines. Other numbers, such as 0 or
    // 7, are passed on as they are and filter() skips them.
    const int v = pub(QString::fromLatin1(name)).toString().trimmed().toInt(&ok);
    return ok ? v : 1;
}

bool lineTable(const QString &t)
{
    // The name is trimmed and lower-cased first, so " BK2 " passes. filter() deletes lines, and
    // this list keeps it off other tables.
    static const QStringList names = {"bkexp", "bk1", "bk2", "bk3", "bk4", "bk5"};
    return names.contains(t.trimmed().toLower());
}

bool empty(Db &db, const QString &t, QString *error)
{
    QString e;
    // The message goes to a local string first, so error is set on failure alone and may be null.
    if (!scratch::limpa_bk(db, t, &e))
        return fail(error, e);
    return true;
}

// The movement table of a zone: tmov, or with zones in use a zone's own copy.
QString movementTable(const QString &zona, bool zones)
{
    const QString code = zona.trimmed().toLower();
    // The general zone and a blank code share tmov. With zones in use A1 gives tmova1; without
    // them it gives tmov as well.
    if (!zones || code.isEmpty() || code == QLatin1String("g"))
        return QStringLiteral("tmov");
    const QString name = QStringLiteral("tmov") + code;
    // The code becomes part of a table name; one that makes no valid name yields an empty string,
    // which clubHasMovement() answers with false.
    return catalog::validName(name) ? name : QString();
}

// Whether `table` holds a movement of the club (any race).
bool clubHasMovement(Db &db, const QString &table, qint64 assoc, const QString &club)
{
    if (table.isEmpty() || !schema::tableExists(db, table))
        return false;
    const QString ref = db.ref(table);
    if (ref.isEmpty())
        return false;
    // One hit is enough, hence LIMIT 1; without a hit scalar() gives an invalid value. The table
    // reference goes into the text, the values are bound.
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE \"_deleted\" = 0 AND \"associacao\" = ? AND "
                                    "\"colectivid\" = ? LIMIT 1").arg(ref),
                     {assoc, keys::pad(club, 3)}).isValid();
}

// Two passes in one transaction: the rows go into bk_c_p as gathered, then that table is walked by
// its tconcorr tag, so bk1 receives its lines in tag order.
bool writeList(Db &db, const QList<Table::Values> &rows, bool withMember, QString *error)
{
    Table list(db, QStringLiteral("bk_c_p"), QStringLiteral("tconcorr"));
    Table bk1(db, QStringLiteral("bk1"));
    if (!list.isOpen() || !bk1.isOpen())
        return fail(error, list.isOpen() ? bk1.lastError() : list.lastError());
    Transaction tx(db);
    for (const Table::Values &v : rows)
        if (!list.append(v))
            return fail(error, list.lastError());
    for (list.first(); !list.eof(); list.next()) {
        QStringList fields = {F::number(list.num(QStringLiteral("associacao")), 2),
                              F::text(list.str(QStringLiteral("colectivid")), 3)};
        if (withMember)
            fields << F::number(list.num(QStringLiteral("numero")), 5);
        fields << list.str(QStringLiteral("nome_conco"));
        if (!bk1.append({{QStringLiteral("texto"), F::join(fields)}}))
            return fail(error, bk1.lastError());
    }
    return tx.commit() ? true : fail(error, db.lastError());
}

// Walks the table once per setting of 2 or 3, in one transaction. With especialidade given, just
// the setting of that letter counts and character 7 isn't looked at; with null, character 7
// decides.
bool filter(Db &db, const QString &table, const Filter &f, const QString *especialidade, QString *error)
{
    if (!lineTable(table))
        return fail(error, QStringLiteral("%1 não é uma tabela de linhas.").arg(table));
    Table t(db, table.trimmed().toLower());
    if (!t.isOpen())
        return fail(error, t.lastError());
    const std::pair<int, QChar> settings[] = {
        {f.oo4, QLatin1Char('V')}, {f.oo5, QLatin1Char('F')}, {f.oo6, QLatin1Char('M')},
        {f.oo7, QLatin1Char('G')}, {f.oo8, QLatin1Char('T')}};
    Transaction tx(db);
    for (const auto &[value, letter] : settings) {
        if (value != 2 && value != 3)
            continue;
        if (especialidade && especialidade->trimmed() != QString(letter))
            continue;
        for (t.first(); !t.eof(); t.next()) {
            const QString line = t.str(QStringLiteral("texto"));
            const bool general = F::slice(line, 4, 5) == QLatin1String("G ");
            const bool typeMatches = especialidade || F::slice(line, 7, 7) == QString(letter);
            // For 01|G |V with oo4 at 2, general is true and value == 2 is true, so the line goes.
            // At 3 the sides differ and it stays, while a V line of another zone goes.
            if (typeMatches && general == (value == 2) && !t.remove())
                return fail(error, t.lastError());
        }
    }
    return tx.commit() ? true : fail(error, db.lastError());
}

} // namespace

Filter Filter::fromStore()
{
    return {setting("__oo4"), setting("__oo5"), setting("__oo6"), setting("__oo7"), setting("__oo8")};
}

bool passa_conco(Db &db, QString *error)
{
    if (!empty(db, QStringLiteral("bk1"), error) || !empty(db, QStringLiteral("bk_c_p"), error))
        return false;
    Table members(db, QStringLiteral("tconcorr"), QStringLiteral("tconcorr"));
    Table pigeons(db, QStringLiteral("tpombos"), QStringLiteral("tpombosa"));
    if (!members.isOpen() || !pigeons.isOpen())
        return fail(error, members.isOpen() ? pigeons.lastError() : members.lastError());
    QList<Table::Values> rows;
    for (members.first(); !members.eof(); members.next()) {
        const qint64 assoc = members.num(QStringLiteral("associacao")), numero = members.num(QStringLiteral("numero"));
        const QString club = members.str(QStringLiteral("colectivid"));
        // One pigeon found under the member's key is enough, so an owner of many still gets one
        // line.
        if (pigeons.seek(keys::chave_concorrente(assoc, club, numero)))
            rows << Table::Values{{QStringLiteral("associacao"), assoc}, {QStringLiteral("colectivid"), club},
                                  {QStringLiteral("numero"), numero},
                                  {QStringLiteral("nome_conco"), members.str(QStringLiteral("nome"))}};
    }
    return writeList(db, rows, true, error);
}

bool passa_colect(Db &db, const QString &temzonas, QString *error)
{
    if (!empty(db, QStringLiteral("bk1"), error) || !empty(db, QStringLiteral("bk_c_p"), error))
        return false;
    const bool zones = temzonas.trimmed() == QLatin1String("S");
    Table clubs(db, QStringLiteral("colect"), QStringLiteral("colect"));
    Table zonas(db, QStringLiteral("tzonas"), QStringLiteral("tzonas"));
    if (!clubs.isOpen() || !zonas.isOpen())
        return fail(error, clubs.isOpen() ? zonas.lastError() : clubs.lastError());
    QList<Table::Values> rows;
    for (clubs.first(); !clubs.eof(); clubs.next()) {
        const qint64 assoc = clubs.num(QStringLiteral("associ"));
        const QString code = clubs.str(QStringLiteral("codigo"));
        // Without zones each row of tzonas leads to the same tmov, yet tzonas needs at least one
        // row for a club to be tested at all.
        for (zonas.first(); !zonas.eof(); zonas.next()) {
            if (clubHasMovement(db, movementTable(zonas.str(QStringLiteral("zona")), zones), assoc, code)) {
                rows << Table::Values{{QStringLiteral("associacao"), assoc}, {QStringLiteral("colectivid"), code},
                                      {QStringLiteral("nome_conco"), clubs.str(QStringLiteral("nome"))}};
                // Without this break a club with movements in two zones would be listed twice.
                break;
            }
        }
    }
    // One line per club, in colect order: the list holds one club at a time.
    Table bk1(db, QStringLiteral("bk1"));
    if (!bk1.isOpen())
        return fail(error, bk1.lastError());
    Transaction tx(db);
    for (const Table::Values &v : rows) {
        // Values are read by position: 0 association, 1 club code, 2 name, as the gathering loop
        // above fills them. Both places must change together.
        const QString line = F::join({F::number(v[0].second.toLongLong(), 2), F::text(v[1].second.toString(), 3),
                                      v[2].second.toString()});
        if (!bk1.append({{QStringLiteral("texto"), line}}))
            return fail(error, bk1.lastError());
    }
    if (!tx.commit())
        return fail(error, db.lastError());
    // bk_c_p keeps the last club gathered, as the list is rebuilt per club.
    if (!rows.isEmpty()) {
        Table list(db, QStringLiteral("bk_c_p"));
        if (!list.append(rows.last()))
            return fail(error, list.lastError());
    }
    return true;
}

bool apaga(Db &db, const QString &table, const Filter &f, QString *error)
{
    return filter(db, table, f, nullptr, error);
}

bool apaga1(Db &db, const QString &table, const Filter &f, const QString &especialidade, QString *error)
{
    // A type other than V, F, M, G or T matches no setting, so no line is deleted and the result
    // is still true.
    return filter(db, table, f, &especialidade, error);
}

} // namespace zrm::results
