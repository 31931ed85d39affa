#include "core/foundation/common_utils_values.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace CommonUtils;

namespace {

struct CoercionCase {
    Value input;
    bool numeric;
    std::optional<qint64> asInt;
    bool isTrue;
    std::optional<bool> asBool;
};

} // namespace

// One row per kind of loose value, read by every coercion at once, so a row shows how the rules
// agree or differ for the same input.
TEST(ValueCoercion, NumbersAndBooleansFromLooseValues)
{
    using std::nullopt;
    const std::vector<CoercionCase> cases = {
        {Value(nullptr), false, nullopt, false, nullopt},
        {Value(42), true, 42, false, false},
        {Value(1), true, 1, true, true},
        {Value(0), true, 0, false, false},
        {Value(42.9), true, 42, false, false},
        {Value(-42.9), true, -42, false, false},
        {Value(1.0), true, 1, true, false},
        {Value(true), false, nullopt, true, true},
        {Value(false), false, nullopt, false, false},
        {Value("42"), true, 42, false, false},
        {Value("42.9"), true, 42, false, false},
        {Value("-0.5"), true, 0, false, false},
        {Value("1e3"), true, 1000, false, false},
        {Value(".5"), true, 0, false, false},
        {Value("5."), true, 5, false, false},
        {Value("+7"), true, 7, false, false},
        {Value("-42"), true, -42, false, false},
        {Value("007"), true, 7, false, false},
        {Value("-0"), true, 0, false, false},
        {Value("+"), false, nullopt, false, false},
        {Value("-"), false, nullopt, false, false},
        {Value("123456789012345"), true, 123456789012345, false, false},
        // Past 15 digits a text is read as a double first, as every other number text is.
        {Value("1234567890123456789"), true, 1234567890123456768, false, false},
        {Value("9007199254740993"), true, 9007199254740992, false, false},
        {Value(" 12 "), true, 12, false, false},
        {Value("NaN"), true, nullopt, false, false},
        {Value("-Infinity"), true, nullopt, false, false},
        {Value("1e400"), true, nullopt, false, false},
        {Value("9223372036854775807999"), true, nullopt, false, false},
        {Value(""), false, nullopt, false, false},
        {Value("abc"), false, nullopt, false, false},
        {Value("12a"), false, nullopt, false, false},
        {Value("0x10"), false, nullopt, false, false},
        {Value("1,5"), false, nullopt, false, false},
        {Value("nan"), false, nullopt, false, false},
        {Value("1"), true, 1, true, true},
        {Value("true"), false, nullopt, true, true},
        {Value("TRUE"), false, nullopt, false, false},
        {Value("True"), false, nullopt, false, false},
        {Value("yes"), false, nullopt, false, false},
        {Value("Y"), false, nullopt, false, false},
        {Value::array({1}), false, nullopt, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.dump());
        EXPECT_EQ(isNumeric(c.input), c.numeric);
        EXPECT_EQ(getInt(c.input), c.asInt);
        EXPECT_EQ(isTrue(c.input), c.isTrue);
        EXPECT_EQ(getBool(c.input), c.asBool);
        EXPECT_EQ(intFromBool(c.input), c.isTrue ? 1 : 0);
        if (c.input.is_string()) {
            const QString text = QString::fromStdString(c.input.get<std::string>());
            EXPECT_EQ(isNumeric(text), c.numeric);
            EXPECT_EQ(getInt(text), c.asInt);
        }
    }
}

TEST(ValueCoercion, GetNumberKeepsIntegerAndRealApart)
{
    const Value fromText = getNumber(Value("5"));
    ASSERT_TRUE(fromText.is_number_float());
    EXPECT_EQ(fromText.get<double>(), 5.0);
    const Value fromInt = getNumber(Value(5));
    ASSERT_TRUE(fromInt.is_number_integer());
    EXPECT_EQ(fromInt.get<qint64>(), 5);
    EXPECT_TRUE(getNumber(Value(2.5)).is_number_float());
    EXPECT_TRUE(getNumber(Value(nullptr)).is_null());
    EXPECT_TRUE(getNumber(Value(true)).is_null());
    EXPECT_TRUE(getNumber(Value("abc")).is_null());
}

