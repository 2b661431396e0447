#include "forms/ledger/money.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/scratch.h"
#include "platform/store.h"
#include "platform/table.h"

#include <QStringList>

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace zrm::ledger {

namespace {

// The column carries no table prefix, so this filter fits queries that read a single table.
const QString kDel = QStringLiteral("\"_deleted\" = 0");

// Returns false so that a caller can report and leave in one statement; a null error pointer just
// drops the message.
bool fail(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

// The stored form of a date; the empty date is '' (never NULL, which would compare as nothing).
QString iso(const QDate &d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral(""); }

// A stored 1250 becomes 12.50; a NULL column reads as 0 and so becomes 0.00.
Decimal cents(const QVariant &v) { return Decimal::fromUnits(v.toLongLong(), 2); }

// Strips trailing spaces only, undoing the padding that text columns are stored with. Leading
// spaces stay, and a value made of spaces alone becomes empty.
QString trimmed(const QVariant &v)
{
    QString s = v.toString();
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

// The period of one run of the merge, both ends included.
struct DateTest {
    // Both bounds are ISO text, which sorts in date order, so a plain text comparison selects the
    // period. An empty lo lets in every stored date including ''; an empty hi lets in only ''.
    // binds() must stay in the order of the two placeholders in sql().
    QString lo, hi;
    QString sql(const QString &column) const { return QStringLiteral("\"%1\" >= ? AND \"%1\" <= ?").arg(column); }
    QVariantList binds() const { return {lo, hi}; }
};

bool run(Db &db, QSqlQuery &q, const QString &sql, const QVariantList &binds, QString *error)
{
    q = QSqlQuery(db.sql());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return fail(error, errorText(q.lastError()));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return fail(error, errorText(q.lastError()));
    return true;
}

// Delivers general movements first, then member accounts, monthly quotas, federation dues and
// insurance. The listing keeps this arrival order when it appends rows. If a later query fails,
// take has already received the earlier movements, so a caller must discard what it collected when
// this returns false.
bool mergeWith(Db &db, const Selection &s, const DateTest &dt,
               const std::function<void(const Movement &)> &take, QString *error)
{
    const Chart chart = Chart::read(db, error);
    QHash<qint64, QString> names;
    // The member table is read only when labels are wanted and some source with members is
    // switched on; totals by code turn labels off and skip this cost.
    if (s.labels && (s.contas || s.quotas || s.fed))
        names = memberNames(db);
    QSqlQuery q(db.sql());

    // General movements, in stored order.
    {
        const QString sql = QStringLiteral("SELECT \"codigo\", \"tipo\", \"nome_cp\", \"quant\", \"preco_un\", \"total\", "
                                           "\"data\" FROM %1 WHERE %2 AND %3 AND \"codigo\" >= ? AND \"codigo\" <= ? "
                                           "ORDER BY rowid")
                                .arg(db.ref(QStringLiteral("cp_geral")), kDel, dt.sql(QStringLiteral("data")));
        if (!run(db, q, sql, dt.binds() + QVariantList{s.c1, s.c2}, error))
            return false;
        while (q.next()) {
            Movement m;
            m.source = Source::Geral;
            m.codigo = q.value(0).toLongLong();
            // Name and type come from the chart, not from the row, so a renamed code shows its
            // present designation. The row's own nome_cp is kept as the description. A code absent
            // from the chart still yields a movement, with name and type empty.
            const Code *c = chart.find(m.codigo);
            m.nome_cp = c ? c->designacao : QString();
            m.tipo = c ? c->tipo : QString();
            m.quant = cents(q.value(3));
            m.preco_un = cents(q.value(4));
            m.total = cents(q.value(5));
            m.data = q.value(6).toString();
            m.desc_cp = trimmed(q.value(2));
            take(m);
        }
    }

    // Member-account movements, paid or not, in the order of tag cp_socio.
    if (s.contas) {
        const QString sql = QStringLiteral("SELECT \"socio\", \"codigo\", \"tipo\", \"nome_cp\", \"quant\", \"preco_un\", "
                                           "\"total\", \"data\", \"anilha1\", \"anilha2\" FROM %1 WHERE %2 AND %3 "
                                           "AND \"codigo\" >= ? AND \"codigo\" <= ? "
                                           "ORDER BY \"socio\", \"data\", \"doc\", rowid")
                                .arg(db.ref(QStringLiteral("cp_socio")), kDel, dt.sql(QStringLiteral("data")));
        if (!run(db, q, sql, dt.binds() + QVariantList{s.c1, s.c2}, error))
            return false;
        while (q.next()) {
            // Unlike a general movement, this one keeps the name and type stored on its own row;
            // the chart is not consulted.
            Movement m;
            m.source = Source::Socio;
            m.codigo = q.value(1).toLongLong();
            m.tipo = trimmed(q.value(2));
            m.nome_cp = trimmed(q.value(3));
            m.quant = cents(q.value(4));
            m.preco_un = cents(q.value(5));
            m.total = cents(q.value(6));
            m.data = q.value(7).toString();
            if (s.labels)
                m.desc_cp = memberLabel(q.value(0).toLongLong(), names);
            m.anilha1 = q.value(8).toString();
            m.anilha2 = q.value(9).toString();
            take(m);
        }
    }

    // A due counts at its payment date, once paid; `data_pag` '' is unpaid.
    auto dues = [&](const QString &table, const QString &order, bool monthly) -> bool {
        // The yearly tables are read without a month, so a literal 0 takes its place and the
        // column positions below hold for both shapes. The query filters by payment date alone and
        // knows nothing of codes.
        const QString sql = QStringLiteral("SELECT \"socio\", \"ano\", %1, \"valor\", \"data_pag\" FROM %2 "
                                           "WHERE %3 AND \"data_pag\" <> '' AND %4 ORDER BY %5, rowid")
                                .arg(monthly ? QStringLiteral("\"mes\"") : QStringLiteral("0"), db.ref(table), kDel,
                                     dt.sql(QStringLiteral("data_pag")), order);
        if (!run(db, q, sql, dt.binds(), error))
            return false;
        while (q.next()) {
            const qint64 ano = q.value(1).toLongLong();
            const Decimal v = cents(q.value(3));
            Movement m;
            m.quant = Decimal(1, 2);
            m.data = q.value(4).toString();
            if (s.labels)
                m.desc_cp = memberLabel(q.value(0).toLongLong(), names);
            m.tipo = QStringLiteral("P");
            m.preco_un = v;
            m.total = v;
            const QString year = keys::str(ano, 4);
            if (monthly) {
                // A monthly due gives a single income movement on code 121, and the loop goes on
                // before the paired entries below.
                m.source = Source::Quota;
                m.codigo = 121;
                m.nome_cp = QStringLiteral("Quota de ") + keys::str(q.value(2).toLongLong(), 2) + QLatin1Char('/') + year;
                take(m);
                continue;
            }
            // A yearly due gives two movements, income and then an equal cost. A payment of 25.00
            // in quotasf is delivered as +25.00 on code 141 and -25.00 on code 142, so the pair
            // nets to zero. The same Movement is changed and sent twice, so date, quantity and
            // description carry over to the cost side.
            const bool fed = table == QLatin1String("quotasf");
            m.source = fed ? Source::FedIncome : Source::SegIncome;
            m.codigo = fed ? 141 : 143;
            m.nome_cp = fed ? QStringLiteral("Quota Fed. de ") + year : QStringLiteral("Seguro Desp. ") + year;
            take(m);
            m.source = fed ? Source::FedCost : Source::SegCost;
            m.codigo = fed ? 142 : 144;
            m.nome_cp = fed ? QStringLiteral("Quota Fed. de ") + year : QStringLiteral("Seguro Desp. de ") + year;
            m.tipo = QStringLiteral("C");
            m.preco_un = -v;
            m.total = -v;
            take(m);
        }
        return true;
    };
    // The code range is tested here because the dues query cannot do it: a range of 200 to 300
    // leaves out code 121 and the table is not read at all.
    if (s.quotas && s.c1 <= 121 && 121 <= s.c2
        && !dues(QStringLiteral("quotas"), QStringLiteral("\"socio\", \"ano\", \"mes\""), true))
        return false;
    if (s.fed) {
        if (!dues(QStringLiteral("quotasf"), QStringLiteral("\"ano\", \"socio\""), false))
            return false;
        if (!dues(QStringLiteral("quotass"), QStringLiteral("\"ano\", \"socio\""), false))
            return false;
    }
    return true;
}

// Opens the scratch table on the connection before a transaction (ATTACH is
// refused inside one).
bool useBklcp(Db &db, QString *error)
{
    // The connection's own message is preferred; the fixed text serves only when it has none.
    if (!db.use(QStringLiteral("bklcp")))
        return fail(error, db.lastError().isEmpty() ? QStringLiteral("Falta a tabela bklcp.") : db.lastError());
    return true;
}

} // namespace

// ---- Chart ----

Chart Chart::read(Db &db, QString *error)
{
    // Loads the codes that are not deleted, in storage order, so that the first row of a repeated
    // code is kept. When the query fails the result is an empty chart, whose lowest and highest
    // are both 0, and the reason is in error.
    Chart c;
    QSqlQuery q(db.sql());
    const QString sql = QStringLiteral("SELECT \"codigo\", \"designacao\", \"tipo\", \"mov\", \"modelo22\", \"num_bal\" "
                                       "FROM %1 WHERE %2 ORDER BY rowid")
                            .arg(db.ref(QStringLiteral("cus_pro")), kDel);
    if (!run(db, q, sql, {}, error))
        return c;
    while (q.next()) {
        Code k;
        k.codigo = q.value(0).toLongLong();
        if (c.codes_.contains(k.codigo))
            continue;   // the first row of a code is the one a seek finds
        k.designacao = trimmed(q.value(1));
        k.tipo = trimmed(q.value(2));
        k.mov = trimmed(q.value(3));
        k.modelo22 = trimmed(q.value(4));
        k.num_bal = q.value(5).toLongLong();
        c.codes_.insert(k.codigo, k);
    }
    return c;
}

// Returns null for an unknown code. The pointer leads into the chart's own map, so it must not
// outlive the chart.
const Code *Chart::find(qint64 codigo) const
{
    auto it = codes_.constFind(codigo);
    return it == codes_.constEnd() ? nullptr : &it.value();
}

// The codes are held in key order, so the first and last keys are the ends of the range; an empty
// chart gives 0 for both.
qint64 Chart::lowest() const { return codes_.isEmpty() ? 0 : codes_.firstKey(); }
qint64 Chart::highest() const { return codes_.isEmpty() ? 0 : codes_.lastKey(); }

// An unknown code gives an empty text, so callers can put the result straight into a heading.
QString Chart::designacao(qint64 codigo) const
{
    const Code *c = find(codigo);
    return c ? c->designacao : QString();
}

// ---- refresh ----

bool recalcula_totais(Db &db, const QString &table, QString *error)
{
    if (table != QLatin1String("cp_geral") && table != QLatin1String("cp_socio"))
        return fail(error, QStringLiteral("recalcula_totais: %1").arg(table));
    const QString t = db.ref(table), cp = db.ref(QStringLiteral("cus_pro"));
    if (t.isEmpty() || cp.isEmpty())
        return fail(error, db.lastError());
    // quant and preco_un are counts of cents: the product is in 1/10000, rounded
    // half away from zero to cents (integer division truncates toward zero).
    const auto totalOf = [](const QString &tipo) {
        const QString prod = QStringLiteral("(\"quant\" * \"preco_un\")");
        const QString rounded = QStringLiteral("((%1 + CASE WHEN %1 < 0 THEN -50 ELSE 50 END) / 100)").arg(prod);
        return QStringLiteral("(CASE WHEN %1 = 'C' THEN -%2 ELSE %2 END)").arg(tipo, rounded);
    };
    const QString wrongTotal = QStringLiteral("\"_deleted\" = 0 AND \"total\" IS NOT %1").arg(totalOf(QStringLiteral("\"tipo\"")));
    // The forms run this at every opening over the whole history: two indexes
    // find the rows that differ without reading the others. One holds the
    // pairs (code, type) present, walked one seek a pair; the other, partial,
    // holds only the rows whose total does not follow from their own quantity,
    // price and type. A data folder made before them gets them here, once.
    bool ok = false;
    const QString name = table.toLower();
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"main\".\"%1__refresh_tipo\" ON \"%1\"(\"codigo\", \"tipo\") "
                           "WHERE \"_deleted\" = 0").arg(name), {}, &ok).finish();
    if (ok)
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"main\".\"%1__refresh_total\" ON \"%1\"(\"codigo\") WHERE %2")
                    .arg(name, wrongTotal), {}, &ok).finish();
    if (!ok)
        return fail(error, db.lastError());

    // The type each code gives, as stored (its first row not deleted); a code
    // gone from the chart gives a blank type.
    QHash<qint64, QString> tipoOf;
    QSqlQuery q(db.sql());
    if (!run(db, q, QStringLiteral("SELECT \"codigo\", \"tipo\" FROM %1 WHERE %2 ORDER BY rowid").arg(cp, kDel), {}, error))
        return false;
    while (q.next())
        if (!tipoOf.contains(q.value(0).toLongLong()))   // the first row of a code wins
            tipoOf.insert(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();

    // Every pair (code, type) present, a seek or two each: the next type of
    // the same code, else the first pair of the next code (a row-value
    // comparison would seek on the code alone and read all its rows).
    const QString pairSql = QStringLiteral("SELECT \"codigo\", \"tipo\" FROM %1 WHERE %2 %3 ORDER BY \"codigo\", \"tipo\" LIMIT 1")
                                .arg(t, kDel);
    using Pair = std::pair<QVariant, QString>;
    const auto seek = [&](const QString &where, const QVariantList &binds, Pair *out, bool *found) {
        if (!run(db, q, pairSql.arg(where), binds, error))
            return false;
        *found = q.next();
        if (*found)
            *out = {q.value(0), q.value(1).toString()};
        q.finish();
        return true;
    };
    QList<Pair> pairs;
    Pair at;
    bool found = false;
    if (!seek(QString(), {}, &at, &found))
        return false;
    while (found) {
        pairs.append(at);
        const Pair last = at;
        if (!seek(QStringLiteral("AND \"codigo\" = ? AND \"tipo\" > ?"), {last.first, last.second}, &at, &found))
            return false;
        if (!found && !seek(QStringLiteral("AND \"codigo\" > ?"), {last.first}, &at, &found))
            return false;
    }
    const QString retype = QStringLiteral("UPDATE %1 SET \"tipo\" = ?, \"total\" = %2 WHERE %3 AND \"codigo\" = ? AND \"tipo\" = ?")
                               .arg(t, totalOf(QStringLiteral("?")), kDel);
    for (const auto &[codigo, tipo] : std::as_const(pairs)) {
        const auto it = tipoOf.constFind(codigo.toLongLong());
        const QString want = it == tipoOf.constEnd() ? QStringLiteral(" ") : it.value();
        if (tipo == want)
            continue;
        if (!run(db, q, retype, {want, want, codigo, tipo}, error))
            return false;
        q.finish();
    }
    // Then the totals that do not follow from their row (every type now right).
    if (!run(db, q, QStringLiteral("UPDATE %1 SET \"total\" = %2 WHERE %3").arg(t, totalOf(QStringLiteral("\"tipo\"")), wrongTotal),
             {}, error))
        return false;
    q.finish();
    return true;
}

