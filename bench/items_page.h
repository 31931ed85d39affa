#pragma once

// The result page and row settings of an Oracle Cloud items reply, as the result views get them.
#include "core/metadata/entity_definition.h"
#include "core/search/result_row_actions.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"

#include <memory>

namespace bench {

// `reply` (bench::itemsReply) decoded into a result page of `rows` rows.
inline std::shared_ptr<SearchResult> itemsPage(const QString &reply, int rows)
{
    auto page = std::make_shared<SearchResult>(net::SearchRequest{.pageSize = rows}, QStringLiteral("https://h/items"));
    (void)SearchResultRepository::readReply(EntityType::oracleCloud, reply, *page);
    return page;
}

// The row settings of the items entity.
inline ResultRowSettings itemsSettings()
{
    ResultRowSettings settings;
    settings.definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), QStringLiteral("fscmRestApi"),
                                                             EntityType::oracleCloud);
    return settings;
}

} // namespace bench
