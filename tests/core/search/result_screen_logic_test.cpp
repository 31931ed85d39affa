/*
 * Tests the decisions behind the search and result screens: which row actions are open and which
 * record they reach, how pages are saved, edited, regrouped and selected, which control a search
 * field gets, and when a press asks the server. Plain rules are called directly, many of them from
 * tables, while the handlers are coroutines that awaitTask runs to their end. Scripted dialogs and
 * fake screens record what a user would have seen. Much of the state lives in process-wide caches,
 * so tests reset these or use a fixture. An editing session must begin before edits are recorded,
 * and only a successful save changes the cached page.
 */
#include "core/loader/backend_fixture.h"

#include "core/db/local_data_repository.h"
#include "core/lov/lov_cache.h"
#include "core/lov/lov_cache_keys.h"

#include "core/document/form_header.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/saved_search_result.h"
#include "core/search/entity_search_run.h"
#include "core/search/result_bar_actions.h"
#include "core/search/result_edit_session.h"
#include "core/search/result_row_actions.h"
#include "core/net/row_address.h"
#include "core/search/result_row_menu.h"
#include "core/search/result_views.h"
#include "core/search/search_form_plan.h"
#include "core/search/search_result.h"
#include "core/search/search_screen_actions.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"

#include "search_fakes.h"
#include "support/await_task.h"
#include "support/file_bytes.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// The module matters to the address tests: fscmRestApi is also the first path segment of the
// record links used below, so such a link counts as lying inside the entity's service.
std::shared_ptr<EntityDefinition> resultDefinitionOf(EntityType kind, const QString &path = QStringLiteral("orders"))
{
    auto definition = std::make_shared<EntityDefinition>(path, QStringLiteral("fscmRestApi"), kind);
    definition->entityName = QStringLiteral("Orders");
    return definition;
}

// The rights are numbers: 1 allows the action and 0 refuses it. One right can cover several
// entries, as post does for both kinds of duplicate.
std::shared_ptr<MenuPath> menuWithRights(int get, int post, int del)
{
    auto menu = std::make_shared<MenuPath>();
    menu->allowGet = get;
    menu->allowPost = post;
    menu->allowDelete = del;
    return menu;
}

// Folds presence, order and state into one list: a disabled entry keeps its place but gets
// parentheses, as in (Delete). Dividers are left out, so an index into this list is not an index
// into the entries.
QStringList enabledLabels(const std::vector<ResultRowMenu::Entry> &entries)
{
    QStringList labels;
    for (const auto &e : entries) {
        if (e.kind != ResultRowMenu::EntryKind::divider)
            labels << (e.enabled ? e.label : QLatin1Char('(') + e.label + QLatin1Char(')'));
    }
    return labels;
}

// ---- Row menus and their rights ----------------------------------------------------------------

struct RightsCase {
    // Becomes the suffix of the generated test name, so it must be unique within the table and
    // made of letters and digits.
    const char *name;
    // Without a kind no definition is passed at all, which checks that the menu can be built from
    // two null pointers.
    std::optional<EntityType> kind;
    // When false, a null menu is passed and the three numbers below have no effect; the entity
    // kind then decides alone.
    bool withMenu;
    int get, post, del;
    QStringList labels;
};

class RowMenuRights : public testing::TestWithParam<RightsCase> {};

TEST_P(RowMenuRights, EntriesFollowTheMenuPathOrTheEntityKind)
{
    const RightsCase &c = GetParam();
    auto definition = c.kind ? resultDefinitionOf(*c.kind) : nullptr;
    auto menu = c.withMenu ? menuWithRights(c.get, c.post, c.del) : nullptr;
    EXPECT_EQ(enabledLabels(ResultRowMenu::entries(definition.get(), menu.get(), false)), c.labels);
    // The number paired with each action only labels a failure: 0 for get, 1 for post and 2 for
    // delete, the order of the rights in menuWithRights.
    for (const auto &[action, right] : {std::pair{FormAction::fetch, 0}, {FormAction::duplicateHeader, 1}, {FormAction::delete_, 2}}) {
        const auto entries = ResultRowMenu::entries(definition.get(), menu.get(), false);
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.action == action; });
        ASSERT_NE(it, entries.end());
        // The menu and the handler must agree. If they drifted apart, an entry shown as enabled
        // would be refused when chosen, or a disabled one would be carried out.
        EXPECT_EQ(ResultRowMenu::actionAllowed(action, definition.get(), menu.get()), it->enabled)
            << "the handler asks the same rights as the menu shows (" << right << ")";
    }
}

// The two lists differ in the four entries that depend on rights. View, Reset Entity and Update
// Entity stay enabled even with no definition and no menu.
const QStringList kAllEnabled{"View", "Fetch & View", "Duplicate Row", "Delete", "Reset Entity", "Update Entity"};
const QStringList kNoneEnabled{"View", "(Fetch & View)", "(Duplicate Row)", "(Delete)", "Reset Entity", "Update Entity"};

