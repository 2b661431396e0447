/*
 * Publishes the values a receipt template reads, puts the receipt's rows into `bkrec` and opens
 * the preview over them. print() drives the other steps: parameters go out through setPub, then a
 * Hold claims `bkrec` while fill() replaces its content and the preview reads it back. The row
 * builders turn dues, payment lines and movements into the column/value lists that fill() appends.
 * clearParams() has to run before the two parameter setters, because both can return early and
 * rely on the blanks already being there.
 */
#include "forms/accounts/receipt.h"

#include "platform/db.h"
#include "platform/keys.h"
#include "platform/scratch.h"
#include "platform/store.h"
#include "platform/table.h"
#include "reports/service.h"

namespace zrm::receipt {

namespace {

// Each name serves twice, as a column of the source table and as the suffix of the parameter:
// "fax" is published as empresa_fax. cod_post1 is handled apart because it is a number, not a
// text.
const char *const kClubTexts[] = {"nome", "morada_1", "morada_2", "cod_post2", "localidade", "fax", "telefone", "email"};
const char *const kMemberTexts[] = {"nome", "morada_1", "morada_2", "cod_post2", "localidade"};

// True while one Hold owns `bkrec`; ok_ tells that owner from a Hold that was refused.
bool holdTaken = false;

// Returns false so that a caller can report and leave in one statement; a null error just drops
// the text.
bool failWith(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

} // namespace

Hold::Hold()
{
    if (!holdTaken) {
        holdTaken = true;
        ok_ = true;
    }
}

Hold::~Hold()
{
    // Only the owner lowers the flag. A refused Hold also goes out of scope, and would otherwise
    // end the claim of the one still previewing.
    if (ok_)
        holdTaken = false;
}

void clearParams()
{
    for (const char *c : kClubTexts)
        setPub(QStringLiteral("empresa_") + QLatin1String(c), QString());
    setPub(QStringLiteral("empresa_cod_post1"), qint64(0));
    for (const char *c : kMemberTexts)
        setPub(QStringLiteral("socio_") + QLatin1String(c), QString());
    setPub(QStringLiteral("socio_numero"), qint64(0));
    setPub(QStringLiteral("socio_cod_post1"), qint64(0));
}

void setClubParams(Db &db)
{
    Table socio(db, QStringLiteral("socio"));
    // A table that can't be opened is treated like an empty one.
    const bool has = socio.isOpen() && socio.first();
    // An empty club table still prints: its values stay blank.
    setPub(QStringLiteral("nome_socio"), has ? socio.text(QStringLiteral("nome")) : QString());
    // "N" or "n" in imp_i replaces the stored picture name with the fixed name "gg"; other values
    // keep `imagem`.
    const bool noLogo = has && socio.text(QStringLiteral("imp_i")).compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
    setPub(QStringLiteral("nome_imagem"), noLogo ? QStringLiteral("gg") : (has ? socio.text(QStringLiteral("imagem")) : QString()));
    // The empresa_ values aren't touched here, so they are blank only if clearParams() ran before.
    if (!has)
        return;
    for (const char *c : kClubTexts)
        setPub(QStringLiteral("empresa_") + QLatin1String(c), socio.text(QLatin1String(c)));
    setPub(QStringLiteral("empresa_cod_post1"), socio.num(QStringLiteral("cod_post1")));
}

void setMemberParams(Db &db, qint64 numero)
{
    Table t(db, QStringLiteral("tconcorr"), QStringLiteral("tconcorr"));
    // The key is the number as right-aligned text of width 5, so member 42 is sought as three
    // blanks and "42". When nothing is found the socio_ values stay as the caller left them.
    if (!t.isOpen() || !t.seek(keys::str(numero, 5)))
        return;
    setPub(QStringLiteral("socio_numero"), t.num(QStringLiteral("numero")));
    for (const char *c : kMemberTexts)
        setPub(QStringLiteral("socio_") + QLatin1String(c), t.text(QLatin1String(c)));
    setPub(QStringLiteral("socio_cod_post1"), t.num(QStringLiteral("cod_post1")));
}

bool fill(Db &db, const QList<Row> &rows, QString *error)
{
    // The scratch file is attached before the transaction (ATTACH is refused inside one).
    Table bkrec(db, QStringLiteral("bkrec"));
    if (!bkrec.isOpen())
        return failWith(error, bkrec.lastError());
    // The failing returns below all leave before commit(), so the emptying is only committed
    // together with the complete set of rows.
    Transaction tx(db);
    if (!tx.ok())
        return failWith(error, db.lastError());
    // A local text, because error may be null while limpa_bk is given an address to write to.
    QString e;
    if (!scratch::limpa_bk(db, QStringLiteral("bkrec"), &e))
        return failWith(error, e);
    for (const Row &r : rows)
        if (!bkrec.append(r))
            return failWith(error, bkrec.lastError());
    if (!tx.commit())
        return failWith(error, db.lastError());
    return true;
}

bool print(Db &db, const Request &request, QString *error)
{
    clearParams();
    // The templates call MYUDFB themselves: it is a built-in of the expressions.
    setClubParams(db);
    setPub(QStringLiteral("comprovativo"), request.docPag);
    setPub(QStringLiteral("comprovativo_data"), request.dataPag);
    setMemberParams(db, request.socio);

    // Declared at function level so that it lives until print() returns, covering both the refill
    // and the preview. In a narrower scope another form could empty `bkrec` under an open preview.
    Hold hold;
    if (!hold.ok())
        return failWith(error, QStringLiteral("A tabela de comprovativos está em uso por outro formulário."));
    if (!fill(db, request.rows, error))
        return false;
    // Opened after fill() has committed and closed its own table object, then placed on the first
    // row before rowsOf reads it.
    Table bkrec(db, QStringLiteral("bkrec"));
    bkrec.first();
    QList<reports::Row> rows = reports::rowsOf(bkrec);
    reports::preview(request.templateName, rows);
    return true;
}

Row duesRow(const Table &dues, const QString &descricao)
{
    // Reads the row `dues` stands on, so the caller must have positioned it; the text comes from
    // outside because its wording differs per dues table.
    return duesRow(dues.num(QStringLiteral("socio")), dues.dec(QStringLiteral("valor")), dues.num(QStringLiteral("doc_pag")),
                   dues.date(QStringLiteral("data_pag")), descricao);
}

Row duesRow(qint64 socio, const Decimal &valor, qint64 docPag, const QDate &dataPag, const QString &descricao)
{
    // Decimal isn't a built-in QVariant type and needs fromValue; the numbers, the date and the
    // text convert by themselves.
    return {{QStringLiteral("total"), QVariant::fromValue(valor)},
            {QStringLiteral("doc_pag"), docPag},
            {QStringLiteral("data_pag"), dataPag},
            {QStringLiteral("socio"), socio},
            {QStringLiteral("descricao"), descricao}};
}

QString monthlyText(qint64 mes, qint64 ano)
{
    return QStringLiteral("Quota do mês ") + keys::str(mes, 2) + QLatin1Char('/') + keys::str(ano, 4);
}

QString federationText(qint64 ano)
{
    return QStringLiteral("Quota da federação do ano ") + keys::str(ano, 4);
}

QString insuranceText(qint64 ano)
{
    return QStringLiteral("Seguro Desportivo do ano ") + keys::str(ano, 4);
}

Row paymentRow(const Table &line, const Table *movement)
{
    const bool has = movement && !movement->eof();
    // The line's columns ending in _s lose the suffix, and desc_s becomes nome_cp. `total` is the
    // amount paid on this line, not the movement's total.
    Row r{{QStringLiteral("data"), line.date(QStringLiteral("data_s"))},
          {QStringLiteral("codigo"), line.num(QStringLiteral("codigo_s"))},
          {QStringLiteral("nome_cp"), line.str(QStringLiteral("desc_s"))},
          {QStringLiteral("total"), QVariant::fromValue(line.dec(QStringLiteral("valor")))},
          {QStringLiteral("doc_pag"), line.num(QStringLiteral("doc_pag"))},
          {QStringLiteral("data_pag"), line.date(QStringLiteral("data_pag"))},
          {QStringLiteral("socio"), line.num(QStringLiteral("socio"))},
          {QStringLiteral("descricao"), line.str(QStringLiteral("descricao"))}};
    // The movement's own total goes into `divida`, since `total` already holds the payment. For a
    // movement of 50.00 paid with 20.00, the row carries total 20.00 and divida 50.00.
    if (has) {
        r << std::pair{QStringLiteral("quant"), QVariant::fromValue(movement->dec(QStringLiteral("quant")))}
          << std::pair{QStringLiteral("preco_un"), QVariant::fromValue(movement->dec(QStringLiteral("preco_un")))}
          << std::pair{QStringLiteral("tipo"), QVariant(movement->str(QStringLiteral("tipo")))}
          << std::pair{QStringLiteral("anilha1"), QVariant(movement->str(QStringLiteral("anilha1")))}
          << std::pair{QStringLiteral("anilha2"), QVariant(movement->str(QStringLiteral("anilha2")))}
          << std::pair{QStringLiteral("divida"), QVariant::fromValue(movement->dec(QStringLiteral("total")))};
    }
    return r;
}

Row olderMovementRow(const Table &m)
{
    Row r;
    // Source and `bkrec` share these column names, so the values are copied untyped under the same
    // name.
    for (const char *c : {"data", "codigo", "tipo", "nome_cp", "quant", "preco_un", "total", "doc_pag", "data_pag",
                          "pago", "socio", "descricao", "anilha1", "anilha2"})
        r << std::pair{QString::fromLatin1(c), m.value(QLatin1String(c))};
    return r;
}

qint64 nextDocNumber(Db &db, const QString &table, const QString &column)
{
    // Table and column names can't be bound as SQL values and are spliced into the text, so they
    // must pass validName first. A refused name answers 1, as an empty table does.
    if (!catalog::validName(table) || !catalog::validName(column))
        return 1;
    const QString ref = db.ref(table);
    if (ref.isEmpty())
        return 1;
    // MAX over no rows is NULL, which COALESCE turns into 0 so that the first number is 1. With
    // live documents 7 and 9 and a removed 12 the answer is 10. Nothing is reserved: the number
    // counts as used once a row carrying it is stored.
    const QVariant v = db.scalar(QStringLiteral("SELECT COALESCE(MAX(\"%1\"), 0) FROM %2 WHERE \"_deleted\" = 0")
                                     .arg(column, ref));
    return v.toLongLong() + 1;
}

} // namespace zrm::receipt