TEST(ValueCoercion, BoolFromStringIgnoresLetterCaseOfTrueOnly)
{
    for (const char *text : {"true", "TRUE", "tRuE", "1"})
        EXPECT_TRUE(boolFromString(QString::fromLatin1(text))) << text;
    for (const char *text : {"yes", "", "0", "1.0", " true"})
        EXPECT_FALSE(boolFromString(QString::fromLatin1(text))) << text;
}

TEST(ValueCoercion, CaseInsensitiveKeyLookupOrder)
{
    struct Case {
        const char *map;
        QString key;
        Value expected;
    };
    const std::vector<Case> cases = {
        {R"({"item_number":1,"ITEM_NUMBER":2})", QStringLiteral("item_number"), 1},
        {R"({"ITEM":2,"item":3})", QStringLiteral("Item"), 2},
        {R"({"ITEM":2})", QStringLiteral("item"), 2},
        {R"({"item":3})", QStringLiteral("ITEM"), 3},
        {R"({"itemNumber":4,"ItemNumber":5})", QStringLiteral("item_number"), 4},
        {R"({"ItemNumber":5})", QStringLiteral("item_number"), 5},
        {R"({"itemNumber":6})", QStringLiteral("item-number"), 6},
        {R"({"itemNumber":7})", QStringLiteral("Item-number"), 7},
        {R"({"label":null})", QStringLiteral("label"), nullptr},
        {R"({"a":1})", QString(), nullptr},
        {R"({"a":1})", QStringLiteral("b"), nullptr},
        {R"([1,2])", QStringLiteral("a"), nullptr},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getCaseInsensitiveKeyValue(Value::parse(c.map), c.key), c.expected) << c.map << " " << c.key.toStdString();
}

TEST(EnumTextReaders, DefaultsForUnknownTexts)
{
    EXPECT_EQ(getSelectCriteriaTypeFormString(QStringLiteral("GreaterThan")), SelectCriteriaType::GreaterThan);
    EXPECT_EQ(getSelectCriteriaTypeFormString(QStringLiteral("SelectCriteriaType.GreaterThan")),
              SelectCriteriaType::GreaterThan);
    for (const char *text : {"equal", "contains", "", "Equal"})
        EXPECT_EQ(getSelectCriteriaTypeFormString(QString::fromLatin1(text)), SelectCriteriaType::Equal) << text;

    EXPECT_EQ(getChartTypeFromString(QStringLiteral("ChartType.Doughnut")), ChartType::Doughnut);
    EXPECT_EQ(getChartTypeFromString(QStringLiteral("Pie")), ChartType::Pie);
    for (const char *text : {"bar", "pie", ""})
        EXPECT_EQ(getChartTypeFromString(QString::fromLatin1(text)), ChartType::HorizontalBar) << text;
    EXPECT_EQ(getChartTypeAsString(ChartType::TimeSeries), QStringLiteral("TimeSeries"));
    EXPECT_EQ(getChartTypeAsString(std::nullopt), QStringLiteral("HorizontalBar"));
    EXPECT_EQ(getInputTypeAsString(InputType::defferedSelect), QStringLiteral("defferedSelect"));

    struct ActionCase {
        const char *text;
        HrefLinkAction expected;
    };
    for (const auto &c : std::vector<ActionCase>{{"post", HrefLinkAction::post},
                                                 {"POST", HrefLinkAction::post},
                                                 {"Post", HrefLinkAction::get},
                                                 {"DELETE", HrefLinkAction::delete_},
                                                 {"patch", HrefLinkAction::patch},
                                                 {"local_update", HrefLinkAction::localUpdate},
                                                 {"LOCAL_GET", HrefLinkAction::localGet},
                                                 {"localGet", HrefLinkAction::get},
                                                 {"get", HrefLinkAction::get}})
        EXPECT_EQ(getActionType(QString::fromLatin1(c.text)), c.expected) << c.text;

    EXPECT_EQ(getSearchResultDisplayType(QStringLiteral("table")), SearchResultDisplayType::TABLE);
    EXPECT_EQ(getSearchResultDisplayType(QStringLiteral("Tile")), SearchResultDisplayType::TILE);
    EXPECT_EQ(getSearchResultDisplayType(QStringLiteral("grid")), SearchResultDisplayType::LIST);
    EXPECT_EQ(value::dump(getResultDisplayTypesInString()), QStringLiteral(R"({"TABLE":"Table","LIST":"List","TILE":"Tile"})"));
}

