// Round trips of every configuration record kind through its row and JSON forms, and the
// shared reading rules.
#include "core/metadata/action_header.h"
#include "core/metadata/app_default.h"
#include "core/metadata/dashboard_tab.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/message_box.h"
#include "core/metadata/module_group.h"
#include "core/metadata/navigation_group.h"
#include "core/pos/pos_product.h"
#include "core/metadata/rest_type.h"
#include "core/metadata/saved_search_result.h"
#include "core/metadata/tab_header.h"
#include "core/metadata/user_favourite.h"
#include "core/metadata/zandoro_application.h"
#include "support/value_keys.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The stored form of each kind: its row keys in the order rows are written, and which of them
// are integer columns. Written out here from the table definitions, not taken from the classes.
struct RecordKind {
    const char *name;
    QStringList rowColumns;
    QStringList integerColumns;
    std::function<Value(const Value &)> throughRecord; // fromMap, then toMapFromEntity
    std::function<Value(const Value &, const Value &)> sameRecord; // compares fromMap of two maps
};

template <typename R>
RecordKind kind(const char *name, const char *columns, const char *integers)
{
    const auto split = [](const char *text) {
        return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    return {name, split(columns), split(integers),
            [](const Value &map) { return R::fromMap(map).toMapFromEntity(); },
            [](const Value &a, const Value &b) { return Value(R::fromMap(a) == R::fromMap(b)); }};
}

std::string camel(const QString &column)
{
    QString out;
    bool upper = false;
    for (const QChar c : column) {
        if (c == QLatin1Char('_')) {
            upper = true;
            continue;
        }
        out += upper ? c.toUpper() : c;
        upper = false;
    }
    return out.toStdString();
}

// A row holding a distinct value in every column: numbers for integer columns, texts otherwise.
Value fullRow(const RecordKind &k, bool camelKeys = false)
{
    Value row = Value::object();
    int n = 1;
    for (const QString &column : k.rowColumns) {
        const std::string key = camelKeys ? camel(column) : column.toStdString();
        if (k.integerColumns.contains(column))
            row[key] = 10 + n;
        else
            row[key] = "v " + column.toStdString() + " ü";
        ++n;
    }
    return row;
}


class RecordRoundTrip : public testing::TestWithParam<RecordKind> {};

TEST_P(RecordRoundTrip, RowThroughRecordGivesTheSameRowInStoredKeyOrder)
{
    const RecordKind &k = GetParam();
    const Value row = fullRow(k);
    const Value written = k.throughRecord(row);
    EXPECT_EQ(keysOf(written), keysOf(row));
    EXPECT_EQ(written.dump(), row.dump());
}

TEST_P(RecordRoundTrip, CamelCaseJsonGivesTheSameRecordAsTheRow)
{
    const RecordKind &k = GetParam();
    EXPECT_TRUE(k.sameRecord(fullRow(k, true), fullRow(k)).get<bool>());
    EXPECT_EQ(k.throughRecord(fullRow(k, true)).dump(), fullRow(k).dump());
}

TEST_P(RecordRoundTrip, StoredJsonTextReadsBackToTheSameText)
{
    // What a configuration export holds for a record: the JSON text of its row, numbers given as
    // texts too (rows travel through text-only formats).
    const RecordKind &k = GetParam();
    Value textual = fullRow(k);
    for (const QString &column : k.integerColumns)
        textual[column.toStdString()] = std::to_string(textual[column.toStdString()].get<int>());
    const std::optional<Value> parsed = value::parse(value::dump(textual));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(value::dump(k.throughRecord(*parsed)), value::dump(fullRow(k)));
}

TEST_P(RecordRoundTrip, EmptyMapGivesNullsAndANewRowId)
{
    const RecordKind &k = GetParam();
    const Value written = k.throughRecord(Value::object());
    for (const QString &column : k.rowColumns) {
        const Value &v = written.at(column.toStdString());
        if (column == QLatin1String("id"))
            EXPECT_EQ(v, k.name == std::string("ZandoroApplication") ? 0 : -1);
        else
            EXPECT_TRUE(v.is_null()) << column.toStdString();
    }
}

TEST_P(RecordRoundTrip, NumberUnderATextColumnFailsWithTheKeyNamed)
{
    const RecordKind &k = GetParam();
    for (const QString &column : k.rowColumns) {
        if (k.integerColumns.contains(column))
            continue;
        Value row = fullRow(k);
        row[camel(column)] = 5;
        try {
            k.throughRecord(row);
            ADD_FAILURE() << "no error for " << camel(column);
        } catch (const RecordTypeError &e) {
            EXPECT_NE(std::string(e.what()).find(camel(column)), std::string::npos) << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RecordRoundTrip,
    testing::Values(
        kind<Module>("Module", "id module_name module_code module_type path description icon", "id"),
        kind<ModuleGroup>("ModuleGroup", "id group_name group_code module_group_type type description icon", "id"),
        kind<ModuleGroupAssignment>("ModuleGroupAssignment", "id module_group_id module_code group_code",
                                    "id module_group_id"),
        kind<NavigationGroup>("NavigationGroup", "id group_name group_code description sequence icon",
                              "id sequence"),
        kind<TabHeader>("TabHeader",
                        "id tab_name tab_code content_type sequence tab_content description icon instance_code "
                        "application_code",
                        "id sequence"),
        kind<TabLine>("TabLine",
                      "id tab_header_id sequence description icon line_code line_type display_region chart_code "
                      "message_code group_code report_code query_code instance_code application_code",
                      "id tab_header_id sequence"),
        kind<DashboardTab>("DashboardTab", "id tab_name tab_code description sequence content_type icon tab_content",
                           "id sequence"),
        kind<UserDashboard>("UserDashboard",
                            "id dashboard_name description sequence icon application_code instance_code "
                            "show_name_flag show_description_flag show_search_flag show_default_after_login tab1 "
                            "tab2 tab3 tab4 tab5 tab6 tab7 tab8",
                            "id sequence show_name_flag show_description_flag show_search_flag "
                            "show_default_after_login"),
        kind<SavedSearchResult>("SavedSearchResult",
                                "id saved_result_name saved_result_code description icon search_url query_limit "
                                "query_offset sequence default_view_type menu_path_id result_items app_instance_id "
                                "show_in_notification",
                                "id query_limit query_offset sequence menu_path_id app_instance_id "
                                "show_in_notification"),
        kind<UserFavourite>("UserFavourite", "id link_name icon path_id description", "id path_id"),
        kind<MessageBox>("MessageBox",
                         "id message_name message_label message_code message_type message_data default_query_code "
                         "path_url path_code description icon application_code module_code module_api width "
                         "height show_in_dashboard show_in_navigator sequence multi_line_message rest_data_key "
                         "type show_in_all_dashboards show_in_all_navigators",
                         "id width height show_in_dashboard show_in_navigator sequence multi_line_message "
                         "show_in_all_dashboards show_in_all_navigators"),
        kind<AppDefault>("AppDefault",
                         "id application_code field_name field_value is_required show_after_login menu_path_code "
                         "form_field_name description rest_field_name rest_field_label",
                         "id is_required show_after_login"),
        kind<RestType>("RestType",
                       "id rest_type_name rest_type_code icon description update_type search_result_key "
                       "save_result_key search_limit search_order_by action_history header_accept "
                       "response_data_type post_data_type",
                       "id"),
        kind<ListOfValue>("ListOfValue",
                          "id form_field_name form_field_label description db_field_name menu_path_code type "
                          "lov_type entity_path json_values fetched_at_login",
                          "id fetched_at_login"),
        kind<ActionHeader>("ActionHeader",
                           "id action_name action_code action_path action_type action_method email description "
                           "local_var_name icon",
                           "id"),
        kind<ActionAssignment>("ActionAssignment", "id action_header_id menu_path_code menu_path_id description icon",
                               "id action_header_id menu_path_id"),
        kind<ZandoroApplication>("ZandoroApplication",
                                 "id name code description config_file_path type status is_installed db_conn_name "
                                 "db_type application_type base_path action_history version image_path icon "
                                 "search_result_key",
                                 "id is_installed")),
    [](const testing::TestParamInfo<RecordKind> &info) { return std::string(info.param.name); });

// The shared reading rules, shown on records whose Parts name these cases.
struct ReadCase {
    const char *name;
    const char *json;
    std::function<std::optional<qint64>(const Value &)> read;
    std::optional<qint64> expected;
};

class IntegerReading : public testing::TestWithParam<ReadCase> {};

TEST_P(IntegerReading, FollowsTheNumberRule)
{
    const std::optional<Value> map = value::parse(QByteArray(GetParam().json));
    ASSERT_TRUE(map);
    EXPECT_EQ(GetParam().read(*map), GetParam().expected);
}

const auto savedLimit = [](const Value &m) { return SavedSearchResult::fromMap(m).queryLimit; };
const auto assignmentGroup = [](const Value &m) { return ModuleGroupAssignment::fromMap(m).moduleGroupId; };
const auto actionPath = [](const Value &m) { return ActionAssignment::fromMap(m).menuPathId; };
const auto lovFetched = [](const Value &m) { return ListOfValue::fromMap(m).fetchedAtLogin; };
const auto boxWidth = [](const Value &m) { return MessageBox::fromMap(m).width; };
const auto boxShown = [](const Value &m) { return MessageBox::fromMap(m).showInDashboard; };
const auto dashboardFlag = [](const Value &m) { return UserDashboard::fromMap(m).showNameFlag; };
const auto tabId = [](const Value &m) { return TabHeader::fromMap(m).id; };

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerReading,
    testing::Values(
        ReadCase{"TextNumber", R"({"queryLimit":"25"})", savedLimit, 25},
        ReadCase{"ColumnKeyAlone", R"({"query_limit":10})", savedLimit, 10},
        ReadCase{"CamelKeyFirst", R"({"query_limit":10,"queryLimit":"25"})", savedLimit, 25},
        ReadCase{"FractionTruncated", R"({"queryLimit":"12.7"})", savedLimit, 12},
        ReadCase{"NotANumberIsAbsent", R"({"queryLimit":"abc"})", savedLimit, std::nullopt},
        ReadCase{"ZeroStays", R"({"queryLimit":0})", savedLimit, 0},
        ReadCase{"NonNumericCamelFallsBack", R"({"moduleGroupId":"x","module_group_id":5})", assignmentGroup, 5},
        ReadCase{"BothNumericCamelWins", R"({"module_group_id":5,"moduleGroupId":6})", assignmentGroup, 6},
        ReadCase{"ColumnOnly", R"({"menu_path_id":12})", actionPath, 12},
        ReadCase{"CamelOverColumn", R"({"menu_path_id":12,"menuPathId":9})", actionPath, 9},
        ReadCase{"FlagAsText", R"({"fetched_at_login":"1"})", lovFetched, 1},
        ReadCase{"FlagAsTrueTextIsAbsent", R"({"fetched_at_login":"true"})", lovFetched, std::nullopt},
        ReadCase{"OneKeyFieldFromText", R"({"width":"300"})", boxWidth, 300},
        ReadCase{"BooleanIsNoNumber", R"({"showInDashboard":true,"show_in_dashboard":1})", boxShown, 1},
        ReadCase{"FlagFromColumn", R"({"show_name_flag":1})", dashboardFlag, 1},
        ReadCase{"IdUnderIdOnly", R"({"Id":3})", tabId, std::nullopt},
        ReadCase{"IdNullIsAbsent", R"({"id":null})", tabId, std::nullopt}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(TextReading, LaterOfTheTwoKeysWinsAndNullClears)
{
    EXPECT_EQ(ModuleGroup::fromMap(*value::parse(QByteArray(R"({"group_code":"A","groupCode":"B"})"))).groupCode,
              QStringLiteral("B"));
    EXPECT_EQ(ModuleGroup::fromMap(*value::parse(QByteArray(R"({"groupCode":"B","group_code":"A"})"))).groupCode,
              QStringLiteral("A"));
    EXPECT_EQ(ListOfValue::fromMap(*value::parse(QByteArray(R"({"menuPathCode":"P1","menu_path_code":"P2"})")))
                  .menuPathCode,
              QStringLiteral("P2"));
    EXPECT_EQ(TabLine::fromMap(*value::parse(QByteArray(R"({"lineCode":"L","line_code":null})"))).lineCode,
              std::nullopt);
}

TEST(TextReading, UnknownKeysChangeNothing)
{
    const Value plain = *value::parse(QByteArray(R"({"id":3,"tab_name":"Home","sequence":1})"));
    const Value extra = *value::parse(QByteArray(R"({"x":[1],"id":3,"tab_name":"Home","other":{},"sequence":1})"));
    EXPECT_EQ(TabHeader::fromMap(plain), TabHeader::fromMap(extra));
}

// A small record with every kind of field the tables know, to show the flag, enumeration, key-order
// and secret rules on their own.
struct Sample {
    std::optional<QString> name;
    std::optional<bool> isShown;
    std::optional<AuthorizationType> authorization;
    std::optional<qint64> port;
    std::optional<QString> password;

    static std::optional<QString> authorizationText(std::optional<AuthorizationType> type)
    {
        return type ? std::optional(toValue(*type)) : std::nullopt;
    }
    static std::optional<AuthorizationType> authorizationOf(const std::optional<QString> &text)
    {
        return parseEnum<AuthorizationType>(text);
    }
    static const std::vector<config_record::ConfigField<Sample>> &fields()
    {
        using namespace config_record;
        static const std::vector<ConfigField<Sample>> list = [] {
            ConfigField<Sample> port = intField("port_number", "portNumber", &Sample::port);
            port.columnKeyFirst = true;
            return std::vector<ConfigField<Sample>>{
                textField("name", "name", &Sample::name),
                flagField("is_shown", "isShown", &Sample::isShown),
                enumField<Sample, AuthorizationType, &Sample::authorization, &Sample::authorizationOf,
                          &Sample::authorizationText>("authorization_type", "authorizationType"),
                port,
                secretField("password", "password", &Sample::password)};
        }();
        return list;
    }
};

Sample sampleOf(const char *json) { return config_record::build<Sample>(*value::parse(QByteArray(json))); }

struct FlagCase {
    const char *name;
    const char *json;
    std::optional<bool> expected;
};

void PrintTo(const FlagCase &c, std::ostream *os) { *os << c.name; }

class FlagReading : public testing::TestWithParam<FlagCase> {};

TEST_P(FlagReading, TrueWhenEitherKeyHoldsATrueValue)
{
    EXPECT_EQ(sampleOf(GetParam().json).isShown, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlagReading,
    testing::Values(FlagCase{"Absent", R"({"name":"a"})", std::nullopt},
                    FlagCase{"OneFromTheColumn", R"({"is_shown":1})", true},
                    FlagCase{"TrueTextUnderTheKey", R"({"isShown":"true"})", true},
                    FlagCase{"EitherKeyIsEnough", R"({"is_shown":0,"isShown":true})", true},
                    FlagCase{"ZeroIsFalse", R"({"is_shown":0})", false},
                    FlagCase{"NullIsFalse", R"({"isShown":null})", false}),
    [](const testing::TestParamInfo<FlagCase> &info) { return std::string(info.param.name); });

TEST(EnumerationReading, ColumnKeyDecidesWheneverPresentEvenNull)
{
    EXPECT_EQ(sampleOf(R"({"authorizationType":"basic"})").authorization, AuthorizationType::basic);
    EXPECT_EQ(sampleOf(R"({"authorizationType":"basic","authorization_type":"OAuth2"})").authorization,
              AuthorizationType::OAuth2);
    EXPECT_EQ(sampleOf(R"({"authorization_type":null,"authorizationType":"basic"})").authorization, std::nullopt);
    EXPECT_EQ(sampleOf(R"({"authorization_type":"AuthorizationType.JWT"})").authorization, AuthorizationType::JWT);
    EXPECT_EQ(sampleOf(R"({"authorization_type":"unknown"})").authorization, std::nullopt);
    EXPECT_THROW(sampleOf(R"({"authorization_type":3})"), RecordTypeError);
}

TEST(EnumerationReading, WrittenAndPrintedAsItsStoredText)
{
    const Sample sample = sampleOf(R"({"name":"n","is_shown":1,"authorization_type":"basic","port_number":8})");
    const Value row = config_record::writeRow(sample, Sample::fields());
    EXPECT_EQ(value::dump(row),
              QStringLiteral(R"({"name":"n","is_shown":true,"authorization_type":"basic","port_number":8,)"
                             R"("password":null})"));
    EXPECT_EQ(config_record::printedRecord(QStringLiteral("Sample"), sample, Sample::fields()),
              QStringLiteral("Sample{name: n, isShown: true, authorizationType: basic, portNumber: 8, password: null"));
}

TEST(IntegerReading, ColumnKeyFirstWhenTheFieldSaysSo)
{
    EXPECT_EQ(sampleOf(R"({"portNumber":443,"port_number":8443})").port, 8443);
    EXPECT_EQ(sampleOf(R"({"portNumber":443,"port_number":"x"})").port, 443);
}

TEST(SecretFields, AreTheSecretColumnsOfTheTable)
{
    EXPECT_EQ(config_record::secretColumnNames(Sample::fields()), QStringList{QStringLiteral("password")});
}

} // namespace
