/*
 * Checks where a tap on a menu element leads: to a chart, a record pop-up, a new form, a search
 * dialog or page, a refusal or a message about an invalid path. A request goes through
 * MenuTapDispatcher and its outcome is compared, together with what the fakes for dialogs,
 * navigation, notices and forms have recorded. The dispatcher awaits the dialog it opens, so it
 * counts as running until that ends and ignores further taps meanwhile. Screen width, allowed
 * paths and stored menu paths steer the result, so they are set before the tap.
 */
#include "core/dashboard/menu_tap.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/search/search_result_service.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/screen_state.h"
#include "core/search/search_fakes.h"
#include "dashboard_fixture.h"
#include "support/await_task.h"

#include <QCoro/QCoroTimer>

namespace {

// Builds fields named field0, field1 and so on, under the entity name "Item". The list is shared
// through a pointer, so a test that keeps the definition sees what a tap does to it.
std::shared_ptr<EntityDefinition> tapDefinition(int fieldCount, std::optional<EntityType> type = EntityType::local,
                                                QString path = QStringLiteral("item"))
{
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    for (int i = 0; i < fieldCount; ++i) {
        auto field = std::make_shared<MenuFormField>();
        field->name = QStringLiteral("field%1").arg(i);
        fields->append(field);
    }
    return std::make_shared<EntityDefinition>(path, QString(), type, std::nullopt, QStringLiteral("Item"), fields);
}

// An id of 0 means there is no stored menu path to read fields from. The path "item" is the
// default path of tapDefinition too, so the two belong together.
std::shared_ptr<MenuPath> tapMenuPath(std::optional<qint64> id, QString label = QStringLiteral("Items"))
{
    auto path = std::make_shared<MenuPath>();
    path->id = id;
    path->pathUrl = QStringLiteral("item");
    path->label = std::move(label);
    return path;
}

// A search dialog that stays open for a while, so a second tap arrives while the first runs.
class SlowSearchDialogs : public ScriptedDialogs {
public:
    QCoro::Task<> showSearchScreen(QObject *context, SearchDialogRequest request) override
    {
        // Suspending here hands control back to the test with the dispatcher still in the middle
        // of its tap. The base class records the call only after the pause.
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        auto recorded = ScriptedDialogs::showSearchScreen(context, std::move(request));
        co_await std::move(recorded);
    }
};

class MenuTapTest : public DashboardTest {
protected:
    // Each tap gets a dispatcher of its own, so the rule against a second tap cannot reach from
    // one case into the next. awaitTask finishes the tap before the dispatcher goes out of scope.
    MenuTapOutcome tap(MenuTapRequest request)
    {
        MenuTapDispatcher dispatcher;
        return awaitTask(dispatcher.menuOnTapAction(std::move(request)));
    }
    // GoogleTest builds a new fixture object for each test, so the recorded services and forms
    // start afresh and can be counted exactly.
    InstalledSearchFakes fakes;
};

TEST_F(MenuTapTest, DecisionTable)
{
    // Set explicitly because the refusals below depend on the access check being in force.
    SessionState::instance().zandoroDisableClientSecurity = false;
    struct Case {
        const char *name;
        double width;
        MenuTapRequest request;
        MenuTapOutcome outcome;
        // Left empty where only the outcome is compared.
        QString recorded; // the dialog asked for, or the page pushed
    };
    // Has the same form button as the "new form" case below, so the pop-up shows that the DATA
    // path type is decided before the button's action.
    auto dataDefinition = tapDefinition(3);
    dataDefinition->pathType = QStringLiteral("DATA");
    // The cases at 601 and 600 differ in width alone: a dialog needs more than 600, and exactly
    // 600 still gets the page.
    const Case cases[] = {
        {"chart", 1280, {.uriPath = QStringLiteral("bar_chart"), .entityType = EntityType::chart}, MenuTapOutcome::chart,
         DashboardPages::sampleChart},
        {"DATA path opens the record in a pop-up, even for a new form", 1280,
         {.entityDefinition = dataDefinition, .menuPath = tapMenuPath(0), .buttonActionType = ButtonActionType::form},
         MenuTapOutcome::popup, QString()},
        {"new form", 1280,
         {.entityDefinition = tapDefinition(3), .menuPath = tapMenuPath(0), .buttonActionType = ButtonActionType::form},
         MenuTapOutcome::newForm, QString()},
        {"search in a dialog above 600", 601, {.entityDefinition = tapDefinition(3), .menuPath = tapMenuPath(0)},
         MenuTapOutcome::searchDialog, QStringLiteral("showSearchScreen")},
        {"search page at 600", 600, {.entityDefinition = tapDefinition(3), .menuPath = tapMenuPath(0)},
         MenuTapOutcome::searchPage, PageNames::entitySearch},
        {"refused role", 1280,
         {.entityDefinition = tapDefinition(3, EntityType::oracleCloudSimilar, QStringLiteral("items/{{id}}"))},
         MenuTapOutcome::refused, QString()},
        {"no definition", 1280, {.uriPath = QStringLiteral("nothing_stored")}, MenuTapOutcome::invalidMenuPath,
         QStringLiteral("showDialogMessage")},
    };
    for (const Case &c : cases) {
        // The recorders outlive a single case, so they are emptied first; otherwise the size and
        // front() checks would meet entries of the case before.
        dialogs.calls.clear();
        navigation.pushed.clear();
        notices.sheets.clear();
        // The width has to be in place before the tap, which chooses between dialog and page by
        // it.
        DeviceDetails::setAll(QSizeF(c.width, 800));
        EXPECT_EQ(tap(c.request), c.outcome) << c.name;
        // These two names are dialog operations; any other name that is not empty is a page and is
        // looked up among the pushed ones.
        if (c.recorded == QLatin1String("showSearchScreen") || c.recorded == QLatin1String("showDialogMessage")) {
            ASSERT_EQ(dialogs.operations(), QStringList{c.recorded}) << c.name;
            if (c.outcome == MenuTapOutcome::invalidMenuPath) {
                EXPECT_EQ(dialogs.calls.front().title, kInvalidMenuPathTitle);
                EXPECT_EQ(dialogs.calls.front().text, kInvalidMenuPathMessage);
            }
        } else if (!c.recorded.isEmpty()) {
            ASSERT_EQ(navigation.pushed.size(), 1) << c.name;
            EXPECT_EQ(navigation.pushed.front().page, c.recorded) << c.name;
        }
    }
    // The refusal names the entity; the check is the one every form opening makes.
    navigation.pushed.clear();
    EXPECT_EQ(tap({.entityDefinition = tapDefinition(3, EntityType::oracleCloudSimilar, QStringLiteral("items/{{id}}"))}),
              MenuTapOutcome::refused);
    ASSERT_FALSE(notices.sheets.isEmpty());
    EXPECT_TRUE(notices.sheets.back().startsWith(QStringLiteral("You don't have access to ")));
    // The entry is "items" while the definition's path is "items/{{id}}", so an allowed path need
    // not equal the whole entity path.
    SettingsState::instance().allowedPathsForAllUsers << QStringLiteral("items");
    // The same request as the refused one now gets through. The width is still 1280 from the last
    // case of the table, hence a dialog and not a page.
    EXPECT_EQ(tap({.entityDefinition = tapDefinition(3, EntityType::oracleCloudSimilar, QStringLiteral("items/{{id}}"))}),
              MenuTapOutcome::searchDialog);
}

TEST_F(MenuTapTest, NewFormStartsWithEveryFieldEmptyAndTitleFromTheMenu)
{
    const auto definition = tapDefinition(3);
    EXPECT_EQ(tap({.entityDefinition = definition, .menuPath = tapMenuPath(0, QStringLiteral("My Items")),
                   .buttonActionType = ButtonActionType::form}),
              MenuTapOutcome::newForm);
    // Exactly one service and one form: the tap must not build a form twice, and front() below
    // needs an entry.
    ASSERT_EQ(fakes.services.made.size(), 1u);
    ASSERT_EQ(fakes.screens.forms.size(), 1u);
    const auto header = fakes.screens.forms.front().bloc->document();
    ASSERT_TRUE(header && header->formData);
    // Each field has a key with an empty text, as opposed to being absent from the form data.
    EXPECT_EQ(*header->formData, (Value{{"field0", ""}, {"field1", ""}, {"field2", ""}}));
    // The definition was made with the name "Item". The tap writes the menu's label into the
    // shared object, so other holders of it see the new name too.
    EXPECT_EQ(definition->entityName, "My Items");
}

TEST_F(MenuTapTest, FieldsOfAStoredMenuPathAreReadOnceIntoTheDefinition)
{
    exec("INSERT INTO menu_path (path_url, path_code, type, label, module_name, module_api) VALUES ('item', 'ITEM', 'local', 'Items', 'INV', 'Local')");
    const qint64 id = lastId();
    // The sequences run backwards, f0 with 40 down to f3 with 37, so f3 comes first only if the
    // fields are sorted by sequence and not by insertion. All have two digits, so text and number
    // order agree.
    for (int i = 0; i < 4; ++i)
        exec("INSERT INTO menu_form_field (menu_path_id, name, sequence) VALUES (?1, ?2, ?3)",
             {Value(id), Value("f" + std::to_string(i)), Value(std::to_string(40 - i))});
    // One field and a menu path id of 0: opens at once as it is.
    auto single = tapDefinition(1);
    EXPECT_EQ(tap({.entityDefinition = single, .menuPath = tapMenuPath(0), .elementMenuPath = tapMenuPath(0)}),
              MenuTapOutcome::searchDialog);
    // The stored menu path is also called "item" and has four fields, so a size of 1 shows that
    // they are not looked up by path when the id is 0.
    EXPECT_EQ(single->formFields->size(), 1);
    // With the stored id the fields are read first, in sequence order.
    auto reloaded = tapDefinition(1);
    const auto menuPath = tapMenuPath(id);
    // The menu path has a definition of its own, apart from the tapped one, and both have to end
    // up with the fields that were read.
    menuPath->entityDefinition = std::make_shared<EntityDefinition>();
    EXPECT_EQ(tap({.entityDefinition = reloaded, .menuPath = menuPath, .elementMenuPath = menuPath}),
              MenuTapOutcome::searchDialog);
    ASSERT_EQ(reloaded->formFields->size(), 4);
    EXPECT_EQ(reloaded->formFields->front()->name, "f3");
    // These are pointers: the two definitions share one list, so a change made through one is seen
    // through the other.
    EXPECT_EQ(menuPath->entityDefinition->formFields, reloaded->formFields);
}

TEST_F(MenuTapTest, ADefinitionWithoutPathIsLookedUpUnderTheTappedPath)
{
    // The shipped schema database has a local menu path for every configuration table.
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("null"), QString(), EntityType::local);
    // The entity path is the word "null", which counts as no path. The tapped uriPath takes its
    // place and is written back into the definition.
    EXPECT_EQ(tap({.uriPath = QStringLiteral("menu_path"), .entityDefinition = definition}), MenuTapOutcome::searchDialog);
    EXPECT_EQ(definition->entityPath, "menu_path");
}

