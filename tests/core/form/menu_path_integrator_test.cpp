/*
 * Checks how the values of a document are merged into the stored fields of its menu path. The
 * fixture saves one path row in the test database, builds documents whose keys act as field names,
 * and reads the menu_form_field rows back after each merge. The tests cover naming and numbering
 * of new fields, names that are already stored, finding the path through the entity definition,
 * and undoing a merge that fails halfway.
 */
#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/form/menu_path_integrator.h"
#include "core/foundation/capital_words.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class MenuPathIntegratorTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        Value row = Value::object();
        row["path_url"] = "items";
        row["module_name"] = "Inventory";
        row["module_api"] = "inv";
        row["path_code"] = "ITEMS";
        row["application_code"] = "Local";
        row["entity_definition"] = R"({"entity":{"entityPath":"items"}})";
        // The path must be saved before anything else, because its new id links the fields in
        // addStored and selects the rows in fields and storedDefinition.
        const auto saved = LocalDataRepository::saveEntity<MenuPath>(row, std::nullopt, true);
        m_pathId = value::toQString((*saved)["id"]).toLongLong();
        // Read back from the database, so that documents carry the path as it is stored, id
        // included.
        m_path = std::make_shared<MenuPath>(*LocalDataRepository::findEntityById<MenuPath>(m_pathId));
    }

    // The values are all the same, as only the keys matter to these tests. With withPath false the
    // document has no menuPath, and the path has to be found through its entityDefinition.
    std::shared_ptr<FormHeader> document(std::initializer_list<const char *> names, bool withPath = true)
    {
        auto form = std::make_shared<FormHeader>();
        form->formData = std::make_shared<Value>(Value::object());
        for (const char *name : names)
            (*form->formData)[name] = "x";
        if (withPath)
            form->menuPath = m_path;
        return form;
    }
    void addStored(const char *name, int sequence)
    {
        MenuFormField field{QString::fromLatin1(name)};
        field.menuPathId = m_pathId;
        field.sequence = sequence;
        ASSERT_TRUE(LocalDataRepository::save(field, true));
    }
    // A read that yields no value counts as no fields.
    std::vector<MenuFormField> fields()
    {
        return LocalDataRepository::getMenuFields<MenuFormField>(m_pathId).value_or(std::vector<MenuFormField>());
    }
    // The fields added since `before`, in id order.
    std::vector<MenuFormField> newFields(const std::vector<MenuFormField> &before)
    {
        auto all = fields();
        // Told apart by id and not by name, so a field added a second time under a stored name
        // would still show up as new.
        std::erase_if(all, [&](const MenuFormField &f) {
            return std::any_of(before.begin(), before.end(), [&](const MenuFormField &b) { return b.id == f.id; });
        });
        // The tests address the result by position; sorting by id frees them from the order in
        // which the query returns rows.
        std::sort(all.begin(), all.end(), [](const MenuFormField &x, const MenuFormField &y) { return x.id < y.id; });
        return all;
    }

    QString storedDefinition()
    {
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            if (row["id"] == m_pathId)
                return value::toQString(row["entity_definition"]);
        return {};
    }

    qint64 m_pathId = 0;
    std::shared_ptr<MenuPath> m_path;
};

} // namespace

TEST_F(MenuPathIntegratorTest, EveryValueBecomesATextFieldOfAnEmptyPath)
{
    // A document without values answers false and stores nothing, although its path is known.
    EXPECT_FALSE(awaitTask(MenuPathIntegrator::updateEntityDefinition(document({}))));
    EXPECT_TRUE(fields().empty());

    ASSERT_TRUE(awaitTask(MenuPathIntegrator::updateEntityDefinition(document({"itemNumber", "description", "quantity"}))));
    const auto stored = fields();
    ASSERT_EQ(stored.size(), 3u);
    const QStringList names{"itemNumber", "description", "quantity"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].name, names[i]);
        // Sequences go up in steps of ten in document order: itemNumber gets 10, description 20
        // and quantity 30.
        EXPECT_EQ(stored[i].sequence, 10 * (i + 1));
        EXPECT_EQ(stored[i].label, foundation::getCapitalWords(names[i]));
        EXPECT_EQ(stored[i].description, stored[i].label);
        EXPECT_EQ(stored[i].inputType, InputType::textField);
        EXPECT_EQ(stored[i].menuPathId, m_pathId);
        EXPECT_EQ(stored[i].applicationCode, QStringLiteral("Local"));
    }
    // A second run over the same document adds nothing.
    ASSERT_TRUE(awaitTask(MenuPathIntegrator::updateEntityDefinition(document({"itemNumber", "description", "quantity"}))));
    EXPECT_EQ(fields().size(), 3u);
}

