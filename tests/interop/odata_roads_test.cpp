// The roads above the connectors against the real OData server (tests/odata_server): a document
// opened, saved twice, refused when stale, created and deleted through the form service (an SAP
// S/4HANA Cloud instance deletes nothing: refused at the call, nothing sent); a search
// with a filter, an order and a page size above the server's page cap, paged through the result
// service; a search comparing a number field with a number; lists of values refused before the
// sign-in and read after it; a chart's records read across the server's pages, and refused; the
// tabs of an SAP record. The server's quirks are the ones real servers have: V2 changes answer 204 without an
// entity tag, V2 links name the server "localhost" while the instance names it 127.0.0.1, a V4
// service refuses "substringof", a page holds at most 5 rows.
#include "core/connectors/http_error.h"
#include "core/connectors/odata_version.h"
#include "core/connectors/rest_service.h"
#include "core/connectors/server_paging.h"
#include "core/document/form_header.h"
#include "core/foundation/text_controller.h"
#include "core/form/form_header_event.h"
#include "core/form/form_header_repository.h"
#include "core/form/form_header_service.h"
#include "core/form/href_link_actions.h"
#include "core/form/line_actions.h"
#include "core/form/line_headers.h"
#include "core/record/rest_cloud.h"
#include "core/reports/chart_loading.h"
#include "core/lov/lov_cloud.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/rest_type.h"
#include "core/net/entity_address.h"
#include "core/net/odata_reply.h"
#include "core/net/row_address.h"
#include "core/search/result_row_menu.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/search/search_screen_actions.h"
#include "core/session/session_state.h"
#include "core/shell/global_states.h"

#include "core/record/cloud_save_documents.h"
#include "core/search/search_fakes.h"
#include "odata_server.h"
#include "support/await_task.h"
#include "support/sent_to.h"
#include "support/event_waits.h"
#include "support/printers.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

// One way of reaching the service through the form service and the search.
struct DocumentRoad {
    const char *name;
    EntityType kind;
    ODataServer::Port port;
    const char *service;  // the SAP service path; Dynamics keeps its entities under "data/"
    bool put;             // the instance updates by PUT (the whole record) instead of PATCH
    int firstOrderId;     // orders this road creates, apart from every other road's
};

void PrintTo(const DocumentRoad &road, std::ostream *os) { *os << road.name; }

std::shared_ptr<MenuFormField> orderField(const char *name, InputType type, bool key = false)
{
    auto field = std::make_shared<MenuFormField>(QString::fromLatin1(name));
    field->inputType = type;
    field->isPrimaryKey = key;
    return field;
}

class ODataRoads : public testing::TestWithParam<DocumentRoad> {
protected:
    void SetUp() override
    {
        ASSERT_GT(ODataServer::ports[road().port], 0);
        GlobalStates::reset();
        RestService::clearCache();
        ODataVersion::forgetAll();
        useTestDatabaseIn(m_dir.path());
        m_previousFactory = FormHeaderService::setRepositoryFactory(&FormHeaderRepository::make);
        m_instance = ordersInstance(8, road().kind, ODataServer::ports[road().port]);
        if (road().put) {
            m_instance->restType = std::make_shared<RestType>();
            m_instance->restType->updateType = QStringLiteral("PUT");
        }
        signIn(QStringLiteral("clerk-secret"));
    }
    void TearDown() override
    {
        FormHeaderService::setRepositoryFactory(m_previousFactory);
        RestService::clearCache();
        GlobalStates::reset();
    }

    static const DocumentRoad &road() { return GetParam(); }
    bool sap() const { return road().kind == EntityType::sapHanaCloud; }

    // A sign-in as the login road leaves it: the instance's credentials and the kind's session.
    void signIn(const QString &password)
    {
        SessionState &session = SessionState::instance();
        m_instance->userName = QStringLiteral("clerk");
        m_instance->password = password;
        session.activeSessionsMap[road().kind] = {QStringLiteral("clerk"), password, m_instance};
        if (!session.activeSessions.contains(m_instance))
            session.activeSessions.append(m_instance);
        session.sapCloudLoginMapData.clear();
        RestService::clearCache();
    }

