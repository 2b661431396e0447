/*
 * Turns the season's race, movement, competitor and pigeon rows into text files: one list of
 * races, rankings for each race, and season totals per kind of race. A Season is loaded into
 * memory first; each builder walks its movements, gathers them into Entry rows, orders and numbers
 * those rows, and formats them as lines. Every file then passes through writeThrough, which uses a
 * database buffer table as a staging area. Those buffers are shared between files, so files must
 * be built one after another. Options decides which files are built and which points column some
 * of them read. Functions that can fail return false with a message in the optional error pointer,
 * and the first failure ends the run.
 */
#include "forms/publish/results_files.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/fixedtext.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/scratch.h"
#include "platform/store.h"
#include "platform/table.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

namespace zrm::results {

namespace {

namespace F = fixedtext;

// Returns false in every case, so a caller can store the message and leave in one statement; a
// null error pointer just drops the message.
bool fail(QString *error, const QString &m)
{
    // Callers may pass no error pointer, as the public functions default it to nullptr.
    if (error)
        *error = m;
    return false;
}

// One row of a table as catalog values, by column name.
using Row = QHash<QString, QVariant>;

// Every row not deleted, in the order of a tag (storage order for ties), read in
// one statement: the walks below visit every movement of the season.
std::optional<QList<Row>> readAll(Db &db, const QString &table, const QString &tag, QString *error)
{
    const catalog::TableDef *def = catalog::find(table);
    const QString ref = db.ref(table);
    if (!def || ref.isEmpty()) {
        fail(error, QStringLiteral("Tabela %1 indisponível.").arg(table));
        return std::nullopt;
    }
    // Without a usable tag the rows come in rowid order alone. With one, rowid still follows the
    // tag key, so rows with equal keys keep the same order from run to run; the "first row wins"
    // lookups below depend on that.
    QString order = QStringLiteral("rowid");
    if (const catalog::Tag *t = def->tag(tag); t && !t->key.sql.isEmpty())
        order = QStringLiteral("(%1), rowid").arg(t->key.sql);
    bool ok = true;
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE \"_deleted\" = 0 ORDER BY %2").arg(ref, order), {}, &ok);
    if (!ok) {
        fail(error, db.lastError());
        return std::nullopt;
    }
    QList<Row> rows;
    const QSqlRecord rec = q.record();
    // Column positions are resolved once, before the loop. A catalog column that the query does
    // not return is skipped, so reading it later through s(), n() or dec() gives an empty string
    // or zero instead of an error.
    QList<std::pair<int, const catalog::Column *>> cols;
    for (const catalog::Column &c : def->columns) {
        const int i = rec.indexOf(c.name);
        if (i >= 0)
            cols << std::make_pair(i, &c);
    }
    while (q.next()) {
        Row r;
        for (const auto &[i, c] : cols)
            r.insert(c->name, catalog::fromStorage(*c, q.value(i)));
        rows << r;
    }
    return rows;
}

QString s(const Row &r, const char *c) { return r.value(QString::fromLatin1(c)).toString(); }
// Decimal values lose their fraction here, so 12.9 reads as 12; use dec() where the fraction
// matters. An absent column or a value that is not a number reads as 0.
qint64 n(const Row &r, const char *c)
{
    const QVariant v = r.value(QString::fromLatin1(c));
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().truncated();
    return v.toLongLong();
}
// Keeps the fraction of a Decimal column. Any other value goes through a whole number first, so an
// absent column gives 0.
Decimal dec(const Row &r, const char *c)
{
    const QVariant v = r.value(QString::fromLatin1(c));
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    return Decimal(v.toLongLong());
}
// Flag test that ignores blanks around the stored value but not letter case: "S " matches "S", "s"
// does not.
bool is(const Row &r, const char *c, const char *value) { return s(r, c).trimmed() == QLatin1String(value); }

// Takes field widths from the catalog so that the output follows the table definition; the
// fallback applies only when the table or the column is not found there.
int columnWidth(const QString &table, const QString &column, int fallback)
{
    if (const catalog::TableDef *t = catalog::find(table))
        if (const catalog::Column *c = t->column(column))
            return c->width;
    return fallback;
}

