#include "forms/accounts/account_common.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/table.h"
#include "ui/fields.h"
#include "ui/form.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace zrm::accounts {

bool recalcula_totais(Db &db, const QString &table, QString *error)
{
    // One statement over every row, in exact integers: quant and preco_un are
    // counts of cents, so their product is a count of 10^-4, rounded half away
    // from zero to cents (the rule of Decimal::mul).
    if (!catalog::validName(table)) {
        if (error)
            *error = QStringLiteral("Tabela inválida.");
        return false;
    }
    const QString t = db.ref(table);
    const QString codes = db.ref(QStringLiteral("cus_pro"));
    if (t.isEmpty() || codes.isEmpty()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    const QString tipo = QStringLiteral("COALESCE((SELECT c.\"tipo\" FROM %1 c WHERE c.\"_deleted\" = 0 AND c.\"codigo\" = %2.\"codigo\" "
                                        "ORDER BY c.rowid LIMIT 1), ' ')")
                             .arg(codes, t);
    const QString product = QStringLiteral("(\"quant\" * \"preco_un\")");
    const QString rounded = QStringLiteral("(CASE WHEN %1 >= 0 THEN (%1 + 50) / 100 ELSE -((-%1 + 50) / 100) END)").arg(product);
    Transaction tx(db);
    bool ok = false;
    QSqlQuery q = db.exec(QStringLiteral("UPDATE %1 SET \"tipo\" = %2, \"total\" = (CASE WHEN %2 = 'C' THEN -%3 ELSE %3 END) "
                                         "WHERE \"_deleted\" = 0")
                              .arg(t, tipo, rounded),
                          {}, &ok);
    q.finish();
    if (!ok || !tx.commit()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return true;
}

QString moneySql(const QString &c, const QString &alias)
{
    return QStringLiteral("(CASE WHEN \"%1\" < 0 THEN '-' ELSE '' END || (abs(\"%1\") / 100) || '.' || "
                          "substr('00' || (abs(\"%1\") % 100), -2)) AS \"%2\"")
        .arg(c, alias);
}

QString dateSql(const QString &c, const QString &alias)
{
    return QStringLiteral("(CASE WHEN \"%1\" = '' THEN '' ELSE substr(\"%1\", 9, 2) || '/' || substr(\"%1\", 6, 2) "
                          "|| '/' || substr(\"%1\", 1, 4) END) AS \"%2\"")
        .arg(c, alias);
}

Decimal movementTotal(const Decimal &quant, const Decimal &preco_un, const QString &tipo)
{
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

QString memberName(Db &db, qint64 numero, bool *found)
{
    Table t(db, QStringLiteral("tconcorr"), QStringLiteral("tconcorr"));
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