    std::shared_ptr<EntityDefinition> definition() const
    {
        auto definition = std::make_shared<EntityDefinition>(QStringLiteral("Orders"), QStringLiteral("orders"), road().kind);
        if (sap())
            definition->pathPreFix = QString::fromLatin1(road().service) + QLatin1Char('/');
        definition->entityName = QStringLiteral("Orders");
        definition->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{
            orderField("ID", InputType::number, true), orderField("customer", InputType::textField),
            orderField("status", InputType::textField), orderField("placedOn", InputType::dateTime),
            orderField("total", InputType::number)});
        return definition;
    }
    // The address of an entity path on the instance ("Orders(5)").
    QString address(const QString &path) const
    {
        const auto d = definition();
        return net::getFullEntityUrl(m_instance.get(), d.get(), {.entityPath = path}).value_or(QString());
    }
    // The path a record is opened by: SAP documents carry their whole address, Dynamics documents
    // the path under the instance's data folder.
    QString recordPath(int id) const
    {
        const QString path = QStringLiteral("Orders(%1)").arg(id);
        return sap() ? address(path) : path;
    }
    std::shared_ptr<RestService> connector() const { return RestService::init(m_instance); }

    std::shared_ptr<FormHeaderService> serviceFor(std::optional<QString> path) const
    {
        return std::make_shared<FormHeaderService>(
            FormHeaderService::Params{m_instance, definition(), std::move(path), true});
    }
    std::shared_ptr<FormHeader> open(int id) const
    {
        auto service = serviceFor(recordPath(id));
        return awaitTask(service->getFormHeaderData(service->newDocument(), FetchFormHeaderEvent{}), kCallTimeout);
    }
    static std::shared_ptr<FormHeader> save(const std::shared_ptr<FormHeader> &document,
                                            const std::shared_ptr<FormHeaderService> &service)
    {
        return awaitTask(service->saveFormHeaderData(document, UpdateFormHeaderEvent{SaveRoad::cloud}), kCallTimeout);
    }

    // The record as it is on the server now (V2's "d" unwrapped), or null when it is not there.
    Value serverRecord(int id) const
    {
        const std::optional<RestResponse> reply =
            awaitTask(connector()->get(sentTo(address(QStringLiteral("Orders(%1)").arg(id))), ReadBudget::page()), kCallTimeout);
        if (!reply || reply->statusCode != 200)
            return Value();
        const Value decoded = value::parse(reply->body).value_or(Value());
        const Value *d = value::find(decoded, "d");
        return d ? *d : decoded;
    }
    std::optional<QString> serverTag(int id) const { return ODataReply::entityTagOfRecord(serverRecord(id)); }
    void createDirectly(int id, const QString &customer) const
    {
        const RestResponse created = awaitTask(
            connector()->post(sentTo(address(QStringLiteral("Orders"))), Value{{"ID", id}, {"customer", toStd(customer)}, {"status", "NEW"}}),
            kCallTimeout);
        ASSERT_EQ(created.statusCode, 201) << created.body.toStdString();
    }
    // The test's own clean-up. The SAP S/4HANA Cloud connector deletes nothing, so an order is
    // removed through a Dynamics instance on the plain port, which serves the same orders (and asks
    // for no CSRF session) at the same path.
    void deleteDirectly(int id) const
    {
        const std::optional<QString> tag = serverTag(id);
        if (!tag)
            return;
        if (!sap()) {
            (void)awaitTask(connector()->delete_(sentTo(address(QStringLiteral("Orders(%1)").arg(id))), tag), kCallTimeout);
            return;
        }
        auto cleaner = ordersInstance(9, EntityType::msDynamics, ODataServer::ports[ODataServer::plain]);
        cleaner->instanceName = QStringLiteral("Orders clean-up");
        cleaner->userName = m_instance->userName;
        cleaner->password = m_instance->password;
        QUrl at(address(QStringLiteral("Orders(%1)").arg(id)));
        at.setPort(ODataServer::ports[ODataServer::plain]);
        const RestResponse gone = awaitTask(RestService::init(cleaner)->delete_(sentTo(at), tag), kCallTimeout);
        ASSERT_TRUE(gone.isSuccess()) << "clean-up of order " << id << ": " << gone.body.toStdString();
    }

    // What reached the server since the last look, as the server recorded it.
    struct Sent {
        QString method;
        QString host;
        QString path;  // percent-decoded, without the query
        QString query;
        QString ifMatch;
        int status = 0;
    };
    QList<Sent> wire() const
    {
        const QString at = QStringLiteral("http://127.0.0.1:%1/_wire").arg(ODataServer::ports[road().port]);
        const std::optional<RestResponse> reply = awaitTask(connector()->get(sentTo(at), ReadBudget::page()), kCallTimeout);
        QList<Sent> sent;
        if (!reply)
            return sent;
        for (const Value &entry : value::parse(reply->body).value_or(Value::array())) {
            const QString url = value::toQString(entry["url"]);
            sent.append({value::toQString(entry["method"]), value::toQString(entry["host"]),
                         QUrl::fromPercentEncoding(url.section(QLatin1Char('?'), 0, 0).toUtf8()),
                         url.section(QLatin1Char('?'), 1), value::toQString(entry["ifMatch"]), entry.value("status", 0)});
        }
        return sent;
    }
    // The requests of one method that reached a path.
    static QList<Sent> to(const QList<Sent> &sent, const QString &method, const QString &path)
    {
        QList<Sent> found;
        for (const Sent &one : sent)
            if (one.method == method && one.path == path)
                found.append(one);
        return found;
    }
    QString instanceHost() const { return QStringLiteral("127.0.0.1:%1").arg(ODataServer::ports[road().port]); }
    // The path a record's address has on this road's service ("/odata/v2/orders/Orders(5)").
    QString pathOf(const QString &entityPath) const { return QUrl(address(entityPath)).path(); }

    // The lines of an order as an entity of their own, keyed by the order and the line number.
    std::shared_ptr<EntityDefinition> lineDefinition() const
    {
        auto lines = std::make_shared<EntityDefinition>(QStringLiteral("OrderLines"), QStringLiteral("orders"), road().kind);
        if (sap())
            lines->pathPreFix = QString::fromLatin1(road().service) + QLatin1Char('/');
        lines->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{
            orderField("order_ID", InputType::number, true), orderField("lineNo", InputType::number, true),
            orderField("item", InputType::textField)});
        return lines;
    }
    void createLine(int order, int lineNo) const
    {
        const RestResponse created = awaitTask(
            connector()->post(sentTo(address(QStringLiteral("OrderLines"))), Value{{"order_ID", order}, {"lineNo", lineNo}, {"item", "L"}}),
            kCallTimeout);
        ASSERT_EQ(created.statusCode, 201) << created.body.toStdString();
    }

    // A search form with one number field typed in, as the search screen fills it.
    static std::shared_ptr<FormHeader> numberTypedIn(const QString &name, const QString &typed)
    {
        auto form = FormHeader::noParams();
        auto field = std::make_shared<MenuFormField>(name);
        field->inputType = InputType::number;
        form->formFields->push_back(field);
        form->fieldTexts->setText(*field, typed);
        form->fieldTexts->setChanged(*field);
        return form;
    }
    // The order as a search by its key finds it: the row the result screen acts on.
    Value searchedRow(int id) const
    {
        InstalledSearchFakes fakes;
        QObject context;
        auto form = numberTypedIn(QStringLiteral("ID"), QString::number(id));
        auto words = FormHeader::noParams();
        auto menu = std::make_shared<MenuPath>();
        SearchScreenActions actions(true, definition(), form, words, &context, [] { return true; }, menu, m_instance);
        const std::optional<QString> told = awaitTask(actions.completeSearchButtonAction(&context), kCallTimeout);
        EXPECT_FALSE(told.has_value()) << told->toStdString();
        if (!actions.searchResultService || !actions.searchResultService->searchResult->hasRows())
            return Value();
        return actions.searchResultService->searchResult->items->front();
    }
    // The lines of an order as its lines tab reads them, each line a document of its own; the
    // tab's entity is `lines` (the line entity, or a whole address the server named).
    std::pair<std::shared_ptr<FormHeader>, Value> linesTab(int id, std::shared_ptr<EntityDefinition> lines) const
    {
        auto tab = FormHeader::withEntity(address(QStringLiteral("Orders(%1)/Lines").arg(id)), std::move(lines));
        auto order = open(id);
        const Value read =
            awaitTask(RestCloud(order, tab, QStringLiteral("Lines"), m_instance).getAndSetCloudEntityDataAsMap(), kCallTimeout);
        const Value items = read.value("items", Value::array());
        LineHeaders::buildFormsForMultipleLines(m_instance, *tab, items, order);
        return {tab, items};
    }
    // The service on the same host that the orders instance never acts on, and its copy of an order.
    QString archiveAddress(const QString &recordPath) const
    {
        const QString version = QString::fromLatin1(road().service).contains(QLatin1String("v2")) ? QStringLiteral("v2")
                                                                                                 : QStringLiteral("v4");
        return QStringLiteral("http://127.0.0.1:%1/odata/%2/archive/").arg(ODataServer::ports[road().port]).arg(version) + recordPath;
    }
    void createArchived(int id) const
    {
        const QString collection = QStringLiteral("http://127.0.0.1:%1/odata/v4/archive/Orders").arg(ODataServer::ports[road().port]);
        const std::optional<RestResponse> there =
            awaitTask(connector()->get(sentTo(collection + QStringLiteral("(%1)").arg(id)), ReadBudget::page()), kCallTimeout);
        if (there && there->statusCode == 200)
            return;
        const RestResponse created =
            awaitTask(connector()->post(sentTo(collection), Value{{"ID", id}, {"customer", "archived"}}), kCallTimeout);
        ASSERT_EQ(created.statusCode, 201) << created.body.toStdString();
    }
    bool archivedIsThere(int id) const
    {
        const QString at = QStringLiteral("http://127.0.0.1:%1/odata/v4/archive/Orders(%2)").arg(ODataServer::ports[road().port]).arg(id);
        const std::optional<RestResponse> reply = awaitTask(connector()->get(sentTo(at), ReadBudget::page()), kCallTimeout);
        return reply && reply->statusCode == 200;
    }

    static ChildForms &childFormsOfTest(FormHeader &document)
    {
        if (!document.childForms)
            document.childForms = std::make_shared<ChildForms>();
        return *document.childForms;
    }

    TempDir m_dir;
    std::shared_ptr<AppInstance> m_instance;
    FormHeaderRepositoryFactory m_previousFactory = nullptr;
};

} // namespace