TEST_F(MenuPathIntegratorTest, OnlyUnknownNamesAreAddedNumberedFromTen)
{
    addStored("a", 50);
    addStored("b", 60);
    const QString definitionBefore = storedDefinition();
    const auto before = fields();
    ASSERT_EQ(before.size(), 2u);
    // Names are compared exactly: a and b are known, while A differs by case and " b" by its
    // leading blank, so both count as new along with c.
    ASSERT_TRUE(awaitTask(MenuPathIntegrator::updateEntityDefinition(document({"a", "b", "c", "A", " b"}))));
    const auto added = newFields(before);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0].name, QStringLiteral("c"));
    // Numbering starts at 10 again and does not go on from the stored 50 and 60, so c gets 10, A
    // 20 and " b" 30.
    EXPECT_EQ(added[0].sequence, 10);
    EXPECT_EQ(added[1].name, QStringLiteral("A"));
    EXPECT_EQ(added[2].name, QStringLiteral(" b"));
    EXPECT_EQ(added[2].sequence, 30);
    EXPECT_EQ(storedDefinition(), definitionBefore);
    // storedDefinition answers an empty string when no row matches, and two empty strings would
    // pass the comparison above.
    EXPECT_FALSE(definitionBefore.isEmpty());
}

TEST_F(MenuPathIntegratorTest, PathFoundFromTheDefinitionOrNone)
{
    auto form = document({"qty"}, false);
    EntityDefinition::Params params;
    // These three values repeat the path_url, module_api and path_code that SetUp stored, so
    // exactly one row matches.
    params.entityPath = QStringLiteral("items");
    params.entityModule = QStringLiteral("inv");
    params.entityPathCode = QStringLiteral("ITEMS");
    form->entityDefinition = std::make_shared<EntityDefinition>(EntityDefinition::noParams(params));
    ASSERT_EQ(MenuPathIntegrator::findExistingMenuPathRecords(*form->entityDefinition).size(), 1u);
    EXPECT_TRUE(awaitTask(MenuPathIntegrator::updateEntityDefinition(form)));
    EXPECT_EQ(fields().size(), 1u);

    // The field qty is stored by now, but a repeated merge answers true, as the first test shows.
    // The false here comes from the path, which is no longer found.
    form->entityDefinition->entityPath = QStringLiteral("other");
    EXPECT_FALSE(awaitTask(MenuPathIntegrator::updateEntityDefinition(form)));
    form->entityDefinition.reset();
    EXPECT_FALSE(awaitTask(MenuPathIntegrator::updateEntityDefinition(form)));
}

// The new fields of one merge are saved together: when one of them is refused, none is kept, and
// the path's stored fields stay as they were.
TEST_F(MenuPathIntegratorTest, NewFieldsAreSavedAllOrNothing)
{
    addStored("a", 50);
    // The trigger makes the database itself refuse one insert. Since bad stands between first and
    // last, a field has already been inserted when the failure comes and has to be taken back.
    database().exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON menu_form_field WHEN NEW.name = 'bad' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(awaitTask(MenuPathIntegrator::updateEntityDefinition(document({"a", "first", "bad", "last"}))));
    ASSERT_EQ(fields().size(), 1u);
    EXPECT_EQ(fields().front().name, QStringLiteral("a"));

    database().exec("DROP TRIGGER refuse_bad");
    // The same document goes through once the trigger is gone, so the failed merge left nothing
    // behind that blocks a retry: a stays and three fields join it.
    EXPECT_TRUE(awaitTask(MenuPathIntegrator::updateEntityDefinition(document({"a", "first", "bad", "last"}))));
    EXPECT_EQ(fields().size(), 4u);
}