// ---- members ----

QHash<qint64, QString> memberNames(Db &db)
{
    QHash<qint64, QString> names;
    QSqlQuery q(db.sql());
    // Reading backwards makes each insert replace the one from a later row, which leaves the name
    // stored first. A failed query is not reported; the hash is simply empty.
    const QString sql = QStringLiteral("SELECT \"numero\", \"nome\" FROM %1 WHERE %2 ORDER BY rowid DESC")
                            .arg(db.ref(QStringLiteral("tconcorr")), kDel);
    if (!run(db, q, sql, {}, nullptr))
        return names;
    while (q.next())
        names.insert(q.value(0).toLongLong(), trimmed(q.value(1)));   // the first row of a number wins
    return names;
}

// A member without an entry in names still gets a label: the number, the dash and nothing after
// it.
QString memberLabel(qint64 socio, const QHash<qint64, QString> &names)
{
    return keys::str(socio, 5) + QStringLiteral(" - ") + names.value(socio);
}

// ---- merge ----

bool merge(Db &db, const Selection &s, const std::function<void(const Movement &)> &take, QString *error)
{
    // Invalid dates turn into '' here, with the effect on the period described at DateTest.
    DateTest dt{iso(s.d1), iso(s.d2)};
    return mergeWith(db, s, dt, take, error);
}

