/*
 * Works out the points that each club's movements earn in one race. calitot (on tmov) and calitotz
 * (on a zone's table) build a Run and call exec, which does the whole job under one transaction.
 * It copies the race's movements into memory, sets their p_tipo6t to 0, lets bestPigeons or
 * bestCompetitors fill a map from rowid to points, and writes that map back. Method 3 also leaves
 * competitor totals in cal_, which writeCal stores in bkcal when that table is available. The two
 * computations touch no table themselves.
 */
#include "progs/interclub.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/keys.h"
#include "platform/schema.h"
#include "platform/store.h"
#include "progs/champ.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace zrm::interclub {

namespace {

bool fail(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

// A column without decimals can arrive as a plain integer: 12 becomes a Decimal of 12 units at
// scale 0. A value that QVariant cannot read as a number counts as 0.
Decimal toDec(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    return Decimal(v.toLongLong(), 0);
}

// One movement as read at the start of the run. Both computations hold pointers to these rows
// inside movs_, so movs_ must not grow or be reordered while they work.
struct Movement {
    qint64 rowid = 0;
    qint64 assoc = 0;
    QString club;       // padded to 3
    QString clubKey;
    qint64 concorre = 0;
    bool tipo1 = false, tipo2 = false;
    QString participa;
    // p1t is paid under methods 1 and 4, p21t under 2, and p2t is summed under 3; p21g serves as
    // the zone run's test under method 2 and is not paid.
    Decimal p1t, p21t, p2t, p21g;
    qint64 lgpombo = 0;
};

// A competitor's line under method 3. total sums p2t over the movements that count; scored repeats
// it for the club's N best and stays 0 for the others.
struct CalRow {
    qint64 assoc = 0;
    QString club;
    QString clubKey;
    qint64 concorre = 0;
    Decimal total;      // p_tipo21g
    Decimal scored;     // p_tipo2g
};

// The columns a run reads, converted from storage; the table's own scales.
bool loadMovements(Db &db, const QString &table, const Input &in, QList<Movement> &out, QString *error)
{
    // A name's position here is the number passed to v() below, so the two change together.
    // p_tipo6t comes last and is not copied into a Movement.
    const QStringList names{QStringLiteral("associacao"), QStringLiteral("colectivid"), QStringLiteral("concorre"),
                            QStringLiteral("tipo1"),      QStringLiteral("tipo2"),      QStringLiteral("participa"),
                            QStringLiteral("p_tipo1t"),   QStringLiteral("p_tipo21t"),  QStringLiteral("p_tipo2t"),
                            QStringLiteral("p_tipo21g"),  QStringLiteral("lgpombo"),    QStringLiteral("p_tipo6t")};
    const QList<catalog::Column> all = schema::columns(db, table);
    QList<catalog::Column> cols;
    QStringList sel{QStringLiteral("rowid")};
    for (const QString &n : names) {
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const catalog::Column &c) { return c.name.compare(n, Qt::CaseInsensitive) == 0; });
        if (it == all.end())
            return fail(error, QStringLiteral("A tabela %1 não tem a coluna %2.").arg(table, n));
        cols << *it;
        sel << QLatin1Char('"') + it->name + QLatin1Char('"');
    }
    bool ok = false;
    // The stable sorts further on rely on this storage order to settle equal places and equal
    // competitor keys.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE \"_deleted\" = 0 AND \"ano\" = ? AND \"numero\" = ? "
                                         "ORDER BY rowid")
                              .arg(sel.join(QLatin1String(", ")), db.ref(table)),
                          {in.ano, in.numero}, &ok);
    if (!ok)
        return fail(error, db.lastError());
    while (q.next()) {
        auto v = [&](int i) { return catalog::fromStorage(cols[i], q.value(i + 1)); };
        Movement m;
        m.rowid = q.value(0).toLongLong();
        m.assoc = v(0).toLongLong();
        m.club = keys::pad(v(1).toString(), 3);
        m.clubKey = keys::chave_clube(m.assoc, m.club);
        m.concorre = v(2).toLongLong();
        m.tipo1 = v(3).toString().trimmed() == QLatin1String("S");
        m.tipo2 = v(4).toString().trimmed() == QLatin1String("S");
        m.participa = v(5).toString().trimmed();
        m.p1t = toDec(v(6));
        m.p21t = toDec(v(7));
        m.p2t = toDec(v(8));
        m.p21g = toDec(v(9));
        m.lgpombo = v(10).toLongLong();
        out << m;
    }
    return true;
}

