/*
 * Runs a search form's search and shows what it found. completeSearchButtonAction checks the form,
 * stops the previous search, has searchRequest turn the fields into a request and searchOf send
 * it, then opens the result screen or returns a text for the user. Successive searches share two
 * members: m_searchRuns tells a late answer that it is outdated, and m_latestSearch stops the read
 * it was waiting for.
 */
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
#include "core/net/query_dialects.h"
#include "core/net/search_address.h"
#include "core/search/search_openers.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "core/search/search_result_service.h"
#include "core/net/search_paging.h"

#include <stdexcept>

SearchScreenActions::SearchScreenActions(std::optional<bool> isCloud, std::shared_ptr<EntityDefinition> entityDefinition,
                                         std::shared_ptr<FormHeader> formHeader,
                                         std::shared_ptr<FormHeader> criteriaFormHeader, QObject *context,
                                         FormValidation formKey, std::shared_ptr<MenuPath> menuPath,
                                         std::shared_ptr<AppInstance> appInstance)
    : isCloud(isCloud), entityDefinition(std::move(entityDefinition)), formHeader(std::move(formHeader)),
      criteriaFormHeader(std::move(criteriaFormHeader)), context(context), formKey(std::move(formKey)),
      menuPath(std::move(menuPath)), appInstance(std::move(appInstance)),
      pageSize(SearchPaging::pageSize())
{
}

// Returns nothing when a result screen was opened or the answer came too late, else the text to
// show.
QCoro::Task<std::optional<QString>> SearchScreenActions::completeSearchButtonAction(QObject *)
{
    // A form without a validator is refused like one that fails it.
    if (!formKey || !formKey())
        co_return SearchMessages::enterRequired;
    if (!entityDefinition)
        throw std::runtime_error("The search form has no entity definition");
    // A null context later can mean that the form closed or that there was none; this flag tells
    // the two apart.
    const bool hadContext = !context.isNull();
    // If the button is pressed again during run 1, the counter becomes 2 and run 1 finds itself
    // outdated after its await.
    const quint64 run = ++m_searchRuns;
    // A read of a large local table runs on one worker, one read after the other: the earlier
    // search's read, whose answer would land nowhere now, must not keep this one waiting.
    m_latestSearch.cancel();
    m_latestSearch = ReadCancel();
    // Nor must the read of a form that closed.
    const CancelWhenGone formGone(context.data(), m_latestSearch);
    auto searching = searchOf(searchRequest(), formGone.cancel());
    const std::shared_ptr<SearchResultService> service = co_await std::move(searching);
    // The answer may come late (a large local table is read off the window's thread, a server
    // answers when it does): once a newer search of this form started, or the form closed, it has
    // no page left to land on.
    if (run != m_searchRuns || (hadContext && !context))
        co_return std::nullopt;
    searchResultService = service;
    const std::shared_ptr<SearchResult> page = service ? service->searchResult : nullptr;
    // Rows come first, then the page's own message, then the general text for an empty result.
    if (page && page->hasRows()) {
        SearchOpeners::screens().openResultScreen(context, {.service = service,
                                                            .isCloud = isCloud.value_or(false),
                                                            .instance = appInstance,
                                                            .menuPath = menuPath,
                                                            .formHeader = FormHeader::noParams(),
                                                            .displayType = displayType});
        co_return std::nullopt;
    }
    if (page && page->message && !page->message->isEmpty())
        co_return *page->message;
    co_return SearchMessages::noResults;
}