// Characters 9 and 10 of a ring read as a whole number: its leading digits; 0 when none.
int ringYear(const QString &ring)
{
    // For a ring whose 9th and 10th characters are "23" the result is 23; "2X" gives 2, "X2" gives
    // 0, and a ring of eight characters or fewer gives 0.
    const QString part = ring.mid(8, 2);
    int v = 0;
    for (QChar ch : part) {
        if (!ch.isDigit())
            break;
        v = v * 10 + ch.digitValue();
    }
    return v;
}
// Two-digit form of the year before, to compare with ringYear(): 2024 gives 23 and 2000 gives 99.
// The extra +100 and second remainder keep the result from going negative for year 0, where -1
// becomes 99.
int previousYear2(int year) { return ((year - 1) % 100 + 100) % 100; }

void show(const Options &o, const QString &text)
{
    // Calling an empty std::function throws, so a run without a progress callback has to be caught
    // here.
    if (o.progress)
        o.progress(text);
}

// Empties a line buffer, fills it with the lines, and writes it out whole as
// the file (blank-filled to the buffer's width, CR LF).
bool writeThrough(Db &db, const QString &buffer, const QStringList &lines, const QString &path, QString *error)
{
    QString e;
    // The buffer may still hold the lines of the previous file that used it, and the SELECT below
    // takes every row in it that is not deleted.
    if (!scratch::limpa_bk(db, buffer, &e))
        return fail(error, e);
    int width = 0;
    {
        // The inner block ends the table handle and the transaction before the buffer is read
        // back. All lines go in under one transaction.
        Table t(db, buffer);
        if (!t.isOpen())
            return fail(error, t.lastError());
        width = t.column(QStringLiteral("texto")) ? t.column(QStringLiteral("texto"))->width : 0;
        Transaction tx(db);
        for (const QString &l : lines)
            if (!t.append({{QStringLiteral("texto"), l}}))
                return fail(error, t.lastError());
        if (!tx.commit())
            return fail(error, db.lastError());
    }
    QStringList out;
    bool ok = true;
    // Reading by rowid returns the lines in the order they were appended, which is the ranking
    // order the builders produced.
    QSqlQuery q = db.exec(QStringLiteral("SELECT \"texto\" FROM %1 WHERE \"_deleted\" = 0 ORDER BY rowid")
                              .arg(db.ref(buffer)), {}, &ok);
    if (!ok)
        return fail(error, db.lastError());
    while (q.next())
        out << q.value(0).toString();
    q.finish();
    // section(0, -2) drops the last path segment: "/out/net/pc22.txt" gives "/out/net".
    if (!QDir().mkpath(path.section(QLatin1Char('/'), 0, -2)))
        return fail(error, QStringLiteral("Não foi possível criar a pasta %1.").arg(path.section(QLatin1Char('/'), 0, -2)));
    return F::writeLines(path, out, width, std::nullopt, error);
}

// The data both halves read, loaded once.
struct Season {
    QList<Row> races;                   // concurso in race-key order
    QHash<QString, int> raceIndex;      // chave_concurso -> index in races
    QList<Row> movs;                    // tmov in race-key order
    QHash<QString, QString> names;      // chave_concorrente -> tconcorr.nome
    QHash<QString, Row> pigeons;        // ring -> tpombos row

