#include "form_record_fixture.h"
#include "support/held_address.h"
#include "core/net/paging_params.h"

#include "core/record/form_entity_action.h"
#include "core/record/form_record_decoding.h"
#include "core/record/form_record_tabs.h"
#include "core/foundation/task.h"
#include "core/metadata/action_header.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/menu_path.h"
#include "core/net/entity_address.h"
#include "core/session/settings_state.h"

#include <QTest>

#include <gtest/gtest.h>

using Road = backend::FormRoad;

namespace {

// A child menu path as the search code hands it to a form: its entity definition in memory.
std::shared_ptr<MenuPath> recordTabsChildMenu(qint64 id, const QString &pathUrl, const QString &pathCode,
                                    const std::optional<QString> &restTableName = std::nullopt)
{
    auto menu = std::make_shared<MenuPath>();
    menu->id = id;
    menu->pathUrl = pathUrl;
    menu->pathCode = pathCode;
    menu->restTableName = restTableName;
    menu->moduleApi = QStringLiteral("services/data/v58.0");
    menu->entityDefinition = std::make_shared<EntityDefinition>(pathUrl, QStringLiteral("scm"), std::nullopt);
    menu->entityDefinition->entityName = pathCode + QStringLiteral("Name");
    return menu;
}

std::shared_ptr<MenuPath> recordTabsParentMenu(QList<std::shared_ptr<MenuPath>> children)
{
    auto menu = std::make_shared<MenuPath>();
    menu->childMenus = std::make_shared<MenuPath::PathList>(std::move(children));
    return menu;
}

QStringList recordTabsChildKeys(const FormHeader &document) { return document.childForms->keys(); }

} // namespace

class RecordTabsTest : public RecordLoadTest {
protected:
    void SetUp() override
    {
        RecordLoadTest::SetUp();
        // Children of purchaseOrders, of the SAP order and of a ServiceNow incident; a form field each.
        exec("INSERT INTO menu_path (id, path_url, parent_path_url, path_code, module_name, module_api, path_type, "
             "entity_definition) VALUES "
             "(91001, 'purchaseOrders-lines', 'purchaseOrders', 'PO_LINES', 'SCM', 'scm', 'REFERENCE', "
             "'{\"entity\":{\"entityPath\":\"purchaseOrders-lines\",\"formFields\":[{\"name\":\"LineNumber\"}]}}'),"
             "(91002, 'x_y', 'purchaseOrders', 'SCHED_a', 'SCM', 'scm', NULL, "
             "'{\"entity\":{\"entityPath\":\"x_y\"}}'),"
             "(91003, 'to_PurchaseOrderItem', 'A_PurchaseOrder', 'SAP_ITEMS', 'SAP', 'sap', NULL, "
             "'{\"entity\":{\"entityPath\":\"A_PurchaseOrderItem\"}}'),"
             "(91004, 'DFF', 'headersSimilar', 'SIM_DFF', 'EBS', 'ebs', NULL, "
             "'{\"entity\":{\"entityPath\":\"DFF\"}}')");
        exec("INSERT INTO menu_form_field (menu_path_id, name, sequence) VALUES "
             "(91003, 'PurchaseOrderItem', '2'), (91003, 'Material', '10'), (91002, 'Sched', '1')");
    }

    FormSession session; // the session of the form whose tabs are built
};

TEST_F(RecordTabsTest, ChildMenuPathsAreFoundByAddressThenCode)
{
    EXPECT_EQ(FormRecordTabs::findChildMenuPath(QStringLiteral("lines"), QStringLiteral("purchaseOrders"))->id, 91001);
    EXPECT_EQ(FormRecordTabs::findChildMenuPath(QStringLiteral("LINES"), QStringLiteral("purchaseOrders"))->id, 91001);
    // Found by its code when no address holds the name.
    EXPECT_EQ(FormRecordTabs::findChildMenuPath(QStringLiteral("SCHED"), QStringLiteral("purchaseOrders"))->id, 91002);
    // "_" and "%" are letters of the name, never patterns.
    EXPECT_EQ(FormRecordTabs::findChildMenuPath(QStringLiteral("x_y"), QStringLiteral("purchaseOrders"))->id, 91002);
    EXPECT_FALSE(FormRecordTabs::findChildMenuPath(QStringLiteral("xzy"), QStringLiteral("purchaseOrders"))->id);
    EXPECT_FALSE(FormRecordTabs::findChildMenuPath(QStringLiteral("%"), QStringLiteral("purchaseOrders"))->id);
    EXPECT_FALSE(FormRecordTabs::findChildMenuPath(QStringLiteral("lines"), QStringLiteral("salesOrders"))->id);

    // SAP navigation properties: exact address and parent only.
    EXPECT_EQ(FormRecordTabs::findChildMenuPathForSap(QStringLiteral("to_PurchaseOrderItem"),
                                                      QStringLiteral("A_PurchaseOrder"))->id,
              91003);
    EXPECT_FALSE(FormRecordTabs::findChildMenuPathForSap(QStringLiteral("PurchaseOrderItem"),
                                                         QStringLiteral("A_PurchaseOrder"))->id);
    // The stored definition comes with the menu path.
    const auto lines = FormRecordTabs::findChildMenuPath(QStringLiteral("lines"), QStringLiteral("purchaseOrders"));
    ASSERT_TRUE(lines->entityDefinition && lines->entityDefinition->formFields);
    EXPECT_EQ(lines->entityDefinition->formFields->size(), 1);
}

