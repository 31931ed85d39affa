#pragma once

#include "core/foundation/value.h"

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
    // closes its own progress notice when the task completes.
    QCoro::Task<std::optional<QString>> completeSearchButtonAction(QObject *context);

    // Gathers the conditions of the form into the page: the "NULL"/"NOT_NULL" words first, then one
    // condition per field the user changed and filled ("=" unless a word was chosen); the fields
    // "ascOrderBy" and "descOrderBy" fill the page's order instead. Answers "field condition value;"
    // per valued condition.
    QString getAndSearchQueryString(SearchResult &page) const;
    // "name=ANEQvalue&" for each element of the definition that holds a value (values encoded).
    [[nodiscard]] QString getQueryStringForZanDoroREST() const;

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

private:
    QCoro::Task<std::shared_ptr<SearchResultService>> searchOfKind();
    QCoro::Task<std::shared_ptr<SearchResultService>> getLocalSearchResults();
    QCoro::Task<std::shared_ptr<SearchResultService>> getOracleOrSimilarSearchResults();
    QCoro::Task<std::shared_ptr<SearchResultService>> getSapHanaSearchResults();
    QCoro::Task<std::shared_ptr<SearchResultService>> getServiceNowSearchResults();
    QCoro::Task<std::shared_ptr<SearchResultService>> getSalesForceSearchResults();
    QCoro::Task<std::shared_ptr<SearchResultService>> getQuickBookSearchResults();
    QCoro::Task<std::shared_ptr<SearchResultService>> getDynamicsSearchResults();
    QCoro::Task<std::shared_ptr<SearchResultService>> getSearchResults();
    // A new service at offset 0 with the search's page size, its conditions gathered.
    std::shared_ptr<SearchResultService> newSearch(const QString &address, bool withInstance) const;
    QCoro::Task<std::shared_ptr<SearchResultService>> fetched(std::shared_ptr<SearchResultService> service,
                                                              QString fullAddress) const;
};

// The texts a search can answer.
namespace SearchMessages {
inline const QString enterRequired = QStringLiteral("Enter all required fields and then click on Search");
inline const QString noResults = QStringLiteral("No Results Found. Change criteria and search again");
inline const QString loginFirst = QStringLiteral("Login to the instance and search again");
inline const QString quickBooksCompanyMissing =
    QStringLiteral("The QuickBooks company id is not set. Enter it in the settings and search again");
inline const QString ownRestServerMissing =
    QStringLiteral("The address of the REST ERP server is not set. Enter it in the settings and search again");
// "Search is not supported for <kind>"
[[nodiscard]] QString notSupported(const QString &kind);
} // namespace SearchMessages

// Settings the searches read that have no built-in value.
namespace SearchSettings {
inline const QString quickBooksCompanyIdKey = QStringLiteral("QuickBooksCompanyId");
inline const QString ownRestServerKey = QStringLiteral("ZanRestServerAddress");
// The stored setting, absent when it is not set or empty.
[[nodiscard]] std::optional<QString> quickBooksCompanyId();
[[nodiscard]] std::optional<QString> ownRestServerAddress();
} // namespace SearchSettings
