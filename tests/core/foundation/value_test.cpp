#include "core/foundation/value.h"
#include "support/printers.h"

#include <gtest/gtest.h>

TEST(ValueTest, KeepsInsertionOrderAndNumberKinds)
{
    const auto parsed = value::parse(QStringLiteral(R"({"z":1,"a":5.0,"m":"x"})"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(value::dump(*parsed), QStringLiteral(R"({"z":1,"a":5.0,"m":"x"})"));
    EXPECT_TRUE((*parsed)["z"].is_number_integer());
    EXPECT_TRUE((*parsed)["a"].is_number_float());
}

TEST(ValueTest, TextOfEachKind)
{
    struct Case {
        Value input;
        QString expected;
    };
    const std::vector<Case> cases = {
        {Value(nullptr), QString()},
        {Value("Grüße"), QStringLiteral("Grüße")},
        {Value(true), QStringLiteral("true")},
        {Value(42), QStringLiteral("42")},
        {Value(-7), QStringLiteral("-7")},
        {Value(2.5), QStringLiteral("2.5")},
        {Value(5.0), QStringLiteral("5.0")},
        {Value(0.1), QStringLiteral("0.1")},
        {Value::array({1, "a"}), QStringLiteral(R"([1,"a"])")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(value::toQString(c.input), c.expected) << c.input.dump();
    EXPECT_FALSE(value::toOptionalQString(Value(nullptr)).has_value());
}

TEST(ValueTest, ParseRejectsNonJsonAndRoundTripsUnicode)
{
    EXPECT_FALSE(value::parse(QStringLiteral("{not json")));
    const Value v = value::fromQString(QStringLiteral("Ünïcødé ✓"));
    EXPECT_EQ(value::toQString(v), QStringLiteral("Ünïcødé ✓"));
    EXPECT_EQ(value::find(Value::array(), "x"), nullptr);
}

TEST(ValueTest, ParseRefusesNestingDeeperThan256Levels)
{
    const auto nested = [](int levels, char open, char close) {
        return QByteArray(levels, open) + QByteArray(levels, close);
    };
    EXPECT_TRUE(value::parse(nested(256, '[', ']')).has_value());
    EXPECT_FALSE(value::parse(nested(257, '[', ']')).has_value());
    // Deep enough to overflow the stack when the parsed value is copied.
    EXPECT_FALSE(value::parse(nested(200000, '[', ']')).has_value());
    EXPECT_FALSE(value::parse(QByteArray("{\"a\":") + nested(300, '[', ']') + "}").has_value());
    // Brackets inside strings are text, not nesting; an escaped quote does not end the string.
    const QByteArray inString = "{\"a\":\"" + QByteArray(1000, '[') + "\\\"" + QByteArray(1000, '{') + "\"}";
    ASSERT_TRUE(value::parse(inString).has_value());
    EXPECT_EQ(value::parse(inString)->at("a").get<std::string>().size(), 2001u);
}

TEST(ValueTest, MemberCursorFindsWhatFindFinds)
{
    const Value row = Value::parse(R"({"a":1,"b":"two","c":null,"d":[4],"Camel":5})");
    value::MemberCursor cursor(row);
    // In the row's order, backwards, repeated, and keys the row lacks.
    for (const std::string_view key : {"a", "b", "c", "d", "Camel", "d", "a", "x", "c", "", "camel", "b"}) {
        const Value *found = cursor.find(key);
        EXPECT_EQ(found, value::find(row, key)) << key;
    }
    EXPECT_TRUE(cursor.anyKeyHasCapital());
    const Value snake = Value::parse(R"({"menu_path":1,"label":"x"})");
    EXPECT_FALSE(value::MemberCursor(snake).anyKeyHasCapital());
    const Value list = Value::array({1, 2});
    value::MemberCursor notAnObject(list);
    EXPECT_EQ(notAnObject.find("a"), nullptr);
    EXPECT_FALSE(notAnObject.anyKeyHasCapital());
    const Value emptyRow = Value::object();
    value::MemberCursor empty(emptyRow);
    EXPECT_EQ(empty.find("a"), nullptr);
}
