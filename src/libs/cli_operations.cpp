// The championship recomputations and the inter-club points on the
// command-line caller (libs/cli.h), with the options they take. Each checks its
// own inputs; the computation is one transaction; the summary says what changed.
#include "libs/cli.h"

#include "platform/db.h"
#include "platform/store.h"
#include "progs/champ.h"
#include "progs/interclub.h"

#include <QRegularExpression>

namespace zrm::cli {

namespace {

// Returns false in every case, so a check can set its message and leave in one `return
// refuse(...)`.
bool refuse(QString *error, const QString &m)
{
    *error = m;
    return false;
}

// --zona: one or two characters, kept as the two-character code.
bool zone(const Run &r, QString *zona, QString *error)
{
    // The value is not trimmed here, because blanks are part of the code: "a" becomes "A" and is
    // later padded to "A ", while " 1" keeps its leading blank. A value of blanks only is refused.
    const QString z = r.value(QStringLiteral("zona")).toUpper();
    if (z.size() > 2 || z.trimmed().isEmpty())
        return refuse(error, QStringLiteral("O código de zona tem um ou dois caracteres: \"%1\".").arg(z));
    *zona = z.leftJustified(2, u' ');
    // An empty table name marks a code that cannot be used. Refusing it here means the callers can
    // build table names from the code without testing it again.
    if (champ::zoneMovementTable(*zona).isEmpty())
        return refuse(error, QStringLiteral("O código de zona \"%1\" não pode ser usado (a zona geral ou um "
                                            "código que não dá nome de tabela).").arg(z));
    return true;
}

// --ano and --numero: a race of `concurso`; *tipo is its type.
bool race(Run &r, qint64 *ano, qint64 *numero, QString *tipo, QString *error)
{
    // Both patterns are anchored and take ASCII digits only, so the conversions below cannot fail
    // or overflow. "7" and "007" both pass as number 7; "1000" does not.
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$")), number(QStringLiteral("^[0-9]{1,3}$"));
    const QString a = r.value(QStringLiteral("ano")).trimmed(), n = r.value(QStringLiteral("numero")).trimmed();
    if (!year.match(a).hasMatch())
        return refuse(error, QStringLiteral("O ano da prova tem quatro algarismos: \"%1\".").arg(a));
    if (!number.match(n).hasMatch())
        return refuse(error, QStringLiteral("O número da prova tem até três algarismos: \"%1\".").arg(n));
    *ano = a.toLongLong();
    *numero = n.toLongLong();
    // A soft-deleted race counts as missing. Year and number are bound as values; only the table
    // reference is put into the text.
    const QVariant t = r.db.scalar(QStringLiteral("SELECT \"tipo\" FROM %1 WHERE \"_deleted\" = 0 AND \"ano\" = ? "
                                                  "AND \"numero\" = ?").arg(r.db.ref(QStringLiteral("concurso"))),
                                   {*ano, *numero});
    // An invalid variant means that no type came back for this race, which is told to the user as
    // a race that does not exist.
    if (!t.isValid())
        return refuse(error, QStringLiteral("Não existe a prova %1/%2.").arg(a, n));
    *tipo = t.toString().trimmed();
    return true;
}

// Counts live rows, narrowed by `where` if it is given. That text enters the SQL as it stands, so
// callers must build it from fixed column names and checked numbers, never from raw option text.
qint64 count(Db &db, const QString &table, const QString &where = {})
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE \"_deleted\" = 0%2")
                         .arg(db.ref(table), where.isEmpty() ? QString() : QStringLiteral(" AND ") + where))
        .toLongLong();
}

// The first figure is every live row of the table, those without points included; the second is
// the part with more than zero in `pointsColumn`. With 40 rows of which 31 have points, the text
// says 40 and 31.
QString ranked(Db &db, const QString &table, const QString &pointsColumn)
{
    return QStringLiteral("%1 concorrentes classificados em %2, %3 com pontos.")
        .arg(count(db, table))
        .arg(table)
        .arg(count(db, table, QStringLiteral("\"%1\" > 0").arg(pointsColumn)));
}

using ZoneOp = bool (*)(Db &, const QString &, QString *, const champ::Progress &);
using TypeOp = ZoneOp;