// Only what a movement knows is copied; mov, modelo22 and totmod stay at the defaults of Line.
Line listingLine(const Movement &m)
{
    Line l;
    l.codigo = m.codigo;
    l.nome_cp = m.nome_cp;
    l.tipo = m.tipo;
    l.quant = m.quant;
    l.preco_un = m.preco_un;
    l.total = m.total;
    l.data = m.data;
    l.desc_cp = m.desc_cp;
    l.anilha1 = m.anilha1;
    l.anilha2 = m.anilha2;
    return l;
}

// ---- totals by code ----

Line &CodeTotals::row(qint64 codigo, const QString &nome, const QString &tipo, const QString &mov)
{
    // Finds the row of a code or creates it. The name, type and mov passed in count only on
    // creation, so the first movement of a code settles them and later ones add amounts. The box
    // comes from the chart, and is empty for a code the chart lacks. The reference points into
    // rows_, and add() uses it at once.
    auto it = rows_.find(codigo);
    if (it != rows_.end())
        return it.value();
    Line l;
    l.codigo = codigo;
    l.nome_cp = nome;
    l.tipo = tipo;
    l.mov = mov;
    const Code *c = chart_.find(codigo);
    l.modelo22 = c ? c->modelo22 : QString();
    return rows_.insert(codigo, l).value();
}

