#include "core/lov/lov_cache_keys.h"
#include "core/lov/lov_rest_rows.h"
#include "core/lov/material_icons.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct KeyCase {
    const char *name;
    QString key;
    QString expected;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class LovCacheKey : public testing::TestWithParam<KeyCase> {};

TEST_P(LovCacheKey, Text) { EXPECT_EQ(GetParam().key, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Keys, LovCacheKey,
    testing::Values(
        KeyCase{"InstanceAndPath",
                LovCacheKeys::forInstanceAndPath(QStringLiteral("ORA1"), QStringLiteral("items"),
                                                 QStringLiteral("Uom")),
                QStringLiteral("ORA1-items-Uom")},
        KeyCase{"InstanceAndAbsentPath",
                LovCacheKeys::forInstanceAndPath(QStringLiteral("ORA1"), std::nullopt, QStringLiteral("Uom")),
                QStringLiteral("ORA1-null-Uom")},
        KeyCase{"PathOnly", LovCacheKeys::forPath(QStringLiteral("a/b"), QStringLiteral("Uom")),
                QStringLiteral("a/b-Uom")},
        KeyCase{"AbsentPath", LovCacheKeys::forPath(std::nullopt, QStringLiteral("Uom")), QStringLiteral("null-Uom")},
        KeyCase{"EmptyPathIsNotAbsent", LovCacheKeys::forPath(QString(), QStringLiteral("Uom")),
                QStringLiteral("-Uom")},
        KeyCase{"InstanceOnly", LovCacheKeys::forInstance(QStringLiteral("S4"), QStringLiteral("Plant")),
                QStringLiteral("S4-Plant")}),
    [](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

Value json(const char *text) { return Value::parse(text); }

struct RowsCase {
    const char *name;
    std::optional<EntityType> kind;
    const char *reply;
    const char *labels;
    const char *expected;
};

void PrintTo(const RowsCase &c, std::ostream *os) { *os << c.name; }

class LovFromReply : public testing::TestWithParam<RowsCase> {};

TEST_P(LovFromReply, BuildsValuesAndLabels)
{
    const RowsCase &c = GetParam();
    const Value list =
        LovRestRows::lovValues(QString::fromUtf8(c.labels), QStringLiteral("Code"), c.kind, json(c.reply));
    EXPECT_EQ(value::dump(list), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LovFromReply,
    testing::Values(
        RowsCase{"TwoColumnsHeld", EntityType::oracleCloud,
                 R"({"items":[{"Code":"EA","Name":"Each","Desc":"Unit"}]})", "Name|Desc", R"({"EA":"Each : Unit"})"},
        RowsCase{"SmallRowLacksColumnGivesItsValues", EntityType::oracleCloud,
                 R"({"items":[{"Code":"EA","UomId":7,"Name":"Each"}]})", "Missing", R"({"EA":"EA : Each"})"},
        RowsCase{"SmallRowSkipsLinks", EntityType::oracleCloud,
                 R"({"items":[{"Code":"EA","links":[{"rel":"self"}]}]})", "Missing", R"({"EA":"EA"})"},
        RowsCase{"LargeRowLacksColumnGivesStoredValue", EntityType::oracleCloud,
                 R"({"items":[{"Code":"EA","A":1,"B":2,"C":3}]})", "Missing", R"({"EA":"EA"})"},
        RowsCase{"MappingWordAfterBar", EntityType::oracleCloud,
                 R"({"items":[{"Code":"EA","A":1,"B":2,"Name":"Each"}]})", "Name|QV_ADD_ALL",
                 R"({"EA":"Each : EA"})"},
        RowsCase{"LaterRowReplacesLabelInPlace", EntityType::oracleCloud,
                 R"({"items":[{"Code":"A","N":"one"},{"Code":"B","N":"two"},{"Code":"A","N":"three"}]})", "N",
                 R"({"A":"three","B":"two"})"},
        RowsCase{"RowWithoutStoredValueLeftOut", EntityType::oracleCloud,
                 R"({"items":[{"N":"x"},{"Code":5,"N":"five"}]})", "N", R"({"5":"five"})"},
        RowsCase{"AbsentKindReadsItems", std::nullopt, R"({"items":[{"Code":"A","N":"a"}]})", "N", R"({"A":"a"})"},
        RowsCase{"SapVersionTwo", EntityType::sapHanaCloud, R"({"d":{"results":[{"Code":"P1","N":"Plant"}]}})", "N",
                 R"({"P1":"Plant"})"},
        RowsCase{"SapVersionFour", EntityType::sapHana, R"({"value":[{"Code":"P1","N":"Plant"}]})", "N",
                 R"({"P1":"Plant"})"},
        RowsCase{"SapWithDButNoResults", EntityType::sapHana, R"({"d":{"Code":"P1"},"value":[{"Code":"X"}]})", "N",
                 "{}"},
        RowsCase{"ServiceNowResult", EntityType::serviceNow, R"({"result":[{"Code":"1","N":"New"}]})", "N",
                 R"({"1":"New"})"},
        RowsCase{"DynamicsValue", EntityType::msDynamicsBusiness, R"({"value":[{"Code":"C","N":"Cust"}]})", "N",
                 R"({"C":"Cust"})"},
        RowsCase{"SalesforceHasNoRows", EntityType::salesForce, R"({"items":[{"Code":"C","N":"x"}]})", "N", "{}"},
        RowsCase{"ListReplyHasNoRows", EntityType::oracleCloud, R"([{"Code":"C","N":"x"}])", "N", "{}"},
        RowsCase{"NoLabelColumnsShowsStoredValue", EntityType::oracleCloud, R"({"items":[{"Code":"C","N":"x"}]})",
                 "", R"({"C":"C"})"}),
    [](const testing::TestParamInfo<RowsCase> &info) { return std::string(info.param.name); });

TEST(MaterialIcons, ListComesFromTheFontInFourStyles)
{
    const QStringList &names = MaterialIcons::baseNames();
    ASSERT_GT(names.size(), 1000);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_TRUE(names.contains(QStringLiteral("ac_unit")));
    EXPECT_TRUE(names.contains(QStringLiteral("home")));
    EXPECT_FALSE(names.contains(QStringLiteral("10k")));

    const Value lov = MaterialIcons::iconNameLov();
    // Some font names already end in a style word ("..._outlined"), so forms may coincide: each
    // is listed once.
    std::set<std::string> forms;
    for (const QString &name : names) {
        for (const char *style : {"", "_outlined", "_rounded", "_sharp"}) {
            forms.insert(name.toStdString() + style);
            ASSERT_TRUE(lov.contains(name.toStdString() + style)) << name.toStdString() << style;
        }
    }
    EXPECT_EQ(lov.size(), forms.size());
    EXPECT_LT(forms.size(), size_t(names.size()) * 4) << "the font names forms that coincide";
    std::vector<std::string> first;
    for (auto it = lov.begin(); it != lov.end() && first.size() < 5; ++it) {
        EXPECT_EQ(it.key(), it.value().get<std::string>());
        first.push_back(it.key());
    }
    EXPECT_EQ(first, (std::vector<std::string>{"abc", "abc_outlined", "abc_rounded", "abc_sharp", "ac_unit"}));
}

} // namespace
