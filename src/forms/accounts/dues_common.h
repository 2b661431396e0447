#pragma once
// What the three dues forms (monthly club dues, yearly federation dues, yearly
// sports insurance) and their paid/unpaid lists share: the grid's display of
// stored amounts and dates, the category's "pays" mark, the payment-document
// numbering and the buttons.
#include "platform/decimal.h"

#include <QDate>
#include <QString>

class QPushButton;
class QWidget;

namespace zrm {

class Db;
class Table;

namespace dues {

// SQL that shows a stored N(n,2) column (a count of cents) as "1234.50".
QString sqlAmount(const QString &column);
// SQL that shows a stored date column as dd/mm/yyyy ("" for the empty date).
QString sqlDate(const QString &column);

// The category's `paga` is "S" (a category that is missing counts as "N").
bool categoryPays(Table &categ, qint64 codigo);

// The number proposed for a new payment document of a dues table: the highest
// `doc_pag` among its rows not removed, plus 1 (1 when none).
qint64 nextDoc(Db &db, const QString &table);

// Paid and unpaid as the row buttons read them (both halves).
bool unpaid(qint64 docPag, const QDate &dataPag);
bool paid(qint64 docPag, const QDate &dataPag);

// A button of the dues forms: reached with the mouse (outside the Tab order).
QPushButton *button(const QString &name, const QString &caption, const QString &picture, QWidget *parent);

} // namespace dues
} // namespace zrm
