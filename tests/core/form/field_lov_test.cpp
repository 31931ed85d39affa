/*
 * Checks how choosing a row from a list of values changes a record, together with the neighbouring
 * rules for look-up paths, suggestions, item checks, field text and quick search. Tests of a
 * chosen row build an LovRecord, set directives on its item field and call apply, which writes the
 * row into the field texts and the form data. Search services are replaced by fakes that keep the
 * requests they receive, so a test compares both the answer and the question. Screen state, open
 * forms and the registered search and formula hooks are process-wide, so the fixtures reset
 * GlobalStates around a test and a test that registers a hook puts the previous one back.
 */
#include "core/document/form_header.h"
#include "core/form/field_lov.h"
#include "core/form/field_quick_search.h"
#include "core/form/field_text.h"
#include "core/form/field_value_updates.h"
#include "core/foundation/text_controller.h"
#include "core/foundation/timer_wait.h"
#include "core/lov/lov_picker_query.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/path_params.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

std::shared_ptr<MenuFormField> lovFieldNamed(const QString &name)
{
    return std::make_shared<MenuFormField>(name);
}

// A record of the fields ItemNumber (the list-of-values field), Description, SupplierName, Id
// (primary key), OrgId (foreign key) and Note (not copied), all holding "old".
struct LovRecord {
    std::shared_ptr<FormHeader> record = FormHeader::noParams();
    std::shared_ptr<MenuFormField> item = lovFieldNamed(QStringLiteral("ItemNumber"));

    LovRecord()
    {
        // Both maps start as empty objects because the loop below writes through formData, and a
        // later test asks changedData whether it contains a key.
        record->formData = std::make_shared<Value>(Value::object());
        record->changedData = std::make_shared<Value>(Value::object());
        item->selectPathCodeFieldName = QStringLiteral("ItemNumber");
        item->selectPathCodeFieldLabel = QStringLiteral("ItemNumber|Description");
        // The item field joins the list before the loop, so it gets neither an "old" text nor an
        // entry in formData; a case that expects "A1" there sees a first write.
        record->formFields->push_back(item);
        for (const char *name : {"Description", "SupplierName", "Id", "OrgId", "Note"}) {
            auto f = lovFieldNamed(QString::fromLatin1(name));
            (*record->formData)[name] = "old";
            record->formFields->push_back(f);
            // The shown text is stored apart from formData, so both are set to "old"; otherwise a
            // kept value could not be told from one that was missing in one of the two places.
            record->fieldTexts->setText(*f, QStringLiteral("old"));
        }
        // The flags are set after the loop because field() finds a field by searching formFields;
        // asked earlier it would return null, which is dereferenced here.
        field("Id")->isPrimaryKey = true;
        field("OrgId")->isForeignKey = true;
        field("Note")->isNotCopied = true;
    }
    // The pointer is borrowed from the record's list and stays valid only while the record keeps
    // that field. With duplicate names the first one is returned, with an unknown name null.
    [[nodiscard]] MenuFormField *field(const char *name) const
    {
        for (const auto &f : *record->formFields)
            if (f->name == QString::fromLatin1(name))
                return f.get();
        return nullptr;
    }
    // The text the record shows in its field of the name.
    [[nodiscard]] QString text(const char *name) const
    {
        const MenuFormField *f = field(name);
        // An absent field yields a marker text instead of a null dereference, so the failed
        // comparison names the field.
        return f ? record->fieldTexts->text(*f) : QStringLiteral("<no field %1>").arg(QLatin1String(name));
    }
    // Reads the directives from the item at the moment of the call, so a test must change
    // selectPathCodeFieldLabel before applying. The column names come from the directives and the
    // row together, which lets a row bring in columns the directives do not list.
    void apply(const Value &row) const
    {
        const auto directives = FieldLov::Directives::parse(item->selectPathCodeFieldLabel);
        FieldLov::applyRowToRecord(*item, *record, row, FieldLov::namesFor(directives, row));
    }
};

// The reset runs on both sides of a test: before it, so nothing left by another suite counts, and
// after it, so open forms or refresh flags set here do not leak onward.
class FieldLovTest : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

