/*
 * Runs a test case: loads its child tabs, sends the typed request and puts the answer into the
 * shared BizTestCaseData. completeRequest wraps run, which works out instance, address and method,
 * sends, hands the answer to processAnswer and loads the child tabs again. Results travel through
 * the data object, while the emitted states tell the screen about progress and errors. Since a
 * wait may outlast this object, the coroutines hold a QPointer to it and check that before using
 * members again.
 */
#include "core/biztest/biz_test_cubit.h"

#include "core/biztest/biz_test_answer.h"
#include "core/connectors/payload_cleaning.h"
#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/document/form_session.h"
#include "core/foundation/text_controller.h"
#include "core/form/form_screen_other_tab.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/net/entity_address.h"
#include "core/net/request_address.h"
#include "core/net/rest_result.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcBizTest, "pontum.biztest")

QCoro::Task<std::shared_ptr<FormHeader>> loadWithFormLoader(std::shared_ptr<AppInstance> instance,
                                                            std::shared_ptr<FormHeader> form, FormViewMode mode,
                                                            FormTabTitle tab)
{
    // Lives in the coroutine's frame, so it exists until the awaited task is done.
    FormScreenOtherTabLoader loader;
    auto task = loader.getDataForOthersTab(std::move(instance), std::move(form), mode, std::move(tab));
    co_return co_await std::move(task);
}

QCoro::Task<void> preloadMenuPathEntity()
{
    auto task = metadata::getMenuPathFromEntityPath(QStringLiteral("menu_path"));
    co_await std::move(task);
}

// The body of a PATCH, POST or PUT: the typed text when it is a non-empty JSON object, else empty.
Value postData(const QString &body)
{
    const std::optional<Value> parsed = value::parse(body);
    // Broken JSON and JSON of another kind, such as [1, 2], both end as an empty object. run
    // refuses an empty body, so a typed {} is refused as well.
    if (!parsed || !parsed->is_object()) {
        qCWarning(lcBizTest) << "The request body is not a JSON object";
        return Value::object();
    }
    return *parsed;
}

// An exception_ptr can be looked into only by throwing it again. The text is read as UTF-8,
// matching the toStdString() with which processAnswer makes its message.
QString exceptionText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

BizTestCubit::BizTestCubit(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    // A service that was passed in is kept, an empty one gets the real implementation, so these
    // three can be called later without a check.
    if (!m_services.loadChildTab)
        m_services.loadChildTab = &loadWithFormLoader;
    if (!m_services.preloadEntityPathMenu)
        m_services.preloadEntityPathMenu = &preloadMenuPathEntity;
    if (!m_services.connectorFor)
        m_services.connectorFor = [](std::shared_ptr<AppInstance> instance) { return RestService::init(std::move(instance)); };
}

