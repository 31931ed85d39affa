#pragma once

#include <QString>

#include <array>

// The cashier's calculator: 25 keys that build a text and evaluate it. The text is evaluated by
// the formula language of the field formulas (ScriptingFormula), never by the script engine, so
// whatever is typed into the display stays arithmetic.
namespace PosCalculator {

struct Key {
    int number;
    const char *text;    // what the key appends or puts in the display; a name for keys 20-24
    const char *face;    // the text on the pad; empty for a key shown as an icon
    const char *icon;    // Material icon name, or empty
    const char *tooltip; // empty for none
};

inline constexpr int kClear = 20;
inline constexpr int kDelete = 21;
inline constexpr int kLeftBracket = 22;
inline constexpr int kRightBracket = 23;
inline constexpr int kEnter = 24;

// The 25 keys in pad order, row by row: 0-4, 5-9, + - * / ., 10 50 100 500 1000, Clear, Delete,
// (, ), Enter.
[[nodiscard]] const std::array<Key, 25> &keys();

// The display text after a tap on the key: digits, operators and "." are appended; 10 to 1000
// replace the text; Clear empties it; Delete removes the last character of a text of two or more;
// the brackets append "(" and ")"; Enter evaluates. Unknown key numbers change nothing.
[[nodiscard]] QString onTap(const QString &display, int key);

// The value of the text as the shortest real ("15.0", "0.5"); 0.0 when the evaluator finds no
// number or refuses the text.
[[nodiscard]] QString evaluate(const QString &display);

} // namespace PosCalculator