// On a per-code row quant gathers cost and preco_un gathers income, both normally positive; these
// fields no longer mean quantity and unit price. A general cost stored as -12.50 adds 12.50 to
// quant, while the same amount on an income code goes to preco_un with its sign unchanged.
void CodeTotals::add(const Movement &m)
{
    const QString S = QStringLiteral("S");
    switch (m.source) {
    case Source::Geral: {
        // A code missing from the chart still gets a row, with empty texts; its type is then not
        // C, so the money counts as income.
        const Code *c = chart_.find(m.codigo);
        Line &r = c ? row(m.codigo, c->designacao, c->tipo, c->mov) : row(m.codigo, {}, {}, {});
        if (r.tipo == QLatin1String("C"))
            r.quant += -m.total;
        else
            r.preco_un += m.total;
        break;
    }
    // Member movements go to the income side whatever their type, sign included. Income minus cost
    // is thus the plain sum of their totals, which the opening balance in fillTreasury relies on.
    case Source::Socio:
        row(m.codigo, m.nome_cp, m.tipo, S).preco_un += m.total;
        break;
    case Source::Quota:
        // Dues always use fixed codes, and their names come from names_, so the treasury map can
        // word them in its own way without touching the movements.
        row(121, names_.quotas, QStringLiteral("P"), S).preco_un += m.total;
        break;
    case Source::FedIncome:
        row(141, names_.fed, QStringLiteral("P"), S).preco_un += m.total;
        break;
    case Source::FedCost:
        row(142, names_.fed, QStringLiteral("C"), S).quant += -m.total;
        break;
    case Source::SegIncome:
        row(143, names_.seg, QStringLiteral("P"), S).preco_un += m.total;
        break;
    case Source::SegCost:
        row(144, names_.seg, QStringLiteral("C"), S).quant += -m.total;
        break;
    }
}

