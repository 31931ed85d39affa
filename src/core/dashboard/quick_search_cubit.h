#pragma once

#include "core/dashboard/menu_quick_search.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

enum class QuickSearchStatus { initial, loading, loaded, error };

struct QuickSearchState {
    QuickSearchStatus status = QuickSearchStatus::initial;
    std::vector<MenuSearchCard> cards; // loaded: the found menus, in order; empty: "No data found"
    QString message;                   // error: what went wrong
};

// The state of the quick-search page. Every search carries a ticket; when an older search ends
// after a newer one started, its answer is dropped, so the cards always belong to the text last
// searched.
class QuickSearchCubit : public QObject {
    Q_OBJECT
public:
    using Searcher = std::function<QCoro::Task<std::vector<MenuSearchCard>>(QString typed)>;

    // searcher: the menu search; empty means the local menu paths (MenuQuickSearch::findCards).
    explicit QuickSearchCubit(Searcher searcher = {}, QObject *parent = nullptr);

    [[nodiscard]] const QuickSearchState &state() const { return m_state; }

    // Searches the typed words: loading, then loaded or error (unless a newer search started).
    QCoro::Task<> getSearchResult(QString typed);

Q_SIGNALS:
    void stateChanged(const QuickSearchState &state);

private:
    void setState(QuickSearchState state);

    Searcher m_searcher;
    QuickSearchState m_state;
    quint64 m_lastTicket = 0;
};

inline const QString kQuickSearchErrorPrefix = QStringLiteral("Error in search result : ");
