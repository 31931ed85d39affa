#pragma once

#include "core/db/read_cancel.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/net/search_address.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class FormHeader;
class MenuPath;
class SearchResult;
class SearchResultService;

// The object behind one open search form: it turns the filled form into one query address in the
// dialect of the entity's back end, fetches the first page and opens the result screen; it also
// carries the form's record, favourite, chart and path actions. The search screen makes it and
// keeps it (and so every object it hands to a running action) for the life of the form.
class SearchScreenActions {
public:
    // Answers whether the form is there and its field validators pass.
    using FormValidation = std::function<bool()>;

    SearchScreenActions(std::optional<bool> isCloud, std::shared_ptr<EntityDefinition> entityDefinition,
                        std::shared_ptr<FormHeader> formHeader, std::shared_ptr<FormHeader> criteriaFormHeader,
                        QObject *context, FormValidation formKey, std::shared_ptr<MenuPath> menuPath,
                        std::shared_ptr<AppInstance> appInstance);

    // The search: nothing (the result screen was opened) or a message for the user ("Enter all
    // required fields and then click on Search", the back end's own text, a failure of the fetch,
    // "No Results Found. Change criteria and search again", or why this kind cannot be searched).
    // A missing session or definition ends the task with an error the caller shows. The caller
    // closes its own progress notice when the task completes. A search overtaken by a newer one of
    // the same form, or whose form (`context`) closed before the answer came, opens nothing and
    // answers nothing; its read of a large local table is cancelled then, so that it holds up no
    // search behind it.
    QCoro::Task<std::optional<QString>> completeSearchButtonAction(QObject *context);

    // The search the form asks for: its entity, instance and menu path's API root, the page size,
    // and its conditions: the "NULL"/"NOT_NULL" words first, then one condition per field the user
    // changed and filled ("=" unless a word was chosen); the fields "ascOrderBy" and "descOrderBy"
    // give the order instead.
    [[nodiscard]] net::SearchRequest searchRequest() const;

    // Opens an empty form for a new record of the entity, starting from a copy of the search form's
    // values. Answers whether it opened (false: the user was told why not).
    QCoro::Task<bool> completeNewRecordAction();
    // Stores the menu path as a new favourite; answers the stored row. Throws std::runtime_error
    // when the row was not stored.
    QCoro::Task<Value> completeAddToFavouriteAction();
    // Opens a new chart definition prefilled for the entity.
    QCoro::Task<void> completeNewChartDefinition();
    // Opens the entity's own menu-path record for editing.
    QCoro::Task<void> completePathUpdateAction(QObject *context);

    std::optional<bool> isCloud;
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::shared_ptr<FormHeader> formHeader;
    std::shared_ptr<FormHeader> criteriaFormHeader;
    QPointer<QObject> context;
    FormValidation formKey;
    std::shared_ptr<SearchResultService> searchResultService;
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<AppInstance> appInstance;
    // The view the result screen opens in: the form's choice; absent, the process-wide one.
    std::optional<SearchResultDisplayType> displayType;
    // Rows a page: the search form's page-size field.
    int pageSize = SearchPaging::defaultLimit;

private:
    QCoro::Task<std::shared_ptr<SearchResultService>> searchOf(net::SearchRequest request, ReadCancel cancel);
    quint64 m_searchRuns = 0; // searches started: the latest is the one whose answer counts
    ReadCancel m_latestSearch; // the hold on the latest search's read

};