// Wraps a zone recomputation as an operation that needs --zona. The lambda keeps the bare `name`
// pointer, not a copy of the text, so callers must pass a string literal or something else that
// lives as long as the operation.
Operation zoneOperation(const char *name, ZoneOp fn, const QString &help)
{
    return {QLatin1String(name), help, {QStringLiteral("zona")},
            [fn, name](Run &r, QString *summary, QString *error) {
                QString z;
                if (!zone(r, &z, error))
                    return false;
                r.progress(QStringLiteral("%1: a recalcular os campeonatos da zona %2…").arg(QLatin1String(name), z.trimmed()));
                // The summary is built only after the recomputation returned true, so its counts
                // are of the new results.
                if (!fn(r.db, z, error, r.meter))
                    return false;
                *summary = QStringLiteral("%1 (zona %2): ").arg(QLatin1String(name), z.trimmed())
                    + ranked(r.db, champ::zoneCompetitorTable(z), QStringLiteral("pontost"));
                return true;
            }};
}

// The counterpart of zoneOperation() for one race type, working on the general table tconcorr;
// `name` must outlive the operation here too. The points column in the summary comes from the
// type: "V" is counted in "pontosv". That is why the type has to pass raceType() before it reaches
// the SQL text.
Operation typeOperation(const char *name, TypeOp fn, const QString &help)
{
    return {QLatin1String(name), help, {QStringLiteral("tipo")},
            [fn, name](Run &r, QString *summary, QString *error) {
                QString t;
                if (!raceType(r, &t, error))
                    return false;
                r.progress(QStringLiteral("%1: a recalcular o campeonato %2 e o total…").arg(QLatin1String(name), t));
                if (!fn(r.db, t, error, r.meter))
                    return false;
                *summary = QStringLiteral("%1 (tipo %2): ").arg(QLatin1String(name), t)
                    + ranked(r.db, QStringLiteral("tconcorr"), QStringLiteral("pontos") + t.toLower());
                return true;
            }};
}

// The inter-club points of one race, on tmov or on a zone's copy.
bool interclubRun(Run &r, bool inZone, QString *summary, QString *error)
{
    // Stays empty for calitot, which works on tmov and needs no zone.
    QString z;
    if (inZone && !zone(r, &z, error))
        return false;
    qint64 ano = 0, numero = 0;
    QString tipo;
    if (!race(r, &ano, &numero, &tipo, error))
        return false;
    // The inputs a caller of the points sets, then read as the operation reads them.
    Store &s = Store::instance();
    // The three values must be in the store before Input::fromStore() runs, since the input is
    // read from there and not passed directly. They stay set after the operation.
    s.set(QStringLiteral("xyzano"), ano);
    s.set(QStringLiteral("xyznumero"), numero);
    s.set(QStringLiteral("ztipoprova"), tipo);
    const interclub::Input in = interclub::Input::fromStore();
    // Used only for the count in the summary; calitotz is given the zone code itself.
    const QString table = inZone ? champ::zoneMovementTable(z) : QStringLiteral("tmov");
    // The number is filled with zeros to three digits: year 2024 and number 7 give "2024/007".
    const QString raceName = QStringLiteral("%1/%2").arg(ano).arg(numero, 3, 10, QLatin1Char('0'));
    r.progress(QStringLiteral("%1: a calcular os pontos inter-clubes da prova %2…")
                   .arg(inZone ? QStringLiteral("calitotz") : QStringLiteral("calitot"), raceName));
    // On failure the function leaves here with the message set by the computation. On success the
    // summary counts the rows of this one race whose p_tipo6t is above zero, so rows of other
    // races in the same table do not enter.
    if (!(inZone ? interclub::calitotz(r.db, z, in, error, r.meter) : interclub::calitot(r.db, in, error, r.meter)))
        return false;
    *summary = QStringLiteral("%1 (prova %2%3): %4 movimentos com pontos inter-clubes em %5.")
                   .arg(inZone ? QStringLiteral("calitotz") : QStringLiteral("calitot"), raceName,
                        inZone ? QStringLiteral(", zona ") + z.trimmed() : QString())
                   .arg(count(r.db, table, QStringLiteral("\"ano\" = %1 AND \"numero\" = %2 AND \"p_tipo6t\" > 0")
                                               .arg(ano)
                                               .arg(numero)))
                   .arg(table);
    return true;
}

