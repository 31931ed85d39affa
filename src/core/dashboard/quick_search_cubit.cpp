/*
 * Runs a menu search as a coroutine and turns its course into states: loading first, then the
 * cards or the failure text, each passed through setState, which stores the state before emitting
 * it.
 */
#include "core/dashboard/quick_search_cubit.h"

#include <QPointer>

#include <exception>

namespace {

QCoro::Task<std::vector<MenuSearchCard>> searchLocalMenus(QString typed)
{
    co_return MenuQuickSearch::findCards(typed);
}

} // namespace

QuickSearchCubit::QuickSearchCubit(Searcher searcher, QObject *parent)
    : QObject(parent), m_searcher(searcher ? std::move(searcher) : Searcher(&searchLocalMenus))
{
}

QCoro::Task<> QuickSearchCubit::getSearchResult(QString typed)
{
    const quint64 ticket = ++m_lastTicket;
    setState({.status = QuickSearchStatus::loading});
    QPointer<QuickSearchCubit> self(this);
    std::vector<MenuSearchCard> cards;
    QString failure;
    bool failed = false;
    try {
        auto search = m_searcher(typed);
        cards = co_await std::move(search);
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        failure = QStringLiteral("unknown error");
    }
    // The cubit may be destroyed during the await, so self is tested before its ticket is read. If
    // search 1 ends after search 2 began, 1 differs from 2 and its cards or its failure are
    // dropped.
    if (!self || ticket != self->m_lastTicket)
        co_return;
    if (failed)
        self->setState({.status = QuickSearchStatus::error, .message = kQuickSearchErrorPrefix + failure});
    else
        self->setState({.status = QuickSearchStatus::loaded, .cards = std::move(cards)});
}

void QuickSearchCubit::setState(QuickSearchState state)
{
    // Loading carries nothing: a second one while loading is not news.
    if (state.status == QuickSearchStatus::loading && m_state.status == QuickSearchStatus::loading)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}
