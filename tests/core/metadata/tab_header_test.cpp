#include "core/metadata/dashboard_tab.h"
#include "core/metadata/tab_header.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
    const char *name;
    const char *row;
    std::optional<std::pair<TabLine::Content, QString>> shown;
};

class TabLineContent : public testing::TestWithParam<LineCase> {};

TEST_P(TabLineContent, ShowsTheFirstCodeThatHoldsAValue)
{
    EXPECT_EQ(TabLine::fromMap(*value::parse(QByteArray(GetParam().row))).shownContent(), GetParam().shown);
}

using C = TabLine::Content;

INSTANTIATE_TEST_SUITE_P(
    Cases, TabLineContent,
    testing::Values(
        LineCase{"Nothing", R"({"line_code":"L1"})", std::nullopt},
        LineCase{"GroupBeforeAll", R"({"report_code":"R","query_code":"Q","group_code":"G","chart_code":"C"})",
                 std::pair{C::moduleGroup, QStringLiteral("G")}},
        LineCase{"ChartBeforeMessage", R"({"message_code":"M","chart_code":"C"})", std::pair{C::chart, QStringLiteral("C")}},
        LineCase{"MessageBeforeQuery", R"({"query_code":"Q","message_code":"M"})",
                 std::pair{C::messageBox, QStringLiteral("M")}},
        LineCase{"QueryBeforeReport", R"({"report_code":"R","query_code":"Q"})",
                 std::pair{C::savedQuery, QStringLiteral("Q")}},
        LineCase{"EmptyAndNullTextsHoldNothing", R"({"group_code":"","chart_code":"NULL","message_code":"{}","report_code":"R"})",
                 std::pair{C::report, QStringLiteral("R")}}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

TEST(UserDashboard, TabCodesAreTheFilledSlotsInOrder)
{
    const UserDashboard dashboard =
        UserDashboard::fromMap(*value::parse(QByteArray(R"({"tab3":"SALES","tab1":"HOME","tab5":"","show_name_flag":1})")));
    EXPECT_EQ(dashboard.tabCodes(), (QStringList{"HOME", "SALES"}));
    EXPECT_EQ(dashboard.tab2, std::nullopt);
    EXPECT_EQ(dashboard.showNameFlag, 1);
}

} // namespace
