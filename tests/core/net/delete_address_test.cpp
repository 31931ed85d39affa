#include "core/document/form_header.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/delete_address.h"
#include "core/shell/global_states.h"
#include "support/held_address.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

struct DeleteCase {
    const char *name;
    EntityType kind;
    std::optional<QString> entityPath;
    std::optional<QString> fullEntityPath;
    Value formData;
    std::optional<QString> expected; // absent: refused
    bool builtHere = false;
    const char *keyField = nullptr; // the definition's primary key, as the form's fields name it
};

void PrintTo(const DeleteCase &c, std::ostream *os) { *os << c.name; }

class DeleteAddresses : public testing::TestWithParam<DeleteCase> {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

TEST_P(DeleteAddresses, PerKind)
{
    const DeleteCase &c = GetParam();
    AppInstance instance;
    instance.type = c.kind;
    instance.hostName = QStringLiteral("https://h.example.com");
    instance.hostPort = 8443;
    instance.baseApi = QStringLiteral("11.13.18.05");
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("orders"), QStringLiteral("fscm"), c.kind);
    definition->pathPreFix = QStringLiteral("api/now/table/");
    if (c.keyField) {
        auto key = std::make_shared<MenuFormField>(QString::fromLatin1(c.keyField));
        key->inputType = InputType::textField;
        key->isPrimaryKey = true;
        definition->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{key});
    }
    auto document = FormHeader::withData(std::make_shared<Value>(c.formData), definition);
    document->entityPath = c.entityPath;
    // The document holds an address only as the rule made it: a text the rule would not make (a
    // climb, a user in it) is no address it can hold, and the case then holds none.
    if (c.fullEntityPath) {
        QUrl root(*c.fullEntityPath);
        root.setPath(QStringLiteral("/"));
        if (const std::optional<net::RequestAddress> made =
                net::RequestAddress::ofServerLink(*c.fullEntityPath, {root, root}, net::RequestAddress::Use::read))
            document->fullEntityPath = made->held();
    }
    if (!c.expected) {
        EXPECT_THROW((void)net::deleteAddress(instance, *document), std::runtime_error);
        return;
    }
    const net::DeleteAddress answered = net::deleteAddress(instance, *document);
    EXPECT_EQ(answered.address.text(), *c.expected);
    EXPECT_EQ(answered.isBuiltHere, c.builtHere);
}

const QString kFull = QStringLiteral("https://o.example.com/orders/7");
const QString kOracleRoot = QStringLiteral("https://h.example.com:8443/fscm/resources/11.13.18.05/");
const QString kOracleFull = kOracleRoot + QStringLiteral("orders/7");
const QString kOracleKey = kOracleRoot + QStringLiteral("orders/7");
const QString kSapRecord = QStringLiteral("https://h.example.com:8443/api/now/table/orders('7')");
const QString kSalesForceFull = QStringLiteral("https://h.example.com:8443/services/data/v58.0/sobjects/orders/7");

