/*
 * Changes many form fields at once, chosen by application, name condition and optionally one path,
 * and checks the rows this leaves in the database. The fixture saves three menu paths with fields,
 * a test calls BulkFieldAttributes, and flagged() or a direct read of menu_form_field shows which
 * rows changed. Returned counts are compared with those rows where a test looks at them. The ids
 * that the fixture keeps in m_urls separate its own fields from those the database came with.
 */
#include "core/admin/bulk_field_attributes.h"
#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Two applications: SHOP with the paths "items" and "orders", CRM with "contacts". Fields are
// named so that each name condition picks a different set, and letter case matters ("ItemID").
class BulkFieldAttributesTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // "itemId" and "ItemID" differ only in case, and the quote in "it'em" would end an SQL
        // text literal if the name were pasted into a statement.
        addPath("SHOP", "items", {"itemId", "ItemID", "orgId", "description", "itemName", "it'em"});
        addPath("SHOP", "orders", {"orderId", "status"});
        addPath("CRM", "contacts", {"contactId"});
    }

    // Saves one path, then its fields under the id the save returned. A failed ASSERT leaves only
    // this helper, not SetUp, so the test body may still meet a path that is half filled.
    void addPath(const char *application, const char *url, std::initializer_list<const char *> fields)
    {
        Value row = Value::object();
        row["path_url"] = url;
        row["application_code"] = application;
        row["module_name"] = "m";
        row["module_api"] = "m";
        const auto saved = LocalDataRepository::saveEntity<MenuPath>(row, std::nullopt, true);
        ASSERT_TRUE(saved);
        // The id is read by way of its text form, then used both to link the fields and as the key
        // in m_urls.
        const qint64 id = value::toQString((*saved)["id"]).toLongLong();
        m_urls[id] = QString::fromLatin1(url);
        int sequence = 0;
        for (const char *name : fields) {
            MenuFormField field{QString::fromUtf8(name)};
            field.menuPathId = id;
            field.sequence = ++sequence;
            // Each field starts with a mapping, so that a later null can only mean that the
            // mapping was removed.
            field.selectOtherFieldMappings = std::make_shared<Value>(Value::object({{"orgCode", "code"}}));
            ASSERT_TRUE(LocalDataRepository::save(field, true));
        }
    }

    // "url.name" of every field of the fixture's paths whose column holds 1 (the initial database
    // brings fields of its own).
    QSet<QString> flagged(const char *column)
    {
        QSet<QString> out;
        for (const Value &row : rowsOf(QStringLiteral("menu_form_field"))) {
            // A row without an integer path id is looked up as -1, which is no key in m_urls, so
            // it is passed over without reading a number from it.
            const auto path = m_urls.find(row["menu_path_id"].is_number_integer() ? row["menu_path_id"].get<qint64>() : -1);
            // Null and 0 both count as not flagged.
            if (path != m_urls.end() && row[column] == 1)
                out << m_urls[row["menu_path_id"].get<qint64>()] + QLatin1Char('.') + value::toQString(row["name"]);
        }
        return out;
    }

    // Path id to url. It is both the filter for the fixture's own rows and the source of the
    // prefix in names such as "items.orgId".
    std::map<qint64, QString> m_urls;
};

// A null pathUrl means every path of the application. The name becomes part of the test's name,
// where GoogleTest accepts only letters, digits and underscores.
struct ConditionCase {
    const char *name;
    const char *text;
    SelectCriteriaType condition;
    const char *pathUrl;
    QSet<QString> expected;
};

// Each case runs on a new fixture object whose SetUp adds the paths again, so flags set by one
// case are not counted in another.
class NameCondition : public BulkFieldAttributesTest, public testing::WithParamInterface<ConditionCase> {};

TEST_P(NameCondition, FlagsExactlyTheMatchingFieldsOfTheApplication)
{
    const ConditionCase &c = GetParam();
    const auto outcome = BulkFieldAttributes::updateFieldAttributes(
        QStringLiteral("SHOP"), EntityFormFieldActionValue::readOnly, QString::fromUtf8(c.text),
        c.pathUrl ? std::optional<QString>(QString::fromLatin1(c.pathUrl)) : std::nullopt, c.condition);
    // Compares the whole set, so a field flagged by mistake fails the case just as a missed one
    // does. The outcome's count must then agree with what was really written.
    EXPECT_EQ(flagged("is_readonly"), c.expected);
    EXPECT_EQ(outcome.fields, c.expected.size());
}

