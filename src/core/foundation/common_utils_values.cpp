/*
 * Turns loosely typed JSON values and texts into numbers, booleans and enum values, and answers
 * small questions about fields, entity kinds and map keys. Number texts follow one grammar, held
 * in parseNumber; truncated narrows its double to a qint64, and plainInteger answers short digit
 * texts before either is needed. The number readers report failure as an empty optional or a JSON
 * null, while the enum readers fall back to a fixed value. Calls need no order: the only things
 * kept between them are a compiled pattern and a constant word table.
 */
#include "core/foundation/common_utils_values.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace CommonUtils {

namespace {

// The whole trimmed text must match, so "12 kg" gives nothing, while "5.", ".5", "1e3", "NaN" and
// "-Infinity" are numbers.
std::optional<double> parseNumber(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)(NaN|Infinity|(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The sign is captured apart from the digits because std::from_chars accepts no leading "+";
    // it is applied once at the end, which also covers "-Infinity".
    const bool negative = match.capturedView(1) == QLatin1String("-");
    const QString body = match.captured(2);
    double number = 0;
    if (body == QLatin1String("NaN")) {
        number = std::numeric_limits<double>::quiet_NaN();
    } else if (body == QLatin1String("Infinity")) {
        number = std::numeric_limits<double>::infinity();
    } else {
        const QByteArray latin = body.toLatin1();
        const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), number);
        if (result.ec == std::errc::result_out_of_range) {
            // from_chars leaves the number unset on overflow and underflow; tell them apart by the exponent.
            const qsizetype e = body.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
            // The pattern demands a digit or sign after the "e", so reading at e + 1 stays inside
            // the text. "1e-400" becomes 0 and "1e400" infinity.
            const bool tiny = e >= 0 && body.at(e + 1) == QLatin1Char('-');
            number = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        }
    }
    return negative ? -number : number;
}

// Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2. NaN and the infinities have no whole part
// and give nothing.
std::optional<qint64> truncated(double number)
{
    if (!std::isfinite(number))
        return std::nullopt;
    const double whole = std::trunc(number);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // The two bounds differ on purpose: -2^63 is itself a valid qint64, 2^63 is not. The test must
    // come before the cast, since casting a double outside the range is undefined behaviour.
    if (whole >= limit || whole < -limit)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

bool isTrueText(const QString &text) { return text == QLatin1String("true") || text == QLatin1String("1"); }

// A text of at most 15 decimal digits after an optional sign, nothing else: the number it holds,
// read without the general pattern. Such a number is exact as a double too, so the answer is the
// one the pattern and its double would give.
std::optional<qint64> plainInteger(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    // The length is checked after the sign is gone, so a minus and 15 digits still qualify. The
    // cap also keeps the sum below from overflowing. An empty result means only "not this simple
    // form": " 7", "1.5" and longer numbers are left to the pattern.
    if (text.empty() || text.size() > 15)
        return std::nullopt;
    qint64 number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return negative ? -number : number;
}

} // namespace

bool isNumeric(const QString &text) { return parseNumber(text).has_value(); }

// Says whether the value reads as a number, not whether it fits an integer: the text "NaN" is
// numeric here, yet getInt gives nothing for it. Booleans are not numbers.
bool isNumeric(const Value &value)
{
    if (value.is_number())
        return true;
    if (value.is_null() || value.is_boolean())
        return false;
    if (value.is_string()) {
        // Stored numbers are mostly plain digits and absent ones empty texts: neither needs the
        // pattern, which rows of many columns would otherwise run for every cell.
        const std::string &text = value.get_ref<const std::string &>();
        if (text.empty())
            return false;
        if (plainInteger(text))
            return true;
    }
    return isNumeric(value::toQString(value));
}

// The text passes through a double, so "12.9" gives 12 and "1e3" gives 1000; "NaN" and "1e30" give
// nothing.
std::optional<qint64> getInt(const QString &text)
{
    const auto number = parseNumber(text);
    return number ? truncated(*number) : std::nullopt;
}

