/*
 * Checks that deleting a form field by name takes it out of both places that hold the definition:
 * the menu_path row in the database and the data of a form open in CacheState. The test stores a
 * row, registers an open form whose data carries that row's id and a different definition text,
 * runs the deletion and parses both texts again.
 */
#include "core/document/form_header.h"
#include "core/form/menu_path_forms.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_rows_fixture.h"
#include "core/metadata/record_reads_test_support.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

using MenuPathFormsTest = MenuPathRowsFixture;

TEST_F(MenuPathFormsTest, RemovedFieldLeavesTheOpenFormsAndTheStoredDefinition)
{
    const qint64 id = insertPath(parsed(R"J({"path_url":"purchaseOrders","type":"oracleCloud","path_code":"PO",
        "module_name":"Buy","module_api":"fscmRestApi","parent_path_code":"ROOT","sequence":5,
        "entity_definition":"{\"entity\":{\"entityPath\":\"purchaseOrders\",\"formFields\":\"[{\\\"name\\\":\\\"PoNumber\\\"}]\"}}"})J"));
    EntityDefinition definition(QStringLiteral("menu_path"), std::nullopt, EntityType::local);
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    // The name a stands twice, so the expected b, c shows that every field of that name goes and
    // not just the first.
    for (const char *name : {"a", "b", "a", "c"})
        fields->append(std::make_shared<MenuFormField>(QString::fromLatin1(name)));
    EntityDefinition stored(QStringLiteral("purchaseOrders"), std::nullopt, EntityType::oracleCloud);
    stored.formFields = fields;

    auto form = std::make_shared<FormHeader>();
    form->entityDefinition = std::make_shared<EntityDefinition>(definition);
    form->formData = std::make_shared<Value>(Value::object());
    (*form->formData)["id"] = id;
    (*form->formData)["entity_definition"] = stored.entityForDb().toStdString();
    // The deletion is handed only the field name, so the form must be registered before the call.
    CacheState::instance().allActiveOpenForms.insert(QStringLiteral("menu_path_form"), form);

    EXPECT_TRUE(awaitTask(MenuPathForms::deleteFieldsFromEntityDefinition(parsed(R"J({"name":"a"})J"))));

    // The row began with the single field PoNumber; b and c can reach it only from the open form's
    // definition.
    for (const Value &text : {storedPath(id)["entity_definition"], (*form->formData)["entity_definition"]}) {
        const EntityDefinition reread = EntityDefinition::fromString(value::toQString(text));
        ASSERT_TRUE(reread.formFields);
        QStringList names;
        for (const auto &f : *reread.formFields)
            names << f->name.value_or(QString());
        EXPECT_EQ(names, (QStringList{"b", "c"}));
    }
    EXPECT_EQ(storedPath(id)["path_code"], "PO");
}

} // namespace
