/*
 * Parses expression text into a tree of nodes and evaluates that tree against an Env, which
 * supplies names, parameters, page numbers and aggregate results. The parser is recursive descent
 * with one token of lookahead; it hands sums and counts to the sink as it meets them and keeps
 * just their slot numbers in the tree. Evaluation leaves the tree unchanged, so an Expr can be
 * evaluated again with another Env. Both halves report failure by throwing ExprError. The value
 * helpers at the top set the rules for blank, number, truth and text that operators and functions
 * share.
 */
#include "reports/expr.h"

#include "progs/myudfb.h"

#include <QMetaType>
#include <algorithm>
#include <vector>

namespace zrm::reports {

// ---------------------------------------------------------------- values

namespace value {

// The id of a registered custom type is known only at run time, so Decimal is tested by an if
// ahead of the switches instead of by a case label.
static int decimalType() { return qMetaTypeId<Decimal>(); }

// Zero and false count as blank, just as null dates and text made only of spaces do. empty() uses
// this directly, and toBool uses it for values that are neither boolean nor text.
bool isBlank(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.userType() == decimalType())
        return v.value<Decimal>().isZero();
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().trimmed().isEmpty();
    case QMetaType::QDate: return v.toDate().isNull();
    case QMetaType::Bool: return !v.toBool();
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        return v.toLongLong() == 0;
    case QMetaType::Double: case QMetaType::Float: return v.toDouble() == 0.0;
    default: return v.toString().trimmed().isEmpty();
    }
}

bool isNumber(const QVariant &v)
{
    if (v.userType() == decimalType())
        return true;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default: return false;
    }
}

// Null counts as zero, while nullopt means the value can't be read as a number. Callers then
// differ: toDecimal throws, format prints the value as it is, and compare falls back to other
// rules.
static std::optional<Decimal> numberOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Decimal();
    if (v.userType() == decimalType())
        return v.value<Decimal>();
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return Decimal(v.toLongLong(), 0);
    case QMetaType::Double: case QMetaType::Float:
        // Going through six fixed decimals drops binary noise: 0.1 becomes "0.100000", and
        // 0.1234567 is rounded to "0.123457".
        return Decimal::parse(QString::number(v.toDouble(), 'f', 6));
    case QMetaType::Bool: return Decimal(v.toBool() ? 1 : 0, 0);
    case QMetaType::QString: return Decimal::parse(v.toString());
    default: return std::nullopt;
    }
}

Decimal toDecimal(const QVariant &v)
{
    auto d = numberOf(v);
    if (!d)
        throw ExprError(QStringLiteral("\"%1\" não é um número").arg(display(v)));
    return *d;
}

// Text is true only for the listed spellings, in either case and with outer blanks ignored, so
// "N", "0" and "hello" are false although none of them is blank. Other types are true when not
// blank: 5 is true, 0 is false.
bool toBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("S") || s == QLatin1String(".T.") || s == QLatin1String("T")
            || s == QLatin1String("TRUE") || s == QLatin1String("SIM") || s == QLatin1String("1");
    }
    return !isBlank(v);
}

