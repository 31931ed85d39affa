#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/bulk_field_action.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class BulkFieldActionTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        m_pathId = insertPath("items");
        m_otherPathId = insertPath("orders");
        for (const char *name : {"a", "b", "c"}) {
            MenuFormField field{QString::fromLatin1(name)};
            field.menuPathId = m_pathId;
            field.isHidden = true;
            if (std::string(name) == "a")
                field.isRequired = false; // b and c keep NULL
            ASSERT_TRUE(LocalDataRepository::save(field, true));
        }
        MenuFormField other{QStringLiteral("z")};
        other.menuPathId = m_otherPathId;
        ASSERT_TRUE(LocalDataRepository::save(other, true));

        m_path = std::make_shared<MenuPath>(*LocalDataRepository::findEntityById<MenuPath>(m_pathId));
        auto stored = LocalDataRepository::getMenuFields<MenuFormField>(m_pathId);
        ASSERT_TRUE(stored);
        for (auto &f : *stored)
            m_path->formFields.append(std::make_shared<MenuFormField>(std::move(f)));
        m_action = EntityFormFieldAction::create(m_path, [this](QObject *, const EntityFormFieldAction::Outcome &o) {
            m_reported.push_back(o);
        });
    }

    qint64 insertPath(const char *url)
    {
        Value row = Value::object();
        row["path_url"] = url;
        row["module_name"] = "m";
        row["module_api"] = "m";
        const auto saved = LocalDataRepository::saveEntity<MenuPath>(row, std::nullopt, true);
        return value::toQString((*saved)["id"]).toLongLong();
    }
    std::vector<Value> fieldRows(qint64 pathId)
    {
        std::vector<Value> rows = rowsOf(QStringLiteral("menu_form_field"));
        std::erase_if(rows, [&](const Value &r) { return r["menu_path_id"] != pathId; });
        return rows;
    }

    qint64 m_pathId = 0;
    qint64 m_otherPathId = 0;
    std::shared_ptr<MenuPath> m_path;
    std::shared_ptr<EntityFormFieldAction> m_action;
    std::vector<EntityFormFieldAction::Outcome> m_reported;
};

} // namespace

TEST_F(BulkFieldActionTest, SetsOneFlagOnEveryStoredAndOpenFieldOfThePath)
{
    m_action->makeRequired(nullptr);
    for (const Value &row : fieldRows(m_pathId)) {
        EXPECT_EQ(row["is_required"], 1);
        EXPECT_EQ(row["is_hidden"], 1); // other flags untouched
    }
    EXPECT_TRUE(fieldRows(m_otherPathId).at(0)["is_required"].is_null());
    for (const auto &field : m_path->formFields)
        EXPECT_EQ(field->isRequired, true);
    ASSERT_EQ(m_reported.size(), 1u);
    EXPECT_TRUE(m_reported[0].ok);
    EXPECT_EQ(m_reported[0].changedRows, 3);

    m_action->removeRequired(nullptr);
    for (const Value &row : fieldRows(m_pathId))
        EXPECT_EQ(row["is_required"], 0);

    m_action->makeConfirmationRequired(nullptr);
    for (const Value &row : fieldRows(m_pathId)) {
        EXPECT_EQ(row["is_confirmation_required"], 1);
        EXPECT_TRUE(row["is_not_copied"].is_null());
    }
}

TEST_F(BulkFieldActionTest, SixteenButtonsEachChangingItsOwnFlag)
{
    const auto buttons = m_action->getAllFormFields();
    ASSERT_EQ(buttons.size(), 16);
    EXPECT_NE(buttons.at(0), m_action->getAllFormFields().at(0)); // new objects every time
    EXPECT_EQ(buttons.at(0)->name, QStringLiteral("MakeAllFieldsReadonly"));
    EXPECT_EQ(buttons.at(14)->name, QStringLiteral("Required On Search"));
    for (const auto &button : buttons) {
        EXPECT_EQ(button->inputType, InputType::button);
        EXPECT_EQ(button->isConfirmationRequired, true);
        EXPECT_EQ(button->isReadonly, false);
        EXPECT_EQ(button->sequence, std::nullopt);
        ASSERT_TRUE(button->buttonFunction);
    }
    buttons.at(12)->buttonFunction(nullptr); // posted on patch
    buttons.at(14)->buttonFunction(nullptr); // required in search
    buttons.at(13)->buttonFunction(nullptr); // remove posted on patch
    for (const Value &row : fieldRows(m_pathId)) {
        EXPECT_EQ(row["is_posted_on_patch"], 0);
        EXPECT_EQ(row["is_required_in_search"], 1);
    }
    buttons.at(15)->buttonFunction(nullptr); // remove required in search
    for (const Value &row : fieldRows(m_pathId))
        EXPECT_EQ(row["is_required_in_search"], 0);
}

TEST_F(BulkFieldActionTest, APathNotStoredYetChangesNothingAndSaysSo)
{
    auto unsaved = std::make_shared<MenuPath>(MenuPath::withCopy(*m_path));
    auto action = EntityFormFieldAction::create(unsaved);
    const auto outcome = action->makeChanges(EntityFormFieldActionValue::hidden);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.message.isEmpty());
    EXPECT_EQ(action->toString(), QStringLiteral("EntityFormFieldAction{tabName: null, menuPath: MenuPath(null)}"));
}
