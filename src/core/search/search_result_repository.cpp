/*
 * Turns a search request into one result page. find writes the address, builds the page around the
 * request and hands it to readLocalPage or fetchPage, which fill that same object. fetchPage picks
 * the session through instanceFor, sends the GET, sorts out status and content type, and passes a
 * usable body to readReply, which looks for the rows where the search dialect keeps them. A failed
 * fetch is reported on the page, through fetchFailed and message. A 400 naming required attributes
 * also changes the shared entity definition.
 */
#include "core/search/search_result_repository.h"

#include "core/connectors/server_paging.h"
#include "core/connectors/rest_service.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/back_end_profile.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/zandoro_application.h"
#include "core/net/rest_messages.h"
#include "core/net/rest_result.h"
#include "core/net/search_paging.h"
#include "core/search/search_result.h"
#include "core/session/session_state.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSearchFinders, "pontum.search.finders")

namespace {

const QString kSearchAttributesText = QStringLiteral("At least one of the following attributes");

// A refused search that names the attributes the back end wants ("At least one of the following
// attributes ... is required ..."): the names join the definition's element lists, each once, so
// the search form can offer them. A text too short to hold a list adds nothing.
void addSearchRequiredAttributes(EntityDefinition &definition, const QString &text)
{
    // The head covers the 40 characters of kSearchAttributesText and the one after them. For "At
    // least one of the following attributes A, B is required." (58 characters) mid(41, 5) gives
    // "A, B ", which splits into A and B. A text of 53 characters or fewer is left alone.
    constexpr qsizetype head = 41;
    constexpr qsizetype tail = 12;
    if (!text.startsWith(kSearchAttributesText) || text.size() <= head + tail)
        return;
    if (!definition.elementNames)
        definition.elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
    if (!definition.elementValues)
        definition.elementValues = std::make_shared<EntityDefinition::OptionalTexts>();
    for (const QString &piece : text.mid(head, text.size() - head - tail).split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        // An empty piece, as from "A,,B", and a name already listed are skipped, so a repeated
        // refusal adds nothing new.
        if (name.isEmpty() || definition.elementNames->contains(std::optional<QString>(name)))
            continue;
        definition.elementNames->append(name);
        definition.elementValues->append(std::nullopt);
    }
    definition.elementCount = int(definition.elementNames->size());
}

// The rows of a list inside the decoded reply, moved out of it.
std::optional<std::vector<Value>> searchRowsOf(Value *list)
{
    if (!list || !list->is_array())
        return std::nullopt;
    auto &array = list->get_ref<Value::array_t &>();
    // The list keeps its length but its elements are moved from, so the decoded reply must not be
    // read for rows again.
    return std::vector<Value>(std::make_move_iterator(array.begin()), std::make_move_iterator(array.end()));
}

Value *searchMemberOf(Value &v, const char *key)
{
    if (!v.is_object())
        return nullptr;
    const auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

QString searchHeaderOf(const RestResponse &reply, const char *name)
{
    return reply.headers.value(QString::fromLatin1(name));
}

} // namespace

// Members such as count or offset may already be filled when a problem comes back, so a caller
// must judge the page by the return value and not by them.
std::optional<QString> SearchResultRepository::readReply(std::optional<EntityType> kind, const QString &text,
                                                         SearchResult &page, const QString &resultKey)
{
    std::optional<Value> decoded = value::parse(text);
    if (!decoded)
        return QStringLiteral("The server's answer could not be read");
    Value &body = *decoded;
    const backend::Profile &profile = backend::profile(kind);
    try {
        switch (profile.search) {
        case backend::SearchDialect::oracle:
        case backend::SearchDialect::ownRest:
        case backend::SearchDialect::localTable:
        case backend::SearchDialect::none: {
            page.items = searchRowsOf(searchMemberOf(body, "items"));
            // A member that is missing or of another type leaves the page as it was: a limit sent
            // as the text "25" keeps the request's page size, and a missing offset keeps the
            // position asked for.
            if (const Value *count = value::find(body, "count"); count && count->is_number_integer())
                page.count = count->get<qint64>();
            if (const Value *more = value::find(body, "hasMore"); more && more->is_boolean())
                page.hasMore = more->get<bool>();
            if (const Value *limit = value::find(body, "limit"); limit && limit->is_number_integer())
                page.limit = limit->get<int>();
            if (const Value *offset = value::find(body, "offset"); offset && offset->is_number_integer())
                page.offset = offset->get<int>();
            if (const Value *links = value::find(body, "links"))
                page.links = *links;
            break;
        }
        case backend::SearchDialect::oracleSimilar:
            // This dialect answers either a bare array, which has no paging members, or an object
            // with the rows under "items".
            if (body.is_array()) {
                page.items = searchRowsOf(&body);
            } else {
                if (const Value *more = value::find(body, "hasMore"); more && more->is_boolean())
                    page.hasMore = more->get<bool>();
                if (const Value *limit = value::find(body, "limit"); limit && limit->is_number_integer())
                    page.limit = limit->get<int>();
                if (const Value *offset = value::find(body, "offset"); offset && offset->is_number_integer())
                    page.offset = offset->get<int>();
                page.items = searchRowsOf(searchMemberOf(body, "items"));
            }
            // Counts the rows of this page, not the whole collection: 25 rows received give a
            // count of 25, whatever lies beyond them.
            if (page.items)
                page.count = qint64(page.items->size());
            break;
        case backend::SearchDialect::odata: {
            // SAP services answer V2's "d"/"results" or V4's "value"; the others only "value".
            Value *d = profile.rowsAt == backend::RowsAt::sapData ? searchMemberOf(body, "d") : nullptr;
            // Once d is there it decides alone: without a "results" list in it there are no rows,
            // even if "value" stands beside it.
            page.items = d ? searchRowsOf(searchMemberOf(*d, "results")) : searchRowsOf(searchMemberOf(body, "value"));
            break;
        }
        case backend::SearchDialect::serviceNow:
            page.items = searchRowsOf(searchMemberOf(body, resultKey.toStdString().c_str()));
            break;
        case backend::SearchDialect::soql:
            page.items = searchRowsOf(searchMemberOf(body, "records"));
            break;
        case backend::SearchDialect::quickBooksQuery: {
            Value data = net::getDataFromRestResult(body, kind);
            page.items = searchRowsOf(searchMemberOf(data, "items"));
            break;
        }
        }
    } catch (const std::exception &e) {
        return QStringLiteral("The server's answer could not be read: ") + QString::fromUtf8(e.what());
    }
    // An empty list passes: items then holds a vector of no rows. Only a missing member or one
    // that is no list is a problem.
    if (!page.items)
        return QStringLiteral("The server's answer holds no rows");
    return std::nullopt;
}

std::shared_ptr<AppInstance> SearchResultRepository::instanceFor(const std::shared_ptr<AppInstance> &handedOver,
                                                                 const EntityDefinition &definition)
{
    if (handedOver)
        return handedOver;
    // The application code is tried before the instance code, and an unset or empty one is passed
    // over. With neither matching, the lookup by kind alone decides; when that gives null,
    // fetchPage asks the user to log in.
    for (const auto &code : {definition.applicationCode, definition.entityInstanceCode}) {
        if (code && !code->isEmpty())
            if (auto instance = SessionState::getAppInstance(definition.entityType, code))
                return instance;
    }
    return SessionState::getAppInstance(definition.entityType);
}

namespace {

// A back end's page: one GET of its address (an OData page follows the server's links), read in
// the reply shape of the kind's search dialect.
QCoro::Task<std::shared_ptr<SearchResult>> fetchPage(std::shared_ptr<SearchResult> page, std::shared_ptr<AppInstance> handedOver)
{
    const std::shared_ptr<EntityDefinition> definition = page->definition();
    const std::optional<EntityType> kind = definition ? definition->entityType : std::nullopt;
    const backend::SearchDialect dialect = backend::profile(kind).search;
    // Marks the page, keeps the text for the user and logs it. The reference is to the coroutine's
    // own parameter, which lives in its frame across the awaits below.
    const auto fail = [&page](const QString &text) {
        page->fetchFailed = true;
        page->message = text;
        qCWarning(lcSearchFinders) << "search page not fetched:" << text;
    };
    if (!definition) {
        fail(QStringLiteral("The entity of the search is not known"));
        co_return page;
    }
    const std::shared_ptr<AppInstance> instance = SearchResultRepository::instanceFor(handedOver, *definition);
    if (!instance) {
        fail(QStringLiteral("Login to the instance"));
        co_return page;
    }
    std::optional<RestResponse> reply;
    try {
        // The search address is written from the instance's configuration (the entity's search
        // address, with the request's conditions and page): it is read only on the instance's hosts.
        // A next page a server linked goes through the rule instead.
        const std::optional<net::RequestAddress> address = net::RequestAddress::ofStoredAddress(
            *instance, definition.get(), ConfiguredAddress::fromConfiguration(page->fullSearchUrl));
        // The connector is made only after the address was accepted, so a refused address sends
        // nothing.
        if (!address) {
            fail(QStringLiteral("The search address is not on the instance's hosts"));
            co_return page;
        }
        const std::shared_ptr<RestService> connector = RestService::init(instance);
        if (dialect == backend::SearchDialect::odata) {
            // An OData server caps the rows of one reply below a large page size and links the
            // rest: the page follows those links until it holds the rows it asked for.
            const int wanted = page->request.pageSize;
            reply = co_await ServerPaging::getAllPages(connector, *address, wanted);
        } else {
            auto reading = connector->get(*address, ReadBudget::page());
            reply = co_await std::move(reading);
        }
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        co_return page;
    }
    if (!reply) {
        fail(QStringLiteral("The server did not answer"));
        co_return page;
    }
    if (reply->statusCode == 400) {
        // The body of a 400 is shown as it came. The names found in it go into the definition the
        // request shares, so they outlast this page and reach other holders of that definition.
        fail(reply->body);
        addSearchRequiredAttributes(*definition, reply->body);
        co_return page;
    }
    if (reply->statusCode == 401) {
        fail(QStringLiteral("You don't have access to ") + definition->entityName.value_or(QString()) +
             QStringLiteral(".\nMessage from server ") + reply->body);
        co_return page;
    }
    // Only 200 is read as a page. Another success status such as 204 ends here too, with a text of
    // the form "title (204): explanation".
    if (reply->statusCode != 200) {
        const RestMessages::StatusMeaning meaning = RestMessages::findStatusMeaning(reply->statusCode);
        fail(meaning.title + QStringLiteral(" (") + QString::number(reply->statusCode) + QStringLiteral("): ") +
             meaning.explanation);
        co_return page;
    }
    const QString contentType = searchHeaderOf(*reply, "content-type");
    const bool webPage = contentType.contains(QLatin1String("text/html"));
    const bool jsonRequired = dialect == backend::SearchDialect::oracleSimilar;
    // A status of 200 does not prove that rows came: a web page or an empty body is turned away
    // here. Only oracleSimilar insists on a content type ending in json; elsewhere an empty or
    // different type passes as long as it is not text/html.
    if (webPage || (jsonRequired && !contentType.trimmed().endsWith(QLatin1String("json"))) || reply->body.isEmpty()) {
        fail(QStringLiteral("The server did not answer with data. Login to the instance again and search again."));
        co_return page;
    }
    QString key = QStringLiteral("result");
    // Only the serviceNow branch of readReply uses the key. An application may name its own;
    // otherwise the rows are looked for under "result".
    if (dialect == backend::SearchDialect::serviceNow && instance->application && instance->application->searchResultKey &&
        StringExtension::isNotNull(*instance->application->searchResultKey))
        key = *instance->application->searchResultKey;
    // A body that gives no rows list turns the 200 into a failed page, which getSearchResult then
    // leaves out of the cache.
    if (const std::optional<QString> problem = SearchResultRepository::readReply(kind, reply->body, *page, key))
        fail(*problem);
    co_return page;
}

// A local table's page: its rows meeting the criteria, in the order asked for.
QCoro::Task<std::shared_ptr<SearchResult>> readLocalPage(std::shared_ptr<SearchResult> page, std::optional<ReadCancel> cancel)
{
    const net::SearchRequest &request = page->request;
    // Without a table name the page goes back with neither rows nor a failure, so the search form
    // reports it as no results.
    if (!request.definition || !request.definition->entityPath)
        co_return page;
    const QString table = *request.definition->entityPath;
    const int pageSize = request.pageSize;
    const int pageIndex = std::max(request.page, 0);
    // The order comes from the search form: only a column the table has, and only asc or desc.
    Value order = Value::object();
    // At most one direction is used, asc before desc. For asc "NAME" and desc "CITY" only NAME is
    // looked at; if the table has no such column the order stays empty and CITY is not tried.
    for (const char *direction : {"asc", "desc"}) {
        const Value *field = value::find(request.orderBy, direction);
        if (!field || !field->is_string() || field->get<std::string>().empty())
            continue;
        try {
            DbConnection &connection = DbConnection::instance();
            if (connection.schema().hasColumn(connection.database(), table, QString::fromStdString(field->get<std::string>())))
                order[direction] = *field;
            else
                qCWarning(lcSearchFinders) << "local search: no column" << QString::fromStdString(field->get<std::string>())
                                           << "in" << table << "to order by";
        } catch (const std::exception &e) {
            // A failed schema check costs only the order: the search still runs, with order left
            // empty.
            qCWarning(lcSearchFinders) << "local search: order not checked:" << e.what();
        }
        break;
    }
    // A large table is read off the window's thread: the page object is this search's own, so a
    // late answer fills only the page that asked for it.
    auto reading =
        LocalDataRepository::newSearchRecordsAwaited(Value::object(), table, pageSize, pageIndex, order, request.criteria,
                                                     std::move(cancel));
    std::vector<Value> rows = co_await std::move(reading);
    // An empty read leaves items unset, unlike an empty back-end list; hasRows answers false for
    // both.
    if (!rows.empty())
        page->items = std::move(rows);
    co_return page;
}

} // namespace

namespace SearchResultRepository {

QCoro::Task<std::shared_ptr<SearchResult>> find(net::SearchRequest request, std::shared_ptr<AppInstance> instance,
                                                std::optional<ReadCancel> cancel)
{
    const bool local = request.definition && request.definition->entityType == EntityType::local;
    QString address;
    std::optional<QString> unwritten;
    // An exception here is kept as text until the page exists to carry it. The request is moved
    // into the page only afterwards, since writing the address still reads it.
    try {
        if (!local)
            address = net::pageAddress(request);
    } catch (const std::exception &e) {
        unwritten = QString::fromUtf8(e.what());
    }
    auto page = std::make_shared<SearchResult>(std::move(request), std::move(address));
    if (unwritten) {
        page->fetchFailed = true;
        page->message = unwritten;
        co_return page;
    }
    // Only the local read takes the cancel hold, and only the back-end fetch takes the instance.
    if (local) {
        auto reading = readLocalPage(page, std::move(cancel));
        co_return co_await std::move(reading);
    }
    auto fetching = fetchPage(page, std::move(instance));
    co_return co_await std::move(fetching);
}

} // namespace SearchResultRepository