QString dtoc(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString display(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.userType() == decimalType())
        return v.value<Decimal>().toString();
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::QDate: return dtoc(v.toDate());
    case QMetaType::QDateTime: return dtoc(v.toDateTime().date());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("S") : QStringLiteral("N");
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 held as a double prints as
    // 0.3.
    case QMetaType::Double: case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

// A number through a picture of 9s (or #) with an optional '.' and ','
// grouping marks: right-aligned in the picture's width; asterisks when too wide.
static QString numberPicture(const Decimal &value, const QString &picture)
{
    const qsizetype dot = picture.indexOf(QLatin1Char('.'));
    const QString intPic = dot < 0 ? picture : picture.left(dot);
    const int decimals = dot < 0 ? 0 : int(picture.size() - dot - 1);
    // Rescaling comes first so that the sign, the whole digits and the decimals are all taken from
    // the number as it will print.
    const Decimal r = value.rescaled(decimals);
    const bool negative = r.isNegative();
    const QString s = r.abs().toString();
    const qsizetype sdot = s.indexOf(QLatin1Char('.'));
    const QString digits = sdot < 0 ? s : s.left(sdot);
    const QString frac = sdot < 0 ? QString() : s.mid(sdot + 1);

    int positions = 0;
    for (QChar c : intPic)
        if (c == QLatin1Char('9') || c == QLatin1Char('#'))
            ++positions;
    // A minus needs a digit position of its own: -12345 in "99,999" needs six where there are
    // five, and prints as six asterisks.
    if (digits.size() + (negative ? 1 : 0) > positions || (intPic.isEmpty() && digits != QLatin1String("0")))
        return QString(picture.size(), QLatin1Char('*'));

    QString out(intPic.size(), QLatin1Char(' '));
    qsizetype idx = digits.size() - 1;
    bool signPlaced = !negative;
    // Digits are laid from right to left, and the minus takes the first free digit position left
    // of them. For -12 in "99,999" the 2 and the 1 fill the last two places, the minus goes beside
    // them, and the comma turns blank because no digit remains: "   -12".
    for (qsizetype i = intPic.size() - 1; i >= 0; --i) {
        const QChar c = intPic.at(i);
        if (c == QLatin1Char('9') || c == QLatin1Char('#')) {
            if (idx >= 0)
                out[i] = digits.at(idx--);
            else if (!signPlaced) {
                out[i] = QLatin1Char('-');
                signPlaced = true;
            }
        } else if (c == QLatin1Char(',')) {
            out[i] = idx >= 0 ? QLatin1Char(',') : QLatin1Char(' ');
        } else {
            out[i] = c;
        }
    }
    // For 1234.5 in "99,999.99" the loop has left " 1,234" and this adds ".50".
    if (dot >= 0)
        out += QLatin1Char('.') + frac;
    return out;
}

// After the @ flags are stripped, the picture is read in one of three ways: as a date if it holds
// dd or yy, as a number if it is made of digit marks, otherwise the value's plain text is printed.
// The ! flag acts only on plain text.
QString format(const QVariant &v, const QString &pictureIn)
{
    QString picture = pictureIn.trimmed();
    bool blankZero = false, upper = false;
    // Each pass removes one @ group up to the next blank: "@Z 999.99" sets blankZero and leaves
    // "999.99", while "@!" alone leaves an empty picture.
    while (picture.startsWith(QLatin1Char('@'))) {
        const qsizetype sp = picture.indexOf(QLatin1Char(' '));
        const QString flags = (sp < 0 ? picture : picture.left(sp)).mid(1).toUpper();
        blankZero |= flags.contains(QLatin1Char('Z'));
        upper |= flags.contains(QLatin1Char('!'));
        picture = sp < 0 ? QString() : picture.mid(sp + 1).trimmed();
    }
    if (picture.isEmpty()) {
        if (blankZero && isNumber(v) && toDecimal(v).isZero())
            return {};
        const QString s = display(v);
        return upper ? s.toUpper() : s;
    }
    const QString lower = picture.toLower();
    if (lower.contains(QLatin1String("dd")) || lower.contains(QLatin1String("yy"))) {
        QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        // Text is read as an ISO date (yyyy-MM-dd). Text that isn't one is printed unchanged
        // below, so nothing is lost from the report.
        if (v.typeId() == QMetaType::QString)
            d = QDate::fromString(v.toString().trimmed(), Qt::ISODate);
        if (!d.isValid())
            return isBlank(v) ? QString() : display(v);
        QString qt = picture;
        // Qt's date formats write the month as MM, so without this change a "dd/mm/yyyy" picture
        // would not print the month.
        qt.replace(QLatin1String("mm"), QLatin1String("MM"));
        return d.toString(qt);
    }
    // Ends true only if the picture has a 9 or # and otherwise nothing but dots and commas:
    // "999.99" passes, while "99/99" stops at the slash with false.
    bool numeric = false;
    for (QChar c : picture) {
        if (c == QLatin1Char('9') || c == QLatin1Char('#'))
            numeric = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(','))
            numeric = false;
        if (!numeric && c != QLatin1Char('9') && c != QLatin1Char('#') && c != QLatin1Char('.') && c != QLatin1Char(','))
            break;
    }
    if (numeric) {
        auto d = numberOf(v);
        // The type test catches a null variant of date type, which numberOf counts as zero and
        // which would otherwise print as a number.
        if (!d || v.typeId() == QMetaType::QDate)
            return display(v);          // not a number: printed as it is
        // Blanks fill the picture's full width so that the result is as wide as a printed number;
        // with no picture, the same flag gives an empty string.
        if (blankZero && d->isZero())
            return QString(picture.size(), QLatin1Char(' '));
        return numberPicture(*d, picture);
    }
    const QString s = display(v);
    return upper ? s.toUpper() : s;
}

// The leading letter keeps types apart: the number 1 gives "n1" and the text "1" gives "s1".
// Booleans use the text form, so true gives "sS", as the text "S" does.
QString key(const QVariant &v)
{
    if (isNumber(v))
        return QLatin1Char('n') + toDecimal(v).toString();
    if (v.typeId() == QMetaType::QDate)
        return QLatin1Char('d') + v.toDate().toString(Qt::ISODate);
    return QLatin1Char('s') + display(v);
}

} // namespace value

// ---------------------------------------------------------------- nodes

enum class Fn {
    Trim, LTrim, RTrim, Upper, Lower, Left, Right, Substr, Len, Padl, Padr, Str, Format,
    Dtoc, Date, Empty, Val, Page, Pages, Myudfb, Year, Month, Day, Iif, Sum, Count
};

struct FnDef {
    const char *name;
    Fn fn;
    // call() enforces these bounds, and callFn relies on them when it indexes its arguments
    // without checking how many there are.
    int minArgs, maxArgs;
};

