/*
 * Checks how documents are written to, found in and deleted from local tables. A test builds a
 * document, lays typed values over it as the screen would, calls FormHeaderRepositoryLocal, and
 * compares the stored rows as well as the document afterwards, because a successful save must
 * leave the document ready for the next one and a failed save must leave the user's input and the
 * table as they were. Tables with a record class and plain tables both appear, as do child tabs,
 * whose lines succeed or fail together with their header. Large pages of lines go through an
 * asynchronous save in slices, which needs a running event loop and holds off other writes until
 * it ends.
 */
#include "core/db/db_fixture.h"
#include "core/db/long_write.h"
#include "core/document/form_header.h"
#include "core/record/local_table_store.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

#include "support/await_task.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Builds a definition with form fields only. For child lines this list also limits what is
// written: a changed value whose name is not in it does not reach the table.
std::shared_ptr<EntityDefinition> storeDefinitionOf(const QString &path, const QStringList &fieldNames = {})
{
    auto definition = std::make_shared<EntityDefinition>(path, std::nullopt, EntityType::local);
    definition->formFields = std::make_shared<EntityDefinition::FieldList>();
    for (const QString &name : fieldNames)
        definition->formFields->append(std::make_shared<MenuFormField>(name));
    return definition;
}

// Puts a field into the document as the screen shows it: the document holds its text.
std::shared_ptr<MenuFormField> showField(FormHeader &doc, const QString &name, const QString &text, bool edited = false)
{
    auto field = std::make_shared<MenuFormField>(name);
    // The field goes to the end of the list, which is why tests find the one shown last with
    // formFields->back().
    doc.formFields->push_back(field);
    doc.fieldTexts->setText(*field, text);
    // The changed flag decides whether a save picks up the text; text shown without it stays out
    // of the row. The field returned is the same object the document holds, so a label set on it
    // later appears in the document's messages.
    doc.fieldTexts->setChanged(*field, edited);
    return field;
}

// Makes a document that owns its values. The mode defaults to update, so a test that saves a new
// record passes create.
std::shared_ptr<FormHeader> document(const QString &path, Value values, FormViewMode mode = FormViewMode::update)
{
    auto doc = FormHeader::withData(std::make_shared<Value>(std::move(values)), storeDefinitionOf(path));
    doc->formViewMode = mode;
    return doc;
}

class LocalTableStore : public DbFixture {
protected:
    // The rows of a table that a condition picks (the initial database brings rows of its own).
    std::vector<Value> rowsWhere(const char *table, const char *condition)
    {
        // Ordering by rowid makes indexes into the result predictable. Table and condition are
        // spliced into the SQL text, so they are meant for literals written in the tests.
        Statement st(database(), std::string("SELECT * FROM ") + table + " WHERE " + condition + " ORDER BY rowid");
        return st.allRows();
    }

    void SetUp() override
    {
        // The base fixture runs first because the next statement already uses its database. The
        // NOT NULL on title and the INTEGER type of done give later tests values that must be
        // refused.
        DbFixture::SetUp();
        // A table of no record class: it takes the generic road.
        database().exec("CREATE TABLE shop_note (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, done INTEGER)");
    }
};