TEST_P(ODataRoads, ADocumentIsCreatedSavedTwiceRefusedWhenStaleAndDeleted)
{
    const int id = road().firstOrderId;
    deleteDirectly(id);

    // Created through the form service from what the user typed.
    auto creating = serviceFor(QStringLiteral("Orders"));
    const std::shared_ptr<FormHeader> draft = creating->newDocument();
    draft->formViewMode = FormViewMode::create;
    for (const auto &field : *draft->entityDefinition->formFields)
        draft->formFields->push_back(std::make_shared<MenuFormField>(MenuFormField::withCopy(*field)));
    cloudEdit(*draft, QStringLiteral("ID"), QString::number(id));
    cloudEdit(*draft, QStringLiteral("customer"), QStringLiteral("Road %1").arg(QString::fromLatin1(road().name)));
    cloudEdit(*draft, QStringLiteral("status"), QStringLiteral("NEW"));
    const auto created = save(draft, creating);
    ASSERT_NE(created->status, FormHeaderStatus::updateFailed) << created->statusMessage.value_or(QString()).toStdString();
    ASSERT_EQ(value::toQString(serverRecord(id)["status"]), QStringLiteral("NEW"));

    // Opened, then saved, then saved again from the same open document.
    auto service = serviceFor(recordPath(id));
    std::shared_ptr<FormHeader> document =
        awaitTask(service->getFormHeaderData(service->newDocument(), FetchFormHeaderEvent{}), kCallTimeout);
    ASSERT_EQ(document->status, FormHeaderStatus::loaded) << document->statusMessage.value_or(QString()).toStdString();
    for (const char *status : {"FIRST", "SECOND"}) {
        SCOPED_TRACE(status);
        cloudEdit(*document, QStringLiteral("status"), QString::fromLatin1(status));
        document = save(document, service);
        EXPECT_EQ(document->status, FormHeaderStatus::updated) << document->statusMessage.value_or(QString()).toStdString();
        EXPECT_EQ(value::toQString(serverRecord(id)["status"]), QString::fromLatin1(status));
        // The document holds the version now on the server, so its next save is not refused.
        EXPECT_EQ(service->repository().loadedEntityTag(*document), serverTag(id));
    }
    EXPECT_EQ(value::toQString(serverRecord(id)["customer"]), QStringLiteral("Road %1").arg(QString::fromLatin1(road().name)))
        << "a save keeps the values it did not change";

    // Someone else saves meanwhile: this document's save is refused and says why.
    const RestResponse other =
        *awaitTask(connector()->patch(sentTo(address(QStringLiteral("Orders(%1)").arg(id))), Value{{"status", "OTHER"}}, serverTag(id)),
                   kCallTimeout);
    ASSERT_TRUE(other.isSuccess()) << other.body.toStdString();
    cloudEdit(*document, QStringLiteral("status"), QStringLiteral("STALE"));
    document = save(document, service);
    EXPECT_EQ(document->status, FormHeaderStatus::updateFailed);
    EXPECT_TRUE(document->statusMessage.value_or(QString()).contains(StaleRecordError::message))
        << document->statusMessage.value_or(QString()).toStdString();
    EXPECT_EQ(value::toQString(serverRecord(id)["status"]), QStringLiteral("OTHER"));

    // Opened again and deleted through the form service, on the host and port the instance keeps
    // apart. An S/4HANA Cloud instance deletes nothing: the call fails before anything is sent.
    auto deleting = serviceFor(recordPath(id));
    const std::shared_ptr<FormHeader> opened =
        awaitTask(deleting->getFormHeaderData(deleting->newDocument(), FetchFormHeaderEvent{}), kCallTimeout);
    (void)wire();
    if (sap()) {
        EXPECT_THROW((void)awaitTask(deleting->deleteFormHeaderData(opened), kCallTimeout), NotImplementedError);
        EXPECT_TRUE(to(wire(), QStringLiteral("DELETE"), pathOf(QStringLiteral("Orders(%1)").arg(id))).isEmpty());
        EXPECT_EQ(value::toQString(serverRecord(id)["status"]), QStringLiteral("OTHER")) << "the record is still there";
        deleteDirectly(id);
        return;
    }
    EXPECT_NO_THROW((void)awaitTask(deleting->deleteFormHeaderData(opened), kCallTimeout));
    EXPECT_TRUE(serverRecord(id).is_null()) << "the record is gone";
}

