#pragma once
// The one receipt mechanism: every "Comprovativo" (member payments, the three
// dues forms, the older member account form) prints the receipt of one payment
// document of one member through it, into the shared scratch table `bkrec`.
//
//   // in a form's "Comprovativo" (the form walks its own rows in its own order):
//   zrm::receipt::Request r;
//   r.templateName = "Lquota";
//   r.socio = xsocio->value();                  // the member at the head
//   r.docPag = grid->currentValue("doc_pag").toLongLong();    // comprovativo
//   r.dataPag = grid->currentValue("data_pag").toDate();      // comprovativo_data
//   for (quotas.first(); !quotas.eof(); quotas.next())
//       if (quotas.num("doc_pag") == r.docPag)
//           r.rows << zrm::receipt::duesRow(quotas, zrm::receipt::monthlyText(quotas.num("mes"), ano));
//   zrm::receipt::print(db(), r);               // returns after the preview
//   // then: back to the remembered row, focus to the form's list
//
// print() runs the receipt steps in order: blank `empresa_`/`socio_` values,
// the club's values from the first row of `socio` (`nome_socio`, `nome_imagem`,
// `empresa_...`), `comprovativo` and `comprovativo_data`, the member's values
// from `tconcorr`, `bkrec` emptied, the rows appended in the order given (one
// transaction), the preview of the template over `bkrec` from its first row.
// It never writes the source tables. A document with no row still previews.
#include "platform/decimal.h"
#include "platform/table.h"

#include <QDate>
#include <QList>
#include <QString>

namespace zrm {
class Db;
}

namespace zrm::receipt {

// One receipt row: the `bkrec` columns it fills (names as in `bkrec`); the
// columns it leaves out stay blank (blank texts, 0, the empty date).
using Row = Table::Values;

struct Request {
    QString templateName;    // "LREC", "Lquota", "Lquotaf", "Lquotas"
    qint64 socio = 0;        // the member at the head (looked up in tconcorr)
    qint64 docPag = 0;       // `comprovativo`: doc_pag of the row asked on
    QDate dataPag;           // `comprovativo_data`: data_pag of that row
    QList<Row> rows;         // the receipt's rows, in the source's order
};

// The receipt, start to end of its preview. False (and *error) when `bkrec`
// cannot be emptied or written (nothing is previewed then) or when another
// receipt or statement holds `bkrec` at that moment.
bool print(Db &db, const Request &request, QString *error = nullptr);

// The steps alone, for the member statement (which fills `bkrec` with its own rows):
// step 1 — `empresa_` and `socio_` parameters to their blank starting values.
void clearParams();
// step 3 — `nome_socio`, `nome_imagem` and the `empresa_` values from the first
// row of `socio` (blank values when it has no row).
void setClubParams(Db &db);
// step 5 — the `socio_` values of member `numero` from `tconcorr` (left blank
// when there is no such member).
void setMemberParams(Db &db, qint64 numero);
// step 6 — empties `bkrec` and appends `rows` in order, in one transaction.
bool fill(Db &db, const QList<Row> &rows, QString *error = nullptr);

// Holding `bkrec` from its emptying to the end of its preview: one table for
// the whole system. A second holder is refused while the first is alive.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// Row builders.
// A dues row (quotas, quotasf, quotass): `total` from `valor`, `doc_pag`,
// `data_pag`, `socio` from the row, and the fixed text as `descricao`.
Row duesRow(const Table &dues, const QString &descricao);
Row duesRow(qint64 socio, const Decimal &valor, qint64 docPag, const QDate &dataPag, const QString &descricao);
// "Quota do mês " + month right-aligned in 2 + "/" + year in 4  ("Quota do mês  3/2024").
QString monthlyText(qint64 mes, qint64 ano);
// "Quota da federação do ano " + year in 4.
QString federationText(qint64 ano);
// "Seguro Desportivo do ano " + year in 4.
QString insuranceText(qint64 ano);

// A payment line of `cp_pag` with its movement (`cp_socio` row of any member
// whose `doc` is the line's `doc_s`; movement nullptr or at eof() = none:
// quant, preco_un, divida 0 and tipo, rings blank).
Row paymentRow(const Table &line, const Table *movement);
// A movement of `cp_socio` under the older model (the older form's receipt).
Row olderMovementRow(const Table &movement);

// The next payment document number of a table: the highest `column` among its
// rows not removed, plus 1 (1 when none). `cp_pag` uses its tag on doc_pag;
// the dues tables scan (a few thousand rows at most).
qint64 nextDocNumber(Db &db, const QString &table, const QString &column = QStringLiteral("doc_pag"));

} // namespace zrm::receipt
