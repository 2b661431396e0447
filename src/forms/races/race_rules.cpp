/*
 * Turns the text typed in the race form into fixed-width stored forms and judges a race before it
 * is stored, keeping no state between calls. Two readers sit under everything: wholePart gathers
 * the digits of a text and drops the rest, sign included, while leadingNumber keeps the sign and
 * stops at the first character that does not belong to a number. The rewriting functions return
 * text, and the tests return the first refusal or nothing. The lookup of a group comes in as a
 * function, so no table is opened here.
 */
#include "forms/races/race_rules.h"

#include "platform/catalog.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace zrm::races {

namespace {

// Characters from..from+len-1 (1-based) of a text, blank beyond its end.
QString part(const QString &text, int from, int len)
{
    // The result has exactly len characters even when the text ends earlier, which is why
    // rewriteSeconds can take at(0) without testing the length.
    return text.mid(from - 1, len).leftJustified(len, QLatin1Char(' '), true);
}

// A part of a time as a whole number: blanks ignored, no digits reads 0.
int wholePart(const QString &p)
{
    // Digits are gathered wherever they stand: "7 " and " 7" both read 7, and "-5" reads 5, so the
    // result carries no sign.
    QString digits;
    for (QChar ch : p)
        if (ch.isDigit())
            digits += ch;
    return digits.isEmpty() ? 0 : digits.toInt();
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

} // namespace

double leadingNumber(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    // The number is cut out from here, after the blanks but before the sign, so "  -8" is
    // converted as "-8".
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < n && text[i].isDigit()) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit()) {
            ++i;
            digits = true;
        }
    }
    // A lone sign or a lone point has no digit and reads 0.
    if (!digits)
        return 0;
    QString s = text.mid(start, i - start);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    bool ok = false;
    // The C locale fixes the point as decimal separator, whatever the user's regional settings
    // are.
    const double v = QLocale::c().toDouble(s, &ok);
    return ok ? v : 0;
}

QString rewriteTime(const QString &typed)
{
    const QString parts[3] = {part(typed, 1, 2), part(typed, 4, 2), part(typed, 7, 2)};
    int v[3];
    bool allWide = true;
    for (int i = 0; i < 3; ++i) {
        // "12:7 :45" gives the parts "12", "7 " and "45", read as 12, 7 and 45; the middle one is
        // rewritten and the whole becomes 12:07:45.
        v[i] = wholePart(parts[i]);
        if (v[i] < 10)
            allWide = false;
    }
    // Only this return keeps the typed separators; the path below joins the parts with colons.
    if (allWide)
        return typed;
    QStringList out;
    for (int i = 0; i < 3; ++i)
        out << (v[i] < 10 ? QStringLiteral("0") + QString::number(v[i]) : parts[i]);
    return out.join(QLatin1Char(':'));
}

bool timeValid(const QString &time)
{
    // wholePart cannot give a negative number, so upper limits are enough here.
    return wholePart(part(time, 1, 2)) <= 23 && wholePart(part(time, 4, 2)) <= 59
           && wholePart(part(time, 7, 2)) <= 59;
}

double timeSeconds(const QString &time)
{
    // Signs count here, unlike in timeValid: "12:30:15" gives 45015, while a first part of "-1"
    // contributes -3600.
    return leadingNumber(part(time, 1, 2)) * 3600 + leadingNumber(part(time, 4, 2)) * 60
           + leadingNumber(part(time, 7, 2));
}

QString rewriteDegrees(const QString &typed)
{
    // A signed whole number; leading blanks ignored.
    const QString t = typed.trimmed().isEmpty() ? QString() : typed.mid(typed.indexOf(QRegularExpression(QStringLiteral("\\S"))));
    // The conversion to long drops decimals towards zero, so "8.7" goes on as 8 and "-0.5" as 0.
    const long v = long(leadingNumber(t));
    if (v >= 100)
        return typed;
    if (v >= 10)
        return QStringLiteral("0") + QString::number(v);
    if (v >= 1)
        return QStringLiteral("00") + QString::number(v);
    if (v <= -10)
        return QString::number(v);
    if (v <= -1)
        return QStringLiteral("-0") + QString::number(-v);
    // Zero loses its sign as a number, so the sign is taken from the text: "-0" becomes -00 and a
    // negative coordinate of less than one degree stays negative.
    return t.startsWith(QLatin1Char('-')) ? QStringLiteral("-00") : QStringLiteral("000");
}