TEST_P(ODataRoads, EverySaveOfAnOpenRecordSendsItsNumbersAsNumbers)
{
    // A V4 service refuses a number sent as text; V2 writes a decimal as text by its own rule.
    const int id = road().firstOrderId + 1;
    deleteDirectly(id);
    createDirectly(id, QStringLiteral("Numbers %1").arg(QString::fromLatin1(road().name)));

    auto service = serviceFor(recordPath(id));
    std::shared_ptr<FormHeader> document =
        awaitTask(service->getFormHeaderData(service->newDocument(), FetchFormHeaderEvent{}), kCallTimeout);
    ASSERT_EQ(document->status, FormHeaderStatus::loaded) << document->statusMessage.value_or(QString()).toStdString();
    const bool v4 = !QString::fromLatin1(road().service).contains(QLatin1String("v2"));
    for (const auto &[total, status] : {std::pair{"11.5", "FIRST"}, std::pair{"12.75", "SECOND"}, std::pair{"13", "THIRD"}}) {
        SCOPED_TRACE(total);
        cloudEdit(*document, QStringLiteral("total"), QString::fromLatin1(total));
        cloudEdit(*document, QStringLiteral("status"), QString::fromLatin1(status));
        document = save(document, service);
        EXPECT_EQ(document->status, FormHeaderStatus::updated) << document->statusMessage.value_or(QString()).toStdString();
        const Value saved = serverRecord(id);
        EXPECT_EQ(value::toQString(saved["status"]), QString::fromLatin1(status));
        EXPECT_DOUBLE_EQ(value::toQString(saved["total"]).toDouble(), QString::fromLatin1(total).toDouble());
        if (v4)
            EXPECT_TRUE(saved["ID"].is_number() && saved["total"].is_number()) << value::dump(saved).toStdString();
    }
    deleteDirectly(id);
}

TEST_P(ODataRoads, ASearchPagesThroughEveryRowOnceInTheChosenOrder)
{
    // Twelve orders of one customer; a page of 7 is more than the server's cap of 5 rows a reply.
    const int first = road().firstOrderId + 10;
    const QString customer = QStringLiteral("Paged %1").arg(QString::fromLatin1(road().name));
    for (int id = first; id < first + 12; ++id) {
        deleteDirectly(id);
        createDirectly(id, customer);
    }
    InstalledSearchFakes fakes;
    QObject context;
    auto form = FormHeader::noParams();
    for (const auto &[name, text] : {std::pair{"customer", customer.mid(1)}, std::pair{"descOrderBy", QStringLiteral("ID")}}) {
        auto field = std::make_shared<MenuFormField>(QString::fromLatin1(name));
        form->formFields->push_back(field);
        form->fieldTexts->setText(*field, text);
        form->fieldTexts->setChanged(*field);
    }
    // "Contains": a V2 service knows it as substringof, a V4 service as contains.
    auto words = FormHeader::noParams();
    (*words->changedData)["search_criteria"] = Value{{"form", Value{{"customer", "CONTAINS"}}}};
    auto menu = std::make_shared<MenuPath>();
    SearchScreenActions actions(true, definition(), form, words, &context, [] { return true; }, menu, m_instance);
    actions.pageSize = 7;

    const std::optional<QString> told = awaitTask(actions.completeSearchButtonAction(&context), kCallTimeout);
    ASSERT_FALSE(told.has_value()) << told->toStdString();
    QList<qint64> seen;
    std::shared_ptr<SearchResultService> page = actions.searchResultService;
    for (int turns = 0; page && page->searchResult->hasRows() && turns < 5; ++turns) {
        for (const Value &row : *page->searchResult->items)
            seen.append(value::toQString(row["ID"]).toLongLong());
        page = awaitTask(page->turnPage(false), kCallTimeout);
    }
    QList<qint64> expected;
    for (int id = first + 11; id >= first; --id)
        expected.append(id);
    EXPECT_EQ(seen, expected) << "every row once, in descending order";

    for (int id = first; id < first + 12; ++id)
        deleteDirectly(id);
}

TEST_P(ODataRoads, ASearchComparesANumberFieldWithANumber)
{
    // A V4 service refuses "total gt '100'"; the search form's number field writes the number bare.
    InstalledSearchFakes fakes;
    QObject context;
    auto form = numberTypedIn(QStringLiteral("total"), QStringLiteral("100"));
    auto words = FormHeader::noParams();
    (*words->changedData)["search_criteria"] = Value{{"form", Value{{"total", ">"}}}};
    auto menu = std::make_shared<MenuPath>();
    SearchScreenActions actions(true, definition(), form, words, &context, [] { return true; }, menu, m_instance);

    const std::optional<QString> told = awaitTask(actions.completeSearchButtonAction(&context), kCallTimeout);
    ASSERT_FALSE(told.has_value()) << told->toStdString();
    ASSERT_TRUE(actions.searchResultService && actions.searchResultService->searchResult->hasRows());
    QList<qint64> seen;
    for (const Value &row : *actions.searchResultService->searchResult->items) {
        seen.append(value::toQString(row["ID"]).toLongLong());
        EXPECT_GT(value::toQString(row["total"]).toDouble(), 100.0) << value::dump(row).toStdString();
    }
    for (const qint64 id : {10, 11, 12})
        EXPECT_TRUE(seen.contains(id)) << id;
}

TEST_P(ODataRoads, AListOfValuesRefusedBeforeTheSignInIsReadAfterIt)
{
    auto list = std::make_shared<ListOfValue>();
    list->formFieldName = QStringLiteral("customer");
    list->entityPath = QStringLiteral("Orders");
    list->dbFieldName = QStringLiteral("customer");
    list->formFieldLabel = QStringLiteral("customer");
    CacheState::instance().lovList = {list};
    CacheState::instance().lovFieldNames = {QStringLiteral("customer")};
    const auto lookUp = [this] {
        return awaitTask(LovCloud(m_instance, definition())
                             .findLOVValue(QStringLiteral("customer"), QStringLiteral("Orders"), std::nullopt, road().kind),
                         kCallTimeout);
    };

    signIn(QStringLiteral("not-the-password"));
    EXPECT_THROW((void)lookUp(), HttpError) << "a refused list is no answer";

    signIn(QStringLiteral("clerk-secret"));
    const std::optional<Value> customers = lookUp();
    ASSERT_TRUE(customers.has_value()) << "the list is asked for again after the sign-in";
    QStringList names;
    for (const auto &[value, label] : customers->items())
        names.append(QString::fromStdString(value));
    EXPECT_TRUE(names.contains(QStringLiteral("Globex"))) << names.join(QLatin1Char('|')).toStdString();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted) << "in the order of the list's field";
}

