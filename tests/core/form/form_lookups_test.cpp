/*
 * Checks the lookups a form leans on while it loads: the tab titles a session collects, the field
 * names read from an entity definition, the definition a service makes or takes over, and the wait
 * that gathers several pending values into one. The slow lookups are played by coroutines on short
 * timers, which awaitTask runs to their end before a result is read. One of the gathered answers
 * is also looked for in the CacheState singleton, so not everything a wait produces is in its
 * return value.
 */
#include "core/document/form_session.h"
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

// Resets on both sides of a test, so that neither what an earlier suite in the same process left
// behind nor what these tests leave can reach the next one.
class FormLookups : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

// Keeps the session's order, so the comparisons below check the order of the tabs as well as their
// texts.
QStringList shownTitles(const FormSession &session)
{
    QStringList titles;
    for (const auto &tab : session.tabTitles())
        titles.append(tab->title);
    return titles;
}

TEST_F(FormLookups, TabTitlesAreShownByTheirLastPartAndKeptOnce)
{
    struct Case {
        QString title;
        QString shown;
        bool appended;
    };
    // The rows share one session and their order matters: "Order-Lines" counts as a repeat because
    // the row before it already gave "Lines". In "a-b_c" the last separator decides, whichever of
    // the two it is, which leaves "c". "trailing_" leaves an empty text, and that is still kept as
    // a tab.
    const QList<Case> cases{{"PurchaseOrder_Lines", "Lines", true},
                            {"Order-Lines", "Lines", false},
                            {"a-b_c", "c", true},
                            {"Attachments", "Attachments", true},
                            {"trailing_", "", true}};
    FormSession session;
    for (const Case &c : cases) {
        const qsizetype before = session.tabTitles().size();
        const auto tab = session.addTabTitle(c.title, FormTabType::child);
        EXPECT_EQ(tab->title, c.shown) << c.title.toStdString();
        // Holds for the repeated title too: the answered tab carries the key just asked for
        // although the list did not grow, so an answer is no proof that this tab is in the list.
        EXPECT_EQ(tab->key, c.title);
        EXPECT_EQ(tab->formTabType, FormTabType::child);
        EXPECT_EQ(session.tabTitles().size(), before + (c.appended ? 1 : 0)) << c.title.toStdString();
    }
    EXPECT_EQ(shownTitles(session), (QStringList{"Lines", "c", "Attachments", ""}));
    // The kept tab is the first one, with its own key.
    EXPECT_EQ(session.tabTitles().front()->key, QStringLiteral("PurchaseOrder_Lines"));
    EXPECT_TRUE(session.hasTab(QStringLiteral("Attachments")));
    EXPECT_FALSE(session.hasTab(QStringLiteral("PurchaseOrder_Lines"))) << "tabs are matched by their shown title";

    // A list taken before the reset keeps its four tabs (five titles less the repeated one), so
    // code still walking it is not cut short.
    const auto handedOut = session.tabTitles();
    session.resetTabTitles();
    EXPECT_TRUE(session.tabTitles().isEmpty());
    EXPECT_EQ(handedOut.size(), 4);
}

TEST_F(FormLookups, EachFormBuildsItsOwnTabs)
{
    // Two forms loading side by side (a pinned one and a new record) never see each other's tabs.
    FormSession first;
    FormSession second;
    first.addTabTitle(QStringLiteral("Basics"));
    first.addTabTitle(QStringLiteral("Order_Lines"));
    second.addTabTitle(QStringLiteral("Basics"));
    // Both forms hold a "Basics" by now; the reset may take away the second form's alone.
    second.resetTabTitles();
    second.addTabTitle(QStringLiteral("Contacts"));
    EXPECT_EQ(shownTitles(first), (QStringList{"Basics", "Lines"}));
    EXPECT_EQ(shownTitles(second), (QStringList{"Contacts"}));
}

// The flags are optional on purpose: nullopt stands for a definition that says nothing, which is a
// different input from false.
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
    // OrderId is not posted but stays because it is a key, while Total is not posted and no key,
    // so it drops out. Notes sets neither flag and is treated as posted.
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
    // The service and its repository have to point at one definition object, or a change made
    // through one would be missed by the other.
    EXPECT_EQ(made.entityDefinitionRepository.entityDefinition, made.entityDefinition);
    EXPECT_TRUE(made.toString().startsWith(QStringLiteral("EntityDefinitionService{entityDefinition: ")));

    // A definition handed in is used as it is, not copied, and its name is overwritten from the
    // path: the caller's own object no longer says "Old name" afterwards.
    auto given = std::make_shared<EntityDefinition>(QStringLiteral("x"), std::nullopt, EntityType::local);
    given->entityName = QStringLiteral("Old name");
    const EntityDefinitionService over(QStringLiteral("menu_path"), std::nullopt, EntityType::local, given);
    EXPECT_EQ(over.entityDefinition, given);
    EXPECT_EQ(given->entityName, foundation::getCapitalWords(QStringLiteral("menu_path")));

    // Without a path the lookup still completes, with an empty answer instead of an exception.
    const EntityDefinitionService pathless(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(awaitTask(pathless.getEntityDefinition()));
}

// The timer and the result live in the coroutine's own frame, so both outlast the suspension; a
// reference to the caller's temporary would not.
QCoro::Task<Value> later(Value result, int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    co_return result;
}

// Throws after a real wait, so the error arrives while the caller is already suspended on it.
QCoro::Task<Value> failing(int ms)
{
    co_await later(Value(), ms);
    throw std::runtime_error("lookup failed");
}

TEST_F(FormLookups, PendingValuesAreAnsweredAfterAllArrive)
{
    std::vector<std::pair<QString, QCoro::Task<Value>>> pending;
    // The delays of 20, 5 and 1 ms make the answers arrive in the reverse of the listed order, so
    // they must be matched by name.
    pending.emplace_back("transactionTypeData", later({{"Receipt", 1}, {"Issue", 2}}, 20));
    pending.emplace_back("uom", later({{"EA", "Each"}}, 5));
    pending.emplace_back("none", later(Value(), 1));
    const Value arrived = awaitTask(getAllFutureValues(std::move(pending)));

    // Receipt before Issue is the order of the answer, not the alphabet's.
    EXPECT_EQ(CacheState::instance().inventoryTransactionTypes, (QStringList{"Receipt", "Issue"}));
    EXPECT_EQ(arrived["uom"], Value({{"EA", "Each"}}));
    // A null answer leaves no key at all, so readers can ask with contains.
    EXPECT_FALSE(arrived.contains("none"));
    EXPECT_TRUE(arrived.contains("transactionTypeData"));
}

TEST_F(FormLookups, AFailureFailsTheWaitAndNothingPendingAnswersNothing)
{
    std::vector<std::pair<QString, QCoro::Task<Value>>> failingSet;
    // This one succeeds before the other throws; its value does not save the wait, and the
    // exception comes out with its own type.
    failingSet.emplace_back("a", later(1, 1));
    failingSet.emplace_back("b", failing(5));
    EXPECT_THROW(awaitTask(getAllFutureValues(std::move(failingSet))), std::runtime_error);

    EXPECT_TRUE(awaitTask(getAllFutureValues({})).empty());
}

} // namespace