    // Must succeed before name() or race() is used. The pigeon table is read only on request: the
    // totals look pigeons up by ring, while the per-race files take the ring straight from the
    // movement.
    bool load(Db &db, bool withPigeons, QString *error)
    {
        auto r = readAll(db, QStringLiteral("concurso"), QStringLiteral("concurso"), error);
        if (!r)
            return false;
        races = *r;
        // A later race with the same year and number replaces the earlier index here, whereas
        // names and pigeons below keep the first row found for a key.
        for (int i = 0; i < races.size(); ++i)
            raceIndex.insert(keys::chave_concurso(n(races[i], "ano"), n(races[i], "numero")), i);
        auto m = readAll(db, QStringLiteral("tmov"), QStringLiteral("tmov"), error);
        if (!m)
            return false;
        movs = *m;
        auto c = readAll(db, QStringLiteral("tconcorr"), QString(), error);
        if (!c)
            return false;
        for (const Row &x : *c) {
            const QString k = keys::chave_concorrente(n(x, "associacao"), s(x, "colectivid"), n(x, "numero"));
            if (!names.contains(k))
                names.insert(k, s(x, "nome"));
        }
        if (withPigeons) {
            auto p = readAll(db, QStringLiteral("tpombos"), QStringLiteral("tpombos"), error);
            if (!p)
                return false;
            for (const Row &x : *p)
                if (!pigeons.contains(s(x, "anilha")))
                    pigeons.insert(s(x, "anilha"), x);
        }
        return true;
    }
    // Gives an empty name when the competitor is not in tconcorr; the row is still written.
    QString name(qint64 assoc, const QString &club, qint64 numero) const
    {
        return names.value(keys::chave_concorrente(assoc, club, numero));
    }
    // Returns a pointer into races, or null when no race has the movement's year and number, so
    // callers must test it. The list must not change while such a pointer is in use.
    const Row *race(const Row &mov) const
    {
        const auto it = raceIndex.constFind(keys::chave_concurso(n(mov, "ano"), n(mov, "numero")));
        return it == raceIndex.constEnd() ? nullptr : &races[*it];
    }
};

// A gathered row of the results list: a competitor, a pigeon or a movement.
struct Entry {
    qint64 assoc = 0;
    QString club;
    qint64 numero = 0;
    QString name;
    // Points into Season::movs, so the Season must outlive the entry. It stays null for competitor
    // rows and for the season totals.
    const Row *mov = nullptr;   // the movement (pigeon lines of a race)
    QString ring;
    QString sex;
    Decimal points{0, 3};
    Decimal speed{0, 4};        // speed sum of the totals
    qint64 place = 0;
    bool tied = false;
    // Holds the row's index at the moment it was added, which makes it unique within a list and
    // lets it settle full ties in rank().
    int seq = 0;                // order of gathering
};

// Most points first; then the higher speed; then the order gathered. Places
// are given in this order, so equal points get consecutive places.
void rank(QList<Entry> &rows, bool dropNonPositive)
{
    if (dropNonPositive)
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Entry &e) { return e.points <= Decimal(0); }),
                   rows.end());
    std::stable_sort(rows.begin(), rows.end(), [](const Entry &a, const Entry &b) {
        if (a.points != b.points)
            return a.points > b.points;
        if (a.speed != b.speed)
            return a.speed > b.speed;
        return a.seq < b.seq;
    });
    for (int i = 0; i < rows.size(); ++i)
        rows[i].place = i + 1;
}

// Equal points share the place of the first of their run (10, 8, 8, 5 -> 1, 2, 2, 4).
void sharePlaces(QList<Entry> &rows)
{
    for (int i = 1; i < rows.size(); ++i)
        if (rows[i].points == rows[i - 1].points) {
            rows[i].place = rows[i - 1].place;
            rows[i].tied = rows[i - 1].tied = true;
        }
}

// ---- the race list and the per-race files ----

QString raceLine(const Row &r, const Options &o, qint64 sent, qint64 young, qint64 classify)
{
    const int zoneWidth = columnWidth(QStringLiteral("bk_c_p"), QStringLiteral("zona"), 2);
    return F::join({F::text(QStringLiteral("G"), zoneWidth),
                    F::text(o.coord.trimmed() == QLatin1String("G") ? QStringLiteral("G") : QStringLiteral("C"), 1),
                    F::number(n(r, "ano"), 4), F::number(n(r, "numero"), 3), F::text(s(r, "nome"), 40),
                    F::date(r.value(QStringLiteral("data")).toDate()), F::text(s(r, "tipo"), 1),
                    F::text(s(r, "horasolta"), 8), F::text(s(r, "tempomorto"), 8), F::text(s(r, "tempomort1"), 8),
                    F::text(s(r, "tempomort2"), 8), F::number(n(r, "meridiana"), 7), F::number(n(r, "perpendic"), 7),
                    F::text(s(r, "grau1"), 3), F::text(s(r, "min1"), 2), F::text(s(r, "seg1"), 4),
                    F::text(s(r, "grau2"), 3), F::text(s(r, "min2"), 2), F::text(s(r, "seg2"), 4),
                    F::number(n(r, "n_concorr"), 6), F::number(sent, 7), F::number(young, 7), F::number(classify, 7),
                    F::text(o.clubName, 39), F::text(o.clubCode, 3)});
}