TEST_F(LocalTableStore, CreatesThenUpdatesTheSameRowAndDerivesTheCode)
{
    auto group = document(QStringLiteral("navigation_group"),
                          Value{{"id", nullptr}, {"group_name", "Stock Control"}, {"group_code", nullptr}, {"sequence", 1}},
                          FormViewMode::create);
    FormHeaderRepositoryLocal::saveLocalEntity(group);
    EXPECT_EQ(group->status, FormHeaderStatus::updated);
    ASSERT_EQ(rowsWhere("navigation_group", "group_name = 'Stock Control'").size(), 1u);
    // The code was null, so it is derived from the name: "Stock Control" becomes upper case with
    // an underscore for the blank, STOCK_CONTROL.
    EXPECT_EQ(rowsWhere("navigation_group", "group_name = 'Stock Control'")[0]["group_code"], Value("STOCK_CONTROL"));
    // The id of the new row is put into the document as text. Together with the switch to update
    // mode it lets the next save find this row.
    ASSERT_TRUE((*group->formData)["id"].is_string()) << group->formData->dump();
    EXPECT_EQ(group->formViewMode, FormViewMode::update) << "an inserted row is a record from now on";

    // The user renames it on the screen and saves again: the row is updated, its code kept.
    showField(*group, QStringLiteral("group_name"), QStringLiteral("Stock Control EU"), true);
    // The code is derived only when it is missing. It is STOCK_CONTROL by now, so renaming the
    // group to "Stock Control EU" does not make it STOCK_CONTROL_EU.
    FormHeaderRepositoryLocal::saveLocalEntity(group);
    EXPECT_TRUE(rowsWhere("navigation_group", "group_name = 'Stock Control'").empty());
    const std::vector<Value> rows = rowsWhere("navigation_group", "group_code = 'STOCK_CONTROL'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["group_name"], Value("Stock Control EU"));
    EXPECT_EQ(rows[0]["group_code"], Value("STOCK_CONTROL"));
}

// A new record's form holds only what the user typed: the code the table takes from the name is
// still derived, and an untyped column stays out of the row.
TEST_F(LocalTableStore, ANewRecordWithOnlyItsNameTypedGetsItsCodeFromTheName)
{
    auto group = document(QStringLiteral("navigation_group"), Value::object(), FormViewMode::create);
    showField(*group, QStringLiteral("group_name"), QStringLiteral("Goods Receiving"), true);
    // The code field is on the screen but was not edited. Its empty text must not count as a typed
    // code, or nothing would be derived from the name.
    showField(*group, QStringLiteral("group_code"), QString());
    showField(*group, QStringLiteral("description"), QString());
    FormHeaderRepositoryLocal::saveLocalEntity(group);
    ASSERT_EQ(group->status, FormHeaderStatus::updated) << group->statusMessage.value_or(QString()).toStdString();
    const std::vector<Value> rows = rowsWhere("navigation_group", "group_name = 'Goods Receiving'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["group_code"], Value("GOODS_RECEIVING"));
    // A column that was shown but left untouched is stored as null, not as an empty string.
    EXPECT_TRUE(rows[0]["description"].is_null());
}

TEST_F(LocalTableStore, ASecondSaveOfANewDocumentUpdatesTheRowTheFirstInserted)
{
    auto note = document(QStringLiteral("shop_note"), Value{{"title", "Count shelf 4"}}, FormViewMode::create);
    FormHeaderRepositoryLocal::saveLocalEntity(note);
    // The same document is saved again without being reloaded, so the first save must have left an
    // id and update mode in it. Otherwise this call would insert a second row.
    FormHeaderRepositoryLocal::saveLocalEntity(note);
    EXPECT_EQ(countOf(QStringLiteral("shop_note")), 1);
    EXPECT_EQ(note->status, FormHeaderStatus::updated);
}

TEST_F(LocalTableStore, ARefusedSaveKeepsTheUsersValuesAndSaysWhy)
{
    // The title is null although the column requires one, so this row cannot be inserted.
    auto note = document(QStringLiteral("shop_note"), Value{{"title", nullptr}, {"done", "true"}}, FormViewMode::create);
    showField(*note, QStringLiteral("done"), QStringLiteral("true"), true);
    FormHeaderRepositoryLocal::saveLocalEntity(note);
    EXPECT_EQ(note->status, FormHeaderStatus::updateFailed);
    ASSERT_TRUE(note->statusMessage);
    EXPECT_FALSE(note->statusMessage->isEmpty());
    // The reason belongs in statusMessage only. An extra "error" entry among the values would
    // become part of the record's data.
    EXPECT_FALSE(note->formData->contains("error")) << note->formData->dump();
    EXPECT_EQ((*note->formData)["done"], Value("true")) << "the user's value, as typed";
    // The mode stays create because no row exists; a corrected second attempt has to insert, not
    // update.
    EXPECT_EQ(note->formViewMode, FormViewMode::create);
    EXPECT_EQ(countOf(QStringLiteral("shop_note")), 0);
}

TEST_F(LocalTableStore, AFailingChildUndoesTheWholeSave)
{
    // The header is valid by itself, so only the line below can make this save fail.
    auto group = document(QStringLiteral("navigation_group"),
                          Value{{"group_name", "Receiving"}, {"group_code", "RCV"}, {"sequence", 2}}, FormViewMode::create);
    // A new line of the form-field tab without the menu path it belongs to: the table refuses it.
    auto line = document(QStringLiteral("menu_form_field"), Value{{"name", "qty"}, {"qvIsNewElement", "true"}});
    line->entityDefinition = storeDefinitionOf(QStringLiteral("menu_form_field"), {"name", "menu_path_id"});
    (*line->changedData)["name"] = "qty";
    // The tab has no values of its own; what is to be saved hangs in its formLines, and the key
    // under which it is added to childForms names the table.
    auto tab = FormHeader::withData(std::make_shared<Value>(Value::object()), storeDefinitionOf(QStringLiteral("fields")));
    tab->formLines->push_back(line);
    group->childForms->insert(QStringLiteral("menu_form_field"), tab);

    FormHeaderRepositoryLocal::saveLocalEntity(group);
    EXPECT_EQ(group->status, FormHeaderStatus::updateFailed);
    EXPECT_TRUE(rowsWhere("navigation_group", "group_code = 'RCV'").empty()) << "the header row goes with the failed child";
    // The header was given an id before its child failed. With the row undone, that id must go
    // too, or the next save would try to update a row that does not exist.
    EXPECT_FALSE(group->formData->contains("id")) << "no id of a row that is not there";
    EXPECT_EQ((*group->formData)["group_name"], Value("Receiving"));
    // This mark is how a line says that it is new. A failed save has to leave it in place so that
    // the line can be inserted on the next attempt.
    EXPECT_EQ((*line->formData)["qvIsNewElement"], Value("true")) << "the line is given back whole";
}

TEST_F(LocalTableStore, NewAndChangedChildLinesAreWrittenOthersNot)
{
    database().exec("INSERT INTO menu_path (id, path_url, module_name, module_api) VALUES (90005, 'orders', 'INV', 'inv')");
    // This row is what the changed line below refers to; its label must go from "Qty" to
    // "Quantity".
    database().exec("INSERT INTO menu_form_field (id, menu_path_id, name, label) VALUES (90070, 90005, 'qty', 'Qty')");
    auto header = document(QStringLiteral("menu_path"), Value{{"id", 90005}, {"path_url", "orders"}, {"module_name", "INV"},
                                                              {"module_api", "inv"}});
    // Each line gets a definition of its own. The save writes the tab's path into the line's
    // definition, as checked further down, so a shared one would be altered through any of the
    // lines.
    const auto lineDefinition = [] { return storeDefinitionOf(QStringLiteral("menu_form_field"), {"id", "menu_path_id", "name", "label"}); };

    auto added = document(QStringLiteral("x"), Value{{"menu_path_id", 90005}, {"name", "price"}, {"qvIsNewElement", "true"}});
    // Edits are kept in changedData and win over formData: the name is "price" in the values and
    // "unit_price" among the changes, and the row gets "unit_price".
    added->entityDefinition = lineDefinition();
    (*added->changedData)["label"] = "Price"; // not in formData: not written
    (*added->changedData)["name"] = "unit_price";
    auto changed = document(QStringLiteral("x"), Value{{"id", 90070}, {"menu_path_id", 90005}, {"name", "qty"}, {"label", "Qty"},
                                                       {"colour", "red"}});
    changed->entityDefinition = lineDefinition();
    (*changed->changedData)["label"] = "Quantity";
    (*changed->changedData)["colour"] = "blue"; // no element name: never written
    // This line has neither changes nor the mark of a new line, and no row 90071 is stored. The
    // count of two rows below shows that it was not inserted.
    auto untouched = document(QStringLiteral("x"), Value{{"id", 90071}, {"menu_path_id", 90005}, {"name", "gone"}});
    untouched->entityDefinition = lineDefinition();

    auto tab = FormHeader::withData(std::make_shared<Value>(Value::object()), storeDefinitionOf(QStringLiteral("t")));
    *tab->formLines = {added, changed, untouched};
    header->childForms->insert(QStringLiteral("menu_path__menu_form_field"), tab);

    FormHeaderRepositoryLocal::saveLocalEntity(header);
    ASSERT_EQ(header->status, FormHeaderStatus::updated) << header->statusMessage.value_or(QString()).toStdString();
    const std::vector<Value> rows = rowsWhere("menu_form_field", "menu_path_id = 90005");
    ASSERT_EQ(rows.size(), 2u);
    // Rows come in rowid order, so the stored row 90070 is first and the newly inserted one, with
    // a higher id, is second.
    EXPECT_EQ(rows[0]["label"], Value("Quantity"));
    EXPECT_EQ(rows[1]["name"], Value("unit_price"));
    EXPECT_TRUE(rows[1]["label"].is_null());
    EXPECT_TRUE((*added->formData)["id"].is_string()) << "the new line learns its id";
    EXPECT_EQ(added->formViewMode, FormViewMode::update);
    // The line began with the path "x"; the save replaces it with the key under which the tab was
    // filed.
    EXPECT_EQ(added->entityDefinition->entityPath, QStringLiteral("menu_path__menu_form_field"));

    // Saved again at once: the new line is updated, not inserted a second time.
    FormHeaderRepositoryLocal::saveLocalEntity(header);
    // The id and update mode learned in the first save must count for more than having once been
    // new, so the number of rows stays at two.
    EXPECT_EQ(rowsWhere("menu_form_field", "menu_path_id = 90005").size(), 2u);
}

TEST_F(LocalTableStore, ATabOfSeveralRowsWritesItsFirstRow)
{
    database().exec("INSERT INTO shop_note (id, title) VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    auto header = document(QStringLiteral("shop_note"), Value{{"id", 1}, {"title", "a"}});
    // The tab holds two rows, with ids 2 and 3, but only one set of changes. The new title goes to
    // the first of them, row 2, and row 3 keeps "c".
    auto tab = FormHeader::withData(
        std::make_shared<Value>(Value{{"items", {{{"id", 2}, {"title", "b"}}, {{"id", 3}, {"title", "c"}}}}}),
        storeDefinitionOf(QStringLiteral("shop_note"), {"id", "title"}));
    (*tab->changedData)["title"] = "B!";
    header->childForms->insert(QStringLiteral("shop_note"), tab);
    FormHeaderRepositoryLocal::saveLocalEntity(header);
    const std::vector<Value> rows = rowsOf(QStringLiteral("shop_note"));
    EXPECT_EQ(rows[1]["title"], Value("B!"));
    EXPECT_EQ(rows[2]["title"], Value("c"));
}

TEST_F(LocalTableStore, OneTableRuleForSaveFindAndDelete)
{
    // The table name is what stands after the double underscore and before the question mark, so
    // the parent's name and the query are both cut off. A plain name passes unchanged.
    EXPECT_EQ(FormHeaderRepositoryLocal::tableNameOf(QStringLiteral("menu_path__menu_form_field?q=menu_path_id=5")),
              QStringLiteral("menu_form_field"));
    EXPECT_EQ(FormHeaderRepositoryLocal::tableNameOf(QStringLiteral("shop_note")), QStringLiteral("shop_note"));
    EXPECT_EQ(FormHeaderRepositoryLocal::recordClassOf(QStringLiteral("menu_form_field_v")), QStringLiteral("MenuFormFieldV"));
    // A table without a record class gives an empty result, and its rows take the generic way
    // through save, find and delete.
    EXPECT_FALSE(FormHeaderRepositoryLocal::recordClassOf(QStringLiteral("shop_note")));

    database().exec("INSERT INTO menu_form_field (id, menu_path_id, name) VALUES (90009, 1, 'qty')");
    // The full path with parent and query is used for find and delete as well, so the three
    // operations must agree on the table they mean.
    const QString path = QStringLiteral("menu_path__menu_form_field?q=menu_path_id=1");
    auto field = document(path, Value{{"id", 90009}});
    EXPECT_EQ(FormHeaderRepositoryLocal::findLocalEntity(field)["name"], Value("qty"));
    // The result has three outcomes: true when the row was deleted, false when the id cannot be
    // used, and no value when the table name is refused.
    EXPECT_EQ(FormHeaderRepositoryLocal::deleteLocalEntity(field), std::optional<bool>(true));
    EXPECT_TRUE(rowsWhere("menu_form_field", "id = 90009").empty());

    database().exec("INSERT INTO shop_note (id, title) VALUES (4, 'x')");
    // The same steps for a table without a record class, this time with the id as text, the form
    // in which a save leaves it in the document.
    auto note = document(QStringLiteral("shop_note?q=id=4"), Value{{"id", "4"}});
    EXPECT_EQ(FormHeaderRepositoryLocal::findLocalEntity(note)["title"], Value("x"));
    EXPECT_EQ(FormHeaderRepositoryLocal::deleteLocalEntity(note), std::optional<bool>(true));
}

TEST_F(LocalTableStore, TableNamesOutsideTheSchemaAreRefused)
{
    // The values are harmless in themselves, so the refusal must come from the name: a table that
    // does not exist, a name with a second SQL statement in it, and related_actions.
    for (const QString &path : {QStringLiteral("no_such_table"), QStringLiteral("shop_note; DROP TABLE menu_path"),
                                QStringLiteral("related_actions")}) {
        auto doc = document(path, Value{{"id", 1}, {"title", "x"}}, FormViewMode::create);
        FormHeaderRepositoryLocal::saveLocalEntity(doc);
        EXPECT_EQ(doc->status, FormHeaderStatus::updateFailed) << path.toStdString();
        // Finding in a refused table gives an empty value, not an exception, so callers have to
        // check for emptiness.
        EXPECT_TRUE(FormHeaderRepositoryLocal::findLocalEntity(doc).empty());
        EXPECT_EQ(FormHeaderRepositoryLocal::deleteLocalEntity(doc), std::nullopt);
    }
    EXPECT_NO_THROW((void)countOf(QStringLiteral("menu_path"))) << "menu_path is still there";
}

TEST_F(LocalTableStore, DeletesOnlyByAUsableIdAndOnlyThatRow)
{
    database().exec("INSERT INTO shop_note (id, title) VALUES (1, 'a')");
    // None of these can name a row: zero, empty text, a word, null and a negative number. The
    // answer is false, which tells this apart from a refused table.
    for (const Value &id : {Value("0"), Value(""), Value("abc"), Value(nullptr), Value(-3)}) {
        auto doc = document(QStringLiteral("shop_note"), Value{{"id", id}});
        EXPECT_EQ(FormHeaderRepositoryLocal::deleteLocalEntity(doc), std::optional<bool>(false)) << id.dump();
    }
    // A document with no id entry at all is treated like one with an unusable id.
    EXPECT_EQ(FormHeaderRepositoryLocal::deleteLocalEntity(document(QStringLiteral("shop_note"), Value::object())),
              std::optional<bool>(false));

    database().exec("INSERT INTO menu_path (id, path_url, module_name, module_api) VALUES (90003, 'p', 'M', 'm')");
    database().exec("INSERT INTO menu_form_field (menu_path_id, name) VALUES (90003, 'a')");
    EXPECT_EQ(FormHeaderRepositoryLocal::deleteLocalEntity(document(QStringLiteral("menu_path"), Value{{"id", 90003}})),
              std::optional<bool>(true));
    // Deleting a menu path does not reach into its fields. The row in menu_form_field remains and
    // still carries the id of the deleted path.
    EXPECT_EQ(rowsWhere("menu_form_field", "menu_path_id = 90003").size(), 1u) << "its fields stay";
}

TEST_F(LocalTableStore, ReadsAMenuPathWithItsFieldActions)
{
    database().exec("INSERT INTO menu_path (id, path_url, module_name, module_api) VALUES (90003, 'p', 'M', 'm')");
    const Value found = FormHeaderRepositoryLocal::findLocalEntity(document(QStringLiteral("menu_path"), Value{{"id", 90003}}));
    EXPECT_EQ(found["path_url"], Value("p"));
    // The entry for the field actions is present even though this test stores none for the path.
    EXPECT_TRUE(found.contains("EntityFormFieldAction"));
    // A record is looked up by its id only. The path_url matches the stored row, yet without an id
    // nothing is found.
    EXPECT_TRUE(FormHeaderRepositoryLocal::findLocalEntity(document(QStringLiteral("menu_path"), Value{{"path_url", "p"}})).empty());
    auto noData = document(QStringLiteral("menu_path"), Value::object());
    // A document may have no values object at all, and finding must cope with the null pointer.
    noData->formData.reset();
    EXPECT_TRUE(FormHeaderRepositoryLocal::findLocalEntity(noData).empty());
}

TEST_F(LocalTableStore, CheckBoxAndSwitchValuesAreWrittenAsOneAndZero)
{
    struct Case {
        Value given;
        Value written;
    };
    // Four spellings count as on: the texts "true" and "1", the number 1 and the boolean true.
    // Null stays null, so an unanswered box is not the same as one switched off. The other values
    // become 0, and that includes "yes".
    const Case cases[] = {{Value("true"), Value(1)}, {Value("1"), Value(1)}, {Value(1), Value(1)}, {Value(true), Value(1)},
                          {Value("false"), Value(0)}, {Value("0"), Value(0)}, {Value("yes"), Value(0)},
                          {Value(false), Value(0)}, {Value(nullptr), Value(nullptr)}};
    for (const Case &c : cases) {
        // The entry "other" holds "true" but belongs to no field on the form, so it must keep its
        // text.
        auto doc = document(QStringLiteral("shop_note"), Value{{"done", c.given}, {"other", "true"}});
        auto box = std::make_shared<MenuFormField>(QStringLiteral("done"));
        box->inputType = InputType::checkBox;
        // This switch has no value in the document. The conversion must skip it; adding a 0 would
        // write a value nobody entered.
        auto absent = std::make_shared<MenuFormField>(QStringLiteral("missing"));
        absent->inputType = InputType::switchField;
        *doc->formFields = {box, absent};
        // The conversion works on the document in place, before anything is written.
        FormHeaderRepositoryLocal::updateBooleanValues(*doc);
        EXPECT_EQ((*doc->formData)["done"], c.written) << c.given.dump();
        EXPECT_EQ((*doc->formData)["other"], Value("true"));
        EXPECT_FALSE(doc->formData->contains("missing"));
    }
}

// Of the three items only the first is written. Its title "first" is replaced by the typed
// "edited", while done, shown as "1" but not marked as changed, stays out of the row.
TEST_F(LocalTableStore, AnItemsDocumentIsWrittenAsItsFirstRowWithTheEdits)
{
    auto doc = document(QStringLiteral("shop_note"),
                        Value{{"items", {{{"title", "first"}}, {{"title", "second"}}, {{"title", "third"}}}}},
                        FormViewMode::create);
    showField(*doc, QStringLiteral("title"), QStringLiteral("edited"), true);
    showField(*doc, QStringLiteral("done"), QStringLiteral("1"));
    FormHeaderRepositoryLocal::saveLocalEntity(doc);
    const std::vector<Value> rows = rowsOf(QStringLiteral("shop_note"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["title"], Value("edited"));
    EXPECT_TRUE(rows[0]["done"].is_null()) << "an unchanged field is not gathered";

    // With no items there is no first row to lay the typed title over, so the save fails and does
    // not build a row from the edit alone.
    auto empty = document(QStringLiteral("shop_note"), Value{{"items", Value::array()}}, FormViewMode::create);
    showField(*empty, QStringLiteral("title"), QStringLiteral("x"), true);
    FormHeaderRepositoryLocal::saveLocalEntity(empty);
    EXPECT_EQ(empty->status, FormHeaderStatus::updateFailed);
}

TEST_F(LocalTableStore, AValueItsNumberColumnCannotHoldIsRefusedByTheFieldsLabel)
{
    database().exec("INSERT INTO shop_note (id, title, done) VALUES (5, 'Count shelf 5', 0)");
    database().exec("INSERT INTO navigation_group (id, group_name, group_code, sequence) VALUES (90020, 'Setup', 'SETUP', 10)");
    struct Case {
        const char *road;
        std::shared_ptr<FormHeader> doc;
        const char *field;
        const char *label;
        // The query returns one column of one row, which is compared as text with the value in
        // stays.
        const char *check; // the stored row that must stay as it was
        const char *stays;
    };
    // Shows the field as edited and gives it a label afterwards, then hands the document on so
    // that the whole chain fits into the table of cases.
    auto labelled = [](std::shared_ptr<FormHeader> doc, const QString &name, const QString &label, const QString &text) {
        auto field = showField(*doc, name, text, true);
        field->label = label;
        return doc;
    };
    // For shop_note the refusal has to come from the save itself: SQLite keeps text such as
    // "abc12x" as text in an ordinary INTEGER column, and keeps 1.5 as a fraction. The text is not
    // cut down to the digits in it, and the fraction is not rounded.
    const Case cases[] = {
        {"a new row of a table of no record class",
         labelled(document(QStringLiteral("shop_note"), Value{{"title", "Count shelf 6"}}, FormViewMode::create),
                  QStringLiteral("done"), QStringLiteral("Done"), QStringLiteral("abc12x")),
         "done", "Done", "SELECT count(*) AS n FROM shop_note WHERE title = 'Count shelf 6'", "0"},
        {"an update of a record class's row",
         labelled(document(QStringLiteral("navigation_group"),
                           Value{{"id", 90020}, {"group_name", "Setup"}, {"group_code", "SETUP"}, {"sequence", 10}}),
                  QStringLiteral("sequence"), QStringLiteral("Sequence"), QStringLiteral("abc12x")),
         "sequence", "Sequence", "SELECT sequence AS n FROM navigation_group WHERE id = 90020", "10"},
        {"a fraction in a whole-number column",
         labelled(document(QStringLiteral("shop_note"), Value{{"id", 5}, {"title", "Count shelf 5"}}),
                  QStringLiteral("done"), QStringLiteral("Done"), QStringLiteral("1.5")),
         "done", "Done", "SELECT done AS n FROM shop_note WHERE id = 5", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.road);
        // Remembered before the save, because a successful insert would switch the mode from
        // create to update. An unset mode counts as update on both sides of the comparison.
        const FormViewMode modeBefore = c.doc->formViewMode.value_or(FormViewMode::update);
        FormHeaderRepositoryLocal::saveLocalEntity(c.doc);
        EXPECT_EQ(c.doc->status, FormHeaderStatus::updateFailed);
        ASSERT_TRUE(c.doc->statusMessage);
        EXPECT_TRUE(c.doc->statusMessage->contains(QLatin1String(c.label))) << c.doc->statusMessage->toStdString();
        EXPECT_TRUE(c.doc->statusMessage->contains(QStringLiteral("whole numbers"))) << c.doc->statusMessage->toStdString();
        Statement st(database(), c.check);
        // Each query yields a row whether or not the save wrote anything: one counts, and the
        // others read rows inserted above.
        ASSERT_TRUE(st.step());
        EXPECT_EQ(value::toQString(st.column(0)), QLatin1String(c.stays)) << "nothing is written";
        // The form keeps the edit: its values and its mode are as the user left them.
        EXPECT_EQ(value::toQString((*c.doc->formData)[c.field]), c.doc->fieldTexts->text(*c.doc->formFields->back()));
        EXPECT_EQ(c.doc->formViewMode.value_or(FormViewMode::update), modeBefore);
    }

    // A number typed as text is stored as a number.
    auto fixed = document(QStringLiteral("navigation_group"),
                          Value{{"id", 90020}, {"group_name", "Setup"}, {"group_code", "SETUP"}, {"sequence", 10}});
    showField(*fixed, QStringLiteral("sequence"), QStringLiteral("12"), true);
    FormHeaderRepositoryLocal::saveLocalEntity(fixed);
    EXPECT_EQ(fixed->status, FormHeaderStatus::updated) << fixed->statusMessage.value_or(QString()).toStdString();
    // The type is asked for as well as the value, since 12 stored as text would look the same when
    // read back as a string.
    Statement stored(database(), "SELECT typeof(sequence), sequence FROM navigation_group WHERE id = 90020");
    ASSERT_TRUE(stored.step());
    EXPECT_EQ(value::toQString(stored.column(0)), QStringLiteral("integer"));
    EXPECT_EQ(value::toQString(stored.column(1)), QStringLiteral("12"));
}

TEST_F(LocalTableStore, ALineWithAValueItsColumnCannotHoldUndoesTheWholeSave)
{
    // The path is stored without a label, so a label that is still null after the save proves that
    // the header's edit was undone.
    database().exec("INSERT INTO menu_path (id, path_url, module_name, module_api) VALUES (90006, 'orders', 'INV', 'inv')");
    auto header = document(QStringLiteral("menu_path"), Value{{"id", 90006}, {"path_url", "orders"}, {"module_name", "INV"},
                                                              {"module_api", "inv"}, {"label", "Orders"}});
    showField(*header, QStringLiteral("label"), QStringLiteral("Open orders"), true);
    // The header and its edit are fine; only "9x", for a whole-number column, is wrong in this
    // line.
    auto line = document(QStringLiteral("x"), Value{{"menu_path_id", "9x"}, {"name", "qty"}, {"qvIsNewElement", "true"}});
    line->entityDefinition = storeDefinitionOf(QStringLiteral("menu_form_field"), {"menu_path_id", "name"});
    (*line->changedData)["menu_path_id"] = "9x";
    auto tab = FormHeader::withData(std::make_shared<Value>(Value::object()), storeDefinitionOf(QStringLiteral("t")));
    tab->formLines->push_back(line);
    header->childForms->insert(QStringLiteral("menu_path__menu_form_field"), tab);

    FormHeaderRepositoryLocal::saveLocalEntity(header);
    EXPECT_EQ(header->status, FormHeaderStatus::updateFailed);
    ASSERT_TRUE(header->statusMessage);
    // The message counts lines from 1 and turns the table name menu_form_field into "Menu Form
    // Field". This field has no label, so it is called by its own name.
    EXPECT_TRUE(header->statusMessage->startsWith(QLatin1String("Line 1 of Menu Form Field: menu_path_id takes whole numbers only")))
        << header->statusMessage->toStdString() << " names the tab's line and its field";
    EXPECT_EQ(rowsWhere("menu_path", "id = 90006")[0]["label"], Value(nullptr)) << "the header's edit is not written either";
    EXPECT_TRUE(rowsWhere("menu_form_field", "menu_path_id = 90006").empty());
    // The edit is gone from the table but not from the form: the document keeps "Open orders" for
    // another attempt.
    EXPECT_EQ((*header->formData)["label"], Value("Open orders"));
}

} // namespace

namespace {

// A document of `count` lines of shop notes, as View Data of the table holds them: the stored rows
// under "items", a line document made for the first one only (a tab makes the others when they
// are looked at), on which the user typed a title.
std::shared_ptr<FormHeader> notesToSave(Database &db, int count)
{
    // The recursive query counts from 1 to the number bound as ?1, so a single statement inserts
    // all the notes, titled "note 1", "note 2" and so on.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
            "INSERT INTO shop_note (title, done) SELECT 'note ' || i, 0 FROM n",
            {Value(count)});
    Statement st(db, "SELECT * FROM shop_note ORDER BY id");
    Value items = Value::array();
    for (const Value &row : st.allRows())
        items.push_back(row);
    auto doc = document(QStringLiteral("shop_note"), Value{{"items", std::move(items)}});
    // The list has a place for each row, but only the first is filled below. The other lines have
    // no document, so the save has to take them from the items.
    doc->formLines = std::make_shared<FormHeader::Lines>(std::size_t(count));
    auto first = FormHeader::withData(std::make_shared<Value>((*doc->formData)["items"][0]), storeDefinitionOf(QStringLiteral("shop_note")));
    showField(*first, QStringLiteral("title"), QStringLiteral("typed over"), true);
    (*doc->formLines)[0] = first;
    // This maker gives back no line when asked for one, so a save that relied on making the
    // missing line documents would get null here.
    struct Unmade : LineMaker {
        std::shared_ptr<FormHeader> make(const FormHeader &, std::size_t) const override { return nullptr; }
    };
    doc->lineMaker = std::make_shared<Unmade>();
    return doc;
}

} // namespace

// Thousands of lines are saved in slices of a long write: the window's loop turns between them
// (other writes are refused meanwhile), every row is written with the line's typed values laid
// over it, and the document's lines become the rows as stored. A line that fails undoes every row.
TEST_F(LocalTableStore, ThousandsOfLinesAreSavedInSlicesAllOrNone)
{
    const std::shared_ptr<FormHeader> notes = notesToSave(database(), 1200);
    // The caller must ask this first, because the sliced save is a different, asynchronous call.
    // With 1200 lines the answer is yes.
    ASSERT_TRUE(FormHeaderRepositoryLocal::savesInSlices(*notes));
    EXPECT_FALSE(FormHeaderRepositoryLocal::savesInSlices(*document(QStringLiteral("shop_note"), Value{{"items", Value::array({Value{{"title", "one"}}})}})))
        << "a few lines are saved at once";

    // The slice length is a setting shared by the whole process, so the usual value is kept and
    // put back after the save. A length of zero ends slices as early as possible, which makes the
    // loop turn often even on a fast machine.
    const std::chrono::milliseconds usualSlice = LongWrite::sliceLength();
    LongWrite::setSliceLength(std::chrono::milliseconds(0));
    int turns = 0;
    bool heldBetweenSlices = false;
    QTimer watch;
    // A timer with interval zero fires whenever the event loop has nothing else waiting, so each
    // call shows that the save gave control back. The hold is sampled at just these moments,
    // between two slices.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++turns;
        heldBetweenSlices = heldBetweenSlices || LongWrite::isHeld();
    });
    watch.start(0);
    // The save goes on only while the event loop runs, and waiting for the task here is what keeps
    // it running.
    const std::shared_ptr<FormHeader> saved = awaitTask(FormHeaderRepositoryLocal::saveLocalLinesInSlices(notes));
    watch.stop();
    LongWrite::setSliceLength(usualSlice);
    EXPECT_EQ(saved->status, FormHeaderStatus::updated) << saved->statusMessage.value_or(QString()).toStdString();
    EXPECT_GT(turns, 10) << "the event loop turned while the lines were written";
    EXPECT_TRUE(heldBetweenSlices) << "other writes were refused between the slices";
    // The hold must end with the save, or other writes would go on being refused.
    EXPECT_FALSE(LongWrite::isHeld());
    EXPECT_EQ(rowsWhere("shop_note", "title = 'typed over'").size(), 1u);
    // The last note keeps its title and the total stays at 1200: rows were updated, not inserted
    // again, up to the end of the list.
    EXPECT_EQ(rowsWhere("shop_note", "title = 'note 1200'").size(), 1u);
    EXPECT_EQ(rowsWhere("shop_note", "1").size(), 1200u);
    ASSERT_EQ((*saved->formData)["items"].size(), 1200u);
    // After the save the items hold the rows as stored, so the typed title is found there and not
    // only in the line document.
    EXPECT_EQ((*saved->formData)["items"][0]["title"], "typed over");

    // A line the table refuses (no title) fails the save: no row changes, the failure is said.
    (*notes->formData)["items"][1000]["title"] = nullptr;
    (*(*notes->formLines)[0]->fieldTexts).setText(QStringLiteral("title"), QStringLiteral("typed again"));
    // Index 1000 is the note titled "note 1001", far down the list. The new title on the first
    // line belongs to an earlier slice, so its absence afterwards shows that slices already
    // written were undone as well.
    const std::shared_ptr<FormHeader> refused = awaitTask(FormHeaderRepositoryLocal::saveLocalLinesInSlices(notes));
    EXPECT_EQ(refused->status, FormHeaderStatus::updateFailed);
    EXPECT_TRUE(refused->statusMessage && !refused->statusMessage->isEmpty());
    EXPECT_TRUE(rowsWhere("shop_note", "title = 'typed again'").empty()) << "nothing of a failed save stays written";
    EXPECT_EQ(rowsWhere("shop_note", "title = 'note 1001'").size(), 1u);
    EXPECT_TRUE((*notes->formData)["items"][1000]["title"].is_null()) << "the lines keep what the user had";
    // A failed save has to release the hold just as a successful one does.
    EXPECT_FALSE(LongWrite::isHeld());
}

