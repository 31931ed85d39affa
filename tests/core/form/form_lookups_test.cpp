#include "core/record/form_tab_titles.h"
#include "core/form/pending_values.h"
#include "core/foundation/capital_words.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/entity_definition_service.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace metadata;
using namespace form;

namespace {

class FormLookups : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }

    static QStringList shownTitles()
    {
        QStringList titles;
        for (const auto &tab : ScreenState::instance().currentFormTabTitles)
            titles.append(tab->title);
        return titles;
    }
};

TEST_F(FormLookups, TabTitlesAreShownByTheirLastPartAndKeptOnce)
{
    struct Case {
        QString title;
        QString shown;
        bool appended;
    };
    const QList<Case> cases{{"PurchaseOrder_Lines", "Lines", true},
                            {"Order-Lines", "Lines", false},
                            {"a-b_c", "c", true},
                            {"Attachments", "Attachments", true},
                            {"trailing_", "", true}};
    for (const Case &c : cases) {
        const qsizetype before = ScreenState::instance().currentFormTabTitles.size();
        const auto tab = addFormTabTitle(c.title, FormTabType::child);
        EXPECT_EQ(tab->title, c.shown) << c.title.toStdString();
        EXPECT_EQ(tab->key, c.title);
        EXPECT_EQ(tab->formTabType, FormTabType::child);
        EXPECT_EQ(ScreenState::instance().currentFormTabTitles.size(), before + (c.appended ? 1 : 0))
            << c.title.toStdString();
    }
    EXPECT_EQ(shownTitles(), (QStringList{"Lines", "c", "Attachments", ""}));
    // The kept tab is the first one, with its own key.
    EXPECT_EQ(ScreenState::instance().currentFormTabTitles.front()->key, QStringLiteral("PurchaseOrder_Lines"));

    const auto handedOut = ScreenState::instance().currentFormTabTitles;
    resetFormTabTitle();
    EXPECT_TRUE(ScreenState::instance().currentFormTabTitles.isEmpty());
    EXPECT_EQ(handedOut.size(), 4);
}

std::shared_ptr<MenuFormField> field(const char *name, std::optional<bool> notPosted, std::optional<bool> key)
{
    auto made = std::make_shared<MenuFormField>(QString::fromUtf8(name));
    made->isNotPosted = notPosted;
    made->isPrimaryKey = key;
    return made;
}

TEST_F(FormLookups, ElementNamesLeaveOutNotPostedFieldsExceptKeys)
{
    EntityDefinition definition(QStringLiteral("orders"), std::nullopt, EntityType::zanREST);
    EXPECT_TRUE(getEntityElementNames(&definition).isEmpty());
    EXPECT_TRUE(getEntityElementNames(nullptr).isEmpty());
    definition.formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{
        field("OrderId", true, true), field("Total", true, false), field("Buyer", false, std::nullopt),
        field("Notes", std::nullopt, std::nullopt)});
    EXPECT_EQ(getEntityElementNames(&definition), (QStringList{"OrderId", "Buyer", "Notes"}));
}

TEST_F(FormLookups, ServiceNamesItsDefinitionAfterThePath)
{
    const EntityDefinitionService made(QStringLiteral("purchase_orders"), QStringLiteral("fscmRestApi"),
                                       EntityType::oracleCloud);
    ASSERT_TRUE(made.entityDefinition);
    EXPECT_EQ(made.entityDefinition->entityName, foundation::getCapitalWords(QStringLiteral("purchase_orders")));
    EXPECT_EQ(made.entityDefinition->entityHierarchyType, EntityHierarchyType::parent);
    EXPECT_EQ(made.entityDefinition->entityModule, QStringLiteral("fscmRestApi"));
    EXPECT_EQ(made.entityDefinitionRepository.entityDefinition, made.entityDefinition);
    EXPECT_TRUE(made.toString().startsWith(QStringLiteral("EntityDefinitionService{entityDefinition: ")));

    auto given = std::make_shared<EntityDefinition>(QStringLiteral("x"), std::nullopt, EntityType::local);
    given->entityName = QStringLiteral("Old name");
    const EntityDefinitionService over(QStringLiteral("menu_path"), std::nullopt, EntityType::local, given);
    EXPECT_EQ(over.entityDefinition, given);
    EXPECT_EQ(given->entityName, foundation::getCapitalWords(QStringLiteral("menu_path")));

    const EntityDefinitionService pathless(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(awaitTask(pathless.getEntityDefinition()));
}

QCoro::Task<Value> later(Value result, int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    co_return result;
}

QCoro::Task<Value> failing(int ms)
{
    co_await later(Value(), ms);
    throw std::runtime_error("lookup failed");
}

TEST_F(FormLookups, PendingValuesAreWrittenBackAfterAllArrive)
{
    Value selectValue = {{"uom", "old"}, {"untouched", 1}};
    std::vector<std::pair<QString, QCoro::Task<Value>>> pending;
    pending.emplace_back("transactionTypeData", later({{"Receipt", 1}, {"Issue", 2}}, 20));
    pending.emplace_back("uom", later({{"EA", "Each"}}, 5));
    pending.emplace_back("none", later(Value(), 1));
    putFutureValues(selectValue, awaitTask(getAllFutureValues(std::move(pending))));

    EXPECT_EQ(CacheState::instance().inventoryTransactionTypes, (QStringList{"Receipt", "Issue"}));
    EXPECT_EQ(selectValue["uom"], Value({{"EA", "Each"}}));
    EXPECT_EQ(selectValue["untouched"], 1);
    EXPECT_FALSE(selectValue.contains("none"));
    EXPECT_TRUE(selectValue.contains("transactionTypeData"));
}

TEST_F(FormLookups, EmptySelectValueGetsNothingAndAFailureFailsTheWait)
{
    Value empty = Value::object();
    std::vector<std::pair<QString, QCoro::Task<Value>>> pending;
    pending.emplace_back("a", later(1, 1));
    putFutureValues(empty, awaitTask(getAllFutureValues(std::move(pending))));
    EXPECT_TRUE(empty.empty());

    Value selectValue = {{"a", 0}};
    std::vector<std::pair<QString, QCoro::Task<Value>>> failingSet;
    failingSet.emplace_back("a", later(1, 1));
    failingSet.emplace_back("b", failing(5));
    EXPECT_THROW(awaitTask(getAllFutureValues(std::move(failingSet))), std::runtime_error);

    EXPECT_TRUE(awaitTask(getAllFutureValues({})).empty());
}

} // namespace
