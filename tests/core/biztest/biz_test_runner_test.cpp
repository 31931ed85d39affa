/*
 * Checks how an answer becomes a tree of elements, a plain text and rows of check results, and how
 * a cubit takes a case from request to loaded or error state. The answer helpers run on parsed
 * literals alone. For a run, a BizTestCaseData carries the typed method, address and body into the
 * cubit and the response text and element lists back out, while a fake server records what was
 * sent. awaitTask has to finish the coroutine before a test reads the state, the controllers or
 * the requests.
 */
#include "core/biztest/biz_test_answer.h"
#include "core/biztest/biz_test_cubit.h"
#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/control_field.h"
#include "core/metadata/menu_form_field.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Kind = BizTestState::Kind;

// Writes one level of elements as name:type:level, joined by commas, so that a whole level
// compares with a single literal. Children are left out and have to be passed in on their own; no
// elements give an empty text.
QString names(const std::vector<ListDataElement> &elements)
{
    QStringList out;
    for (const ListDataElement &e : elements)
        out << QStringLiteral("%1:%2:%3").arg(e.name, toFullText(e.valueType)).arg(e.level);
    return out.join(QLatin1Char(','));
}

// ---- the answer's shapes ----

TEST(BizTestAnswer, TheTreeExpandsMapsAndKeepsNestedListsWhole)
{
    // Null and scalar answers have no tree. List items are named by their place from 1, so
    // [[1,2],3] gives 1 and 2: the inner list stays whole as a Phantom and 3 is a Leaf. A map
    // inside becomes a Parent, whose children names() does not show.
    struct Case {
        const char *value;
        const char *tree;
    } cases[] = {
        {"null", ""},
        {"5", ""},
        {R"("text")", ""},
        {"[[1,2],3]", "1:ListDataElementValueType.Phantom:0,2:ListDataElementValueType.Leaf:0"},
        {R"({"a":{"b":1},"c":[1]})", "a:ListDataElementValueType.Parent:0,c:ListDataElementValueType.Phantom:0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(BizTestAnswer::getDataElementList(Value::parse(c.value))), QString::fromLatin1(c.tree)) << c.value;

    const auto tree = BizTestAnswer::getDataElementList(Value::parse(R"([{"id":7,"tags":["a","b"]}])"));
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].valueType, ListDataElementValueType::Parent);
    EXPECT_EQ(tree[0].name, QStringLiteral("1"));
    EXPECT_EQ(names(tree[0].children), QStringLiteral("id:ListDataElementValueType.Leaf:1,tags:ListDataElementValueType.Phantom:1"));
    EXPECT_EQ(tree[0].children[0].value, 7);
    // Numbered in the order made: the parent before its children.
    EXPECT_LT(tree[0].sequence, tree[0].children[0].sequence);
    EXPECT_LT(tree[0].children[0].sequence, tree[0].children[1].sequence);
}

