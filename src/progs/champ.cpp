/*
 * Rebuilds the championship standings of the competitors from the movements of their races. A Run
 * reads races, movements and competitors into memory, links them by index, and for each
 * championship sums points into a working list, places it and copies the places to the
 * competitors. Totals, best places and final numbering follow, and only then are the results
 * written back, all inside one transaction. The public functions differ just in the tables they
 * choose and the Op switches they set; the overloads without Settings read them from the store.
 */
#include "progs/champ.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/keys.h"
#include "platform/schema.h"
#include "platform/store.h"

#include <QHash>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace zrm::champ {

namespace {

// Column suffixes by championship number: index 1 names lugarm, pontosm, finalm and mediam. The
// first four line up with kType, and index 4 is T, which has no race type of its own.
const char *const kSuffix[5] = {"v", "m", "f", "g", "t"};
const char *const kType[4] = {"V", "M", "F", "G"};
constexpr int T = 4;           // the total championship
// Stands for "no place" or "no total". Since it sorts after smaller values, competitors without a
// result fall to the end of an ascending order with no special case.
constexpr qint64 Empty = 99999;

// How competitors without points are placed: Shared gives them all the place after the last
// scorer, ScorersOnly gives them 0, Removed takes them out of the working list.
enum class Placing { Shared, ScorersOnly, Removed };

// The switches that tell the runs apart. The defaults give a full rebuild of all five
// championships; with full off, one type championship and the total are rebuilt and the others
// keep their stored values.
struct Op {
    bool zone = false;
    bool full = true;
    Placing placing = Placing::Shared;
    bool absent = true;            // place the absent members in the type championships
    bool totalsByPoints = true;    // totals by places and points (else by places)
    bool pigeonBest = false;       // best places from the pigeons' places
    bool listMedia = false;        // the working list sums speeds; mediad is written
    bool jaMovs = false;           // concurso.ja_movs is the run's scratch mark
};

// A variant that does not hold a Decimal is read as a whole number with no decimals; an invalid
// one gives 0.
Decimal toDec(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    return Decimal(v.toLongLong(), 0);
}

// Returns false so that a caller can store the message and leave in one statement; error may be
// null.
bool fail(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Bulk read of some columns of a table's live rows, converted from storage.
struct Rows {
    // The lists run in parallel: values[i] belongs to rowids[i], and its cells follow the order of
    // cols, which is the order in which the names were asked for.
    QList<catalog::Column> cols;
    QList<qint64> rowids;
    QList<QList<QVariant>> values;
};

// Appends to out, so it must come in empty. A column the table lacks fails the whole read before
// any query runs.
bool readRows(Db &db, const QString &table, const QStringList &names, Rows &out, QString *error)
{
    const QList<catalog::Column> all = schema::columns(db, table);
    QStringList sel{QStringLiteral("rowid")};
    for (const QString &n : names) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const catalog::Column &c) {
            return c.name.compare(n, Qt::CaseInsensitive) == 0;
        });
        if (it == all.end())
            return fail(error, QStringLiteral("A tabela %1 não tem a coluna %2.").arg(table, n));
        out.cols << *it;
        sel << quoted(it->name);
    }
    bool ok = false;
    // The order by rowid matters to the callers: where several rows share a key, they keep the
    // first one they meet.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE \"_deleted\" = 0 ORDER BY rowid")
                              .arg(sel.join(QLatin1String(", ")), db.ref(table)),
                          {}, &ok);
    if (!ok)
        return fail(error, db.lastError());
    while (q.next()) {
        out.rowids << q.value(0).toLongLong();
        QList<QVariant> row;
        row.reserve(out.cols.size());
        // Result column 0 is the rowid, so the value of cols[i] is at i + 1.
        for (int i = 0; i < out.cols.size(); ++i)
            row << catalog::fromStorage(out.cols[i], q.value(i + 1));
        out.values << row;
    }
    return true;
}

// One UPDATE per row by rowid, the values converted to storage by column.
class Writer {
public:
    Writer(Db &db, const QString &table) : db_(db), table_(table), ref_(db.ref(table))
    {
        cols_ = schema::columns(db, table);
    }
    // Unlike insert(), an unknown column is an error here, because leaving it out would silently
    // keep an old standing in the row.
    bool update(qint64 rowid, const QList<std::pair<QString, QVariant>> &values, QString *error)
    {
        QStringList sets;
        QVariantList binds;
        for (const auto &[name, value] : values) {
            const catalog::Column *c = column(name);
            if (!c)
                return fail(error, QStringLiteral("A tabela %1 não tem a coluna %2.").arg(table_, name));
            QString why;
            const QVariant stored = catalog::toStorage(*c, value, &why);
            if (!stored.isValid())
                return fail(error, QStringLiteral("%1.%2: %3").arg(table_, name, why));
            sets << quoted(c->name) + QStringLiteral(" = ?");
            binds << stored;
        }
        // The rowid is bound last, to match the placeholder of the WHERE clause after those of the
        // SET list.
        binds << rowid;
        bool ok = false;
        db_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(ref_, sets.join(QLatin1String(", "))), binds,
                 &ok);
        return ok ? true : fail(error, db_.lastError());
    }
    bool insert(const QList<std::pair<QString, QVariant>> &values, QString *error)
    {
        QStringList names, marks;
        QVariantList binds;
        for (const auto &[name, value] : values) {
            const catalog::Column *c = column(name);
            if (!c)
                continue;   // a working-list column this copy does not have
            QString why;
            const QVariant stored = catalog::toStorage(*c, value, &why);
            if (!stored.isValid())
                return fail(error, QStringLiteral("%1.%2: %3").arg(table_, name, why));
            names << quoted(c->name);
            marks << QStringLiteral("?");
            binds << stored;
        }
        bool ok = false;
        db_.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(ref_, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                 binds, &ok);
        return ok ? true : fail(error, db_.lastError());
    }
    // The pointer goes into cols_, which does not change after construction, so it holds as long
    // as the Writer does.
    const catalog::Column *column(const QString &name) const
    {
        for (const catalog::Column &c : cols_)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }

private:
    Db &db_;
    QString table_;
    QString ref_;
    QList<catalog::Column> cols_;
};

// A default Race, with known false, stands for a race that has movements but no live row in
// concurso; collect() skips its movements.
struct Race {
    bool known = false;   // in concurso
    int type = -1;        // 0..3 for V, M, F, G; -1 for any other type
    QString tipo;
    bool noc = false;
    QString progress;     // "Até à prova 2024/7 - Nome"
};

// A competitor met in the movements, by the key the movements give.
struct Entrant {
    // comp is set once by loadCompetitors(). list follows the working list and must be reset
    // whenever that list is emptied, or collect() would add points to a row that is gone.
    QString key;
    qint64 assoc = 0;
    QString club;
    qint64 numero = 0;
    int comp = -1;        // its row of the competitor table, -1 when none
    int list = -1;        // its row of the working list, -1 when none
};

// A movement as the walks need it: its race and competitor by index, its numbers typed.
struct Movement {
    // While the table is being read, race and entrant number things in the order they are first
    // met; loadMovements() then replaces both with the rank in key order, and the rest of the run
    // relies on that.
    int race = 0;
    int entrant = 0;
    bool oficial = false;
    Decimal p2g, p2t, media;
    qint64 lgpombo = 0;
};

// The arrays of five are indexed by championship, V, M, F, G and then T. best holds distinct
// places in ascending order, with unused slots at Empty, and nbest counts how often each was
// reached.
struct Competitor {
    qint64 rowid = 0;
    QString key;
    qint64 lugar[5] = {0, 0, 0, 0, 0};
    Decimal pontos[5];
    QString final[5];
    Decimal media[5];
    qint64 best[4] = {Empty, Empty, Empty, Empty};
    qint64 nbest[4] = {0, 0, 0, 0};
    qint64 totalg = Empty, totalgd = Empty, classg = 0, classgd = 0;
};

// pontos and lugar belong to the championship being worked on. The pair arrays keep the figures of
// all five in a full run, where pontos and lugar are zeroed between championships.
struct ListRow {
    int entrant = 0;
    QString tipo;
    Decimal pontos;
    qint64 lugar = 0;
    Decimal media;
    Decimal pairPontos[5];
    qint64 pairLugar[5] = {0, 0, 0, 0, 0};
};

// Offers a pigeon's place to a competitor's four best-place slots.
void offerPlace(Competitor &c, qint64 p)
{
    // Zero means that the pigeon has no place, and letting it in would make it the best of all.
    if (p <= 0)
        return;
    // A place already held only raises its count, which keeps the slots distinct.
    for (int i = 0; i < 4; ++i)
        if (c.best[i] == p) {
            ++c.nbest[i];
            return;
        }
    // The slots are in ascending order, so the first larger one marks the spot. With 3, 7, Empty,
    // Empty an offer of 5 gives 3, 5, 7, Empty, and a worse place than four held ones is dropped.
    for (int i = 0; i < 4; ++i)
        if (p < c.best[i]) {
            // Shifting starts at the far end so that no slot is overwritten before it is copied;
            // the fourth place falls off.
            for (int j = 3; j > i; --j) {
                c.best[j] = c.best[j - 1];
                c.nbest[j] = c.nbest[j - 1];
            }
            c.best[i] = p;
            c.nbest[i] = 1;
            return;
        }
}

// Meant for a single exec(): loading appends to the member lists, so a second call would count the
// movements twice.
class Run {
public:
    Run(Db &db, const Op &op, const Settings &s, const QString &movTable, const QString &conTable, int type,
        const Progress &progress)
        : db_(db), op_(op), s_(s), mov_(movTable), con_(conTable), type_(type), meter_(progress)
    {
    }

    // Load, compute, write, in that order. A failure at any step returns before the commit, and
    // the progress meter is finished only once the commit has succeeded.
    bool exec(QString *error)
    {
        // Scratch files must be attached before the transaction opens.
        const bool haveList = db_.exists(QStringLiteral("bk_c_p")) && db_.use(QStringLiteral("bk_c_p"));
        // Read and written under one transaction: what is read is what is rebuilt.
        Transaction tx(db_);
        if (!tx.ok())
            return fail(error, db_.lastError());
        // The work in all, from the highest row numbers (no count over the table).
        const qint64 movRows = db_.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(db_.ref(mov_))).toLongLong();
        const qint64 conRows = db_.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(db_.ref(con_))).toLongLong();
        // The movements are passed over once to load and once for each collect(): 1 + 5 in a full
        // run, 1 + 2 for a single type. Each competitor written adds one more. With 1000 movements
        // and 50 competitors a full run counts 6050 steps.
        meter_.start(movRows * (op_.full ? 6 : 3) + conRows);
        // Widening comes second because it measures the progress texts that load() has built.
        if (!load(error) || !widenProgressColumns(error))
            return false;
        compute();
        if (!writeCompetitors(error))
            return false;
        // A database without the working list is not an error; the standings are then the only
        // output.
        if (haveList && !writeList(error))
            return false;
        // There is no WHERE here: the mark is blanked on every row of concurso, whatever type was
        // run.
        if (op_.jaMovs) {
            bool ok = false;
            db_.exec(QStringLiteral("UPDATE %1 SET \"ja_movs\" = ' '").arg(db_.ref(QStringLiteral("concurso"))), {}, &ok);
            if (!ok)
                return fail(error, db_.lastError());
        }
        if (!tx.commit())
            return fail(error, db_.lastError());
        meter_.finish();
        return true;
    }

