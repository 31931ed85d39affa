#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/record/form_table_repository.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "support/printers.h"

namespace {

// Puts a field into `doc`, showing `changedText` and marked changed when given, else showing
// "unchanged" and not marked.
std::shared_ptr<MenuFormField> addField(FormHeader &doc, const char *name, std::optional<QString> changedText = std::nullopt)
{
    auto f = std::make_shared<MenuFormField>(QString::fromLatin1(name));
    doc.formFields->push_back(f);
    doc.fieldTexts->setText(*f, changedText.value_or(QStringLiteral("unchanged")));
    doc.fieldTexts->setChanged(*f, changedText.has_value());
    return f;
}

// A document of the local table `table` (entity path "local__<table>").
std::shared_ptr<FormHeader> tableForm(const QString &table, std::optional<Value> data, FormViewMode mode = FormViewMode::update)
{
    auto f = std::make_shared<FormHeader>();
    f->entityDefinition = std::make_shared<EntityDefinition>(QStringLiteral("local__") + table, QStringLiteral("m"), EntityType::local);
    f->formData = data ? std::make_shared<Value>(std::move(*data)) : nullptr;
    f->formViewMode = mode;
    f->formFields = std::make_shared<FormHeader::Fields>();
    return f;
}

bool isError(const std::optional<Value> &v)
{
    return v && v->contains("error");
}

} // namespace

class FormTableSaveTest : public DbFixture
{
protected:
    std::optional<Value> save(FormHeader &f, std::optional<bool> isNew = false)
    {
        return FormTableRepository::newSaveWithFormHeader(f, isNew);
    }
};