// Sorts the rows by box and gives every row of a box the same figure, the absolute value of income
// minus cost over the whole box. Two rows with income 100.00 and cost 130.00 both get 30.00.
void boxTotals(QList<Line> &rows)
{
    // The order of tag bklcpm: the box padded to ten, then the code.
    std::stable_sort(rows.begin(), rows.end(), [](const Line &a, const Line &b) {
        // The grouping below compares boxes padded to the same width, so equal boxes are sure to
        // be neighbours after this sort. Codes are compared as text from keys::str, not as
        // numbers.
        const QString ka = keys::pad(a.modelo22, 10), kb = keys::pad(b.modelo22, 10);
        if (ka != kb)
            return ka < kb;
        return keys::str(a.codigo, 3) < keys::str(b.codigo, 3);
    });
    // i marks the start of a box and j runs to the first row past it; the sum needs the full
    // group, so a second pass writes it back. Rows without a box form a group of their own.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        Decimal sum(0, 2);
        const QString box = keys::pad(rows[i].modelo22, 10);
        while (j < rows.size() && keys::pad(rows[j].modelo22, 10) == box) {
            sum += rows[j].preco_un - rows[j].quant;
            ++j;
        }
        for (qsizetype k = i; k < j; ++k)
            rows[k].totmod = sum.abs();
        i = j;
    }
}

// ---- bklcp ----

QList<QHash<QString, QVariant>> bklcpRows(Db &db, const QString &tag)
{
    // One query in the tag's order (key, then storage order, as the cursor
    // walks it): a year's listing holds tens of thousands of rows.
    QList<QHash<QString, QVariant>> rows;
    // Opening the table gives the column list, and the catalog gives the tag's sort key. An
    // unknown tag, a table that will not open or a failed query all return an empty list, with no
    // error passed on.
    Table t(db, QStringLiteral("bklcp"), tag);
    const catalog::TableDef *def = catalog::find(QStringLiteral("bklcp"));
    const catalog::Tag *k = def ? def->tag(tag) : nullptr;
    if (!t.isOpen() || !k)
        return rows;
    const QList<catalog::Column> cols = t.columns();
    QStringList names;
    // The SELECT lists the columns in the order of cols, which is what lets the loop below pair
    // value i with column i.
    for (const catalog::Column &c : cols)
        names << QLatin1Char('"') + c.name + QLatin1Char('"');
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // The key is an SQL expression taken from the catalog, and rowid settles ties, so rows with
    // equal keys come out in the order writeBklcp stored them.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE \"_deleted\" = 0 ORDER BY (%3), rowid")
                    .arg(names.join(QStringLiteral(", ")), db.ref(QStringLiteral("bklcp")), k->key.sql)))
        return rows;
    while (q.next()) {
        QHash<QString, QVariant> r;
        for (int i = 0; i < cols.size(); ++i)
            r.insert(cols[i].name, catalog::fromStorage(cols[i], q.value(i)));
        rows << r;
    }
    return rows;
}


namespace {

// Writes rows into an emptied bklcp as they come, fifty a statement (700
// values, under SQLite's 999): a year's listing is tens of thousands of rows.
// Each row gets its place as rowid (1, 2, ...), so a tag's order read back as
// rowids gives the rows already in hand. The tags' indexes are dropped first:
// every reader walks the whole table in one tag's order, nothing seeks in it,
// and keeping four expression indexes current costs more than the sort.
class BklcpWriter {
public:
    BklcpWriter(Db &db, QList<QHash<QString, QVariant>> *kept) : db_(db), kept_(kept), full_(db.sql())
    {
        const catalog::TableDef *def = catalog::find(QStringLiteral("bklcp"));
        for (const char *n : {"codigo", "nome_cp", "tipo", "mov", "quant", "preco_un", "total", "data", "desc_cp",
                              "anilha1", "anilha2", "modelo22", "totmod"})
            cols_ << *def->column(QString::fromLatin1(n));
        tags_ = def->tags;
    }

