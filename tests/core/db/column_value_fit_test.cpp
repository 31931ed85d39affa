/*
 * Checks the two steps that decide whether a typed value suits a column: the declared SQL type is
 * reduced to a kind, and the kind then accepts the value or names what it takes instead. Both
 * tests are tables of cases, so a new rule is covered by adding a row.
 */
#include "core/db/column_value_fit.h"

#include <gtest/gtest.h>

namespace {

using Kind = ColumnValueFit::Kind;

TEST(ColumnValueFit, TheKindFollowsSqlitesRulesForTheDeclaredType)
{
    // SQLite looks for parts of the type name in a fixed order. CHARINT contains both INT and
    // CHAR, and INT is tested first, so it is an integer. BOOLEAN matches no part and ends as
    // numeric.
    const std::pair<const char *, Kind> cases[] = {
        {"INTEGER", Kind::integer}, {"int", Kind::integer},  {"BIGINT", Kind::integer},  {"CHARINT", Kind::integer},
        {"TEXT", Kind::text},       {"VARCHAR(20)", Kind::text}, {"CLOB", Kind::text}, {"BLOB", Kind::blob},
        {"", Kind::blob},           {"REAL", Kind::real},    {"DOUBLE", Kind::real},     {"FLOAT", Kind::real},
        {"NUMERIC", Kind::numeric}, {"DECIMAL(10,2)", Kind::numeric}, {"BOOLEAN", Kind::numeric},
    };
    for (const auto &[type, kind] : cases)
        EXPECT_EQ(ColumnValueFit::kindOf(QString::fromLatin1(type)), kind) << type;
}

TEST(ColumnValueFit, NumberColumnsRefuseWhatTheyCannotHold)
{
    struct Case {
        Kind kind;
        Value value;
        std::optional<QString> refusal;
    };
    // An empty optional means the value is accepted; otherwise the refusal holds the words for
    // what the column takes.
    const std::optional<QString> fits;
    const QString whole = QStringLiteral("whole numbers");
    const QString numbers = QStringLiteral("numbers");
    // What counts is the value, not its spelling: "12.0" and "1e3" are whole, "12.5" is not.
    // "true" passes for integer but not for real.
    const Case cases[] = {
        {Kind::integer, Value("abc12x"), whole},
        {Kind::integer, Value("12x"), whole},
        {Kind::integer, Value("12.5"), whole},
        {Kind::integer, Value(12.5), whole},
        {Kind::integer, Value("NaN"), whole},
        {Kind::integer, Value("Infinity"), whole},
        {Kind::integer, Value("1 2"), whole},
        {Kind::integer, Value("12"), fits},
        {Kind::integer, Value(" -12 "), fits},
        {Kind::integer, Value("12.0"), fits},
        {Kind::integer, Value("1e3"), fits},
        {Kind::integer, Value(7), fits},
        {Kind::integer, Value(7.0), fits},
        {Kind::integer, Value(true), fits},
        {Kind::integer, Value("true"), fits}, // forms write flags as "true"/"false"
        {Kind::integer, Value(""), fits},
        {Kind::integer, Value(nullptr), fits},
        {Kind::real, Value("3.25"), fits},
        {Kind::real, Value(".5"), fits},
        {Kind::real, Value("3,25"), numbers},
        {Kind::real, Value("true"), numbers},
        {Kind::numeric, Value("abc"), numbers},
        {Kind::numeric, Value("-4.5e-2"), fits},
        {Kind::text, Value("abc12x"), fits},
        {Kind::blob, Value("abc12x"), fits},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnValueFit::refusal(c.kind, c.value), c.refusal) << int(c.kind) << " " << c.value.dump();
}

} // namespace