// A Run serves for one exec: movs_, sent_ and cal_ are added to without being emptied first, so a
// second call on the same object would count the race twice.
class Run {
public:
    Run(Db &db, const QString &table, bool zone, const Input &in, const Progress &progress)
        : db_(db), table_(table), zone_(zone), in_(in), meter_(progress)
    {
    }

    // The order matters: movements are read, old points reset, new ones computed and written, and
    // bkcal follows the computation that fills cal_. A failure returns ahead of tx.commit(), so
    // the run's changes are not kept.
    bool exec(QString *error)
    {
        const QString metodo = in_.metodo.trimmed();
        // With the length fixed at 1, the string comparison is a range test on one character; "10"
        // would otherwise sort between the bounds.
        if (metodo.size() != 1 || metodo < QLatin1String("1") || metodo > QLatin1String("4"))
            return fail(error, QStringLiteral("Método de intercolectividades inválido: %1").arg(in_.metodo));
        method_ = metodo.at(0).toLatin1() - '0';
        n_ = std::max<qint64>(0, in_.quantidade);
        excluded_ = zone_ ? QStringLiteral("G") : QStringLiteral("Z");
        // The scratch file is attached before the transaction opens.
        const bool haveCal = method_ == 3 && db_.exists(QStringLiteral("bkcal")) && db_.use(QStringLiteral("bkcal"));
        // Points into cols, which therefore has to stay alive until the write loop has used p6 for
        // the last time.
        const catalog::Column *p6 = nullptr;
        const QList<catalog::Column> cols = schema::columns(db_, table_);
        for (const catalog::Column &c : cols)
            if (c.name == QLatin1String("p_tipo6t"))
                p6 = &c;
        if (!p6)
            return fail(error, QStringLiteral("A tabela %1 não tem a coluna p_tipo6t.").arg(table_));

        // Read and written under one transaction.
        Transaction tx(db_);
        if (!tx.ok())
            return fail(error, db_.lastError());
        if (!loadMovements(db_, table_, in_, movs_, error))
            return false;
        if (method_ != 3 && !loadClubs(error))
            return false;
        bool ok = false;
        // The write loop below covers just the movements that score, so the others get their 0
        // here.
        db_.exec(QStringLiteral("UPDATE %1 SET \"p_tipo6t\" = 0 WHERE \"_deleted\" = 0 AND \"ano\" = ? AND \"numero\" = ?")
                     .arg(db_.ref(table_)),
                 {in_.ano, in_.numero}, &ok);
        if (!ok)
            return fail(error, db_.lastError());

        QMap<qint64, Decimal> points;   // rowid -> p_tipo6t
        if (method_ == 3)
            bestCompetitors(points);
        else
            bestPigeons(points);
        // With 2000 movements read and 300 to write, the total is 2300: the meter starts at 0,
        // jumps to 2000 for the reading already done, then counts the writes.
        meter_.start(movs_.size() + points.size());
        meter_.add(movs_.size());

        for (auto it = points.cbegin(); it != points.cend(); ++it) {
            QString why;
            const QVariant stored = catalog::toStorage(*p6, QVariant::fromValue(it.value()), &why);
            if (!stored.isValid())
                return fail(error, QStringLiteral("%1.p_tipo6t: %2").arg(table_, why));
            db_.exec(QStringLiteral("UPDATE %1 SET \"p_tipo6t\" = ? WHERE rowid = ?").arg(db_.ref(table_)),
                     {stored, it.key()}, &ok);
            if (!ok)
                return fail(error, db_.lastError());
            meter_.add();
        }
        // bkcal is an extra of method 3. When it does not exist or cannot be brought into use,
        // this step is skipped and the points are still kept.
        if (haveCal && !writeCal(error))
            return false;
        if (!tx.commit())
            return fail(error, db_.lastError());
        meter_.finish();
        return true;
    }

private:
    // Prepares what bestPigeons needs beyond the movements. That walk goes by clubs_, so a club
    // absent from colect gets no points under methods 1, 2 and 4, even with movements in the race.
    bool loadClubs(QString *error)
    {
        bool ok = false;
        QSqlQuery q = db_.exec(QStringLiteral("SELECT \"associ\", \"codigo\" FROM %1 WHERE \"_deleted\" = 0 ORDER BY rowid")
                                   .arg(db_.ref(QStringLiteral("colect"))),
                               {}, &ok);
        if (!ok)
            return fail(error, db_.lastError());
        QStringList seen;
        while (q.next()) {
            const QString key = keys::chave_clube(q.value(0).toLongLong(), q.value(1).toString());
            if (!seen.contains(key))
                seen << key;
        }
        std::sort(seen.begin(), seen.end());   // the order of tag colect
        clubs_ = seen;
        QSqlQuery e = db_.exec(QStringLiteral("SELECT \"associacao\", \"colectivid\", \"n_env\" FROM %1 "
                                              "WHERE \"_deleted\" = 0 AND \"ano\" = ? AND \"numero\" = ?")
                                   .arg(db_.ref(QStringLiteral("tenv"))),
                               {in_.ano, in_.numero}, &ok);
        if (!ok)
            return fail(error, db_.lastError());
        // Several rows of one club add up: 20 and 15 sent give 35, which quota() turns into 2
        // pigeons at 3 %.
        while (e.next())
            sent_[keys::chave_clube(e.value(0).toLongLong(), e.value(1).toString())] += e.value(2).toLongLong();
        return true;
    }

