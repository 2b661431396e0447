#pragma once
// Report expressions: what a template's text, image, print-when and group
// elements compute for the current row.
//
//   numero                      a column of the current row
//   colect.nome                 a column of a related row (the form's lookup)
//   nome_socio, m.titulo        a report parameter (zrm::Store); "m." forces it
//   "Sócio " + trim(nome)       texts join with +; numbers add
//   format(quota, "999999.99")  number pictures; dtoc(data_adm) dd/mm/yyyy
//   iif(activo = "S", "Sim", "Não"), MYUDFB(nome_imagem)
//   page(), pages(), sum(total), count(), sum(total, "report")
//
// A parameter's value is data: it is read, never parsed or evaluated.
// Values are QVariants holding QString, zrm::Decimal (every number the
// expressions compute), qint64 (integers as read from rows), bool or QDate; an
// invalid QVariant is the blank value (empty text, zero, empty date).
#include "platform/decimal.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace zrm::reports {

// A fault found while parsing or evaluating an expression.
class ExprError : public std::runtime_error {
public:
    explicit ExprError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// What an expression reads; the layout provides it.
class Env {
public:
    virtual ~Env() = default;
    // A name without a qualifier: a column of the current row, else a report
    // parameter. *found = false when neither has it (the value is then blank).
    virtual QVariant name(const QString &lowerName, bool *found) = 0;
    // "alias.column": the current row's key "alias.column", else the related row.
    virtual QVariant related(const QString &alias, const QString &column, bool *found) = 0;
    // "m.name": a report parameter only.
    virtual QVariant param(const QString &lowerName, bool *found) = 0;
    virtual int page() = 0;
    virtual int pages() = 0;
    // The running value of an aggregate slot (see Aggregate).
    virtual QVariant aggregate(int slot) = 0;
};

// sum()/count() of a template: the layout keeps one accumulator per slot.
struct Aggregate {
    enum Kind { Sum, Count } kind = Sum;
    std::shared_ptr<const class Expr> arg;   // null for count()
    QString scope;                            // "" (the band's), "report", "page" or a group's name
};

// Where the parser registers the aggregates it meets.
class AggregateSink {
public:
    virtual ~AggregateSink() = default;
    virtual int addAggregate(Aggregate a) = 0;
};

struct Node;

class Expr {
public:
    // Parses text; throws ExprError with a message naming the fault and its
    // position. sink may be null: then sum()/count() are refused.
    static std::shared_ptr<const Expr> parse(const QString &text, AggregateSink *sink = nullptr);

    ~Expr();
    QVariant eval(Env &env) const;
    QString text() const { return text_; }
    bool usesPages() const { return usesPages_; }
    bool usesAggregates() const { return usesAggregates_; }
    // A plain column or parameter name (group expressions), or "".
    QString plainName() const;

private:
    Expr() = default;
    friend class Parser;
    QString text_;
    std::unique_ptr<Node> root_;
    bool usesPages_ = false;
    bool usesAggregates_ = false;
};

// Conversions shared by the expressions and the layout.
namespace value {
bool isBlank(const QVariant &v);
bool isNumber(const QVariant &v);          // Decimal, integer or double kinds
// As a number: Decimal as is, integers at scale 0, a numeric text parsed
// (C locale), blank 0. Throws ExprError for text that is not a number.
Decimal toDecimal(const QVariant &v);
bool toBool(const QVariant &v);
// The printed form: texts as they are, numbers "1234.50" (never localised),
// dates dd/mm/yyyy (the empty date blank), logicals "S"/"N".
QString display(const QVariant &v);
// Through a format: number pictures "999999.99", "99999" (a leading "@Z "
// blanks zero), "@!" upper case, "dd/mm/yyyy" for dates. A number kept as text
// (a parameter) is formatted as the number it spells.
QString format(const QVariant &v, const QString &picture);
// A text key that compares equal when the values are equal (group changes).
QString key(const QVariant &v);
QString dtoc(const QDate &d);
} // namespace value

} // namespace zrm::reports
