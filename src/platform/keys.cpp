/*
 * Builds the keys of records in two parallel forms: from values in C++, and from column names as
 * SQL text under keys::sql. Both join pieces padded to a set width, so a short number or code
 * never shifts what follows it. The two forms must be changed together, or a key sought from C++
 * would no longer match the one that SQL yields.
 */
#include "platform/keys.h"
#include "platform/db.h"

#include <QRegularExpression>
#include <stdexcept>

namespace zrm::keys {

QString pad(const QString &text, int width)
{
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), QLatin1Char(' '));
}

QString str(qint64 n, int width)
{
    QString s = QString::number(n);
    // A minus sign counts towards the width: -1234 fits in 5, -12345 gives "*****".
    if (s.size() > width)
        return QString(width, QLatin1Char('*'));
    return s.rightJustified(width, QLatin1Char(' '));
}

QString dtos(const QDate &date)
{
    if (!date.isValid())
        return QString(8, QLatin1Char(' '));
    // Years outside 1..9999 cannot be stored as a date either.
    return QStringLiteral("%1%2%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString chave_clube(qint64 associacao, const QString &club) { return str(associacao, 2) + pad(club, 3); }

QString chave_anilha(const QString &ring)
{
    QString r = pad(ring, 10);
    // Padding first makes a short ring still yield 9 characters. The eighth character, the '/' of
    // "1234567/24", is left out of the key.
    return r.mid(8, 2) + r.left(7);
}

QString chave_concurso(qint64 ano, qint64 numero) { return str(ano, 4) + str(numero, 3); }

QString chave_concorrente(qint64 associacao, const QString &club, qint64 numero)
{
    // Ten characters in all: 5, "AB" and 12 give " 5AB " followed by "   12".
    return chave_clube(associacao, club) + str(numero, 5);
}

namespace sql {

namespace {

QString ident(const QString &c)
{
    // The names go straight into SQL text, so only letters, digits and underscores pass, at most
    // 40 characters.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,39}$"));
    if (!re.match(c).hasMatch())
        throw std::invalid_argument("bad column name in a key expression");
    return QLatin1Char('"') + c.toLower() + QLatin1Char('"');
}

// The SQL twin of keys::pad: the column padded with spaces and cut to the width.
QString padSql(const QString &expr, int width)
{
    // Adding width blanks before the cut covers short and long texts alike: 'AB' at width 3
    // becomes 'AB   ', then 'AB '.
    return QStringLiteral("substr(%1 || '%2', 1, %3)").arg(expr, QString(width, QLatin1Char(' '))).arg(width);
}

} // namespace

Expr col(const QString &textColumn, int width) { return {padSql(ident(textColumn), width), width}; }

Expr name(const QString &textColumn, int width)
{
    return {padSql(ident(textColumn), width) + QLatin1String(" COLLATE ") + QLatin1String(kNameCollation), width};
}

Expr upper(const QString &textColumn, int width)
{
    return {QStringLiteral("upper(%1)").arg(padSql(ident(textColumn), width)), width};
}

Expr str(const QString &numColumn, int width)
{
    // printf of the stored integer, right-aligned; asterisks when it does not fit, as keys::str.
    const QString c = ident(numColumn);
    const QString w = QString::number(width);
    // Joined piece by piece because arg() would take the %5 in printf('%5d') for a place marker.
    return {QLatin1String("(CASE WHEN length(printf('%d', ") + c + QLatin1String(")) > ") + w +
                QLatin1String(" THEN '") + QString(width, QLatin1Char('*')) + QLatin1String("' ELSE printf('%") + w +
                QLatin1String("d', ") + c + QLatin1String(") END)"),
            width};
}

Expr dtos(const QString &dateColumn)
{
    const QString c = ident(dateColumn);
    // Expects dates as yyyy-MM-dd: 2024-01-31 gives 20240131. A NULL or any text of another length
    // falls to ELSE and gives 8 blanks, like the null date in C++.
    return {QStringLiteral("(CASE WHEN length(%1) = 10 THEN substr(%1, 1, 4) || substr(%1, 6, 2) || "
                           "substr(%1, 9, 2) ELSE '        ' END)")
                .arg(c),
            8};
}

Expr chave_clube(const QString &assocColumn, const QString &clubColumn)
{
    return str(assocColumn, 2) + col(clubColumn, 3);
}

Expr chave_anilha(const QString &ringColumn)
{
    const QString r = padSql(ident(ringColumn), 10);
    // substr() counts from 1, so 9 and 1 here are the positions 8 and 0 of keys::chave_anilha().
    return {QStringLiteral("substr(%1, 9, 2) || substr(%1, 1, 7)").arg(r), 9};
}

Expr chave_concurso(const QString &anoColumn, const QString &numeroColumn)
{
    return str(anoColumn, 4) + str(numeroColumn, 3);
}

Expr chave_concorrente(const QString &assocColumn, const QString &clubColumn, const QString &numeroColumn)
{
    return chave_clube(assocColumn, clubColumn) + str(numeroColumn, 5);
}

} // namespace sql
} // namespace zrm::keys