    // Methods "1", "2" and "4".
    void bestPigeons(QMap<qint64, Decimal> &points)
    {
        for (const QString &club : clubs_) {
            const qint64 q = method_ == 4 ? quota(sent_.value(club), in_.tipoProva) : n_;
            if (q <= 0)
                continue;
            QList<const Movement *> own;
            for (const Movement &m : movs_)
                if (m.clubKey == club)
                    own << &m;
            // The ranking walked from its best: lowest place first, no place last.
            std::stable_sort(own.begin(), own.end(), [](const Movement *a, const Movement *b) {
                // A place of 0 or less ranks as 2^40, behind the real places. Rows 10, 11 and 12
                // with places 7, 0 and 3 are walked as 12, 10, 11; with a limit of 2, rows 12 and
                // 10 score if both qualify.
                const qint64 x = a->lgpombo > 0 ? a->lgpombo : Q_INT64_C(1) << 40;
                const qint64 y = b->lgpombo > 0 ? b->lgpombo : Q_INT64_C(1) << 40;
                return x < y;
            });
            qint64 taken = 0;
            for (const Movement *m : own) {
                if (taken >= q)
                    break;
                // A movement passed over here, or by the test of method 2, does not use up the
                // limit: the next in rank takes its turn.
                if (!m->tipo1 || m->participa == excluded_)
                    continue;
                if (method_ == 2) {
                    // The zone decides which figure is tested, not which is paid.
                    const Decimal test = zone_ ? m->p21g : m->p21t;
                    if (!(test > Decimal()))
                        continue;
                    points[m->rowid] = m->p21t;
                } else {
                    points[m->rowid] = m->p1t;
                }
                ++taken;
            }
        }
    }

    // Method "3".
    void bestCompetitors(QMap<qint64, Decimal> &points)
    {
        // Works in three steps: a total per competitor, the N best per club, then one sum per
        // club. index holds positions in cal_, so it is good only until cal_ is sorted.
        QHash<QString, int> index;
        QList<const Movement *> walk;
        for (const Movement &m : movs_)
            walk << &m;
        // tmov order: the competitor key within the race.
        std::stable_sort(walk.begin(), walk.end(), [](const Movement *a, const Movement *b) {
            return a->clubKey != b->clubKey ? a->clubKey < b->clubKey : a->concorre < b->concorre;
        });
        for (const Movement *m : walk) {
            if (!m->tipo2 || m->participa == excluded_)
                continue;
            const QString key = m->clubKey + keys::str(m->concorre, 5);
            int i = index.value(key, -1);
            if (i < 0) {
                i = cal_.size();
                index.insert(key, i);
                cal_ << CalRow{m->assoc, m->club, m->clubKey, m->concorre, Decimal(), Decimal()};
            }
            cal_[i].total += m->p2t;
        }
        // Per club, its N best totals score.
        std::stable_sort(cal_.begin(), cal_.end(), [](const CalRow &a, const CalRow &b) {
            if (a.clubKey != b.clubKey)
                return a.clubKey < b.clubKey;
            if (a.total != b.total)
                return a.total > b.total;
            return a.concorre < b.concorre;
        });
        QString club;
        qint64 left = 0;
        for (CalRow &r : cal_) {
            // The sort has put a club's rows together, so a new key starts a new count. With N = 2
            // and totals 40, 30 and 30 for members 5, 9 and 7, the order is 5, 7, 9: the 40 and
            // member 7's 30 score, member 9 keeps 0.
            if (r.clubKey != club) {
                club = r.clubKey;
                left = n_;
            }
            if (left > 0) {
                r.scored = r.total;
                --left;
            }
        }
        // The sum lands on the club's first movement in tmov_con order.
        QHash<QString, const Movement *> first;
        // tipo2 is not looked at here, so the sum may land on a movement that added nothing to it.
        // For one competitor the lowest rowid comes first.
        for (const Movement *m : walk)
            if (!first.contains(m->clubKey))
                first.insert(m->clubKey, m);
        for (const CalRow &r : cal_) {
            const Movement *m = first.value(r.clubKey);
            // The sum stays with that one movement: when the run leaves it out, no other of the
            // club is tried.
            if (!m || m->participa == excluded_)
                continue;
            points[m->rowid] += r.scored;
        }
    }