// A menu path decides by its own rights: with get 0, post 1 and delete 0 only the duplicate entry
// opens among the guarded ones. Without a menu path a local entity allows everything, whereas a
// cloud entity, like a missing definition, allows none of the guarded actions.
INSTANTIATE_TEST_SUITE_P(
    Table, RowMenuRights,
    testing::Values(RightsCase{"menuGetNoPostDeleteNo", EntityType::oracleCloud, true, 0, 1, 0,
                               {"View", "(Fetch & View)", "Duplicate Row", "(Delete)", "Reset Entity", "Update Entity"}},
                    RightsCase{"menuAll", EntityType::oracleCloud, true, 1, 1, 1, kAllEnabled},
                    RightsCase{"localWithoutMenu", EntityType::local, false, 0, 0, 0, kAllEnabled},
                    RightsCase{"cloudWithoutMenu", EntityType::oracleCloud, false, 0, 0, 0, kNoneEnabled},
                    RightsCase{"noDefinitionNoMenu", std::nullopt, false, 0, 0, 0, kNoneEnabled}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RowMenuEntries, MenuPathRowsAndPostTargetsAddTheirEntries)
{
    // Rows of the menu_path entity are menus themselves and get two more entries. mid(6) skips the
    // six standard labels, so the check covers only what was added.
    auto menuRows = resultDefinitionOf(EntityType::local, QStringLiteral("menu_path"));
    auto labels = enabledLabels(ResultRowMenu::entries(menuRows.get(), nullptr, false));
    EXPECT_EQ(labels.mid(6), (QStringList{"Navigate", "Sync Server"}));

    auto posting = resultDefinitionOf(EntityType::oracleCloud);
    posting->postUrl = QStringLiteral("receipts");
    // A postUrl adds a Post entry, and at the end a divider followed by the select entry. The
    // entries are inspected directly here because enabledLabels would hide the divider.
    const auto unselected = ResultRowMenu::entries(posting.get(), nullptr, false);
    EXPECT_EQ(unselected.back().kind, ResultRowMenu::EntryKind::selectRow);
    EXPECT_EQ(unselected[unselected.size() - 2].kind, ResultRowMenu::EntryKind::divider);
    const auto post = std::find_if(unselected.begin(), unselected.end(), [](const auto &e) { return e.action == FormAction::navigateToPost; });
    ASSERT_NE(post, unselected.end());
    EXPECT_TRUE(post->enabled) << "the row's Post entry starts a one-row post";
    // The last argument says whether the row is selected already, and it turns the label of the
    // final entry into UnSelect.
    EXPECT_EQ(ResultRowMenu::entries(posting.get(), nullptr, true).back().label, QStringLiteral("UnSelect"));
}

struct LinkCase {
    const char *name;
    EntityType kind;
    // The rows in the table use raw strings with the delimiter j because one of them contains a
    // closing parenthesis followed by a quote, which would end a plain raw string too early.
    const char *row;
    const char *host;
    // An empty text means that the row must give no address at all.
    const char *link;
};

class RowLinks : public testing::TestWithParam<LinkCase> {};

// The record a row opens is its own link only inside the entity's service on the instance; a link
// the server wrote anywhere else gives the record's key address, or none.
TEST_P(RowLinks, TheRecordAddressOfEachKind)
{
    const LinkCase &c = GetParam();
    auto definition = resultDefinitionOf(c.kind, QStringLiteral("incident"));
    // The module is part of the service root that a link is measured against. Salesforce rows need
    // the versioned root, since their relative URLs begin with it.
    definition->entityModule = c.kind == EntityType::salesForce ? QStringLiteral("services/data/v58.0") : QStringLiteral("fscmRestApi");
    AppInstance instance;
    instance.type = c.kind;
    instance.hostName = QString::fromUtf8(c.host);
    instance.baseApi = QStringLiteral("11.13.18.05");
    // The parse result is dereferenced without a check, so a row added to the table must be valid
    // JSON.
    EXPECT_EQ(RowAddress::recordLink(definition.get(), *value::parse(QByteArray(c.row)), &instance), QString::fromUtf8(c.link));
}

// The REST-root case has a host that already ends in /services/data and a record URL that starts
// with it; the shared part appears once in the result. The climbing case writes its parent steps
// as %2E%2E, which still count as dots. Where a link is turned down, the address is rebuilt from
// the Id and the entity path, as in sobjects/incident/001A, and without an Id it stays empty.
INSTANTIATE_TEST_SUITE_P(
    Table, RowLinks,
    testing::Values(
        LinkCase{"oracleLinksWhenLinkIsNull", EntityType::oracleCloud,
                 R"j({"link":null,"links":[{"href":"https://o/fscmRestApi/resources/11.13.18.05/incident/1"}]})j", "https://o",
                 "https://o/fscmRestApi/resources/11.13.18.05/incident/1"},
        LinkCase{"oracleLinkOnAnotherHost", EntityType::oracleCloud,
                 R"j({"links":[{"href":"https://evil.example/fscmRestApi/resources/11.13.18.05/incident/1"}]})j", "https://o", ""},
        LinkCase{"oracleLinkClimbingOutOfTheService", EntityType::oracleCloud,
                 R"j({"links":[{"href":"https://o/fscmRestApi/resources/11.13.18.05/%2E%2E/%2E%2E/other/1"}]})j", "https://o", ""},
        LinkCase{"sapMetadata", EntityType::sapHanaCloud, R"j({"__metadata":{"uri":"https://s/A('1')"}})j", "https://s", "https://s/A('1')"},
        LinkCase{"salesForceRestRoot", EntityType::salesForce, R"j({"attributes":{"url":"/services/data/v58.0/sobjects/Account/1"}})j",
                 "https://sf.my.salesforce.com/services/data", "https://sf.my.salesforce.com/services/data/v58.0/sobjects/Account/1"},
        LinkCase{"salesForceHost", EntityType::salesForce, R"j({"attributes":{"url":"/services/data/v58.0/sobjects/Account/1"}})j",
                 "https://sf.my.salesforce.com", "https://sf.my.salesforce.com/services/data/v58.0/sobjects/Account/1"},
        // Joined to the host as text, these name another host: the record's Id is used instead.
        LinkCase{"salesForceDotHost", EntityType::salesForce,
                 R"j({"Id":"001A","attributes":{"url":".evil.example/services/data/v58.0/sobjects/Account/1"}})j",
                 "https://sf.my.salesforce.com", "https://sf.my.salesforce.com/services/data/v58.0/sobjects/incident/001A"},
        LinkCase{"salesForceUserInfo", EntityType::salesForce,
                 R"j({"Id":"001A","attributes":{"url":"@evil.example/services/data/v58.0/sobjects/Account/1"}})j",
                 "https://sf.my.salesforce.com", "https://sf.my.salesforce.com/services/data/v58.0/sobjects/incident/001A"},
        LinkCase{"salesForcePortAndUser", EntityType::salesForce,
                 R"j({"attributes":{"url":":1@evil.example:8443/services/data/v58.0/sobjects/Account/1"}})j",
                 "https://sf.my.salesforce.com", ""},
        LinkCase{"salesForceOutOfTheRestRoot", EntityType::salesForce,
                 R"j({"attributes":{"url":"/services/data/v58.0/../../../secur/logout.jsp"}})j", "https://sf.my.salesforce.com", ""},
        LinkCase{"localHasNone", EntityType::local, R"j({"id":5})j", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OwnErpRows, TheKeyIsTheRowsIdAndItsAddressIsEscaped)
{
    // The key name is matched without regard to case, and a number is turned into text: ID 42
    // gives "42". A longer name such as orderId serves too, while an id that holds null counts as
    // no key.
    EXPECT_EQ(ResultRowMenu::ownErpKey(Value{{"name", "a"}, {"ID", 42}}), QStringLiteral("42"));
    EXPECT_EQ(ResultRowMenu::ownErpKey(Value{{"orderId", "O-1"}}), QStringLiteral("O-1"));
    EXPECT_EQ(ResultRowMenu::ownErpKey(Value{{"name", "a"}}), std::nullopt);
    EXPECT_EQ(ResultRowMenu::ownErpKey(Value{{"id", nullptr}}), std::nullopt);
    // The slashes of the key become %2F, so the whole key remains a single path segment and its
    // dots cannot act as a parent step. The trailing slash of the server address is not doubled.
    EXPECT_EQ(RowAddress::ownErpForm(QStringLiteral("http://erp:8080/"), QStringLiteral("orders"), QStringLiteral("a/../b")),
              QStringLiteral("http://erp:8080/rest/orders/form/a%2F..%2Fb"));
}

// ---- The row-action handler -------------------------------------------------------------------

class RowActionHandler : public BackendFixture {
protected:
    // The dialog service is global and points into this fixture from here on. The destructor puts
    // the previous one back before the member dialogs is destroyed.
    RowActionHandler() { previousDialogs = DialogServices::setDialogs(&dialogs); }
    ~RowActionHandler() override { DialogServices::setDialogs(previousDialogs); }

    // Runs one action on row 0, whose self link is kOracleRecord, and waits for it to end. The
    // result is the bloc of the prepared form, or null when the action was refused.
    std::shared_ptr<FormHeaderBloc> choose(const ResultRowSettings &settings, FormAction action, bool navigate = true)
    {
        return awaitTask(ResultRowActions::choose(settings, &context, action, Value{{"id", 1}, {"links", Value::array({{{"rel", "self"}, {"href", kOracleRecord.toStdString()}}})}}, 0, navigate));
    }
    // Host, API version and the module of resultDefinitionOf together make the prefix of
    // kOracleRecord. A change to one of them must be made in the other places as well, or the link
    // would no longer lie within the service.
    static std::shared_ptr<AppInstance> oracleInstance()
    {
        auto instance = std::make_shared<AppInstance>();
        instance->type = EntityType::oracleCloud;
        instance->hostName = QStringLiteral("https://o");
        instance->baseApi = QStringLiteral("11.13.18.05");
        return instance;
    }
    static inline const QString kOracleRecord = QStringLiteral("https://o/fscmRestApi/resources/11.13.18.05/orders/1");

    QObject context;
    ScriptedDialogs dialogs;
    DialogService *previousDialogs = nullptr;
    InstalledSearchFakes fakes;
};

TEST_F(RowActionHandler, ADeleteWithoutTheRightIsRefusedBeforeAnythingIsAsked)
{
    ResultRowSettings settings{.menuPath = menuWithRights(1, 1, 0), .definition = resultDefinitionOf(EntityType::oracleCloud)};
    EXPECT_EQ(choose(settings, FormAction::delete_), nullptr);
    // A single message and no confirmAction shows that the right is checked before the user is
    // asked to confirm.
    EXPECT_EQ(dialogs.operations(), QStringList{"showDialogMessage"});
    EXPECT_EQ(dialogs.calls.front().text, ResultRowMenu::refusalText(FormAction::delete_));
    EXPECT_TRUE(fakes.services.made.empty()) << "no form is prepared for a refused action";

    // The menu is exchanged for one that refuses get instead. Both refusals share the same fakes,
    // so the empty list afterwards covers the two of them.
    settings.menuPath = menuWithRights(0, 1, 1);
    EXPECT_EQ(choose(settings, FormAction::fetch), nullptr);
    EXPECT_TRUE(fakes.services.made.empty());
}

TEST_F(RowActionHandler, AFailedDeleteClosesItsSheetAndSaysSo)
{
    ResultRowSettings settings{.menuPath = menuWithRights(1, 1, 1), .definition = resultDefinitionOf(EntityType::oracleCloud)};
    // Only one answer is scripted, and the first delete uses it up. The second delete further down
    // finds none, which makes it a dismissed question.
    dialogs.confirmAnswers = {UserAction::Yes};
    // A delete that was confirmed but failed still returns its bloc, unlike a refused one, which
    // returns null.
    ASSERT_NE(choose(settings, FormAction::delete_), nullptr);
    // One sheet was opened in all and none is open now. Both numbers are needed: zero open sheets
    // alone would also fit a sheet that was never shown.
    EXPECT_EQ(dialogs.progressOpened, 1);
    EXPECT_EQ(dialogs.openProgress(), 0);
    ASSERT_EQ(dialogs.operations(), (QStringList{"confirmAction", "showProgressPopUp", "showDialogMessage"}));
    EXPECT_TRUE(dialogs.calls.back().text.startsWith(QStringLiteral("The record was not deleted: ")));
    EXPECT_TRUE(fakes.notices.sheets.isEmpty()) << "no success notice after a failure";

    choose(settings, FormAction::delete_); // dismissed: counts as No
    // A cancelled delete is told in a passing snack, not in a dialog, and the notice must appear
    // exactly once.
    EXPECT_EQ(fakes.notices.snacks, QStringList{ResultRowActions::kDeleteCancelled});
}

TEST_F(RowActionHandler, ViewOpensTheRowsRecordAtItsLinkOrKeepsItBesideTheRows)
{
    // No menu path is set, so the kind alone decides, and a cloud row may still be viewed because
    // View needs no right.
    ResultRowSettings settings{.instance = oracleInstance(), .definition = resultDefinitionOf(EntityType::oracleCloud)};
    auto bloc = choose(settings, FormAction::view);
    ASSERT_NE(bloc, nullptr);
    ASSERT_EQ(fakes.services.made.size(), 1u);
    EXPECT_EQ(fakes.services.made.front()->params.entityPath, kOracleRecord);
    // The document holds the address the rule made from the row: its load reads it as made.
    ASSERT_TRUE(bloc->document()->fullEntityPath);
    EXPECT_EQ(bloc->document()->fullEntityPathText(), kOracleRecord);
    EXPECT_TRUE(fakes.services.made.front()->params.isCloud) << "an Oracle Cloud row opens a cloud form";
    EXPECT_EQ(fakes.screens.forms.size(), 1u);

    // With navigation off the form is still prepared and returned, but the number of shown forms
    // stays at one.
    ASSERT_NE(choose(settings, FormAction::view, false), nullptr);
    EXPECT_EQ(fakes.screens.forms.size(), 1u) << "without navigation the caller shows the form";
}

TEST_F(RowActionHandler, OnlyTheHeaderCopySubmitsTheHeaderOnItsOwn)
{
    for (const auto &[action, alone] : {std::pair{FormAction::duplicate, false}, {FormAction::duplicateHeader, true}}) {
        // Built anew in each round, because the action writes singleFormSubmissionEnabled into the
        // definition it is given. A shared definition could carry the flag from one action into
        // the next.
        ResultRowSettings settings{.menuPath = menuWithRights(1, 1, 1), .definition = resultDefinitionOf(EntityType::oracleCloud)};
        ASSERT_NE(choose(settings, action), nullptr) << toValue(action).toStdString();
        EXPECT_EQ(settings.definition->singleFormSubmissionEnabled, alone) << toValue(action).toStdString();
    }
}

TEST_F(RowActionHandler, AnOwnErpRowWithoutKeyOrServerIsRefused)
{
    // The settings point to a file in the fixture's own directory to which this test writes
    // nothing, so no server address can be found in them.
    SettingsState::instance().prefs = std::make_shared<QSettings>(m_dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    ResultRowSettings settings{.definition = resultDefinitionOf(EntityType::zanREST)};
    // Key and server are both absent here, and the message names the key, so the key is checked
    // first. The second call supplies the key 7 and so gets as far as the server check.
    EXPECT_FALSE(awaitTask(ResultRowActions::openOwnErpRecord(settings, &context, std::nullopt)));
    EXPECT_EQ(dialogs.calls.back().text, ResultRowActions::kNoKey);
    EXPECT_FALSE(awaitTask(ResultRowActions::openOwnErpRecord(settings, &context, QStringLiteral("7"))));
    EXPECT_EQ(dialogs.calls.back().text, SearchMessages::ownRestServerMissing);
}

// ---- Bottom bar: saved queries, cached pages -----------------------------------------------

TEST(ResultCache, ClearingAnEntityDropsEveryPageOfItsPathOnly)
{
    // The result cache is shared by the whole process. It is emptied first so that the count below
    // is exact, and again at the end so that these pages do not reach later tests.
    GlobalStates::reset();
    auto &cache = CacheState::instance().searchResultMap;
    for (const char *address : {"https://h/api/orders?limit=10&offset=0", "https://h/api/orders?limit=10&offset=10",
                                "https://h/api/orders/5/lines?x=1", "https://h/api/purchaseOrders?limit=10",
                                "https://h/query?q=SELECT+FIELDS(ALL)+from+orders+LIMIT+10", "https://h/api/x?q=orders"})
        cache.insert(QString::fromLatin1(address), std::make_shared<SearchResult>(net::SearchRequest{}, QString()));
    // Four of the six go: the two pages of orders, the lines below order 5, and the query that
    // selects from orders. purchaseOrders stays since a path segment must match as a whole, and
    // the last one stays because its orders is a mere parameter value.
    EXPECT_EQ(ResultBarActions::clearCachedPagesOf(QStringLiteral("orders")), 4);
    EXPECT_EQ(cache.keys(), (QStringList{"https://h/api/purchaseOrders?limit=10", "https://h/api/x?q=orders"}));
    GlobalStates::reset();
}

TEST(SavedQueries, NamesCodesAndDescriptionsOfAPage)
{
    SearchResult page({.pageSize = 10, .firstRow = 20}, QStringLiteral("https://h/orders?offset=20"));
    page.items = std::vector<Value>{Value{{"a", 1}}};
    // A fixed instant, because its milliseconds become part of the saved code and have to be
    // predictable.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1714572187123);
    MenuPath menu;
    menu.id = 9;
    menu.label = QString(80, QLatin1Char('L'));
    auto saved = ResultBarActions::savedQueryFor(&menu, page, when);
    // An 80-letter label is cut to 69 letters for the name, while the code keeps all 80 and then
    // adds an underscore and the milliseconds.
    EXPECT_EQ(saved.savedResultName, QString(69, QLatin1Char('L')));
    EXPECT_EQ(saved.savedResultCode, QString(80, QLatin1Char('L')) + QStringLiteral("_1714572187123"));
    EXPECT_EQ(saved.searchUrl, page.fullSearchUrl);
    // The offset is the page's firstRow, so the saved query remembers which page of the result it
    // holds.
    EXPECT_EQ(saved.queryOffset, 20);
    EXPECT_EQ(saved.resultItems, QStringLiteral(R"j([{"a":1}])j"));
    EXPECT_EQ(saved.menuPathId, 9);

    MenuPath unlabelled;
    unlabelled.pathUrl = QStringLiteral("sales orders");
    unlabelled.description = QStringLiteral("Orders");
    saved = ResultBarActions::savedQueryFor(&unlabelled, page, when);
    // The path sales orders is put in upper case and its space becomes an underscore before the
    // time is added.
    EXPECT_EQ(saved.savedResultCode, QStringLiteral("SALES_ORDERS_1714572187123")) << "an unlabelled query's code is its path and the time";
    EXPECT_EQ(saved.description, QStringLiteral("Orders of Orders saved on ") + ResultBarActions::savedOnText(when));
    // The name is trimmed before it goes into the notice: the leading space of " N" is gone.
    EXPECT_EQ(ResultBarActions::savedQueryNotice(QStringLiteral(" N")), QStringLiteral("A new saved query named \"N\" is created"));
}

class SavedQueryStore : public BackendFixture {};

TEST_F(SavedQueryStore, AStoredQueryIsReadBackByItsCode)
{
    SearchResult page({.pageSize = 10}, QStringLiteral("https://h/orders?offset=0"));
    page.items = std::vector<Value>{Value{{"a", 1}}};
    MenuPath menu;
    menu.label = QStringLiteral("Open orders");
    const auto query = ResultBarActions::savedQueryFor(&menu, page, QDateTime::fromMSecsSinceEpoch(1714572187123));
    // The outcome carries either an id or an error text, so the error is printed when the id is
    // missing.
    const auto stored = ResultBarActions::storeSavedQuery(query);
    ASSERT_TRUE(stored.id) << stored.error.toStdString();
    // Reads the row back through the general record search instead of the saved-query code, so the
    // check covers what really reached the table.
    const auto rows = LocalDataRepository::searchRecords(Value{{"saved_result_code", toStd(*query.savedResultCode)}},
                                                         QStringLiteral("saved_search_result"), true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value("search_url", ""), "https://h/orders?offset=0");
    // The test never chose a view, so LIST is what a saved query gets when none is given.
    EXPECT_EQ(rows.front().value("default_view_type", ""), "LIST");
}

// ---- Edit mode ------------------------------------------------------------------------------

std::shared_ptr<SearchResult> editablePage()
{
    auto page = std::make_shared<SearchResult>(net::SearchRequest{}, QStringLiteral("https://h/orders"));
    // The rows differ on purpose. The first has a self link to save to and a numeric Qty; the
    // second has a null Qty and no links, so it can be edited but not addressed.
    page->items = std::vector<Value>{
        Value{{"OrderNumber", "A1"}, {"Qty", 1}, {"links", Value::array({{{"rel", "self"}, {"href", "https://h/orders/1"}}})}},
        Value{{"OrderNumber", "A2"}, {"Qty", nullptr}}};
    return page;
}

TEST(ResultEditing, EditsSurviveRedrawsAndTheCachedRowChangesOnlyAfterASave)
{
    auto page = editablePage();
    auto session = std::make_shared<ResultEditSession>(page, FormHeader::noParams(), nullptr);
    session->begin();
    session->recordEdit(0, QStringLiteral("Qty"), QStringLiteral("5"));
    // begin is called again for each redraw. It must keep the lines it has already made, or the
    // recorded 5 would be lost.
    session->begin(); // a redraw
    ASSERT_NE(session->line(0), nullptr);
    // The edit is held as the text "5" in the session's own copy, while the cached page goes on
    // holding the number 1.
    EXPECT_EQ(session->editedRows()[0].value("Qty", ""), "5");
    EXPECT_EQ((*page->items)[0].value("Qty", 0), 1) << "the cached row waits for the save";
    // Field 1 is Qty, which follows OrderNumber in the row.
    const auto unsetLine = session->line(1);
    EXPECT_EQ(unsetLine->fieldTexts->text(*unsetLine->formFields->at(1)), QString()) << "an unset value edits as empty text";

    std::vector<Value> sent;
    bool accept = false;
    // accept and sent are captured by reference, so the same sender can first refuse and later
    // accept. A coroutine lambda reads its captures through the closure, which therefore has to
    // outlive each awaited save, as this local does.
    const auto sender = [&](std::shared_ptr<AppInstance>, std::shared_ptr<FormHeader> line) -> QCoro::Task<ResultEditSession::LineOutcome> {
        sent.push_back(*line->changedData);
        co_return ResultEditSession::LineOutcome{accept, accept ? QString() : QStringLiteral("Qty too large")};
    };
    auto report = awaitTask(ResultEditSession::save(session, nullptr, sender));
    ASSERT_EQ(sent.size(), 1u);
    // While a line is being sent, its changes are wrapped under the address of the record. The
    // next check shows that the wrapping is undone afterwards; if it stayed, a second save would
    // wrap the changes twice.
    EXPECT_EQ(sent[0], (Value{{"https://h/orders/1", {{"Qty", "5"}}}}));
    EXPECT_TRUE(session->line(0)->changedData->contains("Qty")) << "the line's own changes are not wrapped";
    // The message counts rows from 1, so the line at index 0 is reported as Row 1.
    EXPECT_EQ(report.message(), QStringLiteral("Row 1: Qty too large"));
    EXPECT_EQ((*page->items)[0].value("Qty", 0), 1) << "a refused save leaves the cached row";
    EXPECT_TRUE(session->hasChanges());

    // No new edit is recorded before the second save. It has something to send only because the
    // refused change was kept.
    accept = true;
    report = awaitTask(ResultEditSession::save(session, nullptr, sender));
    EXPECT_EQ(report.message(), ResultEditSession::kAllSaved);
    // The cached row takes over the edited text, so Qty is now the string "5" where it used to be
    // a number.
    EXPECT_EQ((*page->items)[0].value("Qty", ""), "5");
    EXPECT_FALSE(session->hasChanges());
}

TEST(ResultEditing, ALineWithoutAddressIsReportedAndNothingToSaveSaysSo)
{
    auto session = std::make_shared<ResultEditSession>(editablePage(), FormHeader::noParams(), nullptr);
    session->begin();
    int calls = 0;
    // This sender would accept any line, so the refusal below has to come from save itself.
    const auto sender = [&](std::shared_ptr<AppInstance>, std::shared_ptr<FormHeader>) -> QCoro::Task<ResultEditSession::LineOutcome> {
        ++calls;
        co_return ResultEditSession::LineOutcome{true, {}};
    };
    EXPECT_EQ(awaitTask(ResultEditSession::save(session, nullptr, sender)).message(), ResultEditSession::kNothingToSave);
    session->recordEdit(1, QStringLiteral("Qty"), QStringLiteral("2"));
    // The row at index 1 has no self link, so save reports the missing address and the sender is
    // not called. The count of 0 covers both saves.
    EXPECT_EQ(awaitTask(ResultEditSession::save(session, nullptr, sender)).message(), QStringLiteral("Action is not allowed. EntityPath is null"));
    EXPECT_EQ(calls, 0);
}

// ---- List and tile views ------------------------------------------------------------------------

TEST(ResultViewsLogic, CardTitlesTilesAndColumns)
{
    // id and customer_id are passed over, and the title is made of the name and the status, with
    // capitalised keys. The 0 is shown, so a zero counts as a value, and x is left out. The two
    // trailing spaces belong to the expected text.
    EXPECT_EQ(ResultViews::listCardTitle(Value{{"id", 1}, {"customer_id", 2}, {"name", "Ann"}, {"status", 0}, {"x", "y"}}),
              QStringLiteral("Name : Ann | Status : 0  "));
    // A row whose only value is a 40-character description gives an empty title, not a shortened
    // one.
    EXPECT_EQ(ResultViews::listCardTitle(Value{{"description", std::string(40, 'x')}}), QString());

    const std::vector<Value> rows{Value{{"ITEM", "A1"}, {"ROW_NUMBER", 1}, {"ATTR", "colour"}, {"VAL", "red"}}, Value::object(),
                                  Value{{"ITEM", "A1"}, {"ROW_NUMBER", 2}, {"ATTR", "SIZE"}, {"VAL", "L"}}};
    // The rows of one ITEM merge into one tile: each ATTR value becomes a key and its VAL the
    // value, so ATTR SIZE with VAL L gives Size: L. Keys are capitalised whatever their case was,
    // and ROW_NUMBER does not reach the tile.
    const auto tiles = ResultViews::regroupTiles(rows);
    ASSERT_EQ(tiles.size(), 1u) << "an empty row makes no tile";
    EXPECT_EQ(tiles[0], (Value{{"Item", "A1"}, {"Colour", "red"}, {"Size", "L"}}));
}

// Groups are kept in the order their first row appears, however the rows interleave; rows that
// never share a first value are ordinary rows and come back as they are.
TEST(ResultViewsLogic, TilesGroupInFirstSeenOrder)
{
    const auto attribute = [](const char *item, const char *name, const char *value) {
        return Value{{"ITEM", item}, {"ATTR", name}, {"VAL", value}};
    };
    struct Case {
        const char *what;
        std::vector<Value> rows;
        std::vector<Value> tiles;
    };
    // In the second case C3 has one row but is still regrouped, because A1 occurs twice and the
    // rows are therefore read as attributes. In the last case no item repeats, so the rows keep
    // even their original keys ITEM, ATTR and VAL.
    const std::vector<Case> cases{
        {"interleaved groups",
         {attribute("B2", "colour", "blue"), attribute("A1", "colour", "red"), attribute("B2", "size", "s"),
          attribute("A1", "size", "l")},
         {Value{{"Item", "B2"}, {"Colour", "blue"}, {"Size", "s"}}, Value{{"Item", "A1"}, {"Colour", "red"}, {"Size", "l"}}}},
        {"one group of several rows beside single rows",
         {attribute("A1", "colour", "red"), attribute("C3", "colour", "green"), attribute("A1", "size", "l")},
         {Value{{"Item", "A1"}, {"Colour", "red"}, {"Size", "l"}}, Value{{"Item", "C3"}, {"Colour", "green"}}}},
        {"no shared first value",
         {attribute("A1", "colour", "red"), attribute("B2", "colour", "blue")},
         {attribute("A1", "colour", "red"), attribute("B2", "colour", "blue")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResultViews::regroupTiles(c.rows), c.tiles) << c.what;
}

TEST(ResultViewsLogic, APageChangeClearsTheSelection)
{
    ResultViews::RowSelection selection;
    // Only the addresses of these variables are used, as the identities of two pages; their values
    // play no part.
    const int pageA = 0, pageB = 0;
    selection.pageShown(&pageA, 0);
    // Selecting row 2 twice must leave one entry, so the second call neither adds a duplicate nor
    // takes the selection away.
    selection.select(2);
    selection.select(2);
    selection.pageShown(&pageA, 0);
    EXPECT_EQ(selection.rows(), std::vector<int>{2}) << "a redraw of the same page keeps it";
    selection.pageShown(&pageB, 10);
    EXPECT_TRUE(selection.rows().empty());
    // selectAll takes the number of rows: 3 selects 0, 1 and 2, and dropping 1 leaves 0 and 2 in
    // ascending order.
    selection.selectAll(3);
    selection.unselect(1);
    EXPECT_EQ(selection.rows(), (std::vector<int>{0, 2}));
}

// ---- Search form ---------------------------------------------------------------------------------

struct ControlCase {
    const char *name;
    std::optional<InputType> inputType;
    const char *selectPathCode;
    // Each flag puts one thing into the cache before the control is chosen: a list under the
    // field's own name, an entry tying the field to the Oracle Cloud kind, a list under the key
    // with the instance code, and one under the key without it.
    bool lovFieldName, lovListOfKind, listUnderInstanceKey, listUnderPlainKey;
    SearchFormPlan::Control control;
    const char *listFrom; // the key the select list comes from, or ""
};

// The cases fill the global cache in different ways, so it is emptied before and after each. A
// list left over from one case could otherwise decide the next.
class SearchControls : public testing::TestWithParam<ControlCase> {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

TEST_P(SearchControls, TheFirstRuleThatAppliesChoosesTheControl)
{
    const ControlCase &c = GetParam();
    CacheState &cache = CacheState::instance();
    MenuFormField field(QStringLiteral("Status"));
    field.inputType = c.inputType;
    // Looks at the first character: an empty text leaves the select path unset, which is a
    // different case from a path that has no cached list.
    if (*c.selectPathCode)
        field.selectPathCode = QString::fromLatin1(c.selectPathCode);
    if (c.lovFieldName) {
        cache.lovFieldNames << QStringLiteral("Status");
        // Each stored list holds its own key under from, so the test can tell which of several
        // lists was picked and not merely that there was one.
        cache.lovMapValues.insert(QStringLiteral("Status"), Value{{"from", "Status"}});
    }
    if (c.lovListOfKind) {
        auto entry = std::make_shared<ListOfValue>();
        entry->formFieldName = QStringLiteral("Status");
        entry->type = QStringLiteral("oracleCloud");
        cache.lovList << entry;
    }
    if (c.listUnderInstanceKey)
        cache.lovMapValues.insert(QStringLiteral("ORA-STAT-Status"), Value{{"from", "ORA-STAT-Status"}});
    if (c.listUnderPlainKey)
        cache.lovMapValues.insert(QStringLiteral("STAT-Status"), Value{{"from", "STAT-Status"}});
    AppInstance instance;
    // The instance code leads the first key that is tried: ORA, STAT and Status give
    // ORA-STAT-Status.
    instance.instanceCode = QStringLiteral("ORA");
    const auto plan = SearchFormPlan::controlFor(field, EntityType::oracleCloud, &instance);
    EXPECT_EQ(plan.control, c.control);
    EXPECT_EQ(plan.selectList ? QString::fromStdString(plan.selectList->value("from", "")) : QString(), QString::fromLatin1(c.listFrom));
}

using PlanControl = SearchFormPlan::Control;
// A cached list counts only with an entry for the entity's kind; without it even a field typed as
// select becomes a search field. When both keys hold a list, the one with the instance code wins.
// A select path with no cached list falls back to a search field, yet a select with no path at all
// stays a select with an empty list.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchControls,
    testing::Values(ControlCase{"cachedLovOfTheKind", std::nullopt, "", true, true, false, false, PlanControl::select, "Status"},
                    ControlCase{"cachedLovOfAnotherKind", InputType::select, "", true, false, false, false, PlanControl::searchField, ""},
                    ControlCase{"instanceKeyFirst", std::nullopt, "STAT", false, false, true, true, PlanControl::select, "ORA-STAT-Status"},
                    ControlCase{"plainKey", std::nullopt, "STAT", false, false, false, true, PlanControl::select, "STAT-Status"},
                    ControlCase{"selectPathNotCached", InputType::select, "STAT", false, false, false, false, PlanControl::searchField, ""},
                    ControlCase{"selectWithoutList", InputType::select, "", false, false, false, false, PlanControl::select, ""},
                    ControlCase{"switch", InputType::switchField, "", false, false, false, false, PlanControl::switchField, ""},
                    ControlCase{"plain", InputType::text, "", false, false, false, false, PlanControl::searchField, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SearchFormGroups, DefaultFirstThenGroupsInOrderOfFirstAppearance)
{
    auto f = [](const char *name, const char *group) {
        auto field = std::make_shared<MenuFormField>(QString::fromLatin1(name));
        if (*group)
            field->fieldGroup = QString::fromLatin1(group);
        return field;
    };
    // a comes first and belongs to SHIPPING, yet the group without a name leads because of b. d
    // joins the group of a, so four fields make three groups.
    const auto groups = SearchFormPlan::groups({f("a", "SHIPPING"), f("b", ""), f("c", "BILLING"), f("d", "SHIPPING")});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].title, QStringLiteral("Default"));
    // The title is a readable form of the name; the name itself stays as it was stored, as BILLING
    // shows.
    EXPECT_EQ(groups[1].title, QStringLiteral("Shipping"));
    EXPECT_EQ(groups[1].fields.size(), 2u);
    EXPECT_EQ(groups[2].name, QStringLiteral("BILLING"));
    EXPECT_EQ(SearchFormPlan::displayTypeOf(QStringLiteral("TILE")), SearchResultDisplayType::TILE);
    // A text that is no known display type gives no value instead of a default, so the caller can
    // tell the two apart.
    EXPECT_EQ(SearchFormPlan::displayTypeOf(QStringLiteral("Grid")), std::nullopt);
}

TEST(SearchFormLookUps, TheListAddressOfASearchField)
{
    AppInstance instance;
    instance.hostName = QStringLiteral("https://sf.example");
    MenuFormField field(QStringLiteral("AccountId"));
    EntityDefinition salesForce(QStringLiteral("Contact"), std::nullopt, EntityType::salesForce);
    EXPECT_EQ(SearchFormPlan::deferredListAddress(field, &instance, &salesForce), std::nullopt) << "no look-up path";
    field.lovHrefPath = QStringLiteral("Account");
    const auto address = SearchFormPlan::deferredListAddress(field, &instance, &salesForce);
    ASSERT_TRUE(address);
    // Only the end is compared, because the part before it depends on the host and the API path of
    // the instance.
    EXPECT_TRUE(address->endsWith(QStringLiteral("?q=SELECT+FIELDS(ALL)+from+Account"))) << address->toStdString();
    // The look-up path is placed in the query text as it is, so a value with more than a name in
    // it, here a WHERE clause, must give no address.
    field.lovHrefPath = QStringLiteral("Account+WHERE+1=1");
    EXPECT_EQ(SearchFormPlan::deferredListAddress(field, &instance, &salesForce), std::nullopt)
        << "only a plain name goes into the query";
}

// The fields of a search form as the builder puts them in the value document: a switch and a
// field made from an element name take part like typed fields.
TEST(SearchFormFields, SwitchesAndElementNameFieldsBecomeConditions)
{
    EntityDefinition definition(QStringLiteral("items"), std::nullopt, EntityType::local);
    definition.elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
    definition.elementNames->push_back(QStringLiteral("ItemNumber"));
    // An element without a name makes no field, so two entries yield one field.
    definition.elementNames->push_back(std::nullopt);
    auto fields = SearchFormPlan::fieldsFromElementNames(definition);
    ASSERT_EQ(fields.size(), 1u);
    auto toggle = std::make_shared<MenuFormField>(QStringLiteral("active"));
    toggle->inputType = InputType::switchField;
    auto form = FormHeader::noParams();
    form->formFields->push_back(fields[0]);
    form->formFields->push_back(toggle);
    form->fieldTexts->setText(*fields[0], QStringLiteral("A-1"));
    form->fieldTexts->setText(*toggle, QStringLiteral("true"));
    // No widget runs here, so the changed marks an edit would leave are set by hand, next to the
    // texts.
    form->fieldTexts->setChanged(*fields[0]);
    form->fieldTexts->setChanged(*toggle);
    SearchScreenActions actions(false, nullptr, form, FormHeader::noParams(), nullptr, [] { return true; }, nullptr, nullptr);
    // The switch's condition knows it compares a flag.
    const std::vector<SearchCriteria> expected{
        {QStringLiteral("ItemNumber"), QStringLiteral("A-1"), QStringLiteral("=")},
        {QStringLiteral("active"), QStringLiteral("true"), QStringLiteral("="), std::nullopt, SearchCriteria::ValueKind::boolean}};
    EXPECT_EQ(actions.searchRequest().criteria, expected);
}

class SearchFormLists : public BackendFixture {};

// The lists a form prepares: one per field that has a list of its kind; a select path without a
// stored menu path is passed over, and nothing stops the others.
TEST_F(SearchFormLists, EachFieldWithAListOfItsKindIsLoaded)
{
    CacheState &cache = CacheState::instance();
    // A field has a list of its kind when its name is among the cached names and an entry in
    // lovList ties that name to the entity's type, here local. Both halves are needed.
    cache.lovFieldNames << QStringLiteral("Status");
    auto entry = std::make_shared<ListOfValue>();
    entry->formFieldName = QStringLiteral("Status");
    entry->type = QStringLiteral("local");
    cache.lovList << entry;
    // Stored under the key of this path and field beforehand, so the list can be found although no
    // instance is passed.
    LovCache::store(LovCacheKeys::forPath(QStringLiteral("orders"), QStringLiteral("Status")), Value{{"O", "Open"}});
    auto status = std::make_shared<MenuFormField>(QStringLiteral("Status"));
    auto unknownPath = std::make_shared<MenuFormField>(QStringLiteral("Owner"));
    unknownPath->inputType = InputType::select;
    unknownPath->selectPathCode = QStringLiteral("NO_SUCH_PATH");
    auto plain = std::make_shared<MenuFormField>(QStringLiteral("Note"));
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("orders"), std::nullopt, EntityType::local);
    // The result counts the lists that were loaded. Owner stands first in the list, so its unknown
    // path must not end the work before Status is reached, and Note has no list: one out of three.
    EXPECT_EQ(awaitTask(SearchFormPlan::prepareLists(nullptr, definition, nullptr, {unknownPath, status, plain})), 1);
}

// The kind's own lists: Oracle Cloud collects its transaction types once (a second form of the
// kind asks nothing while some are known), the similar kind starts an empty list, and SAP's
// look-ups that find nothing never stop the preparation.
TEST_F(SearchFormLists, EachKindPreparesItsOwnLists)
{
    CacheState &cache = CacheState::instance();
    const QString typesKey = LovCacheKeys::forPath(QStringLiteral("shipments"), QStringLiteral("TransactionType"));
    // The types are put into the store under the key for shipments, so the preparation can collect
    // them without a server.
    LovCache::store(typesKey, Value{{"Ship Confirm", "Ship Confirm"}, {"Transfer", "Transfer"}});
    auto oracle = std::make_shared<EntityDefinition>(QStringLiteral("shipments"), std::nullopt, EntityType::oracleCloud);
    // The list of fields is empty, so whatever is prepared here follows from the entity kind
    // alone.
    awaitTask(SearchFormPlan::prepareLists(nullptr, oracle, nullptr, {}));
    EXPECT_EQ(cache.inventoryTransactionTypes, (QStringList{"Ship Confirm", "Transfer"}));

    // The stored types are now different. If the second preparation read them again, Other would
    // show up in the list below.
    LovCache::store(typesKey, Value{{"Other", "Other"}});
    awaitTask(SearchFormPlan::prepareLists(nullptr, oracle, nullptr, {}));
    EXPECT_EQ(cache.inventoryTransactionTypes, (QStringList{"Ship Confirm", "Transfer"})) << "known types are not fetched again";

    // Cleared to no value at all, so that an empty list afterwards proves the preparation has
    // started one.
    cache.ebsInventoryTransactionTypes.reset();
    auto ebs = std::make_shared<EntityDefinition>(QStringLiteral("receipts"), std::nullopt, EntityType::oracleCloudSimilar);
    awaitTask(SearchFormPlan::prepareLists(nullptr, ebs, nullptr, {}));
    ASSERT_TRUE(cache.ebsInventoryTransactionTypes.has_value());
    EXPECT_TRUE(cache.ebsInventoryTransactionTypes->isEmpty());

    auto sap = std::make_shared<EntityDefinition>(QStringLiteral("A_MaterialDocumentHeader"), std::nullopt, EntityType::sapHanaCloud);
    EXPECT_EQ(awaitTask(SearchFormPlan::prepareLists(nullptr, sap, nullptr, {})), 0);
}

// ---- Search and View ----------------------------------------------------------------------------

class SearchPresses : public BackendFixture {
protected:
    InstalledSearchFakes fakes;
    QObject context;
};

TEST_F(SearchPresses, SearchAsksTheServerEachTimeAndViewShowsTheCachedPage)
{
    auto instance = instanceOf(EntityType::serviceNow);
    // The instance is entered as the active session in both places that hold sessions, the list
    // and the map by kind, before the first press.
    SessionState::instance().activeSessions.append(instance);
    SessionState::instance().activeSessionsMap[EntityType::serviceNow] = ActiveSession{QStringLiteral("ann"), QStringLiteral("pw"), instance};
    // One route answers every press with the same single row, so the number of requests is what
    // tells a fresh search from a cached page.
    server.route("GET", "/items", FakeResponse::json(R"j({"result":[{"id":1}]})j"));
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), std::nullopt, EntityType::serviceNow);
    auto actions = std::make_shared<SearchScreenActions>(false, definition, FormHeader::noParams(), FormHeader::noParams(), &context,
                                                         [] { return true; }, std::make_shared<MenuPath>(), instance);
    // Runs one press to its end on the shared actions object. The same form and definition are
    // used each time, so View asks for the very page that Search has stored.
    const auto press = [&](EntitySearchRun::Press p, std::optional<SearchResultDisplayType> type = std::nullopt) {
        return awaitTask(EntitySearchRun::run(actions, &context, p, type));
    };
    EXPECT_EQ(press(EntitySearchRun::Press::search), std::nullopt);
    EXPECT_EQ(press(EntitySearchRun::Press::search), std::nullopt);
    EXPECT_EQ(server.requests().size(), 2u) << "Search twice sends twice";
    EXPECT_EQ(press(EntitySearchRun::Press::view, SearchResultDisplayType::TILE), std::nullopt);
    EXPECT_EQ(server.requests().size(), 2u) << "View after Search sends nothing";
    // Each of the three presses opened a result screen, including the View that was served from
    // the cache.
    EXPECT_EQ(fakes.screens.results.size(), 3u);
    EXPECT_EQ(fakes.screens.results.back().displayType, SearchResultDisplayType::TILE) << "the result screen opens in the view chosen";
}

} // namespace
