#pragma once

#include "core/db/read_cancel.h"
#include "core/db/search_criteria.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class EntityDefinition;
class SearchResult;

// The finders of result pages, one per search dialect of the back-end profile: each sends one GET of the page's
// fullSearchUrl through the connector of the entity's own instance (the repository's appInstance
// or the one handed over, else the session of the entity's application or kind) and reads that
// back end's reply shape into the page. Every finder fills the same page object in place and answers it.
//
// Finders never fail their caller. A page the back end did not give (no session, a connection
// error, a status other than 200, a web page instead of data, a reply that is not the expected
// JSON) comes back with fetchFailed set and a message for the user; the result service keeps such a
// page out of the cache, so asking again asks the server again.
class SearchResultRepository {
public:
    explicit SearchResultRepository(std::shared_ptr<SearchResult> searchResult);

    // Oracle Cloud, E-Business Suite and the kinds that answer in its shape: "items", "count",
    // "hasMore", "limit", "offset" (a whole number) and "links".
    QCoro::Task<std::shared_ptr<SearchResult>> findCloudSearchResults();
    // SAP S/4HANA cloud: the rows under "d"/"results", else "value".
    QCoro::Task<std::shared_ptr<SearchResult>> findSAPCloudSearchResults();
    // Oracle-style REST services: a JSON object with "items" (and "hasMore", "limit", "offset"), or a
    // bare list of rows.
    QCoro::Task<std::shared_ptr<SearchResult>> findNonCloudSearchResultsSimilarToOracle();
    // Dynamics 365: the rows under "value".
    QCoro::Task<std::shared_ptr<SearchResult>> findD365SearchResults(std::shared_ptr<AppInstance> appInstance = {});
    // ServiceNow: the rows under the installed application's result key, else "result".
    QCoro::Task<std::shared_ptr<SearchResult>> findServiceNowSearchResults(std::shared_ptr<AppInstance> appInstance = {});
    // Salesforce: the rows under "records".
    QCoro::Task<std::shared_ptr<SearchResult>> findSalesForceSearchResults(std::shared_ptr<AppInstance> appInstance = {});
    // QuickBooks: the rows of the "QueryResponse".
    QCoro::Task<std::shared_ptr<SearchResult>> findSearchResults(std::shared_ptr<AppInstance> appInstance = {});

    // One page of a local table: rows meeting the criteria, ordered by the page's order map (its
    // first entry; the column must be one of the table's and the direction asc or desc), at most
    // pageSize rows from row pageSize x pageIndex. An empty answer keeps the page's earlier rows.
    // `cancel` stops the read of a large table once nobody waits for the page.
    QCoro::Task<std::shared_ptr<SearchResult>> findLocalSearchResults(std::shared_ptr<EntityDefinition> entityDefinition,
                                                                      int pageSize, int pageIndex, Value columnValues,
                                                                      std::optional<std::vector<SearchCriteria>> criteria,
                                                                      std::optional<ReadCancel> cancel = std::nullopt);

    // The instance a finder asks: the one handed over, else the active session whose instance code is
    // the entity's application code (or its instance code), else the active session of the entity's
    // own kind.
    [[nodiscard]] static std::shared_ptr<AppInstance> instanceFor(const std::shared_ptr<AppInstance> &handedOver,
                                                                  const EntityDefinition &definition);

    // The page of the kind's search dialect (its profile): the finder above of that kind.
    QCoro::Task<std::shared_ptr<SearchResult>> findPageOfKind(std::optional<EntityType> kind,
                                                             std::shared_ptr<AppInstance> appInstance = {});

    // Reads a 200 reply's body into the page (rows moved out of the decoded reply, not copied), where
    // the kind's search dialect keeps them. Answers what went wrong when the body is not that JSON or
    // holds no rows list.
    static std::optional<QString> readReply(std::optional<EntityType> kind, const QString &body, SearchResult &page,
                                            const QString &resultKey = QStringLiteral("result"));

    std::shared_ptr<SearchResult> searchResult;
    std::shared_ptr<AppInstance> appInstance;

private:
    QCoro::Task<std::shared_ptr<SearchResult>> fetchPage(std::optional<EntityType> kind, std::shared_ptr<AppInstance> handedOver);
};
