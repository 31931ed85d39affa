#pragma once

#include "core/foundation/value.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class EntityDefinition;
class MenuPath;
class SavedSearchResult;
class SearchResult;

// What the result screen's bottom bar and the search form's menu do without widgets: saved
// queries, the charts of an entity and clearing cached pages.
namespace ResultBarActions {

// "2024-05-01 14:03:07.123" in local time (three more digits when the microseconds are set).
[[nodiscard]] QString savedOnText(const QDateTime &when);

// The saved query of a page. With a label the name is the label, " saved on " and the time, and the
// code the label, "_" and the epoch milliseconds; without one the name is the path in capital words
// and the code the path, "_" and the epoch milliseconds. Codes are upper case with blanks as "_";
// names are cut to 69 characters past 70, descriptions to 149 past 150.
[[nodiscard]] SavedSearchResult savedQueryFor(const MenuPath *menuPath, const SearchResult &page, const QDateTime &now);

struct Stored {
    std::optional<qint64> id; // set when the row was written
    QString error;
};
// Writes the saved query as a new row of saved_search_result.
[[nodiscard]] Stored storeSavedQuery(const SavedSearchResult &query);
// "A new saved query named \" <name>\" is created"
[[nodiscard]] QString savedQueryNotice(const QString &name);

// The chart definitions of an entity (rows of chart_header): those whose path_url is exactly the
// entity path; only when there is none, those whose path_url contains it.
[[nodiscard]] std::vector<Value> chartsFor(const QString &entityPath);

// Whether `entityPath` is one or more whole path segments of the address (the part before "?"),
// or the entity of a query-language address ("from+<entity>"). "orders" matches ".../orders" and
// ".../orders/5?q=x", never ".../purchaseOrders".
[[nodiscard]] bool addressNamesEntity(const QString &address, const QString &entityPath);
// Drops every cached page of the entity from the result cache; answers how many went.
int clearCachedPagesOf(const QString &entityPath);

} // namespace ResultBarActions