std::optional<qint64> getInt(const Value &value)
{
    switch (value.type()) {
    case Value::value_t::number_integer:
        return value.get<qint64>();
    case Value::value_t::number_unsigned: {
        const auto number = value.get<quint64>();
        // An unsigned value above 2^63 - 1 would turn negative in the conversion, so it is refused
        // instead.
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    case Value::value_t::number_float:
        return truncated(value.get<double>());
    case Value::value_t::null:
    case Value::value_t::discarded:
    case Value::value_t::boolean:
        return std::nullopt;
    case Value::value_t::string:
        // Stored numbers are mostly plain digits and absent ones empty texts: those skip the pattern.
        if (value.get_ref<const std::string &>().empty())
            return std::nullopt;
        if (const auto number = plainInteger(value.get_ref<const std::string &>()))
            return number;
        // Texts such as "1.5" or " 7 " leave the switch here and get the full pattern after it.
        break;
    case Value::value_t::object:
    case Value::value_t::array:
    case Value::value_t::binary:
        break;
    }
    return getInt(value::toQString(value));
}

// A number comes back with its own type, so integers stay integers, whereas a text becomes a
// double: "12" gives 12.0. Whatever cannot be read gives JSON null, not zero.
Value getNumber(const Value &value)
{
    if (value.is_number())
        return value;
    if (value.is_null() || value.is_boolean())
        return nullptr;
    const auto number = parseNumber(value::toQString(value));
    return number ? Value(*number) : Value(nullptr);
}

// Only true, the number 1 and the exact texts "true" and "1" count; 2, "TRUE" and " true" do not.
bool isTrue(const Value &value)
{
    switch (value.type()) {
    case Value::value_t::boolean:
        return value.get<bool>();
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
        return value.get<qint64>() == 1;
    case Value::value_t::number_float:
        return value.get<double>() == 1.0;
    case Value::value_t::string: {
        // The UTF-8 bytes compare as the decoded text would: no other bytes decode to "true" or "1".
        const std::string &text = value.get_ref<const std::string &>();
        return text == "true" || text == "1";
    }
    case Value::value_t::null:
    case Value::value_t::discarded:
    case Value::value_t::object:
    case Value::value_t::array:
    case Value::value_t::binary:
        return false;
    }
    return false;
}

// Unlike isTrue, this keeps null apart from false by returning an empty optional. A float is false
// here even at 1.0, which isTrue accepts.
std::optional<bool> getBool(const Value &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_float())
        return false;
    return isTrueText(value::toQString(value));
}

// Accepts "true" in any letter case, where isTrue and getBool want lower case. Blanks are not
// trimmed.
bool boolFromString(const QString &text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

int intFromBool(const Value &value) { return isTrue(value) ? 1 : 0; }

// Varies the spelling of the key asked for; the map's own keys are not folded. The first spelling
// found wins, so the order decides when a map holds several. A missing key and a map that is not
// an object both give JSON null.
Value getCaseInsensitiveKeyValue(const Value &map, const QString &key)
{
    if (!map.is_object())
        return nullptr;
    // The spellings are tried in order, each made only when the ones before it are missing: most
    // look-ups find the key as given, and making all seven first cost more than the search.
    const auto at = [&map](const QString &candidate) { return value::find(map, toStd(candidate)); };
    if (const Value *found = at(key))
        return *found;
    if (const Value *found = at(key.toUpper()))
        return *found;
    if (const Value *found = at(key.toLower()))
        return *found;
    if (const auto camel = StringExtension::snakeToCamelCase(key)) {
        if (const Value *found = at(*camel))
            return *found;
    }
    if (const Value *found = at(StringExtension::snakeToPascalCase(key)))
        return *found;
    const QString dashed = foundation::dashToCamel(key);
    if (const Value *found = at(dashed))
        return *found;
    // Lowers only the first letter, so "Item-Number" reaches "itemNumber" here after "ItemNumber"
    // failed. A key without dashes gets this step too: "ItemNumber" also finds "itemNumber".
    if (const Value *found = at(dashed.left(1).toLower() + dashed.mid(1)))
        return *found;
    return nullptr;
}

// Each action is known in all-lower and all-upper spelling only; a mixed "Post", an empty text or
// an unknown one becomes get.
HrefLinkAction getActionType(const QString &text)
{
    if (text == QLatin1String("post") || text == QLatin1String("POST"))
        return HrefLinkAction::post;
    if (text == QLatin1String("delete") || text == QLatin1String("DELETE"))
        return HrefLinkAction::delete_;
    if (text == QLatin1String("patch") || text == QLatin1String("PATCH"))
        return HrefLinkAction::patch;
    if (text == QLatin1String("LOCAL_UPDATE") || text == QLatin1String("local_update"))
        return HrefLinkAction::localUpdate;
    if (text == QLatin1String("LOCAL_GET") || text == QLatin1String("local_get"))
        return HrefLinkAction::localGet;
    return HrefLinkAction::get;
}

SelectCriteriaType getSelectCriteriaTypeFormString(const QString &text)
{
    return parseEnum<SelectCriteriaType>(text).value_or(SelectCriteriaType::Equal);
}

ChartType getChartTypeFromString(const QString &text)
{
    return parseEnum<ChartType>(text).value_or(ChartType::HorizontalBar);
}

// A missing type gives the same HorizontalBar that getChartTypeFromString uses for unreadable
// text, so the two directions agree.
QString getChartTypeAsString(std::optional<ChartType> type) { return toValue(type.value_or(ChartType::HorizontalBar)); }

QString getInputTypeAsString(InputType type) { return toValue(type); }

Value getResultDisplayTypesInString()
{
    Value map = Value::object();
    map["TABLE"] = "Table";
    map["LIST"] = "List";
    map["TILE"] = "Tile";
    return map;
}

// Letter case is ignored, and whatever is neither TABLE nor TILE, the empty text included, shows
// as a list.
SearchResultDisplayType getSearchResultDisplayType(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper == QLatin1String("TABLE"))
        return SearchResultDisplayType::TABLE;
    if (upper == QLatin1String("TILE"))
        return SearchResultDisplayType::TILE;
    return SearchResultDisplayType::LIST;
}

