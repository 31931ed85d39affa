#pragma once

#include "core/db/db_repository.h"
#include "core/db/row_pages.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_query.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// The table repository of menu_path. Unlike MenuPath::fromMap (which derives the entity
// definition from the columns), it reads the stored entity-definition text and lays the path's
// own columns over it.
class MenuPathRepository : public DbRepository {
public:
    MenuPathRepository();

    [[nodiscard]] std::unique_ptr<GenericEntity> fromMap(const Value &row) const override;
    // The menu path of a menu_path row read this way. Throws RecordTypeError when the id or an
    // allow column is not an integer, or a text column holds another kind of value.
    [[nodiscard]] static MenuPath menuPathFromRow(const Value &row);
    // The values of a menu_path form opened for editing, entity definition included. Throws
    // RecordTypeError for a path without an entity definition.
    [[nodiscard]] static Value toMapFromRecord(const MenuPath &path);

    // The menu paths the query asks for, read by class name (the entity definition derived from
    // the columns); empty (and logged) after a failure.
    [[nodiscard]] static std::vector<MenuPath> find(const MenuPathQuery &query);
    // The same, absent (and logged) after a failure, for callers that must not take a failed read
    // for an empty one.
    [[nodiscard]] static std::optional<std::vector<MenuPath>> tryFind(const MenuPathQuery &query);
    // The rows the query asks for, as stored, for readers that decode them their own way; absent
    // after a failure.
    [[nodiscard]] static std::optional<std::vector<Value>> findRows(const MenuPathQuery &query);
    // Deletes the menu paths of one application and their form fields: the paths of the kind (in
    // either text form of it) whose application code is the given one, in any letter case (without
    // a code: the kind's paths that have none). Paths of other applications stay. Runs on `db` as
    // one step (inside the caller's transaction when there is one); throws DbError on failure.
    // Answers how many menu paths went.
    static int deleteApplicationPaths(Database &db, EntityType kind, const std::optional<QString> &applicationCode);
    // The stored rows of an application's menu paths (by application code), and of their form
    // fields, in id order, read from `db` (the standard configuration writer reads a database
    // of its own). Throw DbError on failure.
    [[nodiscard]] static std::vector<Value> applicationPathRows(Database &db, const QString &applicationCode);
    [[nodiscard]] static std::vector<Value> applicationFieldRows(Database &db, const QString &applicationCode);
    // The application's path rows with only id, path_code, path_url and application_code (not
    // the large entity definitions), in id order.
    [[nodiscard]] static std::vector<Value> applicationPathKeys(Database &db, const QString &applicationCode);
    // The same field rows handed to `visit` one by one, in one map filled anew for each row
    // (Statement::eachRow): for readers that turn each row into a record and keep no map. With
    // `upToId`, only the rows whose id is at most that.
    static void eachApplicationFieldRow(Database &db, const QString &applicationCode,
                                        const std::function<void(const Value &row)> &visit,
                                        std::optional<qint64> upToId = std::nullopt);
    // Every stored menu_path row, in id order. Throws DbError.
    [[nodiscard]] static std::vector<Value> allRows(Database &db);
    // The rows of the standard configuration: menu paths with a kind that is not local (in either
    // text form), and the form fields of those paths, each in id order. Throw DbError.
    [[nodiscard]] static std::vector<Value> standardPathRows(Database &db);
    [[nodiscard]] static std::vector<Value> standardFieldRows(Database &db);
    // The same rows (and allRows'), page by page in id order.
    [[nodiscard]] static RowPages allRowPages();
    [[nodiscard]] static RowPages standardPathPages();
    [[nodiscard]] static RowPages standardFieldPages();
    // Deletes every menu path on `db`, inside the caller's transaction when there is one, and
    // answers how many went. Their form fields stay, as long as the table never hands a deleted
    // path's id to a new path (its ids count up without reuse); in a table that would reuse ids
    // they go with their paths, so that old fields never attach to new paths. Throws DbError.
    static int deleteAllPaths(Database &db);
    // The form fields of a menu path by ascending sequence; absent for an absent id.
    [[nodiscard]] static std::optional<std::vector<MenuFormField>> getMenuFields(std::optional<qint64> menuPathId);
    // The form fields of several menu paths read with one query: by menu path id, each list as
    // getMenuFields answers it (ascending sequence, ties in stored order). Ids without fields
    // have no entry.
    [[nodiscard]] static std::unordered_map<qint64, std::vector<MenuFormField>> getMenuFieldsOf(const std::vector<qint64> &menuPathIds);
    // The menu paths that share a parent with the given one (see LocalDataRepository::getChildMenus).
    [[nodiscard]] static std::vector<MenuPath> getChildMenus(const MenuPath &menuPath);
};

// The table repository of app_instance; used to empty the table. Rows written through it are
// protected like every other write of the connection.
class AppInstanceRepository : public DbRepository {
public:
    AppInstanceRepository();
};

// The table repository of menu_form_field.
class MenuFormFieldRepository : public DbRepository {
public:
    MenuFormFieldRepository();
};
