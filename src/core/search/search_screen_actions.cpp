#include "core/search/search_screen_actions.h"

#include "core/connectors/odata_version.h"
#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/foundation/back_end_profile.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/net/entity_address.h"
#include "core/net/search_address.h"
#include "core/net/query_dialects.h"
#include "core/search/search_openers.h"
#include "core/net/search_paging.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "core/search/search_result_service.h"
#include "core/session/host_address.h"
#include "core/session/settings_state.h"
#include "core/shell/screen_state.h"

#include <QSettings>

#include <stdexcept>

namespace {

std::optional<QString> storedSearchSetting(const QString &key)
{
    const auto &prefs = SettingsState::instance().prefs;
    if (!prefs)
        return std::nullopt;
    const QString text = prefs->value(key).toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Host and module joined by exactly one "/", whichever of them brings it.
QString hostThenModule(const QString &host, const QString &module)
{
    if (host.endsWith(QLatin1Char('/')) || module.startsWith(QLatin1Char('/')) || module.isEmpty())
        return host + module;
    return host + QLatin1Char('/') + module;
}

QString loadedPathOf(const EntityDefinition &definition)
{
    return definition.initialEntityPath.value_or(definition.entityPath.value_or(QString()));
}

// What the page asks for, before a dialect writes it.
net::SearchQuery searchQueryOf(const SearchResult &page)
{
    return {.criteria = page.searchCriteriaList,
            .orderBy = page.orderBy,
            .limit = page.limit.value_or(SearchPaging::defaultLimit)};
}

// The instance's host as every address names it: a port held apart from the host name stays.
// Throws when the instance has no host (not logged in).
QString searchHostOf(const AppInstance *instance, const EntityDefinition &definition)
{
    const std::optional<QString> host =
        instance ? session::getHostDetails(definition.entityType.value_or(EntityType::Others), instance) : std::nullopt;
    if (!host)
        throw std::runtime_error(SearchMessages::loginFirst.toStdString());
    return *host;
}

// Host, path prefix and loaded entity path, ready for the query: the kinds whose list address is
// the entity itself.
QString hostAndPathSearchBase(const AppInstance *instance, const EntityDefinition &definition)
{
    return searchHostOf(instance, definition) + QLatin1Char('/') + net::getPathPreFix(&definition) +
           loadedPathOf(definition) + QLatin1Char('?');
}

// A page that cannot be asked for, answered with the reason.
std::shared_ptr<SearchResultService> refusedSearch(const std::shared_ptr<EntityDefinition> &definition, const QString &why)
{
    auto service = SearchResultService::create(QString(), ScreenState::getPerPage(), 0);
    service->searchResult->entityDefinition = definition;
    service->searchResult->fetchFailed = true;
    service->searchResult->message = why;
    return service;
}

} // namespace

QString SearchMessages::notSupported(const QString &kind)
{
    return QStringLiteral("Search is not supported for ") + kind;
}

std::optional<QString> SearchSettings::quickBooksCompanyId()
{
    return storedSearchSetting(quickBooksCompanyIdKey);
}

std::optional<QString> SearchSettings::ownRestServerAddress()
{
    return storedSearchSetting(ownRestServerKey);
}

SearchScreenActions::SearchScreenActions(std::optional<bool> isCloud, std::shared_ptr<EntityDefinition> entityDefinition,
                                         std::shared_ptr<FormHeader> formHeader,
                                         std::shared_ptr<FormHeader> criteriaFormHeader, QObject *context,
                                         FormValidation formKey, std::shared_ptr<MenuPath> menuPath,
                                         std::shared_ptr<AppInstance> appInstance)
    : isCloud(isCloud), entityDefinition(std::move(entityDefinition)), formHeader(std::move(formHeader)),
      criteriaFormHeader(std::move(criteriaFormHeader)), context(context), formKey(std::move(formKey)),
      menuPath(std::move(menuPath)), appInstance(std::move(appInstance))
{
}

QCoro::Task<std::optional<QString>> SearchScreenActions::completeSearchButtonAction(QObject *)
{
    if (!formKey || !formKey())
        co_return SearchMessages::enterRequired;
    if (!entityDefinition)
        throw std::runtime_error("The search form has no entity definition");
    searchResultService = co_await searchOfKind();
    const std::shared_ptr<SearchResultService> service = searchResultService;
    const std::shared_ptr<SearchResult> page = service ? service->searchResult : nullptr;
    if (page && page->hasRows()) {
        SearchOpeners::screens().openResultScreen(context, {.service = service,
                                                            .isCloud = isCloud.value_or(false),
                                                            .instance = appInstance,
                                                            .menuPath = menuPath,
                                                            .formHeader = FormHeader::noParams()});
        co_return std::nullopt;
    }
    if (page && page->message && !page->message->isEmpty())
        co_return *page->message;
    co_return SearchMessages::noResults;
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::searchOfKind()
{
    const backend::Profile &profile = backend::profile(entityDefinition->entityType);
    switch (profile.search) {
    case backend::SearchDialect::localTable: co_return co_await getLocalSearchResults();
    case backend::SearchDialect::oracle:
    case backend::SearchDialect::oracleSimilar: co_return co_await getOracleOrSimilarSearchResults();
    case backend::SearchDialect::odata:
        if (profile.family == backend::Family::sap)
            co_return co_await getSapHanaSearchResults();
        co_return co_await getDynamicsSearchResults();
    case backend::SearchDialect::serviceNow: co_return co_await getServiceNowSearchResults();
    case backend::SearchDialect::soql: co_return co_await getSalesForceSearchResults();
    case backend::SearchDialect::quickBooksQuery: co_return co_await getQuickBookSearchResults();
    case backend::SearchDialect::ownRest:
    case backend::SearchDialect::none: break;
    }
    co_return co_await getSearchResults();
}

QString SearchScreenActions::getAndSearchQueryString(SearchResult &page) const
{
    page.searchCriteriaList = std::vector<SearchCriteria>();
    QString text;
    Value chosenWords = Value::object();
    if (criteriaFormHeader && criteriaFormHeader->changedData) {
        const Value *perForm = value::find(*criteriaFormHeader->changedData, "search_criteria");
        if (perForm && perForm->is_object()) {
            for (const auto &[formKeyName, words] : perForm->items()) {
                if (!words.is_object())
                    continue;
                for (const auto &[field, word] : words.items()) {
                    const QString w = value::toQString(word);
                    if (w == QLatin1String("NULL") || w == QLatin1String("NOT_NULL"))
                        page.searchCriteriaList->push_back({QString::fromStdString(field), std::nullopt, w});
                    else
                        chosenWords[field] = word;
                }
            }
        }
    }
    if (!formHeader || !formHeader->formFields)
        return text;
    for (const auto &field : *formHeader->formFields) {
        if (!field || !field->isValueChanged || !field->name)
            continue;
        const QString typed = formHeader->fieldTexts->text(*field);
        if (*field->name == QLatin1String("ascOrderBy")) {
            page.orderBy["asc"] = typed.toStdString();
        } else if (*field->name == QLatin1String("descOrderBy")) {
            page.orderBy["desc"] = typed.toStdString();
        } else if (StringExtension::isNotNull(typed)) {
            const Value *word = value::find(chosenWords, field->name->toStdString());
            const QString condition = word ? value::toQString(*word) : QStringLiteral("=");
            SearchCriteria criterion{*field->name, typed, condition};
            criterion.valueKind = SearchDialects::valueKindOf(field->inputType);
            page.searchCriteriaList->push_back(std::move(criterion));
            text += *field->name + QLatin1Char(' ') + condition + QLatin1Char(' ') + typed + QLatin1Char(';');
        }
    }
    return text;
}

QString SearchScreenActions::getQueryStringForZanDoroREST() const
{
    QString text;
    if (!entityDefinition || !entityDefinition->elementNames)
        return text;
    const auto &names = *entityDefinition->elementNames;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!names[i] || !entityDefinition->elementValues || i >= entityDefinition->elementValues->size())
            continue;
        const std::optional<QString> &v = entityDefinition->elementValues->at(i);
        if (!v || *v == QLatin1String("null"))
            continue;
        text += *names[i] + QStringLiteral("=ANEQ") + SearchDialects::encodedValue(*v) + QLatin1Char('&');
    }
    return text;
}

