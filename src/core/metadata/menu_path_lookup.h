#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>

class MenuPath;

// Menu paths of local tables, of the chart headers and of result rows, kept in
// CacheState::cachedMenuPaths. Every cached menu path is dropped when a menu_path or
// menu_form_field row is written or deleted, so an administrator's edit shows without a restart.
namespace metadata {

// The local menu path whose path address and path code are the entity path, with its form
// fields; null when there is none. Cached under "local_<path>": a second call answers the same
// object without reading the database.
[[nodiscard]] QCoro::Task<std::shared_ptr<MenuPath>> getLocalMenuPath(QString entityPath);
[[nodiscard]] QCoro::Task<std::shared_ptr<MenuPath>> getMenuPathFromEntityPath(QString entityPath);
[[nodiscard]] QCoro::Task<std::shared_ptr<MenuPath>> getAppDefaultMenuPath();
[[nodiscard]] QCoro::Task<std::shared_ptr<MenuPath>> getTabHeaderMenuPath();
[[nodiscard]] QCoro::Task<std::shared_ptr<MenuPath>> getMessageBoxMenuPath();
[[nodiscard]] QCoro::Task<std::shared_ptr<MenuPath>> getMenuPathMenuPath();
[[nodiscard]] QCoro::Task<std::shared_ptr<MenuPath>> getAppInstanceMenuPath();

// The first menu path whose address and code contain "chart_header" (any kind), without its form
// fields. Cached under "local_chart_header".
[[nodiscard]] QCoro::Task<std::shared_ptr<MenuPath>> getChatMenuPath();

// Every menu path whose address, code and kind contain the row's "path_url", "path_code" and
// "type" (trimmed; a missing one is no condition). Not cached; form fields not read.
[[nodiscard]] QCoro::Task<QList<std::shared_ptr<MenuPath>>> getMenusFromRowData(Value row);

// Starts watching the database for edits of menu paths and form fields. The look-ups call it
// themselves; the app may call it at start so that edits made before the first look-up count.
void watchMenuPathEdits();

} // namespace metadata