TEST_F(FormTableSaveTest, HeaderModeWritesTheTablesColumnsWithTheChangedFieldsOnTop)
{
    // Create mode inserts whatever the flag says; keys that name no column stay out.
    auto created = tableForm(QStringLiteral("module"),
                        Value{{"module_name", "Old"}, {"module_code", "M1"}, {"module_type", "SCM"}, {"label", "not a column"}},
                        FormViewMode::create);
    addField(*created, "module_name", QStringLiteral("New"));
    addField(*created, "module_type"); // not changed: adds nothing
    const auto inserted = save(*created, false);
    ASSERT_TRUE(inserted && !isError(inserted)) << (inserted ? inserted->dump() : "absent");
    EXPECT_EQ((*inserted)["id"], Value("1"));
    auto rows = rowsOf(QStringLiteral("module"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["module_name"], Value("New"));
    EXPECT_EQ(rows[0]["module_type"], Value("SCM"));
    // The header's own map is not changed by the save.
    EXPECT_FALSE(created->formData->contains("id"));

    // Update mode with an id and no changed field writes the values back into that row.
    auto updated = tableForm(QStringLiteral("module"), Value{{"id", 1}, {"module_name", "Again"}, {"module_code", "M1"}, {"module_type", "FIN"}});
    ASSERT_FALSE(isError(save(*updated)));
    rows = rowsOf(QStringLiteral("module"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["module_type"], Value("FIN"));

    // Without an id (or with "null") the row is inserted instead.
    auto noId = tableForm(QStringLiteral("module"), Value{{"id", "null"}, {"module_name", "x"}, {"module_code", "M2"}, {"module_type", "T"}});
    ASSERT_FALSE(isError(save(*noId)));
    EXPECT_EQ(countOf(QStringLiteral("module")), 2);
}

TEST_F(FormTableSaveTest, NameIsWrittenOnlyWhereTheTableHasSuchAColumn)
{
    // zandoro_application has a "name" column: the value is kept, in any letter case of the key.
    auto app = tableForm(QStringLiteral("zandoro_application"), Value{{"Name", "Shop"}, {"type", "Local"}}, FormViewMode::create);
    ASSERT_FALSE(isError(save(*app)));
    EXPECT_EQ(rowsOf(QStringLiteral("zandoro_application")).at(0)["name"], Value("Shop"));
    // module has none: a "name" entry is dropped rather than failing the save.
    auto mod = tableForm(QStringLiteral("module"), Value{{"name", "x"}, {"module_name", "n"}, {"module_code", "c"}, {"module_type", "t"}},
                    FormViewMode::create);
    ASSERT_FALSE(isError(save(*mod)));
}

TEST_F(FormTableSaveTest, HeaderRowFromChangedFieldsAlone)
{
    for (const std::optional<Value> &data : {std::optional<Value>(), std::optional<Value>(Value{{"items", Value::array()}, {"module_code", "ignored"}})}) {
        auto f = tableForm(QStringLiteral("module"), data, FormViewMode::create);
        addField(*f, "module_name", QStringLiteral("n"));
        addField(*f, "module_code", QStringLiteral("12"));
        addField(*f, "module_type", QStringLiteral("t"));
        ASSERT_FALSE(isError(save(*f)));
    }
    const auto rows = rowsOf(QStringLiteral("module"));
    ASSERT_EQ(rows.size(), 2u);
    // A changed value is written as the text in its field.
    EXPECT_EQ(rows[1]["module_code"], Value("12"));

    // A changed field with no text of its own in the document writes the text it shows: its default.
    auto noOwnText = tableForm(QStringLiteral("module"), std::nullopt, FormViewMode::create);
    addField(*noOwnText, "module_name", QStringLiteral("n"));
    addField(*noOwnText, "module_code", QStringLiteral("13"));
    auto type = std::make_shared<MenuFormField>(QStringLiteral("module_type"));
    type->defaultValue = QStringLiteral("from default");
    noOwnText->fieldTexts->setChanged(*type);
    noOwnText->formFields->push_back(type);
    ASSERT_FALSE(isError(save(*noOwnText)));
    const auto withDefault = rowsOf(QStringLiteral("module"));
    ASSERT_EQ(withDefault.size(), 3u);
    EXPECT_EQ(withDefault[2]["module_type"], Value("from default"));
}

TEST_F(FormTableSaveTest, LinesModeSavesEveryLineAndNoHeader)
{
    Value items = Value::array();
    for (const char *code : {"L1", "L2", "L3"})
        items.push_back(Value{{"module_name", "n"}, {"module_code", code}, {"module_type", "t"}, {"extra", "kept in memory"}});
    auto doc = tableForm(QStringLiteral("module"), Value{{"module_name", "header"}, {"items", items}}, FormViewMode::create);
    doc->formLines = std::make_shared<FormHeader::Lines>();
    for (const char *changed : {"first", "second"}) {
        auto line = std::make_shared<FormHeader>();
        line->formFields = std::make_shared<FormHeader::Fields>();
        addField(*line, "module_name", QString::fromLatin1(changed));
        doc->formLines->push_back(line);
    }
    const auto result = save(*doc);
    ASSERT_TRUE(result);
    ASSERT_EQ((*result)["items"].size(), 3u);
    const auto rows = rowsOf(QStringLiteral("module"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["module_name"], Value("first"));
    EXPECT_EQ(rows[1]["module_name"], Value("second"));
    EXPECT_EQ(rows[2]["module_name"], Value("n"));
    // The document's own line maps hold their new ids; other entries stay.
    const Value &lines = (*doc->formData)["items"];
    EXPECT_EQ(lines[2]["id"], Value("3"));
    EXPECT_EQ(lines[0]["extra"], Value("kept in memory"));
}

TEST_F(FormTableSaveTest, ALineThatFailsUndoesTheWholeDocument)
{
    const Value items = Value::parse(R"([
        {"module_name":"a","module_code":"A","module_type":"t"},
        {"module_name":"b","module_type":"t"},
        {"module_name":"c","module_code":"C","module_type":"t"}])");
    auto doc = tableForm(QStringLiteral("module"), Value{{"items", items}}, FormViewMode::create);
    const auto result = save(*doc);
    ASSERT_TRUE(result);
    for (const Value &line : (*result)["items"])
        EXPECT_TRUE(line.contains("error")) << line.dump();
    EXPECT_EQ(countOf(QStringLiteral("module")), 0);
    EXPECT_EQ((*doc->formData)["items"], items);

    // A malformed document fails the call: absent, nothing written, the lines as they were.
    auto broken = tableForm(QStringLiteral("module"), Value{{"items", Value::parse(R"([{"module_name":"a","module_code":"A","module_type":"t"}, "x"])")}},
                       FormViewMode::create);
    const Value before = *broken->formData;
    EXPECT_FALSE(save(*broken));
    EXPECT_EQ(*broken->formData, before);
    EXPECT_EQ(countOf(QStringLiteral("module")), 0);
}

TEST_F(FormTableSaveTest, DocumentsThatCannotBeSavedAnswerAbsent)
{
    auto noDefinition = tableForm(QStringLiteral("module"), Value::object());
    noDefinition->entityDefinition.reset();
    EXPECT_FALSE(save(*noDefinition));
    auto hostile = tableForm(QStringLiteral("module; DROP TABLE menu_path"), Value{{"module_name", "x"}}, FormViewMode::create);
    EXPECT_FALSE(save(*hostile));
    EXPECT_TRUE(connection().schema().hasTable(database(), QStringLiteral("menu_path")));
    // A field list with a missing field cannot be laid over the row.
    auto missingField = tableForm(QStringLiteral("module"), Value{{"module_name", "x"}, {"module_code", "c"}, {"module_type", "t"}},
                                  FormViewMode::create);
    addField(*missingField, "module_name", QStringLiteral("x"));
    missingField->formFields->push_back(nullptr);
    EXPECT_FALSE(save(*missingField));
    EXPECT_EQ(countOf(QStringLiteral("module")), 0);
}

TEST_F(FormTableSaveTest, SaveByRecordClassAndDeleteByForm)
{
    auto f = tableForm(QStringLiteral("ignored"), Value{{"group_name", "g"}, {"group_code", "G"}}, FormViewMode::create);
    const auto saved = FormTableRepository::saveWithFormHeaderOfClass(QStringLiteral("NavigationGroup"), *f, false);
    ASSERT_TRUE(saved && !isError(saved));
    auto toDelete = tableForm(QStringLiteral("navigation_group"), Value{{"id", (*saved)["id"]}});
    EXPECT_EQ(FormTableRepository::newDeleteEntity(*toDelete), true);
    EXPECT_EQ(FormTableRepository::newDeleteEntity(*toDelete), false);
    toDelete->formData.reset();
    EXPECT_EQ(FormTableRepository::newDeleteEntity(*toDelete), std::nullopt);
}
