#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/row_address.h"
#include "core/shell/global_states.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<MenuFormField> field(const char *name, InputType type, bool key)
{
    auto f = std::make_shared<MenuFormField>(QString::fromLatin1(name));
    f->inputType = type;
    f->isPrimaryKey = key;
    return f;
}

struct RowCase {
    const char *name;
    EntityType kind;
    const char *entityPath;
    std::vector<std::shared_ptr<MenuFormField>> fields;
    Value row;
    std::optional<QString> expected; // absent: the row names no address that may be sent
};

void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }

class RowAddresses : public testing::TestWithParam<RowCase> {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

TEST_P(RowAddresses, AreTheRowsOwnOnTheInstance)
{
    const RowCase &c = GetParam();
    AppInstance instance;
    instance.type = c.kind;
    instance.hostName = QStringLiteral("https://erp.example.com");
    instance.hostPort = 8443;
    EntityDefinition definition(QString::fromLatin1(c.entityPath), std::nullopt, c.kind);
    if (c.kind == EntityType::sapHanaCloud)
        definition.pathPreFix = QStringLiteral("sap/opu/odata/sap/API_SO/");
    definition.formFields = std::make_shared<EntityDefinition::FieldList>();
    for (const auto &f : c.fields)
        definition.formFields->append(f);
    EXPECT_EQ(RowAddress::of(c.row, definition, &instance), c.expected);
}

const auto sap = EntityType::sapHanaCloud;
const char *const kRoot = "https://erp.example.com:8443/sap/opu/odata/sap/API_SO/";
QString at(const char *path) { return QString::fromLatin1(kRoot) + QString::fromLatin1(path); }

INSTANTIATE_TEST_SUITE_P(
    Rows, RowAddresses,
    testing::Values(
        RowCase{"V2 link naming the gateway's internal host", sap, "A_Order", {},
                Value{{"__metadata", Value{{"uri", "http://sapgw01:50000/sap/opu/odata/sap/API_SO/A_Order('1')"}}}},
                at("A_Order('1')")},
        RowCase{"V2 link on the instance's own host", sap, "A_Order", {},
                Value{{"__metadata", Value{{"uri", at("A_Order('1')").toStdString()}}}}, at("A_Order('1')")},
        RowCase{"V2 link into another service", sap, "A_Order", {},
                Value{{"__metadata", Value{{"uri", "http://sapgw01/sap/opu/odata/sap/OTHER/A_Order('1')"}}}}, std::nullopt},
        RowCase{"V4 relative edit link", sap, "A_Order", {}, Value{{"@odata.editLink", "A_Order(7)"}}, at("A_Order(7)")},
        RowCase{"V4 minimal metadata, one number key", sap, "A_Order",
                {field("ID", InputType::number, true), field("customer", InputType::textField, false)},
                Value{{"ID", 5}, {"customer", "Acme"}}, at("A_Order(5)")},
        RowCase{"V4 minimal metadata, a text key is quoted", sap, "A_Order", {field("Code", InputType::textField, true)},
                Value{{"Code", "O'1"}}, at("A_Order('O%27%271')")},
        RowCase{"V4 minimal metadata, two keys", sap, "A_OrderItem",
                {field("Order", InputType::number, true), field("Item", InputType::textField, true)},
                Value{{"Order", 5}, {"Item", "10"}}, at("A_OrderItem(Order=5,Item='10')")},
        RowCase{"a text key with a slash stays one segment", sap, "A_Order", {field("Code", InputType::textField, true)},
                Value{{"Code", "A/B"}}, at("A_Order('A%2FB')")},
        RowCase{"a link out of the service gives way to the keys", sap, "A_Order", {field("Code", InputType::textField, true)},
                Value{{"Code", "A/B"},
                      {"__metadata", Value{{"uri", "https://erp.example.com:8443/sap/opu/odata/sap/API_SO/..;/OTHER/A_Order('1')"}}}},
                at("A_Order('A%2FB')")},
        RowCase{"a link naming the service root gives way to the keys", sap, "A_Order",
                {field("ID", InputType::number, true)}, Value{{"ID", 5}, {"@odata.editLink", kRoot}}, at("A_Order(5)")},
        // A link that names a collection (the record's lines, the entity's set) is no record's
        // address: opened, it would show the first line as the record, and a save would act on
        // the collection.
        RowCase{"a link naming the record's lines gives way to the keys", sap, "A_Order", {field("ID", InputType::number, true)},
                Value{{"ID", 5}, {"__metadata", Value{{"uri", at("A_Order(5)/to_Item").toStdString()}}}}, at("A_Order(5)")},
        RowCase{"a link naming the entity set gives way to the keys", sap, "A_Order", {field("ID", InputType::number, true)},
                Value{{"ID", 5}, {"@odata.editLink", "A_Order"}}, at("A_Order(5)")},
        RowCase{"a link naming a collection without keys names nothing", sap, "A_Order", {},
                Value{{"__metadata", Value{{"uri", at("A_Order(5)/to_Item").toStdString()}}}}, std::nullopt},
        RowCase{"a key that reads as a climb names nothing", sap, "A_Order", {field("Code", InputType::textField, true)},
                Value{{"Code", "../../OTHER/A_Order('1')"}}, std::nullopt},
        RowCase{"a key without its value names nothing", sap, "A_OrderItem",
                {field("Order", InputType::number, true), field("Item", InputType::textField, true)}, Value{{"Order", 5}},
                std::nullopt},
        RowCase{"no key and no link", sap, "A_Order", {field("customer", InputType::textField, false)},
                Value{{"customer", "Acme"}}, std::nullopt},
        RowCase{"Dynamics row by its keys", EntityType::msDynamics, "SalesOrders",
                {field("dataAreaId", InputType::textField, true), field("Number", InputType::number, true)},
                Value{{"dataAreaId", "usmf"}, {"Number", 3}},
                QStringLiteral("https://erp.example.com:8443/data/SalesOrders(dataAreaId='usmf',Number=3)")}),
    [](const testing::TestParamInfo<RowCase> &info) {
        std::string name;
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(RowAddressOneEntity, OnlyAKeyedLastSegmentNamesOneRecord)
{
    const std::vector<std::pair<const char *, bool>> cases{
        {"https://h/data/Orders(5)", true},
        {"https://h/odata/v4/orders/OrderLines(order_ID=2,lineNo=1)", true},
        {"Orders('A')", true},
        {"https://h/data/Orders(5)/Lines", false},
        {"https://h/data/Orders", false},
        {"https://h/data/Orders(5)/$count", false},
        {"https://h/data/Orders()", false},
        {"https://h/data/Orders(5)/", true},
    };
    for (const auto &[address, one] : cases)
        EXPECT_EQ(RowAddress::namesOneEntity(QString::fromLatin1(address)), one) << address;
}

} // namespace