TEST_F(MenuTapTest, ASecondTapWhileTheFirstRunsIsIgnored)
{
    SlowSearchDialogs slow;
    // The local dialogs are destroyed when the test ends, so the fixture's own must be put back
    // before that.
    DialogServices::setDialogs(&slow);
    MenuTapDispatcher dispatcher;
    const MenuTapRequest request{.entityDefinition = tapDefinition(3), .menuPath = tapMenuPath(0)};
    // The tap runs as far as the pause in the dialog before this call returns, so the dispatcher
    // is already busy on the next line.
    auto first = dispatcher.menuOnTapAction(request);
    EXPECT_TRUE(dispatcher.isRunning());
    EXPECT_EQ(awaitTask(dispatcher.menuOnTapAction(request)), MenuTapOutcome::ignored);
    EXPECT_EQ(awaitTask(std::move(first)), MenuTapOutcome::searchDialog);
    EXPECT_FALSE(dispatcher.isRunning());
    // Two taps but one recorded operation: the ignored tap never reached the dialogs.
    EXPECT_EQ(slow.operations(), QStringList{QStringLiteral("showSearchScreen")});
    // Once it has run, the element takes taps again.
    EXPECT_EQ(awaitTask(dispatcher.menuOnTapAction(request)), MenuTapOutcome::searchDialog);
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even when
    // one of them fails.
    DialogServices::setDialogs(&dialogs);
}

} // namespace
