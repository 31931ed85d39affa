#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QString>

#include <optional>

// Coercion of loosely typed values: numbers, booleans and texts arrive from the local database
// (booleans as 0/1), from back-end JSON and from text fields, and every reader turns them into
// numbers, booleans and enumeration values by these rules. A null Value counts as absent.
namespace CommonUtils {

// A text is numeric when, without surrounding blanks, it is an optionally signed decimal number with
// optional fraction and exponent ("1e3", "-.5", "5."), or "NaN"/"Infinity" with an optional sign.
// Integers and reals are numeric; booleans, null and other values (by their text) are not.
[[nodiscard]] bool isNumeric(const Value &value);
[[nodiscard]] bool isNumeric(const QString &text);

// The whole-number part (truncated toward zero) of an integer, a real or a numeric text; absent for
// booleans, non-numeric texts, NaN, infinities and values beyond the 64-bit range.
[[nodiscard]] std::optional<qint64> getInt(const Value &value);
[[nodiscard]] std::optional<qint64> getInt(const QString &text);

// An integer stays an integer; a real stays a real; a numeric text always gives a real ("5" -> 5.0).
// Null when there is no number.
[[nodiscard]] Value getNumber(const Value &value);

// true, 1, 1.0, "true" and "1" are true; everything else (also "TRUE", "yes") is false.
[[nodiscard]] bool isTrue(const Value &value);
// Like isTrue, but absent for null, and a real is always false (its text is "1.0", not "1").
[[nodiscard]] std::optional<bool> getBool(const Value &value);
// "true" in any letter case, or "1".
[[nodiscard]] bool boolFromString(const QString &text);
// 1 for what isTrue accepts, else 0.
[[nodiscard]] int intFromBool(const Value &value);

// The value of the first key the object holds among: key, KEY, key (lower case), camelCase,
// PascalCase, dash-to-camel and dash-to-camel with a lower-case first letter. Null when none.
[[nodiscard]] Value getCaseInsensitiveKeyValue(const Value &map, const QString &key);

// Texts to enumeration values (short or full form, exact case).
[[nodiscard]] HrefLinkAction getActionType(const QString &text);                        // default get
[[nodiscard]] SelectCriteriaType getSelectCriteriaTypeFormString(const QString &text);  // default Equal
[[nodiscard]] ChartType getChartTypeFromString(const QString &text);                    // default HorizontalBar
[[nodiscard]] QString getChartTypeAsString(std::optional<ChartType> type);              // absent: "HorizontalBar"
[[nodiscard]] QString getInputTypeAsString(InputType type);
// The choices of the result-display setting, in order: TABLE -> Table, LIST -> List, TILE -> Tile.
[[nodiscard]] Value getResultDisplayTypesInString();
// "TABLE" and "TILE" in any letter case give those types; anything else LIST.
[[nodiscard]] SearchResultDisplayType getSearchResultDisplayType(const QString &text);

// The field group a generated field falls in, by words its lower-case name contains; "DEFAULT"
// when none.
[[nodiscard]] QString getFormFieldGroup(const QString &fieldName);

// SAP replies carry a "__metadata" member that is never shown. documentEntityType is the kind of the
// open document's entity definition, absent when the document or its definition is absent.
[[nodiscard]] bool hideField(const QString &fieldName, std::optional<EntityType> documentEntityType);

// Whether entities of this kind fetch rows (from a back end or the local database).
[[nodiscard]] bool entityHasRestData(std::optional<EntityType> type);

// What the key of an open form is made of: present only when the document has an entity definition.
struct ScreenKeyDefinition {
    std::optional<QString> entityTypeText; // as the entity definition writes its kind; absent prints "null"
    std::optional<QString> entityPath;     // absent prints "null"
};
// instanceCode "_" entityTypeText "_" entityPath; the instance part is empty without an instance
// code and the definition part is left out without a definition.
[[nodiscard]] QString getScreenMapKey(const std::optional<QString> &instanceCode,
                                      const std::optional<ScreenKeyDefinition> &definition);

} // namespace CommonUtils
