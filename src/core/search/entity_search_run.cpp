/*
 * Drops cached pages when the press is a search, then awaits the screen's search action and passes
 * its answer on.
 */
#include "core/search/entity_search_run.h"

#include "core/metadata/entity_definition.h"
#include "core/search/result_bar_actions.h"
#include "core/search/search_screen_actions.h"

namespace EntitySearchRun {

QCoro::Task<std::optional<QString>> run(std::shared_ptr<SearchScreenActions> actions, QObject *context, Press press,
                                        std::optional<SearchResultDisplayType> displayType)
{
    if (!actions)
        co_return std::nullopt;
    if (press == Press::search && actions->entityDefinition && actions->entityDefinition->entityPath)
        ResultBarActions::clearCachedPagesOf(*actions->entityDefinition->entityPath);
    // Set before the action starts, so that the search sees the chosen type. The frame's own
    // `actions` pointer keeps the object alive during the await.
    actions->displayType = displayType;
    auto searching = actions->completeSearchButtonAction(context);
    const std::optional<QString> answer = co_await std::move(searching);
    co_return answer;
}

} // namespace EntitySearchRun