// A chart reads every page the server links (a reply holds at most 5 rows), as the lists do; a
// chart the server refuses fails with the refusal and caches nothing.
TEST_P(ODataRoads, AChartReadsEveryPageAndARefusedReadFails)
{
    const int first = road().firstOrderId + 40;
    const QString customer = QStringLiteral("Charted %1").arg(QString::fromLatin1(road().name));
    for (int id = first; id < first + 8; ++id) {
        deleteDirectly(id);
        createDirectly(id, customer);
    }
    const QString orders = address(QStringLiteral("Orders"));
    const std::optional<RestResponse> counted =
        awaitTask(connector()->get(sentTo(address(QStringLiteral("Orders/$count"))), ReadBudget::page()), kCallTimeout);
    ASSERT_TRUE(counted && counted->statusCode == 200) << (counted ? counted->body.toStdString() : "no answer");
    const int total = counted->body.trimmed().toInt();
    ASSERT_GT(total, 5) << "more orders than one reply holds";

    const ChartRecords read = awaitTask(ChartHeaderIntegrator::dataForAddress(orders, m_instance), kCallTimeout);
    ASSERT_TRUE(read.rows);
    EXPECT_EQ(int(read.rows->size()), total) << "every page, not the first 5 rows";
    EXPECT_FALSE(read.capped);
    int charted = 0;
    for (const Value &row : *read.rows)
        charted += value::toQString(row.value("customer", Value(""))) == customer ? 1 : 0;
    EXPECT_EQ(charted, 8);

    CacheState::instance().genericDataCacheWithUrl.clear();
    signIn(QStringLiteral("not-the-password"));
    try {
        (void)awaitTask(ChartHeaderIntegrator::dataForAddress(orders, m_instance), kCallTimeout);
        ADD_FAILURE() << "a refused read drew a chart";
    } catch (const HttpError &e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("refused"))) << e.what();
    }
    EXPECT_FALSE(CacheState::instance().genericDataCacheWithUrl.contains(orders)) << "nothing is cached";

    signIn(QStringLiteral("clerk-secret"));
    for (int id = first; id < first + 8; ++id)
        deleteDirectly(id);
}

TEST_P(ODataRoads, AnSapRecordOpensWithARefusedListShowsItsValuesAndLoadsItsLinesTab)
{
    if (!sap())
        GTEST_SKIP() << "SAP records only";
    // The clerk may not read the list of the status field: the record opens all the same.
    auto list = std::make_shared<ListOfValue>();
    list->formFieldName = QStringLiteral("status");
    list->entityPath = QStringLiteral("Restricted");
    list->dbFieldName = QStringLiteral("customer");
    CacheState::instance().lovList = {list};
    CacheState::instance().lovFieldNames = {QStringLiteral("status")};

    const std::shared_ptr<FormHeader> document = open(2);
    ASSERT_EQ(document->status, FormHeaderStatus::loaded) << document->statusMessage.value_or(QString()).toStdString();
    EXPECT_TRUE(document->statusMessage.value_or(QString()).contains(QStringLiteral("status")))
        << "the user is told which list is missing: " << document->statusMessage.value_or(QString()).toStdString();
    const Value *choices = value::find(CacheState::instance().lovMapValues.value(QStringLiteral("status")), "OPEN");
    EXPECT_EQ(choices, nullptr);

    // A V2 date shows as a date, not as "/Date(...)/".
    QString placedOn;
    for (const auto &field : *document->formFields)
        if (field->name == QLatin1String("placedOn"))
            placedOn = document->fieldTexts->text(*field);
    EXPECT_EQ(placedOn, QStringLiteral("2026-03-12T08:30:00Z"));

    // The lines: V2 links them from the record (naming the server "localhost"), V4 addresses them.
    std::shared_ptr<FormHeader> lines;
    if (document->childForms && document->childForms->contains(QStringLiteral("Lines"))) {
        lines = document->childForms->value(QStringLiteral("Lines"));
    } else {
        ASSERT_TRUE(QString::fromLatin1(road().service).contains(QLatin1String("v4"))) << "a V2 record links its lines";
        auto lineDefinition = std::make_shared<EntityDefinition>(address(QStringLiteral("Orders(2)/to_Lines")),
                                                                 QStringLiteral("orders"), road().kind);
        lines = FormHeader::withEntity(lineDefinition->entityPath, lineDefinition);
        childFormsOfTest(*document).insert(QStringLiteral("Lines"), lines);
    }
    const Value rows = awaitTask(RestCloud(document, lines, QStringLiteral("Lines"), m_instance).getAndSetCloudEntityDataAsMap(),
                                 kCallTimeout);
    const Value *items = value::find(rows, "items");
    ASSERT_NE(items, nullptr) << value::dump(rows).toStdString();
    EXPECT_EQ(items->size(), 7u) << "every line, past the page cap";

    // A tab the server refuses is a failure the tab shows, not an empty tab.
    signIn(QStringLiteral("not-the-password"));
    auto refused = FormHeader::withEntity(lines->entityPath, lines->entityDefinition);
    EXPECT_ANY_THROW((void)awaitTask(RestCloud(document, refused, QStringLiteral("Lines"), m_instance).getAndSetCloudEntityDataAsMap(),
                                     kCallTimeout));
    EXPECT_EQ(refused->status, FormHeaderStatus::loadingFailed);
}