// Lists every race that is not deleted, with no test of the official flags, unlike the per-race
// files.
bool buildRaceList(Db &db, const Season &season, const Options &o, QString *error)
{
    auto env = readAll(db, QStringLiteral("tenv"), QStringLiteral("tenv"), error);
    if (!env)
        return false;
    auto pct = readAll(db, QStringLiteral("tpontosp"), QStringLiteral("tpontosp"), error);
    if (!pct)
        return false;
    QHash<QString, std::pair<qint64, qint64>> sent;   // first tenv row of a race
    for (const Row &e : *env) {
        const QString k = keys::chave_concurso(n(e, "ano"), n(e, "numero"));
        if (!sent.contains(k))
            sent.insert(k, {n(e, "n_env"), n(e, "n_envb")});
    }
    // Shares are held as whole hundredths of a percent, the unit toClassify() expects; the first
    // row of a race type counts.
    QHash<QString, qint64> share;                      // race type -> hundredths
    for (const Row &p : *pct)
        if (!share.contains(s(p, "tipo")))
            share.insert(s(p, "tipo"), dec(p, "pepomg").rescaled(2).units());
    QStringList lines;
    for (const Row &r : season.races) {
        // A race without a tenv row gets 0 sent and 0 young, and a type without a share gets 0, so
        // its number to classify is 0 as well.
        const auto sy = sent.value(keys::chave_concurso(n(r, "ano"), n(r, "numero")), {0, 0});
        const qint64 classify = toClassify(sy.first, share.value(keys::pad(s(r, "tipo"), 1), 0));
        lines << raceLine(r, o, sy.first, sy.second, classify);
    }
    return writeThrough(db, QStringLiteral("bkexp"), lines, o.folder + QStringLiteral("/concurc.txt"), error);
}

// The competitors flag decides both how movements are gathered and which fields a line has, so the
// buffer must suit the line layout it selects.
struct RaceFile {
    const char *file;
    const char *caption;
    const char *buffer;
    bool competitors;     // one row per competitor (else per movement)
    bool designated;      // pc23: the club-name field
};

Decimal points(const Row &m, const char *column) { return dec(m, column); }