namespace {

// A page of `count` shelves as View Data holds it: the stored rows under "items", line documents
// made for the lines the user looked at; on line `typedLine` (from 0) the user typed `text` into
// the field `field`, labelled as the form labels its columns.
std::shared_ptr<FormHeader> shelvesWithATypedLine(Database &db, int count, std::size_t typedLine, const QString &field,
                                                  const QString &label, const QString &text)
{
    // Shelf i gets the title "shelf i" and the aisle i, so both values tell which line a row came
    // from.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
            "INSERT INTO shop_shelf (title, aisle) SELECT 'shelf ' || i, i FROM n",
            {Value(count)});
    Statement st(db, "SELECT * FROM shop_shelf ORDER BY id");
    Value items = Value::array();
    for (const Value &row : st.allRows())
        items.push_back(row);
    auto doc = document(QStringLiteral("shop_shelf"), Value{{"items", std::move(items)}});
    doc->formLines = std::make_shared<FormHeader::Lines>(std::size_t(count));
    // The line document starts from the stored row at typedLine, which therefore has to be smaller
    // than count.
    auto line = FormHeader::withData(std::make_shared<Value>((*doc->formData)["items"][typedLine]),
                                     storeDefinitionOf(QStringLiteral("shop_shelf")));
    // The label is set on the field the document holds, because the messages name a field by its
    // label.
    showField(*line, field, text, true)->label = label;
    (*doc->formLines)[typedLine] = line;
    // As with the notes, lines without a document cannot be made on request, so the save has to
    // read them from the items.
    struct Unmade : LineMaker {
        std::shared_ptr<FormHeader> make(const FormHeader &, std::size_t) const override { return nullptr; }
    };
    doc->lineMaker = std::make_shared<Unmade>();
    return doc;
}

} // namespace