// Configured children of the other kinds: one tab each (by table name), a child form under the
// path code at the address of the kind, the list-valued entries of the record after them.
TEST_F(RecordTabsTest, OtherKindsTabsFromConfiguredChildrenAndListEntries)
{
    auto instance = instanceOf(EntityType::serviceNow);
    const QString host = server.url().toString(QUrl::StripTrailingSlash);
    struct Case {
        EntityType kind;
        const char *pathUrl;
        const char *pathUrlAsChild;
        QString expectedAddress;
    };
    auto serviceNowDefinition = definitionOf(EntityType::serviceNow, QStringLiteral("incident"));
    serviceNowDefinition->pathPreFix = QStringLiteral("api/now/table/");
    const QString serviceNowBase =
        net::getFullEntityUrl(instance.get(), serviceNowDefinition.get()).value_or(QStringLiteral("(none)"));
    // The record's own address, as its load held it.
    const QString full = host + QStringLiteral("/FULL");
    const Case cases[] = {
        {EntityType::msDynamics, "SalesLines", "SalesOrderLines", full + QStringLiteral("/SalesOrderLines")},
        {EntityType::msDynamicsBusiness, "salesLines", "ignoredForBusinessCentral", full + QStringLiteral("/salesLines")},
        {EntityType::quickBooks, "lines", nullptr, full + QStringLiteral("/lines")},
        {EntityType::serviceNow, "?sysparm_query=parent={{sys_id}}", nullptr,
         serviceNowBase + QStringLiteral("?sysparm_query=parent=s1")},
        {EntityType::serviceNow, "task/{{sys_id}}", nullptr, serviceNowBase + QStringLiteral("/task/s1")},
        {EntityType::salesForce, "sobjects/Contact/{{sys_id}}", nullptr,
         host + QStringLiteral("/services/data/v58.0/sobjects/Contact/s1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pathUrl);
        auto definition = c.kind == EntityType::serviceNow ? serviceNowDefinition
                                                           : definitionOf(c.kind, QStringLiteral("incident"));
        auto document = FormHeader::withData(
            std::make_shared<Value>(Value{{"sys_id", "s1"}, {"notes", Value::array({Value{{"n", 1}}})}}), definition);
        document->fullEntityPath = heldServerLink(full);
        auto child = recordTabsChildMenu(91002, QString::fromUtf8(c.pathUrl), QStringLiteral("CHILD_CODE"),
                               QStringLiteral("incident_task"));
        if (c.pathUrlAsChild)
            child->pathUrlAsChild = QString::fromUtf8(c.pathUrlAsChild);
        auto sameTail = recordTabsChildMenu(91005, QStringLiteral("other"), QStringLiteral("OTHER_CODE"), QStringLiteral("x_task"));
        auto own = recordTabsChildMenu(91006, QStringLiteral(" INCIDENT "), QStringLiteral("OWN"), QStringLiteral("own"));
        own->entityDefinition->entityPath = QStringLiteral(" INCIDENT ");
        document->menuPath = recordTabsParentMenu({own, child, sameTail});

        FormRecordTabs::setCloudFormTabTitlesForOtherEntities(session, document, instance);
        EXPECT_EQ(tabTitles(session), (QStringList{"Basics", "task", "notes", "Actions"}));
        EXPECT_EQ(recordTabsChildKeys(*document), (QStringList{"CHILD_CODE", "OTHER_CODE", "notes"}));
        const auto childForm = document->childForms->value(QStringLiteral("CHILD_CODE"));
        EXPECT_EQ(childForm->entityPath, c.expectedAddress);
        EXPECT_EQ(childForm->entityDefinition->entityHierarchyType, EntityHierarchyType::child);
        EXPECT_EQ(childForm->entityDefinition->entityName, QStringLiteral("CHILD_CODEName"));
        ASSERT_TRUE(childForm->entityDefinition->formFields);
        EXPECT_EQ(childForm->entityDefinition->formFields->size(), 1); // the stored field of menu path 91002
        ASSERT_TRUE(child->entityDefinition->elementNames);
        EXPECT_EQ(child->entityDefinition->elementNames->value(0), QStringLiteral("Sched"));

        const auto notes = document->childForms->value(QStringLiteral("notes"));
        EXPECT_TRUE(notes->addedFromHeaderData.value_or(false));
        EXPECT_EQ(*notes->formData, (Value{{"items", Value::array({Value{{"n", 1}}})}}));
        EXPECT_EQ(notes->entityDefinition->entityName, QStringLiteral("notes"));
        ASSERT_TRUE(notes->entityDefinition->formFields);
        EXPECT_TRUE(notes->entityDefinition->formFields->isEmpty());
    }

    // Under a DATA definition a list entry needs a menu path of its own.
    auto data = definitionOf(EntityType::zanREST, QStringLiteral("purchaseOrders"));
    data->pathType = QStringLiteral("DATA");
    auto document = FormHeader::withData(
        std::make_shared<Value>(Value{{"lines", Value::array()}, {"unknownList", Value::array()}}), data);
    FormRecordTabs::setCloudFormTabTitlesForOtherEntities(session, document, instance);
    EXPECT_EQ(tabTitles(session), (QStringList{"Basics", "lines", "Actions"}));
    const auto lines = document->childForms->value(QStringLiteral("lines"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->entityDefinition->entityPath, QStringLiteral("lines"));
    EXPECT_EQ(lines->entityDefinition->formFields->size(), 1); // copied from the stored definition

    // A child without table name cannot have its tab: the builder fails.
    auto nameless = FormHeader::withData(std::make_shared<Value>(Value::object()), definitionOf(EntityType::zanREST, QStringLiteral("p")));
    nameless->menuPath = recordTabsParentMenu({recordTabsChildMenu(91002, QStringLiteral("c"), QStringLiteral("C"))});
    EXPECT_THROW(FormRecordTabs::setCloudFormTabTitlesForOtherEntities(session, nameless, instance), RecordLoadError);
}

// Oracle: configured children win over the reply's child links, whose actions are still recorded.
TEST_F(RecordTabsTest, OracleConfiguredChildrenAndRecordActions)
{
    const Value record = Value::parse(R"({"links":[
        {"rel":"child","href":"https://h/po/1/child/lines","name":"lines","kind":"collection"},
        {"rel":"child","href":"https://h/po/1/child/schedules","name":"schedules","kind":"collection"},
        {"rel":"self","href":"https://h/po/1","name":"purchaseOrders","kind":"item"},
        {"rel":"action","href":"https://h/po/1/action/close","name":"close","kind":"other"},
        7]})");
    auto definition = definitionOf(EntityType::oracleCloud, QStringLiteral("purchaseOrders"));
    auto document = FormHeader::withData(std::make_shared<Value>(record), definition);
    document->entityPath = QStringLiteral("https://h/po/1"); // the record was read at its own link
    auto lines = recordTabsChildMenu(91001, QStringLiteral("purchaseOrders-lines"), QStringLiteral("po_lines"));
    lines->pathType = QStringLiteral("REFERENCE");
    lines->entityDefinition->formFields = std::make_shared<EntityDefinition::FieldList>(
        EntityDefinition::FieldList{std::make_shared<MenuFormField>(QStringLiteral("LineNumber"))});
    auto inMain = recordTabsChildMenu(91007, QStringLiteral("purchaseOrders-schedules"), QStringLiteral("po_schedules"));
    inMain->asChildShowInMain = 1;
    inMain->allowGet = 1;
    auto own = recordTabsChildMenu(91008, QStringLiteral("purchaseOrders"), QStringLiteral("own"));
    document->menuPath = recordTabsParentMenu({lines, inMain, own});

    FormRecordTabs::setCloudFormTabTitlesForOracle(session, document);
    EXPECT_EQ(tabTitles(session), (QStringList{"Basics", "lines", "Actions"}));
    EXPECT_EQ(session.tabTitles()[1]->formTabType, FormTabType::reference);
    EXPECT_EQ(recordTabsChildKeys(*document), (QStringList{"po_lines", "po_schedules"}));
    const auto linesForm = document->childForms->value(QStringLiteral("po_lines"));
    EXPECT_EQ(linesForm->fullEntityPathText(), QStringLiteral("https://h/po/1/child/lines"));
    EXPECT_EQ(linesForm->entityPath, QStringLiteral("purchaseOrders-lines"));
    EXPECT_EQ(linesForm->entityDefinition->formFields->size(), 1);
    const auto schedules = document->childForms->value(QStringLiteral("po_schedules"));
    EXPECT_EQ(schedules->fullEntityPathText(), QStringLiteral("https://h/po/1/child/schedules"));
    EXPECT_EQ(schedules->entityDefinition->allowGet, 1);
    EXPECT_EQ(CacheState::instance().cachedEntityDefinition[91001], linesForm->entityDefinition);
    ASSERT_EQ(document->formEntityActions->size(), 1u);
    EXPECT_EQ(document->formEntityActions->front()->link, QStringLiteral("https://h/po/1/action/close"));

    // A child menu path without definition fails the builder, and so the load.
    auto broken = recordTabsChildMenu(91009, QStringLiteral("purchaseOrders-x"), QStringLiteral("x"));
    broken->entityDefinition.reset();
    auto failing = FormHeader::withData(std::make_shared<Value>(Value::object()), definition);
    failing->menuPath = recordTabsParentMenu({broken});
    FormHeaderRepository repository(nullptr);
    EXPECT_THROW(awaitTask(repository.fetchCloudEntityDetailsForSuccess(failing, GetFormHeaderEvent{}, {}, QStringLiteral("{}"))), RecordLoadError);
}

// A record action that carries a configured action gives the form's link list that action's
// entry; one without, or one whose name is already listed, adds no link.
TEST_F(RecordTabsTest, ARecordActionCarryingAnActionHeaderAddsItsLink)
{
    const auto header = std::make_shared<ActionHeader>(ActionHeader::fromMap(Value::parse(
        R"({"action_name":"Approve","action_code":"APR","action_path":"/po/{{id}}/approve","action_type":"REST",)"
        R"("action_method":"POST"})")));
    const Value approveLink = Value::parse(
        R"({"href":"/po/{{id}}/approve","name":"Approve","rel":"action","actionType":"REST","actionMethod":"POST"})");
    EXPECT_EQ(header->toLink(), approveLink);
    const auto carrying = [&header](const char *name) {
        auto action = std::make_shared<FormEntityAction>();
        action->name = QString::fromLatin1(name);
        action->link = header->actionPath;
        action->actionHeader = header;
        return action;
    };
    const Value kept = Value::parse(R"({"rel":"self","href":"https://h/po/1","kind":"item"})");

    struct Case {
        const char *name;
        std::optional<Value> formData; // absent: the document has none
        std::optional<Value> linksAfter; // absent: "links" is not a list afterwards
    };
    const Case cases[] = {
        {"links kept, the action's appended", Value::parse(R"({"id":1,"links":[{"rel":"self","href":"https://h/po/1","kind":"item"}]})"),
         Value::array({kept, approveLink})},
        {"no links yet", Value::parse(R"({"id":1})"), Value::array({approveLink})},
        {"no data yet", std::nullopt, Value::array({approveLink})},
        {"a links value that is no list is left alone", Value::parse(R"({"links":"none"})"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FormHeader document;
        if (c.formData)
            document.formData = std::make_shared<Value>(*c.formData);
        FormRecordTabs::addRecordAction(document, carrying("Approve"));
        ASSERT_TRUE(document.formEntityActions);
        ASSERT_EQ(document.formEntityActions->size(), 1u);
        ASSERT_TRUE(document.formData);
        const Value &links = (*document.formData)["links"];
        if (c.linksAfter)
            EXPECT_EQ(links, *c.linksAfter) << links.dump();
        else
            EXPECT_EQ(links, Value("none"));
        // The same name again, any case and blanks: neither a second action nor a second link.
        FormRecordTabs::addRecordAction(document, carrying(" approve "));
        EXPECT_EQ(document.formEntityActions->size(), 1u);
        EXPECT_EQ((*document.formData)["links"], links);
    }

    // A reply's own action link is an action without a configured one: the links stay as they came.
    const Value reply = Value::parse(R"({"links":[{"rel":"action","href":"https://h/po/1/action/close","name":"close","kind":"other"}]})");
    FormHeader document;
    document.formData = std::make_shared<Value>(reply);
    FormRecordTabs::recordActions(document);
    ASSERT_EQ(document.formEntityActions->size(), 1u);
    EXPECT_FALSE(document.formEntityActions->front()->actionHeader);
    EXPECT_EQ(*document.formData, reply);
}

// Child links of a reply: looked up by parent path and name (Oracle Cloud) or by name alone
// (Oracle-style services).
TEST_F(RecordTabsTest, OracleChildLinksLookUpTheirMenuPath)
{
    const Value record = Value::parse(R"({"links":[
        {"rel":"child","href":"https://h/a/child/lines","name":"lines","kind":"collection"},
        {"rel":"child","href":"https://h/a/child/DFF","name":"DFF","kind":"collection"}]})");
    auto cloud = FormHeader::withData(std::make_shared<Value>(record),
                                      definitionOf(EntityType::oracleCloud, QStringLiteral("purchaseOrders")));
    cloud->entityPath = QStringLiteral("https://h/a");
    FormRecordTabs::setFormTabFromFormDataForOracle(session, cloud, true);
    EXPECT_EQ(recordTabsChildKeys(*cloud), QStringList{"lines"});
    const auto lines = cloud->childForms->value(QStringLiteral("lines"));
    EXPECT_EQ(lines->entityPath, QStringLiteral("https://h/a/child/lines"));
    EXPECT_EQ(lines->entityDefinition->entityPath, QStringLiteral("https://h/a/child/lines"));
    EXPECT_EQ(lines->entityDefinition->entityName, QStringLiteral("lines"));
    EXPECT_EQ(lines->entityDefinition->formFields->size(), 1);

    auto similar = FormHeader::withData(std::make_shared<Value>(record),
                                        definitionOf(EntityType::oracleCloudSimilar, QStringLiteral("headersSimilar")));
    similar->entityPath = QStringLiteral("https://h/a");
    FormRecordTabs::setFormTabFromFormDataForOracle(session, similar, true);
    EXPECT_EQ(recordTabsChildKeys(*similar), QStringList{"DFF"});

    // Without the setting every child link is a tab.
    auto all = FormHeader::withData(std::make_shared<Value>(record),
                                    definitionOf(EntityType::oracleCloud, QStringLiteral("purchaseOrders")));
    all->entityPath = QStringLiteral("https://h/a");
    FormRecordTabs::setFormTabFromFormDataForOracle(session, all, false);
    EXPECT_EQ(recordTabsChildKeys(*all), (QStringList{"lines", "DFF"}));
}

// A child collection link becomes a tab's address only inside the record's service: a link that
// climbs out (also as lenient servers read it), names another service or host, or carries a user
// makes no tab, so nothing is read there with the instance's credentials.
TEST_F(RecordTabsTest, AnOracleChildLinkOutOfTheRecordsServiceMakesNoTab)
{
    const QString record = QStringLiteral("https://h.example/fscm/resources/v1/purchaseOrders/1");
    struct Case {
        const char *name;
        QString href;
        bool taken;
    };
    const std::vector<Case> cases{
        {"inside", record + QStringLiteral("/child/lines"), true},
        {"relative inside", QStringLiteral("1/child/lines"), true},
        {"dot segments", record + QStringLiteral("/../../../../hcm/child/lines"), false},
        {"dots with parameters", record + QStringLiteral("/..;/..;/hcm/child/lines"), false},
        {"encoded dots", record + QStringLiteral("/%2E%2E/%2E%2E/hcm/child/lines"), false},
        {"encoded slashes", record + QStringLiteral("/..%2F..%2Fhcm/child/lines"), false},
        {"double-encoded dots", record + QStringLiteral("/%252E%252E/hcm/child/lines"), false},
        {"another service", QStringLiteral("https://h.example/hcm/resources/v1/purchaseOrders/1/child/lines"), false},
        {"another host", QStringLiteral("https://evil.example/fscm/resources/v1/purchaseOrders/1/child/lines"), false},
        {"a user before the host", QStringLiteral("https://h.example@evil.example/fscm/resources/v1/purchaseOrders/1/child/lines"),
         false},
        {"the service root", QStringLiteral("https://h.example/fscm/resources/v1/purchaseOrders/"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Value links = Value::parse(R"({"links":[{"rel":"child","name":"lines","kind":"collection","href":")"
                                         + c.href.toStdString() + R"("}]})");
        auto document = FormHeader::withData(std::make_shared<Value>(links),
                                             definitionOf(EntityType::oracleCloud, QStringLiteral("purchaseOrders")));
        document->entityPath = record;
        FormRecordTabs::setFormTabFromFormDataForOracle(session, document, false);
        if (!c.taken) {
            EXPECT_TRUE(!document->childForms || document->childForms->empty());
            continue;
        }
        ASSERT_EQ(recordTabsChildKeys(*document), QStringList{"lines"});
        EXPECT_EQ(document->childForms->value(QStringLiteral("lines"))->entityPath, record + QStringLiteral("/child/lines"));
    }
}

// SAP navigation properties get their tab from a task nobody waits for; a failing one (no address,
// or one out of the record's service) is reported and shown on its tab, and never fails the load.
// A tab holds the address the rule made, with the kind's row limit.
TEST_F(RecordTabsTest, SapNavigationTabsAndTheirFailures)
{
    std::vector<std::string> reported;
    const task::UnhandledReporter previous =
        task::setUnhandledReporter([&reported](const std::exception &e) { reported.emplace_back(e.what()); });

    const Value record = Value::parse(R"({"PurchaseOrder":"1",
        "to_PurchaseOrderItem":{"__deferred":{"uri":"https://h/sap/API_PO/A_PurchaseOrder('1')/to_PurchaseOrderItem"}},
        "to_Broken":{"__deferred":{}},
        "to_Elsewhere":{"__deferred":{"uri":"https://h/sap/API_HCM/A_Employee('1')/to_Salary"}},
        "to_Plain":{"x":1},
        "notNav":{"__deferred":{"uri":"https://h/x"}}})");
    auto definition = definitionOf(EntityType::sapHanaCloud, QStringLiteral("A_PurchaseOrder"));
    auto document = FormHeader::withData(std::make_shared<Value>(record), definition);
    // The record's address as its load held it.
    document->fullEntityPath = heldServerLink(QStringLiteral("https://h/sap/API_PO/A_PurchaseOrder('1')"));
    FormHeaderRepository repository(nullptr);
    const Value reply{{"d", record}};
    awaitTask(repository.fetchCloudEntityDetailsForSuccess(document, GetFormHeaderEvent{}, {}, QString::fromStdString(reply.dump())));
    QTest::qWait(0);

    EXPECT_EQ(document->status, FormHeaderStatus::loaded);
    EXPECT_TRUE(tabTitles(*repository.session()).contains(QStringLiteral("PurchaseOrderItem")))
        << "the navigation tab joins the session of its own form after the load";
    EXPECT_EQ(tabTitles(*repository.session()).front(), QStringLiteral("Basics"));
    const auto items = document->childForms->value(QStringLiteral("PurchaseOrderItem"));
    ASSERT_TRUE(items);
    EXPECT_EQ(items->entityPath, QStringLiteral("https://h/sap/API_PO/A_PurchaseOrder('1')/to_PurchaseOrderItem"));
    EXPECT_EQ(items->fullEntityPathText(),
              QStringLiteral("https://h/sap/API_PO/A_PurchaseOrder('1')/to_PurchaseOrderItem?") +
                  net::getQueryLimit(EntityType::sapHanaCloud) + QStringLiteral("=1000"));
    ASSERT_TRUE(items->entityDefinition->formFields);
    EXPECT_EQ(items->entityDefinition->formFields->size(), 2);
    EXPECT_EQ(items->entityDefinition->formFields->at(0)->name, QStringLiteral("PurchaseOrderItem"));

    const auto broken = document->childForms->value(QStringLiteral("Broken"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, FormHeaderStatus::loadingFailed);
    EXPECT_TRUE(broken->statusMessage.value_or(QString()).contains(QLatin1String("to_Broken")));
    const auto elsewhere = document->childForms->value(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, FormHeaderStatus::loadingFailed);
    EXPECT_FALSE(elsewhere->fullEntityPath) << "no address is held for a link out of the record's service";
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_TRUE(std::any_of(reported.begin(), reported.end(),
                            [](const std::string &why) { return why.find("to_Broken") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(reported.begin(), reported.end(),
                            [](const std::string &why) { return why.find("to_Elsewhere") != std::string::npos; }));
    EXPECT_FALSE(document->childForms->contains(QStringLiteral("Plain")));
    EXPECT_FALSE(document->childForms->contains(QStringLiteral("notNav")));

    task::setUnhandledReporter(previous);
}