TEST(FieldGroups, FirstGroupWithAContainedWordWins)
{
    struct Case {
        const char *field;
        const char *group;
    };
    const std::vector<Case> cases = {
        {"itemNumber", "DEFAULT"},      {"flag", "DEFAULT"},          {"orderedQuantity", "DATA"},
        {"lotNumber", "DATA"},          {"statusCode", "CONTROL"},    {"buyerName", "PLANNING"},
        {"leadTime", "PLANNING"},   {"orgId", "REFERENCE"},       {"inventoryItemId", "REFERENCE"},
        {"needByDate", "DATE"},         {"creationDate", "REFERENCE"},   {"CREATION_DATE", "DATE"}, {"currencyCode", "FINANCE"},
        {"shipToAddress", "ENTITY"},    {"SUBINVENTORY", "ENTITY"},   {"", "DEFAULT"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getFormFieldGroup(QString::fromLatin1(c.field)), QString::fromLatin1(c.group)) << c.field;
}

TEST(EntityKindTests, HideFieldRestDataAndScreenKey)
{
    EXPECT_TRUE(hideField(QStringLiteral("__metadata"), EntityType::sapHanaCloudSimilar));
    EXPECT_FALSE(hideField(QStringLiteral("__metadata"), EntityType::oracleCloud));
    EXPECT_FALSE(hideField(QStringLiteral("to_Item"), EntityType::sapHana));
    EXPECT_FALSE(hideField(QStringLiteral("__metadata"), std::nullopt));

    QList<EntityType> withData;
    for (EntityType type : allValues<EntityType>()) {
        if (entityHasRestData(type))
            withData.append(type);
    }
    EXPECT_EQ(withData, (QList<EntityType>{EntityType::oracleCloud, EntityType::oracleEBS, EntityType::oracleCloudSimilar,
                                           EntityType::sapHana, EntityType::sapHanaCloud, EntityType::sapHanaCloudSimilar,
                                           EntityType::msDynamics, EntityType::msDynamicsBusiness, EntityType::serviceNow,
                                           EntityType::salesForce, EntityType::quickBooks, EntityType::local}));
    EXPECT_FALSE(entityHasRestData(std::nullopt));

    const ScreenKeyDefinition items{QStringLiteral("oracleCloud"), QStringLiteral("items")};
    EXPECT_EQ(getScreenMapKey(std::nullopt, std::nullopt), QString());
    EXPECT_EQ(getScreenMapKey(QStringLiteral("ORA1"), std::nullopt), QStringLiteral("ORA1_"));
    EXPECT_EQ(getScreenMapKey(QStringLiteral("ORA1"), items), QStringLiteral("ORA1_oracleCloud_items"));
    EXPECT_EQ(getScreenMapKey(std::nullopt, items), QStringLiteral("oracleCloud_items"));
    EXPECT_EQ(getScreenMapKey(QStringLiteral("M"), ScreenKeyDefinition{std::nullopt, QStringLiteral("x")}),
              QStringLiteral("M_null_x"));
}
