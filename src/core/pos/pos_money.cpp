/*
 * Reads, adds, multiplies and prints fixed-point amounts held as whole ten-thousandths. Parsing
 * collects the digits as text and scales them by a power of ten. Sums and products are worked out
 * in 128 bits, so the exact result exists before it is narrowed to 64. The plain operators then
 * clamp that result, while the checked ones give no value beyond the range.
 */
#include "core/pos/pos_money.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::int64_t kPosMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kPosMin = std::numeric_limits<std::int64_t>::min();

std::int64_t posClamp128(__int128 v)
{
    if (v > kPosMax)
        return kPosMax;
    if (v < kPosMin)
        return kPosMin;
    return static_cast<std::int64_t>(v);
}

// Divides by a power of ten, rounding half away from zero.
__int128 posDivideRounded(__int128 value, __int128 divisor)
{
    // Half the divisor is added to the magnitude, since integer division cuts toward zero: 25 by
    // 10 gives (25 + 5) / 10 = 3, and -25 gives -3. A divisor of 1 has half 0 and changes nothing.
    const __int128 half = divisor / 2;
    return value >= 0 ? (value + half) / divisor : -((-value + half) / divisor);
}

} // namespace

std::optional<Money> Money::parse(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    // The digits, without the point, and where the point stood among them.
    QString digits;
    qsizetype pointAt = -1;
    for (; i < n; ++i) {
        const QChar c = t[i];
        // isDigit also accepts digits of other scripts; the ASCII limit keeps the later
        // subtraction of '0' correct.
        if (c.isDigit() && c.unicode() < 128) {
            digits.append(c);
        } else if (c == QLatin1Char('.') && pointAt < 0) {
            pointAt = digits.size();
        } else {
            break;
        }
    }
    if (digits.isEmpty())
        return std::nullopt;
    int exponent = 0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            expNegative = t[i++] == QLatin1Char('-');
        const qsizetype expStart = i;
        // At most four exponent digits are read, which keeps the int small; a fifth stays unread
        // and makes the text absent.
        while (i < n && t[i].isDigit() && t[i].unicode() < 128 && i - expStart < 4)
            exponent = exponent * 10 + (t[i++].unicode() - '0');
        if (i == expStart)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    // value = digits * 10^(exponent - fractionDigits); kept as digits scaled by 10^4 plus rounding.
    const qsizetype fraction = pointAt < 0 ? 0 : digits.size() - pointAt;
    // "12.5" has digits 125 and one decimal, so shift is 0 - 1 + 4 = 3 and the units are 125 *
    // 1000 = 125000.
    const int shift = exponent - static_cast<int>(fraction) + 4; // power of ten applied to the integer of digits
    // Leading zeros carry nothing; drop them so long zero runs do not overflow.
    qsizetype start = 0;
    while (start < digits.size() - 1 && digits[start] == QLatin1Char('0'))
        ++start;
    const QString significant = digits.mid(start);
    const __int128 limit = static_cast<__int128>(kPosMax);
    if (shift >= 0) {
        // The largest 64-bit value has 19 digits, so a longer result cannot fit, and 19 digits
        // stay far within 128 bits for the exact check below. Zero is exempt, as "0e30" is still
        // 0.
        if (significant.size() + shift > 19 && significant != QLatin1String("0"))
            return std::nullopt;
        __int128 v = 0;
        for (const QChar c : significant)
            v = v * 10 + (c.unicode() - '0');
        for (int k = 0; k < shift; ++k)
            v *= 10;
        if (v > limit)
            return std::nullopt;
        return Money(static_cast<std::int64_t>(negative ? -v : v));
    }
    // More digits than the scale holds: keep what the range needs, round at the scale.
    const qsizetype dropped = -shift;
    // Here the value is below a tenth of a unit and cannot round up: "0.000009" has one
    // significant digit and drops 2, giving 0.
    if (dropped >= significant.size() + 1)
        return Money(0);
    const qsizetype kept = significant.size() - dropped;
    if (kept > 19)
        return std::nullopt;
    __int128 v = 0;
    for (qsizetype k = 0; k < kept; ++k)
        v = v * 10 + (significant[k].unicode() - '0');
    // The first dropped digit alone decides, as the sign is applied later: "1.23455" keeps 12345,
    // sees 5 and becomes 12346 units. With nothing kept, "0.00005" still rounds up to 1 unit.
    const bool roundUp = kept < significant.size() && significant[kept].unicode() >= '5';
    if (roundUp)
        ++v;
    if (v > limit)
        return std::nullopt;
    return Money(static_cast<std::int64_t>(negative ? -v : v));
}

Money Money::operator+(Money other) const
{
    return Money(posClamp128(static_cast<__int128>(m_units) + other.m_units));
}

Money Money::operator*(Money other) const
{
    return Money(posClamp128(posDivideRounded(static_cast<__int128>(m_units) * other.m_units, kScale)));
}

std::optional<Money> Money::checkedPlus(Money other) const
{
    const __int128 sum = static_cast<__int128>(m_units) + other.m_units;
    if (sum > kPosMax || sum < kPosMin)
        return std::nullopt;
    return Money(static_cast<std::int64_t>(sum));
}

std::optional<Money> Money::checkedTimes(Money other) const
{
    const __int128 product = posDivideRounded(static_cast<__int128>(m_units) * other.m_units, kScale);
    if (product > kPosMax || product < kPosMin)
        return std::nullopt;
    return Money(static_cast<std::int64_t>(product));
}

QString Money::toText(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    __int128 divisor = 1;
    for (int k = decimals; k < 4; ++k)
        divisor *= 10;
    const __int128 shown = posDivideRounded(m_units, divisor);
    // The sign is read after rounding, so -0.0001 at three decimals prints "0.000" without a
    // minus.
    const bool negative = shown < 0;
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-shown) : static_cast<unsigned __int128>(shown);
    unsigned __int128 power = 1;
    for (int k = 0; k < decimals; ++k)
        power *= 10;
    const auto whole = static_cast<unsigned long long>(magnitude / power);
    const auto part = static_cast<unsigned long long>(magnitude % power);
    QString text = (negative ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (decimals > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(part, decimals, 10, QLatin1Char('0'));
    return text;
}

QString Money::plainText() const
{
    // Four decimals lose nothing, and the point they guarantee stops the zero stripping:
    // "100.0000" becomes "100." and then "100".
    QString text = toText(4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}
