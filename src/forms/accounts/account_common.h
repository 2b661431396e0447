#pragma once
// What the member-account forms share: the refresh of types and totals, the
// SQL column texts their lists show (money and dates formatted without the
// locale), the member picker, and small field helpers.
#include "platform/decimal.h"
#include "ui/picker.h"

#include <QString>

class QEvent;
class QLineEdit;
class QLabel;
class QWidget;

namespace zrm {

class Db;
class Form;
class NumberEdit;
class AmountEdit;

namespace accounts {

// recalcula_totais: for every row not removed of `table` (cp_socio or
// cp_geral), `tipo` from its code in cus_pro (blank when the code is gone) and
// `total` = quant × preco_un to two decimals, negated for type "C". One
// transaction; `nome_cp` untouched.
bool recalcula_totais(Db &db, const QString &table, QString *error = nullptr);

// SQL text showing an N(n,2) column as "1234.50" / "-0.50" (AS alias).
QString moneySql(const QString &column, const QString &alias);
// SQL text showing a D column as dd/mm/yyyy ("" for the empty date).
QString dateSql(const QString &column, const QString &alias);

// The total of a movement: quant × preco_un to two decimals, negated for type "C".
Decimal movementTotal(const Decimal &quant, const Decimal &preco_un, const QString &tipo);

// The member picker of these forms: "Visualização de Sócio", "Cód." / "Nome",
// SOCIO_TITULO, SOCIO_CODIGO, SOCIO_NOME, SOCIO_LIST over tconcorr.
Picker *memberPicker(Form *form, Db &db, NumberEdit *xsocio, QWidget *nomesocio);

// The member row at the top of the account forms: "Sócio :", `xsocio`
// (5 digits, format "K"), the member picker's button with its list below, and
// the read-only `nomesocio`.
struct MemberRow {
    NumberEdit *xsocio = nullptr;
    Picker *picker = nullptr;
    QLineEdit *nomesocio = nullptr;
};
MemberRow memberRow(Form *form, Db &db);

// A key press that leaves the member field (Tab, Backtab, Return, Enter):
// the forms run the look-up on it even when no other field is enabled yet.
bool isMemberLeaveKey(const QEvent *e);

// The member's name ("" when there is no such member); found = whether there is one.
QString memberName(Db &db, qint64 numero, bool *found);

// A read-only text box out of the tab order.
QLineEdit *readOnlyText(const QString &name, int chars, QWidget *parent);
// A label placed on the form.
QLabel *label(const QString &text, QWidget *parent, int x, int y, int w = 0);
// An amount field named so, with the entry "99999.99" and display "999999.99".
AmountEdit *amountField(const QString &name, QWidget *parent);

} // namespace accounts
} // namespace zrm