    bool begin(QString *error)
    {
        QString err;
        if (!scratch::limpa_bk(db_, QStringLiteral("bklcp"), &err))
            return fail(error, err);
        for (const catalog::Tag &t : std::as_const(tags_)) {
            bool ok = false;
            db_.exec(QStringLiteral("DROP INDEX IF EXISTS \"bklcp\".\"%1\"").arg(t.indexName(QStringLiteral("bklcp"))), {}, &ok)
                .finish();
            if (!ok)
                return fail(error, db_.lastError());
        }
        return full_.prepare(statement(kBatch)) || fail(error, errorText(full_.lastError(), QStringLiteral("bklcp")));
    }

    bool add(const Line &l, QString *error)
    {
        auto text = [this](int i, const QString &v) { return QVariant(keys::pad(v, cols_[i].width)); };
        const QVariantList stored{l.codigo, text(1, l.nome_cp), text(2, l.tipo), text(3, l.mov),
                                  l.quant.rescaled(2).units(), l.preco_un.rescaled(2).units(), l.total.rescaled(2).units(),
                                  l.data.isEmpty() ? QStringLiteral("") : l.data, text(8, l.desc_cp), text(9, l.anilha1),
                                  text(10, l.anilha2), text(11, l.modelo22), l.totmod.rescaled(2).units()};
        if (kept_) {
            // As bklcpRows reads a stored row back.
            QHash<QString, QVariant> r;
            r.reserve(cols_.size());
            for (int i = 0; i < cols_.size(); ++i)
                r.insert(cols_[i].name, catalog::fromStorage(cols_[i], stored[i]));
            kept_->append(std::move(r));
        }
        pending_.append(++rows_);
        pending_.append(stored);
        return pending_.size() < (kCols + 1) * kBatch || flush(error);
    }

    bool finish(QString *error) { return pending_.isEmpty() || flush(error); }

    // The rows kept, in the order of the tag.
    bool order(const QString &tag, QString *error)
    {
        const catalog::Tag *k = catalog::find(QStringLiteral("bklcp"))->tag(tag);
        if (!kept_ || !k)
            return true;
        QSqlQuery q(db_.sql());
        if (!run(db_, q, QStringLiteral("SELECT rowid FROM %1 ORDER BY (%2), rowid").arg(db_.ref(QStringLiteral("bklcp")), k->key.sql),
                 {}, error))
            return false;
        QList<QHash<QString, QVariant>> sorted;
        sorted.reserve(kept_->size());
        while (q.next()) {
            const qint64 at = q.value(0).toLongLong() - 1;
            if (at < 0 || at >= kept_->size())
                return fail(error, QStringLiteral("bklcp: linha %1 inesperada").arg(at + 1));
            sorted.append(std::move((*kept_)[at]));
        }
        *kept_ = std::move(sorted);
        return true;
    }

private:
    static constexpr int kCols = 13;
    static constexpr int kBatch = 50;