bool buildRaceFile(Db &db, const Season &season, const Options &o, const RaceFile &f, QString *error)
{
    const QString file = QString::fromLatin1(f.file);
    const QString caption = QString::fromUtf8(f.caption);
    const bool borN = o.borSep.trimmed() == QLatin1String("N");
    // The points column hangs on the file name and, for pc25.txt and pc26.txt, on borSep. With
    // "N", pc25.txt reads p_tipo7g and pc26.txt reads p_tipo1g; with any other value they read
    // p_tipo8g and p_tipo7g. The last branch also catches any name not listed.
    const char *column = file == QLatin1String("pc22.txt")   ? "p_tipo2g"
                         : file == QLatin1String("pc23.txt") ? "p_tipo21g"
                         : file == QLatin1String("pc24.txt") ? "p_tipo1g"
                         : file == QLatin1String("pc25.txt") ? (borN ? "p_tipo7g" : "p_tipo8g")
                                                             : (borN ? "p_tipo1g" : "p_tipo7g");
    // In this mode the pigeon files keep rows with zero points and print the place stored in the
    // movement instead of a computed one.
    const bool ownPlace = o.zeroPoints && (file == QLatin1String("pc23.txt") || file == QLatin1String("pc24.txt"));
    const int youngYear = previousYear2(o.chosenYear);
    const int colecWidth = columnWidth(QStringLiteral("bk_c_p"), QStringLiteral("nome_colec"), 40);

    show(o, caption);
    // Movements of each race: tmov is in race-key order, so a race's movements are one run.
    QHash<QString, QPair<int, int>> runs;
    // Stores each race as a half-open range of indexes: if movements 0 to 4 belong to one race and
    // 5 to 7 to the next, the ranges are {0, 5} and {5, 8}. This works only while tmov is sorted
    // by race key; otherwise a range would also cover movements of other races.
    for (int i = 0; i < season.movs.size(); ++i) {
        const QString k = keys::chave_concurso(n(season.movs[i], "ano"), n(season.movs[i], "numero"));
        auto it = runs.find(k);
        if (it == runs.end())
            runs.insert(k, {i, i + 1});
        else
            it->second = i + 1;
    }

    QStringList lines;
    for (const Row &r : season.races) {
        show(o, caption + QStringLiteral(" : Concurso ") + keys::str(n(r, "numero"), 3) + QLatin1Char('/') +
                    keys::str(n(r, "ano"), 4));
        // An official race always counts. Another race counts only through its own flag, noc for
        // competitor files and nop for pigeon files, so one race can appear in one kind and not in
        // the other.
        const bool passes = is(r, "oficial", "S") || is(r, f.competitors ? "noc" : "nop", "S");
        if (!passes)
            continue;
        // A race without movements gets the empty range {0, 0} and adds no lines.
        const auto run = runs.value(keys::chave_concurso(n(r, "ano"), n(r, "numero")), {0, 0});
        QList<Entry> rows;
        QHash<QString, int> byCompetitor;
        for (int i = run.first; i < run.second; ++i) {
            const Row &m = season.movs[i];
            // The selection of young birds depends on borSep. When it is not "N", pc25.txt takes
            // only movements flagged in tipo7. When it is "N", pc26.txt goes by the ring: for
            // chosen year 2024 it keeps rings whose 9th and 10th characters read 23.
            if (file == QLatin1String("pc25.txt") && !borN && !is(m, "tipo7", "S"))
                continue;
            if (file == QLatin1String("pc26.txt") && borN && ringYear(s(m, "anilha")) != youngYear)
                continue;
            Entry e;
            e.assoc = n(m, "associacao");
            e.club = s(m, "colectivid");
            e.numero = n(m, "concorre");
            e.name = season.name(e.assoc, e.club, e.numero);
            // Competitor files add up all of a competitor's movements in the race. The hash stores
            // an index and not a pointer, because appending to the list can move its elements.
            if (f.competitors) {
                const QString k = keys::chave_concorrente(e.assoc, e.club, e.numero);
                auto it = byCompetitor.find(k);
                if (it == byCompetitor.end()) {
                    e.seq = rows.size();
                    it = byCompetitor.insert(k, rows.size());
                    rows << e;
                }
                rows[*it].points += points(m, column);
            } else {
                e.mov = &m;
                e.points = points(m, column);
                e.speed = dec(m, "media");
                e.place = n(m, "lgpombo");
                e.seq = rows.size();
                rows << e;
            }
        }
        // Only files with one row per movement can take this branch, since it reads through e.mov.
        // The stable sort leaves equal points in movement order, and the printed places need not
        // be consecutive. The other branch drops rows with zero or negative points and replaces
        // the stored place with a computed one.
        if (ownPlace) {
            std::stable_sort(rows.begin(), rows.end(), [](const Entry &a, const Entry &b) { return a.points > b.points; });
            for (Entry &e : rows)
                e.place = n(*e.mov, "lgpombo");
        } else {
            rank(rows, true);
        }
        for (const Entry &e : rows) {
            QStringList fields = {F::number(e.assoc, 2), QStringLiteral("G"), F::number(n(r, "ano"), 4),
                                  F::number(n(r, "numero"), 3), F::number(e.place, 5)};
            if (f.competitors) {
                fields << F::text(e.club, 3) << F::number(e.numero, 5) << F::text(e.name, 40)
                       << F::number(e.points, 7, 0);
            } else {
                const Row &m = *e.mov;
                fields << F::text(s(m, "anilha"), 10) << F::text(s(m, "tipo1"), 1) << F::text(s(m, "tipo2"), 1)
                       << F::text(s(m, "tipo3"), 1) << F::text(e.club, 3) << F::number(e.numero, 5)
                       << F::text(e.name, 40);
                // pc23.txt has one field more than pc24.txt at this point, so the fields after it
                // stand one position later.
                if (f.designated)
                    fields << F::text(QString(), colecWidth);
                fields << F::text(s(m, "horacheg"), 8) << F::number(n(m, "av_at"), 5)
                       << F::number(dec(m, "distancia"), 11, 1) << F::number(dec(m, "media"), 9, 4)
                       << F::number(e.points, 7, 0);
            }
            lines << F::join(fields);
        }
    }
    // Runs even when no race qualified, so a file from an earlier run is replaced and not left
    // with old results.
    return writeThrough(db, QString::fromLatin1(f.buffer), lines, o.folder + QLatin1Char('/') + file, error);
}

