#include "core/metadata/record_reads_test_support.h"
#include "core/metadata/module_group.h"
#include "core/metadata/navigation_group.h"

#include <gtest/gtest.h>

namespace {


TEST(NavigationGroup, FromMapReadsLooseNumbersAndPrintsAllSixFields)
{
    const NavigationGroup group = NavigationGroup::fromMap(parsed(R"({"id":4,"sequence":"7","groupName":"Inventory"})"));
    EXPECT_EQ(group.id, 4);
    EXPECT_EQ(group.sequence, 7);
    EXPECT_EQ(group.groupName, QStringLiteral("Inventory"));
    EXPECT_EQ(group.toString(),
              QStringLiteral("NavigationGroup{id: 4, groupName: Inventory, groupCode: null, description: null, "
                             "sequence: 7, icon: null}"));
    EXPECT_EQ(NavigationGroup::fromMap(parsed(R"({"id":"four"})")).id, std::nullopt);
}

struct RowCase {
    const char *name;
    const char *row;
    std::optional<qint64> id;
    std::optional<qint64> sequence;
    std::optional<QString> groupName;
};

class NavigationGroupRow : public testing::TestWithParam<RowCase> {};

TEST_P(NavigationGroupRow, ReadsColumnKeysWithSequenceDefault)
{
    const NavigationGroup group = navigationGroupFromRow(parsed(GetParam().row));
    EXPECT_EQ(group.id, GetParam().id);
    EXPECT_EQ(group.sequence, GetParam().sequence);
    EXPECT_EQ(group.groupName, GetParam().groupName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationGroupRow,
    testing::Values(RowCase{"NoSequence", R"({"id":2,"group_name":"A"})", 2, 100, QStringLiteral("A")},
                    RowCase{"Sequence", R"({"id":2,"sequence":3})", 2, 3, std::nullopt},
                    RowCase{"SequenceText", R"({"sequence":"8"})", std::nullopt, 8, std::nullopt},
                    RowCase{"NonNumericSequence", R"({"sequence":"soon"})", std::nullopt, 100, std::nullopt},
                    RowCase{"NullSequence", R"({"sequence":null})", std::nullopt, 100, std::nullopt},
                    RowCase{"CamelKeysIgnored", R"({"groupName":"A","group_name":"B"})", std::nullopt, 100,
                            QStringLiteral("B")}),
    [](const testing::TestParamInfo<RowCase> &info) { return std::string(info.param.name); });

TEST(NavigationGroupRow, RejectsAFractionalSequenceAndATextId)
{
    EXPECT_THROW((void)navigationGroupFromRow(parsed(R"({"sequence":"7.5"})")), RecordTypeError);
    EXPECT_THROW((void)navigationGroupFromRow(parsed(R"({"sequence":2.5})")), RecordTypeError);
    EXPECT_THROW((void)navigationGroupFromRow(parsed(R"({"id":"4"})")), RecordTypeError);
    EXPECT_THROW((void)navigationGroupFromRow(parsed(R"({"group_code":7})")), RecordTypeError);
}

TEST(ModuleGroupIntegrator, ReadsExactBareOrQualifiedTextsAndWritesBareNames)
{
    for (const ModuleGroupType type : allValues<ModuleGroupType>()) {
        const QString bare = ModuleGroupIntegrator::getModuleGroupTypeAsString(type);
        EXPECT_EQ(ModuleGroupIntegrator::getModuleGroupTypeFromString(bare), type);
        EXPECT_EQ(ModuleGroupIntegrator::getModuleGroupTypeFromString(QStringLiteral("ModuleGroupType.") + bare), type);
    }
    EXPECT_EQ(ModuleGroupIntegrator::getModuleGroupTypeAsString(ModuleGroupType::FIN), QStringLiteral("FIN"));
    EXPECT_EQ(ModuleGroupIntegrator::getModuleGroupTypeAsString(ModuleGroupType::CONFIG), QStringLiteral("CONFIG"));
    for (const char *text : {"fin", " FIN", "FIN ", "", "moduleGroupType.FIN", "ModuleGroupType."})
        EXPECT_EQ(ModuleGroupIntegrator::getModuleGroupTypeFromString(QString::fromLatin1(text)), std::nullopt)
            << text;
    EXPECT_EQ(ModuleGroupIntegrator::getModuleGroupTypeFromString(std::nullopt), std::nullopt);
}

} // namespace