// What a line's column cannot hold is refused on the row as it will be written (the typed text
// laid over the stored row), on both roads of a page of lines: nothing is written, the message
// names the field and the line, and the page keeps the typed text. A line the database itself
// refuses (a title another shelf has) fails the save the same way, naming that line and why.
TEST_F(LocalTableStore, ATypedValueItsColumnCannotHoldRefusesThePageOfLines)
{
    // Each constraint serves a kind of failure below: UNIQUE for a title that is already taken,
    // NOT NULL for an emptied aisle, and the REAL depth for a word where fractions are allowed.
    database().exec("CREATE TABLE shop_shelf (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL UNIQUE, "
                    "aisle INTEGER NOT NULL, depth REAL)");
    struct Case {
        const char *what;
        int lines;
        std::size_t typedLine;
        const char *field;
        const char *label;
        const char *typed;
        // Only the beginning of the message; its closing sentence is checked separately, so the
        // database's own wording may stand between the two.
        const char *says;
    };
    // The same kinds of mistake are tried on short pages, saved at once, and on 1200 lines, saved
    // in slices, and must read alike. A single blank counts as empty for a required number. The
    // title "shelf 1" passes the column check and is refused only by the database, because the
    // first row already has it.
    const Case cases[] = {
        {"a word in a whole-number column, a few lines", 4, 2, "aisle", "Aisle", "abc", "Line 3: Aisle takes whole numbers only"},
        {"a required number left empty, a few lines", 4, 0, "aisle", "Aisle", "", "Line 1: Aisle needs a value"},
        {"a word in a number column, a few lines", 3, 1, "depth", "Depth", "deep", "Line 2: Depth takes numbers only"},
        {"a word in a whole-number column, thousands of lines", 1200, 999, "aisle", "Aisle", "abc",
         "Line 1000: Aisle takes whole numbers only"},
        {"a required number left empty, thousands of lines", 1200, 1199, "aisle", "Aisle", " ",
         "Line 1200: Aisle needs a value"},
        {"a title the table holds already, a few lines", 4, 2, "title", "Title", "shelf 1",
         "Line 3 could not be saved: UNIQUE constraint failed"},
        {"a title the table holds already, thousands of lines", 1200, 999, "title", "Title", "shelf 1",
         "Line 1000 could not be saved: UNIQUE constraint failed"},
    };
    const std::chrono::milliseconds usualSlice = LongWrite::sliceLength();
    LongWrite::setSliceLength(std::chrono::milliseconds(0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table. Shelves left from the case before would carry the
        // same titles and break the UNIQUE constraint during the inserts.
        database().exec("DELETE FROM shop_shelf");
        const auto page = shelvesWithATypedLine(database(), c.lines, c.typedLine, QString::fromLatin1(c.field),
                                                QString::fromLatin1(c.label), QString::fromLatin1(c.typed));
        // Values and stored rows are both kept from before the save, so the comparisons below
        // cover whole lines and not just the typed field.
        const Value before = *page->formData;
        const std::vector<Value> stored = rowsWhere("shop_shelf", "1");
        std::shared_ptr<FormHeader> saved;
        // The page itself tells which road applies. Both give back a document, so the checks that
        // follow are the same for either.
        if (FormHeaderRepositoryLocal::savesInSlices(*page))
            saved = awaitTask(FormHeaderRepositoryLocal::saveLocalLinesInSlices(page));
        else
            saved = FormHeaderRepositoryLocal::saveLocalEntity(page);
        // The border is strict: a page of exactly kLinesSavedAtOnce lines is still saved at once.
        EXPECT_EQ(c.lines > int(FormHeaderRepositoryLocal::kLinesSavedAtOnce), FormHeaderRepositoryLocal::savesInSlices(*page));
        EXPECT_EQ(saved->status, FormHeaderStatus::updateFailed);
        ASSERT_TRUE(saved->statusMessage);
        EXPECT_TRUE(saved->statusMessage->startsWith(QLatin1String(c.says))) << saved->statusMessage->toStdString();
        EXPECT_TRUE(saved->statusMessage->endsWith(QLatin1String("Nothing was saved."))) << saved->statusMessage->toStdString();
        EXPECT_EQ(rowsWhere("shop_shelf", "1"), stored) << "nothing is written";
        EXPECT_EQ(*page->formData, before) << "the page's lines are as they were";
        const FormHeader &line = *(*page->formLines)[c.typedLine];
        // The typed field is the only one shown on this line, so it is the last in its list. Its
        // text must still be the wrong value, ready to be corrected.
        EXPECT_EQ(line.fieldTexts->text(*line.formFields->back()), QLatin1String(c.typed)) << "the typed text stays";
        EXPECT_FALSE(LongWrite::isHeld());
    }

    // The same page with a number typed is saved, the number stored as one.
    database().exec("DELETE FROM shop_shelf");
    const auto fixed = shelvesWithATypedLine(database(), 4, 2, QStringLiteral("aisle"), QStringLiteral("Aisle"), QStringLiteral("17"));
    FormHeaderRepositoryLocal::saveLocalEntity(fixed);
    EXPECT_EQ(fixed->status, FormHeaderStatus::updated) << fixed->statusMessage.value_or(QString()).toStdString();
    // The four shelves have the aisles 1 to 4, so 17 can only be the typed value. It was typed on
    // index 2, which is "shelf 3", and the typeof condition leaves out a 17 stored as text.
    const std::vector<Value> rows = rowsWhere("shop_shelf", "aisle = 17 AND typeof(aisle) = 'integer'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["title"], Value("shelf 3"));
    LongWrite::setSliceLength(usualSlice);
}