// Keys and texts lose their quotes, and a number parsed as floating point keeps a decimal part:
// 1e3 is written 1000.0, while the integer 7 stays 7.
TEST(BizTestAnswer, PlainTextWritesItemsAsTheTextViewShowsThem)
{
    struct Case {
        const char *value;
        const char *text;
    } cases[] = {
        {"null", "null"},
        {R"([{"id":7,"name":"Ann","ok":true}])", "[{id: 7, name: Ann, ok: true}]"},
        {"[1.0, 100.0, 2.5, 1e3]", "[1.0, 100.0, 2.5, 1000.0]"},
        {"[[1,2],{}]", "[[1, 2], {}]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BizTestAnswer::plainText(Value::parse(c.value)), QString::fromLatin1(c.text)) << c.value;
}

// A check that was held against the answer passes or fails; one that could not be is neutral.
TEST(BizTestAnswer, ValidationRowsShowTheirRealStatus)
{
    const std::optional<Value> items = Value::parse(R"([{"id":7,"status":"OPEN","total":"12.50","lines":{"count":3}}])");
    // Texts that read as numbers are compared as numbers: "12.50" > "9" passes, though as text
    // "12.50" sorts before "9". A dotted name walks into nested maps, so lines.count finds 3. A
    // missing element fails exists, since that question can be answered, but leaves = not
    // evaluated. The value found is shown even when the condition is unknown or has no expected
    // value.
    struct Case {
        const char *row;
        std::optional<Value> items;
        QString status;
        const char *value;
    } cases[] = {
        {R"({"element_name":"id","condition":"=","expected_value":"7"})", items, BizTestAnswer::kPassStatus, "7"},
        {R"({"element_name":"status","condition":"!=","expected_value":"OPEN"})", items, BizTestAnswer::kFailStatus, "OPEN"},
        {R"({"element_name":"total","condition":">","expected_value":"9"})", items, BizTestAnswer::kPassStatus, "12.50"},
        {R"({"element_name":"lines.count","condition":"<=","expected_value":"2"})", items, BizTestAnswer::kFailStatus, "3"},
        {R"({"element_name":"status","condition":"contains","expected_value":"PE"})", items, BizTestAnswer::kPassStatus, "OPEN"},
        {R"({"element_name":"missing","condition":"exists"})", items, BizTestAnswer::kFailStatus, ""},
        // Not evaluated: no answer yet, an unknown condition, an element the answer lacks.
        {R"({"element_name":"id","condition":"=","expected_value":"7"})", std::nullopt, BizTestAnswer::kNotEvaluatedStatus, ""},
        {R"({"element_name":"id","condition":"matches","expected_value":"7"})", items, BizTestAnswer::kNotEvaluatedStatus, "7"},
        {R"({"element_name":"missing","condition":"=","expected_value":"7"})", items, BizTestAnswer::kNotEvaluatedStatus, ""},
        {R"({"element_name":"id","condition":"="})", items, BizTestAnswer::kNotEvaluatedStatus, "7"},
    };
    for (const Case &c : cases) {
        const Value row = BizTestAnswer::evaluatedRow(Value::parse(c.row), c.items);
        EXPECT_EQ(QString::fromStdString(row.value("status", "")), c.status) << c.row;
        EXPECT_EQ(row.value("value", ""), c.value) << c.row;
    }
    // Only the shown columns are kept, in the stored order, then value and status.
    const Value row = BizTestAnswer::evaluatedRow(
        Value::parse(R"({"id":3,"condition":"=","biz_test_case_id":1,"element_name":"id","js_method":"f","expected_value":"7"})"),
        items);
    // Of the six stored columns id, biz_test_case_id and js_method fall away; the list comparison
    // also fixes the order of the rest.
    QStringList keys;
    for (const auto &[key, entry] : row.items())
        keys << QString::fromStdString(key);
    EXPECT_EQ(keys, QStringList({"condition", "element_name", "expected_value", "value", "status"}));
}

// ---- the runner against a fake back end ----

class BizTestRunnerTest : public ::testing::Test {
protected:
    // RestService keeps connectors between calls, so the cache is emptied to keep a test from
    // getting one made for an earlier test's instance.
    void SetUp() override { RestService::clearCache(); }

    // A cubit whose child rows and menu preload come from the test.
    std::unique_ptr<BizTestCubit> makeCubit(BizTestCubit::Services services = {})
    {
        // Just the services the test left empty are filled in, so a test overrides one and keeps
        // simple defaults for the others. connectorFor is passed on as it is.
        if (!services.preloadEntityPathMenu)
            services.preloadEntityPathMenu = []() -> QCoro::Task<void> { co_return; };
        if (!services.loadChildTab)
            services.loadChildTab = [](std::shared_ptr<AppInstance>, std::shared_ptr<FormHeader> form, FormViewMode,
                                       FormTabTitle) -> QCoro::Task<std::shared_ptr<FormHeader>> { co_return form; };
        auto cubit = std::make_unique<BizTestCubit>(std::move(services));
        // Connected before the cubit is handed out, so states of the run are caught from the first
        // one on. The lambda holds the fixture's this pointer, which outlives cubits local to a
        // test body. States of several cubits made in one test gather in the same list.
        QObject::connect(cubit.get(), &BizTestCubit::stateChanged, [this](const BizTestState &s) { m_states.push_back(s); });
        return cubit;
    }

    // A case with no instance: the typed endpoint is the whole address.
    std::shared_ptr<BizTestCaseData> externalCase(const QString &method, const QString &address, const QString &body = {})
    {
        auto data = std::make_shared<BizTestCaseData>(nullptr, nullptr, nullptr);
        data->requestTypeController->setText(method);
        data->endPointController->setText(address);
        data->bodyController->setText(body);
        return data;
    }

    QList<Kind> kinds() const
    {
        QList<Kind> out;
        for (const BizTestState &s : m_states)
            out << s.kind;
        return out;
    }

    FakeHttpServer m_server;
    std::vector<BizTestState> m_states;
};

// Each method goes out once to the typed address; a 200 answer fills the views, any other
// status only the Log view.
TEST_F(BizTestRunnerTest, EachMethodSendsOneRequestAndShowsItsAnswer)
{
    // typed is what the user enters and sent what the server must see: lower case is raised, and
    // HEAD and an empty method go out as GET. The single map {"id":7} is shown as a list of one,
    // hence "[{id: 7}]" and size 1. A 201 is a success but still leaves the text at "null" and the
    // list empty, because the views are filled for 200 alone.
    struct Case {
        const char *typed;
        QByteArray sent;
        int status;
        const char *text;
        std::size_t listSize;
    } cases[] = {
        {"get", "GET", 200, "[{id: 7}]", 1},
        {"HEAD", "GET", 200, "[{id: 7}]", 1},
        {"", "GET", 404, "null", 0},
        {"POST", "POST", 201, "null", 0},
        {"put", "PUT", 200, "[{id: 7}]", 1},
        {"PATCH", "PATCH", 200, "[{id: 7}]", 1},
        {"DELETE", "DELETE", 404, "null", 0},
    };
    for (const Case &c : cases) {
        // The rounds share one server, so routes and requests are cleared for the count of one
        // below to hold.
        m_server.clearRoutes();
        m_server.clearRequests();
        m_server.route(c.sent, "/orders", FakeResponse::json(R"({"id":7})", c.status));
        auto cubit = makeCubit();
        auto data = externalCase(QString::fromLatin1(c.typed), m_server.url(QStringLiteral("/orders")).toString(),
                                 QStringLiteral(R"({"name":"A"})"));
        awaitTask(cubit->completeRequest(data));
        ASSERT_EQ(m_server.requests().size(), 1u) << c.typed;
        EXPECT_EQ(m_server.requests()[0].method, c.sent) << c.typed;
        // The case carries a body in every round, but its content is compared just for POST, PUT
        // and PATCH.
        if (c.sent != "GET" && c.sent != "DELETE")
            EXPECT_EQ(Value::parse(m_server.requests()[0].body.toStdString()), Value::parse(R"({"name":"A"})")) << c.typed;
        EXPECT_EQ(cubit->state().kind, Kind::Loaded) << c.typed;
        EXPECT_EQ(data->responseTextController->text(), QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(data->dataElementList->size(), c.listSize) << c.typed;
        // The Log view lists the status information in its fixed order.
        EXPECT_EQ(names(*data->logElementList).section(QLatin1Char(','), 0, 0).section(QLatin1Char(':'), 0, 0),
                  QStringLiteral("status"));
        EXPECT_EQ((*data->logElementList)[0].value, QString::number(c.status).toStdString()) << c.typed;
    }
}

TEST_F(BizTestRunnerTest, TheLogListsStatusHeadersLengthReasonAndRequest)
{
    m_server.route("GET", "/orders", FakeResponse::json("[]"));
    auto cubit = makeCubit();
    const QString address = m_server.url(QStringLiteral("/orders")).toString();
    auto data = externalCase(QStringLiteral("GET"), address);
    awaitTask(cubit->completeRequest(data));
    QStringList keys;
    for (const ListDataElement &e : *data->logElementList)
        keys << e.name;
    EXPECT_EQ(keys, QStringList({"status", "headers", "contentLength", "reasonPhrase", "request"}));
    // Index 1 is headers and index 4 is request, as the key list above fixes. The request entry is
    // the method and the address joined by a blank.
    EXPECT_EQ((*data->logElementList)[1].valueType, ListDataElementValueType::Parent);
    EXPECT_EQ((*data->logElementList)[4].value, (QStringLiteral("GET ") + address).toStdString());
}

// A body that is not a non-empty JSON object stops the run before anything is sent.
TEST_F(BizTestRunnerTest, AnInvalidBodySendsNothing)
{
    // "[1,2]" and "5" are valid JSON but no maps, and "{}" is a map without entries; they are
    // refused just like an empty or broken text.
    for (const char *body : {"", "[1,2]", "{}", "not json", "5"}) {
        m_states.clear();
        auto cubit = makeCubit();
        awaitTask(cubit->completeRequest(externalCase(QStringLiteral("PUT"), m_server.url(QStringLiteral("/x")).toString(),
                                                      QString::fromLatin1(body))));
        EXPECT_EQ(cubit->state().kind, Kind::Error) << body;
        EXPECT_EQ(cubit->state().message, BizTestCubit::kInvalidPostData) << body;
    }
    // The request list is not cleared in the loop, so this one check covers all five bodies.
    EXPECT_TRUE(m_server.requests().empty());
}

// A successful answer that is not JSON, and a connector that throws, end in the error state with
// their text instead of leaving the views waiting.
TEST_F(BizTestRunnerTest, FailuresEndInTheErrorStateWithTheirText)
{
    m_server.route("GET", "/html", FakeResponse::text("<html>oops</html>", 200));
    auto cubit = makeCubit();
    awaitTask(cubit->completeRequest(externalCase(QStringLiteral("GET"), m_server.url(QStringLiteral("/html")).toString())));
    EXPECT_EQ(cubit->state().kind, Kind::Error);
    EXPECT_TRUE(cubit->state().message.contains(QStringLiteral("not JSON"))) << cubit->state().message.toStdString();

    BizTestCubit::Services throwing;
    // An ordinary function, not a coroutine: the exception leaves at the moment the cubit asks for
    // a connector.
    throwing.connectorFor = [](std::shared_ptr<AppInstance>) -> std::shared_ptr<RestService> {
        throw std::runtime_error("no connector for this instance");
    };
    auto failing = makeCubit(throwing);
    awaitTask(failing->completeRequest(externalCase(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1:1/x"))));
    EXPECT_EQ(failing->state().kind, Kind::Error);
    // The thrown text arrives without a prefix, unlike a failed load of the case.
    EXPECT_EQ(failing->state().message, QStringLiteral("no connector for this instance"));
}

// An address that is not http(s) gets no answer: the run ends loaded with empty views.
TEST_F(BizTestRunnerTest, NoAnswerEndsLoadedWithEmptyViews)
{
    auto cubit = makeCubit();
    auto data = externalCase(QStringLiteral("GET"), QStringLiteral("orders"));
    awaitTask(cubit->completeRequest(data));
    EXPECT_EQ(kinds(), QList<Kind>({Kind::FetchingData, Kind::Loaded}));
    // The text view shows "null" for an answer that never came, while logElementList stays unset
    // instead of pointing to an empty list, so the pointer has to be checked before it is read.
    EXPECT_EQ(data->responseTextController->text(), QStringLiteral("null"));
    EXPECT_FALSE(data->logElementList);
}

// The device's own instance answers no REST request: the typed endpoint is the address.
TEST_F(BizTestRunnerTest, ACaseOnTheLocalInstanceGoesToTheTypedEndpoint)
{
    m_server.route("GET", "/orders", FakeResponse::json(R"([{"id":1}])"));
    auto cubit = makeCubit();
    auto local = std::make_shared<AppInstance>();
    local->id = 0;
    local->type = EntityType::local;
    auto data = std::make_shared<BizTestCaseData>(local, nullptr, nullptr);
    data->endPointController->setText(m_server.url(QStringLiteral("/orders")).toString());
    awaitTask(cubit->completeRequest(data));
    EXPECT_EQ(m_server.requests().size(), 1u);
    EXPECT_EQ(data->responseTextController->text(), QStringLiteral("[{id: 1}]"));
}

// An instance without a usable id sends nothing and keeps the previous answer.
TEST_F(BizTestRunnerTest, AnInstanceWithoutUsableIdSendsNothing)
{
    auto cubit = makeCubit();
    auto instance = std::make_shared<AppInstance>();
    instance->id = -2;
    instance->type = EntityType::externalREST;
    // The host is the running fake server, so the missing request below is due to the id and not
    // to an unreachable address.
    instance->hostName = m_server.url().toString();
    auto data = std::make_shared<BizTestCaseData>(instance, nullptr, nullptr);
    data->responseTextController->setText(QStringLiteral("earlier"));
    awaitTask(cubit->completeRequest(data));
    EXPECT_EQ(kinds(), QList<Kind>({Kind::FetchingData, Kind::Loaded}));
    // The text is left alone, whereas a run whose address gets no answer overwrites it with
    // "null".
    EXPECT_EQ(data->responseTextController->text(), QStringLiteral("earlier"));
    EXPECT_TRUE(m_server.requests().empty());
}

// Loading the case reads only the header and validation tabs; a failing load is an error state
// whose message starts with the fixed prefix.
TEST_F(BizTestRunnerTest, LoadingTheCaseReadsItsTestTabs)
{
    auto form = FormHeader::path(QStringLiteral("biz_test_case"));
    form->childForms = std::make_shared<ChildForms>();
    // The parameter tab sits among the children so that the test notices if it is loaded too.
    for (const QString &key : {BizTestCubit::kHeaderTabKey, QStringLiteral("biz_test_case__biz_test_param"),
                               BizTestCubit::kValidationTabKey})
        form->childForms->insert(key, FormHeader::path(key));
    QStringList loaded;
    BizTestCubit::Services services;
    // loaded is captured by reference and declared before the cubit, so it is still there whenever
    // the stored loader runs.
    services.loadChildTab = [&loaded](std::shared_ptr<AppInstance>, std::shared_ptr<FormHeader> parent, FormViewMode mode,
                                      FormTabTitle tab) -> QCoro::Task<std::shared_ptr<FormHeader>> {
        loaded << tab.key;
        // EXPECT and not ASSERT: a failing ASSERT runs a plain return, which a coroutine may not
        // contain.
        EXPECT_EQ(mode, FormViewMode::update);
        co_return parent;
    };
    auto cubit = makeCubit(services);
    awaitTask(cubit->getBizTestWidget(std::make_shared<BizTestCaseData>(nullptr, nullptr, form)));
    EXPECT_EQ(loaded, QStringList({BizTestCubit::kHeaderTabKey, BizTestCubit::kValidationTabKey}));
    EXPECT_EQ(cubit->state().kind, Kind::Loaded);

    BizTestCubit::Services failing;
    failing.loadChildTab = [](std::shared_ptr<AppInstance>, std::shared_ptr<FormHeader>, FormViewMode,
                              FormTabTitle) -> QCoro::Task<std::shared_ptr<FormHeader>> {
        throw std::runtime_error("database is locked");
        // Never reached, yet needed: co_return makes the lambda a coroutine, so the exception is
        // kept in the task and surfaces when the cubit awaits it. Without it the throw would leave
        // the call itself.
        co_return std::shared_ptr<FormHeader>();
    };
    auto broken = makeCubit(failing);
    awaitTask(broken->getBizTestWidget(std::make_shared<BizTestCaseData>(nullptr, nullptr, form)));
    EXPECT_EQ(broken->state().kind, Kind::Error);
    EXPECT_EQ(broken->state().message, QStringLiteral("Error in search result : database is locked"));
}

// The case form's own fields are the texts the test screen edits.
TEST(BizTestCaseDataTest, TheCaseFormsFieldsAreTheScreensTexts)
{
    auto form = FormHeader::path(QStringLiteral("biz_test_case"));
    form->formFields = std::make_shared<FormHeader::Fields>();
    for (const char *name : {"request_type", "end_point", "resource_path"})
        form->formFields->push_back(std::make_shared<MenuFormField>(QString::fromLatin1(name)));
    // The text is set before BizTestCaseData is built, and takes precedence over the instance's
    // baseApi.
    form->fieldTexts->setText(QStringLiteral("end_point"), QStringLiteral("https://erp.example.com"));
    auto instance = std::make_shared<AppInstance>();
    instance->baseApi = QStringLiteral("https://base.example.com");
    BizTestCaseData data(instance, nullptr, form);
    EXPECT_EQ(data.endPointController->text(), QStringLiteral("https://erp.example.com"));
    data.resourcePathController->setText(QStringLiteral("orders"));
    // Writing goes the other way as well: a text set on the controller is at once the form's field
    // text.
    EXPECT_EQ(form->fieldTexts->text(QStringLiteral("resource_path")), QStringLiteral("orders"));
    EXPECT_TRUE(data.bodyController->text().isEmpty());

    // Without the form field, the instance's base address is the endpoint.
    BizTestCaseData bare(instance, nullptr, nullptr);
    EXPECT_EQ(bare.endPointController->text(), QStringLiteral("https://base.example.com"));
}

} // namespace
