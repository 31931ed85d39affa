#include "core/lov/static_lov_values.h"
#include "support/printers.h"
#include "support/value_keys.h"

#include <gtest/gtest.h>

namespace {


struct StaticCase {
    const char *name;
    QString field;
    std::optional<QString> entityPath;
    QStringList answeredFields; // empty: no list applies
};

void PrintTo(const StaticCase &c, std::ostream *os) { *os << c.name; }

class StaticLovLookup : public testing::TestWithParam<StaticCase> {};

TEST_P(StaticLovLookup, AnswersTheFieldsThatShareTheList)
{
    const StaticCase &c = GetParam();
    const Value answer = StaticLovValues::findLov(c.field, c.entityPath);
    EXPECT_EQ(keysOf(answer), c.answeredFields);
    // Fields that share a list hold the very same list.
    for (const auto &[key, list] : answer.items())
        EXPECT_EQ(list, answer.begin().value()) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, StaticLovLookup,
    testing::Values(
        StaticCase{"DispatchStateSharesThree", "DispatchState", std::nullopt,
                   {"DispatchState", "FromDispatchState", "ToDispatchState"}},
        StaticCase{"ToDispatchStateSharesThree", "ToDispatchState", QStringLiteral("any"),
                   {"DispatchState", "FromDispatchState", "ToDispatchState"}},
        StaticCase{"ActionCodeOnShipments", "ActionCode", QStringLiteral("shipments"), {"ActionCode"}},
        StaticCase{"ActionCodeOnTransactionRequests", "ActionCode", QStringLiteral("shipmentTransactionRequests"),
                   {"ActionCode"}},
        StaticCase{"ActionCodeElsewhere", "ActionCode", QStringLiteral("shipmentLines"), {}},
        StaticCase{"ActionCodeWithoutPath", "ActionCode", std::nullopt, {}},
        StaticCase{"StatusCodeOnOrderHub", "StatusCode", QStringLiteral("salesOrdersForOrderHub"), {"StatusCode"}},
        StaticCase{"StatusCodeElsewhere", "StatusCode", QStringLiteral("salesOrders"), {}},
        StaticCase{"AccessLevelOnRoleAccess", "accessLevel", QStringLiteral("QvSecRoleAccessV"),
                   {"accessLevel", "AccessLevel"}},
        StaticCase{"AccessLevelCapitalOnRole", "AccessLevel", QStringLiteral("x/QvSecRole"),
                   {"accessLevel", "AccessLevel"}},
        StaticCase{"AccessLevelWithoutPath", "accessLevel", std::nullopt, {}},
        StaticCase{"AccessLevelOtherPath", "accessLevel", QStringLiteral("users"), {}},
        StaticCase{"IntraoperationFrom", "fmIntraoperationStepType", std::nullopt, {"fmIntraoperationStepType"}},
        StaticCase{"UnknownField", "OrderNumber", QStringLiteral("shipments"), {}},
        StaticCase{"NamesCompareWithCase", "dispatchstate", std::nullopt, {}}),
    [](const testing::TestParamInfo<StaticCase> &info) { return std::string(info.param.name); });

TEST(StaticLovValues, ListsKeepTheirOrderAndLabels)
{
    const Value dispatch = StaticLovValues::findLov(QStringLiteral("DispatchState"), std::nullopt)["DispatchState"];
    EXPECT_EQ(value::dump(dispatch),
              QStringLiteral(R"({"READY":"Ready","COMPLETE":"Complete","REJECT":"Reject","SCRAP":"Scrap"})"));
    const Value to = StaticLovValues::findLov(QStringLiteral("toIntraoperationStepType"), std::nullopt);
    const Value from = StaticLovValues::findLov(QStringLiteral("fmIntraoperationStepType"), std::nullopt);
    EXPECT_EQ(to["toIntraoperationStepType"], from["fmIntraoperationStepType"]);
    EXPECT_EQ(to["toIntraoperationStepType"]["3"], "To Move");
}

TEST(StaticLovValues, EmptyStoredValueIsAnEntry)
{
    const Value print = StaticLovValues::findLov(QStringLiteral("ManualPrintIsTriggered"), std::nullopt);
    const Value &list = print["ManualPrintIsTriggered"];
    ASSERT_TRUE(list.contains(""));
    EXPECT_EQ(list[""], "Print is not requested");
    EXPECT_EQ(list["X"], "Print is requested");
}

TEST(StaticLovValues, GoodsMovementTypes)
{
    const Value list = StaticLovValues::findLov(QStringLiteral("GoodsMovementType"), std::nullopt)["GoodsMovementType"];
    ASSERT_EQ(list.size(), 201u);
    EXPECT_EQ(list.begin().key(), "101");
    EXPECT_EQ((--list.end()).key(), "685");
    EXPECT_EQ(list["101"], "101 : GR goods receipt");
    EXPECT_EQ(list["102"], "102 : GR for PO   reversal");
    EXPECT_EQ(list["30A"], "30A : ST Remove to SC");
    EXPECT_EQ(list["311"], "311 : TF trfr within plant");
    // A type whose short text is not known is shown by its code.
    EXPECT_EQ(list["103"], "103");
    // Every label starts with its code: a shifted table would show the wrong movement.
    for (const auto &[code, label] : list.items())
        EXPECT_EQ(label.get<std::string>().substr(0, 3), code);
}

TEST(StaticLovValues, OnlyTheUsedFieldsAreLookedUp)
{
    EXPECT_TRUE(StaticLovValues::isLookedUp(QStringLiteral("GoodsMovementCode")));
    EXPECT_TRUE(StaticLovValues::isLookedUp(QStringLiteral("result_display")));
    EXPECT_FALSE(StaticLovValues::isLookedUp(QStringLiteral("VersionForPrintingSlip")));
    EXPECT_FALSE(StaticLovValues::isLookedUp(QStringLiteral("TransactionType")));
}

} // namespace

#include "core/lov/lov_entity.h"

namespace {

TEST(LovEntity, TextForm)
{
    LovEntity uom{.formFieldName = QStringLiteral("UomCode"),
                  .dbFieldName = QStringLiteral("UOMCode"),
                  .formFieldLabel = QStringLiteral("UnitOfMeasure|QV_ADD_ALL"),
                  .entityPath = QStringLiteral("unitsOfMeasure"),
                  .lovEntityType = EntityType::oracleCloud};
    EXPECT_EQ(uom.toString(), QStringLiteral("LovEntity{formFieldName: UomCode, formFieldLabel: UnitOfMeasure|QV_ADD_ALL, "
                                             "dbFieldName: UOMCode, entityPath: unitsOfMeasure, lovEntityType: "
                                             "EntityType.oracleCloud, entityPathCode: null}"));
}

} // namespace
