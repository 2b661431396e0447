#pragma once
// The computations of the race form that need no window: rewriting typed
// times and coordinates into their stored forms, the time test and the final
// check of a race before it is stored.
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace zrm::races {

// The leading number of a text, with sign and decimals ("  -8" -> -8, "5 .3" -> 5,
// "12.5x" -> 12.5); a blank or non-numeric text reads 0.
double leadingNumber(const QString &text);

// A time "hh:mm:ss" as typed: parts below 10 written with two digits (7 -> 07,
// an empty part -> 00); a text whose three parts all read 10 or more stays as typed.
QString rewriteTime(const QString &typed);
// Hours at most 23, minutes and seconds at most 59 (an empty time is correct).
bool timeValid(const QString &time);
// Hours x 3600 + minutes x 60 + seconds, from characters 1-2, 4-5 and 7-8.
double timeSeconds(const QString &time);

// Degrees into three characters (8 -> 008, -8 -> -08, "-" -> -00, 120 stays).
QString rewriteDegrees(const QString &typed);
// Minutes into two digits (5 -> 05, empty -> 00, 75 stays).
QString rewriteMinutes(const QString &typed);
// Seconds into "ss.t" (" 5.3" -> 05.3, "45. " -> 45.0, empty -> 00.0).
QString rewriteSeconds(const QString &typed);

// What the final check reads of the form.
struct RaceInput {
    qint64 ano = 0;
    qint64 seasonYear = 0;
    QDate data;
    QString grau1, min1, seg1, grau2, min2, seg2;
    bool oficial = true;
    QString grupo;
};

// The first refusal of the chain: its number (1 to 9), message, and the
// control that receives the focus (the field at fault; for 1 the year).
struct Refusal {
    int test = 0;
    QString message;
    QString control;
    bool emptiesField = false;
};

// The chain of tests in order; groupExists looks a group code up.
std::optional<Refusal> checkRace(const RaceInput &in, const std::function<bool(const QString &)> &groupExists);

// The zone release times, in zone order: the message of the first time outside
// the day (below 0 or 86400 seconds or more), or empty when all pass.
QString zoneTimeRefusal(const QList<std::pair<QString, QString>> &zoneTimes);

// The table of a zone's own movements: "tmov" followed by the trimmed zone
// code in lower case ("N " -> "tmovn"); the general zone "G " has none (tmov
// itself). Empty when the code would not make a safe table name.
QString zoneMovementTable(const QString &zona);

} // namespace zrm::races
