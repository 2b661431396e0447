#include "progs/champ.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/keys.h"
#include "platform/schema.h"
#include "platform/store.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace zrm::champ {

namespace {

const char *const kSuffix[5] = {"v", "m", "f", "g", "t"};
const char *const kType[4] = {"V", "M", "F", "G"};
constexpr int T = 4;           // the total championship
constexpr qint64 Empty = 99999;

enum class Placing { Shared, ScorersOnly, Removed };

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

Decimal toDec(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    return Decimal(v.toLongLong(), 0);
}

bool fail(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Bulk read of some columns of a table's live rows, converted from storage.
struct Rows {
    QList<catalog::Column> cols;
    QList<qint64> rowids;
    QList<QList<QVariant>> values;
};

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
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE \"_deleted\" = 0 ORDER BY rowid")
                              .arg(sel.join(QLatin1String(", ")), db.ref(table)),
                          {}, &ok);
    if (!ok)
        return fail(error, db.lastError());
    while (q.next()) {
        out.rowids << q.value(0).toLongLong();
        QList<QVariant> row;
        row.reserve(out.cols.size());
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

struct Race {
    QString tipo;
    bool noc = false;
    QString progress;   // "Até à prova 2024/7 - Nome"
};

struct Movement {
    QString raceKey;
    QString compKey;
    qint64 assoc = 0;
    QString club;
    qint64 numero = 0;
    bool oficial = false;
    Decimal p2g, p2t, media;
    qint64 lgpombo = 0;
};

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

struct ListRow {
    QString key;
    qint64 assoc = 0;
    QString club;
    qint64 numero = 0;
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
    if (p <= 0)
        return;
    for (int i = 0; i < 4; ++i)
        if (c.best[i] == p) {
            ++c.nbest[i];
            return;
        }
    for (int i = 0; i < 4; ++i)
        if (p < c.best[i]) {
            for (int j = 3; j > i; --j) {
                c.best[j] = c.best[j - 1];
                c.nbest[j] = c.nbest[j - 1];
            }
            c.best[i] = p;
            c.nbest[i] = 1;
            return;
        }
}

class Run {
public:
    Run(Db &db, const Op &op, const Settings &s, const QString &movTable, const QString &conTable, int type,
        const Progress &progress)
        : db_(db), op_(op), s_(s), mov_(movTable), con_(conTable), type_(type), meter_(progress)
    {
    }

    bool exec(QString *error)
    {
        // Scratch files must be attached before the transaction opens.
        const bool haveList = db_.exists(QStringLiteral("bk_c_p")) && db_.use(QStringLiteral("bk_c_p"));
        // Read and written under one transaction: what is read is what is rebuilt.
        Transaction tx(db_);
        if (!tx.ok())
            return fail(error, db_.lastError());
        if (!load(error))
            return false;
        const qint64 passes = op_.full ? 5 : 2;
        meter_.start(movs_.size() * (1 + passes) + comps_.size());
        meter_.add(movs_.size());
        compute();
        if (!writeCompetitors(error))
            return false;
        if (haveList && !writeList(error))
            return false;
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
        for (const auto &r : races.values) {
            const qint64 ano = r[0].toLongLong(), numero = r[1].toLongLong();
            const QString key = keys::chave_concurso(ano, numero);
            if (races_.contains(key))
                continue;   // the first row of a key is the one a seek finds
            Race race;
            race.tipo = r[2].toString().trimmed();
            race.noc = r[3].toString().trimmed() == QLatin1String("S");
            race.progress = QStringLiteral("Até à prova %1/%2 - %3")
                                .arg(keys::str(ano, 4), QString::number(numero), r[4].toString().trimmed());
            races_.insert(key, race);
        }

        Rows movs;
        if (!readRows(db_, mov_,
                      {QStringLiteral("ano"), QStringLiteral("numero"), QStringLiteral("oficial"),
                       QStringLiteral("associacao"), QStringLiteral("colectivid"), QStringLiteral("concorre"),
                       QStringLiteral("p_tipo2g"), QStringLiteral("p_tipo2t"), QStringLiteral("media"),
                       QStringLiteral("lgpombo")},
                      movs, error))
            return false;
        for (const auto &r : movs.values) {
            Movement m;
            m.raceKey = keys::chave_concurso(r[0].toLongLong(), r[1].toLongLong());
            m.oficial = r[2].toString().trimmed() == QLatin1String("S");
            m.assoc = r[3].toLongLong();
            m.club = r[4].toString();
            m.numero = r[5].toLongLong();
            m.compKey = keys::chave_concorrente(m.assoc, m.club, m.numero);
            m.p2g = toDec(r[6]);
            m.p2t = toDec(r[7]);
            m.media = toDec(r[8]);
            m.lgpombo = r[9].toLongLong();
            movs_ << m;
        }
        // The walk of the tmov tag: races in ascending key order.
        std::stable_sort(movs_.begin(), movs_.end(), [](const Movement &a, const Movement &b) {
            return a.raceKey != b.raceKey ? a.raceKey < b.raceKey : a.compKey < b.compKey;
        });

        QStringList names{QStringLiteral("associacao"), QStringLiteral("colectivid"), QStringLiteral("numero")};
        for (int c = 0; c < 5; ++c)
            names << QStringLiteral("lugar%1").arg(QLatin1String(kSuffix[c]))
                  << QStringLiteral("pontos%1").arg(QLatin1String(kSuffix[c]))
                  << QStringLiteral("final%1").arg(QLatin1String(kSuffix[c]))
                  << QStringLiteral("media%1").arg(QLatin1String(kSuffix[c]));
        Rows comps;
        if (!readRows(db_, con_, names, comps, error))
            return false;
        if (op_.listMedia && !schema::hasColumn(db_, con_, QStringLiteral("mediad")))
            return fail(error, QStringLiteral("A tabela %1 não tem a coluna mediad.").arg(con_));
        for (int i = 0; i < comps.values.size(); ++i) {
            const auto &r = comps.values[i];
            Competitor c;
            c.rowid = comps.rowids[i];
            c.key = keys::chave_concorrente(r[0].toLongLong(), r[1].toString(), r[2].toLongLong());
            for (int k = 0; k < 5; ++k) {
                c.lugar[k] = r[3 + 4 * k].toLongLong();
                c.pontos[k] = toDec(r[4 + 4 * k]);
                c.final[k] = r[5 + 4 * k].toString().trimmed();
                c.media[k] = toDec(r[6 + 4 * k]);
            }
            if (!compIndex_.contains(c.key))
                compIndex_.insert(c.key, comps_.size());
            comps_ << c;
        }
        return true;
    }

    Competitor *competitor(const QString &key)
    {
        const auto it = compIndex_.constFind(key);
        return it == compIndex_.constEnd() ? nullptr : &comps_[*it];
    }

    void reset()
    {
        for (Competitor &c : comps_) {
            for (int k = 0; k < 5; ++k) {
                if (!op_.full && k != type_ && k != T)
                    continue;
                c.lugar[k] = 0;
                c.pontos[k] = Decimal();
                c.final[k].clear();
                c.media[k] = Decimal();
            }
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
        QString progress;
        for (const Movement &m : movs_) {
            const auto r = races_.constFind(m.raceKey);
            if (r == races_.constEnd())
                continue;
            if (!m.oficial && !r->noc)
                continue;
            Competitor *comp = competitor(m.compKey);
            if (offerAll && comp)
                offerPlace(*comp, m.lgpombo);
            if (k != T && r->tipo != QLatin1String(kType[k]))
                continue;
            const Decimal pts = (k == T && s_.pontosG == QLatin1String("S")) ? m.p2t : m.p2g;
            int idx = listIndex_.value(m.compKey, -1);
            if (idx < 0) {
                idx = list_.size();
                list_.append(ListRow{});
                list_[idx].key = m.compKey;
                listIndex_.insert(m.compKey, idx);
            }
            ListRow &row = list_[idx];
            row.tipo = r->tipo;
            row.assoc = m.assoc;
            row.club = m.club;
            row.numero = m.numero;
            row.pontos += pts;
            if (op_.listMedia && pts > Decimal())
                row.media += m.media;
            progress = r->progress;
            if (comp && pts > Decimal())
                comp->media[k] += m.media;
            if (offerOwn && comp)
                offerPlace(*comp, m.lgpombo);
        }
        meter_.add(movs_.size());
        return progress;
    }

    void clearList()
    {
        list_.clear();
        listIndex_.clear();
    }

    void place()
    {
        if (op_.placing == Placing::Removed) {
            QList<ListRow> kept;
            for (const ListRow &r : list_)
                if (r.pontos > Decimal())
                    kept << r;
            list_ = kept;
            listIndex_.clear();
            for (int i = 0; i < list_.size(); ++i)
                listIndex_.insert(list_[i].key, i);
        }
        QList<int> order(list_.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            const ListRow &x = list_[a], &y = list_[b];
            if (x.pontos != y.pontos)
                return x.pontos > y.pontos;
            if (x.media != y.media)
                return x.media > y.media;
            return x.key < y.key;
        });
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
            Competitor *c = competitor(r.key);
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
        for (Competitor &c : comps_)
            if (c.lugar[k] == 0) {
                c.lugar[k] = last + 1;
                c.final[k] = progress;
            }
    }

    int summedCount() const { return s_.geral == QLatin1String("1") ? 4 : 3; }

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
                if (places > 0 && points > Decimal())
                    c.totalg = c.totalgd = std::min(places, Empty);
            } else if (places > 0) {
                c.totalg = std::min(places, Empty);
                if (every)
                    c.totalgd = c.totalg;
            }
        }
    }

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
                if (slot < 0 || c.best[slot] != p) {
                    if (++slot >= 4)
                        break;
                    c.best[slot] = p;
                }
                ++c.nbest[slot];
            }
        }
    }

    void numbering()
    {
        auto tieBreak = [this](int a, int b, bool d) {
            const Competitor &x = comps_[a], &y = comps_[b];
            const qint64 tx = d ? x.totalgd : x.totalg, ty = d ? y.totalgd : y.totalg;
            if (tx != ty)
                return tx < ty;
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
        reset();
        clearList();
        if (op_.full) {
            for (int k = 0; k < 5; ++k) {
                const QString progress = collect(k, op_.pigeonBest && k != T, false);
                place();
                for (ListRow &r : list_) {
                    r.pairPontos[k] = r.pontos;
                    r.pairLugar[k] = r.lugar;
                }
                const qint64 last = writeBack(k, progress);
                if (k != T) {
                    for (ListRow &r : list_) {
                        r.pontos = Decimal();
                        r.lugar = 0;
                    }
                    if (op_.absent)
                        placeAbsent(k, last, progress);
                }
            }
        } else {
            QString progress = collect(type_, false, op_.pigeonBest);
            place();
            const qint64 last = writeBack(type_, progress);
            if (op_.absent)
                placeAbsent(type_, last, progress);
            clearList();
            progress = collect(T, false, false);
            place();
            writeBack(T, progress);
        }
        totals();
        if (!op_.pigeonBest)
            bestChampionshipPlaces();
        numbering();
    }

    bool writeCompetitors(QString *error)
    {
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
        bool ok = false;
        db_.exec(QStringLiteral("DELETE FROM %1").arg(db_.ref(QStringLiteral("bk_c_p"))), {}, &ok);
        if (!ok)
            return fail(error, db_.lastError());
        Writer w(db_, QStringLiteral("bk_c_p"));
        for (const ListRow &r : list_) {
            QList<std::pair<QString, QVariant>> v{
                {QStringLiteral("associacao"), r.assoc}, {QStringLiteral("colectivid"), r.club},
                {QStringLiteral("numero"), r.numero},    {QStringLiteral("tipo"), r.tipo},
                {QStringLiteral("pontos"), QVariant::fromValue(r.pontos)}, {QStringLiteral("lugar"), r.lugar}};
            if (op_.listMedia)
                v << std::pair{QStringLiteral("media"), QVariant::fromValue(r.media)};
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
    int type_ = -1;
    progs::Meter meter_;
    QHash<QString, Race> races_;
    QList<Movement> movs_;
    QList<Competitor> comps_;
    QHash<QString, int> compIndex_;
    QList<ListRow> list_;
    QHash<QString, int> listIndex_;
};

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
    if (!schema::tableExists(db, mov) || !schema::tableExists(db, con))
        return fail(error, QStringLiteral("A zona %1 não tem as suas tabelas.").arg(zona.trimmed()));
    Run run(db, op, s, mov, con, -1, progress);
    return run.exec(error);
}

bool runMain(Db &db, const QString &tipo, const Op &op, const Settings &s, QString *error, const Progress &progress)
{
    int type = -1;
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
    return {Store::instance().text(QStringLiteral("tconfig_geral")).trimmed(),
            Store::instance().text(QStringLiteral("tconfig_pontos_g")).trimmed()};
}

QString zoneMovementTable(const QString &zona) { return zoneTable(QStringLiteral("tmov"), zona); }
QString zoneCompetitorTable(const QString &zona) { return zoneTable(QStringLiteral("tcon"), zona); }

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
    Op op = zoneT();
    op.pigeonBest = true;
    return runZone(db, xyzona, op, s, error, progress);
}

bool desempa_total_old(Db &db, const Settings &s, QString *error, const Progress &progress)
{
    Op op = zoneT();
    op.zone = false;
    op.pigeonBest = true;
    return runMain(db, {}, op, s, error, progress);
}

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
    Op op = perTypeT();
    op.pigeonBest = true;
    return runMain(db, tipo, op, s, error, progress);
}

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
