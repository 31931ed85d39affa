#include "core/metadata/tab_content.h"

#include <gtest/gtest.h>

namespace {

struct StoredCase {
    const char *name;
    Value stored;
    std::optional<QString> tabName;
    std::optional<EnabledEntries> enabled;
};

EnabledEntries entries(std::initializer_list<std::pair<const char *, qint64>> list)
{
    EnabledEntries out;
    for (const auto &[code, pos] : list)
        out.emplace_back(QString::fromLatin1(code), pos);
    return out;
}

class NavigationListStored : public testing::TestWithParam<StoredCase> {};

TEST_P(NavigationListStored, ReadsOrFallsBackToTheDefault)
{
    const NavigationList list = NavigationList::fromString(GetParam().stored);
    EXPECT_EQ(list.tabName, GetParam().tabName);
    EXPECT_EQ(list.enabledButtons(), GetParam().enabled);
}

const QString kDefault = QStringLiteral("NavigationList");

INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationListStored,
    testing::Values(
        StoredCase{"Absent", Value(nullptr), kDefault, std::nullopt},
        StoredCase{"EmptyText", "", kDefault, std::nullopt},
        StoredCase{"NotJson", "{nav", kDefault, std::nullopt},
        StoredCase{"NotAText", Value::object(), kDefault, std::nullopt},
        StoredCase{"Full", R"({"NavigationList":{"tabName":"Mine","enabledButtons":{"INV-Oracle":10,"OM-Oracle":20}}})",
                   QStringLiteral("Mine"), entries({{"INV-Oracle", 10}, {"OM-Oracle", 20}})},
        StoredCase{"KeepsStoredOrder", R"({"NavigationList":{"enabledButtons":{"b":2,"a":1}}})", kDefault,
                   entries({{"b", 2}, {"a", 1}})},
        StoredCase{"NullTabName", R"({"NavigationList":{"tabName":null}})", std::nullopt, std::nullopt},
        StoredCase{"PositionsAsTexts", R"({"NavigationList":{"enabledButtons":{"SCCV":"30"}}})", kDefault,
                   entries({{"SCCV", 30}})},
        StoredCase{"NullMap", R"({"NavigationList":{"tabName":"T","enabledButtons":null}})", QStringLiteral("T"),
                   std::nullopt},
        StoredCase{"OtherClassKey", R"({"ChartList":{"tabName":"T","enabledCharts":{"c":1}}})", kDefault,
                   std::nullopt},
        // Unreadable contents give the default descriptor rather than failing the row's load.
        StoredCase{"FractionalPosition", R"({"NavigationList":{"tabName":"T","enabledButtons":{"a":1.5}}})",
                   kDefault, std::nullopt},
        StoredCase{"TopLevelArray", R"([1,2])", kDefault, std::nullopt},
        StoredCase{"MapNotObject", R"({"NavigationList":{"tabName":"T","enabledButtons":[1]}})", kDefault,
                   std::nullopt},
        StoredCase{"TabNameNotText", R"({"NavigationList":{"tabName":5}})", kDefault, std::nullopt}),
    [](const testing::TestParamInfo<StoredCase> &info) { return std::string(info.param.name); });

TEST(TabContentList, StoredTextHasTheClassKeyThenNameThenMap)
{
    NavigationList nav;
    nav.enabledButtons() = entries({{"INV-Oracle", 10}, {"OM-Oracle", 20}});
    const QString text = nav.toStringForDb();
    EXPECT_EQ(text, QStringLiteral(R"({"NavigationList":{"tabName":"NavigationList","enabledButtons":)"
                                   R"({"INV-Oracle":10,"OM-Oracle":20}}})"));
    EXPECT_EQ(NavigationList::fromString(value::fromQString(text)), nav);

    SavedSearchResultList queries;
    queries.tabName = std::nullopt;
    EXPECT_EQ(queries.toStringForDb(), QStringLiteral(R"({"SavedSearchResultList":{"tabName":null,"enabledQueries":null}})"));
    const SavedSearchResultList back = SavedSearchResultList::fromString(value::fromQString(queries.toStringForDb()));
    EXPECT_EQ(back.tabName, std::nullopt);
    EXPECT_EQ(back.enabledQueries(), std::nullopt);

    ChartList charts;
    charts.enabledCharts() = entries({{"SALES", 1}});
    charts.tabName = QStringLiteral("Charts");
    EXPECT_EQ(ChartList::fromString(value::fromQString(charts.toStringForDb())), charts);
    EXPECT_EQ(value::dump(charts.toMapForDb()), QStringLiteral(R"({"tabName":"Charts","enabledCharts":{"SALES":1}})"));
}

TEST(TabContentList, PrintsEveryKindsMapUnderOneLabel)
{
    ChartList charts;
    charts.enabledCharts() = entries({{"A", 1}, {"B", 2}});
    EXPECT_EQ(charts.toString(),
              QStringLiteral("ChartList{tabName: ChartList, enabledButtons: {A: 1, B: 2}, name: null, sequence: null, "
                             "enableFlag: null}"));
    EXPECT_EQ(SavedSearchResultList().toString(),
              QStringLiteral("SavedSearchResultList{tabName: SavedSearchResultList, enabledButtons: null, name: null, "
                             "sequence: null, enableFlag: null}"));
}

TEST(CloudLinks, TakesTheTextFormOfItsKeysAndPrintsWithoutTheActionType)
{
    const Value link = *value::parse(QByteArray(
        R"({"rel":"child","href":"https://h/items/1/lines","name":"lines","kind":"collection",)"
        R"("actionType":"post","method":"GET","actionMethod":"POST","properties":{}})"));
    const CloudLinks links = CloudLinks::fromMap(link);
    EXPECT_EQ(links.rel, QStringLiteral("child"));
    EXPECT_EQ(links.kind, QStringLiteral("collection"));
    EXPECT_EQ(links.actionType, QStringLiteral("post"));
    EXPECT_EQ(links.toString(), QStringLiteral("CloudLinks{_rel: child, _href: https://h/items/1/lines, _name: lines, "
                                               "_kind: collection}"));
    const CloudLinks sparse = CloudLinks::fromMap(*value::parse(QByteArray(R"({"href":42})")));
    EXPECT_EQ(sparse.href, QStringLiteral("42"));
    EXPECT_EQ(sparse.toString(), QStringLiteral("CloudLinks{_rel: null, _href: 42, _name: null, _kind: null}"));
}

} // namespace

namespace {

TEST(NavigationButtons, TenModuleButtonsInTheirKeyOrder)
{
    const NavigationButtons &all = allButtonsInNavigationList();
    QStringList keys;
    for (const auto &[key, button] : all) {
        keys.append(key);
        EXPECT_EQ(button.entityType, EntityType::modulePath) << key.toStdString();
        EXPECT_FALSE(button.onPressed);
        EXPECT_EQ(button.moduleCode, std::nullopt);
    }
    EXPECT_EQ(keys, (QStringList{"INV-Oracle", "OM-Oracle", "MFG-Oracle", "SCCV", "PLM-Oracle", "SCMC-Oracle",
                                 "SCM-Oracle", "EAM-Oracle", "SCP-Oracle", "SLOG-Oracle"}));
    const ButtonDetails &maintenance = all[7].second;
    EXPECT_EQ(maintenance.code, QStringLiteral("EAM"));
    EXPECT_EQ(maintenance.label, QStringLiteral("Maint."));
    EXPECT_EQ(maintenance.icon, QStringLiteral("build"));
    EXPECT_EQ(&all, &allButtonsInNavigationList()); // built once
}

} // namespace