// Names must be lower case, because the tokenizer lowers identifiers before call() looks them up
// here. Two names may share one Fn, as trim and alltrim do. Page, Pages, Sum and Count become node
// kinds of their own and never reach callFn.
static const FnDef kFunctions[] = {
    {"trim", Fn::Trim, 1, 1},     {"alltrim", Fn::Trim, 1, 1}, {"ltrim", Fn::LTrim, 1, 1},
    {"rtrim", Fn::RTrim, 1, 1},   {"upper", Fn::Upper, 1, 1},  {"lower", Fn::Lower, 1, 1},
    {"left", Fn::Left, 2, 2},     {"right", Fn::Right, 2, 2},  {"substr", Fn::Substr, 2, 3},
    {"len", Fn::Len, 1, 1},       {"padl", Fn::Padl, 2, 3},    {"padr", Fn::Padr, 2, 3},
    {"str", Fn::Str, 1, 3},       {"format", Fn::Format, 2, 2}, {"transform", Fn::Format, 2, 2},
    {"dtoc", Fn::Dtoc, 1, 1},     {"date", Fn::Date, 0, 0},    {"empty", Fn::Empty, 1, 1},
    {"val", Fn::Val, 1, 1},       {"page", Fn::Page, 0, 0},    {"pages", Fn::Pages, 0, 0},
    {"myudfb", Fn::Myudfb, 1, 1}, {"year", Fn::Year, 1, 1},    {"month", Fn::Month, 1, 1},
    {"day", Fn::Day, 1, 1},       {"iif", Fn::Iif, 3, 3},      {"sum", Fn::Sum, 1, 2},
    {"count", Fn::Count, 0, 1},
};

enum class Op { Add, Sub, Mul, Eq, Ne, Lt, Le, Gt, Ge, And, Or, Not, Neg };

// Which members count depends on kind: a holds a bare name or a parameter, a and b the two halves
// of a related column, and slot the number the sink gave an aggregate. args has one entry for
// Unary, left then right for Binary, and the arguments in order for Call.
struct Node {
    enum Kind { Literal, Name, Related, Param, Unary, Binary, Call, Agg, PageNo, PageCount } kind;
    QVariant literal;
    QString a, b;
    Op op = Op::Add;
    Fn fn = Fn::Trim;
    int slot = -1;
    std::vector<std::unique_ptr<Node>> args;
    explicit Node(Kind k) : kind(k) {}
};

// Defined below Node because destroying the tree needs the complete type.
Expr::~Expr() = default;

// Parentheses and a unary plus leave no node behind, so "(x)" and "+x" also give "x". A dotted
// name, a call or a literal gives an empty string. The name comes back in lower case.
QString Expr::plainName() const
{
    return root_ && root_->kind == Node::Name ? root_->a : QString();
}

// ---------------------------------------------------------------- parser

struct Token {
    enum Kind { End, Number, String, Ident, Dotted, Sym, Word } kind = End;
    QString text;   // Ident/Dotted: lower case; Sym: the symbol; Word: and/or/not/t/f
    QString text2;  // Dotted: the column
    // Zero-based start in the source. fail() adds one for its message, and call() uses it to cut
    // out the text of arguments.
    int pos = 0;
};

class Parser {
public:
    // Loads the first token, so from here on tok_ is the token not yet consumed, and a bad first
    // character throws from the constructor. With a null sink, sums and counts are refused.
    Parser(const QString &text, AggregateSink *sink) : s_(text), sink_(sink) { advance(); }

    std::shared_ptr<const Expr> run()
    {
        std::shared_ptr<Expr> e(new Expr);
        e->text_ = s_;
        if (tok_.kind == Token::End)
            fail(QStringLiteral("expressão vazia"));
        e->root_ = orExpr();
        // The grammar stops at the first token it can't use, so leftovers must be rejected here:
        // in "1 < 2 < 3" the second "<" is reported, since comparisons don't chain.
        if (tok_.kind != Token::End)
            fail(QStringLiteral("\"%1\" a mais").arg(tok_.text));
        e->usesPages_ = usesPages_;
        e->usesAggregates_ = usesAggregates_;
        return e;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw ExprError(QStringLiteral("%1 na posição %2 de «%3»").arg(what).arg(tok_.pos + 1).arg(s_));
    }