private:
    bool load(QString *error)
    {
        Rows races;
        if (!readRows(db_, QStringLiteral("concurso"),
                      {QStringLiteral("ano"), QStringLiteral("numero"), QStringLiteral("tipo"), QStringLiteral("noc"),
                       QStringLiteral("nome")},
                      races, error))
            return false;
        QHash<QString, Race> known;
        for (const auto &r : races.values) {
            const qint64 ano = r[0].toLongLong(), numero = r[1].toLongLong();
            const QString key = keys::chave_concurso(ano, numero);
            if (known.contains(key))
                continue;   // the first row of a key is the one a seek finds
            Race race;
            race.known = true;
            // A type outside V, M, F and G leaves race.type at -1, so that race counts in the
            // total championship and in none of the four others.
            race.tipo = r[2].toString().trimmed();
            for (int k = 0; k < 4; ++k)
                if (race.tipo == QLatin1String(kType[k]))
                    race.type = k;
            // In a race marked this way collect() counts the movements that are not official as
            // well.
            race.noc = r[3].toString().trimmed() == QLatin1String("S");
            race.progress = QStringLiteral("Até à prova %1/%2 - %3")
                                .arg(keys::str(ano, 4), QString::number(numero), r[4].toString().trimmed());
            known.insert(key, race);
        }
        // Movements must come first, since loadCompetitors() links the entrants they produced to
        // competitor rows.
        return loadMovements(known, error) && loadCompetitors(error);
    }

    // One pass over the movements with typed values; races and competitors are
    // numbered in the order of their keys, so the walk is one sort on integers.
    bool loadMovements(const QHash<QString, Race> &known, QString *error)
    {
        const QList<catalog::Column> cols = schema::columns(db_, mov_);
        // The positions in this list are fixed: the loop below picks out index 5, and the reading
        // loop takes q.value(0) to q.value(9) and the scales by the same numbers.
        const QStringList names{QStringLiteral("ano"),       QStringLiteral("numero"),   QStringLiteral("associacao"),
                                QStringLiteral("colectivid"), QStringLiteral("concorre"), QStringLiteral("oficial"),
                                QStringLiteral("p_tipo2g"),   QStringLiteral("p_tipo2t"), QStringLiteral("media"),
                                QStringLiteral("lgpombo")};
        QStringList sel;
        int scale[10] = {};
        for (int i = 0; i < names.size(); ++i) {
            const auto it = std::find_if(cols.begin(), cols.end(), [&](const catalog::Column &c) {
                return c.name.compare(names[i], Qt::CaseInsensitive) == 0;
            });
            if (it == cols.end())
                return fail(error, QStringLiteral("A tabela %1 não tem a coluna %2.").arg(mov_, names[i]));
            // The numbers are read raw, as whole units, and get their decimals back from the
            // column definition: 750 in a column with two decimals is 7.50.
            scale[i] = it->decimals;
            // For oficial the comparison is done in SQL, so the loop reads 1 or 0 instead of
            // building a string for each movement.
            sel << (i == 5 ? QStringLiteral("trim(%1) = 'S'") : QStringLiteral("%1")).arg(quoted(it->name));
        }
        // The search cannot come up empty, since the loop above has already failed if colectivid
        // is missing.
        const catalog::Column clubCol = *std::find_if(cols.begin(), cols.end(), [](const catalog::Column &x) {
            return x.name.compare(QLatin1String("colectivid"), Qt::CaseInsensitive) == 0;
        });
        QSqlQuery q(db_.sql());
        // The rows are read once from start to end, so the driver need not keep those already
        // passed.
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE \"_deleted\" = 0")
                        .arg(sel.join(QLatin1String(", ")), db_.ref(mov_))))
            return fail(error, errorText(q.lastError(), mov_));
        // Races, clubs and entrants get small numbers when first met, so that keys are built once
        // for each distinct one and not for every movement.
        QHash<std::pair<qint64, qint64>, int> raceOf;
        QHash<QString, int> clubOf;
        QList<QString> clubs;
        QHash<std::pair<qint64, qint64>, int> entrantOf;   // (association, club), number
        QList<std::pair<qint64, qint64>> raceIds;
        while (q.next()) {
            Movement m;
            const std::pair<qint64, qint64> race{q.value(0).toLongLong(), q.value(1).toLongLong()};
            auto r = raceOf.constFind(race);
            if (r == raceOf.constEnd()) {
                r = raceOf.insert(race, raceIds.size());
                raceIds << race;
            }
            m.race = *r;
            const QString club = q.value(3).toString();
            auto c = clubOf.constFind(club);
            if (c == clubOf.constEnd()) {
                c = clubOf.insert(club, clubs.size());
                clubs << club;
            }
            const qint64 assoc = q.value(2).toLongLong(), numero = q.value(4).toLongLong();
            // Packs association and club number into one integer: association 3 with club 5 gives
            // 3 * 1048576 + 5 = 3145733. Pairs stay distinct as long as there are fewer than
            // 1048576 different clubs.
            const std::pair<qint64, qint64> who{assoc * (qint64(1) << 20) + *c, numero};
            auto e = entrantOf.constFind(who);
            if (e == entrantOf.constEnd()) {
                e = entrantOf.insert(who, entrants_.size());
                Entrant n;
                n.assoc = assoc;
                // The raw club text serves only to tell clubs apart; the key needs the converted
                // value, as loadCompetitors() builds its keys from converted values too.
                n.club = catalog::fromStorage(clubCol, club).toString();
                n.numero = numero;
                n.key = keys::chave_concorrente(n.assoc, n.club, n.numero);
                entrants_ << n;
            }
            m.entrant = *e;
            m.oficial = q.value(5).toLongLong() != 0;
            m.p2g = Decimal::fromUnits(q.value(6).toLongLong(), scale[6]);
            m.p2t = Decimal::fromUnits(q.value(7).toLongLong(), scale[7]);
            m.media = Decimal::fromUnits(q.value(8).toLongLong(), scale[8]);
            m.lgpombo = q.value(9).toLongLong();
            movs_ << m;
            meter_.add();
        }
        // next() returns false on an error just as it does at the end, so without this check a
        // broken read would pass for a complete one.
        if (q.lastError().isValid())
            return fail(error, errorText(q.lastError(), mov_));

        // The walk of the tmov tag: races in ascending key order, then competitors.
        QList<std::pair<QString, int>> raceKeys;
        for (int i = 0; i < raceIds.size(); ++i)
            raceKeys << std::pair{keys::chave_concurso(raceIds[i].first, raceIds[i].second), i};
        std::sort(raceKeys.begin(), raceKeys.end());
        // raceRank turns the number by first sight into the rank by key. If the first race met has
        // the higher of two keys, raceRank is {1, 0}. races_ is filled in rank order, with a
        // default Race for each key not found in concurso.
        QList<int> raceRank(raceIds.size());
        for (int i = 0; i < raceKeys.size(); ++i) {
            raceRank[raceKeys[i].second] = i;
            races_ << known.value(raceKeys[i].first);
        }
        QList<int> order(entrants_.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [this](int a, int b) { return entrants_[a].key < entrants_[b].key; });
        // One entrant a key: keys are what the working list is found by.
        QList<int> entrantRank(entrants_.size());
        QList<Entrant> sorted;
        sorted.reserve(entrants_.size());
        // Entrants whose raw values differ may still give the same key; they share one rank and
        // their movements are merged. If 0 and 1 have equal keys and 2 a lower one, the ranks are
        // 1, 1 and 0.
        for (int i : order) {
            if (sorted.isEmpty() || sorted.last().key != entrants_[i].key)
                sorted << entrants_[i];
            entrantRank[i] = sorted.size() - 1;
        }
        for (Movement &m : movs_) {
            m.race = raceRank[m.race];
            m.entrant = entrantRank[m.entrant];
        }
        entrants_ = sorted;
        // With the ranks in place this is the order of race key and then entrant key. collect()
        // needs it: the last counted movement then belongs to the highest race key, whose text and
        // type it keeps.
        std::stable_sort(movs_.begin(), movs_.end(), [](const Movement &a, const Movement &b) {
            return a.race != b.race ? a.race < b.race : a.entrant < b.entrant;
        });
        return true;
    }

    bool loadCompetitors(QString *error)
    {
        // Three key columns come first, then four for each championship, hence the 3 + 4 * k
        // below: for k = 1 lugarm is at 7, pontosm at 8, finalm at 9 and mediam at 10.
        QStringList names{QStringLiteral("associacao"), QStringLiteral("colectivid"), QStringLiteral("numero")};
        for (int c = 0; c < 5; ++c)
            names << QStringLiteral("lugar%1").arg(QLatin1String(kSuffix[c]))
                  << QStringLiteral("pontos%1").arg(QLatin1String(kSuffix[c]))
                  << QStringLiteral("final%1").arg(QLatin1String(kSuffix[c]))
                  << QStringLiteral("media%1").arg(QLatin1String(kSuffix[c]));
        Rows comps;
        if (!readRows(db_, con_, names, comps, error))
            return false;
        // Tested here so that a run which has to write mediad fails before any table is changed.
        if (op_.listMedia && !schema::hasColumn(db_, con_, QStringLiteral("mediad")))
            return fail(error, QStringLiteral("A tabela %1 não tem a coluna mediad.").arg(con_));
        QHash<QString, int> compIndex;
        for (int i = 0; i < comps.values.size(); ++i) {
            const auto &r = comps.values[i];
            Competitor c;
            c.rowid = comps.rowids[i];
            c.key = keys::chave_concorrente(r[0].toLongLong(), r[1].toString(), r[2].toLongLong());
            // The stored standings are needed by a single-type run, which rebuilds two
            // championships but sums the places of the others as well.
            for (int k = 0; k < 5; ++k) {
                c.lugar[k] = r[3 + 4 * k].toLongLong();
                c.pontos[k] = toDec(r[4 + 4 * k]);
                c.final[k] = r[5 + 4 * k].toString().trimmed();
                c.media[k] = toDec(r[6 + 4 * k]);
            }
            // Only the first row of a key receives movements. Further rows with that key stay in
            // comps_ and are still placed, numbered and written like competitors who did not take
            // part.
            if (!compIndex.contains(c.key))
                compIndex.insert(c.key, comps_.size());
            comps_ << c;
        }
        // An entrant without a competitor row keeps -1: it still takes a place in the working
        // list, but has no standing to write.
        for (Entrant &e : entrants_)
            e.comp = compIndex.value(e.key, -1);
        return true;
    }

    // A competitor table made with narrower progress columns (an older data
    // folder) has them widened, so that every text of this run is stored whole.
    bool widenProgressColumns(QString *error)
    {
        qsizetype need = 0;
        for (const Race &r : races_)
            need = std::max(need, r.progress.size());
        for (const catalog::Column &c : schema::columns(db_, con_)) {
            // Without races need stays 0, so every column is wide enough and the table is left
            // alone.
            if (!c.name.startsWith(QLatin1String("final")) || c.kind != catalog::Kind::C || c.width >= need)
                continue;
            const catalog::Column wide{c.name + QStringLiteral("_w"), catalog::Kind::C, int(need), 0};
            const QString ref = db_.ref(con_);
            QString why;
            bool ok = schema::addColumn(db_, con_, wide, &why);
            // The text is copied to a wider column, the old column dropped and the new one given
            // its name. Each step runs only if the one before succeeded, so a failed copy never
            // leads to the drop.
            for (const QString &sql :
                 {QStringLiteral("UPDATE %1 SET %2 = substr(%3 || %4, 1, %5)")
                      .arg(ref, quoted(wide.name), quoted(c.name), wide.sqlDefault())
                      .arg(need),
                  QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(ref, quoted(c.name)),
                  QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(ref, quoted(wide.name), quoted(c.name))})
                if (ok)
                    db_.exec(sql, {}, &ok);
            if (!ok)
                return fail(error, QStringLiteral("Não foi possível alargar a coluna %1 da tabela %2.\n%3")
                                       .arg(c.name, con_, why.isEmpty() ? db_.lastError() : why));
        }
        return true;
    }

    // Null for an entrant without a competitor row. The pointer stays valid because comps_ does
    // not grow after loading.
    Competitor *competitor(const Entrant &e) { return e.comp < 0 ? nullptr : &comps_[e.comp]; }

    void reset()
    {
        for (Competitor &c : comps_) {
            for (int k = 0; k < 5; ++k) {
                // In a single-type run the other championships keep what was loaded, since
                // totals() adds them up with the rebuilt one.
                if (!op_.full && k != type_ && k != T)
                    continue;
                c.lugar[k] = 0;
                c.pontos[k] = Decimal();
                c.final[k].clear();
                c.media[k] = Decimal();
            }
            // Best places are cleared in both modes, as they are worked out anew from all the
            // races or all the summed championships.
            for (int i = 0; i < 4; ++i) {
                c.best[i] = Empty;
                c.nbest[i] = 0;
            }
            c.totalg = c.totalgd = Empty;
            if (op_.full)
                c.classg = c.classgd = 0;
        }
    }

    // Gathers championship k into the working list; returns its progress text.
    // offerAll: every counted movement of the walk offers its pigeon's place.
    QString collect(int k, bool offerOwn, bool offerAll)
    {
        // The total championship adds p_tipo2t instead of p_tipo2g when the setting is "S"; the
        // four types are not affected by it.
        const bool totalOnP2t = k == T && s_.pontosG == QLatin1String("S");
        int last = -1;   // the last race that gave a counted movement
        for (const Movement &m : movs_) {
            const Race &r = races_[m.race];
            if (!r.known)
                continue;
            if (!m.oficial && !r.noc)
                continue;
            Entrant &e = entrants_[m.entrant];
            Competitor *comp = competitor(e);
            // This comes before the type test, so races of every type offer places, while offerOwn
            // below sees only races of championship k. The callers turn on at most one of the two,
            // or a place would be counted twice.
            if (offerAll && comp)
                offerPlace(*comp, m.lgpombo);
            if (k != T && r.type != k)
                continue;
            const Decimal &pts = totalOnP2t ? m.p2t : m.p2g;
            // A row is made at the first counted movement even if it brings no points, which is
            // how competitors without points get into the list that place() ranks.
            if (e.list < 0) {
                e.list = list_.size();
                list_.append(ListRow{});
                list_.last().entrant = m.entrant;
            }
            ListRow &row = list_[e.list];
            // Overwritten by each movement, so the row ends with the type of its last counted
            // race.
            row.tipo = r.tipo;
            row.pontos += pts;
            const bool scores = pts > Decimal();
            if (op_.listMedia && scores)
                row.media += m.media;
            last = m.race;
            // Speeds are summed only over the races that gave points.
            if (comp && scores)
                comp->media[k] += m.media;
            if (offerOwn && comp)
                offerPlace(*comp, m.lgpombo);
        }
        meter_.add(movs_.size());
        // The text names the last race counted in this championship, and is empty when no movement
        // counted.
        return last < 0 ? QString() : races_[last].progress;
    }

    void clearList()
    {
        // The entrants must be unlinked while the rows still tell which ones they are.
        for (const ListRow &r : list_)
            entrants_[r.entrant].list = -1;
        list_.clear();
    }

    void place()
    {
        // Dropping rows shifts the positions of those that stay, so all links are cleared and then
        // set again from the new list. Removed entrants are left at -1 and get a fresh row if
        // collect() meets them later.
        if (op_.placing == Placing::Removed) {
            QList<ListRow> kept;
            for (const ListRow &r : list_)
                if (r.pontos > Decimal())
                    kept << r;
            clearList();
            list_ = kept;
            for (int i = 0; i < list_.size(); ++i)
                entrants_[list_[i].entrant].list = i;
        }
        QList<int> order(list_.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        // Entrants are numbered in key order: the lower number is the lower key.
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            // Higher points come first, then the higher speed sum, then the lower key. An entrant
            // has only one row, so no two rows compare equal and the result does not vary between
            // runs.
            const ListRow &x = list_[a], &y = list_[b];
            if (x.pontos != y.pontos)
                return x.pontos > y.pontos;
            if (x.media != y.media)
                return x.media > y.media;
            return x.entrant < y.entrant;
        });
        // The sort has put the scorers first. Points of 9, 5, 0 and 0 give the places 1, 2, 3, 3
        // with Shared and 1, 2, 0, 0 with ScorersOnly; with Removed only 1 and 2 are left.
        qint64 counter = 1;
        for (int i : order) {
            ListRow &r = list_[i];
            const bool scorer = r.pontos > Decimal();
            switch (op_.placing) {
            case Placing::Shared:
                r.lugar = counter;
                if (scorer)
                    ++counter;
                break;
            case Placing::ScorersOnly:
                r.lugar = scorer ? counter++ : 0;
                break;
            case Placing::Removed:
                r.lugar = counter++;
                break;
            }
        }
    }

    // Writes the working list's places into championship k; returns the last place written.
    qint64 writeBack(int k, const QString &progress)
    {
        qint64 last = 0;
        for (const ListRow &r : list_) {
            // An entrant without a competitor row has used up a place, so the places in the table
            // can have gaps, and its place does not count towards last.
            Competitor *c = competitor(entrants_[r.entrant]);
            if (!c)
                continue;
            c->lugar[k] = r.lugar;
            c->pontos[k] = r.pontos;
            c->final[k] = progress;
            last = std::max(last, r.lugar);
        }
        return last;
    }

    void placeAbsent(int k, qint64 last, const QString &progress)
    {
        // Relies on reset() having zeroed the places. All who are still at 0 share one place:
        // after a last place of 12 they get 13, and if nobody was placed they get 1. Their points
        // stay 0.
        for (Competitor &c : comps_)
            if (c.lugar[k] == 0) {
                c.lugar[k] = last + 1;
                c.final[k] = progress;
            }
    }

    // With the setting "1" the sums take in V, M, F and G, otherwise only the first three.
    int summedCount() const { return s_.geral == QLatin1String("1") ? 4 : 3; }

    // Adds up the places of the summed championships, where a lower total is better. The total
    // championship itself takes no part. Whoever meets no condition stays at Empty and sorts last.
    void totals()
    {
        const int n = summedCount();
        for (Competitor &c : comps_) {
            qint64 places = 0;
            Decimal points;
            bool every = true;
            for (int k = 0; k < n; ++k) {
                places += c.lugar[k];
                points += c.pontos[k];
                every = every && c.lugar[k] > 0;
            }
            c.totalg = c.totalgd = Empty;
            if (op_.totalsByPoints) {
                // Competitors who were absent hold a place as well in these runs, so points are
                // asked for too; without them a competitor who never scored would get a total.
                if (places > 0 && points > Decimal())
                    c.totalg = c.totalgd = std::min(places, Empty);
            } else if (places > 0) {
                // totalg accepts missing championships and totalgd does not: places 3, 0 and 5
                // give totalg 8 but leave totalgd at Empty.
                c.totalg = std::min(places, Empty);
                if (every)
                    c.totalgd = c.totalg;
            }
        }
    }

    // Fills the best slots from the competitor's own championship places instead of pigeons'
    // places. Places 4, 2 and 4 are sorted to 2, 4, 4 and give best 2, 4 with nbest 1, 2; the
    // other slots stay at Empty and 0.
    void bestChampionshipPlaces()
    {
        const int n = summedCount();
        for (Competitor &c : comps_) {
            QList<qint64> places;
            for (int k = 0; k < n; ++k)
                if (c.lugar[k] > 0)
                    places << c.lugar[k];
            std::sort(places.begin(), places.end());
            for (int i = 0; i < 4; ++i) {
                c.best[i] = Empty;
                c.nbest[i] = 0;
            }
            int slot = -1;
            for (qint64 p : places) {
                // The places are sorted, so equal ones are neighbours and comparing with the
                // current slot is enough.
                if (slot < 0 || c.best[slot] != p) {
                    if (++slot >= 4)
                        break;
                    c.best[slot] = p;
                }
                ++c.nbest[slot];
            }
        }
    }

    // Numbers all competitors from 1 with no shared numbers, once by totalg and once by totalgd.
    // Those at Empty are numbered too, after the rest.
    void numbering()
    {
        auto tieBreak = [this](int a, int b, bool d) {
            const Competitor &x = comps_[a], &y = comps_[b];
            const qint64 tx = d ? x.totalgd : x.totalg, ty = d ? y.totalgd : y.totalg;
            if (tx != ty)
                return tx < ty;
            // Slots are compared in turn, the place first and then how often it was reached.
            // Totals of 8 made of places 1, 3, 4 and 2, 2, 4 are decided at the first slot, in
            // favour of the 1.
            for (int i = 0; i < 4; ++i) {
                if (x.best[i] != y.best[i])
                    return x.best[i] < y.best[i];
                if (x.nbest[i] != y.nbest[i])
                    return x.nbest[i] > y.nbest[i];
            }
            if (x.media[T] != y.media[T])
                return x.media[T] > y.media[T];
            if (x.key != y.key)
                return x.key < y.key;
            // Two rows may share a key, and the rowid then still gives the sort a definite order.
            return x.rowid < y.rowid;
        };
        for (bool d : {false, true}) {
            QList<int> order(comps_.size());
            for (int i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&](int a, int b) { return tieBreak(a, b, d); });
            qint64 n = 1;
            for (int i : order)
                (d ? comps_[i].classgd : comps_[i].classg) = n++;
        }
    }

    void compute()
    {
        // Must come first: collect() adds to the media sums and offers places on top of what is
        // there, and placeAbsent() takes a 0 as not placed.
        reset();
        clearList();
        if (op_.full) {
            // T comes last on purpose: its points and places are the ones left in the list for
            // writeList().
            for (int k = 0; k < 5; ++k) {
                // Pigeons' places are offered in the type passes only. The T pass meets the same
                // movements again and would count them a second time.
                const QString progress = collect(k, op_.pigeonBest && k != T, false);
                place();
                for (ListRow &r : list_) {
                    r.pairPontos[k] = r.pontos;
                    r.pairLugar[k] = r.lugar;
                }
                const qint64 last = writeBack(k, progress);
                if (k != T) {
                    // The rows stay in the list because they hold the pair figures; only points
                    // and place start again. So a competitor met in V is also in the list for M,
                    // with 0 points if nothing is added there.
                    for (ListRow &r : list_) {
                        r.pontos = Decimal();
                        r.lugar = 0;
                    }
                    if (op_.absent)
                        placeAbsent(k, last, progress);
                }
            }
        } else {
            // Only one type is collected in this mode, so this single pass offers the pigeons'
            // places of all types.
            QString progress = collect(type_, false, op_.pigeonBest);
            place();
            const qint64 last = writeBack(type_, progress);
            if (op_.absent)
                placeAbsent(type_, last, progress);
            // The total starts from an empty list here, so that neither points nor speeds of the
            // type championship are carried into it.
            clearList();
            progress = collect(T, false, false);
            place();
            writeBack(T, progress);
        }
        totals();
        // In a pigeonBest run the slots were filled during collect(), and this call would
        // overwrite them.
        if (!op_.pigeonBest)
            bestChampionshipPlaces();
        numbering();
    }

    bool writeCompetitors(QString *error)
    {
        // Built after the widening, so the column definitions it checks against are the new ones.
        Writer w(db_, con_);
        for (const Competitor &c : comps_) {
            QList<std::pair<QString, QVariant>> v;
            for (int k = 0; k < 5; ++k) {
                const QString s = QLatin1String(kSuffix[k]);
                v << std::pair{QStringLiteral("lugar") + s, QVariant(c.lugar[k])}
                  << std::pair{QStringLiteral("pontos") + s, QVariant::fromValue(c.pontos[k])}
                  << std::pair{QStringLiteral("final") + s, QVariant(c.final[k])}
                  << std::pair{QStringLiteral("media") + s, QVariant::fromValue(c.media[k])};
            }
            for (int i = 0; i < 4; ++i)
                v << std::pair{QStringLiteral("lugar%1").arg(i + 1), QVariant(c.best[i])}
                  << std::pair{QStringLiteral("nlugar%1").arg(i + 1), QVariant(c.nbest[i])};
            v << std::pair{QStringLiteral("totalg"), QVariant(c.totalg)}
              << std::pair{QStringLiteral("totalgd"), QVariant(c.totalgd)}
              << std::pair{QStringLiteral("classg"), QVariant(c.classg)}
              << std::pair{QStringLiteral("classgd"), QVariant(c.classgd)};
            // Turns the speed sum round so that ascending mediad runs from the highest sum to the
            // lowest: 5432.10 is stored as 994567.90.
            if (op_.listMedia)
                v << std::pair{QStringLiteral("mediad"), QVariant::fromValue(Decimal(1000000, 0) - c.media[T])};
            if (!w.update(c.rowid, v, error))
                return false;
            meter_.add();
        }
        return true;
    }

    // The working list keeps the rows of the last championship collected.
    bool writeList(QString *error)
    {
        // The list is replaced as a whole, so the table is emptied first, rows marked as deleted
        // included.
        bool ok = false;
        db_.exec(QStringLiteral("DELETE FROM %1").arg(db_.ref(QStringLiteral("bk_c_p"))), {}, &ok);
        if (!ok)
            return fail(error, db_.lastError());
        Writer w(db_, QStringLiteral("bk_c_p"));
        for (const ListRow &r : list_) {
            const Entrant &e = entrants_[r.entrant];
            QList<std::pair<QString, QVariant>> v{
                {QStringLiteral("associacao"), e.assoc}, {QStringLiteral("colectivid"), e.club},
                {QStringLiteral("numero"), e.numero},    {QStringLiteral("tipo"), r.tipo},
                {QStringLiteral("pontos"), QVariant::fromValue(r.pontos)}, {QStringLiteral("lugar"), r.lugar}};
            if (op_.listMedia)
                v << std::pair{QStringLiteral("media"), QVariant::fromValue(r.media)};
            // Championships 0 to 4 go to p_tipo3g to p_tipo7g for the points and p_tipo3z to
            // p_tipo7z for the places. insert() skips those that the table does not have.
            if (op_.full)
                for (int k = 0; k < 5; ++k) {
                    v << std::pair{QStringLiteral("p_tipo%1g").arg(k + 3), QVariant::fromValue(r.pairPontos[k])}
                      << std::pair{QStringLiteral("p_tipo%1z").arg(k + 3), QVariant(r.pairLugar[k])};
                }
            if (!w.insert(v, error))
                return false;
        }
        return true;
    }

    Db &db_;
    Op op_;
    Settings s_;
    QString mov_, con_;
    // The championship a single-type run rebuilds besides the total; -1 in a full run, which does
    // not use it.
    int type_ = -1;
    progs::Meter meter_;
    QList<Race> races_;         // in key order
    QList<Entrant> entrants_;   // in key order
    QList<Movement> movs_;
    // In rowid order. Entrant::comp holds positions in this list, so it must not be reordered
    // after loading; numbering() sorts a list of indexes instead.
    QList<Competitor> comps_;
    // Entrant::list holds positions in this list, so place() sorts indexes and leaves the rows
    // where they are.
    QList<ListRow> list_;
};