QString rewriteMinutes(const QString &typed)
{
    const int v = wholePart(typed);
    if (v < 10)
        return QStringLiteral("0") + QString::number(v);
    return typed;
}

QString rewriteSeconds(const QString &typed)
{
    // A negative value falls into the below-10 branch, where qMax turns it into 00.
    const int whole = int(leadingNumber(part(typed, 1, 2)));
    QChar tenth = part(typed, 4, 1).at(0);
    if (!tenth.isDigit())
        tenth = QLatin1Char('0');
    return (whole < 10 ? QStringLiteral("0") + QString::number(qMax(0, whole)) : twoDigits(whole))
           + QLatin1Char('.') + tenth;
}

std::optional<Refusal> checkRace(const RaceInput &in, const std::function<bool(const QString &)> &groupExists)
{
    if (in.ano < 1990 || in.ano != in.seasonYear)
        return Refusal{1, QStringLiteral("Preencha correctamente o ano de concurso."), QStringLiteral("xano")};
    // An invalid date counts as year 0, which cannot equal a year that has already passed the 1990
    // limit.
    const int dateYear = in.data.isValid() ? in.data.year() : 0;
    if (dateYear != in.ano)
        return Refusal{2, QStringLiteral("O ano da data tem de ser igual ao ano do concurso."), QStringLiteral("xdata")};
    const double g1 = leadingNumber(in.grau1);
    if (g1 > 90 || g1 < -90)
        return Refusal{3, QStringLiteral("Os graus da latitude não podem ser inferiores a -90 nem superiores a 90."),
                       QStringLiteral("xgrau1"), true};
    const double g2 = leadingNumber(in.grau2);
    if (g2 > 180 || g2 < -180)
        return Refusal{4, QStringLiteral("O grau não pode ser inferior a -180 nem superior a 180."),
                       QStringLiteral("xgrau2"), true};
    const QString minutes = QStringLiteral("Os minutos não podem ser superiores a 59.");
    if (leadingNumber(in.min1) > 59)
        return Refusal{5, minutes, QStringLiteral("xmin1"), true};
    if (leadingNumber(in.min2) > 59)
        return Refusal{6, minutes, QStringLiteral("xmin2"), true};
    const QString seconds = QStringLiteral("Os segundos só podem ser inferiores a 60.");
    // The stored form has one decimal, so 59.9 is the highest value accepted.
    if (leadingNumber(in.seg1) > 59.9)
        return Refusal{7, seconds, QStringLiteral("xseg1"), true};
    if (leadingNumber(in.seg2) > 59.9)
        return Refusal{8, seconds, QStringLiteral("xseg2"), true};
    // groupExists is called only for a non-official race with a group filled in, so it must hold a
    // callable function in that case.
    if (!in.oficial && (in.grupo.trimmed().isEmpty() || !groupExists(in.grupo)))
        return Refusal{9, QStringLiteral("Introduza o grupo a que pertence a prova não oficial."),
                       QStringLiteral("xGRUPO")};
    return std::nullopt;
}

QString zoneTimeRefusal(const QList<std::pair<QString, QString>> &zoneTimes)
{
    for (const auto &[zona, hora] : zoneTimes) {
        const double t = timeSeconds(hora);
        // "23:59:59" gives 86399 and passes, "24:00:00" gives 86400 and is refused; a blank time
        // reads 0 and passes.
        if (t < 0 || t >= 86400)
            return QStringLiteral("A hora introduzida na zona ") + zona.leftJustified(2, QLatin1Char(' '), true)
                   + QStringLiteral(" está incorrecta.");
    }
    return {};
}

QString zoneMovementTable(const QString &zona)
{
    const QString code = zona.trimmed().toLower();
    if (code.isEmpty() || code == QLatin1String("g"))
        return {};
    const QString name = QStringLiteral("tmov") + code;
    return catalog::validName(name) ? name : QString();
}

} // namespace zrm::races
