#include "core/metadata/menu_path_lookup.h"

#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"

// The pre-update hook is part of the system SQLite's API but is declared only on request.
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#endif
#include <sqlite3.h>

#include <cstring>

namespace metadata {

namespace {

const QString kMenuPathTable = QStringLiteral("menu_path");

QString localKey(const QString &suffix) { return toValue(EntityType::local) + QLatin1Char('_') + suffix; }

// Marks our hook on a connection; its address identifies the hook, its value is never read.
char hookTag;

void onRowChanged(void *, sqlite3 *, int, const char *, const char *table, sqlite3_int64, sqlite3_int64)
{
    // Runs inside sqlite3_step: it must not touch the database, only forget what it cached.
    // The pre-update hook rather than the update hook: with the latter installed SQLite still
    // empties a table by a DELETE without a condition in one step and reports no row.
    if (std::strcmp(table, "menu_path") == 0 || std::strcmp(table, "menu_form_field") == 0)
        CacheState::instance().cachedMenuPaths.clear();
}

std::shared_ptr<MenuPath> cached(const QString &key)
{
    const auto &cache = CacheState::instance().cachedMenuPaths;
    const auto found = cache.find(key);
    return found == cache.end() ? nullptr : found->second;
}

std::shared_ptr<MenuPath> firstMenuPath(const Value &values, std::optional<bool> exactMatch)
{
    std::vector<MenuPath> found =
        LocalDataRepository::searchRecordsAsObjects<MenuPath>(values, kMenuPathTable, Value::object(), exactMatch);
    if (found.empty())
        return nullptr;
    return std::make_shared<MenuPath>(std::move(found.front()));
}

} // namespace

void watchMenuPathEdits()
{
    try {
        sqlite3 *handle = DbConnection::instance().database().handle();
        // Installing answers the previous hook's tag: anything but ours means a connection we have
        // not watched (a new or re-created database), whose menu paths we cannot vouch for.
        if (sqlite3_preupdate_hook(handle, &onRowChanged, &hookTag) != &hookTag)
            CacheState::instance().cachedMenuPaths.clear();
    } catch (const std::exception &) {
        // No database: the search that follows reports nothing, and nothing is cached.
    }
}

QCoro::Task<std::shared_ptr<MenuPath>> getLocalMenuPath(QString entityPath)
{
    watchMenuPathEdits();
    const QString key = localKey(entityPath);
    if (std::shared_ptr<MenuPath> hit = cached(key))
        co_return hit;

    Value values = Value::object();
    values["path_url"] = toStd(entityPath);
    values["path_code"] = toStd(entityPath);
    values["type"] = toStd(toValue(EntityType::local));
    std::shared_ptr<MenuPath> menuPath = firstMenuPath(values, true);
    if (!menuPath)
        co_return std::shared_ptr<MenuPath>();

    CacheState::instance().cachedMenuPaths[key] = menuPath;
    MenuPath::FieldList fields;
    if (auto rows = LocalDataRepository::getMenuFields<MenuFormField>(menuPath->id)) {
        for (MenuFormField &field : *rows)
            fields.append(std::make_shared<MenuFormField>(std::move(field)));
    }
    menuPath->formFields = std::move(fields);
    co_return menuPath;
}

QCoro::Task<std::shared_ptr<MenuPath>> getMenuPathFromEntityPath(QString entityPath)
{
    co_return co_await getLocalMenuPath(std::move(entityPath));
}

QCoro::Task<std::shared_ptr<MenuPath>> getAppDefaultMenuPath() { return getLocalMenuPath(QStringLiteral("app_default")); }
QCoro::Task<std::shared_ptr<MenuPath>> getTabHeaderMenuPath() { return getLocalMenuPath(QStringLiteral("tab_header")); }
QCoro::Task<std::shared_ptr<MenuPath>> getMessageBoxMenuPath() { return getLocalMenuPath(QStringLiteral("message_box")); }
QCoro::Task<std::shared_ptr<MenuPath>> getMenuPathMenuPath() { return getLocalMenuPath(QStringLiteral("menu_path")); }
QCoro::Task<std::shared_ptr<MenuPath>> getAppInstanceMenuPath() { return getLocalMenuPath(QStringLiteral("app_instance")); }

QCoro::Task<std::shared_ptr<MenuPath>> getChatMenuPath()
{
    watchMenuPathEdits();
    const QString key = localKey(QStringLiteral("chart_header"));
    if (std::shared_ptr<MenuPath> hit = cached(key))
        co_return hit;
    Value values = Value::object();
    values["path_url"] = "chart_header";
    values["path_code"] = "chart_header";
    std::shared_ptr<MenuPath> menuPath = firstMenuPath(values, std::nullopt);
    if (menuPath)
        CacheState::instance().cachedMenuPaths[key] = menuPath;
    co_return menuPath;
}

QCoro::Task<QList<std::shared_ptr<MenuPath>>> getMenusFromRowData(Value row)
{
    Value values = Value::object();
    for (const char *column : {"path_url", "path_code", "type"}) {
        const Value *v = value::find(row, column);
        if (v && !v->is_null())
            values[column] = toStd(value::toQString(*v).trimmed());
    }
    QList<std::shared_ptr<MenuPath>> menus;
    for (MenuPath &menuPath : LocalDataRepository::searchRecordsAsObjects<MenuPath>(values, kMenuPathTable))
        menus.append(std::make_shared<MenuPath>(std::move(menuPath)));
    co_return menus;
}

} // namespace metadata