// Gives the table name for a zone, or an empty string for a blank zone, "g" in either case, or a
// name the catalog rejects: prefix tmov with " A " gives tmova. Callers treat empty as an invalid
// zone.
QString zoneTable(const QString &prefix, const QString &zona)
{
    const QString code = zona.trimmed().toLower();
    if (code.isEmpty() || code == QLatin1String("g"))
        return {};
    const QString name = prefix + code;
    return catalog::validName(name) ? name : QString();
}

bool runZone(Db &db, const QString &zona, const Op &op, const Settings &s, QString *error, const Progress &progress)
{
    const QString mov = zoneMovementTable(zona), con = zoneCompetitorTable(zona);
    if (mov.isEmpty() || con.isEmpty())
        return fail(error, QStringLiteral("Zona inválida: %1").arg(zona));
    // Both tables must exist before a Run is made, so a zone with only one of them is reported by
    // name and nothing is touched.
    if (!schema::tableExists(db, mov) || !schema::tableExists(db, con))
        return fail(error, QStringLiteral("A zona %1 não tem as suas tabelas.").arg(zona.trimmed()));
    Run run(db, op, s, mov, con, -1, progress);
    return run.exec(error);
}

bool runMain(Db &db, const QString &tipo, const Op &op, const Settings &s, QString *error, const Progress &progress)
{
    int type = -1;
    // tipo matters only to a single-type run, and must be exactly V, M, F or G in capitals, apart
    // from spaces around it. Anything else fails before the database is read.
    if (!op.full) {
        for (int k = 0; k < 4; ++k)
            if (tipo.trimmed() == QLatin1String(kType[k]))
                type = k;
        if (type < 0)
            return fail(error, QStringLiteral("Tipo de prova inválido: %1").arg(tipo));
    }
    Run run(db, op, s, QStringLiteral("tmov"), QStringLiteral("tconcorr"), type, progress);
    return run.exec(error);
}

