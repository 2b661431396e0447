/*
 * Does fixed-point arithmetic on an integer count of units and a scale from 0 to 9. Operands are
 * widened to a common scale or multiplied in 128-bit integers, rounded half away from zero where
 * digits must go, and brought back to 64 bits at the end. Text comes in through parse() and goes
 * out through toString(), on which both format() overloads rest. The only shared state is a
 * constant table of powers of ten.
 */
#include "platform/decimal.h"

#include <algorithm>
#include <limits>

namespace zrm {

namespace {

__extension__ typedef __int128 i128;

constexpr qint64 kPow10[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL,
                             10000000LL, 100000000LL, 1000000000LL};

int clampScale(int s) { return s < 0 ? 0 : (s > Decimal::MaxScale ? Decimal::MaxScale : s); }

// Divides by 10^k rounding half away from zero.
i128 divRound(i128 v, int k)
{
    if (k <= 0)
        return v;
    i128 d = kPow10[k];
    // Division truncates toward zero and the remainder takes the sign of v, so r is made positive
    // before the test and the step goes away from zero: -125 by 10 gives q = -12 and r = 5, and
    // the result is -13.
    i128 q = v / d;
    i128 r = v % d;
    if (r < 0)
        r = -r;
    if (r * 2 >= d)
        q += (v < 0 ? -1 : 1);
    return q;
}

qint64 narrow(i128 v)
{
    // Beyond 18 digits nothing in the data model fits; saturate rather than wrap.
    if (v > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (v < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

// scale must not be below d.scale(), since the difference indexes kPow10; callers pass the wider
// of the scales involved. The product stays in 128 bits because nine more digits can pass a
// qint64.
i128 widen(const Decimal &d, int scale) { return i128(d.units()) * kPow10[scale - d.scale()]; }

} // namespace

Decimal::Decimal(qint64 whole, int scale)
    : units_(narrow(i128(whole) * kPow10[clampScale(scale)])), scale_(clampScale(scale))
{
}

Decimal Decimal::fromUnits(qint64 units, int scale)
{
    Decimal d;
    d.units_ = units;
    d.scale_ = clampScale(scale);
    return d;
}

std::optional<Decimal> Decimal::parse(QStringView text, int scale)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return Decimal(0, scale < 0 ? 0 : scale);
    bool neg = false;
    qsizetype i = 0;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        ++i;
    }
    i128 units = 0;
    int digits = 0, fracDigits = 0, intDigits = 0;
    bool point = false;
    int extraRound = 0;   // first dropped digit beyond MaxScale, for rounding
    bool dropped = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        if (c == u'.' || c == u',') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        int v = c.unicode() - u'0';
        ++digits;
        if (point) {
            // Nine decimals are kept. The tenth digit alone decides the rounding, and later ones
            // are checked to be digits but otherwise ignored: 0.1234567895 becomes 0.123456790.
            if (fracDigits >= MaxScale) {
                if (!dropped) {
                    extraRound = v;
                    dropped = true;
                }
                continue;
            }
            ++fracDigits;
        } else {
            ++intDigits;
            // Leading zeros count here too. Eighteen whole digits and nine decimals make at most
            // 27, which the 128-bit units can hold.
            if (intDigits > 18)
                return std::nullopt;
        }
        units = units * 10 + v;
    }
    if (digits == 0)
        return std::nullopt;
    // The unit is added before the sign is applied, so negative text rounds away from zero as
    // well.
    if (extraRound >= 5)
        units += 1;
    if (neg)
        units = -units;
    Decimal d;
    d.scale_ = fracDigits;
    d.units_ = narrow(units);
    if (scale >= 0)
        d = d.rescaled(scale);
    return d;
}

Decimal Decimal::parseOr(QStringView text, int scale, const Decimal &fallback)
{
    auto d = parse(text, scale);
    return d ? *d : fallback;
}

Decimal Decimal::rescaled(int scale) const
{
    scale = clampScale(scale);
    if (scale == scale_)
        return *this;
    if (scale > scale_)
        return fromUnits(narrow(widen(*this, scale)), scale);
    return fromUnits(narrow(divRound(units_, scale_ - scale)), scale);
}

qint64 Decimal::truncated() const { return units_ / kPow10[scale_]; }
qint64 Decimal::rounded() const { return narrow(divRound(units_, scale_)); }

Decimal Decimal::operator+(const Decimal &o) const
{
    int s = std::max(scale_, o.scale_);
    return fromUnits(narrow(widen(*this, s) + widen(o, s)), s);
}

Decimal Decimal::operator-(const Decimal &o) const
{
    int s = std::max(scale_, o.scale_);
    return fromUnits(narrow(widen(*this, s) - widen(o, s)), s);
}

Decimal Decimal::operator*(const Decimal &o) const { return mul(*this, o, std::max(scale_, o.scale_)); }

Decimal Decimal::mul(const Decimal &a, const Decimal &b, int scale)
{
    scale = clampScale(scale);
    i128 p = i128(a.units_) * b.units_;   // at scale a.scale_ + b.scale_
    int ps = a.scale_ + b.scale_;
    if (ps >= scale)
        return fromUnits(narrow(divRound(p, ps - scale)), scale);
    return fromUnits(narrow(p * kPow10[scale - ps]), scale);
}

Decimal Decimal::sum(const QList<Decimal> &values, int scale)
{
    int s = scale;
    if (s < 0) {
        s = 0;
        for (const Decimal &v : values)
            s = std::max(s, v.scale_);
    }
    s = clampScale(s);
    // Sum exactly at the widest scale, then round once.
    int w = s;
    for (const Decimal &v : values)
        w = std::max(w, v.scale_);
    // Rounding each value first would add up the errors: 1.25 and 1.25 at scale 1 total 250
    // hundredths and give 2.5, where 1.3 plus 1.3 would give 2.6.
    i128 total = 0;
    for (const Decimal &v : values)
        total += widen(v, w);
    return fromUnits(narrow(divRound(total, w - s)), s);
}

int Decimal::compare(const Decimal &o) const
{
    int s = std::max(scale_, o.scale_);
    i128 a = widen(*this, s), b = widen(o, s);
    return a < b ? -1 : (a > b ? 1 : 0);
}

QString Decimal::toString() const
{
    i128 u = units_;
    bool neg = u < 0;
    if (neg)
        u = -u;
    qint64 whole = qint64(u / kPow10[scale_]);
    qint64 frac = qint64(u % kPow10[scale_]);
    QString s = QString::number(whole);
    if (scale_ > 0)
        s += QLatin1Char('.') + QString::number(frac).rightJustified(scale_, QLatin1Char('0'));
    // The sign cannot come from whole, which is 0 for -0.50.
    if (neg)
        s.prepend(QLatin1Char('-'));
    return s;
}

QString Decimal::format(int width, int decimals) const
{
    QString s = rescaled(decimals).toString();
    // The width counts the sign and the point, and is compared after rounding: 999.995 at two
    // decimals becomes 1000.00 and no longer fits in 6.
    if (s.size() > width)
        return QString(width, QLatin1Char('*'));
    return s.rightJustified(width, QLatin1Char(' '));
}

QString Decimal::format(const QString &picture) const
{
    int dot = picture.indexOf(QLatin1Char('.'));
    int decimals = dot < 0 ? 0 : int(picture.size() - dot - 1);
    return format(int(picture.size()), decimals);
}

} // namespace zrm
