/*
 * Turns the answer of a test request into what the screen can show: a tree of elements, one line
 * of text, a status object, and validation rows with a verdict. The tree comes from loopData and
 * parent calling each other, one level deeper per object. A verdict is made in evaluatedRow, which
 * translates the condition through checkOf, finds the cell through member and leaves the
 * comparison to evaluate. Only the tree building touches shared state, the session's counter for
 * sequence numbers, so building the same tree twice gives different numbers.
 */
#include "core/biztest/biz_test_answer.h"

#include "core/session/session_state.h"

#include <QLocale>

#include <cmath>

namespace BizTestAnswer {

namespace {

// Makes a node without children. A list keeps its whole value in the one node, so in [[1, 2], 3]
// the inner list becomes a single element and its entries get none.
ListDataElement element(int level, QString name, Value value)
{
    ListDataElement e;
    e.level = level;
    e.sequence = SessionState::getNextUniqueId();
    e.name = std::move(name);
    // Has to stay before the move below, which leaves value without its content.
    e.valueType = value.is_array() ? ListDataElementValueType::Phantom : ListDataElementValueType::Leaf;
    e.value = std::move(value);
    return e;
}

// Declared ahead because parent and loopData call each other.
void loopData(const Value &value, std::vector<ListDataElement> &list, int level);

// The sequence number is taken before the children are built, so a parent is numbered ahead of its
// descendants. The object itself is not stored on the node, only its members as children.
ListDataElement parent(int level, QString name, const Value &members)
{
    ListDataElement e;
    e.level = level;
    e.sequence = SessionState::getNextUniqueId();
    e.name = std::move(name);
    e.valueType = ListDataElementValueType::Parent;
    loopData(members, e.children, level + 1);
    return e;
}

// Appends one node per entry: list entries are named by position counted from 1, object entries by
// key. Any other value, null included, adds nothing. For [{"a": 5}] the result is a parent "1" on
// level 0 holding a leaf "a" on level 1.
void loopData(const Value &value, std::vector<ListDataElement> &list, int level)
{
    if (value.is_array()) {
        int counter = 1;
        for (const Value &entry : value) {
            const QString name = QString::number(counter++);
            list.push_back(entry.is_object() ? parent(level, name, entry) : element(level, name, entry));
        }
    } else if (value.is_object()) {
        for (const auto &[key, entry] : value.items()) {
            const QString name = QString::fromStdString(key);
            list.push_back(entry.is_object() ? parent(level, name, entry) : element(level, name, entry));
        }
    }
}

// Keeps a real recognisable as one: 3.0 gives "3.0" and not "3", while 2.5 gives "2.5".
QString realText(double number)
{
    // Handled first, since these values would otherwise reach the last line, where QString::number
    // writes "nan" and "inf".
    if (!std::isfinite(number))
        return std::isnan(number) ? QStringLiteral("NaN") : (number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    if (number == std::trunc(number) && std::fabs(number) < 1e21)
        return QString::number(number, 'f', 0) + QStringLiteral(".0");
    // Fractions and whole numbers from 1e21 on get the shortest text that reads back as the same
    // double; 1e21 gives "1e+21".
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// The element under a dotted name: "a.b" walks into object "a".
const Value *member(const Value &row, const QString &name)
{
    // A key that itself contains the dots wins over the walk, so a column literally named "a.b" is
    // found before "b" inside "a".
    if (const Value *whole = value::find(row, name.toStdString()))
        return whole;
    // For "a.b" on {"a": {"b": 7}} current moves from the row to {"b": 7} and then to 7. The
    // result points into row and is valid only as long as row is.
    const Value *current = &row;
    for (const QString &part : name.split(QLatin1Char('.'))) {
        current = value::find(*current, part.toStdString());
        if (!current)
            return nullptr;
    }
    return current;
}

// A text counts as a number only when all of it, outer spaces aside, reads as one: " 12.5 " gives
// 12.5, "12 kg" and "" give nothing. Booleans, null, lists and objects give nothing either.
std::optional<double> numberOf(const Value &v)
{
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

QString textOfCell(const Value *v)
{
    return v ? value::toQString(*v) : QString();
}

enum class Check { equal, notEqual, greater, greaterOrEqual, less, lessOrEqual, contains, startsWith, endsWith, exists, notExists };

// Letter case and outer spaces do not matter, so " Not Equals " is found, but the spacing between
// the words does. An unknown condition gives nothing, which leaves the row not evaluated.
std::optional<Check> checkOf(const QString &condition)
{
    static const QHash<QString, Check> checks{
        {QStringLiteral("="), Check::equal},           {QStringLiteral("=="), Check::equal},
        {QStringLiteral("equals"), Check::equal},      {QStringLiteral("!="), Check::notEqual},
        {QStringLiteral("<>"), Check::notEqual},       {QStringLiteral("not equals"), Check::notEqual},
        {QStringLiteral(">"), Check::greater},         {QStringLiteral(">="), Check::greaterOrEqual},
        {QStringLiteral("<"), Check::less},            {QStringLiteral("<="), Check::lessOrEqual},
        {QStringLiteral("contains"), Check::contains}, {QStringLiteral("starts with"), Check::startsWith},
        {QStringLiteral("startswith"), Check::startsWith}, {QStringLiteral("ends with"), Check::endsWith},
        {QStringLiteral("endswith"), Check::endsWith}, {QStringLiteral("exists"), Check::exists},
        {QStringLiteral("not exists"), Check::notExists},
    };
    const auto it = checks.constFind(condition.trimmed().toLower());
    return it == checks.constEnd() ? std::nullopt : std::optional<Check>(*it);
}

// Pass or fail, or absent when the row cannot be evaluated.
std::optional<bool> evaluate(Check check, const Value *actual, const std::optional<QString> &expected)
{
    // The two existence checks come before the test for missing sides, because a missing element
    // is a proper result for them and they need no expected value. A null element counts as not
    // existing.
    if (check == Check::exists)
        return actual && !actual->is_null();
    if (check == Check::notExists)
        return !actual || actual->is_null();
    if (!actual || !expected)
        return std::nullopt;
    const QString text = textOfCell(actual);
    const std::optional<double> left = numberOf(*actual);
    // The expected text is wrapped as a Value so that numberOf reads both sides by the same rules.
    const std::optional<double> right = numberOf(value::fromQString(*expected));
    const bool numeric = left && right;
    // One three-way result serves the six comparisons. "10" against "9" gives 1 because both read
    // as numbers; as texts "10" would sort first and give -1. If either side is no number, the
    // texts are compared, letter case included.
    const int order = numeric ? (*left < *right ? -1 : (*left > *right ? 1 : 0)) : QString::compare(text, *expected);
    switch (check) {
    case Check::equal:
        return order == 0;
    case Check::notEqual:
        return order != 0;
    case Check::greater:
        return order > 0;
    case Check::greaterOrEqual:
        return order >= 0;
    case Check::less:
        return order < 0;
    case Check::lessOrEqual:
        return order <= 0;
    // The three text checks ignore order and use the texts even when both sides are numbers.
    // Letter case counts, and an empty expected text matches any cell.
    case Check::contains:
        return text.contains(*expected);
    case Check::startsWith:
        return text.startsWith(*expected);
    case Check::endsWith:
        return text.endsWith(*expected);
    // Already answered at the top; named here so that the switch covers every Check.
    case Check::exists:
    case Check::notExists:
        break;
    }
    return std::nullopt;
}

} // namespace

// The top value gets no node of its own: its entries are the nodes of level 0.
std::vector<ListDataElement> getDataElementList(const Value &value)
{
    std::vector<ListDataElement> list;
    loopData(value, list, 0);
    return list;
}

// Nested values go through the same function, so {"a": [1, 2.0]} gives "{a: [1, 2.0]}".
QString plainText(const Value &v)
{
    switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
        return QStringLiteral("null");
    case Value::value_t::string:
        return QString::fromStdString(v.get<std::string>());
    case Value::value_t::boolean:
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::value_t::number_integer:
        return QString::number(v.get<qint64>());
    // Read apart from the signed case, because values above the qint64 range would not survive the
    // signed type.
    case Value::value_t::number_unsigned:
        return QString::number(v.get<quint64>());
    case Value::value_t::number_float:
        return realText(v.get<double>());
    case Value::value_t::array: {
        QStringList parts;
        for (const Value &entry : v)
            parts << plainText(entry);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Value::value_t::object: {
        QStringList parts;
        for (const auto &[key, entry] : v.items())
            parts << QString::fromStdString(key) + QStringLiteral(": ") + plainText(entry);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Value::value_t::binary:
        break;
    }
    return QString();
}

Value responseInformation(const RestResponse &response, const QString &request)
{
    Value headers = Value::object();
    for (auto it = response.headers.cbegin(); it != response.headers.cend(); ++it)
        headers[it.key().toStdString()] = it.value().toStdString();
    const auto length = response.headers.constFind(QStringLiteral("content-length"));
    Value info = Value::object();
    // Status and length are stored as texts. An answer without the content-length header shows the
    // text "null" as its length.
    info["status"] = QString::number(response.statusCode).toStdString();
    info["headers"] = std::move(headers);
    info["contentLength"] = length == response.headers.cend() ? std::string("null") : length->toStdString();
    // The connectors keep no reason phrase.
    info["reasonPhrase"] = "null";
    info["request"] = request.toStdString();
    return info;
}

Value evaluatedRow(const Value &storedRow, const std::optional<Value> &items)
{
    // Only these four keys are taken over, so a "value" or "status" already in the stored row
    // cannot pass for the result of this evaluation.
    static const char *const kShown[] = {"element_name", "condition", "description", "expected_value"};
    Value row = Value::object();
    if (storedRow.is_object())
        for (const auto &[key, entry] : storedRow.items())
            for (const char *shown : kShown)
                if (key == shown)
                    row[key] = entry;
    // row is an object even when storedRow is not, which value() requires; a missing key then
    // reads as null instead of throwing.
    const QString name = value::toQString(row.value("element_name", Value()));
    const std::optional<Check> check = checkOf(value::toQString(row.value("condition", Value())));
    const Value *expectedValue = value::find(row, "expected_value");
    // A missing or null expected value stays absent rather than becoming an empty text, so
    // evaluate gives no verdict instead of comparing with "".
    const std::optional<QString> expected =
        expectedValue && !expectedValue->is_null() ? std::optional<QString>(value::toQString(*expectedValue)) : std::nullopt;
    // Without a non-empty list of items there is nothing to judge, and the row ends as not
    // evaluated even for "not exists".
    const Value *first = items && items->is_array() && !items->empty() ? &items->front() : nullptr;
    const Value *actual = first && !name.isEmpty() ? member(*first, name) : nullptr;
    const std::optional<bool> outcome = first && check ? evaluate(*check, actual, expected) : std::nullopt;
    row["value"] = textOfCell(actual).toStdString();
    // For the item {"total": 10} and the row total > 9, order is 1 and the row passes; with > 10
    // order is 0 and it fails. An absent outcome gives the neutral status.
    row["status"] = (outcome ? (*outcome ? kPassStatus : kFailStatus) : kNotEvaluatedStatus).toStdString();
    return row;
}

} // namespace BizTestAnswer