    // bkcal holds the latest run alone: its rows are deleted whatever their race, then written
    // anew in the order of cal_, best total first within a club.
    bool writeCal(QString *error)
    {
        const QString ref = db_.ref(QStringLiteral("bkcal"));
        const QList<catalog::Column> cols = schema::columns(db_, QStringLiteral("bkcal"));
        auto col = [&](const char *n) -> const catalog::Column * {
            for (const catalog::Column &c : cols)
                if (c.name == QLatin1String(n))
                    return &c;
            return nullptr;
        };
        const catalog::Column *c21 = col("p_tipo21g"), *c2 = col("p_tipo2g");
        if (!c21 || !c2)
            return fail(error, QStringLiteral("A tabela bkcal não tem as colunas dos pontos."));
        bool ok = false;
        db_.exec(QStringLiteral("DELETE FROM %1").arg(ref), {}, &ok);
        if (!ok)
            return fail(error, db_.lastError());
        for (const CalRow &r : cal_) {
            // As the computation leaves it: the member number is cleared once the totals are summed.
            db_.exec(QStringLiteral("INSERT INTO %1 (\"ano\", \"numero\", \"associacao\", \"colectivid\", \"concorre\", "
                                    "\"p_tipo21g\", \"p_tipo2g\") VALUES (?, ?, ?, ?, 0, ?, ?)")
                         .arg(ref),
                     {in_.ano, in_.numero, r.assoc, r.club, catalog::toStorage(*c21, QVariant::fromValue(r.total)),
                      catalog::toStorage(*c2, QVariant::fromValue(r.scored))},
                     &ok);
            if (!ok)
                return fail(error, db_.lastError());
        }
        return true;
    }

    Db &db_;
    QString table_;
    bool zone_;
    Input in_;
    int method_ = 0;
    qint64 n_ = 0;
    QString excluded_;
    QList<Movement> movs_;
    QStringList clubs_;
    QHash<QString, qint64> sent_;
    QList<CalRow> cal_;
    progs::Meter meter_;
};

} // namespace

// Blank or non-numeric text becomes 0, and N = 0 scores nobody under methods 1 to 3. The method is
// passed on unchecked; exec refuses a wrong one.
Input Input::fromStore()
{
    const Store &s = Store::instance();
    Input in;
    in.ano = s.value(QStringLiteral("xyzano")).toString().trimmed().toLongLong();
    in.numero = s.value(QStringLiteral("xyznumero")).toString().trimmed().toLongLong();
    in.tipoProva = s.text(QStringLiteral("ztipoprova")).trimmed();
    in.metodo = s.text(QStringLiteral("tconfig_inter")).trimmed();
    in.quantidade = s.value(QStringLiteral("tconfig_q_tipo6")).toString().trimmed().toLongLong();
    return in;
}

// Counts in hundredths to stay with whole numbers: 35 sent at 3 % is 105, so 1 and a remainder of
// 5, which gives 2; 34 sent is 102, which gives 1. A single pigeon gives 1 at 6 % and 0 at 3 %. A
// negative number counts as 0.
qint64 quota(qint64 sent, const QString &tipoProva)
{
    const QString t = tipoProva.trimmed();
    const qint64 k = (t == QLatin1String("F") || t == QLatin1String("G")) ? 6 : 3;
    const qint64 x = std::max<qint64>(0, sent) * k;
    return x / 100 + (x % 100 >= 5 ? 1 : 0);
}

bool calitot(Db &db, const Input &in, QString *error, const Progress &progress)
{
    Run run(db, QStringLiteral("tmov"), false, in, progress);
    return run.exec(error);
}

bool calitotz(Db &db, const QString &zona, const Input &in, QString *error, const Progress &progress)
{
    // An empty name is the answer for a code that is refused, so it is tested before the database
    // is asked for the table.
    const QString table = champ::zoneMovementTable(zona);
    if (table.isEmpty())
        return fail(error, QStringLiteral("Zona inválida: %1").arg(zona));
    if (!schema::tableExists(db, table))
        return fail(error, QStringLiteral("A zona %1 não tem a sua tabela de movimentos.").arg(zona.trimmed()));
    Run run(db, table, true, in, progress);
    return run.exec(error);
}

} // namespace zrm::interclub
