/*
 * Checks how request addresses and record links are put together from an application instance,
 * which gives host, port, base API version and OAuth parameters, and an entity definition, which
 * gives kind, path, module and prefix. Small local structs build the inputs, and tables of named
 * cases run through parameterised tests that compare whole addresses. The remaining tests cover
 * calls without an instance, search and list addresses, and the key predicates made from a JSON
 * record. An empty optional as the expected result means that no address can be formed. The test
 * classes share one fixture, which resets the global state around each test.
 */
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/zandoro_application.h"
#include "core/net/entity_address.h"
#include "core/session/settings_state.h"
#include "core/shell/global_states.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

// The cases fill this struct by position, so the order of the members is part of every table row.
// Five of the six members are optional strings: a new member placed between them would shift
// values into the wrong slot without a compile error. The last three have defaults, which lets a
// row stop after the module.
struct Definition {
    std::optional<EntityType> type;
    std::optional<QString> path;
    std::optional<QString> module;
    std::optional<QString> prefix = std::nullopt;
    std::optional<QString> alternateHost = std::nullopt;
    std::optional<QString> initialPath = std::nullopt;

    [[nodiscard]] EntityDefinition make() const
    {
        // The constructor takes path, module and type, while the struct starts with the type. The
        // other three values are plain members that must be set afterwards.
        EntityDefinition d(path, module, type);
        d.pathPreFix = prefix;
        d.alternateHost = alternateHost;
        d.initialEntityPath = initialPath;
        return d;
    }
};

// Each call makes a new instance, so a test may set a port, OAuth parameters or an application
// without touching another test. The default host has no slash at its end; the code under test has
// to add it. The base API version turns up as a path segment only in the Oracle Cloud addresses
// that have a module.
std::shared_ptr<AppInstance> erpInstance(const QString &host = QStringLiteral("https://erp.example.com"))
{
    auto made = std::make_shared<AppInstance>();
    made->hostName = host;
    made->baseApi = QStringLiteral("11.13.18.05");
    return made;
}

// The reset runs before a test as well as after it, so the outcome does not depend on which test
// ran earlier or on whether that test tidied up.
class EntityAddress : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