    static bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    void advance()
    {
        qsizetype i = pos_;
        while (i < s_.size() && s_.at(i).isSpace())
            ++i;
        // The token is reset to End and given its position before anything is recognised, so
        // running out of text needs no more work and errors raised below point at the right place.
        tok_ = Token();
        tok_.pos = int(i);
        if (i >= s_.size()) {
            pos_ = i;
            return;
        }
        const QChar c = s_.at(i);
        // .T. .F. .AND. .OR. .NOT.
        if (c == QLatin1Char('.') && i + 1 < s_.size() && s_.at(i + 1).isLetter()) {
            // The number test below takes a leading dot only before a digit, so ".5" is a number
            // and ".T." a word. An unlisted word such as ".X." falls through and ends as an
            // unexpected character.
            qsizetype j = i + 1;
            while (j < s_.size() && s_.at(j).isLetter())
                ++j;
            if (j < s_.size() && s_.at(j) == QLatin1Char('.')) {
                const QString w = s_.mid(i + 1, j - i - 1).toLower();
                if (w == QLatin1String("t") || w == QLatin1String("f") || w == QLatin1String("and")
                    || w == QLatin1String("or") || w == QLatin1String("not")) {
                    tok_.kind = Token::Word;
                    tok_.text = w;
                    pos_ = j + 1;
                    return;
                }
            }
        }
        // A sign is never part of the number; unary() deals with it. A trailing dot, as in "5.",
        // is taken into the token.
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < s_.size() && s_.at(i + 1).isDigit())) {
            qsizetype j = i;
            while (j < s_.size() && s_.at(j).isDigit())
                ++j;
            if (j < s_.size() && s_.at(j) == QLatin1Char('.')) {
                ++j;
                while (j < s_.size() && s_.at(j).isDigit())
                    ++j;
            }
            tok_.kind = Token::Number;
            tok_.text = s_.mid(i, j - i);
            pos_ = j;
            return;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // There is no escape character: the text runs to the next quote of the same kind, so a
            // single quote can stand inside double quotes and the reverse.
            const qsizetype end = s_.indexOf(c, i + 1);
            if (end < 0) {
                pos_ = s_.size();
                fail(QStringLiteral("texto sem aspas de fecho"));
            }
            tok_.kind = Token::String;
            tok_.text = s_.mid(i + 1, end - i - 1);
            pos_ = end + 1;
            return;
        }
        if (identStart(c)) {
            qsizetype j = i;
            while (j < s_.size() && identChar(s_.at(j)))
                ++j;
            // Lowering the case here makes keywords and function names case-insensitive, and means
            // that an Env is asked for names in lower case.
            const QString word = s_.mid(i, j - i).toLower();
            if (j + 1 < s_.size() && s_.at(j) == QLatin1Char('.') && identStart(s_.at(j + 1))) {
                qsizetype k = j + 1;
                while (k < s_.size() && identChar(s_.at(k)))
                    ++k;
                tok_.kind = Token::Dotted;
                tok_.text = word;
                tok_.text2 = s_.mid(j + 1, k - j - 1).toLower();
                pos_ = k;
                return;
            }
            // Undotted true and false are stored as t and f so that primary() has one spelling to
            // test. A bare t or f without dots stays an ordinary name.
            if (word == QLatin1String("and") || word == QLatin1String("or") || word == QLatin1String("not")
                || word == QLatin1String("true") || word == QLatin1String("false")) {
                tok_.kind = Token::Word;
                tok_.text = word == QLatin1String("true") ? QStringLiteral("t")
                          : word == QLatin1String("false") ? QStringLiteral("f") : word;
            } else {
                tok_.kind = Token::Ident;
                tok_.text = word;
            }
            pos_ = j;
            return;
        }
        // These must be tried before the single characters, or "<=" would split into "<" and "=".
        static const char *two[] = {"==", "!=", "<>", "<=", ">=", "&&", "||"};
        for (const char *t : two) {
            if (s_.mid(i, 2) == QLatin1String(t)) {
                tok_.kind = Token::Sym;
                tok_.text = QLatin1String(t);
                pos_ = i + 2;
                return;
            }
        }
        // There is no division: "/" is not in the list and is reported as unexpected.
        if (QStringLiteral("+-*=<>!#(),").contains(c)) {
            tok_.kind = Token::Sym;
            tok_.text = c;
            pos_ = i + 1;
            return;
        }
        pos_ = i;
        fail(QStringLiteral("carácter \"%1\" inesperado").arg(c));
    }

    bool isSym(const char *s) const { return tok_.kind == Token::Sym && tok_.text == QLatin1String(s); }
    bool isWord(const char *s) const { return tok_.kind == Token::Word && tok_.text == QLatin1String(s); }
    void expectSym(const char *s)
    {
        if (!isSym(s))
            fail(tok_.kind == Token::End ? QStringLiteral("falta \"%1\" no fim").arg(QLatin1String(s))
                                         : QStringLiteral("falta \"%1\"").arg(QLatin1String(s)));
        advance();
    }

    static std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>(Node::Binary);
        n->op = op;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    // Lowest precedence. Below it come and, not, comparison, addition, multiplication, signs and
    // primary(), each calling the next. The loops hang the tree built so far on the left, so 10 -
    // 3 - 2 is (10 - 3) - 2 = 5.
    std::unique_ptr<Node> orExpr()
    {
        // Parentheses and function arguments come back through orExpr, so this count bounds the
        // recursion and protects the stack. The outermost call counts as 1: 99 nested parentheses
        // pass and the hundredth fails. The destructor lowers the count on every way out.
        struct Depth {
            int &d;
            explicit Depth(int &v) : d(++v) {}
            ~Depth() { --d; }
        } depth(depth_);
        if (depth_ > 100)
            fail(QStringLiteral("expressão encaixada demais"));
        auto l = andExpr();
        while (isWord("or") || isSym("||")) {
            advance();
            l = binary(Op::Or, std::move(l), andExpr());
        }
        return l;
    }
    std::unique_ptr<Node> andExpr()
    {
        auto l = notExpr();
        while (isWord("and") || isSym("&&")) {
            advance();
            l = binary(Op::And, std::move(l), notExpr());
        }
        return l;
    }
    std::unique_ptr<Node> notExpr()
    {
        // Since not stands above comparison in the call chain, "not a = b" negates the whole
        // comparison. A run of nots recurses without passing orExpr, hence the separate counter.
        if (isWord("not") || isSym("!")) {
            if (++notChain_ > 100)
                fail(QStringLiteral("expressão encaixada demais"));
            advance();
            auto n = std::make_unique<Node>(Node::Unary);
            n->op = Op::Not;
            n->args.push_back(notExpr());
            --notChain_;
            return n;
        }
        return cmpExpr();
    }
    std::unique_ptr<Node> cmpExpr()
    {
        auto l = addExpr();
        struct { const char *s; Op op; } ops[] = {{"==", Op::Eq}, {"=", Op::Eq}, {"!=", Op::Ne}, {"<>", Op::Ne},
                                                  {"#", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge}, {"<", Op::Lt},
                                                  {">", Op::Gt}};
        // At most one comparison is taken, with a sum on each side. "=" and "==" mean the same, as
        // do "!=", "<>" and "#".
        for (auto &o : ops) {
            if (isSym(o.s)) {
                advance();
                return binary(o.op, std::move(l), addExpr());
            }
        }
        return l;
    }
    std::unique_ptr<Node> addExpr()
    {
        auto l = mulExpr();
        while (isSym("+") || isSym("-")) {
            const Op op = isSym("+") ? Op::Add : Op::Sub;
            advance();
            l = binary(op, std::move(l), mulExpr());
        }
        return l;
    }
    std::unique_ptr<Node> mulExpr()
    {
        auto l = unary();
        while (isSym("*")) {
            advance();
            l = binary(Op::Mul, std::move(l), unary());
        }
        return l;
    }
    std::unique_ptr<Node> unary()
    {
        // Repeated signs recurse here without passing orExpr, so they need a limit too. The count
        // is held while primary() runs, so enclosing parentheses add to it as well as signs.
        if (++unaryChain_ > 100)
            fail(QStringLiteral("expressão encaixada demais"));
        struct Chain {
            int &c;
            ~Chain() { --c; }
        } chain{unaryChain_};
        if (isSym("-")) {
            advance();
            auto n = std::make_unique<Node>(Node::Unary);
            n->op = Op::Neg;
            n->args.push_back(unary());
            return n;
        }
        // A plus adds no node and so converts nothing: +x is x's value as it stands, while -x goes
        // through toDecimal and throws for text that isn't a number.
        if (isSym("+")) {
            advance();
            return unary();
        }
        return primary();
    }

    std::unique_ptr<Node> primary()
    {
        switch (tok_.kind) {
        case Token::Number: {
            auto d = Decimal::parse(tok_.text);
            if (!d)
                fail(QStringLiteral("número \"%1\" inválido").arg(tok_.text));
            auto n = std::make_unique<Node>(Node::Literal);
            // Kept as a Decimal, so a literal such as 0.1 takes part in arithmetic without passing
            // through a double.
            n->literal = QVariant::fromValue(*d);
            advance();
            return n;
        }
        case Token::String: {
            auto n = std::make_unique<Node>(Node::Literal);
            n->literal = tok_.text;
            advance();
            return n;
        }
        case Token::Word:
            if (isWord("t") || isWord("f")) {
                auto n = std::make_unique<Node>(Node::Literal);
                n->literal = isWord("t");
                advance();
                return n;
            }
            // fail() doesn't return, so this case can't run on into the next one.
            fail(QStringLiteral("\"%1\" fora do lugar").arg(tok_.text));
        case Token::Dotted: {
            // The prefix m is reserved for parameters: "m.x" asks the Env for parameter x, and
            // other prefixes for a related column.
            auto n = std::make_unique<Node>(tok_.text == QLatin1String("m") ? Node::Param : Node::Related);
            if (n->kind == Node::Param)
                n->a = tok_.text2;
            else {
                n->a = tok_.text;
                n->b = tok_.text2;
            }
            advance();
            return n;
        }
        case Token::Ident: {
            const QString name = tok_.text;
            advance();
            // Only the parenthesis tells a function from a name, so a column may be called left or
            // count and still be read.
            if (isSym("("))
                return call(name);
            if (name == QLatin1String("_pageno"))
                return std::make_unique<Node>(Node::PageNo);
            if (name == QLatin1String("_pagetotal")) {
                // Set for the page total here and for pages() in call(), but not for the current
                // page number, so usesPages_ tells the two needs apart.
                usesPages_ = true;
                return std::make_unique<Node>(Node::PageCount);
            }
            auto n = std::make_unique<Node>(Node::Name);
            n->a = name;
            return n;
        }
        case Token::Sym:
            if (isSym("(")) {
                advance();
                auto n = orExpr();
                expectSym(")");
                return n;
            }
            fail(QStringLiteral("\"%1\" fora do lugar").arg(tok_.text));
        case Token::End:
            fail(QStringLiteral("a expressão acaba antes do tempo"));
        }
        fail(QStringLiteral("expressão inválida"));
    }

    std::unique_ptr<Node> call(const QString &name)
    {
        // The current token is the opening parenthesis. Its position is kept because a wrong
        // argument count is found only after the whole call has been read.
        const int callPos = tok_.pos;
        const FnDef *def = nullptr;
        for (const FnDef &f : kFunctions)
            if (name == QLatin1String(f.name))
                def = &f;
        if (!def)
            fail(QStringLiteral("função \"%1\" desconhecida").arg(name));
        expectSym("(");
        const bool aggregate = def->fn == Fn::Sum || def->fn == Fn::Count;
        // The flag stays set while the arguments are parsed, also through ordinary functions, so
        // sum(val(count())) is refused. As aggregates can't nest, clearing it after the closing
        // parenthesis is enough.
        if (aggregate && inAggregate_)
            fail(QStringLiteral("%1() dentro de outra soma ou contagem").arg(name));
        if (aggregate)
            inAggregate_ = true;
        std::vector<std::unique_ptr<Node>> args;
        std::vector<QString> argTexts;
        if (!isSym(")")) {
            for (;;) {
                // The source text of an argument runs from its first token up to the comma or
                // parenthesis that ends it: sum(qt * 2, "page") yields qt * 2 as the first text.
                const int start = tok_.pos;
                args.push_back(orExpr());
                argTexts.push_back(s_.mid(start, tok_.pos - start).trimmed());
                if (!isSym(","))
                    break;
                advance();
            }
        }
        if (tok_.kind == Token::End)
            fail(QStringLiteral("falta \")\" no fim"));
        expectSym(")");
        inAggregate_ = aggregate ? false : inAggregate_;
        const int n = int(args.size());
        if (n < def->minArgs || n > def->maxArgs) {
            tok_.pos = callPos;
            fail(QStringLiteral("%1() leva %2 argumento(s), não %3")
                     .arg(name)
                     .arg(def->minArgs == def->maxArgs ? QString::number(def->minArgs)
                                                       : QStringLiteral("%1 a %2").arg(def->minArgs).arg(def->maxArgs))
                     .arg(n));
        }
        if (def->fn == Fn::Page)
            return std::make_unique<Node>(Node::PageNo);
        if (def->fn == Fn::Pages) {
            usesPages_ = true;
            return std::make_unique<Node>(Node::PageCount);
        }
        if (aggregate) {
            if (!sink_)
                fail(QStringLiteral("%1() não é permitido aqui").arg(name));
            Aggregate a;
            a.kind = def->fn == Fn::Sum ? Aggregate::Sum : Aggregate::Count;
            const int scopeArg = a.kind == Aggregate::Sum ? 1 : 0;
            // The argument is parsed again into an Expr of its own, so it can be evaluated apart
            // from the expression around it; the nodes of the first pass are dropped. That first
            // pass has already reported syntax errors with positions in the full text.
            if (a.kind == Aggregate::Sum)
                a.arg = Parser(argTexts[0], nullptr).run();
            if (n > scopeArg) {
                // The scope is read while parsing, so it must be a literal: "PAGE" is stored as
                // "page", but a name or a joined text is refused.
                Node *s = args[size_t(scopeArg)].get();
                if (s->kind != Node::Literal || s->literal.typeId() != QMetaType::QString)
                    fail(QStringLiteral("o âmbito de %1() tem de ser um texto (\"report\", \"page\" ou o nome de um grupo)").arg(name));
                a.scope = s->literal.toString().trimmed().toLower();
            }
            auto node = std::make_unique<Node>(Node::Agg);
            // Registration happens here, before the rest of the text is parsed. The node keeps
            // only the slot, which evalNode passes to env.aggregate, so the Env must number its
            // results as the sink does.
            node->slot = sink_->addAggregate(a);
            usesAggregates_ = true;
            return node;
        }
        auto node = std::make_unique<Node>(Node::Call);
        node->fn = def->fn;
        node->args = std::move(args);
        return node;
    }

    QString s_;
    // Not owned and used only during parsing, so it need not outlive the parser.
    AggregateSink *sink_;
    qsizetype pos_ = 0;
    Token tok_;
    bool usesPages_ = false;
    bool usesAggregates_ = false;
    bool inAggregate_ = false;
    int depth_ = 0;
    int unaryChain_ = 0;
    int notChain_ = 0;
};