// Base for the full runs in which only scorers get a place, absent members get none and totals go
// by places alone.
Op zoneT()
{
    Op op;
    op.zone = true;
    op.placing = Placing::ScorersOnly;
    op.absent = false;
    op.totalsByPoints = false;
    return op;
}

Op perTypeT()
{
    Op op;
    op.full = false;
    op.placing = Placing::ScorersOnly;
    op.absent = false;
    op.totalsByPoints = false;
    return op;
}

} // namespace

Settings Settings::fromStore()
{
    // Trimmed because summedCount() and collect() compare these values with a bare "1" and "S".
    return {Store::instance().text(QStringLiteral("tconfig_geral")).trimmed(),
            Store::instance().text(QStringLiteral("tconfig_pontos_g")).trimmed()};
}

QString zoneMovementTable(const QString &zona) { return zoneTable(QStringLiteral("tmov"), zona); }
QString zoneCompetitorTable(const QString &zona) { return zoneTable(QStringLiteral("tcon"), zona); }

// Runs with the default switches: absent members are placed behind the others, and a total needs
// points.
bool desempz(Db &db, const QString &xyzona, const Settings &s, QString *error, const Progress &progress)
{
    Op op;
    op.zone = true;
    return runZone(db, xyzona, op, s, error, progress);
}