// "item" with StartsWith takes itemId and itemName, but not ItemID, whose first letter is a
// capital. NotEqual on "orgId" could be read as the seven other SHOP fields; the expected set is
// empty, so a condition outside the four that match selects nothing. With the path "orders", "Id"
// is left with orderId alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameCondition,
    testing::Values(
        ConditionCase{"equal", "orgId", SelectCriteriaType::Equal, nullptr, {"items.orgId"}},
        ConditionCase{"equal_is_case_sensitive", "itemid", SelectCriteriaType::Equal, nullptr, {}},
        ConditionCase{"starts_with", "item", SelectCriteriaType::StartsWith, nullptr, {"items.itemId", "items.itemName"}},
        // "ItemID" ends in "ID", not "Id"; the CRM field is another application's.
        ConditionCase{"ends_with", "Id", SelectCriteriaType::EndsWith, nullptr, {"items.itemId", "items.orgId", "orders.orderId"}},
        ConditionCase{"contains", "tat", SelectCriteriaType::Contains, nullptr, {"orders.status"}},
        ConditionCase{"not_equal_never_matches", "orgId", SelectCriteriaType::NotEqual, nullptr, {}},
        ConditionCase{"greater_than_never_matches", "a", SelectCriteriaType::GreaterThan, nullptr, {}},
        ConditionCase{"one_path_by_its_url", "Id", SelectCriteriaType::EndsWith, "orders", {"orders.orderId"}},
        ConditionCase{"a_quote_is_a_character_like_any", "it'em", SelectCriteriaType::Equal, nullptr, {"items.it'em"}}),
    [](const testing::TestParamInfo<ConditionCase> &info) { return std::string(info.param.name); });

struct FlagCase {
    EntityFormFieldActionValue value;
    const char *column;
};

// Each "make" action switches its own column on and leaves the others alone.
TEST_F(BulkFieldAttributesTest, EachActionSwitchesItsOwnFlag)
{
    // Read in step with fieldOf below: the action at an index is applied to the field at the same
    // index. The two arrays need the same length and order.
    const FlagCase cases[] = {{EntityFormFieldActionValue::readOnly, "is_readonly"},
                              {EntityFormFieldActionValue::required, "is_required"},
                              {EntityFormFieldActionValue::hidden, "is_hidden"},
                              {EntityFormFieldActionValue::isRequiredInSearch, "is_required_in_search"},
                              {EntityFormFieldActionValue::notPosted, "is_not_posted"},
                              {EntityFormFieldActionValue::notCopied, "is_not_copied"},
                              {EntityFormFieldActionValue::inTransient, "is_intransient"}};
    // The first five fields belong to "items" and the last two to "orders". The test for i < 5
    // below depends on this split.
    const char *fieldOf[] = {"itemId", "ItemID", "orgId", "description", "itemName", "status", "orderId"};
    // All actions run before any column is checked. One that also set or cleared another's column
    // would then show up as an extra or a missing field.
    for (size_t i = 0; i < std::size(cases); ++i)
        BulkFieldAttributes::updateFieldAttributes(QStringLiteral("SHOP"), cases[i].value, QString::fromLatin1(fieldOf[i]),
                                                   std::nullopt, SelectCriteriaType::Equal);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // For example, index 0 expects "items.itemId" in is_readonly, and index 5 expects
        // "orders.status" in is_not_copied.
        const QString expected = (i < 5 ? QStringLiteral("items.") : QStringLiteral("orders.")) + QString::fromLatin1(fieldOf[i]);
        EXPECT_EQ(flagged(cases[i].column), QSet<QString>{expected}) << cases[i].column;
    }
    // An action that switches nothing on changes nothing.
    BulkFieldAttributes::updateFieldAttributes(QStringLiteral("SHOP"), EntityFormFieldActionValue::removeReadOnly,
                                               QStringLiteral("itemId"), std::nullopt, SelectCriteriaType::Equal);
    // itemId has been read-only since the first loop and is still the only field in the set, so
    // the column was neither cleared nor set elsewhere.
    EXPECT_EQ(flagged("is_readonly"), QSet<QString>{"items.itemId"});
}

// A null selectPathCode marks the cases where the application or the field name is what is
// missing. The two select members matter only to createHrefSelectForFields.
struct MissingCase {
    const char *name;
    const char *application;
    const char *field;
    const char *selectPathCode;
    const char *selectPathCodeFieldName;
};

// Shares its name with the exception BulkFieldAttributes::MissingInput, which is why the
// expectations write that one out in full.
class MissingInput : public BulkFieldAttributesTest, public testing::WithParamInterface<MissingCase> {};