// The name becomes the last part of the test's name, so it must be unique within the table and
// hold only letters, digits and underscores. An expected value of nullopt demands that there is no
// address at all, which differs from an empty one.
struct AddressCase {
    const char *name;
    Definition definition;
    FullEntityUrlOptions options;
    std::optional<QString> expected;
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside the
// struct. A failing case is then reported by its name instead of a dump of its bytes.
void PrintTo(const AddressCase &c, std::ostream *os) { *os << c.name; }

class FullAddress : public EntityAddress, public testing::WithParamInterface<AddressCase> {};

TEST_P(FullAddress, PerKind)
{
    const AddressCase &c = GetParam();
    const auto instance = erpInstance();
    // Every case gets the realm, but only the QuickBooks row shows it: module v3, realm 9130 and
    // path customer give v3/company/9130/customer.
    instance->oauthParameters = Value::parse(R"({"realmId":"9130"})");
    const EntityDefinition definition = c.definition.make();
    EXPECT_EQ(getFullEntityUrl(instance.get(), &definition, c.options), c.expected);
}

// Ends in a slash, unlike the host name held by the instance, so a row that adds a path starting
// with a slash expects two in a row.
const QString H = QStringLiteral("https://erp.example.com/");

INSTANTIATE_TEST_SUITE_P(
    Kinds, FullAddress,
    testing::Values(
        AddressCase{"oracle_module", {EntityType::oracleCloud, "purchaseOrders", "fscmRestApi"}, {},
                    H + "fscmRestApi/resources/11.13.18.05/purchaseOrders"},
        AddressCase{"oracle_without_module", {EntityType::oracleCloud, "purchaseOrders", std::nullopt}, {},
                    H + "purchaseOrders"},
        AddressCase{"similar_default_prefix", {EntityType::oracleCloudSimilar, "po/headers", "m"}, {},
                    H + "ebs/po/headers"},
        AddressCase{"similar_own_prefix", {EntityType::oracleCloudSimilar, "po", "m", "api/v1"}, {}, H + "api/v1/po"},
        AddressCase{"sap_cloud_prefix_as_is", {EntityType::sapHanaCloud, "A_Product", "m", "sap/opu/odata/sap/API/"},
                    {}, H + "sap/opu/odata/sap/API/A_Product"},
        AddressCase{"dynamics_data", {EntityType::msDynamics, "SalesOrderHeadersV2", "m"}, {},
                    H + "data/SalesOrderHeadersV2"},
        AddressCase{"business_central", {EntityType::msDynamicsBusiness, "customers", "m"}, {}, H + "customers"},
        AddressCase{"servicenow_prefix_gets_slash", {EntityType::serviceNow, "incident", "m", "api/now/table"}, {},
                    H + "api/now/table/incident"},
        AddressCase{"servicenow_ignores_alternate_host",
                    {EntityType::serviceNow, "incident", std::nullopt, std::nullopt, "https://other.example.com"}, {},
                    H + "incident"},
        AddressCase{"alternate_host", {EntityType::zanREST, "orders", std::nullopt, std::nullopt, "https://alt"}, {},
                    "https://alt/orders"},
        AddressCase{"salesforce", {EntityType::salesForce, "Account", "services/data/v58.0"}, {},
                    H + "services/data/v58.0/sobjects/Account"},
        AddressCase{"quickbooks_realm", {EntityType::quickBooks, "customer", "v3"}, {}, H + "v3/company/9130/customer"},
        AddressCase{"initial_path_first", {EntityType::msDynamicsBusiness, "x", std::nullopt, {}, {}, "companies"}, {},
                    H + "companies"},
        AddressCase{"named_path_first", {EntityType::zanREST, "orders", std::nullopt}, {.entityPath = "lines"},
                    H + "lines"},
        AddressCase{"local_answers_path", {EntityType::local, "menu_path", "m"}, {.entityPath = "menu_path"},
                    "menu_path"},
        AddressCase{"local_absent_path", {EntityType::local, "menu_path", "m"}, {}, std::nullopt},
        AddressCase{"no_path", {EntityType::zanREST, std::nullopt, std::nullopt}, {}, std::nullopt},
        AddressCase{"dont_use_module", {EntityType::oracleCloud, "items", "fscmRestApi"}, {.dontUseEntityModule = true},
                    H + "items"},
        AddressCase{"named_module_oracle", {EntityType::zanREST, "items", std::nullopt},
                    {.entityModule = "fscmRestApi", .entityType = EntityType::oracleCloud},
                    H + "fscmRestApi/resources/11.13.18.05/items"},
        AddressCase{"named_module_sap_doubles_slash", {EntityType::zanREST, "A_X", std::nullopt},
                    {.entityModule = "m", .entityType = EntityType::sapHanaCloud}, H + "/A_X"},
        AddressCase{"named_module_other_kind", {EntityType::zanREST, "x", std::nullopt},
                    {.entityModule = "m", .entityType = EntityType::zanREST}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EntityAddress, AddressWithoutInstance)
{
    // The empty fourth value leaves the prefix unset so that the alternate host can be given by
    // position. With no instance, that host is the only source for the start of the address.
    const EntityDefinition oracle = Definition{EntityType::oracleCloud, "items", "fscmRestApi", {}, "https://h"}.make();
    // Oracle Cloud without an instance has no base API: the module is left out.
    EXPECT_EQ(getFullEntityUrl(nullptr, &oracle), QStringLiteral("https://h/items"));
    const EntityDefinition books = Definition{EntityType::quickBooks, "item", "v3", {}, "https://qb"}.make();
    // Without an instance there is no realm to read, so the company comes from the settings. The
    // expected text reads the same setting, which keeps the test valid when the default changes.
    EXPECT_EQ(getFullEntityUrl(nullptr, &books),
              QStringLiteral("https://qb/v3/company/") + SettingsState::instance().quickBookDefaultCompany + "/item");
    // Neither an instance nor an alternate host is given, so the result must be nullopt and not a
    // relative path that a caller might take for an address.
    const EntityDefinition noHost = Definition{EntityType::zanREST, "items", std::nullopt}.make();
    EXPECT_EQ(getFullEntityUrl(nullptr, &noHost), std::nullopt);
}

TEST_F(EntityAddress, PortHeldApartFromTheHostNameIsKept)
{
    // An instance form stores the port in its own field: every road to the host must reach it.
    const auto instance = erpInstance(QStringLiteral("http://127.0.0.1"));
    instance->hostPort = 4004;
    // The three definitions take different ways through the address building: no module, a
    // Dynamics module, and an Oracle module with its version segment. Only the start of the
    // address is compared, because the table above already covers the paths.
    for (const Definition &d : {Definition{EntityType::msDynamics, "Orders", std::nullopt},
                                Definition{EntityType::msDynamics, "Orders", "m"},
                                Definition{EntityType::oracleCloud, "items", "fscmRestApi"}}) {
        const EntityDefinition definition = d.make();
        const std::optional<QString> address = getFullEntityUrl(instance.get(), &definition);
        // Stops the test here if there is no address, since the next line reads through the
        // optional.
        ASSERT_TRUE(address.has_value());
        EXPECT_TRUE(address->startsWith(QStringLiteral("http://127.0.0.1:4004/"))) << address->toStdString();
    }
}

// The company comes back with the OAuth redirect, so it is outside input: it stays one segment.
TEST_F(EntityAddress, QuickBooksCompanyStaysOneSegment)
{
    const auto instance = erpInstance();
    // The realm holds a slash, a question mark, an equals sign and a hash, each of which would
    // change the address if it stood bare. They become %2F, %3F, %3D and %23. The dots stay as
    // they are, but with no real slash beside them they cannot climb a level.
    instance->oauthParameters = Value::parse(R"({"realmId":"9130/../../v2/admin?x=1#"})");
    const EntityDefinition books = Definition{EntityType::quickBooks, "item", "v3"}.make();
    EXPECT_EQ(getFullEntityUrl(instance.get(), &books),
              QStringLiteral("https://erp.example.com/v3/company/9130%2F..%2F..%2Fv2%2Fadmin%3Fx%3D1%23/item"));
    // The same result has to come from the second way in, where the definition is of another kind
    // and the module and the QuickBooks kind are named only in the options.
    const EntityDefinition plain = Definition{EntityType::zanREST, "item", std::nullopt}.make();
    EXPECT_EQ(getFullEntityUrl(instance.get(), &plain, {.entityModule = QStringLiteral("v3"), .entityType = EntityType::quickBooks}),
              QStringLiteral("https://erp.example.com/v3/company/9130%2F..%2F..%2Fv2%2Fadmin%3Fx%3D1%23/item"));
}

TEST_F(EntityAddress, PathPrefixWithoutDefinitionUsesTheInstalledApplication)
{
    auto instance = erpInstance();
    EXPECT_EQ(getPathPreFix(nullptr, instance.get()), QString());
    // From here on the instance has an application, whose base path is given without a slash at
    // the end; the expected prefix has one added.
    instance->application = std::make_shared<ZandoroApplication>();
    instance->application->basePath = QStringLiteral("zan/api");
    EXPECT_EQ(getPathPreFix(nullptr, instance.get()), QStringLiteral("zan/api/"));
    // This definition sets no prefix of its own, so two fallbacks compete: the application's base
    // path wins when an instance is passed, and ebs/ is used when none is.
    const EntityDefinition similar = Definition{EntityType::oracleCloudSimilar, "po", std::nullopt}.make();
    EXPECT_EQ(getPathPreFix(&similar, instance.get()), QStringLiteral("zan/api/"));
    EXPECT_EQ(getPathPreFix(&similar), QStringLiteral("ebs/"));
    EXPECT_EQ(getPathPreFix(nullptr), QString());
}

TEST_F(EntityAddress, SearchAndListAddressesUseTheQueryResource)
{
    const auto instance = erpInstance();
    const EntityDefinition account = Definition{EntityType::salesForce, "Account", "services/data/v58.0"}.make();
    // For Salesforce the object name leaves the path: the search address ends in query, and the
    // list address below names the object inside the SELECT. Oracle Cloud has no such resource
    // here, so its search address equals its ordinary entity address.
    EXPECT_EQ(getEntitySearchUrl(instance.get(), &account), H + "services/data/v58.0/query");
    EXPECT_EQ(getLovSearchUrl(instance.get(), &account, QStringLiteral("Contact")),
              H + "services/data/v58.0/query?q=SELECT+FIELDS(ALL)+from+Contact");
    const EntityDefinition books = Definition{EntityType::quickBooks, "customer", "v3"}.make();
    // This instance has no OAuth parameters, so the company segment is the default from the
    // settings.
    EXPECT_EQ(getLovSearchUrl(instance.get(), &books, QStringLiteral("Vendor")),
              H + "v3/company/" + SettingsState::instance().quickBookDefaultCompany + "/Vendor?q=SELECT+*+from+Vendor");
    const EntityDefinition oracle = Definition{EntityType::oracleCloud, "items", "fscmRestApi"}.make();
    EXPECT_EQ(getEntitySearchUrl(instance.get(), &oracle), H + "fscmRestApi/resources/11.13.18.05/items");
    // The entity name stands bare in the query: only an identifier gets an address.
    EXPECT_EQ(getLovSearchUrl(instance.get(), &account, QStringLiteral("Custom_Object__c")),
              H + "services/data/v58.0/query?q=SELECT+FIELDS(ALL)+from+Custom_Object__c");
    // Each name would alter the query in its own way: a second parameter, an added condition, a
    // second object, or a start that is not a letter. The last one ends in a line break, which a
    // pattern closed only with $ would let through.
    for (const QString &name : {QStringLiteral("X&y=1"), QStringLiteral("Account WHERE Id != null"),
                                QStringLiteral("Account,User"), QStringLiteral("1Account"), QStringLiteral("_x"),
                                QStringLiteral("Account\n")}) {
        EXPECT_EQ(getLovSearchUrl(instance.get(), &account, name), std::nullopt) << name.toStdString();
        EXPECT_EQ(getLovSearchUrl(instance.get(), &books, name), std::nullopt) << name.toStdString();
    }
}

// Record keys of ServiceNow and Dynamics.
std::shared_ptr<MenuFormField> field(const QString &name, bool key, InputType type = InputType::textField)
{
    auto made = std::make_shared<MenuFormField>(name);
    made->isPrimaryKey = key;
    // The input type decides how a key is written in a predicate: a number field may stand bare,
    // as in LineNumber=3, while a text field is quoted, as in dataAreaId='usmf'.
    made->inputType = type;
    return made;
}

// Two of the three fields are keys, with a plain field between them to show that it is skipped.
// The order of the list matters: Dynamics predicates name the keys in this order, and ServiceNow
// takes the last one that the record holds.
EntityDefinition keyed(EntityType type, const QString &path)
{
    EntityDefinition d(path, std::nullopt, type);
    d.formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{
        field("dataAreaId", true), field("Description", false), field("LineNumber", true, InputType::number)});
    return d;
}

struct KeyCase {
    const char *name;
    const char *record;
    std::optional<QString> expected;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class DynamicsKey : public EntityAddress, public testing::WithParamInterface<KeyCase> {};

TEST_P(DynamicsKey, PredicateHoldsEveryKeyAsALiteral)
{
    // Built anew for each case, so nothing that a call may store on the definition reaches the
    // next case.
    EntityDefinition definition = keyed(EntityType::msDynamics, QStringLiteral("SalesOrderLines"));
    EXPECT_EQ(getLinkForDynamics(definition, Value::parse(GetParam().record)), GetParam().expected);
}

// A number field stands bare only if its whole text is a number: "4.5" does, while "1)/Delete" and
// "7" with a line break after it are quoted. In quoted text a quote is first doubled and then
// percent-encoded, so a')/x?y# becomes a%27%27%29%2Fx%3Fy%23. Keys absent from the record are left
// out of the predicate, and a record with none of them gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Records, DynamicsKey,
    testing::Values(
        KeyCase{"text_and_number", R"({"dataAreaId":"usmf","LineNumber":3,"Description":"x"})",
                "SalesOrderLines(dataAreaId='usmf',LineNumber=3)"},
        KeyCase{"numeric_text", R"({"dataAreaId":"usmf","LineNumber":"4.5"})",
                "SalesOrderLines(dataAreaId='usmf',LineNumber=4.5)"},
        KeyCase{"one_key_only", R"({"LineNumber":1})", "SalesOrderLines(LineNumber=1)"},
        KeyCase{"no_key", R"({"Description":"x"})", std::nullopt},
        KeyCase{"quote_doubled", R"({"dataAreaId":"a')/x?y#"})", "SalesOrderLines(dataAreaId='a%27%27%29%2Fx%3Fy%23')"},
        KeyCase{"number_field_with_text_is_quoted", R"({"LineNumber":"1)/Delete"})",
                "SalesOrderLines(LineNumber='1%29%2FDelete')"},
        KeyCase{"number_then_line_break_is_quoted", R"({"LineNumber":"7\n"})", "SalesOrderLines(LineNumber='7%0A')"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EntityAddress, BusinessCentralKeyPath)
{
    const QString company = QStringLiteral("c0ffee00-1111-2222-3333-444455556666");
    // The settings object is shared, so this value holds for each call below until it is replaced
    // further down. It has the form of a GUID and therefore stands bare in companies(...).
    SettingsState::instance().d365bcCompanyId = company;
    EntityDefinition orders(QStringLiteral("salesOrders"), std::nullopt, EntityType::msDynamicsBusiness);
    orders.initialEntityPath = QStringLiteral("salesOrders");
    // Ids are GUIDs and stand bare; anything else is a quoted literal, so it cannot close the
    // predicate and address another resource.
    EXPECT_EQ(getLinkForDynamics(orders, Value::parse(R"({"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"})")),
              QStringLiteral("companies(%1)/salesOrders(0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0)").arg(company));
    EXPECT_EQ(getLinkForDynamics(orders, Value::parse(R"({"id":"a/b"})")),
              QStringLiteral("companies(%1)/salesOrders('a%2Fb')").arg(company));
    EXPECT_EQ(getLinkForDynamics(orders, Value::parse(R"({"id":"1)/companies(2"})")),
              QStringLiteral("companies(%1)/salesOrders('1%29%2Fcompanies%282')").arg(company));
    EXPECT_EQ(getLinkForDynamics(orders, Value::parse(R"({"id":"o'k"})")),
              QStringLiteral("companies(%1)/salesOrders('o%27%27k')").arg(company));
    // The company follows the same rule as the record id: this one is no GUID, so it is quoted and
    // its parenthesis and space become %29 and %20. The numeric id 42 stays bare.
    SettingsState::instance().d365bcCompanyId = QStringLiteral("CRONUS) x");
    EXPECT_EQ(getLinkForDynamics(orders, Value::parse(R"({"id":42})")),
              QStringLiteral("companies('CRONUS%29%20x')/salesOrders(42)"));
    // When the path itself is companies, the leading company part is dropped; otherwise companies
    // would stand in the address twice.
    orders.initialEntityPath = QStringLiteral("companies");
    EXPECT_EQ(getLinkForDynamics(orders, Value::parse(R"({"id":"abc"})")), QStringLiteral("companies('abc')"));
}

TEST_F(EntityAddress, ServiceNowKeyIsTheLastKeyHeldAsOneSegment)
{
    EntityDefinition incident = keyed(EntityType::serviceNow, QStringLiteral("incident"));
    // Both keys are present here and the later field, LineNumber, wins. In the next check it is
    // missing, so dataAreaId is used, with its slash and space encoded.
    EXPECT_EQ(getLinkForServiceNow(incident, Value::parse(R"({"dataAreaId":"a","LineNumber":7})")), QStringLiteral("7"));
    EXPECT_EQ(getLinkForServiceNow(incident, Value::parse(R"({"dataAreaId":"x/y z"})")), QStringLiteral("x%2Fy%20z"));
    // A key that a lenient server reads as a climb once it decodes the slashes names no record.
    EXPECT_EQ(getLinkForServiceNow(incident, Value::parse(R"({"dataAreaId":"x/../y"})")), std::nullopt);
    // Percent-encoding leaves dots unchanged, so a key of two dots cannot be made harmless by
    // encoding and has to give nullopt.
    EXPECT_EQ(getLinkForServiceNow(incident, Value::parse(R"({"dataAreaId":".."})")), std::nullopt);
    EXPECT_EQ(getLinkForServiceNow(incident, Value::parse(R"({"other":1})")), std::nullopt);
    // The key fields are kept on the definition once found.
    ASSERT_TRUE(incident.keyFields);
    // The two are dataAreaId and LineNumber; Description is not marked as a key.
    EXPECT_EQ(incident.keyFields->size(), 2);
}

} // namespace