TEST_F(FieldLovTest, AliasAndPlainForms)
{
    // The alias is "vv" plus the name with its first letter raised. Going back lowers that letter,
    // so "ItemNumber" becomes "vvItemNumber" and returns as "itemNumber", not as it began.
    EXPECT_EQ(FieldLov::aliasOf(QStringLiteral("itemNumber")), QStringLiteral("vvItemNumber"));
    EXPECT_EQ(FieldLov::plainOf(QStringLiteral("vvItemNumber")), QStringLiteral("itemNumber"));
    EXPECT_EQ(FieldLov::plainOf(QStringLiteral("Description")), QStringLiteral("Description"));
    // With nothing after the prefix there is no name to recover, so the text comes back unchanged
    // rather than empty.
    EXPECT_EQ(FieldLov::plainOf(QStringLiteral("vv")), QStringLiteral("vv"));
    const auto d = FieldLov::Directives::parse(QStringLiteral("x|ItemNumber|QV_ADD_ALL"));
    EXPECT_TRUE(d.addAll);
    EXPECT_FALSE(d.onlyCurrentField);
    // The row gives "Col". The directive "x" is dropped, then the other two each add their alias
    // followed by themselves. QV_ADD_ALL is therefore listed as a name as well as setting the
    // addAll flag.
    EXPECT_EQ(FieldLov::namesFor(d, Value{{"Col", 1}}),
              (QStringList{"Col", "vvItemNumber", "ItemNumber", "vvQV_ADD_ALL", "QV_ADD_ALL"}))
        << "a one-character directive adds nothing; the row's columns come first";
}

// Directive cases: what each field of the record holds after a row is chosen.
struct DirectiveCase {
    // Appears in failure messages only. The test name is built from the case index, because gtest
    // accepts just letters, digits and underscores there and these titles hold spaces.
    const char *title;
    QString directives;
    Value mappings; // null: none
    Value row;
    // Fields left out of this map are not checked, so a case lists just those its rule concerns.
    std::map<std::string, QString> expected;
};