// Missing input is refused before anything is read: an empty name would otherwise meet
// StartsWith, EndsWith and Contains for every field of the application.
TEST_P(MissingInput, IsRefusedAndNothingChanges)
{
    const MissingCase &c = GetParam();
    const QString application = QString::fromLatin1(c.application);
    const QString field = QString::fromLatin1(c.field);
    // updateFieldAttributes takes no select codes, so it can only refuse the cases whose gap is in
    // the application or the field name.
    if (!c.selectPathCode) {
        // Equal is tried as well: an empty name would match no field there, but it has to be
        // refused all the same.
        for (SelectCriteriaType condition : {SelectCriteriaType::StartsWith, SelectCriteriaType::Contains, SelectCriteriaType::Equal})
            EXPECT_THROW(BulkFieldAttributes::updateFieldAttributes(application, EntityFormFieldActionValue::hidden, field,
                                                                    std::nullopt, condition),
                         BulkFieldAttributes::MissingInput);
    }
    // Codes that a case leaves null are filled with "org" and "code", so the input under test is
    // the only possible cause of the exception.
    EXPECT_THROW(BulkFieldAttributes::createHrefSelectForFields(application, field, QStringLiteral("lov"), SelectCriteriaType::Contains,
                                                                QString::fromLatin1(c.selectPathCode ? c.selectPathCode : "org"),
                                                                QStringLiteral("Org"),
                                                                QString::fromLatin1(c.selectPathCodeFieldName ? c.selectPathCodeFieldName : "code")),
                 BulkFieldAttributes::MissingInput);
    // The first call would have set is_hidden and the second is_readonly, so both columns are
    // needed to show that neither wrote anything.
    EXPECT_TRUE(flagged("is_hidden").isEmpty());
    EXPECT_TRUE(flagged("is_readonly").isEmpty());
}

// Two spaces count as missing just as an empty text does.
INSTANTIATE_TEST_SUITE_P(Cases, MissingInput,
                         testing::Values(MissingCase{"empty_field_name", "SHOP", "", nullptr, nullptr},
                                         MissingCase{"blank_field_name", "SHOP", "  ", nullptr, nullptr},
                                         MissingCase{"empty_application", "", "itemId", nullptr, nullptr},
                                         MissingCase{"empty_select_path_code", "SHOP", "itemId", "", "code"},
                                         MissingCase{"empty_select_field_name", "SHOP", "itemId", "org", ""}),
                         [](const testing::TestParamInfo<MissingCase> &info) { return std::string(info.param.name); });

// Matching fields become read-only deferred selects over the list of values, their earlier field
// mappings gone; the other fields keep theirs.
TEST_F(BulkFieldAttributesTest, DeferredSelectsReplaceWhatTheFieldsHad)
{
    // "Id" at the end selects itemId and orgId in "items" and orderId in "orders", hence three
    // fields on two paths. contactId ends the same way but belongs to CRM.
    const auto outcome = BulkFieldAttributes::createHrefSelectForFields(
        QStringLiteral("SHOP"), QStringLiteral("Id"), QStringLiteral("organizations"), SelectCriteriaType::EndsWith,
        QStringLiteral("orgPath"), std::nullopt, QStringLiteral("OrganizationCode"));
    EXPECT_EQ(outcome.fields, 3);
    EXPECT_EQ(outcome.paths, 2);
    EXPECT_EQ(flagged("is_readonly"), (QSet<QString>{"items.itemId", "items.orgId", "orders.orderId"}));
    for (const Value &row : rowsOf(QStringLiteral("menu_form_field"))) {
        if (!m_urls.contains(row["menu_path_id"].get<qint64>()))
            continue;
        const QString name = value::toQString(row["name"]);
        // orgId stands for the three changed fields and is checked column by column.
        if (name == QLatin1String("orgId")) {
            EXPECT_EQ(row["input_type"], "defferedSelect");
            EXPECT_EQ(row["lov_href_path"], "organizations");
            EXPECT_EQ(row["select_path_code"], "orgPath");
            EXPECT_EQ(row["select_path_code_field_name"], "OrganizationCode");
            // The label was passed as nullopt and is stored as an empty text, while the old
            // mapping below becomes a real null.
            EXPECT_EQ(row["select_path_code_field_label"], "");
            EXPECT_TRUE(row["select_other_field_mappings"].is_null()) << row.dump();
        }
        // Two ways of not being selected: status is in the right application with the wrong
        // ending, contactId has the right ending in the wrong application.
        if (name == QLatin1String("status") || name == QLatin1String("contactId"))
            EXPECT_FALSE(row["select_other_field_mappings"].is_null()) << name.toStdString();
    }
}

} // namespace