// Every road that acts on one row of a result, a lines tab or a child form: the server sees one
// request, on the instance's own host (a V2 service names itself "localhost" in its links), at the
// row's own address (a V4 row in minimal metadata carries none: its keys make it), carrying the
// tag the row was read with. A delete sent to a collection is refused before anything is sent.
TEST_P(ODataRoads, EveryRowRoadSendsOneRequestToTheInstanceAtTheRowsOwnAddress)
{
    const bool dynamics = road().kind == EntityType::msDynamics;
    const int id = road().firstOrderId + 60;
    deleteDirectly(id);
    createDirectly(id, QStringLiteral("Rows %1").arg(QString::fromLatin1(road().name)));
    for (int lineNo = 1; lineNo <= 3; ++lineNo)
        createLine(id, lineNo);
    const QString orderPath = pathOf(dynamics ? QStringLiteral("Orders(ID=%1)").arg(id) : QStringLiteral("Orders(%1)").arg(id));
    const auto linePath = [&](int lineNo) { return pathOf(QStringLiteral("OrderLines(order_ID=%1,lineNo=%2)").arg(id).arg(lineNo)); };

    // The order as a search finds it.
    const std::shared_ptr<EntityDefinition> orders = definition();
    const Value row = searchedRow(id);
    ASSERT_TRUE(row.is_object());
    const QString link = RowAddress::recordLink(orders.get(), row, m_instance.get());
    ASSERT_FALSE(link.isEmpty()) << "the row names its record: " << value::dump(row).toStdString();

    // View and Fetch & View read the record at the row's address.
    (void)wire();
    for (const bool fetch : {false, true}) {
        SCOPED_TRACE(fetch ? "Fetch & View" : "View");
        CacheState::instance().formHeaderMap.clear();
        auto service = serviceFor(link);
        const FormHeaderEvent event = fetch ? FormHeaderEvent(FetchFormHeaderEvent{}) : FormHeaderEvent(GetFormHeaderEvent{});
        const std::shared_ptr<FormHeader> viewed = awaitTask(service->getFormHeaderData(service->newDocument(), event), kCallTimeout);
        EXPECT_EQ(viewed->status, FormHeaderStatus::loaded) << viewed->statusMessage.value_or(QString()).toStdString();
        const QList<Sent> reads = to(wire(), QStringLiteral("GET"), orderPath);
        ASSERT_EQ(reads.size(), 1);
        EXPECT_EQ(reads.front().host, instanceHost());
    }

    // The lines as the record's lines tab reads them, each line a document of its own.
    const auto [tab, items] = linesTab(id, lineDefinition());
    ASSERT_EQ(items.size(), 3u) << value::dump(items).toStdString();
    ASSERT_EQ(tab->formLines->size(), 3u);
    const auto lineOf = [&](int lineNo) -> std::pair<Value, std::shared_ptr<FormHeader>> {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (value::toQString(items[i]["lineNo"]).toInt() == lineNo)
                return {items[i], (*tab->formLines)[i]};
        return {Value(), nullptr};
    };

    // A delete naming the lines' collection is refused, and nothing is sent.
    (void)wire();
    auto collection = FormHeader::withData(std::make_shared<Value>(items[0]), lineDefinition());
    const std::optional<net::RequestAddress> collectionAddress = RowAddress::recordAddress(
        *tab->entityPath, *lineDefinition(), m_instance.get(), net::RequestAddress::Use::write);
    ASSERT_TRUE(collectionAddress.has_value()) << "the lines' collection lies inside the service";
    EXPECT_ANY_THROW((void)awaitTask(serviceFor(tab->entityPath)->deleteForExternalEntities(collection, *collectionAddress), kCallTimeout));
    EXPECT_EQ(to(wire(), QStringLiteral("DELETE"), QUrl(*tab->entityPath).path()).size(), 0);

    struct Delete {
        const char *road;
        int lineNo;  // 0: the searched order itself
        std::function<void()> send;
    };
    const std::vector<Delete> deletes{
        {"lines-tab delete", 1,
         [&] {
             const auto [item, line] = lineOf(1);
             const std::optional<net::RequestAddress> at = LineActions::deleteAddressOf(item, *line, m_instance.get());
             ASSERT_TRUE(at.has_value());
             (void)awaitTask(LineActions::deleteAtOwnAddress(m_instance, line->entityDefinition, item, *at), kCallTimeout);
         }},
        {"line form delete", 2,
         [&] {
             const auto [item, line] = lineOf(2);
             line->formData = std::make_shared<Value>(item);
             auto service = std::make_shared<FormHeaderService>(FormHeaderService::Params{m_instance, line->entityDefinition, line->entityPath, true});
             (void)awaitTask(service->deleteFormHeaderData(line), kCallTimeout);
         }},
        {"child-row delete", 3,
         [&] {
             // A child form's own path is the navigation collection of the record.
             const auto [item, line] = lineOf(3);
             const std::optional<net::RequestAddress> at = LineActions::deleteAddressOf(item, *tab, m_instance.get());
             ASSERT_TRUE(at.has_value());
             (void)awaitTask(LineActions::deleteAtOwnAddress(m_instance, tab->entityDefinition, item, *at), kCallTimeout);
         }},
        {"search-row delete", 0,
         [&] {
             auto service = serviceFor(link);
             auto document = service->newDocument();
             document->formData = std::make_shared<Value>(row);
             document->entityDefinition = orders;
             (void)awaitTask(service->deleteFromSearchResultScreen(document), kCallTimeout);
         }},
    };
    for (const Delete &d : deletes) {
        SCOPED_TRACE(d.road);
        // Only a Dynamics line's document holds its own address (an SAP line's is its link).
        if (d.lineNo == 2 && !dynamics)
            continue;
        const Value deleted = d.lineNo ? lineOf(d.lineNo).first : row;
        const std::optional<QString> tag = ODataReply::entityTagOfRecord(deleted);
        ASSERT_TRUE(tag.has_value()) << value::dump(deleted).toStdString();
        (void)wire();
        if (sap()) {
            // An S/4HANA Cloud instance deletes nothing, whichever road asks: refused at the call.
            try {
                d.send();
            } catch (const NotImplementedError &) {
            }
            EXPECT_TRUE(to(wire(), QStringLiteral("DELETE"), d.lineNo ? linePath(d.lineNo) : orderPath).isEmpty());
            continue;
        }
        d.send();
        // A CSRF session whose token expired refuses the first change (403) and takes it again.
        QList<Sent> deletesSent;
        for (const Sent &one : wire()) {
            if (one.method != QLatin1String("DELETE"))
                continue;
            EXPECT_EQ(one.host, instanceHost());
            if (one.status != 403 || road().port != ODataServer::expiringCsrf)
                deletesSent.append(one);
        }
        ASSERT_EQ(deletesSent.size(), 1);
        EXPECT_EQ(deletesSent.front().status, 204);
        EXPECT_EQ(deletesSent.front().host, instanceHost());
        EXPECT_EQ(deletesSent.front().path, d.lineNo ? linePath(d.lineNo) : orderPath);
        EXPECT_EQ(deletesSent.front().ifMatch, *tag) << "the tag the row was read with, never *";
    }
    if (sap()) {
        EXPECT_FALSE(serverRecord(id).is_null()) << "the order is still there";
        deleteDirectly(id);
    }
    EXPECT_TRUE(serverRecord(id).is_null()) << "the order is gone";
}