bool desempz_t(Db &db, const QString &xyzona, const Settings &s, QString *error, const Progress &progress)
{
    return runZone(db, xyzona, zoneT(), s, error, progress);
}

bool desempz_lugares_bom(Db &db, const QString &xyzona, const Settings &s, QString *error, const Progress &progress)
{
    // Differs from desempz_t() only in where the best places for breaking ties come from: the
    // pigeons' places in the races, not the championship places.
    Op op = zoneT();
    op.pigeonBest = true;
    return runZone(db, xyzona, op, s, error, progress);
}

bool desempa_total_old(Db &db, const Settings &s, QString *error, const Progress &progress)
{
    Op op = zoneT();
    op.zone = false;
    op.pigeonBest = true;
    // A full run does not look at the type, so an empty one is passed.
    return runMain(db, {}, op, s, error, progress);
}

// Competitors with movements but no points are taken out of the list here, so they end up sharing
// the place after the last scorer with the absent ones.
bool desempa_p(Db &db, const QString &tipo, const Settings &s, QString *error, const Progress &progress)
{
    Op op;
    op.full = false;
    op.placing = Placing::Removed;
    op.listMedia = true;
    op.jaMovs = true;
    return runMain(db, tipo, op, s, error, progress);
}

bool desempa_p_t(Db &db, const QString &tipo, const Settings &s, QString *error, const Progress &progress)
{
    return runMain(db, tipo, perTypeT(), s, error, progress);
}