net::SearchRequest SearchScreenActions::searchRequest() const
{
    net::SearchRequest request{.definition = entityDefinition,
                               .instance = appInstance,
                               .moduleApi = menuPath ? menuPath->moduleApi : std::nullopt,
                               .pageSize = pageSize};
    // Conditions chosen per field wait here until the field's typed text is met in the loop below.
    // If two forms name the same field, the later one wins.
    Value chosenWords = Value::object();
    if (criteriaFormHeader && criteriaFormHeader->changedData) {
        const Value *perForm = value::find(*criteriaFormHeader->changedData, "search_criteria");
        if (perForm && perForm->is_object()) {
            for (const auto &[formKeyName, words] : perForm->items()) {
                if (!words.is_object())
                    continue;
                for (const auto &[field, word] : words.items()) {
                    const QString w = value::toQString(word);
                    // NULL and NOT_NULL need no typed text, so they become criteria at once, even
                    // for a field left untouched.
                    if (w == QLatin1String("NULL") || w == QLatin1String("NOT_NULL"))
                        request.criteria.push_back({QString::fromStdString(field), std::nullopt, w});
                    else
                        chosenWords[field] = word;
                }
            }
        }
    }
    if (!formHeader || !formHeader->formFields)
        return request;
    for (const auto &field : *formHeader->formFields) {
        // Only changed fields count; a condition word chosen for an unchanged field is dropped,
        // apart from the two handled above.
        if (!field || !formHeader->fieldTexts->isChanged(*field) || !field->name)
            continue;
        const QString typed = formHeader->fieldTexts->text(*field);
        // These two names carry the sort column and do not become criteria here. A cleared one
        // stores an empty text, which readLocalPage skips.
        if (*field->name == QLatin1String("ascOrderBy")) {
            request.orderBy["asc"] = typed.toStdString();
        } else if (*field->name == QLatin1String("descOrderBy")) {
            request.orderBy["desc"] = typed.toStdString();
        } else if (StringExtension::isNotNull(typed)) {
            const Value *word = value::find(chosenWords, field->name->toStdString());
            // Typing 5 without choosing a condition searches for = 5; a chosen word replaces the
            // equals sign.
            const QString condition = word ? value::toQString(*word) : QStringLiteral("=");
            SearchCriteria criterion{*field->name, typed, condition};
            criterion.valueKind = SearchDialects::valueKindOf(field->inputType);
            request.criteria.push_back(std::move(criterion));
        }
    }
    return request;
}

QCoro::Task<std::shared_ptr<SearchResultService>> SearchScreenActions::searchOf(net::SearchRequest request, ReadCancel cancel)
{
    QString base;
    try {
        base = net::searchBase(request);
    } catch (const net::SearchRefused &refused) {
        // A refused request becomes a page carrying the reason, so the form shows it like another
        // failed search; other exceptions go on to the caller.
        co_return SearchResultService::refused(std::move(request), QString::fromUtf8(refused.what()));
    }
    // OData services write "contains" by their version: ask the service itself.
    const backend::Profile &profile = backend::profile(request.definition->entityType);
    if (profile.search == backend::SearchDialect::odata && profile.family == backend::Family::sap) {
        // Uses the same choice of session as the fetch, so the version comes from the service that
        // will be searched.
        if (const std::shared_ptr<AppInstance> instance = SearchResultRepository::instanceFor(appInstance, *request.definition)) {
            QString serviceAddress = base;
            serviceAddress.chop(1);
            auto asking = ODataVersion::ofService(
                RestService::init(instance),
                net::RequestAddress::ofStoredAddress(*instance, request.definition.get(),
                                                     ConfiguredAddress::fromConfiguration(serviceAddress)));
            // Has to be known before net::searchAddress writes the conditions from the request.
            request.odataVersion = co_await std::move(asking);
        } else {
            request.odataVersion = 2;
        }
    }
    // A local table is read without a session or an address.
    if (profile.search == backend::SearchDialect::localTable)
        request.instance = nullptr;
    else
        request.address = net::searchAddress(request.definition->entityType, base, request);
    const std::shared_ptr<SearchResultService> service = SearchResultService::create(std::move(request));
    // The cache may answer a repeated back-end search, as nothing here forces a fetch.
    auto fetching = service->getSearchResult(std::nullopt, {}, std::move(cancel));
    co_await std::move(fetching);
    co_return service;
}
