#pragma once

#include "core/metadata/saved_search_result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SearchResultService;

// Saved queries run again from their stored address (a local entity from its table's first page).
namespace SavedSearchResultIntegrator {

// Every saved query, or those whose menu path belongs to the module and application when both
// are given. Empty after a failed read.
[[nodiscard]] std::vector<SavedSearchResult> savedQueriesOf(const std::optional<QString> &moduleName,
                                                            const std::optional<QString> &applicationCode);
// "No results found", " for " and the module name when there is one, then " .".
[[nodiscard]] QString noResultsMessage(const std::optional<QString> &moduleName);

// The stored saved query of the id; absent when no row has it.
[[nodiscard]] std::optional<SavedSearchResult> find(qint64 id);
// Fills the saved query's menu path, its definition and the definition's fields (sequence order).
[[nodiscard]] SavedSearchResult init(SavedSearchResult saved);
// Runs the saved query to its first page (offset 0). Absent for an absent query; throws
// std::runtime_error when the query's definition cannot be found.
QCoro::Task<std::shared_ptr<SearchResultService>> getAllSearchResults(std::optional<SavedSearchResult> saved);
// The first saved query flagged for notification, completed as by init.
[[nodiscard]] std::optional<SavedSearchResult> getNotificationSavedSearchResult();
// A page moved by one (previous or next) with the user's page size.
QCoro::Task<std::shared_ptr<SearchResultService>> page(std::shared_ptr<SearchResultService> current,
                                                       std::shared_ptr<EntityDefinition> definition, int offset);

} // namespace SavedSearchResultIntegrator

// The count behind the notification bell: the rows of the first page of the saved query flagged
// for notification, counted at once and then every interval. A failed count is reported as no
// count (the bell shows a neutral mark) and the counting goes on.
class NotificationCounter : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<QCoro::Task<int>()>;
    explicit NotificationCounter(Runner runner = {}, std::optional<std::chrono::milliseconds> interval = std::nullopt,
                                 QObject *parent = nullptr);

    void start();
    [[nodiscard]] std::chrono::milliseconds interval() const { return m_interval; }
    [[nodiscard]] int runs() const { return m_runs; }

    // The default run: the notification query's first page, its rows counted (0 without a query).
    static QCoro::Task<int> countNotificationRows();
    // The interval of counters made without one.
    static constexpr std::chrono::milliseconds kDefaultInterval = std::chrono::hours(1);

Q_SIGNALS:
    void counted(std::optional<int> count);

private:
    static QCoro::Task<> runOnce(QPointer<NotificationCounter> self, Runner runner);
    Runner m_runner;
    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    int m_runs = 0;
};