    QString statement(int n) const
    {
        QStringList names{QStringLiteral("rowid")}, marks;
        for (const catalog::Column &c : cols_)
            names << QLatin1Char('"') + c.name + QLatin1Char('"');
        const QString one = QLatin1Char('(') + QStringList(QList<QString>(kCols + 1, QStringLiteral("?"))).join(QStringLiteral(", ")) + QLatin1Char(')');
        for (int i = 0; i < n; ++i)
            marks << one;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(db_.ref(QStringLiteral("bklcp")), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    bool flush(QString *error)
    {
        const int n = int(pending_.size() / (kCols + 1));
        QSqlQuery part(db_.sql());
        QSqlQuery &q = n == kBatch ? full_ : part;
        if (n != kBatch && !q.prepare(statement(n)))
            return fail(error, errorText(q.lastError(), QStringLiteral("bklcp")));
        for (int i = 0; i < pending_.size(); ++i)
            q.bindValue(i, pending_[i]);
        pending_.clear();
        return q.exec() || fail(error, errorText(q.lastError(), QStringLiteral("bklcp")));
    }

    Db &db_;
    QList<QHash<QString, QVariant>> *kept_;
    QList<catalog::Column> cols_;
    QList<catalog::Tag> tags_;
    QSqlQuery full_;
    QVariantList pending_;
    qint64 rows_ = 0;
};

} // namespace

bool writeBklcp(Db &db, const QList<Line> &rows, QString *error)
{
    BklcpWriter w(db, nullptr);
    if (!w.begin(error))
        return false;
    for (const Line &l : rows)
        if (!w.add(l, error))
            return false;
    return w.finish(error);
}

namespace {

// recalcula_totais, the rows and their writing, in one transaction; `kept`,
// when given, gets the rows written in the order of `tag`.
bool fillWith(Db &db, QString *error, const std::function<bool(BklcpWriter &)> &produce,
              QList<QHash<QString, QVariant>> *kept = nullptr, const QString &tag = {})
{
    if (!useBklcp(db, error))
        return false;
    Transaction tx(db);
    if (!tx.ok())
        return fail(error, db.lastError());
    if (!recalcula_totais(db, QStringLiteral("cp_geral"), error))
        return false;
    if (kept)
        kept->clear();
    BklcpWriter w(db, kept);
    if (!w.begin(error) || !produce(w) || !w.finish(error) || (kept && !w.order(tag, error)))
        return false;
    return tx.commit() || fail(error, db.lastError());
}

bool fill(Db &db, QString *error, const std::function<bool(QList<Line> &)> &build)
{
    return fillWith(db, error, [&](BklcpWriter &w) {
        QList<Line> rows;
        if (!build(rows))
            return false;
        for (const Line &l : std::as_const(rows))
            if (!w.add(l, error))
                return false;
        return true;
    });
}

} // namespace

bool fillListing(Db &db, const Selection &s, QString *error, QList<QHash<QString, QVariant>> *rows)
{
    // Written as the merge gives them; only the rows for the preview are kept.
    return fillWith(db, error, [&](BklcpWriter &w) {
        bool ok = true;
        return merge(db, s, [&](const Movement &m) { ok = ok && w.add(listingLine(m), error); }, error) && ok;
    }, rows, QStringLiteral("bklcpp"));
}

// Stores one row per code. Labels are turned off on a copy of the selection, since a sum over many
// members has no single description.
bool fillTotals(Db &db, const Selection &s, QString *error)
{
    return fill(db, error, [&](QList<Line> &rows) {
        const Chart chart = Chart::read(db, error);
        CodeTotals totals(chart);
        Selection t = s;
        t.labels = false;
        if (!merge(db, t, [&](const Movement &m) { totals.add(m); }, error))
            return false;
        rows = totals.rows();
        for (Line &l : rows)
            l.modelo22.clear();   // this listing writes no box
        return true;
    });
}

// Same path as fillTotals, but the boxes are kept and boxTotals sorts the rows and sets totmod
// before they are written.
bool fillModelo22(Db &db, const Selection &s, QString *error)
{
    return fill(db, error, [&](QList<Line> &rows) {
        const Chart chart = Chart::read(db, error);
        CodeTotals totals(chart);
        Selection m = s;
        m.fed = false;   // the map never reads the federation dues nor the insurance
        m.labels = false;
        if (!merge(db, m, [&](const Movement &mv) { totals.add(mv); }, error))
            return false;
        rows = totals.rows();
        boxTotals(rows);
        return true;
    });
}

// ---- treasury map ----

namespace {

// Adds one code's cost and income to a line; an unknown line is left alone. Only amounts above
// zero are added, and the balance is worked out anew from the running sums each time, so the order
// of calls does not matter.
void post(QMap<qint64, TreasuryLine> &lines, qint64 line, const Decimal &cost, const Decimal &income)
{
    auto it = lines.find(line);
    if (it == lines.end())
        return;
    TreasuryLine &l = it.value();
    if (cost > Decimal())
        l.valorc += cost;
    if (income > Decimal())
        l.valorp += income;
    l.saldo = l.valorp - l.valorc;
}

} // namespace

bool fillTreasury(Db &db, const QDate &d1, const QDate &d2, bool opening, Treasury *out, QString *error)
{
    Treasury t;
    if (!useBklcp(db, error))
        return false;
    Transaction tx(db);
    if (!tx.ok())
        return fail(error, db.lastError());
    if (!recalcula_totais(db, QStringLiteral("cp_geral"), error))
        return false;
    const Chart chart = Chart::read(db, error);
    Selection s;
    s.c1 = chart.lowest();
    s.c2 = chart.highest();
    s.contas = true;
    s.quotas = true;

    // Opening balance: everything before the first day (an empty date counts
    // as before it) on codes of the window that have a line. On a per-code row
    // income minus cost is the signed total of a general movement, the total of
    // a member movement and the amount of a club due, so the sums say it at
    // once; federation dues and insurance enter as income and cost alike.
    if (opening) {
        const QString lined = QStringLiteral("\"codigo\" >= ? AND \"codigo\" <= ? AND \"codigo\" IN (SELECT c.\"codigo\" "
                                             "FROM %1 c WHERE c.\"_deleted\" = 0 AND c.\"num_bal\" > 0)")
                                  .arg(db.ref(QStringLiteral("cus_pro")));
        const QVariantList binds{iso(d1), s.c1, s.c2};
        for (const char *table : {"cp_geral", "cp_socio"}) {
            QSqlQuery q(db.sql());
            if (!run(db, q, QStringLiteral("SELECT COALESCE(SUM(\"total\"), 0) FROM %1 WHERE %2 AND (\"data\" < ? OR "
                                           "\"data\" = '') AND %3")
                                .arg(db.ref(QString::fromLatin1(table)), kDel, lined),
                     binds, error))
                return false;
            if (q.next())
                t.saldoInicial += cents(q.value(0));
        }
        const Code *dues = chart.find(121);
        if (dues && dues->num_bal > 0 && s.c1 <= 121 && 121 <= s.c2) {
            QSqlQuery q(db.sql());
            if (!run(db, q, QStringLiteral("SELECT COALESCE(SUM(\"valor\"), 0) FROM %1 WHERE %2 AND \"data_pag\" <> '' "
                                           "AND \"data_pag\" < ?")
                                .arg(db.ref(QStringLiteral("quotas")), kDel),
                     {iso(d1)}, error))
                return false;
            if (q.next())
                t.saldoInicial += cents(q.value(0));
        }
    }

    // The period, every source (the older map: without federation dues and insurance).
    CodeTotals period(chart, DuesNames::treasury());
    s.fed = opening;
    s.labels = false;
    // Undated movements are in the opening balance already: with no first day
    // the period starts at the first real date, so each movement counts once.
    s.d1 = opening && !d1.isValid() ? QDate(1, 1, 1) : d1;
    s.d2 = d2;
    if (!merge(db, s, [&](const Movement &m) { period.add(m); }, error))
        return false;
    t.rows = period.rows();

    // The lines: cleared, then each code's money on its line, the parent and the
    // parent's parent.
    {
        QSqlQuery q(db.sql());
        const QString sql = QStringLiteral("SELECT \"codigo\", \"grupo\" FROM %1 WHERE %2 ORDER BY rowid")
                                .arg(db.ref(QStringLiteral("bal_tes")), kDel);
        if (!run(db, q, sql, {}, error))
            return false;
        while (q.next()) {
            TreasuryLine l;
            l.codigo = q.value(0).toLongLong();
            l.grupo = q.value(1).toLongLong();
            if (!t.lines.contains(l.codigo))
                t.lines.insert(l.codigo, l);
        }
    }
    for (const Line &r : std::as_const(t.rows)) {
        const Code *c = chart.find(r.codigo);
        if (!c || !t.lines.contains(c->num_bal))
            continue;
        qint64 line = c->num_bal;
        for (int level = 0; level < 3 && line > 0 && t.lines.contains(line); ++level) {
            post(t.lines, line, r.quant, r.preco_un);
            line = t.lines.value(line).grupo;
        }
    }
    const Decimal v6 = t.lines.contains(6) ? t.lines.value(6).saldo.abs() : Decimal(0, 2);
    const Decimal v7 = t.lines.contains(7) ? t.lines.value(7).saldo.abs() : Decimal(0, 2);
    if (opening)
        t.saldoFinal = t.saldoInicial + v6 - v7;

    // Stored: every line's run values (all rows of a line number alike), and the per-code rows.
    {
        QSqlQuery u(db.sql());
        if (!u.prepare(QStringLiteral("UPDATE %1 SET \"valorc\" = ?, \"valorp\" = ?, \"saldo\" = ? WHERE \"codigo\" = ? "
                                      "AND \"_deleted\" = 0")
                           .arg(db.ref(QStringLiteral("bal_tes")))))
            return fail(error, errorText(u.lastError(), QStringLiteral("bal_tes")));
        for (const TreasuryLine &l : std::as_const(t.lines)) {
            u.addBindValue(l.valorc.rescaled(2).units());
            u.addBindValue(l.valorp.rescaled(2).units());
            u.addBindValue(l.saldo.rescaled(2).units());
            u.addBindValue(l.codigo);
            if (!u.exec())
                return fail(error, errorText(u.lastError(), QStringLiteral("bal_tes")));
        }
    }
    QList<Line> rows = t.rows;
    for (Line &l : rows)
        l.modelo22.clear();
    if (!writeBklcp(db, rows, error))
        return false;
    if (!tx.commit())
        return fail(error, db.lastError());
    if (out)
        *out = t;
    return true;
}

// The blank form for an invalid date has the same ten characters as a real one, which keeps the
// width of the printed text.
QString dmy(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("  /  /    ");
}

} // namespace zrm::ledger
