/*
 * Builds the calculator's display text key by key and evaluates it on Enter. No state is kept
 * here: onTap takes the current display and returns the next one, so the caller must hold the text
 * and pass it back. The keys' texts come from one table, which onTap reads by key number.
 */
#include "core/pos/pos_calculator.h"

#include "core/foundation/common_utils_values.h"
#include "core/rules/scripting_formula.h"

#include <cmath>

namespace PosCalculator {

const std::array<Key, 25> &keys()
{
    // An entry's position must equal its number, since onTap uses the key number as the index for
    // keys 0 to 19.
    static const std::array<Key, 25> all{{
        {0, "0", "0", "", ""},
        {1, "1", "1", "", ""},
        {2, "2", "2", "", ""},
        {3, "3", "3", "", ""},
        {4, "4", "4", "", ""},
        {5, "5", "5", "", ""},
        {6, "6", "6", "", ""},
        {7, "7", "7", "", ""},
        {8, "8", "8", "", ""},
        {9, "9", "9", "", ""},
        {10, "+", "+", "", ""},
        {11, "-", "-", "", ""},
        {12, "*", "*", "", ""},
        {13, "/", "/", "", ""},
        {14, ".", ".", "", ""},
        {15, "10", "10", "", ""},
        {16, "50", "50", "", ""},
        {17, "100", "100", "", ""},
        {18, "500", "500", "", ""},
        {19, "1000", "1000", "", ""},
        {kClear, "C", "", "highlight_off", "Clear"},
        {kDelete, "<-", "", "backspace", "Delete Last Number"},
        {kLeftBracket, "L", "(", "", "Add left bracket"},
        {kRightBracket, "R", ")", "", "Add right bracket"},
        {kEnter, "E", "", "check", "Enter"},
    }};
    return all;
}

QString evaluate(const QString &display)
{
    double result = 0.0;
    try {
        ScriptingFormula formula;
        formula.formula = display;
        const Value map = formula.getValue();
        const Value *v = value::find(map, "value");
        if (v && CommonUtils::isNumeric(*v)) {
            const Value number = CommonUtils::getNumber(*v);
            if (number.is_number())
                result = number.get<double>();
            // A till shows 0.1+0.2 as 0.3: the binary rest past the tenth decimal is dropped
            // where the value is small enough to keep that many decimals exactly.
            if (std::isfinite(result) && std::abs(result) < 1e8)
                result = std::round(result * 1e10) / 1e10;
        }
    } catch (const std::exception &) {
        // Text the language has no meaning for (or too long to evaluate) shows 0.0.
        result = 0.0;
    }
    return formulaValueText(Value(result));
}

QString onTap(const QString &display, int key)
{
    if (key >= 0 && key <= 14)
        return display + QLatin1String(keys()[static_cast<size_t>(key)].text);
    // These keys replace the text: after "12", key 17 gives "100", not "12100".
    if (key >= 15 && key <= 19)
        return QLatin1String(keys()[static_cast<size_t>(key)].text);
    switch (key) {
    case kClear:
        return {};
    case kDelete:
        // A single character stays: "12" becomes "1", and a further Delete leaves "1". Only Clear
        // empties the display.
        return display.size() >= 2 ? display.left(display.size() - 1) : display;
    case kLeftBracket:
        return display + QLatin1Char('(');
    case kRightBracket:
        return display + QLatin1Char(')');
    // The result becomes the new display text, so later keys continue from it: "1+2" gives "3.0",
    // and "+" then makes "3.0+".
    case kEnter:
        return evaluate(display);
    default:
        return display;
    }
}

} // namespace PosCalculator
