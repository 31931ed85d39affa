#include "core/metadata/menu_path.h"
#include "core/metadata/record_reads.h"

#include "support/printers.h"
#include "record_reads_test_support.h"

#include <gtest/gtest.h>

namespace {

// A full menu_path row as the database hands it over.
Value storedRow()
{
    return parsed(R"J({
        "id": 12, "path_url": "purchaseOrders", "type": "oracleCloud", "application_code": "Oracle",
        "path_code": "PO", "module_name": "Procurement", "module_api": "fscmRestApi",
        "parent_path_url": null, "parent_path_code": null, "post_path_code": "PO_POST", "label": "Orders",
        "icon": "shopping_cart", "description": "Purchase orders", "instance_name": "ERP1", "post_url": "purchaseOrders",
        "default_trnx": null, "result_display": "TABLE", "path_type": "ONLY_FORM",
        "entity_definition": "{\"entity\":{}}", "navigation_group": "BUY", "allow_get": 1, "allow_post": 1,
        "allow_patch": 0, "allow_delete": 0, "use_path_from_data_to_post": 0, "enable_single_form_submission": 1,
        "sequence": 40, "path_url_as_child": "lines", "alternate_host": null, "path_pre_fix": "v1",
        "before_get": "a()", "after_get": null, "before_patch": null, "after_patch": null, "before_post": null,
        "after_post": null, "before_delete": null, "after_delete": "z()", "rest_table_name": "PO_HEADERS_ALL",
        "post_path_codes": "{\"lines\":\"PO_LINES\"}", "single_entity_for_post": 1, "as_child_show_in_main": 0,
        "print_template_code": "PO_PRINT", "cascade_patch": 1, "cascade_post": 1, "cascade_delete": 0,
        "base_table_name": "po_headers", "default_display": "FormDisplayType.table",
        "data_source_path_code": "DS", "data_source_instance_code": "ERP2", "data_source_path_url": "orders2"})J");
}

} // namespace

TEST(MenuPathFromMap, RowRoundTripLeavesOutOnlyUnheldColumns)
{
    const Value stored = storedRow();
    const Value row = MenuPath::fromMap(stored).toMapFromEntity();
    for (const auto &[key, v] : stored.items()) {
        if (key == "entity_definition" || key.rfind("cascade_", 0) == 0) {
            EXPECT_FALSE(row.contains(key)) << key; // an update keeps what the record does not hold
            continue;
        }
        ASSERT_TRUE(row.contains(key)) << key;
        EXPECT_EQ(row[key], v) << key;
    }
    QStringList expectedOrder = MenuPath::entityColumnNames();
    expectedOrder.removeAll(QStringLiteral("entity_definition"));
    for (const char *c : {"cascade_patch", "cascade_post", "cascade_delete"})
        expectedOrder.removeAll(QString::fromLatin1(c));
    EXPECT_EQ(keysOf(row), expectedOrder);
}

TEST(MenuPathFromMap, DerivedEntityDefinition)
{
    const MenuPath path = MenuPath::fromMap(storedRow());
    ASSERT_TRUE(path.entityDefinition);
    const EntityDefinition &d = *path.entityDefinition;
    EXPECT_EQ(d.entityName, QStringLiteral("PO"));
    EXPECT_EQ(d.entityPathCode, QStringLiteral("PO"));
    EXPECT_EQ(d.menuPathCode, QStringLiteral("PO"));
    EXPECT_EQ(d.entityPath, QStringLiteral("purchaseOrders"));
    EXPECT_EQ(d.entityModule, QStringLiteral("fscmRestApi"));
    EXPECT_EQ(d.entityInstanceCode, QStringLiteral("ERP1"));
    EXPECT_EQ(d.postPathCodeInDb, QStringLiteral("PO_POST"));
    EXPECT_EQ(d.entityType, EntityType::oracleCloud);
    EXPECT_EQ(d.entityHierarchyType, EntityHierarchyType::parent);
    EXPECT_EQ(d.defaultDisplay, FormDisplayType::table);
    EXPECT_EQ(d.allowGet, 1);
    EXPECT_EQ(d.allowPatch, 0);
    EXPECT_TRUE(!d.formFields || d.formFields->isEmpty());
}

