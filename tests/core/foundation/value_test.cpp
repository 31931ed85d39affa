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

// Only a string member is a text: a number, null or nested value under the key is not, and
// neither is a key of something that is no object.
TEST(ValueTest, TextAtAnswersOnlyAStringMember)
{
    const Value row{{"name", "Acme"}, {"count", 3}, {"none", nullptr}, {"nested", Value{{"name", "x"}}}, {"empty", ""}};
    const struct {
        Value holder;
        const char *key;
        std::optional<QString> expected;
    } cases[] = {
        {row, "name", QStringLiteral("Acme")},
        {row, "empty", QString()},
        {row, "count", std::nullopt},
        {row, "none", std::nullopt},
        {row, "nested", std::nullopt},
        {row, "missing", std::nullopt},
        {Value::array({"name"}), "name", std::nullopt},
        {Value("name"), "name", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(value::textAt(c.holder, c.key), c.expected) << c.holder.dump() << " " << c.key;
}

// Setting through a MemberSetter builds what setting by key builds: a key set again keeps its
// first place and takes the later value, members already there included.
TEST(ValueTest, MemberSetterBuildsWhatSettingByKeyBuilds)
{
    const std::vector<std::pair<std::string, Value>> sets = {
        {"b", 1}, {"a", "x"}, {"held", 2}, {"b", 3}, {"c", nullptr}, {"a", "y"}};
    for (const Value &start : {Value::object(), Value{{"held", 0}, {"first", true}}, Value()}) {
        Value byKey = start;
        for (const auto &[key, member] : sets)
            byKey[key] = member;
        Value set = start;
        value::MemberSetter members(set);
        for (const auto &[key, member] : sets)
            members.set(key, member);
        EXPECT_EQ(set.dump(), byKey.dump()) << start.dump();
    }
}

// The parser builds what the library's own parser builds, member order and repeated keys (the
// first place, the later value) included, in small objects and in large ones, whose keys it finds
// through a hash.
TEST(ValueTest, ParseBuildsWhatTheLibrarysParserBuilds)
{
    QByteArray large = "{";
    for (int i = 0; i < 2000; ++i)
        large += "\"k" + QByteArray::number(i % 1500) + "\":" + QByteArray::number(i) + ",";
    large += R"("nested":{"k1":{"a":[1,{"b":null}]},"k1":2},"k0":"last"})";
    const std::vector<QByteArray> texts = {
        R"({"z":1,"a":5.0,"m":"x","u":18446744073709551615,"n":-3,"f":-0.5e-3,"t":true,"o":false,"x":null})",
        R"({"a":1,"b":2,"a":3})",
        R"([1,[2,[3,{}]],{"s":"\u00fc\n\"q\""},[]])",
        R"("text")", "42", "null",
        large,
    };
    for (const QByteArray &text : texts) {
        const std::optional<Value> parsed = value::parse(text);
        ASSERT_TRUE(parsed) << text.left(80).constData();
        const Value expected = Value::parse(text.cbegin(), text.cend());
        EXPECT_EQ(*parsed, expected) << text.left(80).constData();
        EXPECT_EQ(parsed->dump(), expected.dump()) << text.left(80).constData();
    }
    EXPECT_EQ(value::parse(large)->size(), 1501u);
    for (const QByteArray &bad : {QByteArray("{\"a\":1,}"), QByteArray("[1 2]"), QByteArray("{} {}"), QByteArray(""),
                                  QByteArray("{\"a\":\"\xff\"}")})
        EXPECT_FALSE(value::parse(bad)) << bad.constData();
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

TEST(ValueTest, HasKeysInOrderOnlyForTheSameKeysInTheSameOrder)
{
    const std::vector<std::string> keys{"id", "name"};
    struct Case {
        const char *what;
        Value row;
        bool expected;
    };
    const Case cases[] = {
        {"same keys, same order", Value{{"id", 1}, {"name", "a"}}, true},
        {"same keys, other order", Value{{"name", "a"}, {"id", 1}}, false},
        {"one key fewer", Value{{"id", 1}}, false},
        {"one key more", Value{{"id", 1}, {"name", "a"}, {"code", "c"}}, false},
        {"other key in place", Value{{"id", 1}, {"label", "a"}}, false},
        {"not an object", Value::array({"id", "name"}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(value::hasKeysInOrder(c.row, keys), c.expected) << c.what;
    EXPECT_TRUE(value::hasKeysInOrder(Value::object(), {}));
}