// A server's link that leaves the instance's service ("..", "%2E%2E", what lenient servers read
// as a climb: "..;", "..%3B", "..%2F", "%252E%252E"; another service on the same host; the service
// root itself) is never followed: the row is deleted at its own key address inside its service, one
// DELETE, and the other service's record of the same key is still there. A link inside the service
// that carries a query of its own is deleted at its path without that query. A next link out of
// the service ends the read before anything is asked there.
TEST_P(ODataRoads, ALinkOutOfTheServiceIsNeverFollowed)
{
    const bool dynamics = road().kind == EntityType::msDynamics;
    const QString root = ODataReply::serviceRoot(QUrl(address(QStringLiteral("Orders")))).toString();
    const QString climb = dynamics ? QStringLiteral("../odata/v4/archive/") : QStringLiteral("../archive/");
    const auto climbWritten = [&](const QString &dots, const QString &slash) {
        QString written = climb;
        written.replace(QStringLiteral("/"), slash).replace(QStringLiteral(".."), dots);
        return root + written;
    };
    struct Case {
        const char *name;
        // The link a record is written with, by its own path in the service ("Orders(5)").
        std::function<QString(const QString &recordPath)> link;
        bool outside = true;  // the link leads out of the service (else it only carries a query)
    };
    const std::vector<Case> cases{
        {"dot segments", [&](const QString &path) { return root + climb + path; }},
        {"encoded dots", [&](const QString &path) { return climbWritten(QStringLiteral("%2E%2E"), QStringLiteral("/")) + path; }},
        {"dots with parameters", [&](const QString &path) { return climbWritten(QStringLiteral("..;"), QStringLiteral("/")) + path; }},
        {"dots with an encoded semicolon",
         [&](const QString &path) { return climbWritten(QStringLiteral("..%3B"), QStringLiteral("/")) + path; }},
        {"encoded slashes", [&](const QString &path) { return climbWritten(QStringLiteral(".."), QStringLiteral("%2F")) + path; }},
        {"double-encoded dots",
         [&](const QString &path) { return climbWritten(QStringLiteral("%252E%252E"), QStringLiteral("/")) + path; }},
        {"another service on the same host", [&](const QString &path) { return archiveAddress(path); }},
        {"the service root", [&](const QString &) { return root; }},
        {"a query of its own", [&](const QString &path) { return root + path + QStringLiteral("?sap-client=999"); }, false},
    };
    // The link as the server writes it into a row: V2's metadata, else V4's edit link.
    const auto withLink = [this](Value row, const QString &link) {
        if (row.contains("__metadata"))
            row["__metadata"]["uri"] = toStd(link);
        else
            row["@odata.editLink"] = toStd(link);
        return row;
    };
    const auto changesSent = [this](const QStringList &methods) {
        QList<Sent> deletes;
        for (const Sent &one : wire()) {
            EXPECT_FALSE(one.path.contains(QLatin1String("archive"))) << one.method.toStdString() << " " << one.path.toStdString();
            EXPECT_EQ(one.host, instanceHost());
            EXPECT_TRUE(one.query.isEmpty() || one.method == QLatin1String("GET"))
                << "a change carries no query of the link: " << one.method.toStdString() << " " << one.query.toStdString();
            if (methods.contains(one.method) && (one.status != 403 || road().port != ODataServer::expiringCsrf))
                deletes.append(one);
        }
        return deletes;
    };
    const auto deletesSent = [&] { return changesSent({QStringLiteral("DELETE")}); };
    int id = road().firstOrderId + 70;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        deleteDirectly(id);
        createDirectly(id, QStringLiteral("Links %1").arg(QString::fromLatin1(road().name)));
        createLine(id, 1);
        createArchived(id);

        // The lines tab: the line's link leads out of the service, its keys stay inside.
        const auto [tab, items] = linesTab(id, lineDefinition());
        ASSERT_EQ(items.size(), 1u);
        const Value item = withLink(items[0], c.link(QStringLiteral("OrderLines(order_ID=%1,lineNo=1)").arg(id)));
        (void)wire();
        const std::optional<net::RequestAddress> at = LineActions::deleteAddressOf(item, *(*tab->formLines)[0], m_instance.get());
        ASSERT_TRUE(at.has_value());
        if (dynamics) {
            (void)awaitTask(LineActions::deleteAtOwnAddress(m_instance, (*tab->formLines)[0]->entityDefinition, item, *at), kCallTimeout);
            QList<Sent> sent = deletesSent();
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.front().path, pathOf(QStringLiteral("OrderLines(order_ID=%1,lineNo=1)").arg(id)));
            EXPECT_EQ(sent.front().status, 204);
        } else {
            // An S/4HANA Cloud instance deletes nothing: refused at the call, wherever the link leads.
            EXPECT_THROW((void)awaitTask(LineActions::deleteAtOwnAddress(m_instance, (*tab->formLines)[0]->entityDefinition, item, *at),
                                         kCallTimeout),
                         NotImplementedError);
            EXPECT_TRUE(deletesSent().isEmpty());
        }

        // The order opened, then saved while it holds the link as its own address: the change
        // goes to its own address inside its service, at its path.
        if (!dynamics) {
            auto service = serviceFor(recordPath(id));
            std::shared_ptr<FormHeader> document =
                awaitTask(service->getFormHeaderData(service->newDocument(), FetchFormHeaderEvent{}), kCallTimeout);
            ASSERT_EQ(document->status, FormHeaderStatus::loaded) << document->statusMessage.value_or(QString()).toStdString();
            document->entityPath = c.link(QStringLiteral("Orders(%1)").arg(id));
            // The document holds the link as its own address only as the rule makes it; a link out
            // of the service is held by none, and the save has the link's text alone.
            const std::optional<net::RequestAddress> held = RowAddress::recordAddress(
                *document->entityPath, *definition(), m_instance.get(), net::RequestAddress::Use::read);
            document->fullEntityPath = held ? std::optional(held->held()) : std::nullopt;
            cloudEdit(*document, QStringLiteral("status"), QStringLiteral("LINKED"));
            (void)wire();
            document = save(document, service);
            EXPECT_EQ(document->status, FormHeaderStatus::updated) << document->statusMessage.value_or(QString()).toStdString();
            const QList<Sent> sent = changesSent({QStringLiteral("PATCH"), QStringLiteral("PUT")});
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.front().path, pathOf(QStringLiteral("Orders(%1)").arg(id)));
            EXPECT_EQ(value::toQString(serverRecord(id)["status"]), QStringLiteral("LINKED"));
        }

        // The search row of the order (the SAP kinds open a row at its link, and delete nothing).
        if (!dynamics) {
            const Value row = withLink(searchedRow(id), c.link(QStringLiteral("Orders(%1)").arg(id)));
            ASSERT_TRUE(row.is_object());
            const QString link = RowAddress::recordLink(definition().get(), row, m_instance.get());
            EXPECT_EQ(QUrl(link).path(), pathOf(QStringLiteral("Orders(%1)").arg(id)));
            (void)wire();
            auto service = serviceFor(link);
            auto document = service->newDocument();
            document->formData = std::make_shared<Value>(row);
            document->entityDefinition = definition();
            EXPECT_THROW((void)awaitTask(service->deleteFromSearchResultScreen(document), kCallTimeout), NotImplementedError);
            EXPECT_TRUE(deletesSent().isEmpty());
            EXPECT_FALSE(serverRecord(id).is_null()) << "the order is still there";
            deleteDirectly(id);
        }
        EXPECT_TRUE(archivedIsThere(id)) << "the other service's record is untouched";

        // A page whose next link leads there is not followed.
        if (!c.outside)
            continue;
        (void)wire();
        const QString pages = address(QStringLiteral("LinkedPages")) + QStringLiteral("?next=")
                              + QString::fromLatin1(QUrl::toPercentEncoding(c.link(QStringLiteral("Orders(%1)").arg(id))));
        EXPECT_THROW((void)awaitTask(ServerPaging::getAllPages(connector(), sentTo(pages)), kCallTimeout), ConnectorError);
        const QList<Sent> read = wire();
        ASSERT_EQ(read.size(), 1) << "only the first page was asked for";
        EXPECT_EQ(read.front().path, QUrl(pages).path());
    }
}

