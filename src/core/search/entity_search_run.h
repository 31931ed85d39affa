#pragma once

#include "core/foundation/enums.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class SearchScreenActions;

// One press of the search form's bar. "Search" asks the server again: the cached pages of the
// entity are dropped first, so the page fetched replaces them. "View" shows a page already cached
// for the same address, and fetches only when there is none. Both start at the first page, and
// the display type chosen on the form becomes the view the result screen opens in.
namespace EntitySearchRun {

enum class Press { search, view };

// Answers the search's message for the user, or nothing when the result screen opened. Throws what
// the search throws (the caller shows it).
QCoro::Task<std::optional<QString>> run(std::shared_ptr<SearchScreenActions> actions, QObject *context, Press press,
                                        std::optional<SearchResultDisplayType> displayType);

} // namespace EntitySearchRun