INSTANTIATE_TEST_SUITE_P(
    Kinds, DeleteAddresses,
    testing::Values(
        DeleteCase{"oracle full path inside its service is kept", EntityType::oracleCloud, kOracleFull, std::nullopt,
                   Value::object(), kOracleFull},
        DeleteCase{"oracle full path on another host is refused", EntityType::oracleCloud, kFull, std::nullopt,
                   Value::object(), std::nullopt},
        DeleteCase{"oracle full path climbing out of its service is refused", EntityType::oracleCloud,
                   QStringLiteral("https://h.example.com:8443/fscm/resources/11.13.18.05/%2e%2e/%2e%2e/hcm/orders/7"),
                   std::nullopt, Value::object(), std::nullopt},
        // A record opened on a row holds the address the rule made: the delete takes it as made.
        DeleteCase{"oracle held address naming the record is taken as held", EntityType::oracleCloud, std::nullopt,
                   kOracleFull, Value::object(), kOracleFull},
        DeleteCase{"oracle held address, without the query it was read with", EntityType::oracleCloud, std::nullopt,
                   kOracleFull + QStringLiteral("?expand=lines"), Value::object(), kOracleFull},
        DeleteCase{"oracle held collection is refused", EntityType::oracleCloud, std::nullopt,
                   kOracleRoot + QStringLiteral("orders"), Value::object(), std::nullopt},
        DeleteCase{"sap held link that climbs back into its service is not taken for a write", EntityType::sapHanaCloud,
                   std::nullopt, QStringLiteral("https://h.example.com:8443/api/now/table/x/../orders('7')"),
                   Value::object(), std::nullopt},
        DeleteCase{"dynamics host, port, prefix and path", EntityType::msDynamics, QStringLiteral("SalesOrders(1)"),
                   std::nullopt, Value::object(), QStringLiteral("https://h.example.com:8443/data/SalesOrders(1)"), true},
        DeleteCase{"servicenow by sys_id", EntityType::serviceNow, std::nullopt, std::nullopt, Value{{"sys_id", "abc"}},
                   QStringLiteral("https://h.example.com:8443/api/now/table/orders/abc"), true},
        DeleteCase{"servicenow without sys_id would name the table", EntityType::serviceNow, std::nullopt, std::nullopt,
                   Value{{"sys_id", " "}}, std::nullopt},
        DeleteCase{"sap own path, taken against the service root", EntityType::sapHanaCloud, QStringLiteral("Orders('7')"),
                   kFull, Value::object(), QStringLiteral("https://h.example.com:8443/api/now/table/Orders('7')")},
        DeleteCase{"sap saved record: its full path, on the instance", EntityType::sapHanaCloud, std::nullopt,
                   QStringLiteral("https://h.example.com:8443/api/now/table/orders('7')"), Value::object(),
                   QStringLiteral("https://h.example.com:8443/api/now/table/orders('7')")},
        DeleteCase{"sap link naming the gateway's own host goes to the instance's", EntityType::sapHanaCloud,
                   QStringLiteral("http://gateway.internal:50000/api/now/table/orders('7')"), std::nullopt, Value::object(),
                   QStringLiteral("https://h.example.com:8443/api/now/table/orders('7')")},
        DeleteCase{"sap link into another service is refused", EntityType::sapHanaCloud, std::nullopt, kFull,
                   Value::object(), std::nullopt},
        DeleteCase{"dynamics whole address is never put behind the host again", EntityType::msDynamics,
                   QStringLiteral("https://h.example.com:8443/data/SalesOrders(1)"), std::nullopt, Value::object(),
                   QStringLiteral("https://h.example.com:8443/data/SalesOrders(1)"), true},
        DeleteCase{"salesforce own path", EntityType::salesForce, kSalesForceFull, std::nullopt, Value::object(),
                   kSalesForceFull},
        DeleteCase{"salesforce path on another host is refused", EntityType::salesForce, kFull, std::nullopt,
                   Value::object(), std::nullopt},
        DeleteCase{"sap link climbing into another service is refused", EntityType::sapHanaCloud, std::nullopt,
                   QStringLiteral("https://h.example.com:8443/api/now/table/../../OTHER_SRV/orders('7')"), Value::object(),
                   std::nullopt},
        DeleteCase{"sap user information is dropped", EntityType::sapHanaCloud, std::nullopt,
                   QStringLiteral("https://x:y@h.example.com:8443/api/now/table/orders('7')"), Value::object(),
                   QStringLiteral("https://h.example.com:8443/api/now/table/orders('7')")},
        // A record whose own link is refused goes to its key address, or nowhere: never the collection.
        DeleteCase{"oracle link with parameters on its dots goes to its key address", EntityType::oracleCloud,
                   kOracleRoot + QStringLiteral("..;/hcm/orders/9"), std::nullopt, Value{{"id", "7"}}, kOracleKey, false, "id"},
        DeleteCase{"oracle link with encoded slashes goes to its key address", EntityType::oracleCloud,
                   kOracleRoot + QStringLiteral("..%2F..%2Fhcm/orders/9"), std::nullopt, Value{{"id", "7"}}, kOracleKey, false,
                   "id"},
        DeleteCase{"oracle link naming the service root goes to its key address", EntityType::oracleCloud, kOracleRoot,
                   std::nullopt, Value{{"id", "7"}}, kOracleKey, false, "id"},
        // An own link inside the service that names a collection says the record is not where its
        // key is: nothing is sent, not even to the key address.
        DeleteCase{"oracle link naming the collection is refused", EntityType::oracleCloud,
                   kOracleRoot + QStringLiteral("orders/"), std::nullopt, Value{{"id", "7"}}, std::nullopt, false, "id"},
        DeleteCase{"oracle link naming the collection with parameters is refused", EntityType::oracleCloud,
                   kOracleRoot + QStringLiteral("orders;x=1"), std::nullopt, Value{{"id", "7"}}, std::nullopt, false, "id"},
        DeleteCase{"oracle link naming another entity's collection is refused", EntityType::oracleCloud,
                   kOracleRoot + QStringLiteral("suppliers"), std::nullopt, Value{{"id", "7"}}, std::nullopt, false, "id"},
        DeleteCase{"oracle link naming a record's child collection is refused", EntityType::oracleCloud,
                   kOracleRoot + QStringLiteral("orders/7/child/lines"), std::nullopt, Value{{"id", "7"}}, std::nullopt, false,
                   "id"},
        DeleteCase{"oracle link naming a record of another entity is refused", EntityType::oracleCloud,
                   kOracleRoot + QStringLiteral("suppliers/7"), std::nullopt, Value{{"id", "7"}}, std::nullopt, false, "id"},
        DeleteCase{"oracle link reaching its record by climbing goes to its key address", EntityType::oracleCloud,
                   kOracleRoot + QStringLiteral("x/../orders/9"), std::nullopt, Value{{"id", "7"}}, kOracleKey, false, "id"},
        DeleteCase{"oracle link's own query is not carried", EntityType::oracleCloud,
                   kOracleFull + QStringLiteral("?expand=all"), std::nullopt, Value::object(), kOracleFull},
        DeleteCase{"oracle link refused and no key is refused", EntityType::oracleCloud,
                   kOracleRoot + QStringLiteral("%252E%252E/hcm/orders/9"), std::nullopt, Value::object(), std::nullopt, false,
                   "id"},
        DeleteCase{"oracle without link or key never names the collection", EntityType::oracleCloud, std::nullopt,
                   std::nullopt, Value::object(), std::nullopt, false, "id"},
        DeleteCase{"oracle key value is one segment", EntityType::oracleCloud, std::nullopt, std::nullopt,
                   Value{{"id", "A/B 1"}}, kOracleRoot + QStringLiteral("orders/A%2FB%201"), false, "id"},
        DeleteCase{"oracle key that climbs is refused", EntityType::oracleCloud, std::nullopt, std::nullopt,
                   Value{{"id", "../hcm/1"}}, std::nullopt, false, "id"},
        DeleteCase{"oracle key of dots is refused", EntityType::oracleCloud, std::nullopt, std::nullopt, Value{{"id", ".."}},
                   std::nullopt, false, "id"},
        DeleteCase{"servicenow sys_id naming another table is refused", EntityType::serviceNow, std::nullopt, std::nullopt,
                   Value{{"sys_id", "../sys_user/1"}}, std::nullopt},
        DeleteCase{"servicenow sys_id of dots is refused", EntityType::serviceNow, std::nullopt, std::nullopt,
                   Value{{"sys_id", ".."}}, std::nullopt},
        DeleteCase{"servicenow sys_id of one dot is refused", EntityType::serviceNow, std::nullopt, std::nullopt,
                   Value{{"sys_id", "."}}, std::nullopt},
        DeleteCase{"servicenow sys_id is one segment", EntityType::serviceNow, std::nullopt, std::nullopt,
                   Value{{"sys_id", "a b?c#d"}}, QStringLiteral("https://h.example.com:8443/api/now/table/orders/a%20b%3Fc%23d"),
                   true},
        DeleteCase{"sap link's own query is not carried", EntityType::sapHanaCloud, std::nullopt,
                   kSapRecord + QStringLiteral("?sap-client=999"), Value::object(), kSapRecord},
        DeleteCase{"sap link with parameters on its dots is refused", EntityType::sapHanaCloud, std::nullopt,
                   QStringLiteral("https://h.example.com:8443/api/now/table/..;/OTHER_SRV/orders('7')"), Value::object(),
                   std::nullopt},
        DeleteCase{"local records are not deleted on a back end", EntityType::local, kFull, std::nullopt, Value::object(),
                   std::nullopt},
        DeleteCase{"external REST has no delete road", EntityType::externalREST, kFull, std::nullopt, Value::object(),
                   std::nullopt}));

// A delete outside the instance's service is refused before anything is sent, naming the record.
TEST(DeleteAddressRefusal, NamesTheRecord)
{
    AppInstance instance;
    instance.type = EntityType::sapHanaCloud;
    instance.hostName = QStringLiteral("https://h.example.com");
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("A_Order"), std::nullopt, EntityType::sapHanaCloud);
    definition->pathPreFix = QStringLiteral("sap/API_SO/");
    definition->entityName = QStringLiteral("A_Order");
    auto key = std::make_shared<MenuFormField>(QStringLiteral("ID"));
    key->inputType = InputType::textField;
    key->isPrimaryKey = true;
    definition->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{key});
    auto document = FormHeader::withData(std::make_shared<Value>(Value{{"ID", "7"}}), definition);
    // A record whose held address (a link the server wrote, taken inside the record's own
    // service when it was read) lies in another service than the entity's.
    document->fullEntityPath = heldServerLink(QStringLiteral("https://h.example.com/sap/OTHER_SRV/A_Order('7')"));
    try {
        (void)net::deleteAddress(instance, *document);
        ADD_FAILURE() << "a delete into another service was addressed";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("the address of A_Order('7') lies outside the instance's service; nothing was sent"));
    }
}

} // namespace