// The options and operations of this unit.
[[maybe_unused]] const bool registered = [] {
    // Options are declared once and operations refer to them by name. The type option also serves
    // apaga1, which is registered in cli_lists.cpp and does not declare it there, so removing it
    // here would affect that operation too.
    const Option common[] = {
        {QStringLiteral("zona"), QStringLiteral("CÓDIGO"), QStringLiteral("o código da zona (não a zona geral G)")},
        {QStringLiteral("tipo"), QStringLiteral("TIPO"), QStringLiteral("o tipo de prova: V, M, F ou G")},
        {QStringLiteral("ano"), QStringLiteral("ANO"), QStringLiteral("o ano da prova, quatro algarismos")},
        {QStringLiteral("numero"), QStringLiteral("NÚMERO"), QStringLiteral("o número da prova")},
    };
    for (const Option &o : common)
        addOption(o);
    // Each entry names the options it needs in its third member; the lambdas read just those. The
    // names given to the two helper functions also appear in the progress and summary texts.
    const Operation ops[] = {
        zoneOperation("desempz", champ::desempz,
                      QStringLiteral("os cinco campeonatos de uma zona (melhores lugares dos campeonatos)")),
        zoneOperation("desempz_t", champ::desempz_t,
                      QStringLiteral("os cinco campeonatos de uma zona, totais pelos lugares")),
        zoneOperation("desempz_lugares_bom", champ::desempz_lugares_bom,
                      QStringLiteral("os cinco campeonatos de uma zona (melhores lugares dos pombos)")),
        {QStringLiteral("desempa_total_old"),
         QStringLiteral("os cinco campeonatos das tabelas gerais (melhores lugares dos pombos)"),
         {},
         [](Run &r, QString *summary, QString *error) {
             // Takes no option, so there is nothing to check before the recomputation and neither
             // helper fits.
             r.progress(QStringLiteral("desempa_total_old: a recalcular os cinco campeonatos…"));
             if (!champ::desempa_total_old(r.db, error, r.meter))
                 return false;
             *summary = QStringLiteral("desempa_total_old: ") + ranked(r.db, QStringLiteral("tconcorr"), QStringLiteral("pontost"));
             return true;
         }},
        typeOperation("desempa_p", champ::desempa_p,
                      QStringLiteral("o campeonato de um tipo de prova e o total, nas tabelas gerais")),
        typeOperation("desempa_p_t", champ::desempa_p_t,
                      QStringLiteral("o campeonato de um tipo e o total, totais pelos lugares")),
        typeOperation("desempa_p_lugares_bom", champ::desempa_p_lugares_bom,
                      QStringLiteral("o campeonato de um tipo e o total (melhores lugares dos pombos)")),
        {QStringLiteral("calitot"), QStringLiteral("os pontos inter-clubes de uma prova (tmov)"),
         {QStringLiteral("ano"), QStringLiteral("numero")},
         [](Run &r, QString *summary, QString *error) { return interclubRun(r, false, summary, error); }},
        {QStringLiteral("calitotz"), QStringLiteral("os pontos inter-clubes de uma prova na tabela de uma zona"),
         {QStringLiteral("zona"), QStringLiteral("ano"), QStringLiteral("numero")},
         [](Run &r, QString *summary, QString *error) { return interclubRun(r, true, summary, error); }},
    };
    for (const Operation &o : ops)
        add(o);
    return true;
}();

} // namespace

// Stands outside the unnamed namespace because the filter in cli_lists.cpp calls it as well. " v "
// is accepted as "V". On refusal *tipo already holds the rejected text, so callers must go by the
// return value; the message quotes the option as it was given.
bool raceType(const Run &r, QString *tipo, QString *error)
{
    *tipo = r.value(QStringLiteral("tipo")).trimmed().toUpper();
    static const QStringList types = {QStringLiteral("V"), QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("G")};
    if (!types.contains(*tipo))
        return refuse(error, QStringLiteral("O tipo de prova é V, M, F ou G: \"%1\".").arg(r.value(QStringLiteral("tipo"))));
    return true;
}

} // namespace zrm::cli