std::shared_ptr<const Expr> Expr::parse(const QString &text, AggregateSink *sink)
{
    return Parser(text, sink).run();
}

// ---------------------------------------------------------------- evaluation

namespace {

using value::display;
using value::toDecimal;

QVariant dec(const Decimal &d) { return QVariant::fromValue(d); }

// Fractions are cut off, so a length of 2.9 counts as 2. Text is accepted if it reads as a number;
// otherwise toDecimal throws.
qint64 toInt(const QVariant &v) { return toDecimal(v).truncated(); }

bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }
bool isDate(const QVariant &v) { return v.typeId() == QMetaType::QDate; }

QString rtrim(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// Returns a negative, zero or positive result, trying number, date, boolean and text rules in that
// order.
int compare(const QVariant &a, const QVariant &b)
{
    using value::isBlank;
    using value::isNumber;
    // Text is treated as a number only against a number: "10" is greater than 9, but "10" is less
    // than "9" because two texts compare as text. An invalid value against a number counts as
    // zero.
    const bool na = isNumber(a) || (isText(a) && isNumber(b) && value::numberOf(a));
    const bool nb = isNumber(b) || (isText(b) && isNumber(a) && value::numberOf(b));
    if ((na || (!a.isValid() && nb)) && (nb || (!b.isValid() && na)))
        return toDecimal(a).compare(toDecimal(b));
    if (isDate(a) || isDate(b)) {
        const QDate da = a.toDate(), db = b.toDate();
        // Null dates sort before real ones and equal each other. Text that doesn't convert to a
        // date is null here too.
        if (da.isNull() || db.isNull())
            return da.isNull() == db.isNull() ? 0 : (da.isNull() ? -1 : 1);
        return da < db ? -1 : (da > db ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return int(value::toBool(a)) - int(value::toBool(b));
    // Trailing blanks are ignored, so "AB  " equals "AB", but leading blanks and case still count.
    const int c = rtrim(display(a)).compare(rtrim(display(b)));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Declared ahead because callFn and evalNode call each other.
QVariant evalNode(const Node &n, Env &env);

QVariant arith(Op op, const QVariant &a, const QVariant &b)
{
    if (op == Op::Add) {
        // One text operand is enough to join instead of add: "2" + 3 gives "23", although "2" * 3
        // goes through toDecimal and gives 6.
        if (isText(a) || isText(b))
            return display(a) + display(b);
        // Adds days, and a null date stays null. The date must stand on the left: a number plus a
        // valid date reaches toDecimal and throws.
        if (isDate(a) && !isDate(b))
            return a.toDate().isNull() ? QVariant(QDate()) : QVariant(a.toDate().addDays(toInt(b)));
        return dec(toDecimal(a) + toDecimal(b));
    }
    if (op == Op::Sub) {
        // Gives the days from b to a, positive when a is the later date: the 10th minus the 1st of
        // a month is 9.
        if (isDate(a) && isDate(b))
            return dec(Decimal(b.toDate().daysTo(a.toDate()), 0));
        if (isDate(a))
            return a.toDate().isNull() ? QVariant(QDate()) : QVariant(a.toDate().addDays(-toInt(b)));
        if (isText(a) && isText(b))
            return a.toString() + b.toString();
        return dec(toDecimal(a) - toDecimal(b));
    }
    return dec(toDecimal(a) * toDecimal(b));
}

QVariant callFn(const Node &n, Env &env)
{
    // Handled before the arguments are evaluated, so only the chosen branch runs and an error in
    // the other one can't surface.
    if (n.fn == Fn::Iif)
        return value::toBool(evalNode(*n.args[0], env)) ? evalNode(*n.args[1], env) : evalNode(*n.args[2], env);
    QList<QVariant> a;
    a.reserve(qsizetype(n.args.size()));
    for (const auto &arg : n.args)
        a << evalNode(*arg, env);
    // value() gives an invalid variant for a missing argument, so this yields empty text where
    // direct indexing would go out of range.
    auto text = [&](int i) { return display(a.value(i)); };
    auto padChar = [&](int i) { const QString s = text(i); return s.isEmpty() ? QLatin1Char(' ') : s.at(0); };
    switch (n.fn) {
    case Fn::Trim: return text(0).trimmed();
    case Fn::LTrim: {
        const QString s = text(0);
        qsizetype i = 0;
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        return s.mid(i);
    }
    case Fn::RTrim: return rtrim(text(0));
    case Fn::Upper: return text(0).toUpper();
    case Fn::Lower: return text(0).toLower();
    // The lower bound matters because QString's left() and right() return the whole string for a
    // negative count.
    case Fn::Left: return text(0).left(qMax<qint64>(0, toInt(a[1])));
    case Fn::Right: return text(0).right(qMax<qint64>(0, toInt(a[1])));
    case Fn::Substr: {
        // Positions start at 1, and smaller ones count as 1: substr("ABCDE", 2, 3) gives "BCD". A
        // negative length becomes 0, since mid() would take it as the rest of the text.
        const qint64 start = qMax<qint64>(1, toInt(a[1]));
        return a.size() > 2 ? text(0).mid(start - 1, qMax<qint64>(0, toInt(a[2]))) : text(0).mid(start - 1);
    }
    case Fn::Len: return dec(Decimal(text(0).size(), 0));
    case Fn::Padl: {
        // The width is capped at 1000 so that a wrong number can't build a huge string. Text that
        // is too long keeps its right end: padl(123, 5, "0") gives "00123" and padl("12345", 3)
        // gives "345".
        const qint64 w = std::clamp<qint64>(toInt(a[1]), 0, 1000);
        return text(0).right(w).rightJustified(w, a.size() > 2 ? padChar(2) : QLatin1Char(' '));
    }
    case Fn::Padr: {
        // The counterpart of padl keeps the left end: padr("12345", 3) gives "123".
        const qint64 w = std::clamp<qint64>(toInt(a[1]), 0, 1000);
        return text(0).left(w).leftJustified(w, a.size() > 2 ? padChar(2) : QLatin1Char(' '));
    }
    case Fn::Str: {
        // Without further arguments the width is 10 with no decimals. Out-of-range values are
        // moved to the nearest limit instead of raising an error.
        const int width = a.size() > 1 ? int(std::clamp<qint64>(toInt(a[1]), 1, 100)) : 10;
        const int decimals = a.size() > 2 ? int(std::clamp<qint64>(toInt(a[2]), 0, Decimal::MaxScale)) : 0;
        return toDecimal(a[0]).format(width, decimals);
    }
    case Fn::Format: return value::format(a[0], text(1));
    case Fn::Dtoc: return isDate(a[0]) ? value::dtoc(a[0].toDate()) : text(0);
    case Fn::Date: return QDate::currentDate();
    case Fn::Empty: return value::isBlank(a[0]);
    case Fn::Val: return dec(Decimal::parseOr(text(0).trimmed(), -1));
    case Fn::Myudfb: return zrm::MYUDFB(text(0));
    // A value that doesn't convert to a valid date gives 0, here and for month and day, so a blank
    // date raises no error.
    case Fn::Year: return dec(Decimal(a[0].toDate().isValid() ? a[0].toDate().year() : 0, 0));
    case Fn::Month: return dec(Decimal(a[0].toDate().isValid() ? a[0].toDate().month() : 0, 0));
    case Fn::Day: return dec(Decimal(a[0].toDate().isValid() ? a[0].toDate().day() : 0, 0));
    default: break;
    }
    return {};
}

QVariant evalNode(const Node &n, Env &env)
{
    switch (n.kind) {
    case Node::Literal: return n.literal;
    case Node::Name: {
        // The flag is required by the call but not used here: a name that isn't found raises no
        // error, and whatever the Env returned goes on into the calculation.
        bool found = false;
        return env.name(n.a, &found);
    }
    case Node::Related: {
        bool found = false;
        return env.related(n.a, n.b, &found);
    }
    case Node::Param: {
        bool found = false;
        return env.param(n.a, &found);
    }
    case Node::PageNo: return dec(Decimal(env.page(), 0));
    case Node::PageCount: return dec(Decimal(env.pages(), 0));
    case Node::Agg: return env.aggregate(n.slot);
    case Node::Unary: {
        const QVariant v = evalNode(*n.args[0], env);
        if (n.op == Op::Not)
            return !value::toBool(v);
        return dec(-toDecimal(v));
    }
    case Node::Binary: {
        // As in C++, the right side is evaluated only if the left leaves the answer open, so a
        // left condition can shield the right one from an error. The result is a boolean, not one
        // of the operands.
        if (n.op == Op::And)
            return value::toBool(evalNode(*n.args[0], env)) && value::toBool(evalNode(*n.args[1], env));
        if (n.op == Op::Or)
            return value::toBool(evalNode(*n.args[0], env)) || value::toBool(evalNode(*n.args[1], env));
        // The remaining operators need both values, and the left one is read first.
        const QVariant a = evalNode(*n.args[0], env);
        const QVariant b = evalNode(*n.args[1], env);
        switch (n.op) {
        case Op::Add: case Op::Sub: case Op::Mul: return arith(n.op, a, b);
        case Op::Eq: return compare(a, b) == 0;
        case Op::Ne: return compare(a, b) != 0;
        case Op::Lt: return compare(a, b) < 0;
        case Op::Le: return compare(a, b) <= 0;
        case Op::Gt: return compare(a, b) > 0;
        case Op::Ge: return compare(a, b) >= 0;
        default: break;
        }
        return {};
    }
    case Node::Call: return callFn(n, env);
    }
    return {};
}

} // namespace

// Expects an Expr made by parse(), which returns only once root_ is set. What changes between rows
// or pages lives in the Env.
QVariant Expr::eval(Env &env) const
{
    try {
        return evalNode(*root_, env);
    } catch (const ExprError &e) {
        // The inner message names only the bad value, so the source text is added to show which
        // expression failed. Other exception types pass through unchanged.
        throw ExprError(QStringLiteral("%1 ao calcular «%2»").arg(e.message(), text_));
    }
}

} // namespace zrm::reports