TEST(MenuPathFromMap, KeyPrecedenceAndDefaults)
{
    struct Case {
        const char *json;
        std::optional<int> allowGet;
        std::optional<int> sequence;
        std::optional<QString> pathUrl;
        std::optional<QString> label;
    };
    const std::vector<Case> cases{
        {R"J({"allowGet":0,"allow_get":1,"path_url":"a","pathUrl":"b"})J", 0, 9999, "a", "A "},
        {R"J({"allowGet":"x","allow_get":"1","pathUrl":"itemNumber","sequence":"abc"})J", 1, 9999, "itemNumber",
         "Item Number "},
        {R"J({"path_url":"item_master","label":"null","sequence":""})J", std::nullopt, 9999, "item_master",
         "Item Master"},
        {R"J({"PATH_URL":"x","label":"Mine","sequence":"12.5"})J", std::nullopt, 12, "x", "Mine"},
    };
    for (const Case &c : cases) {
        const MenuPath p = MenuPath::fromMap(parsed(c.json));
        EXPECT_EQ(p.allowGet, c.allowGet) << c.json;
        EXPECT_EQ(p.sequence, c.sequence) << c.json;
        EXPECT_EQ(p.pathUrl, c.pathUrl) << c.json;
        EXPECT_EQ(p.label, c.label) << c.json;
    }
}

TEST(MenuPathFromMap, PostPathCodesOnlyFromObjects)
{
    EXPECT_FALSE(MenuPath::fromMap(parsed(R"J({"post_path_codes":"[1,2]"})J")).postPathCodes);
    EXPECT_FALSE(MenuPath::fromMap(parsed(R"J({"post_path_codes":"{bad"})J")).postPathCodes);
    const MenuPath p = MenuPath::fromMap(parsed(R"J({"postPathCodes":{"a":"B"}})J"));
    ASSERT_TRUE(p.postPathCodes);
    EXPECT_EQ(p.toMapFromEntity()["post_path_codes"], R"J({"a":"B"})J");
}

TEST(MenuPathFromMap, TextColumnsRejectOtherKinds)
{
    EXPECT_THROW((void)MenuPath::fromMap(parsed(R"J({"module_name":3})J")), RecordTypeError);
    EXPECT_THROW((void)MenuPath::fromMap(parsed(R"J({"type":1})J")), RecordTypeError);
}

TEST(MenuPathRows, NewPathAndMenuEntryKinds)
{
    MenuPath built;
    const Value row = built.toMapFromEntity();
    EXPECT_EQ(row["id"], -1);
    EXPECT_EQ(row["default_display"], "null");
    EXPECT_EQ(row["type"], "null"); // the one stored form of "no type"

    // A scan entry has no entity kind, yet writing it back must not wipe its stored kind.
    for (const char *kind : {"scan", "modulePath", "EntityType.scan"}) {
        Value stored = parsed(R"J({"id":1,"path_url":"scanner","module_name":"m","module_api":"m"})J");
        stored["type"] = kind;
        const MenuPath p = MenuPath::fromMap(stored);
        EXPECT_EQ(p.type, std::nullopt);
        EXPECT_EQ(p.toMapFromEntity()["type"], kind);
    }
}

TEST(MenuPathCopy, SharesDefinitionDropsIdAndFields)
{
    MenuPath original = MenuPath::fromMap(storedRow());
    original.formFields.append(std::make_shared<MenuFormField>(QStringLiteral("a")));
    original.childMenus = std::make_shared<MenuPath::PathList>();
    const MenuPath copy = MenuPath::withCopy(original);
    EXPECT_EQ(copy.id, std::nullopt);
    EXPECT_TRUE(copy.formFields.isEmpty());
    EXPECT_EQ(copy.entityDefinition, original.entityDefinition);
    EXPECT_EQ(copy.childMenus, original.childMenus);
    EXPECT_EQ(copy.pathCode, QStringLiteral("PO"));
}