// Example: "itemNumber" is DEFAULT before "number" can make it DATA, and "paymentDate" is DATE
// because that group stands before FINANCE with its "pay". Short words match inside longer ones,
// as "lt" does in "resultCode" (PLANNING), so a new word or a moved group can regroup existing
// fields.
QString getFormFieldGroup(const QString &fieldName)
{
    struct Group {
        const char *name;
        std::initializer_list<const char *> words;
    };
    // Order matters: matching is by containment and the first group wins, so "orgId" is REFERENCE
    // (its "id") although "org" would make it ENTITY.
    static const Group groups[] = {
        {"DEFAULT", {"itemNumber", "itemDescription", "uomCode"}},
        {"DATA", {"quantity", "number", "stock", "length", "height", "weight", "volume"}},
        {"CONTROL", {"type", "status", "serial", "lot"}},
        {"PLANNING",
         {"forecast", "buyer", "plan", "make", "buy", "min", "max", "lt", "lead", "receipt", "demand", "supply"}},
        {"REFERENCE",
         {"creationDate", "lastUpdateDate", "createdBy", "lastUpdateBy", "lastUpdatedBy", "reference", "reason",
          "link", "href", "id"}},
        {"DATE", {"date", "time"}},
        {"FINANCE",
         {"finance", "pay", "invoice", "price", "date", "rate", "amount", "price", "cost", "bank", "currency",
          "ledger", "period", "tax", "acid", "discount", "segment", "account", "company"}},
        {"ENTITY",
         {"org", "business", "location", "subinv", "locator", "SubInventory", "employee", "address", "phone",
          "email", "postal", "ship", "bill", "customer", "org", "supplier", "buyer"}},
    };
    // Both sides are lowered before comparing, which lets the table keep camel-case words such as
    // "creationDate".
    const QString lower = fieldName.toLower();
    for (const Group &group : groups) {
        for (const char *word : group.words) {
            if (lower.contains(QString::fromLatin1(word).toLower()))
                return QString::fromLatin1(group.name);
        }
    }
    return QStringLiteral("DEFAULT");
}

// The test asks for the family, so it covers all SAP kinds at once; elsewhere a field of this name
// stays visible.
bool hideField(const QString &fieldName, std::optional<EntityType> documentEntityType)
{
    return fieldName == QLatin1String("__metadata") && backend::profile(documentEntityType).family == backend::Family::sap;
}

bool entityHasRestData(std::optional<EntityType> type) { return type && backend::profile(*type).hasRestData; }

// An instance "DEV" with type text "Orders" and no path gives "DEV_Orders_null": the word "null"
// holds the place of a missing part. Without a definition the key is "DEV_", and without both it
// is empty.
QString getScreenMapKey(const std::optional<QString> &instanceCode, const std::optional<ScreenKeyDefinition> &definition)
{
    QString key = instanceCode ? *instanceCode + QLatin1Char('_') : QString();
    if (definition) {
        const QString null = QStringLiteral("null");
        key += definition->entityTypeText.value_or(null) + QLatin1Char('_') + definition->entityPath.value_or(null);
    }
    return key;
}

} // namespace CommonUtils