// A Dynamics lines tab read at a whole address the server named keys each line on that address:
// the line is deleted once, at its own address, never at the host put before it a second time.
// A record's navigation link pressed as its button (an SAP deferred reference, a link a record
// names) is followed only inside the record's service: its lines are read there. A link into the
// archive service on the same host, one climbing out of the service, or the service root is
// refused, the answer says nothing was sent, and the server sees nothing outside the service.
TEST_P(ODataRoads, ARecordsNavigationButtonActsOnlyInsideItsService)
{
    const bool dynamics = road().kind == EntityType::msDynamics;
    const int id = road().firstOrderId + 80;
    deleteDirectly(id);
    createDirectly(id, QStringLiteral("Buttons %1").arg(QString::fromLatin1(road().name)));
    createLine(id, 1);
    createArchived(id);
    const std::shared_ptr<FormHeader> document = open(id);
    ASSERT_TRUE(document && document->entityDefinition);
    const QString root = ODataReply::serviceRoot(QUrl(address(QStringLiteral("Orders")))).toString();
    const QString climb = dynamics ? QStringLiteral("../odata/v4/archive/") : QStringLiteral("../archive/");
    const QString record = QStringLiteral("Orders(%1)").arg(id);
    struct Case {
        const char *name;
        QString link;
        bool followed;
    };
    const std::vector<Case> cases{
        {"its lines", address(record + QStringLiteral("/Lines")), true},
        {"another service on the same host", archiveAddress(record), false},
        {"climbing out of the service", root + climb + record, false},
        {"the service root", root, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (void)wire();
        std::optional<Value> answer;
        try {
            HrefLinkActions actions;
            auto pressing = actions.completeHrefLinkAction(nullptr, c.link, m_instance, document, std::nullopt, HrefLinkType::self);
            answer = awaitTask(std::move(pressing), kCallTimeout);
        } catch (const std::exception &) {
            // A V4 reply read by the SAP road holds no "d": what reached the server is the point here.
        }
        const QList<Sent> sent = wire();
        for (const Sent &one : sent) {
            EXPECT_FALSE(one.path.contains(QLatin1String("archive"))) << one.method.toStdString() << " " << one.path.toStdString();
            EXPECT_EQ(one.host, instanceHost());
        }
        if (c.followed) {
            EXPECT_EQ(to(sent, QStringLiteral("GET"), QUrl(c.link).path()).size(), 1);
            continue;
        }
        EXPECT_TRUE(sent.isEmpty());
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(value::dump(*answer).contains(QStringLiteral("nothing was sent"))) << value::dump(*answer).toStdString();
    }
    EXPECT_TRUE(archivedIsThere(id));
    deleteDirectly(id);
}

TEST_P(ODataRoads, ADynamicsLinesTabDeleteReachesItsLine)
{
    if (road().kind != EntityType::msDynamics)
        GTEST_SKIP() << "the key address is the Dynamics kinds' own";
    const int id = road().firstOrderId + 80;
    deleteDirectly(id);
    createDirectly(id, QStringLiteral("Lines tab"));
    createLine(id, 1);
    createLine(id, 2);
    auto lines = lineDefinition();
    lines->entityPath = address(QStringLiteral("OrderLines"));
    const auto [tab, items] = linesTab(id, lines);
    ASSERT_EQ(items.size(), 2u);
    std::size_t second = value::toQString(items[0]["lineNo"]).toInt() == 2 ? 0 : 1;
    const std::shared_ptr<FormHeader> line = (*tab->formLines)[second];
    EXPECT_EQ(line->entityPath, address(QStringLiteral("OrderLines(order_ID=%1,lineNo=2)").arg(id)));
    (void)wire();
    const std::optional<net::RequestAddress> at = LineActions::deleteAddressOf(items[second], *line, m_instance.get());
    ASSERT_TRUE(at.has_value());
    (void)awaitTask(LineActions::deleteAtOwnAddress(m_instance, line->entityDefinition, items[second], *at), kCallTimeout);
    const QList<Sent> sent = wire();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().method, QStringLiteral("DELETE"));
    EXPECT_EQ(sent.front().path, pathOf(QStringLiteral("OrderLines(order_ID=%1,lineNo=2)").arg(id)));
    EXPECT_EQ(sent.front().status, 204);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ODataRoads,
    testing::Values(DocumentRoad{"SapV2", EntityType::sapHanaCloud, ODataServer::plain, "odata/v2/orders", false, 200},
                    DocumentRoad{"SapV2PutWithCsrfSession", EntityType::sapHanaCloud, ODataServer::csrf, "odata/v2/orders",
                                 true, 300},
                    DocumentRoad{"SapV2WithExpiringCsrfToken", EntityType::sapHanaCloud, ODataServer::expiringCsrf,
                                 "odata/v2/orders", false, 400},
                    DocumentRoad{"SapV4PutWithCsrfSession", EntityType::sapHanaCloud, ODataServer::csrf, "odata/v4/orders",
                                 true, 500},
                    DocumentRoad{"DynamicsV4", EntityType::msDynamics, ODataServer::plain, "", false, 600},
                    DocumentRoad{"DynamicsV4Put", EntityType::msDynamics, ODataServer::plain, "", true, 700}),
    [](const testing::TestParamInfo<DocumentRoad> &info) { return std::string(info.param.name); });

