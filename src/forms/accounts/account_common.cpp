/*
 * Gives the member-account forms their shared pieces: the totals refresh, the SQL that turns
 * stored amounts and dates into display text, and the member look-up and field helpers. The SQL
 * builders return column expressions for a caller's own SELECT, so the formatting happens inside
 * the query. The widget helpers create children of the form or parent passed in, which owns them
 * from then on.
 */
#include "forms/accounts/account_common.h"

#include "forms/ledger/money.h"
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/table.h"
#include "ui/fields.h"
#include "ui/form.h"

#include <QFontMetrics>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QFrame>

namespace zrm::accounts {

bool recalcula_totais(Db &db, const QString &table, QString *error)
{
    // The one refresh of the movement totals, as the listings run it, in a
    // transaction of its own.
    Transaction tx(db);
    if (!ledger::recalcula_totais(db, table, error))
        return false;
    // The ledger call is handed error itself; a failed commit has to fetch its text from db, and
    // error may be null.
    if (!tx.commit()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return true;
}

// The column holds whole hundredths. The sign is written apart because integer division drops it:
// -50 / 100 is 0, so -50 is built as '-', '0', '.' and '50'. The '00' padding keeps two decimals:
// 1205 gives 12.05, not 12.5.
QString moneySql(const QString &c, const QString &alias)
{
    return QStringLiteral("(CASE WHEN \"%1\" < 0 THEN '-' ELSE '' END || (abs(\"%1\") / 100) || '.' || "
                          "substr('00' || (abs(\"%1\") % 100), -2)) AS \"%2\"")
        .arg(c, alias);
}

// The date is stored as ISO text and cut by position: 2024-03-07 gives 07, 03 and 2024, so
// 07/03/2024. That text no longer sorts by date; order by the raw column.
QString dateSql(const QString &c, const QString &alias)
{
    return QStringLiteral("(CASE WHEN \"%1\" = '' THEN '' ELSE substr(\"%1\", 9, 2) || '/' || substr(\"%1\", 6, 2) "
                          "|| '/' || substr(\"%1\", 1, 4) END) AS \"%2\"")
        .arg(c, alias);
}

Decimal movementTotal(const Decimal &quant, const Decimal &preco_un, const QString &tipo)
{
    // Rounding comes before the sign change: 2 × 1.50 is 3.00, or -3.00 for type C, whose
    // surrounding blanks are ignored.
    const Decimal t = Decimal::mul(quant, preco_un, 2);
    return tipo.trimmed() == QLatin1String("C") ? -t : t;
}

Picker *memberPicker(Form *form, Db &db, NumberEdit *xsocio, QWidget *nomesocio)
{
    Picker::Spec s;
    s.name = QStringLiteral("vis_socio");
    s.title = QStringLiteral("Visualização de Sócio");
    s.titleName = QStringLiteral("SOCIO_TITULO");
    s.listName = QStringLiteral("SOCIO_LIST");
    s.panelName = QStringLiteral("SOCIO_PANEL");
    s.select = QStringLiteral("SELECT \"numero\", \"nome\" FROM %1 WHERE \"_deleted\" = 0").arg(db.ref(QStringLiteral("tconcorr")));
    s.columns = {{QStringLiteral("numero"), QStringLiteral("Cód."), 60, QStringLiteral("\"numero\""), Qt::AlignRight | Qt::AlignVCenter},
                 {QStringLiteral("nome"), QStringLiteral("Nome"), 0, QStringLiteral("\"nome\", \"numero\"")}};
    s.orders = {{QStringLiteral("SOCIO_CODIGO"), QStringLiteral("Cód."), QStringLiteral("\"numero\"")},
                {QStringLiteral("SOCIO_NOME"), QStringLiteral("Nome"), QStringLiteral("\"nome\", \"numero\"")}};
    s.fills = {{QStringLiteral("numero"), xsocio}, {QStringLiteral("nome"), nomesocio}};
    s.focusTarget = xsocio;
    s.emptyMessage = QStringLiteral("Tem de preencher a Tabela de Sócios.");
    return new Picker(form, s, db.sql());
}

MemberRow memberRow(Form *form, Db &db)
{
    MemberRow r;
    label(QStringLiteral("Sócio :"), form, 12, 12);
    r.xsocio = new NumberEdit(5, form);
    r.xsocio->setObjectName(QStringLiteral("xsocio"));
    r.xsocio->setFormat(QStringLiteral("K"));
    r.xsocio->setGeometry(70, 12, 60, 24);
    // nomesocio is created further down, so the picker gets null for it and the form has to show
    // the picked name itself.
    r.picker = memberPicker(form, db, r.xsocio, nullptr);
    r.picker->button()->setGeometry(134, 12, 26, 24);
    r.picker->panel()->setGeometry(70, 38, 420, 260);
    r.nomesocio = readOnlyText(QStringLiteral("nomesocio"), 40, form);
    r.nomesocio->setGeometry(164, 12, 360, 24);
    return r;
}

bool isMemberLeaveKey(const QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<const QKeyEvent *>(e)->key();
    return k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter;
}

QString memberName(Db &db, qint64 numero, bool *found)
{
    Table t(db, QStringLiteral("tconcorr"), QStringLiteral("tconcorr"));
    // Zero or less, as in an empty field, never reaches the seek; the key is the number at width
    // 5.
    const bool ok = numero > 0 && t.isOpen() && t.seek(keys::str(numero, 5));
    if (found)
        *found = ok;
    return ok ? t.text(QStringLiteral("nome")) : QString();
}

QLineEdit *readOnlyText(const QString &name, int chars, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    // The width stops at 24 letters, so asking for 40 gives 24. Being fixed, it outranks the width
    // in a later setGeometry.
    e->setFixedWidth(QFontMetrics(e->font()).horizontalAdvance(QLatin1Char('M')) * qMin(chars, 24) + 12);
    return e;
}

QLabel *label(const QString &text, QWidget *parent, int x, int y, int w)
{
    auto *l = new QLabel(text, parent);
    l->move(x, y + 3);
    if (w > 0)
        l->setFixedWidth(w);
    return l;
}

AmountEdit *amountField(const QString &name, QWidget *parent)
{
    auto *a = new AmountEdit(QStringLiteral("99999.99"), QStringLiteral("999999.99"), parent);
    a->setObjectName(name);
    a->setFormat(QStringLiteral("K"));
    return a;
}

} // namespace zrm::accounts