// A state equal to the current one sends no signal. The new state is stored before the signal, so
// a listener that asks the cubit already sees it.
void BizTestCubit::emitState(BizTestState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

std::shared_ptr<AppInstance> BizTestCubit::externalInstance()
{
    // One shared instance, so the connector made for it is reused by later external runs.
    static const auto instance = [] {
        auto made = std::make_shared<AppInstance>();
        // run accepts -1 as the lowest id, so this instance passes its check.
        made->id = -1;
        made->type = EntityType::externalREST;
        made->instanceName = QStringLiteral("external_instance_01");
        made->instanceCode = QStringLiteral("external_instance_01");
        return made;
    }();
    return instance;
}

QCoro::Task<> BizTestCubit::getBizTestWidget(std::shared_ptr<BizTestCaseData> data)
{
    QPointer<BizTestCubit> self(this);
    emitState({BizTestState::Kind::Initial});
    std::exception_ptr failure;
    try {
        auto children = addChildTabs(data);
        co_await std::move(children);
        // m_services belongs to this object, so the second step is skipped when the object went
        // away during the first.
        if (self) {
            auto preload = m_services.preloadEntityPathMenu();
            co_await std::move(preload);
        }
    } catch (...) {
        // Only kept here: the state may be emitted only after the check below that this object
        // still exists.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        emitState({BizTestState::Kind::Error, kLoadErrorPrefix + exceptionText(failure)});
    else
        emitState({BizTestState::Kind::Loaded});
}

QCoro::Task<> BizTestCubit::addChildTabs(std::shared_ptr<BizTestCaseData> data)
{
    if (!data->formHeader || !data->formHeader->childForms || data->formHeader->childForms->size() == 0)
        co_return;
    // The entries are read first: loading a tab may add to the document's children.
    std::vector<ChildForms::Entry> entries;
    // Only the validation and header tabs are loaded; other children of the form are left alone.
    for (const ChildForms::Entry &entry : *data->formHeader->childForms)
        if (entry.first == kValidationTabKey || entry.first == kHeaderTabKey)
            entries.push_back(entry);
    QPointer<BizTestCubit> self(this);
    for (const ChildForms::Entry &entry : entries) {
        const std::shared_ptr<FormHeader> &child = entry.second;
        // A child without a path type in its entity definition is loaded as a plain child tab.
        FormTabType type = FormTabType::child;
        if (child && child->entityDefinition && child->entityDefinition->pathType)
            type = FormTabTitle::getFormTabType(*child->entityDefinition->pathType);
        const std::shared_ptr<FormTabTitle> title = FormSession().addTabTitle(entry.first, type);
        // The tabs load one after another, and the check after the wait guards the next turn's use
        // of m_services.
        auto load = m_services.loadChildTab(data->appInstance, data->formHeader, FormViewMode::update, *title);
        co_await std::move(load);
        if (!self)
            co_return;
    }
}

QCoro::Task<> BizTestCubit::completeRequest(std::shared_ptr<BizTestCaseData> data)
{
    QPointer<BizTestCubit> self(this);
    emitState({BizTestState::Kind::FetchingData});
    std::exception_ptr failure;
    // run emits Loaded and its own refusals itself, so only exceptions are turned into a state
    // here.
    try {
        auto runTask = run(data);
        co_await std::move(runTask);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        emitState({BizTestState::Kind::Error, exceptionText(failure)});
}

QCoro::Task<> BizTestCubit::run(std::shared_ptr<BizTestCaseData> data)
{
    QPointer<BizTestCubit> self(this);
    std::shared_ptr<AppInstance> instance = data->appInstance;
    QString address;
    // The device's own database answers no REST request: a case opened from the local
    // configuration without an instance of its own goes to the typed endpoint.
    if (!instance || instance->type == EntityType::local) {
        instance = externalInstance();
        address = data->endPointController->text();
    } else {
        // When no address can be built the text is empty, and the checks on target below decide
        // what may still be sent.
        address = net::getFullEntityUrl(instance.get(), nullptr,
                                        {.entityPath = data->resourcePathController->text(), .entityType = instance->type})
                      .value_or(QString());
    }
    // An instance without an id, or with one below the external instance's -1, ends the run as
    // Loaded before anything is sent.
    if (!instance->id || *instance->id < -1) {
        emitState({BizTestState::Kind::Loaded});
        co_return;
    }
    const QString method = data->requestTypeController->text().toUpper();
    // A request goes to the instance's own host (the typed resource path put on it), or, for the
    // external endpoint of an instance without credentials, where it was typed and with no
    // credential of any instance; as it reads.
    const bool external = instance == externalInstance();
    // At most one of target and open gets a value. Comparing pointers is enough to spot the
    // external case, because externalInstance() hands out the same object each time.
    const std::optional<net::RequestAddress> target =
        external ? std::nullopt
                 : net::RequestAddress::ofStoredAddress(*instance, nullptr, ConfiguredAddress::typedByUser(address));
    const std::optional<net::OpenAddress> open = external ? net::OpenAddress::typedByUser(address) : std::nullopt;
    const bool addressed = external ? open.has_value() : target.has_value();
    std::shared_ptr<RestService> connector = m_services.connectorFor(instance);
    std::optional<RestResponse> answer;
    // A method other than the four handled below, an empty or mistyped one too, is sent as GET.
    // sentMethod starts that way so that lastRequest names what was really sent.
    QString sentMethod = QStringLiteral("GET");
    const bool writes = method == QLatin1String("PATCH") || method == QLatin1String("POST") || method == QLatin1String("PUT");
    std::optional<Value> body;
    if (writes) {
        // The body is checked before the address, so when both are unusable the message is the one
        // about the post data.
        body = postData(data->bodyController->text());
        if (body->empty()) {
            emitState({BizTestState::Kind::Error, kInvalidPostData});
            co_return;
        }
    }
    if (writes || method == QLatin1String("DELETE")) {
        sentMethod = method;
        // The connector calls below dereference target, and the writing ones body, without a test;
        // this check and the one on the body make that valid. A read needs no such stop, as it may
        // go on without an address.
        if (!addressed) {
            emitState({BizTestState::Kind::Error, kNoPlainAddress});
            co_return;
        }
    }
    if (external) {
        // A read of an address that is none (not a plain http(s) address) answers nothing.
        if (open) {
            // A creation's payload is cleaned as every connector cleans one.
            if (body && method == QLatin1String("POST"))
                body = connectors::cleanDataBeforePosting(*body);
            // body is absent for a read or a DELETE, so only the three writing methods carry one.
            auto send = RestService::sendWithoutCredentials(sentMethod.toLatin1(), *open, body, ReadBudget::page());
            answer = co_await std::move(send);
        }
    } else if (method == QLatin1String("POST")) {
        auto send = connector->post(*target, *body);
        answer = co_await std::move(send);
    } else if (method == QLatin1String("PUT")) {
        auto send = connector->put(*target, *body);
        answer = co_await std::move(send);
    } else if (method == QLatin1String("PATCH")) {
        auto send = connector->patch(*target, *body);
        answer = co_await std::move(send);
    } else if (method == QLatin1String("DELETE")) {
        auto send = connector->delete_(*target);
        answer = co_await std::move(send);
    } else {
        // A read of an address that is none (not a plain http(s) address) answers nothing.
        auto send = connector->get(target, ReadBudget::page());
        answer = co_await std::move(send);
    }
    // After the wait the cubit may be gone; then neither the data nor the state is touched.
    if (!self)
        co_return;
    // Set before processAnswer, which copies it into the log tree as "request".
    data->lastRequest = sentMethod + QLatin1Char(' ') + address;
    processAnswer(*data, answer, instance->type);
    auto children = addChildTabs(data);
    co_await std::move(children);
    if (self)
        emitState({BizTestState::Kind::Loaded});
}

void BizTestCubit::processAnswer(BizTestCaseData &data, const std::optional<RestResponse> &answer,
                                 std::optional<EntityType> kind)
{
    std::optional<Value> items;
    if (answer) {
        data.response = answer;
        // Built for any status and before the body is parsed, so the log shows the status even
        // when the body then turns out not to be JSON.
        data.logElementList = BizTestAnswer::getDataElementList(BizTestAnswer::responseInformation(*answer, data.lastRequest));
        const bool hasBody = !answer->body.trimmed().isEmpty();
        std::optional<Value> decoded;
        // Only a successful answer with a body has to be JSON. An error page is not parsed, and a
        // blank body, as with status 204, is no failure.
        if (answer->isSuccess() && hasBody) {
            decoded = value::parse(answer->body);
            // completeRequest turns this into the Error state. The body is cut at 200 so that a
            // long page does not fill the message.
            if (!decoded)
                throw std::runtime_error(QStringLiteral("The answer (status %1) is not JSON: %2")
                                             .arg(answer->statusCode)
                                             .arg(answer->body.left(200))
                                             .toStdString());
        }
        // Rows are taken from status 200 alone: a 201 with a JSON body passes the parsing above
        // but yields no items.
        if (answer->statusCode == 200 && decoded) {
            const Value rows = net::getDataFromRestResult(*decoded, kind);
            // found points into rows, so the list is copied out before rows goes out of scope.
            if (const Value *found = value::find(rows, "items"); found && found->is_array())
                items = *found;
        }
    }
    // Without items a null value stands in: the text reads "null" and the tree is empty. An empty
    // list gives "[]" and also an empty tree, but data.items then holds a value, which keeps the
    // two cases apart.
    data.responseTextController->setText(BizTestAnswer::plainText(items ? *items : Value()));
    data.items = items;
    data.dataElementList = BizTestAnswer::getDataElementList(items ? *items : Value());
}
