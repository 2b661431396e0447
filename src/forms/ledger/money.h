#pragma once
// The club's money, as the listings and maps see it: the refresh of the stored
// totals, the merge of the five money tables, the totals by code, the Modelo 22
// box totals and the treasury map. Plain functions over a zrm::Db, no widget:
// every listing and map form, the list of rings sold and the tests use them.
//
//   ledger::Selection s;                        // defaults: this year, every code
//   s.c1 = 100; s.c2 = 199; s.fed = true;
//   QString err;
//   QList<ledger::Line> rows;
//   ledger::merge(db, s, [&](const ledger::Movement &m) { rows << ledger::listingLine(m, names); }, &err);
//   ledger::fillListing(db, s, &err);           // recalcula_totais + bklcp, one transaction
//
// Money rules: general and member-account movements count at their own date
// (a member movement paid or not, always as income); paid club dues at their
// payment date under 121, only when 121 lies in the code range; paid federation
// dues and insurance at their payment date as income and as cost of the same
// amount (141/142, 143/144), whatever the code range; payment lines never.
// Dates compare as text YYYY-MM-DD, the empty date before every other one.
#include "platform/decimal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace zrm {
class Db;
}

namespace zrm::ledger {

// One code of the chart (`cus_pro`), texts without trailing blanks.
struct Code {
    qint64 codigo = 0;
    QString designacao;
    QString tipo;       // "C", "P" or ""
    QString mov;        // "S", "N" or ""
    QString modelo22;
    qint64 num_bal = 0;
};

// The chart, by code (rows not deleted).
class Chart {
public:
    static Chart read(Db &db, QString *error = nullptr);
    const Code *find(qint64 codigo) const;
    bool isEmpty() const { return codes_.isEmpty(); }
    qint64 lowest() const;      // 0 when empty
    qint64 highest() const;
    // The designation of a code, "" when the chart does not have it.
    QString designacao(qint64 codigo) const;

private:
    QMap<qint64, Code> codes_;
};

// What a listing or map takes: period and code range (both ends included)
// and the three sources the user may switch.
struct Selection {
    QDate d1, d2;           // null: the empty date
    qint64 c1 = 0, c2 = 999;
    bool contas = true;     // member-account movements
    bool quotas = true;     // paid monthly club dues (only with 121 in the range)
    bool fed = false;       // paid federation dues and insurance
    bool labels = true;     // member labels of the rows (the per-code runs need none)
};

enum class Source { Geral, Socio, Quota, FedIncome, FedCost, SegIncome, SegCost };

// One movement taken by the merge, as its listing row reads (table of the merge).
struct Movement {
    Source source = Source::Geral;
    qint64 codigo = 0;
    QString nome_cp;        // trimmed
    QString tipo;           // "C", "P" or ""
    Decimal quant, preco_un, total;   // two decimals, total signed
    QString data;           // YYYY-MM-DD or ""
    QString desc_cp;        // trimmed
    QString anilha1, anilha2;         // as stored (ten characters) or ""
};

// `recalcula_totais`: every row not deleted of `cp_geral` (or `cp_socio`) gets
// `tipo` from its code (blank when the code is gone) and `total` = quant ×
// preco_un to two decimals, negated when that type is "C". Run it inside the
// caller's transaction.
bool recalcula_totais(Db &db, const QString &table = QStringLiteral("cp_geral"), QString *error = nullptr);

// The member label: number right-aligned in five, " - ", the member's name.
QString memberLabel(qint64 socio, const QHash<qint64, QString> &names);
QHash<qint64, QString> memberNames(Db &db);

// The merge proper (without the refresh): calls `take` for every movement in
// the merge's order: general movements (stored order), member movements (order
// of tag cp_socio), club dues, federation dues (income then cost), insurance.
bool merge(Db &db, const Selection &s, const std::function<void(const Movement &)> &take,
           QString *error = nullptr);

// A row of `bklcp` (listing row or per-code row).
struct Line {
    qint64 codigo = 0;
    QString nome_cp, tipo, mov;
    Decimal quant{0, 2}, preco_un{0, 2}, total{0, 2};
    QString data;           // YYYY-MM-DD or ""
    QString desc_cp, anilha1, anilha2, modelo22;
    Decimal totmod{0, 2};
};

// The texts of the per-code rows of the dues codes: the totals by code name
// them "Quotas Fed." / "Seguro Desp.", the treasury map "Quotas Federação" /
// "Seguro Federação".
struct DuesNames {
    QString quotas = QStringLiteral("Quotas");
    QString fed = QStringLiteral("Quotas Fed.");
    QString seg = QStringLiteral("Seguro Desp.");
    static DuesNames treasury()
    {
        return {QStringLiteral("Quotas"), QStringLiteral("Quotas Federação"), QStringLiteral("Seguro Federação")};
    }
};

// The totals by code: one row per code that received money, cost in `quant`
// (positive), income in `preco_un`; the row's name, type, mov and Modelo 22 box
// are fixed when the row is made.
class CodeTotals {
public:
    CodeTotals(const Chart &chart, DuesNames names = {}) : chart_(chart), names_(std::move(names)) {}
    void add(const Movement &m);
    // In code order.
    QList<Line> rows() const { return rows_.values(); }
    bool isEmpty() const { return rows_.isEmpty(); }

private:
    Line &row(qint64 codigo, const QString &nome, const QString &tipo, const QString &mov);
    const Chart &chart_;
    DuesNames names_;
    QMap<qint64, Line> rows_;
};

// The listing row of a movement.
Line listingLine(const Movement &m);

// The Modelo 22 box totals: sorts the rows by box, then code, and gives each
// row the absolute value of income minus cost over the rows of its box.
void boxTotals(QList<Line> &rows);

// The rows of bklcp in the order of one of its tags (key, then storage
// order), as the preview takes them: column name -> value as a Table reads it.
QList<QHash<QString, QVariant>> bklcpRows(Db &db, const QString &tag);

// Replaces the rows of `bklcp` (inside the caller's transaction).
bool writeBklcp(Db &db, const QList<Line> &rows, QString *error = nullptr);

// The whole of a listing's or map's run, each one transaction (the refresh of
// cp_geral and the new rows of bklcp land together or not at all).
// One row per movement; `rows`, when given, gets the rows written in the order
// of tag bklcpp, as bklcpRows(db, "bklcpp") would read them back.
bool fillListing(Db &db, const Selection &s, QString *error = nullptr, QList<QHash<QString, QVariant>> *rows = nullptr);
bool fillTotals(Db &db, const Selection &s, QString *error = nullptr);           // per code
bool fillModelo22(Db &db, const Selection &s, QString *error = nullptr);         // per code with boxes

// The treasury map. `opening` (the map) adds the opening balance and the
// federation dues and insurance; without it (the older map) neither.
struct TreasuryLine {
    qint64 codigo = 0;
    qint64 grupo = 0;
    Decimal valorc{0, 2}, valorp{0, 2}, saldo{0, 2};
};
struct Treasury {
    Decimal saldoInicial{0, 2};
    Decimal saldoFinal{0, 2};
    QMap<qint64, TreasuryLine> lines;   // every line of bal_tes after the run
    QList<Line> rows;                   // the per-code rows of the period
};
bool fillTreasury(Db &db, const QDate &d1, const QDate &d2, bool opening, Treasury *out,
                  QString *error = nullptr);

// dd/mm/yyyy; the empty date gives "  /  /    " as an empty date field shows.
QString dmy(const QDate &d);

} // namespace zrm::ledger