bool desempa_p_lugares_bom(Db &db, const QString &tipo, const Settings &s, QString *error, const Progress &progress)
{
    // Places are offered from races of every type, although only the given type and the total are
    // rebuilt.
    Op op = perTypeT();
    op.pigeonBest = true;
    return runMain(db, tipo, op, s, error, progress);
}

// This and the overloads below read the settings anew at each call, so a changed setting takes
// effect on the next run.
bool desempz(Db &db, const QString &z, QString *e, const Progress &p)
{
    return desempz(db, z, Settings::fromStore(), e, p);
}
bool desempz_t(Db &db, const QString &z, QString *e, const Progress &p)
{
    return desempz_t(db, z, Settings::fromStore(), e, p);
}
bool desempz_lugares_bom(Db &db, const QString &z, QString *e, const Progress &p)
{
    return desempz_lugares_bom(db, z, Settings::fromStore(), e, p);
}
bool desempa_total_old(Db &db, QString *e, const Progress &p)
{
    return desempa_total_old(db, Settings::fromStore(), e, p);
}
bool desempa_p(Db &db, const QString &t, QString *e, const Progress &p)
{
    return desempa_p(db, t, Settings::fromStore(), e, p);
}
bool desempa_p_t(Db &db, const QString &t, QString *e, const Progress &p)
{
    return desempa_p_t(db, t, Settings::fromStore(), e, p);
}
bool desempa_p_lugares_bom(Db &db, const QString &t, QString *e, const Progress &p)
{
    return desempa_p_lugares_bom(db, t, Settings::fromStore(), e, p);
}

} // namespace zrm::champ