// ---- the season totals ----

struct TotalsFile {
    const char *file;
    const char *caption;
    bool competitors;
    bool speedOrder;      // tc32/tc33
};

bool buildTotalsFile(Db &db, const Season &season, const Options &o, const TotalsFile &f, QString *error)
{
    const QString file = QString::fromLatin1(f.file);
    const QString caption = QString::fromUtf8(f.caption);
    const bool borN = o.borSep.trimmed() == QLatin1String("N");
    const char *column = file == QLatin1String("tc32.txt")   ? "p_tipo2g"
                         : file == QLatin1String("tc33.txt") ? "p_tipo1g"
                         : file == QLatin1String("tc34.txt") ? (borN ? "p_tipo7g" : "p_tipo8g")
                                                             : (borN ? "p_tipo1g" : "p_tipo7g");
    const bool raceFlagCounts = f.speedOrder;   // tc32/tc33 accept the race's noc/nop
    // Applies to tc33.txt alone: the competitor number then comes from the pigeon's row, while the
    // association and club stay those of the movement.
    const bool virtualTeams = file == QLatin1String("tc33.txt") && o.eVirtual.trimmed() == QLatin1String("S");
    const bool youngOnly = file == QLatin1String("tc35.txt");

    show(o, caption);
    // Each pass ranks the movements anew and adds its block to the same file. The first four take
    // one race type each; "T" takes all types, including movements whose race is not found, as
    // long as the movement itself is flagged official.
    static const std::pair<const char *, const char *> passes[] = {
        {"V", ": Velocidade"}, {"M", ": Meio Fundo"}, {"F", ": Fundo"}, {"G", ": Grande Fundo"}, {"T", ": Total"}};
    QStringList lines;
    for (const auto &[type, suffix] : passes) {
        const QString pass = QString::fromLatin1(type);
        show(o, caption + QString::fromUtf8(suffix));
        QList<Entry> rows;
        QHash<QString, int> index;
        for (const Row &m : season.movs) {
            const Row *race = season.race(m);
            const QString raceType = race ? s(*race, "tipo").trimmed() : QString();
            // The reference year is the movement's own, not the chosen year used for pc26.txt, so
            // a 2023 movement asks for rings reading 22.
            if (youngOnly && ringYear(s(m, "anilha")) != previousYear2(int(n(m, "ano"))))
                continue;
            if (pass != QLatin1String("T") && raceType != pass)
                continue;
            // The race pointer can be null, so it is tested before its flag is read.
            const bool official = is(m, "oficial", "S") ||
                                  (raceFlagCounts && race && is(*race, f.competitors ? "noc" : "nop", "S"));
            if (!official)
                continue;
            const QString ring = s(m, "anilha");
            const Row *pigeon = nullptr;
            if (!f.competitors) {
                const auto it = season.pigeons.constFind(ring);
                if (it != season.pigeons.constEnd())
                    pigeon = &*it;
            }
            Entry e;
            e.assoc = n(m, "associacao");
            e.club = s(m, "colectivid");
            e.numero = (virtualTeams && pigeon) ? n(*pigeon, "numero") : n(m, "concorre");
            e.name = season.name(e.assoc, e.club, e.numero);
            e.ring = ring;
            e.sex = pigeon ? s(*pigeon, "sexo") : QString();
            // Competitor totals add up by competitor key, pigeon totals by ring, so a pigeon that
            // flew for two competitors still has a single row.
            const QString k = f.competitors ? keys::chave_concorrente(e.assoc, e.club, e.numero) : ring;
            auto it = index.find(k);
            if (it == index.end()) {
                e.seq = rows.size();
                it = index.insert(k, rows.size());
                rows << e;
            } else {
                // The row carries the competitor of its last counted movement.
                Entry &row = rows[*it];
                row.assoc = e.assoc;
                row.club = e.club;
                row.numero = e.numero;
                row.name = e.name;
                row.sex = e.sex;
            }
            Entry &row = rows[*it];
            const Decimal p = dec(m, column);
            row.points += p;
            // Speed is added only for movements that scored, so a fast flight without points does
            // not help in a tie.
            if (f.speedOrder && p > Decimal(0))
                row.speed += dec(m, "media");
        }
        if (!f.speedOrder)
            for (Entry &e : rows)
                e.speed = Decimal(0, 4);
        // The order of these two calls matters: sharePlaces() relies on the sorted rows and on the
        // places that rank() has just given.
        rank(rows, true);
        sharePlaces(rows);
        if (f.speedOrder) {
            // Within a shared place, the higher speed sum first; rank() already
            // put equal points in falling speed, so the order stands.
            for (Entry &e : rows)
                if (!e.tied)
                    e.speed = Decimal(0, 4);
        }
        for (const Entry &e : rows) {
            // The limit is on the place, not on the number of lines: with best = 2 and places 1,
            // 2, 2, 4, three lines are written. A best of 0 writes none.
            if (e.place > o.best)
                continue;
            QStringList fields = {F::number(e.assoc, 2), QStringLiteral("G"), pass, F::number(e.place, 5)};
            if (!f.competitors)
                fields << F::text(e.ring, 10) << F::text(e.sex, columnWidth(QStringLiteral("tpombos"), QStringLiteral("sexo"), 1));
            fields << F::text(e.club, 3) << F::number(e.numero, 5) << F::text(e.name, 40) << F::number(e.points, 7, 0)
                   << F::number(o.chosenYear, 4) << F::number(o.chosenNumber, 3);
            lines << F::join(fields);
        }
    }
    return writeThrough(db, QStringLiteral("bk2"), lines, o.folder + QLatin1Char('/') + file, error);
}

