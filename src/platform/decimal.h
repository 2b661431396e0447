#pragma once
// zrm::Decimal — the one fixed-point type for every N(n,d) column and every
// amount of money. A value is an integer count of 10^-scale (cents for scale 2);
// no double ever holds an amount.
//
//   Decimal a = Decimal::parse("1234.5", 2).value();   // 1234.50
//   Decimal t = Decimal::mul(quant, preco_un, 2);       // rounded half away from zero
//   QString s = t.toString();                            // "1234.50" (C locale, always '.')
//   QString f = t.format("999999.99");                   // "  1234.50" (width 9, right-aligned)
//   Decimal sum = Decimal::sum(values, 2);
//
// + and - give the wider of the two scales; operator* rounds the exact product
// half away from zero to the wider scale (mul() takes the scale you ask for).
// Comparisons compare values, whatever their scales (1.5 == 1.50).
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <optional>

namespace zrm {

class Decimal {
public:
    static constexpr int MaxScale = 9;

    constexpr Decimal() = default;                     // 0 at scale 0
    // A whole number at the given scale: Decimal(12, 2) is 12.00.
    explicit Decimal(qint64 whole, int scale = 0);
    // From the stored integer: fromUnits(1250, 2) is 12.50.
    static Decimal fromUnits(qint64 units, int scale);

    // Parses "1234.50", "-0.5", "  12 ", "+3", ".5" (C locale; no thousands
    // separators; a ',' is accepted as the decimal point too, since the user's
    // keyboard gives one). scale < 0 keeps the digits typed; otherwise the value
    // is rounded half away from zero to that scale. Empty or blank text is 0.
    // Anything else (letters, two points, out of range) gives nullopt.
    static std::optional<Decimal> parse(QStringView text, int scale = -1);
    // parse() or 0 at `scale` when the text is not a number.
    static Decimal parseOr(QStringView text, int scale, const Decimal &fallback);
    static Decimal parseOr(QStringView text, int scale) { return parseOr(text, scale, Decimal(0, scale)); }

    qint64 units() const { return units_; }            // count of 10^-scale
    int scale() const { return scale_; }
    // The same value at another scale, rounded half away from zero when narrower.
    Decimal rescaled(int scale) const;
    // The whole part (truncated toward zero) and the value rounded to a whole number.
    qint64 truncated() const;
    qint64 rounded() const;

    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }
    Decimal abs() const { return units_ < 0 ? -*this : *this; }
    Decimal operator-() const { return fromUnits(-units_, scale_); }

    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const;
    Decimal operator*(const Decimal &o) const;         // at max(scale(), o.scale())
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    // The exact product rounded half away from zero to `scale`.
    static Decimal mul(const Decimal &a, const Decimal &b, int scale);
    // Sum at `scale` (or at the widest scale among the values when scale < 0).
    static Decimal sum(const QList<Decimal> &values, int scale = -1);

    int compare(const Decimal &o) const;                // -1, 0, 1 by value
    bool operator==(const Decimal &o) const { return compare(o) == 0; }
    bool operator!=(const Decimal &o) const { return compare(o) != 0; }
    bool operator<(const Decimal &o) const { return compare(o) < 0; }
    bool operator<=(const Decimal &o) const { return compare(o) <= 0; }
    bool operator>(const Decimal &o) const { return compare(o) > 0; }
    bool operator>=(const Decimal &o) const { return compare(o) >= 0; }

    // "1234.50", "-0.50", "12" at scale 0. Never localised.
    QString toString() const;
    // Through a picture of 9s with an optional '.': "999999.99" gives the value
    // rounded to 2 decimals, right-aligned in 9 characters ("  1234.50",
    // "    -5.00"). A value too wide for the picture gives asterisks of the
    // picture's width, as the old reports did.
    QString format(const QString &picture) const;
    // Right-aligned in `width` characters with `decimals` decimals; asterisks when too wide.
    QString format(int width, int decimals) const;

private:
    qint64 units_ = 0;
    int scale_ = 0;
};

} // namespace zrm

Q_DECLARE_METATYPE(zrm::Decimal)
