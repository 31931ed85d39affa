/*
 * Builds a saved-query record from a result page and stores it in the local database, looks up an
 * entity's charts there, and drops cached result pages. To save, the caller goes from
 * savedQueryFor, which touches no storage, to storeSavedQuery, which turns the database's answer
 * into an id or an error text, and then to savedQueryNotice for the success message. Clearing
 * works on the result map shared through CacheState, with addressNamesEntity deciding which keys
 * go.
 */
#include "core/search/result_bar_actions.h"

#include "core/db/local_data_repository.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/enum_text.h"
#include "core/foundation/enums.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/saved_search_result.h"
#include "core/search/search_result.h"

#include <QRegularExpression>

namespace ResultBarActions {
namespace {

// The epoch part sets apart queries saved from the same label: "Open orders" at 1714572187123
// gives "OPEN_ORDERS_1714572187123". Just spaces are replaced; slashes and other characters stay.
QString savedQueryCode(const QString &base, qint64 epochMs)
{
    QString code = (base + QLatin1Char('_') + QString::number(epochMs)).toUpper();
    code.replace(QLatin1Char(' '), QLatin1Char('_'));
    return code;
}

QString cutPast(const QString &text, int limit)
{
    return text.size() > limit ? text.left(limit - 1) : text;
}

} // namespace

QString savedOnText(const QDateTime &when)
{
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

SavedSearchResult savedQueryFor(const MenuPath *menuPath, const SearchResult &page, const QDateTime &now)
{
    const qint64 epochMs = now.toMSecsSinceEpoch();
    const QString when = savedOnText(now);
    QString name;
    QString code;
    if (menuPath && menuPath->label) {
        // Labels made from table names carry blanks at their ends: the name starts with its word.
        name = menuPath->label->trimmed() + QStringLiteral(" saved on ") + when;
        code = savedQueryCode(*menuPath->label, epochMs);
    } else {
        const QString path = menuPath ? menuPath->pathUrl.value_or(QString()) : QString();
        name = foundation::getCapitalWords(path).trimmed();
        code = savedQueryCode(path.isEmpty() ? QStringLiteral("SAVED_QUERY") : path, epochMs);
    }
    name = cutPast(name, 70);
    QString description = name;
    if (menuPath && menuPath->description)
        description = *menuPath->description + QStringLiteral(" of ") + *menuPath->description +
                      QStringLiteral(" saved on ") + when;
    description = cutPast(description, 150);
    std::optional<QString> items;
    // A page without an item list leaves the items absent, while an empty list is stored as an
    // empty JSON array.
    if (page.items) {
        Value list = Value::array();
        for (const Value &row : *page.items)
            list.push_back(row);
        items = value::dump(list);
    }
    return SavedSearchResult({.id = std::nullopt,
                              .savedResultName = name,
                              .savedResultCode = code,
                              .description = description,
                              .icon = menuPath ? menuPath->icon : std::nullopt,
                              .searchUrl = page.fullSearchUrl,
                              .queryLimit = page.limit ? std::optional<qint64>(*page.limit) : std::nullopt,
                              .queryOffset = page.offset,
                              .defaultViewType = toValue(SearchResultDisplayType::LIST),
                              .menuPathId = menuPath ? menuPath->id : std::nullopt,
                              .resultItems = items,
                              .entityDefinition = nullptr});
}

Stored storeSavedQuery(const SavedSearchResult &query)
{
    const std::optional<Value> stored = LocalDataRepository::save(query, true);
    // An absent answer, one that is not an object and one with an "error" key all count as
    // failure; the error's own text is appended when there is one.
    if (!stored || !stored->is_object() || stored->contains("error")) {
        const Value *error = stored ? value::find(*stored, "error") : nullptr;
        return {std::nullopt, QStringLiteral("The saved query could not be stored") +
                                  (error ? QStringLiteral(": ") + value::toQString(*error) : QString())};
    }
    const Value *id = value::find(*stored, "id");
    if (id && id->is_number_integer())
        return {id->get<qint64>(), QString()};
    // A written row whose answer carries no integer id still counts as stored: 0 keeps the id set,
    // so do not use it as a row key.
    return {std::optional<qint64>(0), QString()};
}

QString savedQueryNotice(const QString &name)
{
    // The name stands between the quotes as stored: a blank inside them reads as part of the name.
    return QStringLiteral("A new saved query named \"") + name.trimmed() + QStringLiteral("\" is created");
}

std::vector<Value> chartsFor(const QString &entityPath)
{
    // An empty path is contained in every path_url, so the second search would answer the charts
    // of all entities.
    if (entityPath.isEmpty())
        return {};
    const Value where{{"path_url", toStd(entityPath)}};
    std::vector<Value> exact = LocalDataRepository::searchRecords(where, QStringLiteral("chart_header"), true);
    if (!exact.empty())
        return exact;
    return LocalDataRepository::searchRecords(where, QStringLiteral("chart_header"), false);
}

bool addressNamesEntity(const QString &address, const QString &entityPath)
{
    QString path = entityPath.trimmed();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        return false;
    const QString beforeQuery = address.section(QLatin1Char('?'), 0, 0);
    // The added slash lets a last segment match: ".../orders" becomes ".../orders/" and contains
    // "/orders/". This test is case-sensitive, unlike the query one.
    if ((beforeQuery + QLatin1Char('/')).contains(QLatin1Char('/') + path + QLatin1Char('/')))
        return true;
    // The name must end at "+", "&", a space or the end of the address: "+from+orders+where"
    // matches "orders", "+from+ordersArchive" does not. Escaping keeps characters such as "." in
    // the path literal.
    const QRegularExpression query(QStringLiteral("[?&+ ]from[+ ]") + QRegularExpression::escape(path) +
                                       QStringLiteral("(?:$|[+& ])"),
                                   QRegularExpression::CaseInsensitiveOption);
    return query.match(address).hasMatch();
}

int clearCachedPagesOf(const QString &entityPath)
{
    auto &cache = CacheState::instance().searchResultMap;
    int dropped = 0;
    for (auto it = cache.begin(); it != cache.end();) {
        if (addressNamesEntity(it.key(), entityPath)) {
            // erase answers the following entry, so the iterator is advanced by hand just for
            // entries that stay.
            it = cache.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

} // namespace ResultBarActions