// The order here is both the building order and the order builtFiles() reports. buildRaceFile()
// compares these file names to choose columns and filters, so a name changed here must be changed
// there and in raceFileBuilt() too.
const RaceFile kRaceFiles[] = {
    {"pc22.txt", "Provas - Concorrentes", "bk2", true, false},
    {"pc23.txt", "Provas - Pombos Designados", "bk3", false, true},
    {"pc24.txt", "Provas - Pombos", "bk3", false, false},
    {"pc25.txt", "Provas - Concorrentes (Borrachos)", "bk2", true, false},
    {"pc26.txt", "Provas - Borrachos", "bk3", false, false},
};
// These names likewise drive the choices in buildTotalsFile(); a name it does not know would read
// the tc35.txt columns.
const TotalsFile kTotals[] = {
    {"tc32.txt", "Totais - Concorrentes", true, true},
    {"tc33.txt", "Totais - Pombos", false, true},
    {"tc34.txt", "Totais - Concorrentes (Borrachos)", true, false},
    {"tc35.txt", "Totais - Borrachos", false, false},
};

// Serves race files and totals alike, and both the builders and builtFiles() ask it, so the
// reported list matches what is built. Names without a condition are always built.
bool raceFileBuilt(const QString &file, const Options &o)
{
    if (file == QLatin1String("pc23.txt"))
        return o.designated;
    if (file == QLatin1String("pc25.txt") || file == QLatin1String("pc26.txt") ||
        file == QLatin1String("tc34.txt") || file == QLatin1String("tc35.txt"))
        return o.juniors;
    return true;
}

bool checkFolder(const Options &o, QString *error)
{
    if (o.folder.isEmpty())
        return fail(error, QStringLiteral("Pasta de saída indisponível."));
    if (!QDir().mkpath(o.folder))
        return fail(error, QStringLiteral("Não foi possível criar a pasta %1.").arg(o.folder));
    return true;
}

} // namespace

