#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// An amount of money in fixed point: ten-thousandths of the unit in a 64-bit integer, so that
// prices, quantities and totals add up exactly (three lines of 0.1 make 0.3, not 0.30000000000000004).
// Quantities use the same scale. Arithmetic saturates at the 64-bit range instead of wrapping.
class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;

    // The amount of a decimal text: optional blanks and sign, digits with an optional point and
    // an optional exponent ("12.5", "-.5", "1e3"); digits past the fourth decimal are rounded half
    // away from zero. Absent for any other text, the empty text included, and beyond the range.
    [[nodiscard]] static std::optional<Money> parse(const QString &text);
    // parse, with 0 for a text that is no number (the rule of quantities and prices typed in).
    [[nodiscard]] static Money parseOrZero(const QString &text) { return parse(text).value_or(Money()); }

    [[nodiscard]] constexpr std::int64_t units() const { return m_units; }
    [[nodiscard]] constexpr bool isZero() const { return m_units == 0; }

    [[nodiscard]] Money operator+(Money other) const;
    // The product of two scaled values, rounded half away from zero to the scale.
    [[nodiscard]] Money operator*(Money other) const;
    Money &operator+=(Money other) { return *this = *this + other; }
    // The sum and the product as above, absent where the exact result lies beyond the range (where
    // the operators saturate): what is saved must be the amount itself, never a clamped one.
    [[nodiscard]] std::optional<Money> checkedPlus(Money other) const;
    [[nodiscard]] std::optional<Money> checkedTimes(Money other) const;

    // The amount with exactly `decimals` digits after the point (0 to 4), rounded half away from
    // zero: 2.5 with 4 decimals is "2.5000", with 3 "2.500".
    [[nodiscard]] QString toText(int decimals) const;

    // The number with as few decimals as it needs ("3", "-3", "2.5"): a quantity as it is kept.
    [[nodiscard]] QString plainText() const;

    friend constexpr bool operator==(Money, Money) = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};