// A value-parameterised test needs its own fixture type, and this one does not derive from
// FieldLovTest, so it repeats the resets.
class LovDirectiveTable : public testing::TestWithParam<DirectiveCase> {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

TEST_P(LovDirectiveTable, FillsTheRecord)
{
    const DirectiveCase &c = GetParam();
    LovRecord r;
    r.item->selectPathCodeFieldLabel = c.directives;
    // Without mappings the item keeps its default, so the null cases run with no mapping object
    // instead of one holding null.
    if (!c.mappings.is_null())
        r.item->selectOtherFieldMappings = std::make_shared<Value>(c.mappings);
    r.apply(c.row);
    for (const auto &[name, text] : c.expected) {
        // The shown text and the stored value are compared separately, since a row has to reach
        // both; an update of one alone would leave the screen and the record in disagreement.
        EXPECT_EQ(r.text(name.c_str()), text) << c.title << ": " << name;
        EXPECT_EQ(value::toQString((*r.record->formData)[name]), text) << c.title << ": " << name;
    }
}

// The two kinds of key behave differently. Under QV_ADD_ALL the foreign key OrgId goes from "old"
// to "7", while the primary key Id ignores the row's "99". Under QV_REMOVE_ALL both keep "old".
// Note is the reverse of OrgId: it is not filled by QV_ADD_ALL, yet it is emptied by
// QV_REMOVE_ALL.
INSTANTIATE_TEST_SUITE_P(
    Cases, LovDirectiveTable,
    testing::Values(
        DirectiveCase{"plain and alias columns; a listed field missing from the row is emptied",
                      "ItemNumber|Description|SupplierName", nullptr,
                      {{"ItemNumber", "A1"}, {"vvDescription", "Bolt"}},
                      {{"ItemNumber", "A1"}, {"Description", "Bolt"}, {"SupplierName", ""}, {"OrgId", "old"}}},
        DirectiveCase{"QV_ADD_ALL fills every field named like a column; keys and not-copied stay",
                      "QV_ADD_ALL", nullptr,
                      {{"Description", "Nut"}, {"OrgId", "7"}, {"Id", "99"}, {"Note", "n"}},
                      {{"Description", "Nut"}, {"OrgId", "7"}, {"Id", "old"}, {"Note", "old"}, {"SupplierName", "old"}}},
        DirectiveCase{"QV_REMOVE_ALL empties all but keys, then fills; not-copied is emptied too",
                      "QV_REMOVE_ALL|Description", nullptr, {{"Description", "Washer"}},
                      {{"Description", "Washer"}, {"SupplierName", ""}, {"Note", ""}, {"Id", "old"}, {"OrgId", "old"}}},
        DirectiveCase{"a mapping fills the target from its source column", "ItemNumber",
                      {{"SupplierName", "VendorName"}}, {{"VendorName", "Acme"}},
                      {{"SupplierName", "Acme"}, {"Description", "old"}}},
        DirectiveCase{"a column named like the target wins over the mapped source", "ItemNumber",
                      {{"SupplierName", "VendorName"}}, {{"VendorName", "Acme"}, {"vvSupplierName", "Own"}},
                      {{"SupplierName", "Own"}}}),
    [](const testing::TestParamInfo<DirectiveCase> &info) { return "case" + std::to_string(info.index); });

TEST_F(FieldLovTest, RemoveAllAsksForARefreshAndListShapedRecordsKeepTheirValues)
{
    LovRecord r;
    r.item->selectPathCodeFieldLabel = QStringLiteral("QV_REMOVE_ALL|Description");
    *r.record->formData = Value{{"items", Value::array({{{"Description", "old"}}})}};
    // The record now holds its data in an "items" list instead of flat entries. Applying the row
    // changes the field text to "Washer", but neither the list's first row nor changedData
    // receives it.
    r.apply(Value{{"Description", "Washer"}});
    EXPECT_EQ(ScreenState::instance().isFormRefreshed, FormRefreshStatus::refresh);
    EXPECT_EQ(r.text("Description"), QStringLiteral("Washer"));
    EXPECT_EQ((*r.record->formData)["items"][0]["Description"], "old");
    EXPECT_FALSE(r.record->changedData->contains("Description"));
}

TEST_F(FieldLovTest, FieldsOfTheDefinitionMissingFromTheRecordAreCopiedInAndFilled)
{
    LovRecord r;
    r.item->selectPathCodeFieldLabel = QStringLiteral("ItemNumber|UnitOfMeasure");
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    // The definition starts with the same six field objects as the record and then gets a seventh,
    // UnitOfMeasure, which the record lacks.
    for (const auto &f : *r.record->formFields)
        fields->append(f);
    fields->append(std::make_shared<MenuFormField>(QStringLiteral("UnitOfMeasure")));
    r.record->entityDefinition = std::make_shared<EntityDefinition>(QStringLiteral("items"), std::nullopt, EntityType::oracleCloud,
                                                                    std::nullopt, std::nullopt, fields);
    r.apply(Value{{"UnitOfMeasure", "EA"}});
    // Six fields plus the one copied in make seven. ASSERT ends the test here on a wrong count,
    // before the lookups that depend on the new field.
    ASSERT_EQ(r.record->formFields->size(), 7u);
    EXPECT_EQ(r.text("UnitOfMeasure"), QStringLiteral("EA"));
    // Compares addresses, not contents. A shared object would let a change made through this
    // record alter the definition as well.
    EXPECT_NE(r.field("UnitOfMeasure"), fields->last().get()) << "the definition's field is copied, not shared";
}

TEST_F(FieldLovTest, TheFieldTakesTheCodeColumnElseTheFirstDirective)
{
    LovRecord r;
    // The code column ItemNumber is in the row, so its value "A1" is taken and not the displayed
    // "A1 Bolt".
    const auto coded = FieldLov::choiceOf(LovChoice{Value{{"ItemNumber", "A1"}, {"Description", "Bolt"}}, "A1 Bolt"}, *r.item);
    EXPECT_EQ(FieldLov::fieldTextFor(coded, *r.item), QStringLiteral("A1"));
    // The row has no "Code" column, so the text falls back to the first directive of
    // "ItemNumber|Description", which again gives "A1".
    r.item->selectPathCodeFieldName = QStringLiteral("Code");
    const auto uncoded = FieldLov::choiceOf(LovChoice{Value{{"ItemNumber", "A1"}}, "A1"}, *r.item);
    EXPECT_EQ(FieldLov::fieldTextFor(uncoded, *r.item), QStringLiteral("A1"));
    // A pick without a row gives nullopt, which differs from an empty string: there is no text to
    // put into the field.
    EXPECT_EQ(FieldLov::fieldTextFor(FieldLov::choiceOf(LovPick{std::nullopt, true}, *r.item), *r.item), std::nullopt);
}

// A record value that tries to leave its place in the look-up address.
TEST_F(FieldLovTest, RecordValuesArriveEncodedAndTheRecordIsUntouched)
{
    auto record = FormHeader::noParams();
    // The two entries test different sources. The code is filled here, so it wins over the
    // parent's "parent"; the org is empty, so the parent's "204" is used.
    const Value before = {{"code", "A/../x?y#'"}, {"org", ""}};
    record->formData = std::make_shared<Value>(before);
    auto parent = FormHeader::noParams();
    parent->formData = std::make_shared<Value>(Value{{"org", "204"}, {"code", "parent"}});
    record->parentFormCopy = parent;

    EXPECT_EQ(FieldLov::lookUpPath(QStringLiteral("items/{{code}}/orgs/{{org}}"), record.get(), EntityType::oracleCloud),
              QStringLiteral("items/A%2F..%2Fx%3Fy%23%27/orgs/204"));
    // For this entity type the quote is doubled first, as an OData string literal requires, and
    // then encoded, so one ' ends up as %27%27. The path above encodes it once.
    EXPECT_EQ(FieldLov::lookUpPath(QStringLiteral("A_Item(Code='{{code}}')"), record.get(), EntityType::sapHana),
              QStringLiteral("A_Item(Code='A%2F..%2Fx%3Fy%23%27%27')"));
    // Inside a q condition the quote is refused with an exception instead of being encoded,
    // because it would close the literal that surrounds the placeholder.
    EXPECT_THROW((void)FieldLov::lookUpPath(QStringLiteral("items?q=ItemNumber='{{code}}'"), record.get(),
                                            EntityType::oracleCloud),
                 net::UnsafeQueryValue);
    (*record->formData)["code"] = "A1;OrgId=1";
    EXPECT_THROW((void)FieldLov::lookUpPath(QStringLiteral("items?q=ItemNumber={{code}}"), record.get(),
                                            EntityType::oracleCloud),
                 net::UnsafeQueryValue)
        << "a value may not add a condition";
    (*record->formData)["code"] = before["code"];
    EXPECT_EQ(*record->formData, before) << "parent values fill the path, not the record";
    // Without a record there is nothing to fill from, so the placeholder stays in the path as
    // written.
    EXPECT_EQ(FieldLov::lookUpPath(QStringLiteral("items/{{code}}"), nullptr, EntityType::oracleCloud),
              QStringLiteral("items/{{code}}"));
}

TEST_F(FieldLovTest, SearchConditionPathTakesTheValueOfTheMatchingOpenLine)
{
    auto document = FormHeader::noParams();
    // B2 is added first on purpose: code that simply took the first open line would produce 300
    // for item A1 and fail the first check below.
    for (const Value &data : {Value{{"ItemNumber", "B2"}, {"OrganizationId", "300"}},
                              Value{{"ItemNumber", "A1"}, {"OrganizationId", "A/1?#"}}}) {
        auto line = FormHeader::noParams();
        line->formData = std::make_shared<Value>(data);
        document->formLines->push_back(line);
    }
    // searchConditionPath receives nothing but the path, so the lines have to be reachable through
    // the cached open forms.
    CacheState::instance().allActiveOpenForms.insert(QStringLiteral("lines"), document);
    const QString path = QStringLiteral("itemsV2?q=OrganizationId='{{OrganizationId}}';ItemNumber=A1");
    // ItemNumber=A1 in the path selects the second line, whose OrganizationId "A/1?#" is then
    // inserted as "A%2F1%3F%23".
    EXPECT_EQ(FieldLov::searchConditionPath(path), QStringLiteral("itemsV2?q=OrganizationId='A%2F1%3F%23';ItemNumber=A1"));
    // No open line has item Z9, so the placeholder becomes empty while the quotes around it stay.
    EXPECT_EQ(FieldLov::searchConditionPath(QStringLiteral("itemsV2?q=OrganizationId='{{OrganizationId}}';ItemNumber=Z9")),
              QStringLiteral("itemsV2?q=OrganizationId='';ItemNumber=Z9"));
    EXPECT_EQ(FieldLov::searchConditionPath(QStringLiteral("OrganizationId={{OrganizationId}};ItemNumber=B2")),
              QStringLiteral("OrganizationId=300;ItemNumber=B2"))
        << "a path without ?q= is read whole";
    EXPECT_EQ(FieldLov::searchConditionPath(QStringLiteral("plain/path")), QStringLiteral("plain/path"));
}

TEST_F(FieldLovTest, LeavingAppliesOnlyTheOnlySuggestionOrTheExactCode)
{
    auto field = lovFieldNamed(QStringLiteral("ItemNumber"));
    field->selectPathCodeFieldName = QStringLiteral("ItemNumber");
    const LovValueMap one{{Value{{"ItemNumber", "A100"}}, "A100"}};
    const LovValueMap three{{Value{{"ItemNumber", "A100"}}, "A100"},
                            {Value{{"ItemNumber", "A1"}}, "A1"},
                            {Value{{"ItemNumber", "A10"}}, "A10"}};
    // The result is an index into the suggestions. A single suggestion is taken even though the
    // typed "A" is not its full code "A100".
    EXPECT_EQ(FieldLov::suggestionOnLeave(one, QStringLiteral("A"), *field), 0u);
    EXPECT_EQ(FieldLov::suggestionOnLeave(three, QStringLiteral("A"), *field), std::nullopt);
    // "A1" also begins "A100" and "A10", so only a comparison of whole codes singles out index 1.
    EXPECT_EQ(FieldLov::suggestionOnLeave(three, QStringLiteral("A1"), *field), 1u);
    EXPECT_EQ(FieldLov::suggestionOnLeave({}, QStringLiteral("A1"), *field), std::nullopt);
}

class FakeFieldSearch : public LovFieldSearch {
public:
    std::vector<LovSearchRequest> requests;
    LovValueMap answer;
    // Finishes without suspending and leaves the other members of the result at their defaults, so
    // the look-up runs straight through.
    QCoro::Task<CompletedSearchData> completeSearch(LovSearchRequest request) override
    {
        requests.push_back(request);
        CompletedSearchData data;
        data.values = answer;
        co_return data;
    }
};

TEST_F(FieldLovTest, SuggestionsSearchTheCodeColumnLikeTheTypedText)
{
    FakeFieldSearch search;
    search.answer = {{Value{{"ItemNumber", "A1"}}, "A1"}};
    LovFieldSearch *previous = LovFieldSearches::set(&search);
    auto field = lovFieldNamed(QStringLiteral("Item"));
    // The field has no code column yet, so an empty list comes back and the service is not asked.
    EXPECT_TRUE(awaitTask(FieldLov::suggestions(field, EntityType::oracleCloud, nullptr, "itemsV2", "A")).empty());
    EXPECT_TRUE(search.requests.empty()) << "no code column, no look-up";
    field->selectPathCodeFieldName = QStringLiteral("ItemNumber");
    const LovValueMap found = awaitTask(FieldLov::suggestions(field, EntityType::oracleCloud, nullptr, "itemsV2", "A"));
    // The previous service is restored before the assertions, since a failing ASSERT leaves the
    // test at once and would keep a pointer to the destroyed local fake registered.
    LovFieldSearches::set(previous);
    ASSERT_EQ(search.requests.size(), 1u);
    EXPECT_EQ(search.requests[0].lovPath, QStringLiteral("itemsV2"));
    // The typed "A" goes into the LIKE condition as it is, without a wildcard added at this level.
    EXPECT_EQ(search.requests[0].conditions,
              (std::vector<SearchCriteria>{{QStringLiteral("ItemNumber"), QStringLiteral("A"), QStringLiteral("LIKE"), std::nullopt}}));
    EXPECT_EQ(found, search.answer);
}

// ---- organisation check ----

TEST_F(FieldLovTest, ARefusedItemIsEmptiedOnlyWhileItStillHoldsTheCheckedText)
{
    auto document = FormHeader::noParams();
    document->formData = std::make_shared<Value>(Value{{"Item", "A1"}});
    TextController controller(QStringLiteral("B2"));
    // The refusal concerns "A1", but the controller has moved on to "B2" in the meantime. The late
    // answer is dropped, leaving both the text and the stored item alone.
    EXPECT_FALSE(ItemOrganisationChecks::applyVerdict(false, QStringLiteral("A1"), &controller, QStringLiteral("Item"),
                                                      QStringLiteral("lines"), document.get(), 0));
    EXPECT_EQ(controller.text(), QStringLiteral("B2"));
    EXPECT_EQ((*document->formData)["Item"], "A1");
    EXPECT_FALSE(ItemOrganisationChecks::applyVerdict(true, QStringLiteral("B2"), &controller, QStringLiteral("Item"),
                                                      QStringLiteral("lines"), document.get(), 0));
    // Refused and still current, so the text and the item are emptied. The row index 1 becomes the
    // text key "1" below "lines" in the changes.
    EXPECT_TRUE(ItemOrganisationChecks::applyVerdict(false, QStringLiteral("B2"), &controller, QStringLiteral("Item"),
                                                     QStringLiteral("lines"), document.get(), 1));
    EXPECT_TRUE(controller.text().isEmpty());
    EXPECT_EQ((*document->formData)["Item"], "");
    EXPECT_EQ((*document->changedData)["lines"]["1"]["Item"], "");
}

TEST_F(FieldLovTest, OnlyItemAndProductAreChecked)
{
    EXPECT_TRUE(FieldText::needsOrganisationCheck(QStringLiteral("Item")));
    EXPECT_TRUE(FieldText::needsOrganisationCheck(QStringLiteral("Product")));
    // The names must match exactly: a different case, a longer name such as ItemNumber and the
    // empty name are all left unchecked.
    for (const char *other : {"ItemNumber", "item", "product", ""})
        EXPECT_FALSE(FieldText::needsOrganisationCheck(QString::fromLatin1(other))) << other;
}

TEST_F(FieldLovTest, TextRules)
{
    // Forty characters still fit one line and the forty-first starts a second. With empty text the
    // second argument decides instead, changing over between 300 and 301.
    EXPECT_EQ(FieldText::lineCount(QString(40, QLatin1Char('x')), std::nullopt), 1);
    EXPECT_EQ(FieldText::lineCount(QString(41, QLatin1Char('x')), std::nullopt), 2);
    EXPECT_EQ(FieldText::lineCount(QString(), 300), 1);
    EXPECT_EQ(FieldText::lineCount(QString(), 301), 2);
    EXPECT_FALSE(FieldText::isTall(QString(35, QLatin1Char('x'))));
    EXPECT_TRUE(FieldText::isTall(QString(36, QLatin1Char('x'))));
    EXPECT_TRUE(FieldText::isTall(QStringLiteral("a\nb")));
    EXPECT_EQ(FieldText::shownText(QStringLiteral("NULL")), QString());
    EXPECT_EQ(FieldText::shownText(QStringLiteral("{}")), QString());

    MenuFormField field(QStringLiteral("x"));
    auto record = FormHeader::noParams();
    EXPECT_FALSE(FieldText::isReadOnly(std::nullopt, &field, record.get()));
    // The flag takes effect in update mode; the same field is editable again below once the record
    // is in create mode.
    field.isReadonlyAfterInsert = true;
    record->formViewMode = FormViewMode::update;
    EXPECT_TRUE(FieldText::isReadOnly(std::nullopt, &field, record.get()));
    EXPECT_FALSE(FieldText::isReadOnly(false, &field, record.get())) << "the caller's flag comes first";
    record->formViewMode = FormViewMode::create;
    EXPECT_FALSE(FieldText::isReadOnly(std::nullopt, &field, record.get()));
    field.isDisabled = true;
    // A disabled field stays read-only even when the caller passes false, so this check ranks
    // above the caller's flag.
    EXPECT_TRUE(FieldText::isReadOnly(false, &field, record.get()));
}

TEST_F(FieldLovTest, FocusLossWritesOnlyAChangedFieldIntoAMapRecordAndRunsTheFormula)
{
    auto field = lovFieldNamed(QStringLiteral("Qty"));
    auto record = FormHeader::noParams();
    record->formData = std::make_shared<Value>(Value::object());
    record->formFields->push_back(field);
    record->fieldTexts->setText(*field, QStringLiteral("4"));
    // Setting a text does not mark the field as changed, so leaving it writes nothing until
    // setChanged is called.
    EXPECT_FALSE(FieldText::writeOnFocusLoss(field.get(), record.get(), QStringLiteral("Qty")));
    record->fieldTexts->setChanged(*field);
    EXPECT_TRUE(FieldText::writeOnFocusLoss(field.get(), record.get(), QStringLiteral("Qty")));
    EXPECT_EQ((*record->formData)["Qty"], "4");
    EXPECT_EQ((*record->changedData)["Qty"], "4");
    *record->formData = Value{{"items", Value::array()}};
    // The field is still marked as changed, but the record now holds an "items" list, so the write
    // is declined.
    EXPECT_FALSE(FieldText::writeOnFocusLoss(field.get(), record.get(), QStringLiteral("Qty")));

    int runs = 0;
    // The hook captures a local counter by reference, so the previous hook must be back in place
    // before this test returns.
    auto previous = FieldFormulas::set([&runs](auto, auto, auto) { ++runs; });
    FieldFormulas::runOnChange(field, record, record);
    field->fieldFormula = QStringLiteral("null");
    FieldFormulas::runOnChange(field, record, record);
    field->fieldFormula = QStringLiteral("{{Total}}={{Qty}}*2");
    FieldFormulas::runOnChange(field, record, record);
    FieldFormulas::set(previous);
    // Three calls give one run: a missing formula and the text "null" both count as no formula.
    EXPECT_EQ(runs, 1);
}

// ---- quick search of a deferred select ----

class SlowQuickSearch : public QuickSearchService {
public:
    std::vector<Value> queries;
    QCoro::Task<std::vector<Value>> getSearchResult(QObject *, Value query) override
    {
        queries.push_back(query);
        if (!query.contains("quickSearchValue") || !query["quickSearchValue"].is_string())
            throw std::invalid_argument("quickSearchValue is required");
        // The pause keeps the first request unfinished while further texts arrive, which is what
        // makes overtaking observable.
        co_await task::waitFor(std::chrono::milliseconds(20));
        co_return std::vector<Value>{Value{{"found", query["quickSearchValue"]}}};
    }
};

TEST_F(FieldLovTest, QuickSearchCarriesTheTypedTextOneRequestAtATime)
{
    SlowQuickSearch service;
    QObject context;
    DeferredSelectCubit cubit(&context, &service);
    // The three searches are started before one is awaited, so the second and third arrive while
    // "bolts" is still running.
    auto first = cubit.searchTyped(QStringLiteral("bolts"));
    auto second = cubit.searchTyped(QStringLiteral("bolts1"));
    auto third = cubit.searchTyped(QStringLiteral("bolts12"));
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));
    ASSERT_EQ(service.queries.size(), 2u) << "the middle text was overtaken while the first ran";
    EXPECT_EQ(service.queries[0]["quickSearchValue"], "bolts");
    // "bolts1" was waiting when "bolts12" replaced it, so the second request carries the newest
    // text.
    EXPECT_EQ(service.queries[1]["quickSearchValue"], "bolts12");
    EXPECT_EQ(cubit.state().status, DeferredSelectStatus::loaded);
    EXPECT_EQ(cubit.state().results.front()["found"], "bolts12");

    // This query lacks quickSearchValue, so the service throws. The cubit catches that and turns
    // it into an error state, with its own prefix before the message.
    awaitTask(cubit.getSearchResult(Value{{"key", "value"}}));
    EXPECT_EQ(cubit.state().status, DeferredSelectStatus::error);
    EXPECT_EQ(cubit.state().error, QStringLiteral("Error in search result : quickSearchValue is required"));
}

} // namespace