// Works in whole numbers to avoid floating-point rounding. Sending 25 pigeons at 10.00 % gives 25
// × 1000 = 25000, and (25000 + 5000) / 10000 = 3, so 2.5 becomes 3. Negative products are negated
// first because integer division cuts toward zero; -2.5 becomes -3.
qint64 toClassify(qint64 sent, qint64 shareHundredths)
{
    const qint64 q = sent * shareHundredths;     // ten-thousandths of a pigeon
    return q >= 0 ? (q + 5000) / 10000 : -((-q + 5000) / 10000);
}

// Leaves designated, juniors, zeroPoints, best and progress at their defaults for the caller to
// fill in. With best still 0, the totals files would have no lines.
Options Options::fromStore()
{
    Options o;
    const Store &st = Store::instance();
    o.coord = st.text(QStringLiteral("tconfig_coord"));
    o.borSep = st.text(QStringLiteral("tconfig_bor_sep"));
    o.eVirtual = st.text(QStringLiteral("tconfig_e_virtual"));
    o.clubName = st.text(QStringLiteral("nome_socio"));
    o.clubCode = st.text(QStringLiteral("__colect"));
    // Text that is not a number becomes 0 here without an error.
    o.chosenYear = st.value(QStringLiteral("__final_ano")).toString().trimmed().toInt();
    o.chosenNumber = st.value(QStringLiteral("__final_num")).toString().trimmed().toInt();
    const QString folder = st.text(QStringLiteral("__alojar_pasta"));
    o.folder = paths::map(folder.isEmpty() ? QStringLiteral("C:\\NXROUT\\NET") : folder);
    return o;
}

// Works from the options alone and does not look at the disk, so it can be called before or after
// a run.
QStringList builtFiles(const Options &o)
{
    QStringList out{QStringLiteral("concurc.txt")};
    for (const RaceFile &f : kRaceFiles)
        if (raceFileBuilt(QString::fromLatin1(f.file), o))
            out << QString::fromLatin1(f.file);
    for (const TotalsFile &f : kTotals)
        if (raceFileBuilt(QString::fromLatin1(f.file), o))
            out << QString::fromLatin1(f.file);
    return out;
}

bool buildRaceFiles(Db &db, const Options &o, QString *error)
{
    if (!checkFolder(o, error))
        return false;
    // Reset before any data is read, so the value stays 0 when a later step fails.
    setPub(QStringLiteral("actualiza_historico"), 0);   // set again by the delivery when a file is sent
    show(o, QStringLiteral("Analisando Concursos"));
    Season season;
    if (!season.load(db, false, error))
        return false;
    if (!buildRaceList(db, season, o, error))
        return false;
    // Stops at the first file that fails; files written before it stay in the folder.
    for (const RaceFile &f : kRaceFiles)
        if (raceFileBuilt(QString::fromLatin1(f.file), o) && !buildRaceFile(db, season, o, f, error))
            return false;
    return true;
}

// Loads its own Season, this time with pigeons, so it does not depend on buildRaceFiles() having
// run.
bool buildTotals(Db &db, const Options &o, QString *error)
{
    if (!checkFolder(o, error))
        return false;
    Season season;
    if (!season.load(db, true, error))
        return false;
    for (const TotalsFile &f : kTotals)
        if (raceFileBuilt(QString::fromLatin1(f.file), o) && !buildTotalsFile(db, season, o, f, error))
            return false;
    QString e;
    // Reached only after every totals file is written. After a failure the buffers keep their
    // lines until writeThrough() next empties them.
    for (const char *b : {"bkexp", "bk2", "bk3", "bk4", "bk5"})
        if (!scratch::limpa_bk(db, QString::fromLatin1(b), &e))
            return fail(error, e);
    return true;
}

// The totals are skipped when the race files fail. The season is read once in each half, so a
// change to the tables between the two reads would show only in the totals.
bool buildAll(Db &db, const Options &o, QString *error)
{
    return buildRaceFiles(db, o, error) && buildTotals(db, o, error);
}

} // namespace zrm::results