std::shared_ptr<SearchResultService> SearchScreenActions::newSearch(const QString &address, bool withInstance) const
{
    auto service = SearchResultService::create(address, ScreenState::getPerPage(), 0,
                                               withInstance ? appInstance : nullptr);
    getAndSearchQueryString(*service->searchResult);
    return service;
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::fetched(std::shared_ptr<SearchResultService> service,
                                                                               QString fullAddress) const
{
    service->searchResult->fullSearchUrl = fullAddress;
    service->searchResult->entityDefinition = entityDefinition;
    co_await service->getSearchResult();
    co_return service;
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::getLocalSearchResults()
{
    const std::shared_ptr<EntityDefinition> definition = entityDefinition;
    auto service = SearchResultService::create(QString(), ScreenState::getPerPage(),
                                               ScreenState::instance().currentPage.value_or(0));
    getAndSearchQueryString(*service->searchResult);
    service->searchResult->entityDefinition = definition;
    co_return co_await service->getLocalSearchResult(definition, ScreenState::getPerPage());
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::getOracleOrSimilarSearchResults()
{
    const EntityDefinition &definition = *entityDefinition;
    const EntityType kind = *definition.entityType;
    if (!appInstance)
        throw std::runtime_error(SearchMessages::loginFirst.toStdString());
    QString base;
    if (backend::profile(kind).search == backend::SearchDialect::oracleSimilar) {
        const auto full = net::getFullEntityUrl(appInstance.get(), &definition,
                                                        {.entityPath = definition.entityPath});
        if (!full)
            throw std::runtime_error(SearchMessages::loginFirst.toStdString());
        base = *full + QLatin1Char('?') + getQueryStringForZanDoroREST();
    } else {
        const std::optional<QString> host = session::getHostDetails(kind, appInstance.get());
        if (!host)
            throw std::runtime_error(SearchMessages::loginFirst.toStdString());
        const std::optional<QString> version = session::getOracleCloudBaseApi();
        const QString module = definition.entityModule.value_or(QString());
        const bool resources = module == QLatin1String("fscmRestApi") || module == QLatin1String("hcmRestApi");
        base = hostThenModule(*host, module) + (resources && version ? QStringLiteral("/resources/") + *version : QString()) +
               QLatin1Char('/') + definition.entityPath.value_or(QString()) + QLatin1Char('?');
    }
    auto service = newSearch(base, true);
    const QString address = net::searchAddress(kind, base, searchQueryOf(*service->searchResult));
    co_return co_await fetched(service, address);
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::getSapHanaSearchResults()
{
    const auto searchUrl = net::getEntitySearchUrl(appInstance.get(), entityDefinition.get(),
                                                           entityDefinition->entityPath);
    if (!searchUrl)
        throw std::runtime_error(SearchMessages::loginFirst.toStdString());
    const QString base = *searchUrl + QLatin1Char('?');
    auto service = newSearch(base, true);
    int version = 2;
    if (const std::shared_ptr<AppInstance> instance = SearchResultRepository::instanceFor(appInstance, *entityDefinition)) {
        auto asking = ODataVersion::ofService(RestService::init(instance), *searchUrl);
        version = co_await std::move(asking);
    }
    net::SearchQuery query = searchQueryOf(*service->searchResult);
    query.odataVersion = version;
    const QString address = net::searchAddress(entityDefinition->entityType, base, query);
    co_return co_await fetched(service, address);
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::getDynamicsSearchResults()
{
    const QString base = hostAndPathSearchBase(appInstance.get(), *entityDefinition);
    auto service = newSearch(base, true);
    const QString address = net::searchAddress(entityDefinition->entityType, base, searchQueryOf(*service->searchResult));
    co_return co_await fetched(service, address);
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::getServiceNowSearchResults()
{
    const QString base = hostAndPathSearchBase(appInstance.get(), *entityDefinition);
    auto service = newSearch(base, true);
    const QString address = net::searchAddress(entityDefinition->entityType, base, searchQueryOf(*service->searchResult));
    co_return co_await fetched(service, address);
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::getSalesForceSearchResults()
{
    const QString host = searchHostOf(appInstance.get(), *entityDefinition);
    if (!menuPath)
        throw std::runtime_error("The search form has no menu path");
    const QString base = host + QLatin1Char('/') + menuPath->moduleApi.value_or(QString()) + QStringLiteral("/query?");
    auto service = newSearch(base, true);
    net::SearchQuery query = searchQueryOf(*service->searchResult);
    query.selectedEntity = loadedPathOf(*entityDefinition);
    const QString address = net::searchAddress(entityDefinition->entityType, base, query);
    co_return co_await fetched(service, address);
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::getQuickBookSearchResults()
{
    const QString host = searchHostOf(appInstance.get(), *entityDefinition);
    if (!menuPath)
        throw std::runtime_error("The search form has no menu path");
    const std::optional<QString> company = SearchSettings::quickBooksCompanyId();
    if (!company)
        co_return refusedSearch(entityDefinition, SearchMessages::quickBooksCompanyMissing);
    const QString base = host + QLatin1Char('/') + menuPath->moduleApi.value_or(QString()) +
                         QStringLiteral("/company/") + SearchDialects::encodedValue(*company) + QStringLiteral("/query?");
    auto service = newSearch(base, true);
    net::SearchQuery query = searchQueryOf(*service->searchResult);
    query.selectedEntity = loadedPathOf(*entityDefinition);
    const QString address = net::searchAddress(entityDefinition->entityType, base, query);
    co_return co_await fetched(service, address);
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::getSearchResults()
{
    const std::optional<EntityType> kind = entityDefinition->entityType;
    if (kind != EntityType::zanREST)
        co_return refusedSearch(entityDefinition,
                                SearchMessages::notSupported(toValue(kind.value_or(EntityType::Others))));
    const std::optional<QString> server = SearchSettings::ownRestServerAddress();
    if (!server)
        co_return refusedSearch(entityDefinition, SearchMessages::ownRestServerMissing);
    QString base = *server;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    base += QStringLiteral("/rest/") + SettingsState::instance().pageUrl + QStringLiteral("/search?");
    auto service = newSearch(base, true);
    net::SearchQuery query = searchQueryOf(*service->searchResult);
    query.elementConditions = getQueryStringForZanDoroREST();
    const QString address = net::searchAddress(kind, base, query);
    co_return co_await fetched(service, address);
}
